// CEidtPhoto: the general photo editing panel (crop, turn, resize) of the photo editor's page bar, in its first form.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhoto : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhoto)
};
