/*
 * Runs a frame window from creation through layout, command routing and docking to its close.
 * Create passes the context to OnCreate, which makes the first pane and then lays out; the pane
 * starts with no size and depends on that layout. Layout is guarded by one flag against re-entry
 * and by another that merges posted requests. Docking and floating both record the bar in a shared
 * list, which the layout and the saved bar state walk. PostNcDestroy deletes the frame, so after a
 * failed Create or a close the object must not be touched.
 */
#include "framework/FrameWnd.h"

#include "framework/ControlBar.h"

#include <algorithm>
#include <cstdio>

#include "framework/DockBar.h"
#include "framework/DockContext.h"
#include "framework/MiniDockFrameWnd.h"

#include "framework/DC.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/Menu.h"
#include "framework/View.h"
#include "framework/WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

namespace {
// A registered message cannot collide with the private WM_USER or WM_APP messages of other code in
// the window.
const UINT kMsgDelayedLayout = ::RegisterWindowMessageA("Vellumar.Framework.DelayedLayout");
}  // namespace

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_INITMENUPOPUP()
    ON_REGISTERED_MESSAGE(kMsgDelayedLayout, &CFrameWnd::OnDelayedLayout)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// OnDestroy has cleared m_hMenuDefault if the window still held that menu, so what is left here is
// a menu that was swapped out and would otherwise outlive the frame.
CFrameWnd::~CFrameWnd()
{
    if (m_hMenuDefault && ::IsMenu(m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
        if (!hMenu) {
            // No window exists to trigger this, so it is called by hand. The frame is deleted here
            // just as after a failed CreateEx, and the caller can treat both failures alike.
            PostNcDestroy();
            return FALSE;
        }
    }
    // Kept apart from the window text, because OnUpdateFrameTitle puts the document's title in
    // front of it.
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    // rectDefault carries the marker only in left and top, so all four values are set to it and
    // Windows chooses place and size.
    if (rect.left == CW_USEDEFAULT) {
        x = y = w = h = CW_USEDEFAULT;
    }
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, w, h,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu, pContext)) {
        // The window never existed or is gone; PostNcDestroy has run.
        if (hMenu && ::IsMenu(hMenu))
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    m_nIDHelp = nIDResource;

    // The title is the first line of the frame's string resource.
    char text[512] = {};
    ::LoadStringA(hInst, nIDResource, text, static_cast<int>(sizeof(text)));
    // A string such as "Editor\nDoc" gives the title "Editor"; one without a line break is used
    // whole.
    CString title = text;
    int newline = title.Find('\n');
    if (newline >= 0)
        title = title.Left(newline);

    HICON hIcon = ::LoadIconA(hInst, MAKEINTRESOURCEA(nIDResource));
    LPCSTR className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), hIcon);
    // Looked up first because Create fails on a menu it cannot load; a frame without a menu
    // resource passes null instead.
    HRSRC menuRes = ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDResource), reinterpret_cast<LPCSTR>(RT_MENU));
    // Stored before Create, since a failed Create deletes this object and its destructor frees the
    // table.
    m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource));
    if (!Create(className, title, dwDefaultStyle, rectDefault, pParentWnd,
                menuRes ? MAKEINTRESOURCEA(nIDResource) : nullptr, 0, pContext))
        return FALSE;
    // Remembered so that the destructor can free it if another menu has taken its place in the
    // window.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    CCreateContext* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    // Returning -1 makes Windows destroy the window, so a client that cannot be made fails the
    // whole Create.
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    RecalcLayout();
    return 0;
}

