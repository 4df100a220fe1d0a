// CPageBarDockContext: the drag of a dock page bar or of its active page
// alone. Over another page bar's caption or tab strip the dragged pages join
// that bar; over a side zone (16 pixels at the left and right, 32 at the top
// and bottom) of a docked page bar or of the frame's client area the bar
// docks on that side with the zone's half of the target (or less, when it
// is smaller); anywhere else it floats. A dragged page that does not join
// another bar becomes a new bar ("New Bar") of its own. Ctrl keeps it
// floating; over the dragged bar itself nothing happens.
#pragma once

#include <vector>

#include "framework/Afx.h"

class CTabbedPaneBar;

class CPageBarDockContext : public CDockContext {
public:
    explicit CPageBarDockContext(CTabbedPaneBar* pBar);
    // Destroys the bars its page drags made that are still there.
    ~CPageBarDockContext() override;

    // Kinds of target.
    static constexpr UINT kOverClient = 2;
    static constexpr UINT kNearClient = 4;
    static constexpr UINT kBesideBar = 8;
    static constexpr UINT kNewBarId = 12345;

    void StartDrag(CPoint pt) override { StartDragBar(pt); }
    void StartDragBar(CPoint pt);
    void StartDragPage(CPoint pt);

    // The side zone of target holding pt (CBRS_ALIGN_* bit, 0 for none) and
    // the preview rectangle: the zone's half of target, or the dragged size
    // across it when that is less. Targets under 34 x 66 have no zones.
    static DWORD PickZone(const CRect& target, CPoint pt, CSize dragged, CRect& preview);

    // Where the last move found the pointer.
    CTabbedPaneBar* m_pTargetBar = nullptr;
    CRect m_rectTarget;
    CRect m_rectPreview;
    BOOL m_bPreview = FALSE;
    UINT m_nKind = 0;
    DWORD m_dwZone = 0;
    CTabbedPaneBar* m_pBesideBar = nullptr;
    BOOL m_bOverSelf = FALSE;
    BOOL m_bPageOnly = FALSE;
    // The bars its page drags made (they may have gone since).
    std::vector<HWND> m_newBars;

protected:
    void Move(CPoint pt) override;
    void EndDrag() override;
    void GetOutline(CRect& rect, CSize& border) const override;
    // The frame's client area (screen).
    CRect ClientAreaRect() const;
    CTabbedPaneBar* PageBar() const;
};
