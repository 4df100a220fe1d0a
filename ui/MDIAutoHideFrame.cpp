/*
 * Gives the auto-hide code the MDI client window's screen rectangle, empty while there is none,
 * and destroys the auto-hide bars before the frame's own teardown.
 */
#include "ui/MDIAutoHideFrame.h"

IMPLEMENT_DYNCREATE(CMDIAutoHideFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMDIAutoHideFrame, CMDIFrameWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRect CMDIAutoHideFrame::GetClientAreaRect() const
{
    CRect rect(0, 0, 0, 0);
    if (m_hWndMDIClient)
        ::GetWindowRect(m_hWndMDIClient, &rect);
    return rect;
}

void CMDIAutoHideFrame::OnDestroy()
{
    DestroyAutoHideBars();
    CMDIFrameWnd::OnDestroy();
}
