// CMDIAutoHideFrame: the MDI frame window that keeps dock page bars and the
// four slim auto-hide bars along its sides (ui/AutoHideBar.h), as
// CAutoHideFrame does for a single-document frame. A pinned page bar slides
// out over the MDI client, and the page bars' drop zones lie on it.
#pragma once

#include "framework/Afx.h"
#include "ui/AutoHideSite.h"

class CMDIAutoHideFrame : public CMDIFrameWnd, public CAutoHideSite {
    DECLARE_DYNCREATE(CMDIAutoHideFrame)
public:
    using CAutoHideSite::EnableDocking;
    // The window of the MDI client.
    CRect GetClientAreaRect() const override;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
