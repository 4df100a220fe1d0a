/*
 * Tabbed bars are put away as tabs on a strip along the frame's edge, and their pages slide out
 * over the frame when pointed at. HideBar creates a group that lists the bar's pages and hides the
 * bar. Hovering or clicking leads through PointAt and HitItem to ShowItem, which moves the page's
 * window into the group's pop-out and starts a timed slide. The bar's pages are only borrowed:
 * their windows go back to it when another page is shown, on Restore and on destruction. Restore
 * empties the group and posts a message, on which TidyGroups deletes it.
 */
#include "ui/AutoHideBar.h"

#include <algorithm>

namespace {
const COLORREF kBarGrey = RGB(128, 128, 128);
const COLORREF kBarFill = RGB(247, 243, 233);

// Gives null when there is no window or its parent is not a CFrameWnd, so callers test the result.
CFrameWnd* FrameOf(CWnd* wnd)
{
    return wnd ? DYNAMIC_DOWNCAST(CFrameWnd, wnd->GetParent()) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- pop-out

BEGIN_MESSAGE_MAP(CAutoHidePopup, CWnd)
    ON_WM_TIMER()
    ON_WM_NCCALCSIZE()
    ON_WM_NCHITTEST()
    ON_WM_NCPAINT()
    ON_WM_NCMOUSEMOVE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_WM_MOUSEACTIVATE()
    ON_WM_SHOWWINDOW()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CAutoHidePopup::CAutoHidePopup(CAutoHideGroup* pGroup) : m_pGroup(pGroup) {}

CAutoHidePopup::~CAutoHidePopup()
{
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

BOOL CAutoHidePopup::Create(CWnd* pFrame)
{
    HDC screen = ::GetDC(nullptr);
    // The size is 85 tenths of a point: at 96 dpi 85 * 96 / 720 rounds to 11, so the height is
    // -11. A negative height asks for the character size without internal leading.
    const int height = -::MulDiv(85, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    ::ReleaseDC(nullptr, screen);
    m_hFont = ::CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    LPCSTR className = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                           ::GetSysColorBrush(COLOR_BTNFACE));
    if (!CWnd::Create(className, "AutoHideFloatWnd",
                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_THICKFRAME,
                      CRect(0, 0, 0, 0), pFrame, 0))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

// The rectangle keeps its full size and is only shifted towards the strip. On the left with a
// width of 200 and 6 steps, step 0 is shifted by 200 - 33 = 167 and step 5 by 0.
CRect CAutoHidePopup::StepRect(int nStep) const
{
    CRect rect = m_rectFull;
    const DWORD side = m_pGroup->m_dwSide;
    const BOOL alongX = (side & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) != 0;
    const int extent = alongX ? rect.Width() : rect.Height();
    // Guards the division for a call made before a slide has set the number of steps.
    const int steps = std::max(m_nSteps, 1);
    const int back = extent - extent * (nStep + 1) / steps;
    switch (side) {
    case CBRS_ALIGN_LEFT: rect.OffsetRect(-back, 0); break;
    case CBRS_ALIGN_RIGHT: rect.OffsetRect(back, 0); break;
    case CBRS_ALIGN_TOP: rect.OffsetRect(0, -back); break;
    default: rect.OffsetRect(0, back); break;
    }
    return rect;
}

void CAutoHidePopup::MoveToStep(int nStep)
{
    const CRect rect = StepRect(nStep);
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Begins a slide in either direction at 50 ms a step, so 300 ms gives 6 steps. The direction
// doubles as the timer's id.
void CAutoHidePopup::StartSlide(UINT nDirection, int nDuration)
{
    m_nSteps = std::max(nDuration / 50, 1);
    // A slide still under way is stopped first; two timers would otherwise move the window against
    // each other.
    if (m_nTimer)
        KillTimer(m_nTimer);
    m_nTimer = nDirection;
    m_bSliding = TRUE;
    if (nDirection == kTimerShow) {
        // While the page is out, this slower timer checks whether the cursor has left. Hiding
        // stops it again.
        SetTimer(kTimerWatch, 400, nullptr);
        m_nStep = 0;
    } else {
        KillTimer(kTimerWatch);
        m_nStep = m_nSteps - 1;
        // The user may have resized the pop-out, so its rectangle is noted in frame coordinates
        // before the slide shifts it. ShowItem takes the next size from it.
        if (m_pItem && IsWindowVisible()) {
            CRect rect;
            GetWindowRect(&rect);
            GetParent()->ScreenToClient(&rect);
            m_pItem->m_rectPopup = rect;
        }
    }
    MoveToStep(m_nStep);
    SetTimer(nDirection, 50, nullptr);
}

void CAutoHidePopup::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerShow) {
        // With 6 steps StartSlide shows step 0, four ticks show steps 1 to 4, and the fifth places
        // the window at its full rectangle and ends the slide.
        if (++m_nStep >= m_nSteps - 1) {
            m_nStep = m_nSteps - 1;
            KillTimer(kTimerShow);
            m_nTimer = 0;
            m_bSliding = FALSE;
            SetWindowPos(nullptr, m_rectFull.left, m_rectFull.top, m_rectFull.Width(), m_rectFull.Height(),
                         SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        } else {
            MoveToStep(m_nStep);
        }
        return;
    }
    if (nIDEvent == kTimerHide) {
        // Hiding starts at the last step and counts down. Step 0 is still drawn, and the tick
        // after it gives -1 and hides the window.
        if (--m_nStep < 0) {
            KillTimer(kTimerHide);
            m_nTimer = 0;
            m_bSliding = FALSE;
            ShowWindow(SW_HIDE);
        } else {
            MoveToStep(m_nStep);
        }
        return;
    }
    if (nIDEvent == kTimerWatch) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect rect;
        GetWindowRect(&rect);
        // A window holding the capture means that a drag, such as resizing, may be in progress, so
        // the pop-out stays even with the cursor outside it.
        if (!rect.PtInRect(cursor) && !::GetCapture() && !m_bSliding)
            StartSlide(kTimerHide, 300);
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

void CAutoHidePopup::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CWnd::OnGetMinMaxInfo(lpMMI);
    // The smallest size is lowered only during a slide; at rest the base class's limits hold.
    if (m_bSliding) {
        lpMMI->ptMinTrackSize.x = 5;
        lpMMI->ptMinTrackSize.y = 5;
    }
}

void CAutoHidePopup::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    // This rectangle comes in as the whole window and goes out as the client area. A window of 200
    // by 100 keeps a client area of 198 by 83, below a 16-pixel caption.
    RECT& rect = lpncsp->rgrc[0];
    rect.left += 1;
    rect.right -= 1;
    rect.bottom -= 1;
    rect.top += 16;
    // The pop-out is created with no size at all, where the margins would turn the rectangle
    // inside out.
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
}

// The buttons sit at fixed distances from the right end, in window coordinates: 184 and 170 for a
// width of 200. Their places depend on the current width, so hit testing and painting both call
// this first.
void CAutoHidePopup::PlaceButtons()
{
    CRect window;
    GetWindowRect(&window);
    m_biClose.m_ptOrg = CPoint(window.Width() - 16, 2);
    m_biPin.m_ptOrg = CPoint(window.Width() - 30, 2);
}

// The private codes returned here come back as nHitTest in the non-client mouse handlers, which is
// how those know the button under the cursor.
LRESULT CAutoHidePopup::OnNcHitTest(CPoint point)
{
    CRect window;
    GetWindowRect(&window);
    const CPoint in(point.x - window.left, point.y - window.top);
    PlaceButtons();
    // The buttons lie inside the caption, so they are tested before it.
    if (m_biClose.GetRect().PtInRect(in))
        return kHitClose;
    m_biClose.m_bRaised = FALSE;
    if (m_biPin.GetRect().PtInRect(in))
        return kHitPin;
    m_biPin.m_bRaised = FALSE;
    if (CRect(0, 0, window.Width(), 16).PtInRect(in))
        return kHitCaption;
    const int border = 4;
    // Only the edge facing away from the strip can be dragged: a pop-out on the left side sizes at
    // its right edge.
    switch (m_pGroup->m_dwSide) {
    case CBRS_ALIGN_TOP:
        if (in.y >= window.Height() - border)
            return HTBOTTOM;
        break;
    case CBRS_ALIGN_BOTTOM:
        if (in.y < border)
            return HTTOP;
        break;
    case CBRS_ALIGN_LEFT:
        if (in.x >= window.Width() - border)
            return HTRIGHT;
        break;
    default:
        if (in.x < border)
            return HTLEFT;
        break;
    }
    return HTNOWHERE;
}

void CAutoHidePopup::OnNcPaint()
{
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.left, -window.top);
    CRect client;
    GetClientRect(&client);
    // The window DC has its origin at the window's corner, so the client area goes through screen
    // coordinates to window coordinates. It is then excluded, which keeps the fill below off the
    // page.
    ClientToScreen(&client);
    CRect screenWindow;
    GetWindowRect(&screenWindow);
    client.OffsetRect(-screenWindow.left, -screenWindow.top);
    ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    ::FillRect(dc, &window, ::GetSysColorBrush(COLOR_BTNFACE));
    HBRUSH grey = ::CreateSolidBrush(kBarGrey);
    ::FrameRect(dc, &window, grey);
    // The side that resizes has a raised edge.
    CRect edge = window;
    switch (m_pGroup->m_dwSide) {
    case CBRS_ALIGN_TOP: edge.top = edge.bottom - 3; break;
    case CBRS_ALIGN_BOTTOM: edge.bottom = edge.top + 3; break;
    case CBRS_ALIGN_LEFT: edge.left = edge.right - 3; break;
    default: edge.right = edge.left + 3; break;
    }
    ::DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    CRect caption(1, 0, window.Width() - 1, 16);
    HGDIOBJ oldFont = ::SelectObject(dc, m_hFont);
    ::SetBkMode(dc, TRANSPARENT);
    if (m_bActive) {
        HBRUSH fill = ::CreateSolidBrush(RGB(10, 36, 106));
        ::FillRect(dc, &caption, fill);
        ::DeleteObject(fill);
        ::SetTextColor(dc, RGB(255, 255, 255));
    } else {
        ::FrameRect(dc, &caption, grey);
        ::SetTextColor(dc, RGB(0, 0, 0));
    }
    CString title;
    GetWindowText(title);
    // The 30 pixels held back are the room the two buttons take at the right end.
    title = CTabbedPaneBar::FitText(dc, title, caption.Width() - 30);
    ::TextOutA(dc, caption.left + 4, caption.top + 1, title, title.GetLength());
    PlaceButtons();
    m_biClose.Paint(dc, m_bActive);
    m_biPin.Paint(dc, m_bActive);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(grey);
    ::ReleaseDC(m_hWnd, dc);
}

void CAutoHidePopup::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    const BOOL closeOver = nHitTest == kHitClose, pinOver = nHitTest == kHitPin;
    // Repainting only when the raised state changes keeps the caption from flickering as the mouse
    // moves.
    if (closeOver != m_biClose.m_bRaised || pinOver != m_biPin.m_bRaised) {
        m_biClose.m_bRaised = closeOver;
        m_biPin.m_bRaised = pinOver;
        SendMessage(WM_NCPAINT);
    }
    CWnd::OnNcMouseMove(nHitTest, point);
}

void CAutoHidePopup::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    m_bActive = TRUE;
    // The press is only remembered here; the action waits until the mouse is released over the
    // same button.
    m_biClose.m_bPushed = nHitTest == kHitClose;
    m_biPin.m_bPushed = nHitTest == kHitPin;
    SendMessage(WM_NCPAINT);
    // Buttons and caption are finished here, while the edge codes go on to the base class, which
    // starts the sizing.
    if (nHitTest == kHitClose || nHitTest == kHitPin || nHitTest == kHitCaption)
        return;
    CWnd::OnNcLButtonDown(nHitTest, point);
}

