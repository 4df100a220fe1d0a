// The main window's page requests: the service's pages in the user's
// browser, and the screen saver started at once.
#include "app/MainFrame.h"

#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/DesktopHelpers.h"
#include "library/AlbumDB.h"
#include "library/SqlText.h"
#include "web/WebSession.h"

void CMainFrame::OpenServicePage(const char* pageUrl, int32_t photoId, bool withPhoto)
{
    if (!m_pWebSession)
        return;
    if (!withPhoto) {
        m_pWebSession->OpenServicePage(pageUrl);
        return;
    }
    CString type = TabTypeOfRow(m_nCurrentRow);
    if (CTabView1* pane = GetCurrentTabPane())
        type = pane->m_strType;
    int32_t serviceId = 0;
    try {
        if (g_pAlbumDB) {
            // A wallpaper is a copy: the service knows it by where it came from.
            if (type == "W")
                type = g_pAlbumDB->QueryString(SqlText("Select SType From Photo where UID=%d", photoId));
            serviceId = g_pAlbumDB->GetVLUID(photoId, "photo");
        }
    } catch (...) {
        // An unreadable row leaves the page without the photo's id.
    }
    CString query;
    query.Format("uid=%d&type=%s", static_cast<int>(serviceId), static_cast<const char*>(type));
    m_pWebSession->OpenServicePage(pageUrl, query);
}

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
