/*
 * Keeps control bars in rows along one side of a frame, or in a floating mini frame. The rows live
 * in one list, m_arrBars, where a null entry is a row break: null, A, B, null, C, null holds the
 * row A B and the row C. DockControlBar and RemoveControlBar edit the list; LayoutRows turns it
 * into positions. OnSizeParent starts the layout when the parent shares out its client area, and
 * takes the strip the rows need from the free rectangle.
 */
#include "framework/DockBar.h"

#include <algorithm>

#include "framework/FrameWnd.h"
#include "framework/MiniDockFrameWnd.h"

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_MESSAGE(WM_SIZEPARENT, &CDockBar::OnSizeParent)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating)
{
    // The list begins with a break even when empty; LayoutRows starts at index 1 and new first
    // rows are inserted there.
    m_arrBars.push_back(nullptr);
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    // The CBRS bits are kept in m_dwStyle and removed from the window style, where the same bits
    // would have another meaning.
    m_dwStyle = dwStyle & CBRS_ALL;
    LPCSTR className = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    return CWnd::Create(className, nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                        CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CDockBar::OnEraseBkgnd(CDC* pDC)
{
    // The default handling fills the background with the class brush, the button face colour given
    // in Create.
    return static_cast<BOOL>(Default());
}

int CDockBar::FindBar(const CControlBar* pBar) const
{
    for (size_t i = 0; i < m_arrBars.size(); ++i)
        if (m_arrBars[i] == pBar)
            return static_cast<int>(i);
    return -1;
}

int CDockBar::GetDockedCount() const
{
    int count = 0;
    for (CControlBar* bar : m_arrBars)
        count += bar ? 1 : 0;
    return count;
}

int CDockBar::GetDockedVisibleCount() const
{
    int count = 0;
    for (CControlBar* bar : m_arrBars)
        count += (bar && bar->IsVisible()) ? 1 : 0;
    return count;
}

void CDockBar::GetRowBounds(int nPos, int& nFirst, int& nLast) const
{
    const int size = static_cast<int>(m_arrBars.size());
    // Walks outwards to the nearest breaks; nLast is one past the row's end. In null, A, B, null,
    // C, null, position 2 gives 1 and 3. A position on a break gives the row before it.
    nFirst = nPos;
    while (nFirst > 0 && m_arrBars[static_cast<size_t>(nFirst - 1)])
        --nFirst;
    nLast = nPos;
    while (nLast < size && m_arrBars[static_cast<size_t>(nLast)])
        ++nLast;
}

void CDockBar::InsertRowBreak(int nPos)
{
    // A break is refused at the start, past the end or next to another break, since it would make
    // an empty row. At position 2, null, A, B, null becomes null, A, null, B, null.
    if (nPos <= 0 || nPos > static_cast<int>(m_arrBars.size()))
        return;
    if (!m_arrBars[static_cast<size_t>(nPos - 1)])
        return;
    if (nPos < static_cast<int>(m_arrBars.size()) && !m_arrBars[static_cast<size_t>(nPos)])
        return;
    m_arrBars.insert(m_arrBars.begin() + nPos, nullptr);
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar)
{
    const int pos = FindBar(pBar);
    if (pos < 0)
        return FALSE;
    m_arrBars.erase(m_arrBars.begin() + pos);
    // Two breaks in a row are an emptied row.
    std::vector<CControlBar*> cleaned;
    // A break is copied only at the start or after a bar. Taking A out of null, A, null, C, null
    // leaves two breaks in front, which become one.
    for (CControlBar* bar : m_arrBars)
        if (bar || cleaned.empty() || cleaned.back())
            cleaned.push_back(bar);
    if (cleaned.empty() || cleaned.front())
        cleaned.insert(cleaned.begin(), nullptr);
    m_arrBars.swap(cleaned);
    // The bar may already belong to another dock bar, whose link must survive.
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
    if (m_bFloating && GetDockedCount() == 0 && m_hWnd) {
        // The mini frame may be in the middle of one of its own messages
        // (its caption started the drag): it goes once that is over.
        auto* mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, GetParent());
        if (mini) {
            mini->ShowWindow(SW_HIDE);
            mini->DelayRecalcLayout();
        }
    }
    return TRUE;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    if (!pBar || !pBar->GetSafeHwnd())
        return;
    // The bar leaves its old place first, because a bar stands in one dock bar at a time and
    // because removal shifts the positions worked out below.
    if (pBar->m_pDockBar)
        pBar->m_pDockBar->RemoveControlBar(pBar);
    RemoveControlBar(pBar);

    int insertAt = -1;
    bool newRowBefore = false;
    // Without a rectangle, in a floating dock bar or in an empty one, there is no row to aim at,
    // and the bar gets a row of its own at the end.
    if (lpRect && !m_bFloating && GetDockedCount() > 0) {
        const BOOL horz = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
        CRect rect(lpRect);
        ScreenToClient(&rect);
        // The centre picks the row, while the leading edge picks the place within it.
        const int across = horz ? rect.CenterPoint().y : rect.CenterPoint().x;
        const int along = horz ? rect.left : rect.top;
        // The row whose band holds the rectangle's centre takes the bar in
        // the order of the bars' starts along the row.
        int firstRowStart = -1;
        for (int i = 0; i < static_cast<int>(m_arrBars.size()) && insertAt < 0; ++i) {
            CControlBar* bar = m_arrBars[static_cast<size_t>(i)];
            if (!bar)
                continue;
            int first = 0, last = 0;
            GetRowBounds(i, first, last);
            // The row's band runs from the lowest to the highest edge of its bars; the start
            // values are beyond any real coordinate, so the first bar replaces both.
            int lo = 1 << 30, hi = -(1 << 30);
            for (int j = first; j < last; ++j) {
                CRect r;
                m_arrBars[static_cast<size_t>(j)]->GetWindowRect(&r);
                ScreenToClient(&r);
                lo = std::min<int>(lo, horz ? r.top : r.left);
                hi = std::max<int>(hi, horz ? r.bottom : r.right);
            }
            if (firstRowStart < 0)
                firstRowStart = lo;
            if (across >= lo && across < hi) {
                // The end of the row is the default; the first bar that starts further along takes
                // precedence. With bars starting at 0 and 100, a rectangle starting at 60 goes
                // between them.
                insertAt = last;
                for (int j = first; j < last; ++j) {
                    CRect r;
                    m_arrBars[static_cast<size_t>(j)]->GetWindowRect(&r);
                    ScreenToClient(&r);
                    if ((horz ? r.left : r.top) > along) {
                        insertAt = j;
                        break;
                    }
                }
            }
            // Jumps to the break after this row, so each row is measured once.
            i = last;
        }
        // Outside every row: a new row on the side the rectangle lies.
        const BOOL outerIsLow = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT)) != 0;
        // The first row in the list lies at the frame's outer edge: lowest for top and left,
        // highest for bottom and right. With a top row from 0 to 26, a centre at -5 makes a new
        // first row, and one at 60 goes to the end.
        if (insertAt < 0 && firstRowStart >= 0 && (outerIsLow ? across < firstRowStart : across >= firstRowStart))
            newRowBefore = true;
    }
    if (insertAt >= 0) {
        m_arrBars.insert(m_arrBars.begin() + insertAt, pBar);
    } else if (newRowBefore) {
        // Both inserts go to index 1, so the bar ends up before the new break: null, A, null
        // becomes null, bar, null, A, null.
        m_arrBars.insert(m_arrBars.begin() + 1, nullptr);
        m_arrBars.insert(m_arrBars.begin() + 1, pBar);
    } else {
        if (m_arrBars.back())
            m_arrBars.push_back(nullptr);
        m_arrBars.push_back(pBar);
        m_arrBars.push_back(nullptr);
    }
    ::SetParent(pBar->m_hWnd, m_hWnd);
    pBar->m_pDockBar = this;
    // A floating bar keeps the alignment of the side it last had.
    if (!m_bFloating)
        pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (m_dwStyle & CBRS_ALIGN_ANY);
    // The bar's frame depends on where it stands.
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

