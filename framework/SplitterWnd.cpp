/*
 * Splits a window into a grid of child panes with bars the user can drag. CreateStatic must come
 * first, as it sets the grid size and allocates the row and column records; CreateView then fills
 * cells and notes ideal sizes, but does not position anything. RecalcLayout turns ideal and
 * minimum sizes into current sizes and moves the panes. Painting, hit testing and dragging all
 * walk those same current sizes, so they agree with the last layout. A finished drag only changes
 * one ideal size and lays out again.
 */
#include "framework/SplitterWnd.h"

#include <algorithm>
#include <climits>

#include "framework/DC.h"
#include "framework/FrameWnd.h"
#include "framework/View.h"
#include "framework/WinApp.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_CANCELMODE()
END_MESSAGE_MAP()

namespace {
// Child id of the pane in row 0, column 0; the others follow row by row, kMaxGrid ids to a row.
const UINT kPaneFirst = 0xE900;

// Sizes along one direction: every part but the last gets its ideal size
// while room is left; a part that would fall below its minimum is hidden
// and its room goes to the part before it; the last takes the rest.
void LayoutRowCol(CSplitterWnd*, int* cur, const int* ideal, const int* minimum, int count, int size, int gap)
{
    size = std::max(size, 0);
    for (int i = 0; i < count; ++i) {
        // The last part wants everything left. An ideal size below the minimum asks for nothing,
        // which hides the part, though the gap after it is still taken.
        int want = i == count - 1 ? INT_MAX : (ideal[i] < minimum[i] ? 0 : ideal[i]);
        if (size == 0) {
            cur[i] = 0;
        } else if (size < minimum[i] && i != 0) {
            // With size 130, gap 7, ideals 120 and 50 and minimums of 10, the first part takes 120
            // and 3 remain. That is below 10, so the second part gets 0 and the first grows to
            // 123. The first part is exempt from this, having none before it to take its room.
            cur[i] = 0;
            cur[i - 1] += size;
            size = 0;
        } else {
            cur[i] = std::min(size, want);
            size -= cur[i];
            if (i != count - 1)
                size = std::max(size - gap, 0);
        }
    }
}
}  // namespace

// The gap members are the room the layout leaves between panes, the splitter members the thickness
// of the dragged bar; both start at 7, so the bar being dragged covers the gap exactly. The border
// is taken off each side of the client area.
CSplitterWnd::CSplitterWnd()
    : m_cxSplitter(7),
      m_cySplitter(7),
      m_cxBorderShare(1),
      m_cyBorderShare(1),
      m_cxSplitterGap(7),
      m_cySplitterGap(7),
      m_cxBorder(2),
      m_cyBorder(2)
{
}

CSplitterWnd::~CSplitterWnd()
{
    // Just the size records are freed here; the pane objects are not deleted.
    delete[] m_pRowInfo;
    delete[] m_pColInfo;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // The kMaxGrid limit matters twice: RecalcLayout copies sizes into arrays of that length, and
    // a larger column number would run into the ids of the next row.
    if (!pParentWnd || nRows < 1 || nCols < 1 || nRows > kMaxGrid || nCols > kMaxGrid || m_hWnd)
        return FALSE;
    m_nMaxRows = m_nRows = nRows;
    m_nMaxCols = m_nCols = nCols;
    m_pRowInfo = new CRowColInfo[nRows]();
    m_pColInfo = new CRowColInfo[nCols]();
    // The class has no background brush, so nothing is erased before OnPaint, which fills the
    // whole face itself.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    // WS_CLIPCHILDREN keeps that fill off the panes. The window starts with no size, and OnSize
    // does no layout until it is given one.
    return CWnd::Create(cls, nullptr, dwStyle | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || !pViewClass || GetPane(row, col))
        return FALSE;
    // Height belongs to the whole row and width to the whole column, so the pane created last in a
    // row or column decides its ideal size.
    m_pRowInfo[row].nIdealSize = sizeInit.cy;
    m_pColInfo[col].nIdealSize = sizeInit.cx;
    CObject* pObject = pViewClass->CreateObject();
    if (!pObject)
        return FALSE;
    // The cast below is valid only for a CWnd, so any other class is deleted and refused.
    if (!pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete pObject;
        return FALSE;
    }
    CWnd* pWnd = static_cast<CWnd*>(pObject);
    CCreateContext context;
    if (pContext)
        context = *pContext;
    // The class is set in a local copy, leaving the caller's context as it was.
    context.m_pNewViewClass = pViewClass;
    // A nested splitter draws its own border, so it gets no WS_BORDER.
    const DWORD style = WS_CHILD | WS_VISIBLE | (pViewClass->IsDerivedFrom(RUNTIME_CLASS(CSplitterWnd)) ? 0 : WS_BORDER);
    if (!pWnd->Create(nullptr, nullptr, style, CRect(0, 0, sizeInit.cx, sizeInit.cy), this, IdFromRowCol(row, col),
                      &context)) {
        // Views delete themselves once their window existed; others are ours.
        if (!pViewClass->IsDerivedFrom(RUNTIME_CLASS(CView)))
            delete pWnd;
        return FALSE;
    }
    return TRUE;
}

