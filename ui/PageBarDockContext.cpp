/*
 * Runs the mouse drag of a tabbed page bar, or of its active page alone, and carries out the drop.
 * StartDragBar and StartDragPage set m_bPageOnly and hand over to the base class's drag. Each Move
 * works out afresh what lies under the pointer and leaves the answer in the members, from which
 * GetOutline picks the rectangle to draw. EndDrag acts on what the last Move left there: nothing,
 * joining another bar, docking at a side or floating.
 */
#include "ui/PageBarDockContext.h"

#include <algorithm>

#include "ui/AutoHideSite.h"
#include "ui/TabbedPaneBar.h"

CPageBarDockContext::CPageBarDockContext(CTabbedPaneBar* pBar) : CDockContext(pBar) {}

CPageBarDockContext::~CPageBarDockContext()
{
    // Bars made by page drags delete themselves, so they are remembered by window handle, not by
    // pointer. A handle may have outlived its window, hence both tests before destroying it.
    for (HWND made : m_newBars)
        if (::IsWindow(made) && CWnd::FromHandlePermanent(made))
            ::DestroyWindow(made);
}

CTabbedPaneBar* CPageBarDockContext::PageBar() const
{
    return static_cast<CTabbedPaneBar*>(m_pBar);
}

void CPageBarDockContext::StartDragBar(CPoint pt)
{
    m_bPageOnly = FALSE;
    CDockContext::StartDrag(pt);
}

void CPageBarDockContext::StartDragPage(CPoint pt)
{
    // Without an active page there is nothing to tear off, and EndDrag relies on there being one.
    if (PageBar()->GetActivePage() < 0)
        return;
    m_bPageOnly = TRUE;
    CDockContext::StartDrag(pt);
}

// Finds the edge strip of target that holds pt, 16 pixels wide at the sides and 32 high at top and
// bottom, and the area the dropped bar would take there. The sides are tested first, so a corner
// counts as left or right. It returns 0 with an empty preview when no strip is hit.
DWORD CPageBarDockContext::PickZone(const CRect& target, CPoint pt, CSize dragged, CRect& preview)
{
    preview.SetRectEmpty();
    // Two side strips need 32 pixels and two end strips 64; anything smaller would leave no middle
    // between them.
    if (target.Width() < 34 || target.Height() < 66)
        return 0;
    // The preview is as large as the dragged bar but at most half the target: over a target 400
    // wide, a bar of 150 shows 150 and one of 300 shows 200. The lower bound of 1 guards against
    // an empty bar.
    const int halfWidth = std::min<int>(target.Width() / 2, std::max<int>(dragged.cx, 1));
    const int halfHeight = std::min<int>(target.Height() / 2, std::max<int>(dragged.cy, 1));
    if (CRect(target.left, target.top, target.left + 16, target.bottom).PtInRect(pt)) {
        preview = CRect(target.left, target.top, target.left + halfWidth, target.bottom);
        return CBRS_ALIGN_LEFT;
    }
    if (CRect(target.right - 16, target.top, target.right, target.bottom).PtInRect(pt)) {
        preview = CRect(target.right - halfWidth, target.top, target.right, target.bottom);
        return CBRS_ALIGN_RIGHT;
    }
    if (CRect(target.left, target.top, target.right, target.top + 32).PtInRect(pt)) {
        preview = CRect(target.left, target.top, target.right, target.top + halfHeight);
        return CBRS_ALIGN_TOP;
    }
    if (CRect(target.left, target.bottom - 32, target.right, target.bottom).PtInRect(pt)) {
        preview = CRect(target.left, target.bottom - halfHeight, target.right, target.bottom);
        return CBRS_ALIGN_BOTTOM;
    }
    return 0;
}