void CAutoHidePopup::OnNcLButtonUp(UINT nHitTest, CPoint point)
{
    const BOOL close = nHitTest == kHitClose && m_biClose.m_bPushed;
    const BOOL pin = nHitTest == kHitPin && m_biPin.m_bPushed;
    m_biClose.m_bPushed = m_biPin.m_bPushed = FALSE;
    if (close) {
        // Closing skips the slide, so the watch timer that a slide out would have stopped is
        // stopped here.
        KillTimer(kTimerWatch);
        ShowWindow(SW_HIDE);
        return;
    }
    if (pin) {
        // Restore deletes the items but only posts the deletion of the group, so this object still
        // exists when the call returns.
        m_pGroup->Restore();
        return;
    }
    SendMessage(WM_NCPAINT);
    CWnd::OnNcLButtonUp(nHitTest, point);
}

int CAutoHidePopup::OnMouseActivate(CWnd*, UINT, UINT)
{
    m_bActive = TRUE;
    SendMessage(WM_NCPAINT);
    HWND focus = ::GetFocus();
    // Focus is taken only when it lies outside the pop-out, so a click doesn't pull it away from a
    // control on the page.
    if (!focus || (focus != m_hWnd && !::IsChild(m_hWnd, focus)))
        SetFocus();
    return MA_ACTIVATE;
}

