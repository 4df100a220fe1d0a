// The main window's splitter rows, tab switching, size limits and layout.
#include "app/MainFrame.h"

#include "app/ImportProgress.h"
#include "app/MainFrameRows.h"
#include "library/AlbumDB.h"
#include "browser/AlbumTabPane.h"
#include "browser/ProgressDlg.h"
#include "browser/RightTopSortListView.h"
#include "browser/RightTopFormView.h"
#include "browser/ShowImageFormView.h"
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
    CTopTabBar* bar = TopTabBarOf(m_wndSplitter);
    // An editor showing is left first, as its Exit leaves it, so that
    // neither its change nor its edit bar, playing or recording stays
    // behind the tab. When it stays, the strip shows its tab again.
    if (!LeaveShownEditor()) {
        if (bar && m_nRowBeforeEditor >= kFirstTabRow && m_nRowBeforeEditor <= kLastTabRow) {
            bar->SetCurrentTab(m_nRowBeforeEditor - kFirstTabRow);
            bar->Invalidate(TRUE);
        }
        return;
    }
    // A tab chosen while pictures are being moved or ordered ends that
    // first, so its bar does not stay over the tab.
    LeaveMoveOrOrderMode(false);
    CWaitCursor wait;
    // A switch from the tray or a menu shows its tab in the strip as well.
    if (bar && row >= kFirstTabRow && row <= kLastTabRow && bar->GetCurrentTab() != row - kFirstTabRow) {
        bar->SetCurrentTab(row - kFirstTabRow);
        bar->Invalidate(TRUE);
    }
    // The tab left behind plays nothing unseen: its clip, heard and holding
    // its file, is let go with it.
    const bool switched = row != m_nCurrentRow;
    if (switched)
        if (CShowImageFormView* view = PhotoViewOf(GetCurrentTabPane()))
            view->ClosePlayer();
    SwitchMainRow(m_wndSplitter, m_nCurrentRow, row);
    m_nCurrentRow = row;
    PlaceSyncPanes();
    const bool loggedIn = m_pWebSession && m_pWebSession->IsLoggedIn();
    m_nCurrentRow = ApplyLoginDetour(m_wndSplitter, row, loggedIn, &m_nPendingTab);
    if (m_nCurrentRow != row) {
        // The login view stands in for the web tab: a window laid over
        // that tab's pane must not cover it.
        PlaceSyncPanes();
        return;
    }
    InitTabPane();
    LayoutTabColumns();
    // Back on the video tab (also from an import screen) its chosen clip,
    // let go when the tab was left, plays again as a click on it plays it.
    if (switched)
        if (CShowImageFormView* view = PhotoViewOf(GetCurrentTabPane()))
            view->ShowSelectedClipSoon();
}

void CMainFrame::ShowAlbumInTab(const char* type, int32_t category, int32_t album)
{
    int row = kFirstTabRow;
    while (row <= kLastTabRow && CString(TabTypeOfRow(row)) != type)
        ++row;
    if (row > kLastTabRow || !g_pAlbumDB)
        return;
    try {
        RememberTreePlace(type, category, album);
    } catch (const CSQLiteException& e) {
        AfxMessageBox(e.GetErrorMessage() ? e.GetErrorMessage() : "", MB_OK | MB_ICONERROR);
    }
    SelectTab(row);
    // A pane visited before keeps its tree: it is filled again to open on
    // the album.
    CTabView1* pane = GetCurrentTabPane();
    if (pane && pane->m_bShown)
        RefillTabTree(pane);
}

void CMainFrame::ShowPendingWebTab()
{
    if (m_nCurrentRow == kLoginRow && m_nPendingTab >= kFirstTabRow && m_nPendingTab <= kLastTabRow)
        SelectTab(m_nPendingTab);
}

void CMainFrame::ShowLoginAfterSessionEnd()
{
    if (!m_pWebSession || m_pWebSession->IsLoggedIn() || m_nCurrentRow == kLoginRow)
        return;
    if (CLoginVellumarFormView* login = DYNAMIC_DOWNCAST(CLoginVellumarFormView, m_wndSplitter.GetRowPane(kLoginRow)))
        login->FillSavedLogin();
    // The web tab shown now takes the login detour as a click on it would;
    // any other tab stays, and its web commands are greyed until a login.
    const CString type = TabTypeOfRow(m_nCurrentRow);
    if (m_nCurrentRow >= kFirstTabRow && m_nCurrentRow <= kLastTabRow && (type == "O" || type == "F"))
        SelectTab(m_nCurrentRow);
}

