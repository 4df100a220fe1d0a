// CCtrlView, CListView, CTreeView: views whose window is a common control.
//
// Behave as the framework's documented control views: the view's window is
// a control of the given system class, created by the frame or splitter like
// any view and subclassed, so the control paints itself (OnDraw is never
// needed) and its notifications come back to the view's own map as
// reflected messages. GetListCtrl/GetTreeCtrl give the control's members on
// the view's own window.
#pragma once

#include "framework/Controls.h"
#include "framework/View.h"

class CCtrlView : public CView {
    DECLARE_DYNAMIC(CCtrlView)
public:
    CCtrlView(LPCSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass), m_dwDefaultStyle(dwStyle) {}

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnDraw(CDC*) override {}

protected:
    afx_msg void OnPaint() { Default(); }

    CString m_strClass;
    DWORD m_dwDefaultStyle;

    DECLARE_MESSAGE_MAP()
};

class CListView : public CCtrlView {
    DECLARE_DYNCREATE(CListView)
public:
    CListView() : CCtrlView(WC_LISTVIEWA, AFX_WS_DEFAULT_VIEW) {}
    ~CListView() override { m_ctrl.DetachTemporary(); }

    CListCtrl& GetListCtrl() const;

private:
    // Wraps the view's own window; not in the handle map.
    mutable CListCtrl m_ctrl;
};

class CTreeView : public CCtrlView {
    DECLARE_DYNCREATE(CTreeView)
public:
    CTreeView() : CCtrlView(WC_TREEVIEWA, AFX_WS_DEFAULT_VIEW) {}
    ~CTreeView() override { m_ctrl.DetachTemporary(); }

    CTreeCtrl& GetTreeCtrl() const;

private:
    mutable CTreeCtrl m_ctrl;
};