void CAutoHidePopup::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CWnd::OnShowWindow(bShow, nStatus);
    HWND focus = ::GetFocus();
    // When the window appears or disappears without holding the focus, its caption goes back to
    // the inactive look.
    if (!(focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus))))
        m_bActive = FALSE;
}

void CAutoHidePopup::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // The page fills the whole client area. ShowItem keeps one page at a time in the pop-out, so
    // the first child is the page.
    HWND child = ::GetWindow(m_hWnd, GW_CHILD);
    if (child)
        ::MoveWindow(child, 0, 0, cx, cy, TRUE);
    SendMessage(WM_NCPAINT);
}

// ------------------------------------------------------------------ group

CAutoHideGroup::CAutoHideGroup(CTabbedPaneBar* pBar, CAutoHideBar* pAutoHideBar)
    : m_pBar(pBar), m_pAutoHideBar(pAutoHideBar), m_wndPopup(this),
      m_dwSide(pAutoHideBar->m_dwStyle & CBRS_ALIGN_ANY)
{
}

// Destroying the pop-out also destroys its child windows, so a page left inside would be lost to
// its bar. The handles are tested because either window may already be gone.
CAutoHideGroup::~CAutoHideGroup()
{
    if (m_wndPopup.m_hWnd) {
        // The shown page goes home before the pop-out goes.
        if (m_wndPopup.m_pItem && m_wndPopup.m_pItem->m_pWnd && m_pBar->GetSafeHwnd() &&
            m_wndPopup.m_pItem->m_pWnd->GetSafeHwnd())
            ::SetParent(m_wndPopup.m_pItem->m_pWnd->m_hWnd, m_pBar->m_hWnd);
        m_wndPopup.DestroyWindow();
    }
    for (AutoHideItem* item : m_items)
        delete item;
}

