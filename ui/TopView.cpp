/*
 * Shrinks the splitter's bar, gap and border to one pixel and replaces the base drawing: bars are
 * filled grey, while borders and boxes stay unpainted.
 */
#include "ui/TopView.h"

#include "framework/DC.h"

IMPLEMENT_DYNCREATE(CTopView, CSplitterWnd)

BEGIN_MESSAGE_MAP(CTopView, CSplitterWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CTopView::CTopView()
{
    m_cxSplitter = m_cySplitter = 1;
    m_cxSplitterGap = m_cySplitterGap = 1;
    m_cxBorder = m_cyBorder = 1;
}

void CTopView::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    if (pDC && nType == splitBar)
        pDC->FillSolidRect(&rect, RGB(129, 129, 129));
}
