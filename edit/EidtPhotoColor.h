// CEidtPhotoColor: the colour panel of the photo editor's page bar, in its first form.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhotoColor : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhotoColor)
};