// Builds the item list from the bar's pages. On failure HideBar deletes the group.
BOOL CAutoHideGroup::Create()
{
    CFrameWnd* frame = FrameOf(m_pAutoHideBar);
    if (!frame || m_pBar->GetPageCount() == 0)
        return FALSE;
    // The bar is measured before it is hidden, while it still has its docked size.
    CRect barRect;
    m_pBar->GetWindowRect(&barRect);
    frame->ShowControlBar(m_pBar, FALSE, FALSE);
    if (!m_wndPopup.Create(frame))
        return FALSE;
    m_nShown = m_pBar->GetActivePage();
    for (int i = 0; i < m_pBar->GetPageCount(); ++i) {
        const CTabbedPaneBar::PageItem* page = m_pBar->GetPage(i);
        auto* item = new AutoHideItem;
        // The window pointer is borrowed from the bar's page; the item doesn't own it.
        item->m_pWnd = page->m_pWnd;
        item->m_strTitle = page->m_strTitle;
        item->m_hIcon = page->m_hIcon;
        // Until the user sizes it, the pop-out has the bar's docked size.
        item->m_rectPopup = CRect(CPoint(0, 0), barRect.Size());
        m_items.push_back(item);
    }
    return TRUE;
}

void CAutoHideGroup::ShowItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size()))
        return;
    // A page that is already out stays as it is, and a request during a slide is dropped, not
    // queued.
    if ((nIndex == m_nShown && m_wndPopup.IsWindowVisible()) || m_wndPopup.IsSliding())
        return;
    CFrameWnd* frame = FrameOf(m_pAutoHideBar);
    if (!frame)
        return;
    AutoHideItem* item = m_items[static_cast<size_t>(nIndex)];
    CSize size = item->m_rectPopup.Size();
    // An item without a usable size takes the pop-out's present one.
    if (size.cx <= 0 || size.cy <= 0) {
        CRect now;
        m_wndPopup.GetWindowRect(&now);
        size = now.Size();
    }
    CRect bar;
    m_pAutoHideBar->GetWindowRect(&bar);
    frame->ScreenToClient(&bar);
    CRect full;
    // The strip gives the length and the item's size the depth. With a left strip from (0,0) to
    // (24,400) and a width of 200, the page covers (24,0) to (224,400).
    switch (m_dwSide) {
    case CBRS_ALIGN_TOP: full = CRect(bar.left, bar.top + 22, bar.right, bar.top + 22 + size.cy); break;
    case CBRS_ALIGN_BOTTOM: full = CRect(bar.left, bar.top - size.cy, bar.right, bar.top); break;
    case CBRS_ALIGN_LEFT: full = CRect(bar.left + 24, bar.top, bar.left + 24 + size.cx, bar.bottom); break;
    default: full = CRect(bar.left - size.cx, bar.top, bar.left, bar.bottom); break;
    }
    // Out of sight at once, then the new page slides out.
    m_wndPopup.KillTimer(CAutoHidePopup::kTimerWatch);
    m_wndPopup.ShowWindow(SW_HIDE);
    // The previous page goes back to its bar, hidden, before the new one moves in, so that two
    // pages never share the pop-out.
    if (m_wndPopup.m_pItem && m_wndPopup.m_pItem != item && m_wndPopup.m_pItem->m_pWnd->GetSafeHwnd()) {
        m_wndPopup.m_pItem->m_pWnd->ShowWindow(SW_HIDE);
        ::SetParent(m_wndPopup.m_pItem->m_pWnd->m_hWnd, m_pBar->m_hWnd);
    }
    m_nShown = nIndex;
    m_wndPopup.m_pItem = item;
    m_wndPopup.m_rectFull = full;
    // The pop-out gets its full size while still hidden, so the page can be fitted to the final
    // client area once and only be shifted during the slide.
    m_wndPopup.SetWindowPos(nullptr, full.left, full.top, full.Width(), full.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE);
    if (item->m_pWnd->GetSafeHwnd()) {
        ::SetParent(item->m_pWnd->m_hWnd, m_wndPopup.m_hWnd);
        CRect client;
        m_wndPopup.GetClientRect(&client);
        item->m_pWnd->MoveWindow(&client, FALSE);
        item->m_pWnd->ShowWindow(SW_SHOW);
    }
    // OnNcPaint draws its caption from this window text.
    m_wndPopup.SetWindowText(item->m_strTitle);
    HWND pane = ::GetDlgItem(frame->m_hWnd, CFrameWnd::AFX_IDW_PANE_FIRST_ID);
    if (pane) {
        // The pop-out lies over the pane: the pane (and so its children)
        // must leave it alone when they paint.
        const LONG style = ::GetWindowLongA(pane, GWL_STYLE);
        if (!(style & WS_CLIPSIBLINGS))
            ::SetWindowLongA(pane, GWL_STYLE, style | WS_CLIPSIBLINGS);
        ::SetWindowPos(pane, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    ::SetWindowPos(m_wndPopup.m_hWnd, m_pAutoHideBar->m_hWnd, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    // By now the pop-out lies directly below the strip in the z-order, so it appears to come out
    // from behind it.
    m_wndPopup.StartSlide(CAutoHidePopup::kTimerShow, 300);
}

// Docks the bar again with its pages. The order matters: timers stop first, then the shown page
// goes home, and only then are the items deleted.
void CAutoHideGroup::Restore()
{
    CFrameWnd* frame = FrameOf(m_pAutoHideBar);
    m_wndPopup.KillTimer(CAutoHidePopup::kTimerWatch);
    if (m_wndPopup.m_nTimer)
        m_wndPopup.KillTimer(m_wndPopup.m_nTimer);
    m_wndPopup.m_bSliding = FALSE;
    if (m_wndPopup.m_pItem && m_wndPopup.m_pItem->m_pWnd->GetSafeHwnd())
        ::SetParent(m_wndPopup.m_pItem->m_pWnd->m_hWnd, m_pBar->m_hWnd);
    // This points at one of the items deleted below, so it is cleared before them.
    m_wndPopup.m_pItem = nullptr;
    m_wndPopup.ShowWindow(SW_HIDE);
    for (AutoHideItem* item : m_items)
        delete item;
    // The empty list is also the mark by which TidyGroups finds the groups to delete.
    m_items.clear();
    if (frame)
        frame->ShowControlBar(m_pBar, TRUE, FALSE);
    m_pBar->UpdatePageLayout();
    // The pop-out is in one of its own messages: the group goes later.
    m_pAutoHideBar->PostMessage(CAutoHideBar::kMsgTidyGroups);
}

// -------------------------------------------------------------- the bar

const UINT CAutoHideBar::kMsgTidyGroups = ::RegisterWindowMessageA("Vellumar.AutoHideBar.TidyGroups");

BEGIN_MESSAGE_MAP(CAutoHideBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
    ON_MESSAGE(WM_SIZEPARENT, &CAutoHideBar::OnSizeParent)
    ON_REGISTERED_MESSAGE(kMsgTidyGroups, &CAutoHideBar::OnTidyGroups)
END_MESSAGE_MAP()

CAutoHideBar::CAutoHideBar() = default;

CAutoHideBar::~CAutoHideBar()
{
    for (CAutoHideGroup* group : m_groups)
        delete group;
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

void CAutoHideBar::PostNcDestroy()
{
    CControlBar::PostNcDestroy();
}

// Zero means that the dock bar has no strip of its own.
UINT CAutoHideBar::IdOfDockBar(UINT nDockBarID)
{
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: return kIdTop;
    case AFX_IDW_DOCKBAR_BOTTOM: return kIdBottom;
    case AFX_IDW_DOCKBAR_LEFT: return kIdLeft;
    case AFX_IDW_DOCKBAR_RIGHT: return kIdRight;
    default: return 0;
    }
}

BOOL CAutoHideBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    // The CBRS bits describe the bar and are kept here, not passed on as window styles. They are
    // stored first because OnCreate runs inside CWnd::Create.
    m_dwStyle = dwStyle & CBRS_ALL;
    LPCSTR className = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    return CWnd::Create(className, nullptr, dwStyle & ~CBRS_ALL, CRect(0, 0, 0, 0), pParentWnd, nID);
}

int CAutoHideBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CControlBar::OnCreate(lpcs) == -1)
        return -1;
    // On a vertical strip the font is turned by -900 tenths of a degree, so titles read from top
    // to bottom.
    m_hFont = ::CreateFontA(13, 0, IsHorz() ? 0 : -900, IsHorz() ? 0 : -900, FW_NORMAL, FALSE, FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, "Tahoma");
    return 0;
}

