#include "edit/AdvanceEditPhotoFormView.h"

IMPLEMENT_DYNCREATE(CAdvanceEditPhotoFormView, CPaneView)
