// CAdvanceEidtVideoFormView: the video editor's view, in its first form: the run-time class the
// main window's splitters create, painting the panes' background.
#pragma once

#include "ui/PaneView.h"

class CAdvanceEidtVideoFormView : public CPaneView {
    DECLARE_DYNCREATE(CAdvanceEidtVideoFormView)
};
