// CRightTopFormView: the album tool strip of a tab pane, in its first form: the run-time class the
// main window's splitters create, painting the panes' background.
#pragma once

#include "ui/PaneView.h"

class CRightTopFormView : public CPaneView {
    DECLARE_DYNCREATE(CRightTopFormView)
};
