#include "edit/EidtPhotoEffect.h"

IMPLEMENT_DYNCREATE(CEidtPhotoEffect, CEditPanel)
