// CImportPhotoShowImageFormView: the photo import screen, in its first form: the run-time class the
// main window's splitters create, painting the panes' background.
#pragma once

#include "ui/PaneView.h"

class CImportPhotoShowImageFormView : public CPaneView {
    DECLARE_DYNCREATE(CImportPhotoShowImageFormView)
};
