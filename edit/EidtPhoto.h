// CEidtPhoto: the general photo editing panel: turns, mirror, flip, red eye and crop.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhoto : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhoto)
public:
    CEidtPhoto();

protected:
    void OnButton(const ButtonSpec& spec) override;
};
