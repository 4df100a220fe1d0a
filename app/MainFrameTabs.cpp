// The main window's splitter rows, tab switching, size limits and layout,
// and the moves of library files between albums.
#include "app/MainFrame.h"

#include "app/AlbumDB.h"
#include "app/DesktopHelpers.h"
#include "app/MainFrameRows.h"
#include "app/SqlText.h"
#include "app/VellumarApp.h"
#include "browser/TopFrame.h"
#include "web/WebSession.h"

namespace {
CTopTabBar* TopTabBarOf(CTabView1& splitter)
{
    CTopFrame* top = DYNAMIC_DOWNCAST(CTopFrame, splitter.GetRowPane(0));
    return top ? &top->GetTabBar() : nullptr;
}
}  // namespace

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (!CreateMainRows(m_wndSplitter, this, pContext))
        return FALSE;
    // The tab strip lives in the toolkit, which knows nothing of the main
    // frame: a click reaches the frame through this handler.
    if (CTopTabBar* bar = TopTabBarOf(m_wndSplitter))
        bar->SetTabSelectHandler([this](int32_t row) { SelectTab(row); });
    SetTabTags();
    m_nCurrentRow = kFirstTabRow;
    m_bLayoutEnabled = true;
    InitTabPane();
    return TRUE;
}

void CMainFrame::SetTabTags()
{
    for (int row = kFirstTabRow; row <= kLastTabRow; ++row)
        if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(row)))
            pane->m_strType = TabTypeOfRow(row);
}

void CMainFrame::SelectTab(int row)
{
    if (row < 0 || row >= kMainRows)
        return;
    CWaitCursor wait;
    // A switch from the tray or a menu shows its tab in the strip as well.
    CTopTabBar* bar = TopTabBarOf(m_wndSplitter);
    if (bar && row >= kFirstTabRow && row <= kLastTabRow && bar->GetCurrentTab() != row - kFirstTabRow) {
        bar->SetCurrentTab(row - kFirstTabRow);
        bar->Invalidate(TRUE);
    }
    SwitchMainRow(m_wndSplitter, m_nCurrentRow, row);
    m_nCurrentRow = row;
    PlaceSyncPanes();
    const bool loggedIn = m_pWebSession && m_pWebSession->IsLoggedIn();
    m_nCurrentRow = ApplyLoginDetour(m_wndSplitter, row, loggedIn, &m_nPendingTab);
    if (m_nCurrentRow != row)
        return;
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, g_pCurrentTabPane);
    if (pane && !pane->m_bShown) {
        InitTabPane();
        SetUpTabPaneControls(pane);
    }
    LayoutTabColumns();
}

void CMainFrame::ShowEditBar(BOOL bShow)
{
    ShowControlBar(&m_wndPageBar, bShow, bShow);
}

void CMainFrame::PlaceSyncPanes()
{
    // The progress windows of uploads and synchronisations are laid over
    // the pane by the album list and the tool strip; until those windows
    // exist there is nothing running to place.
    if (!m_bSynchRunning)
        return;
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CAutoHideFrame::OnWindowPosChanged(lpwndpos);
    if (m_bSynchRunning && !m_bImportMode && DYNAMIC_DOWNCAST(CTabView1, g_pCurrentTabPane))
        PlaceSyncPanes();
    if (m_bPhotoImportShown || m_bVideoImportShown) {
        // The import screens lay themselves out on a size message.
        if (CWnd* screen = m_wndSplitter.GetRowPane(m_bPhotoImportShown ? kPhotoImportRow : kVideoImportRow))
            screen->SendMessage(WM_SIZE, 0, 0);
        Invalidate();
    }
}

void CMainFrame::OpenServicePage(const char* pageUrl, int32_t photoId, bool withPhoto)
{
    if (!m_pWebSession)
        return;
    if (!withPhoto) {
        m_pWebSession->OpenServicePage(pageUrl);
        return;
    }
    CString type = TabTypeOfRow(m_nCurrentRow);
    if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, g_pCurrentTabPane))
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
    m_pWebSession->ApplyScreenSaverSettings(g_pAlbumDB);
    LaunchScreenSaver();
}

void CMainFrame::InitTabPane()
{
    InitTabPaneOnce(DYNAMIC_DOWNCAST(CTabView1, g_pCurrentTabPane));
}

void CMainFrame::LayoutTabColumns()
{
    if (!theApp.m_bMayBeShown || !m_bLayoutEnabled || !m_wndSplitter.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    LayoutTabPaneColumns(DYNAMIC_DOWNCAST(CTabView1, g_pCurrentTabPane), client.Width());
    m_wndSplitter.RecalcLayout();
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    Default();
    ApplyMinTrackSize(lpMMI);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CAutoHideFrame::OnSize(nType, cx, cy);
    if (theApp.m_bMayBeShown)
        UpdateWindow();
    if (!m_bImportMode)
        LayoutTabColumns();
}

int CMainFrame::MovePhotoFile(int32_t photoId, const char* root, int32_t album, const char* type, const char* type2,
                              int32_t album2, int32_t photoId2, bool copy)
{
    bool container = false;
    try {
        container = g_pAlbumDB && g_pAlbumDB->IsPhotoContainer(photoId);
    } catch (...) {
    }
    CString error;
    if (MoveLibraryPhotoFile(photoId, root, album, type, type2, album2, photoId2, copy, container, &error))
        return 1;
    CString text = theApp.GetLangString("IDS_MOVEFILE_ERROR");
    text.Replace("%s", error);
    AfxMessageBox(text, MB_OK);
    return 0;
}

int CMainFrame::MoveVideoFile(int32_t videoId, const char* root, int32_t album, const char* type, const char* type2,
                              int32_t album2, int32_t videoId2, bool copy)
{
    CString exName;
    try {
        if (g_pAlbumDB)
            exName = g_pAlbumDB->QueryString(SqlText("select ExName from video where uid=%d", videoId));
    } catch (...) {
    }
    CString error;
    if (!exName.IsEmpty() &&
        MoveLibraryVideoFile(videoId, root, album, type, type2, album2, videoId2, copy, exName, &error))
        return 1;
    if (exName.IsEmpty())
        error.Format("no video %d", static_cast<int>(videoId));
    CString text = theApp.GetLangString("IDS_MOVEFILE_ERROR");
    text.Replace("%s", error);
    AfxMessageBox(text, MB_OK);
    return 0;
}