// Having no view class is no error: the frame then opens with an empty client area. Overrides can
// build another client, such as a splitter, here.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST_ID) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    if (!pObject)
        return nullptr;
    // The cast below relies on this check; an object that is no window is deleted at once.
    if (!pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete pObject;
        return nullptr;
    }
    CWnd* pView = static_cast<CWnd*>(pObject);
    // A failed Create has already deleted the view (PostNcDestroy) when its
    // window came into being; otherwise it is ours to delete.
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext)) {
        if (!pContext->m_pNewViewClass->IsDerivedFrom(RUNTIME_CLASS(CView)))
            delete pView;
        return nullptr;
    }
    return pView;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving and showing windows below can send messages that ask for a layout again; such nested
    // calls are dropped, not queued. The bar loop walks a copy of the list, so a change to the
    // list during it does no harm to the iteration.
    if (m_bInRecalcLayout || !m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    // Cleared at the start, so a delayed layout already posted finds nothing to do when it
    // arrives.
    m_bLayoutPending = FALSE;
    // Pending shows and hides of floating bars: their mini frames follow.
    for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars)) {
        if (!bar->m_hWnd || !bar->IsFloating())
            continue;
        // Read before RecalcDelayShow, which may settle the pending state.
        const BOOL pending = bar->IsDelayPending();
        const BOOL visible = bar->RecalcDelayShow(nullptr);
        // A floating bar sits in a dock bar that sits in the mini frame, hence two steps up.
        CWnd* mini = bar->GetParent() ? bar->GetParent()->GetParent() : nullptr;
        if (mini && (pending || visible != mini->IsWindowVisible()))
            mini->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    }
    // The id range takes in every child window; the first pane gets what the bars leave.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST_ID);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL)
{
    // Several requests before the message arrives share one post. If a direct RecalcLayout comes
    // first, it clears the flag and OnDelayedLayout skips the work.
    if (m_bLayoutPending || !m_hWnd)
        return;
    m_bLayoutPending = TRUE;
    PostMessage(kMsgDelayedLayout);
}

LRESULT CFrameWnd::OnDelayedLayout(WPARAM, LPARAM)
{
    if (m_bLayoutPending)
        RecalcLayout();
    return 0;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC*)
{
    // The first pane covers the client area; erasing under it only flickers.
    if (::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST_ID))
        return TRUE;
    return static_cast<BOOL>(Default());
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // The frame does not keep the focus for itself: when it is activated, typing should reach the
    // active view.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // While the old view handles its deactivation no view is active, so GetActiveView returns null
    // and commands skip straight to the frame. The new view is set before its own notification.
    m_pViewActive = nullptr;
    if (bNotify && pViewOld)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) {
        CWinApp* pApp = AfxGetApp();
        nCmdShow = SW_SHOW;
        // The main window takes the program's show command once.
        if (pApp && pApp->m_pMainWnd == this && pApp->m_nCmdShow != -1) {
            nCmdShow = pApp->m_nCmdShow;
            // With -1 stored, later activations of the main window use SW_SHOW, or SW_RESTORE when
            // it is minimized.
            pApp->m_nCmdShow = -1;
        } else if (IsIconic()) {
            nCmdShow = SW_RESTORE;
        }
    }
    ShowWindow(nCmdShow);
    if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE)
        BringWindowToTop();
}

// The order matters: a view is made active silently, then the views load their data, then the
// title is set, and only then is the frame shown and the active view told. The view thus takes the
// focus with its content in place.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (!m_pViewActive) {
        CWnd* pPane = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST_ID));
        if (pPane && pPane->IsKindOf(RUNTIME_CLASS(CView)))
            SetActiveView(static_cast<CView*>(pPane), FALSE);
    }
    // The last argument asks for all levels of children, so views nested in a splitter are reached
    // too.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        ActivateFrame(-1);
        // The view is passed as both new and old, because SetActiveView gave no notice above; a
        // form view tests for activation first and so takes the focus.
        if (m_pViewActive)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Without FWS_ADDTOTITLE the window text stays as it is.
    if (!m_hWnd || !(GetStyle() & FWS_ADDTOTITLE) || !bAddToTitle)
        return;
    CDocument* pDoc = GetActiveDocument();
    CString title = m_strTitle;
    // A document "Report" in a frame titled "Editor" shows as "Report - Editor".
    if (pDoc)
        title = pDoc->GetTitle() + " - " + m_strTitle;
    SetWindowText(title);
}

// The first of view, frame and application to return TRUE ends the route, so FALSE means that none
// of them took the command.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Accelerators arrive as WM_COMMAND at this frame and then follow its command route. Form
    // views call this on each frame above them before dialog navigation gets the key.
    if (m_hAccelTable && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg);
    return FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (bSysMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a sub-menu.
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue;  // separators and sub-menus
        state.m_pSubMenu = nullptr;
        // System commands are never disabled for lack of a handler.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // A handler may have added or removed items.
        state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    }
}

