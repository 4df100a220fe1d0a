// CEidtPhotoColor: the colour panel: gamma, contrast, light and automatic repair.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhotoColor : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhotoColor)
public:
    CEidtPhotoColor();
};
