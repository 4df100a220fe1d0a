/*
 * Implements a control bar that the user can resize by its edges while it is docked. It keeps one
 * size each for horizontal docking, vertical docking and floating; the layout methods answer from
 * these, and the first visible bar of a row also shares out the row's length. Each position change
 * records the dock bar's id, from which the non-client size calculation sets the edge flags that
 * hit testing and painting read. Dragging an edge changes only the stored sizes and an inverted
 * outline; the windows follow when the drag ends and the frame is asked for a new layout.
 */
#include "ui/ResizableBar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/BarRowLayout.h"

IMPLEMENT_DYNAMIC(CResizableBar, CControlBar)

BEGIN_MESSAGE_MAP(CResizableBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_NCPAINT()
    ON_WM_NCCALCSIZE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_CAPTURECHANGED()
    ON_WM_SETTINGCHANGE()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_NCHITTEST()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, &CResizableBar::OnSetText)
END_MESSAGE_MAP()

BOOL CResizableBar::s_bDragging = FALSE;

namespace {
bool IsSideDockBar(UINT id)
{
    return AfxSideOfDockBarId(id) != 0;
}

// Made on the first call and kept for the life of the process, so callers must not delete it.
HBRUSH HalftoneBrush()
{
    static HBRUSH brush = [] {
        WORD pattern[8];
        // Even rows get 0x5555 and odd rows 0xAAAA, a one-pixel checkerboard. Each row takes a
        // whole WORD because bitmap rows are word aligned, though only 8 of its bits are used.
        for (int i = 0; i < 8; ++i)
            pattern[i] = static_cast<WORD>(0x5555 << (i & 1));
        HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
        HBRUSH made = ::CreatePatternBrush(bitmap);
        ::DeleteObject(bitmap);
        return made;
    }();
    return brush;
}
}  // namespace

CResizableBar::CResizableBar()
    : m_szHorz(200, 200),
      m_szVert(200, 200),
      m_szFloat(200, 200),
      m_szMinHorz(33, 32),
      m_szMinVert(33, 32),
      m_szMinFloat(37, 32)
{
    s_bDragging = FALSE;
}

BOOL CResizableBar::Create(LPCSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    LPCSTR className =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE), nullptr);
    // The CBRS bits are the control bar's own and partly share values with window styles, so they
    // are kept here and masked out of the style given to the window. They are stored first so that
    // handlers running during creation find them.
    m_dwStyle = dwStyle & CBRS_ALL;
    return CWnd::Create(className, lpszWindowName, (dwStyle & ~CBRS_ALL) | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                        pParentWnd, nID);
}

// Uses sizeDefault for all three states. A size below the minimum is accepted here and raised when
// the layout is calculated. The BOOL is ignored.
BOOL CResizableBar::Create(LPCSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL, UINT nID, DWORD dwStyle)
{
    m_szHorz = m_szVert = m_szFloat = sizeDefault;
    return Create(lpszWindowName, pParentWnd, nID, dwStyle);
}

int CResizableBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CControlBar::OnCreate(lpcs) == -1)
        return -1;
    m_bDragShowContent = FALSE;
    return 0;
}

void CResizableBar::OnSettingChange(UINT uFlags, LPCSTR lpszSection)
{
    CControlBar::OnSettingChange(uFlags, lpszSection);
    // Set again after the base class has handled the change, so that the value from OnCreate stays
    // in force.
    m_bDragShowContent = FALSE;
}

namespace {
// Profile "Main" and id 100 give "Main-PaneBar-100". Loading and saving both build the name here,
// so their keys stay matched.
CString PaneBarSection(LPCSTR profile, int id)
{
    char section[256];
    std::snprintf(section, sizeof(section), "%s-PaneBar-%d", profile ? profile : "", id);
    return section;
}

// The current size is the default for a missing key, and a stored value below the minimum is
// raised: 10 with a least width of 33 gives 33. The cast to int turns a stored negative back into
// a negative, so that the minimum wins over it.
void ReadSize(CWinApp* app, const CString& section, const char* keyCx, const char* keyCy, CSize& size,
              const CSize& least)
{
    size.cx = std::max<LONG>(static_cast<int>(app->GetProfileInt(section, keyCx, size.cx)), least.cx);
    size.cy = std::max<LONG>(static_cast<int>(app->GetProfileInt(section, keyCy, size.cy)), least.cy);
}
}  // namespace