CSize CDockBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    // Only measures, within the rectangle remembered from the last OnSizeParent; no bar is moved.
    const int thickness = LayoutRows(m_rectLayout, FALSE);
    return bHorz ? CSize(m_rectLayout.Width(), thickness) : CSize(thickness, m_rectLayout.Height());
}

int CDockBar::LayoutRows(const CRect& rect, BOOL bMove)
{
    const BOOL horz = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    const DWORD mode = horz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    const int room = horz ? rect.Height() : rect.Width();
    struct Placed {
        CControlBar* bar;
        int along, across, length, thickness;
    };
    std::vector<std::vector<Placed>> rows(1);
    std::vector<int> thickness(1, 0);
    // A bar's layout call may insert a row break into this list, so the loop goes by index and
    // reads the size again each time.
    for (size_t i = 1; i < m_arrBars.size(); ++i) {
        CControlBar* bar = m_arrBars[i];
        if (!bar) {
            if (!rows.back().empty()) {
                rows.emplace_back();
                thickness.push_back(0);
            }
            continue;
        }
        if (!bar->IsVisible())
            continue;
        // Each bar is asked in row order: a sizing bar first in its row may
        // share the row's length and so change its neighbours' sizes.
        const CSize size = bar->CalcDynamicLayout(-1, mode);
        (void)size;
    }
    // The sizes are settled now; read them again for the placement (a row
    // break may have been inserted as well).
    rows.assign(1, {});
    thickness.assign(1, 0);
    for (size_t i = 1; i < m_arrBars.size(); ++i) {
        CControlBar* bar = m_arrBars[i];
        if (!bar) {
            // A break after an empty row adds nothing, so a row whose bars are all hidden takes no
            // space.
            if (!rows.back().empty()) {
                rows.emplace_back();
                thickness.push_back(0);
            }
            continue;
        }
        if (!bar->IsVisible())
            continue;
        const CSize size = bar->CalcFixedLayout(FALSE, horz);
        const int length = horz ? size.cx : size.cy;
        const int across = horz ? size.cy : size.cx;
        // Neighbours overlap by 2 pixels: after a bar of length 100 at 0, the next one starts at
        // 98.
        const int along = rows.back().empty() ? 0 : rows.back().back().along + rows.back().back().length - 2;
        rows.back().push_back({bar, along, 0, length, across});
        thickness.back() = std::max(thickness.back(), across);
    }
    int total = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Each row starts where the ones before it end: thicknesses 26 and 30 give starts 0 and 26
        // and a total of 56.
        for (Placed& p : rows[r])
            p.across = total;
        total += thickness[r];
    }
    // The strip never exceeds the room left, and negative room counts as none.
    total = std::min(total, std::max(room, 0));
    if (bMove) {
        for (size_t r = 0; r < rows.size(); ++r) {
            for (const Placed& p : rows[r]) {
                CRect place;
                // For bottom and right the offsets count back from the total, which keeps the
                // first row outermost: with a total of 56, a bottom row 26 thick runs from 30 to
                // 56.
                if (m_dwStyle & CBRS_ALIGN_TOP)
                    place = CRect(p.along, p.across, p.along + p.length, p.across + p.thickness);
                else if (m_dwStyle & CBRS_ALIGN_BOTTOM)
                    place = CRect(p.along, total - p.across - p.thickness, p.along + p.length, total - p.across);
                else if (m_dwStyle & CBRS_ALIGN_LEFT)
                    place = CRect(p.across, p.along, p.across + p.thickness, p.along + p.length);
                else
                    place = CRect(total - p.across - p.thickness, p.along, total - p.across, p.along + p.length);
                CRect now;
                p.bar->GetWindowRect(&now);
                ScreenToClient(&now);
                // A bar already in place is not touched, which spares needless moves and repaints.
                if (now != place)
                    p.bar->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                                        SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    return total;
}

LRESULT CDockBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // A floating dock bar takes nothing from the parent's area.
    if (m_bFloating)
        return 0;
    RECT& free = layout->rect;
    // A copy is kept because free shrinks below, and CalcFixedLayout needs the rectangle later.
    m_rectLayout = free;
    // The pending shows and hides of the bars count in this layout.
    for (CControlBar* bar : m_arrBars)
        if (bar && bar->IsDelayPending())
            bar->RecalcDelayShow(nullptr);
    // Without a hDWP the parent is only measuring: the free rectangle still shrinks, but no window
    // moves.
    const int thickness = LayoutRows(m_rectLayout, layout->hDWP != nullptr);
    CRect strip = free;
    // The strip is cut from the bar's own side. With 56 needed at the top of an area from 0 to
    // 600, the strip is 0 to 56 and the rest starts at 56.
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        strip.bottom = strip.top + thickness;
        free.top = strip.bottom;
    } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        strip.top = strip.bottom - thickness;
        free.bottom = strip.top;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        strip.right = strip.left + thickness;
        free.left = strip.right;
    } else {
        strip.left = strip.right - thickness;
        free.right = strip.left;
    }
    // DeferWindowPos may return a different handle, so the result is stored for the next window in
    // the batch. A strip without thickness is hidden.
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, strip.left, strip.top, strip.Width(),
                                        strip.Height(),
                                        SWP_NOACTIVATE | SWP_NOZORDER | (thickness > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    return 0;
}
