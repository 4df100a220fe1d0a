// The main window's wallpaper rotation: its timer, the next picture, and
// wallpaper requests handed to the wallpaper thread.
#include "app/MainFrame.h"

#include "app/Wallpaper.h"
#include "base/FileHelpers.h"
#include "library/AlbumDB.h"
#include "framework/WaitCursor.h"
#include "image/PixImage.h"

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
    // While the data folder moves there is no library to choose from.
    if (!g_pAlbumDB)
        return;
    const int32_t photo = g_pAlbumDB->GetRandomWallpaperPhoto(&m_nLastWallpaperIndex);
    if (photo < 1)
        return;
    const int32_t album = g_pAlbumDB->GetParentUID(photo, "Photo");
    SetWallpaperPhoto("W", album, photo);
}

int CMainFrame::SetWallpaperPhoto(const char* type, int32_t album, int32_t photo)
{
    CWaitCursor wait;
    CString path;
    path.Format("%s\\%s\\%d\\%d%s", g_pAlbumDB->GetDataFolder().GetString(), type, album, photo,
                g_pAlbumDB->IsPhotoContainer(photo) ? ".vlw" : ".jpg");
    return m_wallpaper.Request(path);
}

bool CMainFrame::ApplyWantedWallpaper(const CString& path)
{
    if (PathExistsOrCreate(path, false) != 1)
        return false;
    const CString bitmap = WallpaperFromPicture(path, kWallpaperLogoId);
    if (bitmap.IsEmpty())
        return false;
    ApplyWallpaper(bitmap, 0);
    return true;
}

bool CMainFrame::SetReceivedWallpaper(CPixImage* image, bool withLogo)
{
    const CString bitmap = ComposeWallpaperBitmap(image, withLogo ? kWallpaperLogoId : 0);
    if (bitmap.IsEmpty())
        return false;
    ApplyWallpaper(bitmap, 0);
    return true;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kWallpaperTimer)
        NextWallpaper();
    CAutoHideFrame::OnTimer(nIDEvent);
}
