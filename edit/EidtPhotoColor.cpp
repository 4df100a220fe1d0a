#include "edit/EidtPhotoColor.h"

IMPLEMENT_DYNCREATE(CEidtPhotoColor, CEditPanel)
