// CAutoHideFrame: the frame window that keeps dock page bars and the four
// slim auto-hide bars along its sides that pinned page bars slide out of
// (ui/AutoHideBar.h). The auto-hide bars lie outside the dock bars.
#pragma once

#include "framework/Afx.h"
#include "ui/AutoHideSite.h"

class CAutoHideFrame : public CFrameWnd, public CAutoHideSite {
    DECLARE_DYNCREATE(CAutoHideFrame)
public:
    using CAutoHideSite::EnableDocking;
    // The window of the first pane, where the views are.
    CRect GetClientAreaRect() const override;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
