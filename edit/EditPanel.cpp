#include "edit/EditPanel.h"

IMPLEMENT_DYNAMIC(CEditPanel, CWnd)

BOOL CEditPanel::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE), nullptr);
    return CWnd::PreCreateWindow(cs);
}
