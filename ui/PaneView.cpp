/*
 * Fills the view's whole client area with one light grey.
 */
#include "ui/PaneView.h"

IMPLEMENT_DYNAMIC(CPaneView, CView)

void CPaneView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0xE7, 0xE7, 0xE7));
}
