#include "app/VellumarView.h"

IMPLEMENT_DYNCREATE(CVellumarView, CView)

void CVellumarView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0xE7, 0xE7, 0xE7));
}
