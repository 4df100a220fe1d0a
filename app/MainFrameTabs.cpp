// The main window's splitter rows, tab switching, size limits and layout.
#include "app/MainFrame.h"

#include "app/MainFrameRows.h"
#include "library/AlbumDB.h"
#include "browser/AlbumTabPane.h"
#include "browser/LefTopTreeView.h"
#include "browser/RightTopFormView.h"
#include "app/VellumarApp.h"
#include "browser/TopFrame.h"
#include "web/LoginVellumarFormView.h"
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
    // frame: clicks on its tabs and hot areas reach the frame through these
    // handlers.
    if (CTopTabBar* bar = TopTabBarOf(m_wndSplitter)) {
        bar->SetTabSelectHandler([this](int32_t row) { SelectTab(row); });
        bar->SetHotAreaHandler([this](CTopTabBar::HotArea area, CPoint at) { OnBannerHotArea(area, at); });
    }
    // The login view signs in through the frame's session and, once it
    // holds a token, the web tab that was asked for shows its content.
    if (CLoginVellumarFormView* login = DYNAMIC_DOWNCAST(CLoginVellumarFormView, m_wndSplitter.GetRowPane(kLoginRow))) {
        login->SetSession(m_pWebSession);
        login->SetLoggedInHandler([this]() { ShowPendingWebTab(); });
        login->SetMayLayout([]() { return theApp.m_bMayBeShown; });
    }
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
    // A tab chosen while pictures are being moved or ordered ends that
    // first, so its bar does not stay over the tab.
    LeaveMoveOrOrderMode(false);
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
    InitTabPane();
    LayoutTabColumns();
}

void CMainFrame::ShowAlbumInTab(const char* type, int32_t category, int32_t album)
{
    int row = kFirstTabRow;
    while (row <= kLastTabRow && CString(TabTypeOfRow(row)) != type)
        ++row;
    if (row > kLastTabRow || !g_pAlbumDB)
        return;
    try {
        const int32_t branch = g_pAlbumDB->GetBranchUID(0, type);
        g_pAlbumDB->SetDUID(g_pAlbumDB->GetRootBranchUID(type), "branch", branch);
        g_pAlbumDB->SetDUID(branch, "branch", category);
        g_pAlbumDB->SetDUID(category, "category", album);
    } catch (const CSQLiteException& e) {
        AfxMessageBox(e.GetErrorMessage() ? e.GetErrorMessage() : "", MB_OK | MB_ICONERROR);
    }
    SelectTab(row);
    // A pane visited before keeps its tree: it is filled again to open on
    // the album.
    CTabView1* pane = GetCurrentTabPane();
    if (pane && pane->m_bShown)
        if (CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView())) {
            tree->GetTreeCtrl().DeleteAllItems();
            tree->RefillTree(TRUE, pane);
        }
}

void CMainFrame::ShowPendingWebTab()
{
    if (m_nCurrentRow == kLoginRow && m_nPendingTab >= kFirstTabRow && m_nPendingTab <= kLastTabRow)
        SelectTab(m_nPendingTab);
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
    if (m_bSynchRunning && !m_bImportMode && GetCurrentTabPane())
        PlaceSyncPanes();
    if (m_bPhotoImportShown || m_bVideoImportShown) {
        // The import screens lay themselves out on a size message.
        if (CWnd* screen = m_wndSplitter.GetRowPane(m_bPhotoImportShown ? kPhotoImportRow : kVideoImportRow))
            screen->SendMessage(WM_SIZE, 0, 0);
        Invalidate();
    }
}

CTabView1* CMainFrame::GetCurrentTabPane() const
{
    return DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(m_nCurrentRow));
}

void CMainFrame::InitTabPane()
{
    CTabView1* pane = GetCurrentTabPane();
    OpenAlbumTabPane(pane);
    // Synchronising and the album's web page belong to the web tabs.
    if (CRightTopFormView* strip = pane ? DYNAMIC_DOWNCAST(CRightTopFormView, pane->GetToolStrip()) : nullptr) {
        if (pane->m_strType == "O" || pane->m_strType == "F")
            strip->ShowAllButtons();
        else
            strip->HideOnlineButtons();
    }
}

void CMainFrame::LayoutTabColumns()
{
    if (!theApp.m_bMayBeShown || !m_bLayoutEnabled || !m_wndSplitter.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    if (CTabView1* pane = GetCurrentTabPane())
        pane->LayoutColumns(client.Width());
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
