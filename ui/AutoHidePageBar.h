// CAutoHidePageBar: the dock page bar that a frame deriving from
// CAutoHideFrame keeps; its pages are made by run-time class. A double
// click never floats it, and floating, its mini frame has no system menu
// (so no close box: the bar is shown and hidden by its owner).
#pragma once

#include "ui/TabbedPaneBar.h"

class CAutoHidePageBar : public CTabbedPaneBar {
    DECLARE_DYNAMIC(CAutoHidePageBar)
public:
    using CTabbedPaneBar::AddPage;
    // Makes an object of pClass, creates its window as a child of the bar
    // with nID, and adds it as a page with its title and icon. The window,
    // or null (the object deleted) when the class cannot make a window.
    CWnd* AddPage(CRuntimeClass* pClass, UINT nID, const char* lpszTitle, UINT nIconId);

protected:
    afx_msg void OnNcLButtonDblClk(UINT, CPoint) {}
    afx_msg void OnLButtonDblClk(UINT, CPoint) {}
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()

    BOOL m_bSysMenuRemoved = FALSE;
};