// Needs the window, because its control id is part of the section name. Only the stored sizes
// change; they show at the next layout.
void CResizableBar::LoadState(LPCSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd)
        return;
    const CString section = PaneBarSection(lpszProfileName, GetDlgCtrlID());
    ReadSize(app, section, "sizeHorzCX", "sizeHorzCY", m_szHorz, m_szMinHorz);
    ReadSize(app, section, "sizeVertCX", "sizeVertCY", m_szVert, m_szMinVert);
    ReadSize(app, section, "sizeFloatCX", "sizeFloatCY", m_szFloat, m_szMinFloat);
}

// Must run before the window is destroyed; without a window nothing is written.
void CResizableBar::SaveState(LPCSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd)
        return;
    const CString section = PaneBarSection(lpszProfileName, GetDlgCtrlID());
    app->WriteProfileInt(section, "sizeHorzCX", m_szHorz.cx);
    app->WriteProfileInt(section, "sizeHorzCY", m_szHorz.cy);
    app->WriteProfileInt(section, "sizeVertCX", m_szVert.cx);
    app->WriteProfileInt(section, "sizeVertCY", m_szVert.cy);
    app->WriteProfileInt(section, "sizeFloatCX", m_szFloat.cx);
    app->WriteProfileInt(section, "sizeFloatCY", m_szFloat.cy);
}

// Collects the visible bars of this bar's dock row in order. *pSelf is the place in that list, not
// in the dock bar's array: with A, a hidden B and C, C gets 1. It is -1 when the bar is hidden or
// not in a dock bar, so callers must check it before indexing.
std::vector<CControlBar*> CResizableBar::GetRowBars(int* pSelf) const
{
    std::vector<CControlBar*> row;
    if (pSelf)
        *pSelf = -1;
    if (!m_pDockBar)
        return row;
    const int pos = m_pDockBar->FindBar(this);
    if (pos < 0)
        return row;
    int first = 0, last = 0;
    m_pDockBar->GetRowBounds(pos, first, last);
    for (int i = first; i < last; ++i) {
        CControlBar* bar = m_pDockBar->m_arrBars[static_cast<size_t>(i)];
        if (!bar || !bar->IsVisible())
            continue;
        if (bar == this && pSelf)
            *pSelf = static_cast<int>(row.size());
        row.push_back(bar);
    }
    return row;
}

// Here *pSelf counts resizable bars only: in a row of a toolbar, A and B, B has index 2 in
// GetRowBars and 1 here. The two indexes must not be mixed.
std::vector<CResizableBar*> CResizableBar::GetRowSizingBars(int* pSelf) const
{
    std::vector<CResizableBar*> sizing;
    if (pSelf)
        *pSelf = -1;
    for (CControlBar* bar : GetRowBars()) {
        auto* resizable = DYNAMIC_DOWNCAST(CResizableBar, bar);
        if (!resizable)
            continue;
        if (resizable == this && pSelf)
            *pSelf = static_cast<int>(sizing.size());
        sizing.push_back(resizable);
    }
    return sizing;
}

// Picks the one bar that shares out the length for the whole row, so that the work is not repeated
// by its neighbours.
BOOL CResizableBar::IsFirstInRow() const
{
    const std::vector<CControlBar*> row = GetRowBars();
    return !row.empty() && row.front() == this;
}

// More than a measurement: it may show delayed bars, rewrite the sizes of the whole row and start
// a new row. A stretched bar skips all this and reports 32767 as its length, which leaves the
// length to the caller.
CSize CResizableBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (bStretch)
        return bHorz ? CSize(32767, m_szHorz.cy) : CSize(m_szVert.cx, 32767);

    // Bars of the row shown with a delay take their state now, so that the
    // row is measured with the bars it will show.
    const std::vector<CResizableBar*> rowBars = GetRowSizingBars();
    if (m_pDockBar && !m_pDockBar->m_bFloating && !rowBars.empty()) {
        AFX_SIZEPARENTPARAMS layout = {};
        layout.hDWP = ::BeginDeferWindowPos(static_cast<int>(rowBars.size()));
        for (CResizableBar* bar : rowBars)
            if (bar->IsDelayPending())
                bar->RecalcDelayShow(&layout);
        // The handle is read again from layout because deferring a window can replace it, or make
        // it null on failure.
        if (layout.hDWP)
            ::EndDeferWindowPos(layout.hDWP);
    }

    if (m_pDockBar && !IsFloating()) {
        CRect layout = m_pDockBar->m_rectLayout;
        // Before the dock bar has a layout rectangle, the frame's client area stands in for it.
        if (layout.IsRectEmpty() && m_pDockSite)
            m_pDockSite->GetClientRect(&layout);
        const int total = bHorz ? layout.Width() : layout.Height();
        // m_bParentSizing limits the sharing to a layout pass announced by CalcDynamicLayout.
        // Alignment is skipped when ShareRowLength reports the row as not settled.
        if (IsVisible() && m_bParentSizing && IsFirstInRow() && ShareRowLength(total, bHorz))
            AlignRowBars();
    }
    // Cleared on each call that gets this far, so that a later query only reads the sizes until
    // the next layout pass sets it again.
    m_bParentSizing = FALSE;
    if (bHorz)
        return CSize(std::max(m_szHorz.cx, m_szMinHorz.cx), std::max(m_szHorz.cy, m_szMinHorz.cy));
    return CSize(std::max(m_szVert.cx, m_szMinVert.cx), std::max(m_szVert.cy, m_szMinVert.cy));
}

