/*
 * Sets one-pixel splitter metrics, paints the bar itself and clamps mouse moves before the base
 * class handles them.
 */
#include "ui/BottomView.h"

#include "framework/DC.h"

IMPLEMENT_DYNCREATE(CBottomView, CSplitterWnd)

BEGIN_MESSAGE_MAP(CBottomView, CSplitterWnd)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CBottomView::CBottomView()
{
    m_cxSplitter = m_cySplitter = 1;
    m_cxBorderShare = m_cyBorderShare = 0;
    m_cxSplitterGap = m_cySplitterGap = 1;
    m_cxBorder = m_cyBorder = 1;
}

void CBottomView::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    // Other split types draw nothing here, which leaves the borders out.
    if (nType == splitBar && pDC)
        pDC->FillSolidRect(&rect, RGB(129, 129, 129));
}

int CBottomView::GetDividerLimit() const
{
    // Measured on the splitter itself: a limit taken from the screen
    // position would move with the window.
    CRect client;
    GetClientRect(&client);
    // Dividing first rounds down to a multiple of 3: a width of 705 gives 300.
    return client.right / 7 * 3;
}

void CBottomView::OnMouseMove(UINT nFlags, CPoint point)
{
    const int limit = GetDividerLimit();
    if (point.x > limit)
        point.x = limit;
    CSplitterWnd::OnMouseMove(nFlags, point);
}
