#include "browser/ShowImageFormView.h"

IMPLEMENT_DYNCREATE(CShowImageFormView, CPaneView)