// Translates the row into lengths along it and thicknesses across it, lets barrow::ShareRowLength
// change them, and writes them back. In a column the roles swap: an m_szVert of 200 x 300 has
// length 300 and thickness 200. Returns TRUE without doing anything when this bar is not in a
// visible row.
BOOL CResizableBar::ShareRowLength(int nTotal, BOOL bHorz)
{
    int self = -1;
    const std::vector<CControlBar*> bars = GetRowBars(&self);
    if (self < 0)
        return TRUE;
    std::vector<barrow::RowBar> row;
    for (CControlBar* bar : bars) {
        barrow::RowBar item;
        if (auto* sizing = DYNAMIC_DOWNCAST(CResizableBar, bar)) {
            const CSize& size = bHorz ? sizing->m_szHorz : sizing->m_szVert;
            const CSize& least = bHorz ? sizing->m_szMinHorz : sizing->m_szMinVert;
            item.length = bHorz ? size.cx : size.cy;
            item.thickness = bHorz ? size.cy : size.cx;
            item.minLength = bHorz ? least.cx : least.cy;
            item.minThickness = bHorz ? least.cy : least.cx;
            item.keepSize = sizing->m_bKeepSize != FALSE;
        } else {
            // A bar of another kind cannot be resized here, so its window size serves as both size
            // and minimum.
            CRect rect;
            bar->GetWindowRect(&rect);
            item.sizing = false;
            item.length = item.minLength = bHorz ? rect.Width() : rect.Height();
            item.thickness = item.minThickness = bHorz ? rect.Height() : rect.Width();
        }
        row.push_back(item);
    }
    const barrow::ShareResult result = barrow::ShareRowLength(row, static_cast<size_t>(self), nTotal);
    // row and bars run in parallel, so entry i of the result belongs to bar i. Bars of other kinds
    // are passed over, not removed, to keep that true.
    for (size_t i = 0; i < bars.size(); ++i) {
        auto* sizing = DYNAMIC_DOWNCAST(CResizableBar, bars[i]);
        if (!sizing)
            continue;
        CSize& size = bHorz ? sizing->m_szHorz : sizing->m_szVert;
        (bHorz ? size.cx : size.cy) = row[i].length;
        (bHorz ? size.cy : size.cx) = row[i].thickness;
        sizing->m_bKeepSize = row[i].keepSize;
    }
    // breakAt counts visible bars only; FindBar turns it into a position in the dock bar's array,
    // which also holds hidden bars and row breaks.
    if (result.breakAt >= 0 && result.breakAt < static_cast<int>(bars.size()))
        m_pDockBar->InsertRowBreak(m_pDockBar->FindBar(bars[static_cast<size_t>(result.breakAt)]));
    return result.settled;
}

