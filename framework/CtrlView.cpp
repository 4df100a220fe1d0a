/*
 * Creates views directly on a system control class, then lends out a typed control wrapper bound
 * to the view's own window handle.
 */
#include "framework/CtrlView.h"

IMPLEMENT_DYNAMIC(CCtrlView, CView)
IMPLEMENT_DYNCREATE(CListView, CCtrlView)
IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)

BEGIN_MESSAGE_MAP(CCtrlView, CView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CCtrlView::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.lpszClass = m_strClass;
    cs.style |= m_dwDefaultStyle;
    return CView::PreCreateWindow(cs);
}

CListCtrl& CListView::GetListCtrl() const
{
    // Rebinding on each call keeps the wrapper in step with m_hWnd.
    m_ctrl.AttachTemporary(m_hWnd);
    return m_ctrl;
}

CTreeCtrl& CTreeView::GetTreeCtrl() const
{
    m_ctrl.AttachTemporary(m_hWnd);
    return m_ctrl;
}
