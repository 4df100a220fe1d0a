#include "browser/MoveAlbumFormView.h"

IMPLEMENT_DYNCREATE(CMoveAlbumFormView, CPaneView)
