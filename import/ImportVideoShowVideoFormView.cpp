#include "import/ImportVideoShowVideoFormView.h"

IMPLEMENT_DYNCREATE(CImportVideoShowVideoFormView, CPaneView)