// The index is not checked: CreateStatic must have run and row must be below the row count. The
// same holds for the three accessors that follow.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = m_pRowInfo[row].nCurSize;
    cyMin = m_pRowInfo[row].nMinSize;
}

// This only records the sizes; the panes move at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    m_pRowInfo[row].nIdealSize = cyIdeal;
    m_pRowInfo[row].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = m_pColInfo[col].nCurSize;
    cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    m_pColInfo[col].nIdealSize = cxIdeal;
    m_pColInfo[col].nMinSize = cxMin;
}

int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    return static_cast<int>(kPaneFirst) + row * kMaxGrid + col;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (!m_hWnd)
        return nullptr;
    HWND hPane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    // Only a child that already has a lasting CWnd object counts as a pane; no temporary wrapper
    // is made for others.
    return hPane ? CWnd::FromHandlePermanent(hPane) : nullptr;
}

// Reverses IdFromRowCol: the offset from the first id divided by kMaxGrid is the row, the
// remainder the column. Either pointer may be null, and neither is written unless the window is a
// pane of this grid.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const
{
    if (!pWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd)
        return FALSE;
    const int id = pWnd->GetDlgCtrlID() - static_cast<int>(kPaneFirst);
    if (id < 0 || id / kMaxGrid >= m_nRows || id % kMaxGrid >= m_nCols)
        return FALSE;
    if (pRow)
        *pRow = id / kMaxGrid;
    if (pCol)
        *pCol = id % kMaxGrid;
    return TRUE;
}

void CSplitterWnd::GetInsideRect(CRect& rect) const
{
    GetClientRect(&rect);
    rect.DeflateRect(m_cxBorder, m_cyBorder);
}

