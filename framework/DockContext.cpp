/*
 * Runs the drag of a control bar and carries out the drop. StartDrag builds three rectangles under
 * the pointer, one for each shape the bar could take, and enters the loop in Track. Each Move
 * shifts all three by the pointer's travel, stores CanDock's answer in m_dwOverDockStyle and
 * redraws. The outline is drawn by inverting screen pixels, so it has to be erased by inverting
 * the same pixels again. EndDrag acts on the state the last Move left, and shares the remembered
 * dock and float positions with ToggleDocking.
 */
#include "framework/DockContext.h"

#include "framework/DockBar.h"
#include "framework/FrameWnd.h"
#include "framework/MiniDockFrameWnd.h"

namespace {
// Moves r along one axis so that it holds v.
void Cover(LONG& lo, LONG& hi, LONG v)
{
    // hi is exclusive, as in a Windows rectangle. A range that misses v is centred on it with its
    // length kept: 100..200 with v = 250 shifts by 100 to 200..300.
    if (v < lo || v >= hi) {
        const LONG shift = v - (lo + hi) / 2;
        lo += shift;
        hi += shift;
    }
}

void CoverPoint(CRect& r, CPoint pt)
{
    Cover(r.left, r.right, pt.x);
    Cover(r.top, r.bottom, pt.y);
}

// Made on the first call and kept for later ones, so callers must not delete it.
HBRUSH HalftoneBrush()
{
    static HBRUSH brush = [] {
        WORD pattern[8];
        for (int i = 0; i < 8; ++i)
            pattern[i] = static_cast<WORD>(0x5555 << (i & 1));
        HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
        // The brush keeps its own copy of the pattern, so the bitmap can go at once.
        HBRUSH made = ::CreatePatternBrush(bitmap);
        ::DeleteObject(bitmap);
        return made;
    }();
    return brush;
}

// PATINVERT combines brush and screen by XOR: a second call with the same rectangle and border
// restores the pixels.
void InvertFrame(HDC dc, const CRect& r, CSize border)
{
    if (r.IsRectEmpty())
        return;
    HGDIOBJ old = ::SelectObject(dc, HalftoneBrush());
    // With no border, or one so thick that opposite strips would meet, the whole rectangle is
    // inverted. Otherwise the side strips stop short of the top and bottom ones, since a corner
    // inverted twice would disappear.
    if (border.cx <= 0 || border.cy <= 0 || border.cx * 2 >= r.Width() || border.cy * 2 >= r.Height()) {
        ::PatBlt(dc, r.left, r.top, r.Width(), r.Height(), PATINVERT);
    } else {
        ::PatBlt(dc, r.left, r.top, r.Width(), border.cy, PATINVERT);
        ::PatBlt(dc, r.left, r.bottom - border.cy, r.Width(), border.cy, PATINVERT);
        ::PatBlt(dc, r.left, r.top + border.cy, border.cx, r.Height() - 2 * border.cy, PATINVERT);
        ::PatBlt(dc, r.right - border.cx, r.top + border.cy, border.cx, r.Height() - 2 * border.cy, PATINVERT);
    }
    ::SelectObject(dc, old);
}
}  // namespace

CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar), m_pDockSite(pBar ? pBar->m_pDockSite : nullptr) {}

CRect CDockContext::GetDockZone(DWORD dwSide) const
{
    CFrameWnd* site = m_pBar->m_pDockSite;
    CDockBar* dock = site ? site->GetDockBar(AfxDockBarIdOfSide(dwSide)) : nullptr;
    if (!dock || !dock->m_hWnd)
        return CRect(0, 0, 0, 0);
    // The dock bar's strip, in frame client coordinates even while it is
    // empty and hidden.
    CRect r;
    // Only the edge facing the client area moves: a left dock bar at screen x 100..130 gives a
    // zone of 100..154, and an empty one at 100 still gives 100..124.
    dock->GetWindowRect(&r);
    if (dwSide & CBRS_ALIGN_LEFT)
        r.right += kDockZone;
    else if (dwSide & CBRS_ALIGN_RIGHT)
        r.left -= kDockZone;
    else if (dwSide & CBRS_ALIGN_TOP)
        r.bottom += kDockZone;
    else
        r.top -= kDockZone;
    return r;
}