// The document can refuse first, then, for the main window, any modified document can. Without an
// active document the window is simply destroyed, which is the one path that gets to the last
// line.
void CFrameWnd::OnClose()
{
    CDocument* pDoc = GetActiveDocument();
    if (pDoc && !pDoc->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        if (!pApp->SaveAllModified())
            return;
        // Closing the main window closes every document, and with them
        // their frames; this object is gone afterwards.
        if (pDoc) {
            pApp->CloseAllDocuments(FALSE);
            return;
        }
    } else if (pDoc) {
        // Closing the document takes its frames with it, so no member may be used after this call.
        pDoc->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // The menu the window still holds is destroyed with it; forget it.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) == m_hMenuDefault)
        m_hMenuDefault = nullptr;
    CWnd::OnDestroy();
}

namespace {
// Pairs an alignment bit with the id of the dock bar on that side.
struct DockSide {
    DWORD side;
    UINT id;
};
// The order of creation is the order of layout: top and bottom first, so
// they span the whole width.
const DockSide kDockSides[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                               {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                               {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                               {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
}  // namespace

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    // Sides add up over repeated calls. Before the window exists they are only recorded, and the
    // dock bars are made by a later call.
    m_dwDockStyle |= dwDockStyle & CBRS_ALIGN_ANY;
    if (!m_hWnd)
        return;
    for (const DockSide& side : kDockSides) {
        // Sides that already have a dock bar are left alone, so calling again makes no duplicates.
        if (!(m_dwDockStyle & side.side) || GetDockBar(side.id))
            continue;
        // Without its dock bar a side takes no bars; DockControlBar says so.
        auto* dock = new CDockBar;
        if (!dock->Create(this, side.side | WS_VISIBLE, side.id)) {
            delete dock;
            continue;
        }
        // Set only once creation has succeeded; until then the delete above is what frees the dock
        // bar.
        dock->m_bAutoDelete = TRUE;
        // Laid out after every bar already there (the auto-hide bars stay
        // outermost), in the order of the table.
        ::SetWindowPos(dock->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Dock bars are found by child id and not kept in members, so a destroyed one is simply no longer
// found.
CDockBar* CFrameWnd::GetDockBar(UINT nID) const
{
    if (!m_hWnd)
        return nullptr;
    CWnd* wnd = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(nID)));
    return wnd ? DYNAMIC_DOWNCAST(CDockBar, wnd) : nullptr;
}

// A bar is listed once however often it is docked or floated. The list does not own its bars.
void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    if (pBar && std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                            m_listControlBars.end());
}

BOOL CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockSide, LPCRECT lpRect)
{
    if (!pBar || !pBar->GetSafeHwnd())
        return FALSE;
    static const DWORD kSides[] = {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM};
    // Zero means any side.
    DWORD wanted = nDockSide ? (nDockSide & CBRS_ALIGN_ANY) : CBRS_ALIGN_ANY;
    // A dock bar id can share bits with the alignment mask, so a recognised id replaces the masked
    // value.
    if (AfxSideOfDockBarId(nDockSide))
        wanted = AfxSideOfDockBarId(nDockSide);
    for (DWORD side : kSides) {
        // Caller, bar and frame must all allow the side, and the first match in table order wins:
        // a bar allowing top and bottom, with no side asked for, goes to the top.
        if (!(wanted & side) || !(pBar->m_dwDockStyle & side) || !(m_dwDockStyle & side))
            continue;
        CDockBar* dock = GetDockBar(AfxDockBarIdOfSide(side));
        if (!dock)
            continue;
        pBar->m_pDockSite = this;
        dock->DockControlBar(pBar, lpRect);
        AddControlBar(pBar);
        RecalcLayout();
        return TRUE;
    }
    return FALSE;
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (!pBar || !pBar->GetSafeHwnd())
        return;
    pBar->m_pDockSite = this;
    AddControlBar(pBar);
    CMiniDockFrameWnd* mini = nullptr;
    // A bar that already floats keeps its mini frame and is only moved.
    if (pBar->IsFloating()) {
        mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, pBar->GetParent()->GetParent());
    } else {
        mini = new CMiniDockFrameWnd;
        if (!mini->Create(this, dwStyle)) {
            // A window that came into being deleted itself when it went.
            return;
        }
        // This puts the bar inside the mini frame's own dock bar, giving the two-level parentage
        // used elsewhere to find the mini frame.
        mini->m_wndDockBar.DockControlBar(pBar);
        pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (!mini)
        return;
    // The mini frame takes its size from its layout, so the move after it leaves the size alone.
    mini->RecalcLayout();
    mini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (pBar->IsVisible())
        mini->ShowWindow(SW_SHOWNA);
    // The side the bar came from may have room to give back to the client area.
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->GetSafeHwnd())
        return;
    if (bDelay) {
        pBar->DelayShow(bShow);
        DelayRecalcLayout();
        return;
    }
    // A show or hide still pending would undo this one at the next layout, so it is cancelled.
    pBar->m_nStateFlags &= ~(CControlBar::delayHide | CControlBar::delayShow);
    pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    if (pBar->IsFloating()) {
        CWnd* mini = pBar->GetParent()->GetParent();
        if (mini)
            mini->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    }
    RecalcLayout();
}

namespace {
CString BarSection(LPCSTR profile, UINT id)
{
    char section[256];
    // Profile "Main" and id 5 give "Main-Bar5". A long profile name is cut off to fit the buffer.
    std::snprintf(section, sizeof(section), "%s-Bar%u", profile ? profile : "", id);
    return section;
}
}  // namespace

void CFrameWnd::SaveBarState(LPCSTR lpszProfileName) const
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (CControlBar* bar : m_listControlBars) {
        // A bar with no window or no dock bar has no place to record.
        if (!bar->m_hWnd || !bar->m_pDockBar)
            continue;
        const UINT id = static_cast<UINT>(bar->GetDlgCtrlID());
        const CString section = BarSection(lpszProfileName, id);
        // Also serves as the mark that this section was written; LoadBarState compares it with the
        // bar's id.
        app->WriteProfileInt(section, "BarID", static_cast<int>(id));
        app->WriteProfileInt(section, "Visible", bar->IsVisible() ? 1 : 0);
        app->WriteProfileInt(section, "Floating", bar->IsFloating() ? 1 : 0);
        CRect rect;
        // FloatControlBar positions the mini frame, so its corner is saved and not the bar's.
        if (bar->IsFloating())
            bar->GetParent()->GetParent()->GetWindowRect(&rect);
        else
            bar->GetWindowRect(&rect);
        app->WriteProfileInt(section, "XPos", rect.left);
        app->WriteProfileInt(section, "YPos", rect.top);
        app->WriteProfileInt(section, "DockBarID",
                             bar->IsFloating() ? 0 : static_cast<int>(bar->m_pDockBar->GetDlgCtrlID()));
    }
}

void CFrameWnd::LoadBarState(LPCSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars)) {
        if (!bar->m_hWnd)
            continue;
        const UINT id = static_cast<UINT>(bar->GetDlgCtrlID());
        const CString section = BarSection(lpszProfileName, id);
        if (app->GetProfileInt(section, "BarID", 0) != id)
            continue;  // never saved
        const CPoint pos(static_cast<int>(app->GetProfileInt(section, "XPos", 0)),
                         static_cast<int>(app->GetProfileInt(section, "YPos", 0)));
        if (app->GetProfileInt(section, "Floating", 0)) {
            // A position off every screen (another monitor then) comes back
            // near the frame.
            CPoint place = pos;
            if (!::MonitorFromPoint(pos, MONITOR_DEFAULTTONULL)) {
                CRect frame;
                GetWindowRect(&frame);
                place = CPoint(frame.left + 60, frame.top + 80);
            }
            FloatControlBar(bar, place, bar->m_dwStyle & CBRS_ALIGN_ANY);
        } else {
            const UINT dockId = app->GetProfileInt(section, "DockBarID", 0);
            // A stored id that names no side, or a side the bar does not allow, leaves the bar
            // where it is.
            if (AfxSideOfDockBarId(dockId) & bar->m_dwDockStyle) {
                // Only the saved corner matters for choosing the row, so a one-pixel rectangle in
                // screen coordinates will do.
                const CRect at(pos, CSize(1, 1));
                DockControlBar(bar, dockId, &at);
            }
        }
        // Done last, so it also shows or hides the mini frame a floating bar has just been given.
        // A missing entry counts as visible.
        ShowControlBar(bar, app->GetProfileInt(section, "Visible", 1) != 0, FALSE);
    }
}