LRESULT CMainFrame::OnSessionEnded(WPARAM, LPARAM)
{
    ShowLoginAfterSessionEnd();
    return 0;
}

void CMainFrame::ShowEditBar(BOOL bShow)
{
    ShowPageBar(&m_wndPageBar, bShow, bShow);
}

void CMainFrame::PlaceSyncPanes()
{
    PlaceProgressWindows(true);
}

void CMainFrame::PlaceProgressWindows(bool hideOtherTabs)
{
    if (!m_bSynchRunning)
        return;
    // The progress windows are pop-ups of their own over the pane of the
    // tab whose work they show: they follow that pane and stay out of the
    // way of every other row.
    CTabView1* pane = GetCurrentTabPane();
    const CString tab = pane ? pane->m_strType : CString();
    if (m_nSynchKind == kSynchAlbumUpload || m_nSynchKind == kSynchVideoUpload) {
        CProgressDlg* window = g_pUploadProgress;
        if (!window || !window->GetSafeHwnd() || !window->m_bUploadLayout)
            return;
        CRightTopSortListView* list = pane ? DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()) : nullptr;
        if (list && tab == (m_nSynchKind == kSynchAlbumUpload ? "O" : "V"))
            list->PlaceUploadProgressWindow();
        else if (hideOtherTabs)
            window->ShowWindow(SW_HIDE);
    } else if (m_nSynchKind == kSynchWebAlbums || m_nSynchKind == kSynchFriendsAlbums) {
        CProgressDlg* window = g_pSyncProgress;
        if (!window || !window->GetSafeHwnd() || window->m_bUploadLayout)
            return;
        CRightTopFormView* strip = pane ? DYNAMIC_DOWNCAST(CRightTopFormView, pane->GetToolStrip()) : nullptr;
        if (strip && tab == (m_nSynchKind == kSynchWebAlbums ? "O" : "F"))
            strip->PlaceSyncProgressWindow();
        else if (hideOtherTabs)
            window->ShowWindow(SW_HIDE);
    }
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CAutoHideFrame::OnWindowPosChanged(lpwndpos);
    // Shown by whatever path (the tray, a second start of the program, the
    // task bar), the frame is out of the tray: the next double-click on the
    // icon hides it again.
    if (lpwndpos->flags & SWP_SHOWWINDOW)
        theApp.m_bHiddenInTray = false;
    if (m_bSynchRunning && !m_bImportMode && GetCurrentTabPane())
        PlaceProgressWindows(false);
    // The import's progress window is a pop-up over the import screen: it
    // follows the frame while a run goes on (not into the tray or the task
    // bar).
    if (m_pImportProgress && m_pImportProgress->IsRunning() && IsWindowVisible() && !IsIconic())
        m_pImportProgress->Place();
    if (m_bPhotoImportShown || m_bVideoImportShown) {
        // The import screens lay themselves out on a size message.
        if (CWnd* screen = m_wndSplitter.GetRowPane(m_bPhotoImportShown ? kPhotoImportRow : kVideoImportRow))
            screen->SendMessage(WM_SIZE, 0, 0);
        Invalidate();
    }
}

BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
    CTabView1* pane = GetCurrentTabPane();
    CWnd* tree = pane ? pane->GetTreeView() : nullptr;
    if (!draw || !tree || draw->nmcd.hdr.hwndFrom != tree->GetSafeHwnd() || draw->nmcd.hdr.code != NM_CUSTOMDRAW)
        return CAutoHideFrame::OnNotify(wParam, lParam, pResult);
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return TRUE;
    }
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // Branches in blue, categories in black; the item the user works on
        // white on blue.
        HTREEITEM item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
        HWND control = tree->GetSafeHwnd();
        int level = 0;
        for (HTREEITEM parent = TreeView_GetParent(control, item); parent; parent = TreeView_GetParent(control, parent))
            ++level;
        const bool chosen = (draw->nmcd.uItemState & CDIS_SELECTED) && (draw->nmcd.uItemState & CDIS_FOCUS);
        if (level <= 1) {
            if (chosen) {
                draw->clrText = RGB(0xFF, 0xFF, 0xFF);
                draw->clrTextBk = RGB(0x00, 0x00, 0xFF);
            } else {
                draw->clrText = level == 0 ? RGB(0x00, 0x00, 0xFF) : RGB(0x00, 0x00, 0x00);
            }
        }
    }
    *pResult = CDRF_DODEFAULT;
    return TRUE;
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
