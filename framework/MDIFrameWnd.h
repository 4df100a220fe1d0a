// CMDIFrameWnd: the framework's frame of a multiple-document window.
//
// Behaves as the framework's documented MDI frame, as far as the program's
// frames use it: creating the frame makes its MDI client (the system's
// "MDICLIENT" window, id AFX_IDW_PANE_FIRST, handle in m_hWndMDIClient), which
// RecalcLayout gives the client area the control bars leave, as it gives an
// SDI frame's first pane. Every message the frame's handlers leave goes to
// DefFrameProc with that client instead of DefWindowProc: it passes the focus
// on to the active MDI child and handles the children's Window-menu and
// system commands.
#pragma once

#include "framework/FrameWnd.h"

class CMenu;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;

    // The MDI client; null until the frame's window exists.
    HWND m_hWndMDIClient = nullptr;

    // Makes the MDI client over the whole client area. Its children are
    // listed at the end of pWindowMenu when given. FALSE when the system
    // made none.
    virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu);

protected:
    // The MDI client in place of a view; the frame has no Window menu.
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
