#include "edit/AdvanceEidtVideoFormView.h"

IMPLEMENT_DYNCREATE(CAdvanceEidtVideoFormView, CPaneView)