namespace {
// The frame lays its children out in z-order, each taking its strip from
// what those before it left, so the dock bars first in that order run the
// whole length of the frame's sides. The new bar's side and the side
// opposite it go before the other two; the dock bars keep the place in the
// z-order they had together (after the auto-hide bars, which stay
// outermost).
void PutDockSideFirst(CFrameWnd* site, DWORD side)
{
    const bool horz = (side & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    const DWORD opposite = horz ? (side == CBRS_ALIGN_TOP ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP)
                                : (side == CBRS_ALIGN_LEFT ? CBRS_ALIGN_RIGHT : CBRS_ALIGN_LEFT);
    HWND first = nullptr;
    std::vector<HWND> order;
    std::vector<HWND> across;
    for (HWND child = ::GetWindow(site->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const DWORD of = AfxSideOfDockBarId(static_cast<UINT>(::GetDlgCtrlID(child)));
        // Children that are not dock bars keep their place and are not collected.
        if (!of)
            continue;
        if (!first)
            first = child;
        if (of == side)
            order.insert(order.begin(), child);
        else if (of == opposite)
            order.push_back(child);
        else
            across.push_back(child);
    }
    if (!first)
        return;
    // For a bar docked left, the order is now left, right, then top and bottom.
    order.insert(order.end(), across.begin(), across.end());
    // The window just before the first dock bar is the anchor. It is no dock bar itself, so it
    // stays put while the others are lined up behind it; null means the dock bars start at the
    // top.
    HWND after = ::GetWindow(first, GW_HWNDPREV);
    for (HWND dock : order) {
        ::SetWindowPos(dock, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = dock;
    }
}
}  // namespace

CRect CPageBarDockContext::ClientAreaRect() const
{
    CFrameWnd* site = m_pBar->m_pDockSite;
    if (auto* autoHide = dynamic_cast<CAutoHideSite*>(site))
        return autoHide->GetClientAreaRect();
    CRect rect(0, 0, 0, 0);
    if (site) {
        // The query mode works out the pane's rectangle without moving any window. The result is
        // in the frame's client coordinates and is turned into screen ones, as the pointer's are.
        site->RepositionBars(0, 0xFFFF, CFrameWnd::AFX_IDW_PANE_FIRST_ID, CWnd::reposQuery, &rect);
        site->ClientToScreen(&rect);
    }
    return rect;
}

void CPageBarDockContext::Move(CPoint pt)
{
    const CPoint delta = pt - m_ptLast;
    m_rectDragHorz.OffsetRect(delta);
    m_rectDragVert.OffsetRect(delta);
    m_rectFrameDrag.OffsetRect(delta);
    m_ptLast = pt;
    // Everything the last step found is cleared, since the branches below set only what applies to
    // this one.
    m_pTargetBar = nullptr;
    m_pBesideBar = nullptr;
    m_bOverSelf = FALSE;
    m_bPreview = FALSE;
    m_nKind = 0;
    m_dwZone = 0;
    m_dwOverDockStyle = 0;

    // The page bar under the pointer, if any.
    CTabbedPaneBar* under = nullptr;
    // The pointer is usually over some child of a bar, so the search climbs through the parents
    // until it meets a page bar or runs out.
    for (HWND hwnd = ::WindowFromPoint(pt); hwnd && !under; hwnd = ::GetParent(hwnd)) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        under = wnd ? DYNAMIC_DOWNCAST(CTabbedPaneBar, wnd) : nullptr;
    }
    const BOOL keepFloating = IsKeepFloatingKeyDown();
    if (under == PageBar()) {
        m_bOverSelf = TRUE;
    } else if (!keepFloating && under) {
        CRect window;
        under->GetWindowRect(&window);
        const CRect caption(window.left, window.top, window.right, window.top + CTabbedPaneBar::kCaptionHeight);
        const CRect tabs(window.left, window.bottom - CTabbedPaneBar::kTabStripHeight, window.right, window.bottom);
        // The caption, or the tab strip of a bar with at least two pages, means joining that bar.
        // The rest of its area is left for docking beside it.
        if (caption.PtInRect(pt) || (under->GetPageCount() >= 2 && tabs.PtInRect(pt))) {
            m_pTargetBar = under;
            m_rectTarget = window;
        }
    }
    CFrameWnd* site = m_pBar->m_pDockSite;
    if (!m_bOverSelf && !m_pTargetBar && !keepFloating && site) {
        CRect main;
        site->GetWindowRect(&main);
        if (main.PtInRect(pt)) {
            const CRect client = ClientAreaRect();
            CRect target;
            if (under && !under->IsFloating() && under->m_pDockBar) {
                m_nKind = kBesideBar;
                under->GetWindowRect(&target);
                m_pBesideBar = under;
            } else if (client.PtInRect(pt)) {
                m_nKind = kOverClient;
                target = client;
            } else {
                CRect nearby = client;
                // Grows the client by the widths of PickZone's strips, so a pointer just outside
                // an edge falls into that edge's strip: with a client starting at x = 100, the
                // left strip covers 84 to 99.
                nearby.InflateRect(16, 32);
                if (nearby.PtInRect(pt)) {
                    m_nKind = kNearClient;
                    target = nearby;
                }
            }
            if (m_nKind) {
                const CSize dragged(m_rectDragVert.Width(), m_rectDragHorz.Height());
                m_dwZone = PickZone(target, pt, dragged, m_rectPreview);
                DWORD side = m_dwZone;
                if (m_nKind == kBesideBar && m_dwZone)
                    side = AfxSideOfDockBarId(static_cast<UINT>(m_pBesideBar->m_pDockBar->GetDlgCtrlID()));
                // A page leaves as a bar that docks anywhere.
                const DWORD allowed = m_bPageOnly ? CBRS_ALIGN_ANY : m_pBar->m_dwDockStyle;
                // Both the dragged bar and the frame must allow the side. Otherwise the zone is
                // dropped and the drag goes on as a floating one.
                if (side && (allowed & side) && (site->GetDockStyle() & side)) {
                    m_dwOverDockStyle = side;
                    m_bPreview = TRUE;
                } else {
                    m_dwZone = 0;
                    m_nKind = 0;
                }
            }
        }
    }
    DrawFocusRect();
}

// The cases are tested in the order EndDrag uses, so the outline shows what a drop would do:
// nothing over the bar itself, the whole window of a bar to join, the docking preview, or else the
// floating frame with a border as thick as a sizing frame's.
void CPageBarDockContext::GetOutline(CRect& rect, CSize& border) const
{
    border = CSize(3, 3);
    if (m_bOverSelf) {
        rect.SetRectEmpty();
    } else if (m_pTargetBar) {
        rect = m_rectTarget;
    } else if (m_bPreview) {
        rect = m_rectPreview;
    } else {
        rect = m_rectFrameDrag;
        border = CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
    }
}

void CPageBarDockContext::EndDrag()
{
    CancelDrag();
    CTabbedPaneBar* source = PageBar();
    CFrameWnd* site = source->m_pDockSite;
    if (m_bOverSelf || !site)
        return;
    if (m_pTargetBar) {
        if (m_bPageOnly) {
            m_pTargetBar->AddPageItem(source->RemoveActivePage());
            m_pTargetBar->SetActivePage(m_pTargetBar->GetPageCount() - 1);
            return;
        }
        // The first page is taken each time and added at the end, so pages A, B, C arrive in that
        // order, and the last one moved ends up active.
        while (source->GetPageCount() > 0) {
            source->SetActivePage(0);
            m_pTargetBar->AddPageItem(source->RemoveActivePage());
            m_pTargetBar->SetActivePage(m_pTargetBar->GetPageCount() - 1);
        }
        // A bar the program made by a page drag goes; any other bar belongs
        // to whoever made it and only hides, empty, until they end it.
        if (source->m_bMadeByDrag) {
            site->ShowControlBar(source, FALSE, FALSE);
            site->RemoveControlBar(source);
            // Posted, so the bar is not destroyed while this method, working for that same bar, is
            // still running.
            source->PostMessage(CTabbedPaneBar::kMsgDestroyEmptied);
        } else {
            site->ShowControlBar(source, FALSE, FALSE);
        }
        return;
    }
    CTabbedPaneBar* bar = source;
    if (m_bPageOnly) {
        auto* made = new CTabbedPaneBar;
        // The page leaves its old bar only after the new one exists, so a failed creation leaves
        // the page where it was.
        if (!made->Create("New Bar", site, kNewBarId, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)) {
            delete made;
            return;
        }
        made->m_bAutoDelete = TRUE;
        made->m_bMadeByDrag = TRUE;
        made->SetBarStyle(source->GetBarStyle() | 0x34);
        made->EnableDocking(CBRS_ALIGN_ANY);
        made->AddPageItem(source->RemoveActivePage());
        // Remembered so the destructor can destroy the bar if it is still there.
        m_newBars.push_back(made->m_hWnd);
        bar = made;
    }
    if (!m_dwOverDockStyle) {
        const CRect& rect = m_rectFrameDrag;
        site->FloatControlBar(bar, rect.TopLeft(), (bar->m_dwStyle & CBRS_ALIGN_ANY) | CBRS_FLOAT_MULTI);
        return;
    }
    CRect place = m_rectPreview;
    // The preview lies inside the neighbour, so it is pushed outward by half the neighbour's size.
    // For a neighbour from x = 100 to 300 and a preview of 200 to 300 on its right, the place
    // becomes 300 to 400, just past it.
    if (m_nKind == kBesideBar && m_pBesideBar) {
        CRect beside;
        m_pBesideBar->GetWindowRect(&beside);
        switch (m_dwZone) {
        case CBRS_ALIGN_LEFT: place.OffsetRect(-beside.Width() / 2, 0); break;
        case CBRS_ALIGN_RIGHT: place.OffsetRect(beside.Width() / 2, 0); break;
        case CBRS_ALIGN_TOP: place.OffsetRect(0, -beside.Height() / 2); break;
        default: place.OffsetRect(0, beside.Height() / 2); break;
        }
    }
    const BOOL horz = (m_dwOverDockStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    bar->SetDockedSize(horz, m_rectPreview.Size());
    // Noted before docking, after which the bar would no longer count as floating.
    if (m_pBar->IsFloating())
        m_ptMRUFloatPos = m_rectFrameDrag.TopLeft();
    // The z-order is settled first, so the layout that follows already gives this side the frame's
    // full length.
    PutDockSideFirst(site, m_dwOverDockStyle);
    site->DockControlBar(bar, AfxDockBarIdOfSide(m_dwOverDockStyle), &place);
    site->RecalcLayout();
    if (m_nKind == kBesideBar)
        bar->SetFocus();
}
