// The main window's wallpaper rotation: its timer and the next picture.
#include "app/MainFrame.h"

#include "app/library/AlbumDB.h"

void CMainFrame::StartWallpaperTimer()
{
    m_bWallpaperRotation = g_pAlbumDB->GetConfigInt("WP_UseVL", -1) != 0;
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    if (!m_bWallpaperRotation)
        return;
    const int minutes = g_pAlbumDB->GetConfigInt("WP_PlayTime", -1);
    // A broken setting must not turn into a timer that fires all the time.
    if (minutes > 0)
        m_nTimer = SetTimer(kWallpaperTimer, static_cast<UINT>(minutes) * 60000u);
}

void CMainFrame::NextWallpaper()
{
    // The wallpaper rotation fills this in; the timer and hot key that call
    // it are already in place.
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kWallpaperTimer)
        NextWallpaper();
    CAutoHideFrame::OnTimer(nIDEvent);
}
