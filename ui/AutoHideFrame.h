// CAutoHideFrame: the frame window that keeps dock page bars, and in time
// the slim bars along its sides that pinned page bars slide out of.
//
// This form docks bars on the sides it allows and lays them out beside its
// client panes; pinning a bar away comes with the rest of the toolkit's
// docking (until then no side bar takes room, as a side bar without pinned
// pages takes none).
#pragma once

#include "framework/Afx.h"

class CAutoHideFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CAutoHideFrame)
public:
    // The sides (CBRS_ALIGN_* bits) on which the frame takes bars.
    void EnableDocking(DWORD dwDockStyle);
};
