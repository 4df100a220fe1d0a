// CDockContext: the drag of a control bar by the user. StartDrag runs a
// modal loop of its own on the bar's capture: a half-tone outline follows
// the pointer, shaped as the bar would be docked on the side whose drop
// zone holds the pointer (the dock bar of a side the bar and the frame both
// allow, widened into the client area by kDockZone pixels), or as the
// floating frame elsewhere and whenever Ctrl is held. Releasing the button
// docks or floats the bar there; Esc or the right button cancel.
// ToggleDocking (a double click) floats a docked bar where it last floated
// and docks a floating bar where it was last docked.
#pragma once

#include "framework/ControlBar.h"

class CDockBar;

class CDockContext {
public:
    explicit CDockContext(CControlBar* pBar);
    virtual ~CDockContext() = default;

    static constexpr int kDockZone = 24;
    // Ctrl is down now (the key's state as the system has it, whatever the
    // drag loop has read so far).
    static BOOL IsKeepFloatingKeyDown()
    {
        return ::GetKeyState(VK_CONTROL) < 0 || (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    }

    virtual void StartDrag(CPoint pt);
    virtual void ToggleDocking();
    // The side (CBRS_ALIGN_* bit) whose drop zone holds the screen point,
    // 0 for none (Ctrl held, no allowed side there).
    virtual DWORD CanDock(CPoint pt);
    // The drop zone of a side in screen coordinates (empty when the frame
    // has no dock bar there).
    CRect GetDockZone(DWORD dwSide) const;

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    // Where the bar last floated (screen) and docked.
    CPoint m_ptMRUFloatPos = CPoint(-1, -1);
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;

protected:
    // The modal loop: TRUE when the drag ended with the button's release.
    BOOL Track();
    virtual void Move(CPoint pt);
    virtual void EndDrag();
    virtual void CancelDrag();
    // Draws (or removes) the outline of the drag rectangle.
    void DrawFocusRect(BOOL bRemoveRect = FALSE);
    // The outline to show now (screen) and its border; empty for none.
    virtual void GetOutline(CRect& rect, CSize& border) const;

    CPoint m_ptLast;
    CPoint m_ptOffset;  // from the pointer to the rectangles' top left
    CRect m_rectDragHorz;
    CRect m_rectDragVert;
    CRect m_rectFrameDrag;
    CRect m_rectLast;
    CSize m_sizeLast;
    BOOL m_bDitherLast = FALSE;
    DWORD m_dwOverDockStyle = 0;
    BOOL m_bDragging = FALSE;
};
