// The screen saver started at once from the main window.
#include "app/MainFrame.h"

#include "app/VellumarApp.h"
#include "library/AlbumDB.h"
#include "web/WebSession.h"

void CMainFrame::StartScreenSaver()
{
    // A library that cannot be read is not "no photo": its failure goes on
    // to the program's report of library failures.
    if (!g_pAlbumDB || !g_pAlbumDB->HasActiveWallpaperPhotos()) {
        AfxMessageBox(theApp.GetLangString("IDS_SS_NOPHOTO"), MB_OK);
        return;
    }
    m_pWebSession->StartScreenSaver(g_pAlbumDB);
}
