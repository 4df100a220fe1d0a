#include "import/ImportPhotoShowImageFormView.h"

IMPLEMENT_DYNCREATE(CImportPhotoShowImageFormView, CPaneView)