BOOL CAutoHideBar::HideBar(CTabbedPaneBar* pBar)
{
    if (!pBar || pBar->GetPageCount() == 0)
        return FALSE;
    auto* group = new CAutoHideGroup(pBar, this);
    if (!group->Create()) {
        delete group;
        return FALSE;
    }
    // OnSizeParent claims room at the frame's edge only while this flag is set.
    m_dwStyle |= kHoldsGroups;
    m_groups.push_back(group);
    Invalidate();
    return TRUE;
}

LRESULT CAutoHideBar::OnTidyGroups(WPARAM, LPARAM)
{
    TidyGroups();
    return 0;
}

void CAutoHideBar::TidyGroups()
{
    // The index moves on only when nothing was erased, because the next group slides into the
    // freed place.
    for (size_t i = 0; i < m_groups.size();) {
        if (m_groups[i]->m_items.empty()) {
            delete m_groups[i];
            m_groups.erase(m_groups.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Erasing shifts the positions, so a remembered index could name another group.
    m_nHoverGroup = -1;
    if (m_groups.empty())
        m_dwStyle &= ~kHoldsGroups;
    Invalidate();
    // The new layout reaches OnSizeParent, which hides the strip if its last group has gone.
    if (CFrameWnd* frame = FrameOf(this))
        frame->RecalcLayout();
}

// The frame passes one rectangle of free space from bar to bar, and each cuts off its share. With
// free space from x = 0 to 800, a left strip takes 0 to 24 and leaves 24 to 800.
LRESULT CAutoHideBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!(m_dwStyle & kHoldsGroups)) {
        if (GetStyle() & WS_VISIBLE)
            ShowWindow(SW_HIDE);
        return 0;
    }
    RECT& free = layout->rect;
    const int thickness = (m_dwStyle & CBRS_ALIGN_BOTTOM) ? 22 : 24;
    CRect strip = free;
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        strip.bottom = strip.top + thickness;
        free.top = strip.bottom;
    } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        strip.top = strip.bottom - thickness;
        free.bottom = strip.top;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        strip.right = strip.left + thickness;
        free.left = strip.right;
    } else {
        strip.left = strip.right - thickness;
        free.right = strip.left;
    }
    // Without a position handle the frame is only measuring: the space is still deducted, but no
    // window moves.
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, strip.left, strip.top, strip.Width(),
                                        strip.Height(), SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    return 0;
}