// Walks the row and places each bar where the one before it ends, less an overlap of 2 pixels.
// Bars 200 and 150 wide start at 0 and 198, and a third would start at 346.
void CResizableBar::AlignRowBars()
{
    if (!m_pDockBar)
        return;
    const BOOL horz = IsHorzDocked();
    int pos = 0;
    BOOL moved = FALSE;
    for (CControlBar* bar : GetRowBars()) {
        CRect rect;
        bar->GetWindowRect(&rect);
        m_pDockBar->ScreenToClient(&rect);
        if (auto* sizing = DYNAMIC_DOWNCAST(CResizableBar, bar)) {
            // The window still has its old size at this point, so the rectangle is rebuilt from
            // the size just shared out.
            const CSize size = horz ? sizing->m_szHorz : sizing->m_szVert;
            rect.right = rect.left + size.cx;
            rect.bottom = rect.top + size.cy;
        }
        const int lead = horz ? rect.left : rect.top;
        if (lead != pos) {
            // A moved bar also goes 2 pixels up, in the top row and in a
            // column; the dock bar's next layout puts it in its place.
            if (horz)
                rect.OffsetRect(pos - rect.left, m_pDockBar->GetDlgCtrlID() == AFX_IDW_DOCKBAR_TOP ? -2 : 0);
            else
                rect.OffsetRect(0, pos - rect.top - 2);
            // While an edge is being dragged the windows stay put; the layout requested below is
            // still asked for.
            if (!s_bDragging)
                bar->MoveWindow(&rect);
            moved = TRUE;
        }
        pos += (horz ? rect.Width() : rect.Height()) - 2;
    }
    if (moved && m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}

// For a docked bar the length -1 marks the layout pass, and the base class then asks
// CalcFixedLayout for the size. For a floating bar nLength is the wished height with LM_LENGTHY
// and the width otherwise.
CSize CResizableBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        if (nLength == -1)
            m_bParentSizing = TRUE;
        return CControlBar::CalcDynamicLayout(nLength, dwMode);
    }
    // These modes only ask for the size in force, so nLength is not used.
    if (dwMode & (LM_MRUWIDTH | LM_COMMIT))
        return m_szFloat;
    if (dwMode & LM_LENGTHY)
        m_szFloat.cy = nLength;
    else
        m_szFloat.cx = nLength;
    // A wished width of 20 becomes 37 with the constructor's minimum.
    m_szFloat.cx = std::max(m_szFloat.cx, m_szMinFloat.cx);
    m_szFloat.cy = std::max(m_szFloat.cy, m_szMinFloat.cy);
    return m_szFloat;
}

void CResizableBar::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    // Forces a new non-client calculation on every position change, even without a change of size,
    // because the edges depend on the neighbours and the dock side as well.
    lpwndpos->flags |= SWP_FRAMECHANGED;
    CControlBar::OnWindowPosChanging(lpwndpos);
    HWND parent = ::GetParent(m_hWnd);
    // Read from the parent each time, since docking elsewhere gives the bar another parent.
    // OnNcCalcSize relies on this value.
    m_nDockBarID = parent ? static_cast<UINT>(::GetDlgCtrlID(parent)) : 0;
    // A bar that is just being shown at a side asks the next sharing of its row to keep its size;
    // ShareRowLength then writes the flag back.
    if (IsSideDockBar(m_nDockBarID) && (lpwndpos->flags & SWP_SHOWWINDOW))
        m_bKeepSize = TRUE;
}

// Shrinks lpRect from the window to the client area and flags the edge that faces the middle of
// the frame, such as the right edge for a bar docked at the left. It only adds flags, so the
// caller must clear the old ones first. Before any edge strips, a docked window of 200 x 300 keeps
// 2 to 197 across and 3 to 297 down.
void CResizableBar::NcCalcClientRect(LPRECT lpRect, UINT nDockBarID)
{
    lpRect->top += 3;
    lpRect->right -= 1;
    lpRect->bottom -= 1;
    if (!IsFloating()) {
        lpRect->left += 2;
        lpRect->right -= 2;
        lpRect->bottom -= 2;
    }
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: m_dwSCBStyle |= kEdgeBottom; break;
    case AFX_IDW_DOCKBAR_LEFT: m_dwSCBStyle |= kEdgeRight; break;
    case AFX_IDW_DOCKBAR_RIGHT: m_dwSCBStyle |= kEdgeLeft; break;
    case AFX_IDW_DOCKBAR_BOTTOM: m_dwSCBStyle |= kEdgeTop; break;
    default: break;
    }
    // Without kShowEdges the edges take no room from the client area, but their flags stay set and
    // they can still be dragged.
    if (m_dwSCBStyle & kShowEdges) {
        if (m_dwSCBStyle & kEdgeLeft)
            lpRect->left += m_cxEdge;
        if (m_dwSCBStyle & kEdgeTop)
            lpRect->top += m_cxEdge;
        if (m_dwSCBStyle & kEdgeRight)
            lpRect->right -= m_cxEdge;
        if (m_dwSCBStyle & kEdgeBottom)
            lpRect->bottom -= m_cxEdge;
    }
}

void CResizableBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    // Starts from no edges at all, or flags from an earlier place in the row or another side would
    // linger.
    m_dwSCBStyle &= ~kEdgeAll;
    if (IsSideDockBar(m_nDockBarID)) {
        int self = -1;
        const std::vector<CResizableBar*> row = GetRowSizingBars(&self);
        // Edges between bars need a resizable neighbour. Of three bars in a horizontal row the
        // first gets a right edge, the second both and the third a left one.
        if (self >= 0 && row.size() > 1) {
            const BOOL horz = IsHorzDocked();
            if (self > 0)
                m_dwSCBStyle |= horz ? kEdgeLeft : kEdgeTop;
            if (self + 1 < static_cast<int>(row.size()))
                m_dwSCBStyle |= horz ? kEdgeRight : kEdgeBottom;
        }
    }
    // On entry rgrc[0] is the proposed window rectangle; on return Windows takes it as the client
    // area.
    RECT& rect = lpncsp->rgrc[0];
    NcCalcClientRect(&rect, m_nDockBarID);
    // A window smaller than its frame keeps an empty client, never an
    // inverted one.
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
}

// Fixes the order left, top, right, bottom for the loops that run an edge from 0 to 3.
UINT CResizableBar::GetEdgeHTCode(int nEdge)
{
    static const UINT kCodes[] = {HTLEFT, HTTOP, HTRIGHT, HTBOTTOM};
    return (nEdge >= 0 && nEdge < 4) ? kCodes[nEdge] : HTNOWHERE;
}

// Gives the strip of one edge in the coordinates of rcWnd, or FALSE when that edge is not flagged.
// Edges between bars are shortened by m_cxEdge at both ends, while the outer edge runs the full
// length. With kShowEdges and an m_cxEdge of 4, the right edge of a 200 x 100 bar in a horizontal
// row covers 195 to 199 across and 5 to 95 down.
BOOL CResizableBar::GetEdgeRect(CRect rcWnd, UINT nHitTest, CRect& rcEdge) const
{
    rcEdge = rcWnd;
    if (m_dwSCBStyle & kShowEdges)
        rcEdge.DeflateRect(1, 1);
    const BOOL horz = IsHorzDocked();
    switch (nHitTest) {
    case HTLEFT:
        if (!(m_dwSCBStyle & kEdgeLeft))
            return FALSE;
        rcEdge.right = rcEdge.left + m_cxEdge;
        if (horz)
            rcEdge.DeflateRect(0, m_cxEdge);
        break;
    case HTTOP:
        if (!(m_dwSCBStyle & kEdgeTop))
            return FALSE;
        rcEdge.bottom = rcEdge.top + m_cxEdge;
        if (!horz)
            rcEdge.DeflateRect(m_cxEdge, 0);
        break;
    case HTRIGHT:
        if (!(m_dwSCBStyle & kEdgeRight))
            return FALSE;
        rcEdge.left = rcEdge.right - m_cxEdge;
        if (horz)
            rcEdge.DeflateRect(0, m_cxEdge);
        break;
    case HTBOTTOM:
        if (!(m_dwSCBStyle & kEdgeBottom))
            return FALSE;
        rcEdge.top = rcEdge.bottom - m_cxEdge;
        if (!horz)
            rcEdge.DeflateRect(m_cxEdge, 0);
        break;
    default:
        break;
    }
    return TRUE;
}

// Reports everything but the draggable edges as client area, the gripper included, so that a press
// there arrives in OnLButtonDown and starts moving the bar. An edge code makes Windows show the
// sizing cursor and sends the press to OnNcLButtonDown.
LRESULT CResizableBar::OnNcHitTest(CPoint point)
{
    if (IsFloating() || !IsSideDockBar(m_nDockBarID))
        return HTCLIENT;
    CRect window;
    GetWindowRect(&window);
    for (int edge = 0; edge < 4; ++edge) {
        const UINT code = GetEdgeHTCode(edge);
        CRect rect;
        if (GetEdgeRect(window, code, rect) && rect.PtInRect(point))
            return code;
    }
    return HTCLIENT;
}

