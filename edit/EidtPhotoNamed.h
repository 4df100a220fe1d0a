// CEidtPhotoNamed: the signature panel: the signature text and the signature picture.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhotoNamed : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhotoNamed)
public:
    CEidtPhotoNamed();

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
