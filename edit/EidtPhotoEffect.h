// CEidtPhotoEffect: the effects panel: colour tints, monochrome, old photo, negative and relief.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhotoEffect : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhotoEffect)
public:
    CEidtPhotoEffect();
};
