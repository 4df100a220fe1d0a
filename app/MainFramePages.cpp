// The screen saver started at once from the main window.
#include "app/MainFrame.h"

#include "app/VellumarApp.h"
#include "library/AlbumDB.h"
#include "web/WebSession.h"

void CMainFrame::StartScreenSaver()
{
    bool active = false;
    try {
        active = g_pAlbumDB && g_pAlbumDB->HasActiveWallpaperPhotos();
    } catch (...) {
    }
    if (!active) {
        AfxMessageBox(theApp.GetLangString("IDS_SS_NOPHOTO"), MB_OK);
        return;
    }
    m_pWebSession->StartScreenSaver(g_pAlbumDB);
}
