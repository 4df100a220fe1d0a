// CAutoHidePageBar: the dock page bar that a frame deriving from
// CAutoHideFrame keeps; its pages are made by run-time class. A double
// click never floats it.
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
    DECLARE_MESSAGE_MAP()
};
