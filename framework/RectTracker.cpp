/*
 * Moves and resizes a rectangle with the mouse. A hit test turns a point into a handle code, and
 * the four Moves helpers turn that code into the edges that follow the mouse. TrackHandle runs its
 * own message loop for the length of a drag, writing m_rect directly and keeping an outline on
 * screen that is erased by drawing it a second time. Hit codes refer to the edges of m_rect as
 * stored, so an inverted rectangle (left past right, or top past bottom) keeps its codes until
 * NormalizeHit translates them for the cursor.
 */
#include "framework/RectTracker.h"

#include <cstdlib>

#include "framework/DC.h"
#include "framework/Wnd.h"

namespace {

// Which edges a handle moves (the middle moves all four).
bool MovesLeft(int h) { return h == 0 || h == 3 || h == 7 || h == 8; }
// A corner is listed in one horizontal and one vertical helper, so dragging it moves two edges; a
// side handle is listed in just one. Code 1, the top right, moves right and top.
bool MovesRight(int h) { return h == 1 || h == 2 || h == 5 || h == 8; }
bool MovesTop(int h) { return h == 0 || h == 1 || h == 4 || h == 8; }
bool MovesBottom(int h) { return h == 2 || h == 3 || h == 6 || h == 8; }

CRect Normalized(const CRect& r)
{
    CRect n = r;
    n.NormalizeRect();
    return n;
}

// Where a handle starts along one axis: on an edge that lies on the low
// side of the rectangle (whatever its name) an outside handle ends at the
// edge, an inside one starts there; mirrored on the high side.
int HandleStart(int edge, int opposite, int size, bool outside)
{
    // With size 7, a left edge at 10 facing 50 gives 3 outside and 10 inside; the right edge at 50
    // facing 10 gives 50 outside and 43 inside. Equal edges both count as low, so the two handles
    // then coincide.
    const bool low = edge <= opposite;
    if (low)
        return outside ? edge - size : edge;
    return outside ? edge : edge - size;
}

}  // namespace

// The four corners are always in the mask. Bits 4 and 6 (top, bottom) depend on the width, bits 5
// and 7 (right, left) on the height. With 7-pixel handles room is 21, so a side needs at least 26
// pixels. The absolute value keeps this right for an inverted rectangle.
UINT CRectTracker::GetHandleMask() const
{
    // Side handles only when the side has room for them between the corners.
    UINT mask = 0x0F;
    const int room = m_nHandleSize * 3;
    if (std::abs(m_rect.Width()) - room > 4)
        mask |= 0x50;
    if (std::abs(m_rect.Height()) - room > 4)
        mask |= 0xA0;
    return mask;
}

void CRectTracker::GetHandleRect(int nHandle, CRect* pHandleRect) const
{
    const int size = m_nHandleSize;
    const bool outside = (m_nStyle & resizeOutside) != 0;
    int x = 0;
    int y = 0;
    // The middle counts as moving every edge, so it is excluded here and falls through to the
    // centred position. Edges 10 and 50 with size 7 centre at (60 - 7) / 2 = 26.
    if (MovesLeft(nHandle) && nHandle != hitMiddle)
        x = HandleStart(m_rect.left, m_rect.right, size, outside);
    else if (MovesRight(nHandle) && nHandle != hitMiddle)
        x = HandleStart(m_rect.right, m_rect.left, size, outside);
    else
        x = (m_rect.left + m_rect.right - size) / 2;
    if (MovesTop(nHandle) && nHandle != hitMiddle)
        y = HandleStart(m_rect.top, m_rect.bottom, size, outside);
    else if (MovesBottom(nHandle) && nHandle != hitMiddle)
        y = HandleStart(m_rect.bottom, m_rect.top, size, outside);
    else
        y = (m_rect.top + m_rect.bottom - size) / 2;
    pHandleRect->SetRect(x, y, x + size, y + size);
}

void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const
{
    CRect r = Normalized(m_rect);
    int grow = 0;
    if (m_nStyle & resizeOutside)
        grow = m_nHandleSize;
    // The hatched band is one pixel narrower than a handle, and the larger of the two margins
    // wins: 7 with outside handles, otherwise 6 for the hatched border alone.
    if ((m_nStyle & hatchedBorder) && grow < m_nHandleSize - 1)
        grow = m_nHandleSize - 1;
    r.InflateRect(grow, grow);
    *lpTrueRect = r;
}

// Handles are tried before the body, in index order, so a corner wins over a side handle where
// they overlap. A point between outside handles lies in the true rectangle but hits nothing unless
// the border is hatched.
int CRectTracker::HitTest(CPoint point) const
{
    CRect trueRect;
    GetTrueRect(&trueRect);
    // The outer pixel row and column of the handles count too.
    trueRect.InflateRect(0, 0, 1, 1);
    if (!trueRect.PtInRect(point))
        return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1u << i)))
                continue;
            CRect handle;
            GetHandleRect(i, &handle);
            if (handle.PtInRect(point))
                return i;
        }
    }
    // A hatched border is for moving, like the inside.
    CRect body = (m_nStyle & hatchedBorder) ? trueRect : Normalized(m_rect);
    // PtInRect leaves out the right and bottom edges, so the extra pixel makes them count.
    body.InflateRect(0, 0, 1, 1);
    return body.PtInRect(point) ? hitMiddle : hitNothing;
}

