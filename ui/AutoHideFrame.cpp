#include "ui/AutoHideFrame.h"

IMPLEMENT_DYNCREATE(CAutoHideFrame, CFrameWnd)

void CAutoHideFrame::EnableDocking(DWORD dwDockStyle)
{
    CFrameWnd::EnableDocking(dwDockStyle);
}
