// CEidtPhotoNamed: the signature panel of the photo editor's page bar, in its first form.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhotoNamed : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhotoNamed)
};
