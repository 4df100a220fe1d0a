// CAutoHideSite: what the two auto-hide frames (CAutoHideFrame, an SDI
// frame, and CMDIAutoHideFrame, an MDI one) share: the four slim auto-hide
// bars along their sides (ui/AutoHideBar.h), made with the frame's docking
// and destroyed with its window, and the client area that the page bars'
// drop zones are measured on. A site is always one of those frames.
#pragma once

#include "framework/Afx.h"

class CAutoHideBar;
class CTabbedPaneBar;

class CAutoHideSite {
public:
    virtual ~CAutoHideSite() = default;

    // Makes the auto-hide bar of each side the style allows (once), then
    // the frame's docking on those sides. Throws CResourceException when a
    // bar's window cannot be made.
    void EnableDocking(DWORD dwDockStyle);
    // The auto-hide bar of a side (CBRS_ALIGN_* bit), or null.
    CAutoHideBar* GetAutoHideBar(DWORD dwSide) const;
    // Shows or hides a page bar as ShowControlBar does (delay as there). A
    // bar pinned away to an auto-hide bar is put back first when it hides,
    // so that nothing of it stays on the frame's sides.
    void ShowPageBar(CTabbedPaneBar* pBar, BOOL bShow, BOOL bDelay);
    // The frame's client area, screen coordinates: where the panes are.
    virtual CRect GetClientAreaRect() const = 0;

protected:
    // Destroys and deletes the auto-hide bars; the frame's WM_DESTROY.
    void DestroyAutoHideBars();

private:
    CFrameWnd* Frame() const;
};