// Works out the rectangles of all groups and tabs afresh. Painting and hit testing both call it,
// so they agree after a change of size, page or group.
void CAutoHideBar::LayoutItems()
{
    CRect client;
    GetClientRect(&client);
    const BOOL horz = IsHorz();
    CRect start = client;
    if (horz) {
        start.left += 2;
        if (m_dwStyle & CBRS_ALIGN_TOP)
            start.bottom -= 3;
        else
            start.top += 3;
    } else {
        start.top += 2;
        if (m_dwStyle & CBRS_ALIGN_LEFT)
            start.right -= 3;
        else
            start.left += 3;
    }
    HDC dc = ::GetDC(m_hWnd);
    // The drawing font has to be selected before the titles are measured, or the tabs wouldn't fit
    // their text.
    HGDIOBJ old = ::SelectObject(dc, m_hFont);
    int pos = horz ? start.left : start.top;
    for (CAutoHideGroup* group : m_groups) {
        const int groupStart = pos;
        for (size_t i = 0; i < group->m_items.size(); ++i) {
            AutoHideItem* item = group->m_items[i];
            item->m_bShowTitle = static_cast<int>(i) == group->m_nShown;
            // A tab with only an icon takes 21 pixels; the shown page's tab also holds its title.
            // With a title 60 wide, three tabs take 21 + 129 + 21 = 171. The first group then runs
            // from 2 to 173, and the next starts at 193.
            int length = 21;
            if (item->m_bShowTitle) {
                SIZE extent = {};
                ::GetTextExtentPoint32A(dc, item->m_strTitle, item->m_strTitle.GetLength(), &extent);
                // Icon and gap before the title, a margin after it.
                length = 45 + extent.cx + 24;
            }
            item->m_rect = horz ? CRect(pos, start.top, pos + length, start.bottom)
                                : CRect(start.left, pos, start.right, pos + length);
            pos += length;
        }
        group->m_rect = horz ? CRect(groupStart, start.top, pos, start.bottom)
                             : CRect(start.left, groupStart, start.right, pos);
        pos += 20;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
}

// The two results are written only on a hit, so a caller keeps its own values on a miss.
BOOL CAutoHideBar::HitItem(CPoint point, int& nGroup, int& nItem)
{
    LayoutItems();
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (size_t i = 0; i < m_groups[g]->m_items.size(); ++i)
            if (m_groups[g]->m_items[i]->m_rect.PtInRect(point)) {
                nGroup = static_cast<int>(g);
                nItem = static_cast<int>(i);
                return TRUE;
            }
    return FALSE;
}

void CAutoHideBar::OnPaint()
{
    PAINTSTRUCT ps;
    // This stands outside the size test because it validates the window; an empty strip would
    // otherwise be asked to paint again and again.
    HDC paintDC = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    if (client.Width() > 0 && client.Height() > 0) {
        LayoutItems();
        // Everything is drawn into a bitmap and copied in one go, so the strip doesn't flicker.
        HDC dc = ::CreateCompatibleDC(paintDC);
        HBITMAP bitmap = ::CreateCompatibleBitmap(paintDC, client.Width(), client.Height());
        // The replaced objects are remembered, because a bitmap, pen or font must be deselected
        // before it can be deleted.
        HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
        HBRUSH fill = ::CreateSolidBrush(kBarFill);
        ::FillRect(dc, &client, fill);
        ::DeleteObject(fill);
        HBRUSH grey = ::CreateSolidBrush(kBarGrey);
        ::FrameRect(dc, &client, grey);
        HPEN pen = ::CreatePen(PS_SOLID, 1, kBarGrey);
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        HGDIOBJ oldFont = ::SelectObject(dc, m_hFont);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        const BOOL horz = IsHorz();
        for (CAutoHideGroup* group : m_groups) {
            const CRect& g = group->m_rect;
            ::FillRect(dc, &g, ::GetSysColorBrush(COLOR_BTNFACE));
            auto line = [dc](int x1, int y1, int x2, int y2) {
                ::MoveToEx(dc, x1, y1, nullptr);
                ::LineTo(dc, x2, y2);
            };
            // Each group is outlined on three sides and left open towards the frame's inside.
            // LineTo omits its end point, so a line to g.right ends on the last pixel within the
            // group.
            if (horz) {
                line(g.left, g.top, g.left, g.bottom);
                line(g.right - 1, g.top, g.right - 1, g.bottom);
                if (m_dwStyle & CBRS_ALIGN_TOP)
                    line(g.left, g.top, g.right, g.top);
                else
                    line(g.left, g.bottom - 1, g.right, g.bottom - 1);
            } else {
                line(g.left, g.top, g.right, g.top);
                line(g.left, g.bottom - 1, g.right, g.bottom - 1);
                if (m_dwStyle & CBRS_ALIGN_LEFT)
                    line(g.left, g.top, g.left, g.bottom);
                else
                    line(g.right - 1, g.top, g.right - 1, g.bottom);
            }
            for (AutoHideItem* item : group->m_items) {
                const CRect& r = item->m_rect;
                // The 16-pixel icon starts 3 in and ends at 19, within the 21 pixels of an
                // untitled tab.
                if (item->m_hIcon)
                    ::DrawIconEx(dc, r.left + 3, r.top + 3, item->m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
                if (item->m_bShowTitle) {
                    // Turned text hangs to the left of its origin, so on a vertical strip the
                    // title is anchored near the tab's right edge.
                    if (horz)
                        ::TextOutA(dc, r.left + 3 + 22, r.top + 4, item->m_strTitle, item->m_strTitle.GetLength());
                    else
                        ::TextOutA(dc, r.right - 4, r.top + 3 + 22, item->m_strTitle, item->m_strTitle.GetLength());
                }
                if (horz)
                    line(r.right - 1, r.top + 2, r.right - 1, r.bottom - 2);
                else
                    line(r.left + 2, r.bottom - 1, r.right - 2, r.bottom - 1);
            }
        }
        ::SelectObject(dc, oldFont);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
        ::DeleteObject(grey);
        ::BitBlt(paintDC, 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
        ::SelectObject(dc, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CAutoHideBar::OnMouseMove(UINT nFlags, CPoint point)
{
    // A tracking request is used up when its message arrives, so it is renewed on each move. Hover
    // follows once the mouse has rested for 400 ms.
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = 400;
    ::TrackMouseEvent(&track);
    CControlBar::OnMouseMove(nFlags, point);
}

// Click and hover share this path. Repeating it over the same tab does no harm, as ShowItem
// ignores a page that is already out. The repaint moves the title to the newly shown tab.
void CAutoHideBar::PointAt(CPoint point)
{
    int group = -1, item = -1;
    if (HitItem(point, group, item)) {
        m_nHoverGroup = group;
        m_groups[static_cast<size_t>(group)]->ShowItem(item);
    }
    Invalidate();
}

// A click shows the page at once, without the hover delay.
void CAutoHideBar::OnLButtonDown(UINT, CPoint point)
{
    PointAt(point);
}

void CAutoHideBar::OnMouseHover(UINT, CPoint point)
{
    PointAt(point);
}

// Leaving the strip doesn't hide the pop-out: the cursor may be on its way to it, and the watch
// timer decides.
void CAutoHideBar::OnMouseLeave()
{
    m_nHoverGroup = -1;
    Invalidate();
}
