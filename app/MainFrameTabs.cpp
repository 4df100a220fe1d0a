// The main window's splitter rows, tab switching, size limits and layout,
// and the moves of library files between albums.
#include "app/MainFrame.h"

#include "app/AlbumDB.h"
#include "app/MainFrameRows.h"
#include "app/SqlText.h"
#include "app/VellumarApp.h"
#include "web/WebSession.h"

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (!CreateMainRows(m_wndSplitter, this, pContext))
        return FALSE;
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
    SwitchMainRow(m_wndSplitter, m_nCurrentRow, row);
    m_nCurrentRow = row;
    const CString type = TabTypeOfRow(row);
    const bool loggedIn = m_pWebSession && m_pWebSession->IsLoggedIn();
    if ((type == "O" || type == "F") && !loggedIn) {
        m_nPendingTab = row;
        SwitchMainRow(m_wndSplitter, row, kLoginRow);
        m_nCurrentRow = kLoginRow;
        return;
    }
    InitTabPane();
    LayoutTabColumns();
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
    CFrameWnd::OnSize(nType, cx, cy);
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
