#include "edit/EidtPhotoNamed.h"

IMPLEMENT_DYNCREATE(CEidtPhotoNamed, CEditPanel)
