/*
 * Keeps track of where a control bar sits and whether it shows, and carves its strip out of the
 * frame's client area. A show or hide request is first stored as a state flag by DelayShow, and
 * RecalcDelayShow turns it into a window change during layout. In the same layout OnSizeParent
 * takes the bar's strip from a rectangle shared by the bars, so the order in which they are asked
 * decides who gets the outer edge. When the window is destroyed, the bar leaves its dock bar and
 * dock site before the object may delete itself.
 */
#include "framework/ControlBar.h"

#include <algorithm>

#include "framework/DockBar.h"
#include "framework/DockContext.h"
#include "framework/FrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

UINT AfxDockBarIdOfSide(DWORD dwSide)
{
    switch (dwSide) {
    case CBRS_ALIGN_TOP: return AFX_IDW_DOCKBAR_TOP;
    case CBRS_ALIGN_BOTTOM: return AFX_IDW_DOCKBAR_BOTTOM;
    case CBRS_ALIGN_LEFT: return AFX_IDW_DOCKBAR_LEFT;
    case CBRS_ALIGN_RIGHT: return AFX_IDW_DOCKBAR_RIGHT;
    default: return 0;
    }
}

DWORD AfxSideOfDockBarId(UINT nID)
{
    switch (nID) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: return 0;
    }
}

CControlBar::~CControlBar()
{
    delete m_pDockContext;
    m_pDockContext = nullptr;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    return CSize(0, 0);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    // Calling this again changes only the permitted sides, since the context and the dock site are
    // made once. The site stays null when the parent is not a CFrameWnd.
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
    if (!m_pDockContext)
        m_pDockContext = new CDockContext(this);
    if (!m_pDockSite)
        m_pDockSite = DYNAMIC_DOWNCAST(CFrameWnd, GetParent());
}

BOOL CControlBar::IsFloating() const
{
    return m_pDockBar && m_pDockBar->m_bFloating;
}

BOOL CControlBar::IsHorzDocked() const
{
    // The dock bar's side decides while there is one; the bar's own style counts only for a direct
    // child of the frame.
    if (m_pDockBar)
        return !m_pDockBar->m_bFloating && (m_pDockBar->m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
}

BOOL CControlBar::IsVisible() const
{
    // A pending request outranks the window's real style, so callers see the state the next layout
    // will bring about.
    if (m_nStateFlags & delayHide)
        return FALSE;
    if (m_nStateFlags & delayShow)
        return TRUE;
    return m_hWnd && (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CControlBar::DelayShow(BOOL bShow)
{
    // Dropping the old request first lets opposite calls cancel out: on a visible bar,
    // DelayShow(FALSE) then DelayShow(TRUE) leaves no flag set.
    m_nStateFlags &= ~(delayHide | delayShow);
    const BOOL visible = m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
    if (bShow && !visible)
        m_nStateFlags |= delayShow;
    else if (!bShow && visible)
        m_nStateFlags |= delayHide;
}

BOOL CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout)
{
    if (m_nStateFlags & (delayShow | delayHide)) {
        const BOOL show = (m_nStateFlags & delayShow) != 0;
        m_nStateFlags &= ~(delayShow | delayHide);
        const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        if (lpLayout && lpLayout->hDWP) {
            // Shown or hidden when the positioning ends.
            lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, nullptr, 0, 0, 0, 0, flags);
            return show;
        }
        SetWindowPos(nullptr, 0, 0, 0, 0, flags);
    }
    return (GetStyle() & WS_VISIBLE) != 0;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!(GetStyle() & WS_VISIBLE) || !(m_dwStyle & CBRS_ALIGN_ANY))
        return 0;
    const BOOL horz = IsHorzDocked();
    const CSize size = CalcFixedLayout(FALSE, horz);
    // This is a reference, so shrinking it leaves the next bar only the remainder. With 300 wide
    // free and a 40 wide left bar, the bar gets 0 to 40 and free.left becomes 40; with 25 left it
    // gets 25.
    RECT& free = layout->rect;
    CRect bar = free;
    if (m_dwStyle & CBRS_ALIGN_LEFT) {
        bar.right = bar.left + std::min<LONG>(size.cx, free.right - free.left);
        free.left = bar.right;
    } else if (m_dwStyle & CBRS_ALIGN_RIGHT) {
        bar.left = bar.right - std::min<LONG>(size.cx, free.right - free.left);
        free.right = bar.left;
    } else if (m_dwStyle & CBRS_ALIGN_TOP) {
        bar.bottom = bar.top + std::min<LONG>(size.cy, free.bottom - free.top);
        free.top = bar.bottom;
    } else {
        bar.top = bar.bottom - std::min<LONG>(size.cy, free.bottom - free.top);
        free.bottom = bar.top;
    }
    // Without a deferred positioning handle the rectangle still shrinks, but no window moves.
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, bar.left, bar.top, bar.Width(), bar.Height(),
                                        SWP_NOACTIVATE | SWP_NOZORDER);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (GetStyle() & WS_VISIBLE) {
        CFrameWnd* target = m_pDockSite ? m_pDockSite : DYNAMIC_DOWNCAST(CFrameWnd, GetParent());
        OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    }
    return 0;
}

void CControlBar::OnDestroy()
{
    // A bar whose window goes leaves its dock bar and its frame's list.
    if (m_pDockBar && m_pDockBar->m_hWnd)
        m_pDockBar->RemoveControlBar(this);
    m_pDockBar = nullptr;
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    CWnd::OnDestroy();
}

void CControlBar::PostNcDestroy()
{
    // Nothing may touch the object after this.
    if (m_bAutoDelete)
        delete this;
}
