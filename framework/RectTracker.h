// CRectTracker: a rectangle the user moves and resizes with the mouse.
//
// Behaves as the framework's documented rectangle tracker. m_rect is the
// rectangle in the client coordinates of the window it is drawn on; the
// style says how it is drawn (solid or dotted line, hatched border or
// inside) and where its eight resize handles sit (inside or outside the
// rectangle). HitTest names the handle or the middle under a point;
// SetCursor shows the matching sizing cursor; Track follows the mouse from
// a press on the tracker until the button comes up (Escape or the right
// button cancels and restores the rectangle), TrackRubberBand draws a new
// rectangle from a point. While tracking, each new rectangle goes through
// AdjustRect (where a derived tracker keeps it in bounds) and is shown as
// an inverted outline; m_sizeMin is the smallest size a resize leaves
// unless inversion is allowed.
#pragma once

#include <windows.h>

#include "framework/Geometry.h"

class CDC;
class CWnd;

class CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker() = default;
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_nStyle(nStyle), m_rect(*lpSrcRect) {}

    void Draw(CDC* pDC) const;
    // The rectangle with its handles and border, normalised.
    void GetTrueRect(LPRECT lpTrueRect) const;
    // Sets the sizing cursor for the handle under the cursor; FALSE (cursor
    // left alone) outside the tracker or outside the client area.
    BOOL SetCursor(CWnd* pWnd, UINT nHitTest) const;
    int HitTest(CPoint point) const;
    // The handle a hit code names once an inverted rectangle is normalised.
    int NormalizeHit(int nHandle) const;
    // TRUE when the left button came up; FALSE when cancelled (the
    // rectangle is then as before) or when point is not on the tracker.
    BOOL Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert = FALSE, CWnd* pWndClipTo = nullptr);
    BOOL TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert = TRUE);

    virtual void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd);
    virtual void AdjustRect(int nHandle, LPRECT lpRect) {}
    virtual void OnChangedRect(const CRect& rectOld) {}
    // Bit n set: handle n is shown and hit.
    virtual UINT GetHandleMask() const;
    virtual ~CRectTracker() = default;

    UINT m_nStyle = 0;
    CRect m_rect;
    CSize m_sizeMin;
    int m_nHandleSize = 7;

protected:
    void GetHandleRect(int nHandle, CRect* pHandleRect) const;
    BOOL TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo, BOOL bAllowInvert);
};
