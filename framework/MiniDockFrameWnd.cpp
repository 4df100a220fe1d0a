/*
 * Runs the floating window around one control bar, keeping two sizes in step. RecalcLayout goes
 * from the bar's size to the frame, and OnSize goes from the frame to the bar. DelayRecalcLayout
 * posts a message whose handler either lays out the frame or, when the bar has left, destroys it.
 * Caption clicks and the close box are passed on to the bar's dock context and dock site.
 */
#include "framework/MiniDockFrameWnd.h"

#include <algorithm>

#include "framework/DockContext.h"
#include "framework/FrameWnd.h"

IMPLEMENT_DYNAMIC(CMiniDockFrameWnd, CWnd)

namespace {
// Registering the name gives an id unique across the system, so it cannot clash with other window
// messages.
const UINT kMsgDelayedLayout = ::RegisterWindowMessageA("Vellumar.Framework.MiniFrameLayout");
const DWORD kMiniStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
}  // namespace

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONDBLCLK()
    ON_REGISTERED_MESSAGE(kMsgDelayedLayout, &CMiniDockFrameWnd::OnDelayedLayout)
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CFrameWnd* pParent, DWORD dwBarStyle)
{
    m_pDockSite = pParent;
    LPCSTR className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           ::GetSysColorBrush(COLOR_BTNFACE));
    // The 100 by 100 size is a placeholder until RecalcLayout fits the frame to a bar.
    if (!CreateEx(WS_EX_TOOLWINDOW, className, "", kMiniStyle, 0, 0, 100, 100, pParent ? pParent->m_hWnd : nullptr,
                  nullptr, nullptr))
        return FALSE;
    if (!m_wndDockBar.Create(this, WS_VISIBLE | (dwBarStyle & CBRS_ALIGN_ANY), AFX_IDW_DOCKBAR_FLOAT)) {
        // Destroying the window leads to PostNcDestroy, which deletes this object. It must
        // therefore come from new, and the caller must not use it after this failure.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

CControlBar* CMiniDockFrameWnd::GetBar() const
{
    // The array can hold null entries; the first real bar is the one that counts.
    for (CControlBar* bar : m_wndDockBar.m_arrBars)
        if (bar)
            return bar;
    return nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    CControlBar* bar = GetBar();
    if (!bar || !m_hWnd)
        return;
    // SetWindowPos sends WM_SIZE before it returns. The flag makes OnSize ignore it, or the layout
    // would be taken for a resize by the user.
    m_bInRecalc = TRUE;
    const CSize size = bar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    CRect window(0, 0, size.cx, size.cy);
    ::AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndDockBar.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    bar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    CString title;
    bar->GetWindowText(title);
    SetWindowText(title);
    m_bInRecalc = FALSE;
}

void CMiniDockFrameWnd::DelayRecalcLayout()
{
    // Several requests before the message arrives share one post.
    if (m_bLayoutPending || !m_hWnd)
        return;
    m_bLayoutPending = TRUE;
    PostMessage(kMsgDelayedLayout);
}

LRESULT CMiniDockFrameWnd::OnDelayedLayout(WPARAM, LPARAM)
{
    // Cleared before the layout, so a request made during it can post again.
    m_bLayoutPending = FALSE;
    if (!GetBar()) {
        // The bar went back to its frame: nothing is left to hold.
        DestroyWindow();
        // The object may already be deleted here, so no member may be touched after DestroyWindow.
        return 0;
    }
    RecalcLayout();
    return 0;
}

void CMiniDockFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    CControlBar* bar = GetBar();
    if (m_bInRecalc || !bar || nType == SIZE_MINIMIZED)
        return;
    // The user resized the frame: the bar's floating size follows.
    bar->CalcDynamicLayout(cx, LM_HORZ);
    // The same call now takes a height: LM_LENGTHY marks the length as vertical. Both returned
    // sizes are ignored, and the bar fills the client area as the user left it.
    bar->CalcDynamicLayout(cy, LM_HORZ | LM_LENGTHY);
    m_wndDockBar.SetWindowPos(nullptr, 0, 0, std::max(cx, 0), std::max(cy, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    bar->SetWindowPos(nullptr, 0, 0, std::max(cx, 0), std::max(cy, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMiniDockFrameWnd::OnClose()
{
    // The base handler is not called, because default handling of WM_CLOSE would destroy the
    // window instead of hiding it.
    CControlBar* bar = GetBar();
    if (bar && m_pDockSite)
        m_pDockSite->ShowControlBar(bar, FALSE, FALSE);
    else
        ShowWindow(SW_HIDE);
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    CControlBar* bar = GetBar();
    if (nHitTest == HTCAPTION && bar && bar->m_pDockContext && bar->m_pDockSite) {
        // Activate like any caption click, then drag the bar, not the frame.
        BringWindowToTop();
        // Returning without the base call keeps the system from starting its own move of the
        // frame. Other hits, such as the sizing borders, still reach it.
        bar->m_pDockContext->StartDrag(point);
        return;
    }
    CWnd::OnNcLButtonDown(nHitTest, point);
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    CControlBar* bar = GetBar();
    if (nHitTest == HTCAPTION && bar && bar->m_pDockContext && bar->m_pDockSite) {
        // Docking can take the bar out of this frame, so nothing here uses the bar afterwards.
        bar->m_pDockContext->ToggleDocking();
        return;
    }
    CWnd::OnNcLButtonDblClk(nHitTest, point);
}
