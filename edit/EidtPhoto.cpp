#include "edit/EidtPhoto.h"

IMPLEMENT_DYNCREATE(CEidtPhoto, CEditPanel)
