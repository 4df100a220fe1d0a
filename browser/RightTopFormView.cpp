#include "browser/RightTopFormView.h"

IMPLEMENT_DYNCREATE(CRightTopFormView, CPaneView)
