// CAutoHideFrame: the frame window that keeps dock page bars and the four
// slim auto-hide bars along its sides that pinned page bars slide out of
// (ui/AutoHideBar.h). The auto-hide bars lie outside the dock bars.
#pragma once

#include "framework/Afx.h"

class CAutoHideBar;
class CTabbedPaneBar;

class CAutoHideFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CAutoHideFrame)
public:
    // Makes the auto-hide bar of each side the style allows (once), then
    // the frame's docking on those sides.
    void EnableDocking(DWORD dwDockStyle);
    // The auto-hide bar of a side (CBRS_ALIGN_* bit), or null.
    CAutoHideBar* GetAutoHideBar(DWORD dwSide) const;
    // Shows or hides a page bar as ShowControlBar does (delay as there). A
    // bar pinned away to an auto-hide bar is put back first when it hides,
    // so that nothing of it stays on the frame's sides.
    void ShowPageBar(CTabbedPaneBar* pBar, BOOL bShow, BOOL bDelay);
    // The frame's client area, screen coordinates: where the panes are.
    virtual CRect GetClientAreaRect() const;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