// Needs a window and a grid, and otherwise does nothing. Rows and columns are laid out separately
// with the same working arrays, so the row results must be stored before the column pass
// overwrites them.
void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || m_nRows < 1 || m_nCols < 1)
        return;
    CRect inside;
    GetInsideRect(inside);
    int ideal[kMaxGrid] = {}, minimum[kMaxGrid] = {}, cur[kMaxGrid] = {};
    for (int i = 0; i < m_nRows; ++i) {
        ideal[i] = m_pRowInfo[i].nIdealSize;
        minimum[i] = m_pRowInfo[i].nMinSize;
    }
    LayoutRowCol(this, cur, ideal, minimum, m_nRows, inside.Height(), m_cySplitterGap);
    for (int i = 0; i < m_nRows; ++i)
        m_pRowInfo[i].nCurSize = cur[i];
    for (int i = 0; i < m_nCols; ++i) {
        ideal[i] = m_pColInfo[i].nIdealSize;
        minimum[i] = m_pColInfo[i].nMinSize;
    }
    LayoutRowCol(this, cur, ideal, minimum, m_nCols, inside.Width(), m_cxSplitterGap);
    for (int i = 0; i < m_nCols; ++i)
        m_pColInfo[i].nCurSize = cur[i];

    // The moves are collected and applied together, so the panes do not shift one by one. If a
    // step fails, the handle becomes null and the remaining moves and the final call are skipped.
    HDWP hdwp = ::BeginDeferWindowPos(m_nRows * m_nCols);
    int y = inside.top;
    for (int row = 0; row < m_nRows; ++row) {
        int x = inside.left;
        const int cy = m_pRowInfo[row].nCurSize;
        for (int col = 0; col < m_nCols; ++col) {
            const int cx = m_pColInfo[col].nCurSize;
            if (CWnd* pane = GetPane(row, col)) {
                // A pane of no size is hidden rather than squeezed.
                const UINT show = (cx > 0 && cy > 0) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
                if (hdwp)
                    hdwp = ::DeferWindowPos(hdwp, pane->m_hWnd, nullptr, x, y, cx, cy,
                                            SWP_NOZORDER | SWP_NOACTIVATE | show);
            }
            // The position advances even for an empty cell or a hidden pane, so later panes stay
            // in line with the bars.
            x += cx + m_cxSplitterGap;
        }
        y += cy + m_cySplitterGap;
    }
    if (hdwp)
        ::EndDeferWindowPos(hdwp);
    // The bars have moved with the panes and must be repainted at their new places.
    Invalidate();
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    // Without a DC the call only asks for a repaint of the area.
    if (!pDC) {
        InvalidateRect(&rect);
        return;
    }
    // Two nested one-pixel frames, which together fill the default border of 2.
    if (nType == splitBorder) {
        CRect r = rect;
        pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_3DLIGHT));
        return;
    }
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    // What no bar or border covers (a derived splitter may draw neither)
    // shows the face colour, not what the screen held before; the panes
    // are clipped out.
    CRect face;
    GetClientRect(&face);
    dc.FillSolidRect(&face, ::GetSysColor(COLOR_BTNFACE));
    CRect inside;
    GetInsideRect(inside);
    // Bars between rows and between columns.
    int y = inside.top;
    // A grid has one bar fewer than it has rows. Row bars are drawn before column bars, so where
    // they cross the column bar lies on top.
    for (int row = 0; row < m_nRows - 1; ++row) {
        y += m_pRowInfo[row].nCurSize;
        OnDrawSplitter(&dc, splitBar, CRect(inside.left, y, inside.right, y + m_cySplitterGap));
        y += m_cySplitterGap;
    }
    int x = inside.left;
    for (int col = 0; col < m_nCols - 1; ++col) {
        x += m_pColInfo[col].nCurSize;
        OnDrawSplitter(&dc, splitBar, CRect(x, inside.top, x + m_cxSplitterGap, inside.bottom));
        x += m_cxSplitterGap;
    }
    CRect client;
    GetClientRect(&client);
    if (m_cxBorder > 0 || m_cyBorder > 0)
        OnDrawSplitter(&dc, splitBorder, client);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    Default();
    // A minimised or empty window keeps its last sizes. Shrinking changes only current sizes,
    // never the ideals, so panes get their room back when the window grows again.
    if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0)
        RecalcLayout();
}

// Returns 0 for no bar, 101 plus the row, or 201 plus the column, for the part before the bar.
// With the inside starting at 2, a first row of 100 and a gap of 7, y from 102 to 108 gives 101.
// At a crossing the row bar wins, as it is tested first.
int CSplitterWnd::HitTest(CPoint pt) const
{
    CRect inside;
    GetInsideRect(inside);
    if (!inside.PtInRect(pt))
        return 0;
    int y = inside.top;
    for (int row = 0; row < m_nRows - 1; ++row) {
        y += m_pRowInfo[row].nCurSize;
        if (pt.y >= y && pt.y < y + m_cySplitterGap)
            return 101 + row;
        y += m_cySplitterGap;
    }
    int x = inside.left;
    for (int col = 0; col < m_nCols - 1; ++col) {
        x += m_pColInfo[col].nCurSize;
        if (pt.x >= x && pt.x < x + m_cxSplitterGap)
            return 201 + col;
        x += m_cxSplitterGap;
    }
    return 0;
}

// With the inside starting at 2, columns of 100 and 80 and ht 202, the dragged column starts at 2
// + 107 = 109 and its bar at 189. The left limit becomes 109, so the bar cannot go past the start
// of its own column. A press at 192 gives an offset of 3, which keeps the bar from jumping to the
// mouse.
void CSplitterWnd::StartTracking(int ht, CPoint pt)
{
    CRect inside;
    GetInsideRect(inside);
    m_htTrack = ht;
    m_rectLimit = inside;
    if (ht >= 201) {
        const int col = ht - 201;
        int x = inside.left;
        for (int i = 0; i < col; ++i)
            x += m_pColInfo[i].nCurSize + m_cxSplitterGap;
        m_rectLimit.left = x;
        m_rectTracker = CRect(x + m_pColInfo[col].nCurSize, inside.top, x + m_pColInfo[col].nCurSize + m_cxSplitter,
                              inside.bottom);
        m_ptTrackOffset = CPoint(pt.x - m_rectTracker.left, 0);
    } else {
        const int row = ht - 101;
        int y = inside.top;
        for (int i = 0; i < row; ++i)
            y += m_pRowInfo[i].nCurSize + m_cySplitterGap;
        m_rectLimit.top = y;
        m_rectTracker = CRect(inside.left, y + m_pRowInfo[row].nCurSize, inside.right,
                              y + m_pRowInfo[row].nCurSize + m_cySplitter);
        m_ptTrackOffset = CPoint(0, pt.y - m_rectTracker.top);
    }
    m_bTracking = TRUE;
    SetCapture();
    DrawTracker();
}

