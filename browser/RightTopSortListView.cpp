#include "browser/RightTopSortListView.h"

IMPLEMENT_DYNCREATE(CRightTopSortListView, CPaneView)
