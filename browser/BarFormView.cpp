#include "browser/BarFormView.h"

#include <vector>

IMPLEMENT_DYNAMIC(CBarFormView, CFormView)

BEGIN_MESSAGE_MAP(CBarFormView, CFormView)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

namespace {
const int kSideMargin = 10;
const int kTopMargin = 5;

void PlaceAt(CWnd& control, int x, int y)
{
    control.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

CBarFormView::CBarFormView(UINT templateId) : CFormView(templateId) {}

CBarFormView::~CBarFormView()
{
    if (m_hBackground)
        ::DeleteObject(m_hBackground);
}

CSize CBarFormView::SizeOf(CWnd& control)
{
    CRect rect;
    control.GetWindowRect(&rect);
    return rect.Size();
}

CRect CBarFormView::LineArea() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.left + kSideMargin, client.top + kTopMargin, client.right - kSideMargin, client.bottom);
}

int CBarFormView::PlaceFromLeft(int x, int y, std::initializer_list<LineItem> items)
{
    for (const LineItem& item : items) {
        PlaceAt(*item.control, x, y);
        x += SizeOf(*item.control).cx + item.gap;
    }
    return x;
}

void CBarFormView::PlaceToRight(int right, int y, std::initializer_list<LineItem> items)
{
    const std::vector<LineItem> line(items);
    int x = right;
    for (size_t i = line.size(); i-- > 0;) {
        x -= SizeOf(*line[i].control).cx;
        PlaceAt(*line[i].control, x, y);
        if (i > 0)
            x -= line[i - 1].gap;
    }
}

BOOL CBarFormView::OnEraseBkgnd(CDC* pDC)
{
    if (!m_hBackground)
        m_hBackground = ::CreateSolidBrush(kBackground);
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->GetSafeHdc(), &client, m_hBackground);
    return TRUE;
}

void CBarFormView::OnSize(UINT nType, int cx, int cy)
{
    // A bar places its controls itself and never scrolls: the form's
    // scroll bars would only take room (and hiding them after the form
    // showed them would size the bar again, without end).
    CView::OnSize(nType, cx, cy);
    ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    Layout();
}

void CBarFormView::OnWindowPosChanged(WINDOWPOS* pos)
{
    CFormView::OnWindowPosChanged(pos);
    // A bar shown again takes the place of the tab it was shown over, and
    // the system may hand it what the screen held there: without a paint
    // of the whole bar, the album list and tool strip stayed visible
    // between its controls.
    if ((pos->flags & SWP_SHOWWINDOW) || !(pos->flags & SWP_NOMOVE) || !(pos->flags & SWP_NOSIZE))
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