DWORD CDockContext::CanDock(CPoint pt)
{
    if (IsKeepFloatingKeyDown())
        return 0;
    CFrameWnd* site = m_pBar->m_pDockSite;
    if (!site)
        return 0;
    // The order settles corners where zones overlap: the first match wins, so left beats top and
    // top beats right.
    static const DWORD kSides[] = {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM};
    for (DWORD side : kSides) {
        if (!(m_pBar->m_dwDockStyle & side) || !(site->GetDockStyle() & side))
            continue;
        if (GetDockZone(side).PtInRect(pt))
            return side;
    }
    return 0;
}

// Returns only when the drag is over, since Track is modal.
void CDockContext::StartDrag(CPoint pt)
{
    m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite || !m_pBar->m_hWnd)
        return;
    CRect rect;
    // A floating bar sits in a dock bar inside the mini frame, so the window two levels up gives
    // the starting corner.
    if (m_pBar->IsFloating())
        m_pBar->GetParent()->GetParent()->GetWindowRect(&rect);
    else
        m_pBar->GetWindowRect(&rect);
    const CSize horz = m_pBar->CalcFixedLayout(FALSE, TRUE);
    const CSize vert = m_pBar->CalcFixedLayout(FALSE, FALSE);
    const CSize floating = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    m_rectDragHorz = CRect(rect.TopLeft(), horz);
    m_rectDragVert = CRect(rect.TopLeft(), vert);
    // The floating size is that of the client area. The adjusted rectangle gets a negative left
    // and top, so only its size is used.
    CRect frame(0, 0, floating.cx, floating.cy);
    ::AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
    m_rectFrameDrag = CRect(rect.TopLeft(), frame.Size());
    // All three start at the same corner, but a narrow shape may miss the pointer. With the corner
    // at x = 100 and the pointer at 250, a shape 30 wide moves to 235..265.
    CoverPoint(m_rectDragHorz, pt);
    CoverPoint(m_rectDragVert, pt);
    CoverPoint(m_rectFrameDrag, pt);
    // An empty last rectangle tells DrawFocusRect that there is nothing to erase yet.
    m_rectLast.SetRectEmpty();
    m_ptLast = pt;
    m_bDragging = TRUE;
    // A move by zero shows the first outline, and sets the drop side, before the mouse stirs.
    Move(pt);
    Track();
}

void CDockContext::Move(CPoint pt)
{
    // The hidden shapes move too, so the outline is in the right place when the side changes.
    const CPoint delta = pt - m_ptLast;
    m_rectDragHorz.OffsetRect(delta);
    m_rectDragVert.OffsetRect(delta);
    m_rectFrameDrag.OffsetRect(delta);
    m_ptLast = pt;
    m_dwOverDockStyle = CanDock(pt);
    DrawFocusRect();
}

void CDockContext::GetOutline(CRect& rect, CSize& border) const
{
    border = CSize(3, 3);
    if (m_dwOverDockStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) {
        rect = m_rectDragHorz;
    } else if (m_dwOverDockStyle) {
        rect = m_rectDragVert;
    } else {
        rect = m_rectFrameDrag;
        // The floating outline is one pixel thinner than the system's sizing frame.
        border = CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
    }
}

void CDockContext::DrawFocusRect(BOOL bRemoveRect)
{
    CRect rect;
    CSize border(3, 3);
    if (!bRemoveRect)
        GetOutline(rect, border);
    // Drawing an unchanged outline again would only flicker.
    if (rect == m_rectLast && border == m_sizeLast)
        return;
    HWND desktop = ::GetDesktopWindow();
    // This DC can draw even while a window is locked against updates.
    HDC dc = ::GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc)
        dc = ::GetDC(nullptr);
    if (dc) {
        // The old outline is erased with the exact rectangle and border it was drawn with, which
        // is why both are saved below.
        InvertFrame(dc, m_rectLast, m_sizeLast);
        InvertFrame(dc, rect, border);
        ::ReleaseDC(desktop, dc);
    }
    m_rectLast = rect;
    m_sizeLast = border;
}

