// CEidtPhotoEffect: the effects panel of the photo editor's page bar, in its first form.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhotoEffect : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhotoEffect)
};
