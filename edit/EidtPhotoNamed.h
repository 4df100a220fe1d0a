// CEidtPhotoNamed: the signature panel: the signature text and the signature picture.
#pragma once

#include "edit/EditPanel.h"

class CEidtPhotoNamed : public CEditPanel {
    DECLARE_DYNCREATE(CEidtPhotoNamed)
public:
    enum : UINT { kSignatureTextButton = 1144, kSignaturePictureButton = 1145 };

    CEidtPhotoNamed();

    // Enables or disables the text and picture buttons together (the text
    // window keeps them off while it is open).
    void EnableSignatureButtons(bool enable);

protected:
    void OnButton(const ButtonSpec& spec) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