BOOL CDockContext::Track()
{
    // A drag needs the button still down; a click already released (or a
    // message sent by a program) drags nothing.
    if (::GetCapture() || !(::GetKeyState(VK_LBUTTON) & 0x8000)) {
        // StartDrag has already drawn an outline, so this early exit must erase it as well.
        CancelDrag();
        return FALSE;
    }
    HWND bar = m_pBar->m_hWnd;
    ::SetCapture(bar);
    // Losing the capture to another window ends the loop, and the drag is then cancelled below.
    while (::GetCapture() == bar) {
        MSG msg;
        // WM_QUIT is posted again so that the outer message loop sees it too.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE: {
            // Under capture the pointer can be left of or above the bar, so the halves are read as
            // signed: 0xFFF6 is -10.
            CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &pt);
            Move(pt);
            break;
        }
        case WM_LBUTTONUP:
            EndDrag();
            return TRUE;
        case WM_RBUTTONDOWN:
            CancelDrag();
            return FALSE;
        // These key messages are not dispatched, so no window receives them during the drag.
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
                CancelDrag();
                return FALSE;
            }
            // Ctrl changes what a drop does: show it at once.
            if (msg.wParam == VK_CONTROL)
                Move(m_ptLast);
            break;
        default:
            ::DispatchMessageA(&msg);
            break;
        }
    }
    CancelDrag();
    return FALSE;
}

void CDockContext::CancelDrag()
{
    // Only the outline and the capture are given up; the rectangles and m_dwOverDockStyle stay for
    // EndDrag.
    DrawFocusRect(TRUE);
    m_bDragging = FALSE;
    if (::GetCapture() == m_pBar->m_hWnd)
        ::ReleaseCapture();
}

void CDockContext::EndDrag()
{
    // The outline must be off the screen before docking or floating repaints what lies under it.
    CancelDrag();
    CFrameWnd* site = m_pBar->m_pDockSite;
    if (!site)
        return;
    if (m_dwOverDockStyle) {
        const CRect rect = (m_dwOverDockStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) ? m_rectDragHorz : m_rectDragVert;
        if (m_pBar->IsFloating())
            m_ptMRUFloatPos = m_rectFrameDrag.TopLeft();
        site->DockControlBar(m_pBar, AfxDockBarIdOfSide(m_dwOverDockStyle), &rect);
    } else {
        // The dock position is noted before the bar leaves it. Dragging a bar that already floats
        // keeps the earlier note.
        if (!m_pBar->IsFloating() && m_pBar->m_pDockBar) {
            m_uMRUDockID = static_cast<UINT>(m_pBar->m_pDockBar->GetDlgCtrlID());
            m_pBar->GetWindowRect(&m_rectMRUDockPos);
        }
        site->FloatControlBar(m_pBar, m_rectFrameDrag.TopLeft(), m_pBar->m_dwStyle & CBRS_ALIGN_ANY);
    }
}

void CDockContext::ToggleDocking()
{
    CFrameWnd* site = m_pBar->m_pDockSite;
    if (!site)
        return;
    if (m_pBar->IsFloating()) {
        CRect frame;
        m_pBar->GetParent()->GetParent()->GetWindowRect(&frame);
        m_ptMRUFloatPos = frame.TopLeft();
        // A remembered side that the bar's dock style does not allow is dropped, and its rectangle
        // is then withheld too.
        UINT id = m_uMRUDockID;
        if (!(m_pBar->m_dwDockStyle & AfxSideOfDockBarId(id)))
            id = 0;
        if (!site->DockControlBar(m_pBar, id, m_rectMRUDockPos.IsRectEmpty() || !id ? nullptr : &m_rectMRUDockPos))
            return;
    } else {
        if (m_pBar->m_pDockBar) {
            m_uMRUDockID = static_cast<UINT>(m_pBar->m_pDockBar->GetDlgCtrlID());
            m_pBar->GetWindowRect(&m_rectMRUDockPos);
        }
        CPoint pos = m_ptMRUFloatPos;
        // (-1, -1) marks a bar with no remembered float position. It goes 60 right and 80 down
        // from the frame window's corner: a frame at (200, 100) gives (260, 180).
        if (pos.x == -1 && pos.y == -1) {
            CRect client;
            site->GetWindowRect(&client);
            pos = CPoint(client.left + 60, client.top + 80);
        }
        site->FloatControlBar(m_pBar, pos, m_pBar->m_dwStyle & CBRS_ALIGN_ANY);
    }
}