// Measured from the window's top left corner, as a window DC needs it.
CRect CResizableBar::GetClientRectInWindow() const
{
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    POINT origin = {0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    client.OffsetRect(origin.x - window.left, origin.y - window.top);
    return client;
}

void CResizableBar::OnNcPaint()
{
    HDC windowDC = ::GetWindowDC(m_hWnd);
    if (!windowDC)
        return;
    CRect window;
    GetWindowRect(&window);
    // A window DC has its origin at the window's corner, so the screen position is taken off.
    window.OffsetRect(-window.left, -window.top);
    if (window.Width() > 0 && window.Height() > 0) {
        HDC memory = ::CreateCompatibleDC(windowDC);
        HBITMAP bitmap = ::CreateCompatibleBitmap(windowDC, window.Width(), window.Height());
        HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
        HBRUSH background = reinterpret_cast<HBRUSH>(::GetClassLongPtrA(m_hWnd, GCLP_HBRBACKGROUND));
        ::FillRect(memory, &window, background ? background : ::GetSysColorBrush(COLOR_BTNFACE));
        if (m_dwSCBStyle & kShowEdges) {
            for (int edge = 0; edge < 4; ++edge) {
                CRect rect;
                if (GetEdgeRect(window, GetEdgeHTCode(edge), rect) && !rect.IsRectEmpty()) {
                    HBRUSH light = ::GetSysColorBrush(COLOR_BTNHIGHLIGHT);
                    HBRUSH dark = ::GetSysColorBrush(COLOR_BTNSHADOW);
                    // Light at the top and left and dark at the bottom and right make the edge
                    // look raised. The dark lines are filled last and win the corners they share.
                    RECT top = {rect.left, rect.top, rect.right, rect.top + 1};
                    RECT left = {rect.left, rect.top, rect.left + 1, rect.bottom};
                    RECT bottom = {rect.left, rect.bottom - 1, rect.right, rect.bottom};
                    RECT right = {rect.right - 1, rect.top, rect.right, rect.bottom};
                    ::FillRect(memory, &top, light);
                    ::FillRect(memory, &left, light);
                    ::FillRect(memory, &bottom, dark);
                    ::FillRect(memory, &right, dark);
                }
            }
        }
        CDC dc;
        dc.Attach(memory);
        // The client area is cut out of the copy below, or the non-client paint would wipe what
        // the child windows show.
        const CRect client = GetClientRectInWindow();
        PaintGripper(&dc, client);
        // The wrapper must let go of the DC before it goes out of scope, as the DC is deleted by
        // hand below.
        dc.Detach();
        ::ExcludeClipRect(windowDC, client.left, client.top, client.right, client.bottom);
        ::BitBlt(windowDC, 0, 0, window.Width(), window.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
    ::ReleaseDC(m_hWnd, windowDC);
}

void CResizableBar::OnPaint()
{
    // The pages cover the client area; only validate it.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
}

void CResizableBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    if (m_dwSCBStyle & kSizeChild) {
        // Only the first child in z-order is stretched over the client area.
        HWND child = ::GetWindow(m_hWnd, GW_CHILD);
        if (child)
            ::MoveWindow(child, 0, 0, cx, cy, TRUE);
    }
}

LRESULT CResizableBar::OnSetText(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Default();
    if (IsFloating()) {
        // A floating bar sits in a dock bar, which sits in the mini frame, hence two steps up. The
        // frame's caption takes the bar's new text.
        auto* mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, GetParent() ? GetParent()->GetParent() : nullptr);
        if (mini) {
            mini->SetWindowText(reinterpret_cast<LPCSTR>(lParam));
            mini->DelayRecalcLayout();
        }
    }
    (void)wParam;
    return result;
}

void CResizableBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pDockBar && m_pDockContext) {
        // The dock context works in screen coordinates, while the message brings client ones.
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
        return;
    }
    CControlBar::OnLButtonDown(nFlags, point);
}

void CResizableBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_pDockBar && m_pDockContext) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CControlBar::OnLButtonDblClk(nFlags, point);
}

void CResizableBar::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    // HTLEFT to HTBOTTOMRIGHT are consecutive values that cover the borders and corners.
    // s_bDragging is shared by all bars, so only one edge can be dragged at a time.
    if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT && !IsFloating() && !s_bDragging) {
        OnTrackBegin(nHitTest, point);
        return;
    }
    CControlBar::OnNcLButtonDown(nHitTest, point);
}

void CResizableBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bTracking) {
        // The drag's positions and limits are all in screen coordinates.
        ClientToScreen(&point);
        OnTrackMove(point);
        return;
    }
    CControlBar::OnMouseMove(nFlags, point);
}

void CResizableBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bTracking) {
        OnTrackEnd();
        return;
    }
    CControlBar::OnLButtonUp(nFlags, point);
}

void CResizableBar::OnRButtonDown(UINT nFlags, CPoint point)
{
    // The right button ends the drag too and keeps the size reached, as releasing the left one
    // does.
    if (m_bTracking) {
        OnTrackEnd();
        return;
    }
    CControlBar::OnRButtonDown(nFlags, point);
}

void CResizableBar::OnCaptureChanged(CWnd* pWnd)
{
    // Losing the capture to another window ends the drag, or the outline would stay on the screen.
    if (m_bTracking && (!pWnd || pWnd->m_hWnd != m_hWnd))
        OnTrackEnd();
    CControlBar::OnCaptureChanged(pWnd);
}

// Sets the state of a drag: the pointer's position along one axis, how far it may go either way,
// and the first outline. Pending painting is done beforehand, since a later paint would spoil the
// inverted pixels.
void CResizableBar::OnTrackBegin(UINT nHitTest, CPoint point)
{
    SetCapture();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    m_htEdge = nHitTest;
    m_bTracking = TRUE;
    s_bDragging = TRUE;
    const BOOL alongX = nHitTest == HTLEFT || nHitTest == HTRIGHT;
    m_nTrackPosOld = alongX ? point.x : point.y;
    CRect window, edge;
    GetWindowRect(&window);
    GetEdgeRect(window, m_htEdge, edge);
    // Keeps the distance between the pointer and the middle of the edge, so that the outline does
    // not jump to the pointer.
    m_nTrackEdgeOfs = m_nTrackPosOld - (alongX ? edge.CenterPoint().x : edge.CenterPoint().y);
    m_nTrackPosMin = m_nTrackPosMax = m_nTrackPosOld;

    const BOOL horz = IsHorzDocked();
    // An inner edge lies between two bars of the row and shifts length among them; the outer edge
    // changes the thickness of the whole row.
    const BOOL inner = horz ? alongX : !alongX;
    int self = -1;
    const std::vector<CResizableBar*> row = GetRowSizingBars(&self);
    if (inner && self >= 0) {
        const BOOL trailing = m_htEdge == HTRIGHT || m_htEdge == HTBOTTOM;
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
            const CResizableBar* bar = row[static_cast<size_t>(i)];
            // What the bar can give up before it reaches its minimum. With three bars of 200 and a
            // least width of 33, the right edge of the second can go 334 to the left and 167 to
            // the right.
            const int spare = horz ? bar->m_szHorz.cx - bar->m_szMinHorz.cx : bar->m_szVert.cy - bar->m_szMinVert.cy;
            if (i < self || (i == self && trailing))
                m_nTrackPosMin -= std::max(spare, 0);
            else
                m_nTrackPosMax += std::max(spare, 0);
        }
    } else if (!inner) {
        // All bars of the row share one thickness, so the largest minimum among them is the limit.
        int largestMin = 0;
        for (const CResizableBar* bar : row)
            largestMin = std::max<int>(largestMin, horz ? bar->m_szMinHorz.cy : bar->m_szMinVert.cx);
        const int excess = std::max<int>((horz ? m_szHorz.cy : m_szVert.cx) - largestMin, 0);
        CRect rest(0, 0, 0, 0);
        if (m_pDockSite)
            m_pDockSite->RepositionBars(0, 0xFFFF, CFrameWnd::AFX_IDW_PANE_FIRST_ID, CWnd::reposQuery, &rest);
        // The outer edge can grow into what the other bars leave of the frame. A left bar 200 wide
        // with a minimum of 33 and 500 left over can move its right edge 167 inwards and 498
        // outwards.
        const int room = std::max<int>(horz ? rest.Height() : rest.Width() - 2, 0);
        if (m_htEdge == HTTOP || m_htEdge == HTLEFT) {
            m_nTrackPosMin -= room;
            m_nTrackPosMax += excess;
        } else {
            m_nTrackPosMin -= excess;
            m_nTrackPosMax += room;
        }
    }
    OnTrackInvertTracker();
}