int CRectTracker::NormalizeHit(int nHandle) const
{
    // Nothing and the middle have no mirrored partner, and they would index outside the tables.
    if (nHandle < 0 || nHandle >= hitMiddle)
        return nHandle;
    // Each table swaps a handle with its mirror image and leaves alone those on the mirror axis.
    // Inverted both ways, top left (0) becomes 1 through swapX and then 2, bottom right, through
    // swapY.
    static const int swapX[8] = {1, 0, 3, 2, 4, 7, 6, 5};
    static const int swapY[8] = {3, 2, 1, 0, 6, 5, 4, 7};
    if (m_rect.Width() < 0)
        nHandle = swapX[nHandle];
    if (m_rect.Height() < 0)
        nHandle = swapY[nHandle];
    return nHandle;
}

BOOL CRectTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const
{
    if (nHitTest != HTCLIENT || !pWnd)
        return FALSE;
    CPoint point;
    ::GetCursorPos(&point);
    pWnd->ScreenToClient(&point);
    // The cursor must match what the user sees, so the stored edge code is normalised first; a
    // diagonal arrow would otherwise slant the wrong way when just one axis is inverted.
    const int hit = NormalizeHit(HitTest(point));
    if (hit < 0)
        return FALSE;
    LPCSTR cursor = IDC_SIZEALL;
    switch (hit) {
    case hitTopLeft:
    case hitBottomRight: cursor = IDC_SIZENWSE; break;
    case hitTopRight:
    case hitBottomLeft: cursor = IDC_SIZENESW; break;
    case hitTop:
    case hitBottom: cursor = IDC_SIZENS; break;
    case hitLeft:
    case hitRight: cursor = IDC_SIZEWE; break;
    default: break;
    }
    ::SetCursor(::LoadCursorA(nullptr, cursor));
    return TRUE;
}

void CRectTracker::Draw(CDC* pDC) const
{
    const HDC hdc = pDC->m_hDC;
    // Everything selected or set below is undone by RestoreDC at the end. Stock objects are still
    // selected before the pen and the brush are deleted, because GDI objects must not be deleted
    // while selected into a DC.
    const int saved = ::SaveDC(hdc);
    const CRect r = Normalized(m_rect);

    if (m_nStyle & (solidLine | dottedLine)) {
        HPEN pen = ::CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
        ::SelectObject(hdc, pen);
        ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
        ::SetBkColor(hdc, RGB(255, 255, 255));
        ::SetBkMode(hdc, OPAQUE);
        ::SetROP2(hdc, R2_COPYPEN);
        ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
        ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
        ::DeleteObject(pen);
    }
    // With a null pen Rectangle fills one pixel less in width and height, hence the added 1 on
    // right and bottom in these calls.
    if (m_nStyle & (hatchInside | hatchedBorder)) {
        HBRUSH hatch = ::CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
        ::SetBkMode(hdc, TRANSPARENT);
        ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
        ::SelectObject(hdc, hatch);
        if (m_nStyle & hatchInside)
            ::Rectangle(hdc, r.left + 1, r.top + 1, r.right + 1, r.bottom + 1);
        // The band is four strips around the rectangle: top and bottom over the full outer width,
        // left and right only between them.
        if (m_nStyle & hatchedBorder) {
            CRect outer;
            GetTrueRect(&outer);
            ::Rectangle(hdc, outer.left, outer.top, outer.right + 1, r.top + 1);
            ::Rectangle(hdc, outer.left, r.bottom, outer.right + 1, outer.bottom + 1);
            ::Rectangle(hdc, outer.left, r.top, r.left + 1, r.bottom + 1);
            ::Rectangle(hdc, r.right, r.top, outer.right + 1, r.bottom + 1);
        }
        ::SelectObject(hdc, ::GetStockObject(WHITE_BRUSH));
        ::DeleteObject(hatch);
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (mask & (1u << i)) {
                CRect handle;
                GetHandleRect(i, &handle);
                ::FillRect(hdc, &handle, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            }
        }
    }
    ::RestoreDC(hdc, saved);
}

void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd)
{
    // An inverted outline: drawing it again erases it.
    CRect r = *lpRect;
    r.NormalizeRect();
    // The outline is drawn in the clip window's coordinates, so pDC must belong to that window. A
    // rectangle wholly outside its client area draws nothing, and the erasing call with the same
    // rectangle likewise draws nothing.
    if (pWndClipTo && pWnd && pWndClipTo != pWnd) {
        ::MapWindowPoints(pWnd->GetSafeHwnd(), pWndClipTo->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        CRect clip;
        pWndClipTo->GetClientRect(&clip);
        if (!r.IntersectRect(&r, &clip))
            return;
    }
    // An outline with no width or height would not show, as at the start of a rubber band; 0 by 40
    // is drawn as 1 by 40.
    if (r.Width() == 0 || r.Height() == 0)
        r.InflateRect(0, 0, r.Width() == 0 ? 1 : 0, r.Height() == 0 ? 1 : 0);
    ::DrawFocusRect(pDC->m_hDC, &r);
}

BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert, CWnd* pWndClipTo)
{
    const int hit = HitTest(point);
    if (hit < 0)
        return FALSE;
    return TrackHandle(hit, pWnd, point, pWndClipTo, bAllowInvert);
}

BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert)
{
    // The band starts empty with its bottom right corner under the mouse. TrackHandle saves this
    // empty rectangle, so a cancel returns to it and not to what m_rect held before the call.
    m_rect.SetRect(point.x, point.y, point.x, point.y);
    if (!TrackHandle(hitBottomRight, pWnd, point, nullptr, bAllowInvert))
        return FALSE;
    const CRect r = Normalized(m_rect);
    return r.Width() > 0 && r.Height() > 0;
}

BOOL CRectTracker::TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo, BOOL bAllowInvert)
{
    // A capture already held, by this window or another of the thread, means a drag is in
    // progress, so no second one starts.
    if (!pWnd || !pWnd->GetSafeHwnd() || ::GetCapture())
        return FALSE;
    const HWND hWnd = pWnd->GetSafeHwnd();
    // Pending painting is done first; if it came after the outline was drawn, the next inverting
    // draw would leave marks instead of erasing.
    pWnd->UpdateWindow();
    const CRect rectSave = m_rect;
    // Each moving edge keeps its distance to the mouse.
    const int offLeft = point.x - m_rect.left;
    const int offRight = point.x - m_rect.right;
    const int offTop = point.y - m_rect.top;
    const int offBottom = point.y - m_rect.bottom;

    ::SetCapture(hWnd);
    CWnd* pDrawWnd = pWndClipTo ? pWndClipTo : pWnd;
    CClientDC dc(pDrawWnd);
    CRect rectShown;
    bool shown = false;
    bool accepted = false;
    MSG msg;
    for (;;) {
        // WM_QUIT is posted again so that the outer message loop sees it too; the drag ends as
        // cancelled.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Losing the capture, for example to another window, ends the drag as a cancel.
        if (::GetCapture() != hWnd)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // The coordinates are signed: under capture the mouse can be left of or above the
            // client area.
            CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            if (msg.hwnd != hWnd)
                ::MapWindowPoints(msg.hwnd, hWnd, &pt, 1);
            const CRect rectOld = m_rect;
            if (MovesLeft(nHandle))
                m_rect.left = pt.x - offLeft;
            if (MovesRight(nHandle))
                m_rect.right = pt.x - offRight;
            if (MovesTop(nHandle))
                m_rect.top = pt.y - offTop;
            if (MovesBottom(nHandle))
                m_rect.bottom = pt.y - offBottom;
            // With the right edge at 50 and a minimum of 10, dragging left to 45 puts it back to
            // 40. An axis the handle does not move is left alone even when it is below the
            // minimum.
            if (!bAllowInvert && nHandle != hitMiddle) {
                // The moving edge stops m_sizeMin short of the fixed one.
                if (m_rect.Width() < m_sizeMin.cx) {
                    if (MovesLeft(nHandle))
                        m_rect.left = m_rect.right - m_sizeMin.cx;
                    else if (MovesRight(nHandle))
                        m_rect.right = m_rect.left + m_sizeMin.cx;
                }
                if (m_rect.Height() < m_sizeMin.cy) {
                    if (MovesTop(nHandle))
                        m_rect.top = m_rect.bottom - m_sizeMin.cy;
                    else if (MovesBottom(nHandle))
                        m_rect.bottom = m_rect.top + m_sizeMin.cy;
                }
            }
            // This runs after the minimum size is applied, so an override has the last word on the
            // rectangle.
            AdjustRect(nHandle, &m_rect);
            // The first mouse message shows the outline even if nothing changed. Later ones erase
            // exactly rectShown before drawing the new rectangle.
            if (!shown || m_rect != rectOld) {
                if (shown)
                    DrawTrackerRect(&rectShown, pWndClipTo, &dc, pWnd);
                DrawTrackerRect(&m_rect, pWndClipTo, &dc, pWnd);
                rectShown = m_rect;
                shown = true;
                if (m_rect != rectOld)
                    OnChangedRect(rectOld);
            }
            // The release is handled like a move first, so its position counts in the final
            // rectangle.
            if (msg.message == WM_LBUTTONUP) {
                accepted = true;
                break;
            }
            continue;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN)
            break;
        ::DispatchMessageA(&msg);
    }
    // Every way out of the loop passes here, so no outline stays on the screen.
    if (shown)
        DrawTrackerRect(&rectShown, pWndClipTo, &dc, pWnd);
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    // OnChangedRect is told of the restore as of any other change, with the abandoned rectangle as
    // the old one.
    if (!accepted) {
        const CRect rectOld = m_rect;
        m_rect = rectSave;
        if (m_rect != rectOld)
            OnChangedRect(rectOld);
    }
    return accepted ? TRUE : FALSE;
}