void CSplitterWnd::DrawTracker()
{
    CClientDC dc(this);
    // Inverting the same area twice restores it, so each call either shows or removes the bar;
    // calls must come in pairs around any change to m_rectTracker.
    dc.PatBlt(m_rectTracker.left, m_rectTracker.top, m_rectTracker.Width(), m_rectTracker.Height(), DSTINVERT);
}

void CSplitterWnd::StopTracking(BOOL bAccept)
{
    if (!m_bTracking)
        return;
    // Removes the bar before anything is laid out again.
    DrawTracker();
    // Cleared before the capture is released, so a message caused by the release finds the drag
    // already over.
    m_bTracking = FALSE;
    ::ReleaseCapture();
    if (!bAccept)
        return;
    // The new ideal is the distance from the start of the column to the bar: a bar dropped at 209
    // in a column starting at 109 gives 100. If that is below the column's minimum, the layout
    // hides the column, unless it is the last.
    if (m_htTrack >= 201)
        m_pColInfo[m_htTrack - 201].nIdealSize = std::max(0, static_cast<int>(m_rectTracker.left - m_rectLimit.left));
    else
        m_pRowInfo[m_htTrack - 101].nIdealSize = std::max(0, static_cast<int>(m_rectTracker.top - m_rectLimit.top));
    RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    if (m_bTracking)
        return;
    const int ht = HitTest(point);
    if (ht)
        StartTracking(ht, point);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    // Erases the bar at its old place; the matching call at the end draws it at the new one.
    DrawTracker();
    if (m_htTrack >= 201) {
        const int w = m_rectTracker.Width();
        int left = point.x - m_ptTrackOffset.x;
        // The bar stays wholly inside the limits; if they leave no room for it, the left limit
        // wins.
        left = std::max(static_cast<int>(m_rectLimit.left), std::min(left, static_cast<int>(m_rectLimit.right) - w));
        m_rectTracker.left = left;
        m_rectTracker.right = left + w;
    } else {
        const int h = m_rectTracker.Height();
        int top = point.y - m_ptTrackOffset.y;
        top = std::max(static_cast<int>(m_rectLimit.top), std::min(top, static_cast<int>(m_rectLimit.bottom) - h));
        m_rectTracker.top = top;
        m_rectTracker.bottom = top + h;
    }
    DrawTracker();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    StopTracking(TRUE);
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Panes pass this message up to their parent, so pWnd is checked to leave their cursors alone.
    // Returning TRUE keeps the default handling from putting the class arrow back.
    if (nHitTest == HTCLIENT && pWnd == this) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        const int ht = HitTest(pt);
        if (ht) {
            ::SetCursor(::LoadCursor(nullptr, ht >= 201 ? IDC_SIZEWE : IDC_SIZENS));
            return TRUE;
        }
    }
    return static_cast<BOOL>(Default());
}

void CSplitterWnd::OnCancelMode()
{
    // The system is ending mouse modes, for instance for a dialog, so the drag is dropped and the
    // ideal sizes stay unchanged.
    StopTracking(FALSE);
    Default();
}

// A control in a pane notifies only its parent, the splitter. What the splitter does not handle
// itself goes on to the parent frame, and the frame's answer becomes the result. Without a frame
// window the notification counts as unhandled.
BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    CFrameWnd* frame = GetParentFrame();
    if (!frame || !frame->GetSafeHwnd())
        return FALSE;
    const LRESULT result = frame->SendMessage(WM_NOTIFY, wParam, lParam);
    if (pResult)
        *pResult = result;
    return TRUE;
}