// Erases the outline, applies the movement since the last call to the stored sizes, and draws the
// outline again. The windows themselves do not move here.
void CResizableBar::OnTrackMove(CPoint point)
{
    const BOOL alongX = m_htEdge == HTLEFT || m_htEdge == HTRIGHT;
    const int pos = std::clamp<int>(alongX ? point.x : point.y, m_nTrackPosMin, m_nTrackPosMax);
    const int d = pos - m_nTrackPosOld;
    if (d == 0)
        return;
    // Has to come before m_nTrackPosOld changes, because only the same position inverts the same
    // pixels back.
    OnTrackInvertTracker();
    m_nTrackPosOld = pos;

    const BOOL horz = IsHorzDocked();
    const BOOL inner = horz ? alongX : !alongX;
    int self = -1;
    std::vector<CResizableBar*> bars = GetRowSizingBars(&self);
    if (!inner) {
        CSize& size = horz ? m_szHorz : m_szVert;
        // Left and top edges grow the bar when d is negative: -30 on the left edge turns 200 into
        // 230.
        switch (m_htEdge) {
        case HTLEFT: size.cx -= d; break;
        case HTRIGHT: size.cx += d; break;
        case HTTOP: size.cy -= d; break;
        default: size.cy += d; break;
        }
        for (CResizableBar* bar : bars) {
            if (horz)
                bar->m_szHorz.cy = m_szHorz.cy;
            else
                bar->m_szVert.cx = m_szVert.cx;
        }
    } else if (self >= 0) {
        std::vector<barrow::RowBar> row;
        for (CResizableBar* bar : bars) {
            // An inner edge only shifts length, so the thickness is not filled in.
            barrow::RowBar item;
            item.length = horz ? bar->m_szHorz.cx : bar->m_szVert.cy;
            item.minLength = horz ? bar->m_szMinHorz.cx : bar->m_szMinVert.cy;
            row.push_back(item);
        }
        const BOOL trailing = m_htEdge == HTRIGHT || m_htEdge == HTBOTTOM;
        // Edge k lies between bars k - 1 and k. The right edge of bar 1 and the left edge of bar 2
        // are therefore both edge 2.
        barrow::MoveInnerEdge(row, static_cast<size_t>(self + (trailing ? 1 : 0)), d);
        for (size_t i = 0; i < bars.size(); ++i)
            (horz ? bars[i]->m_szHorz.cx : bars[i]->m_szVert.cy) = row[i].length;
    }
    OnTrackInvertTracker();
}

void CResizableBar::OnTrackEnd()
{
    // A second call must do nothing, since inverting once more would bring the outline back.
    if (!m_bTracking)
        return;
    OnTrackInvertTracker();
    // Cleared before the capture is released, as the release sends WM_CAPTURECHANGED, which would
    // otherwise end the drag again.
    m_bTracking = FALSE;
    s_bDragging = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}

// Inverts the outline at m_nTrackPosOld, so one call draws it and the next one with the same state
// removes it. Calls must come in such pairs.
void CResizableBar::OnTrackInvertTracker()
{
    if (!m_pDockSite || !m_pDockBar)
        return;
    CRect window, rect;
    GetWindowRect(&window);
    GetEdgeRect(window, m_htEdge, rect);
    const BOOL alongX = m_htEdge == HTLEFT || m_htEdge == HTRIGHT;
    const BOOL horz = IsHorzDocked();
    const BOOL inner = horz ? alongX : !alongX;
    // The outer edge resizes the whole row, so its outline spans the dock bar, less 1 pixel at
    // each end.
    if (!inner) {
        CRect dock;
        m_pDockBar->GetWindowRect(&dock);
        if (alongX) {
            rect.top = dock.top + 1;
            rect.bottom = dock.bottom - 1;
        } else {
            rect.left = dock.left + 1;
            rect.right = dock.right - 1;
        }
    }
    // The window has not moved, so the strip is shifted from its old place. An edge centred at 300
    // and grabbed at 302 has an offset of 2; with the pointer at 352 the shift is 352 - 2 - 300 =
    // 50.
    const int shift = m_nTrackPosOld - m_nTrackEdgeOfs - (alongX ? rect.CenterPoint().x : rect.CenterPoint().y);
    if (alongX)
        rect.OffsetRect(shift, 0);
    else
        rect.OffsetRect(0, shift);
    CRect site;
    m_pDockSite->GetWindowRect(&site);
    rect.OffsetRect(-site.left, -site.top);
    // A DC for the frame's whole window, not clipped to leave out its children, lets the outline
    // cross other bars and the view.
    HDC dc = ::GetDCEx(m_pDockSite->m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc)
        return;
    HGDIOBJ old = ::SelectObject(dc, HalftoneBrush());
    ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_pDockSite->m_hWnd, dc);
}
