// CMoveAlbumFormView: the move-album view, in its first form: the run-time class the
// main window's splitters create, painting the panes' background.
#pragma once

#include "ui/PaneView.h"

class CMoveAlbumFormView : public CPaneView {
    DECLARE_DYNCREATE(CMoveAlbumFormView)
};
