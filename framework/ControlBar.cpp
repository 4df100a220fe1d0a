#include "framework/ControlBar.h"

#include <algorithm>

#include "framework/FrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
END_MESSAGE_MAP()

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    return CSize(0, 0);
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!(GetStyle() & WS_VISIBLE) || !(m_dwStyle & CBRS_ALIGN_ANY))
        return 0;
    const BOOL horz = IsHorzDocked();
    const CSize size = CalcFixedLayout(FALSE, horz);
    RECT& free = layout->rect;
    CRect bar = free;
    if (m_dwStyle & CBRS_ALIGN_LEFT) {
        bar.right = bar.left + std::min<LONG>(size.cx, free.right - free.left);
        free.left = bar.right;
    } else if (m_dwStyle & CBRS_ALIGN_RIGHT) {
        bar.left = bar.right - std::min<LONG>(size.cx, free.right - free.left);
        free.right = bar.left;
    } else if (m_dwStyle & CBRS_ALIGN_TOP) {
        bar.bottom = bar.top + std::min<LONG>(size.cy, free.bottom - free.top);
        free.top = bar.bottom;
    } else {
        bar.top = bar.bottom - std::min<LONG>(size.cy, free.bottom - free.top);
        free.bottom = bar.top;
    }
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, bar.left, bar.top, bar.Width(), bar.Height(),
                                        SWP_NOACTIVATE | SWP_NOZORDER);
    return 0;
}
