// CShowImageFormView: the photo and video view of a tab pane, in its first form: the run-time class the
// main window's splitters create, painting the panes' background.
#pragma once

#include "ui/PaneView.h"

class CShowImageFormView : public CPaneView {
    DECLARE_DYNCREATE(CShowImageFormView)
};
