/*
 * Supplies the screen rectangle of the view area and ties the auto-hide bars' end to the frame's.
 */
#include "ui/AutoHideFrame.h"

IMPLEMENT_DYNCREATE(CAutoHideFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CAutoHideFrame, CFrameWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRect CAutoHideFrame::GetClientAreaRect() const
{
    CRect rect(0, 0, 0, 0);
    HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST_ID));
    if (pane) {
        ::GetWindowRect(pane, &rect);
    } else {
        ::GetClientRect(m_hWnd, &rect);
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    }
    return rect;
}

void CAutoHideFrame::OnDestroy()
{
    // Runs while the frame's handle is valid, since the bars are looked up by it.
    DestroyAutoHideBars();
    CFrameWnd::OnDestroy();
}
