#include "edit/EidtPhotoNamed.h"

#include "edit/EditGeometry.h"

IMPLEMENT_DYNCREATE(CEidtPhotoNamed, CEditPanel)

BEGIN_MESSAGE_MAP(CEidtPhotoNamed, CEditPanel)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CEidtPhotoNamed::CEidtPhotoNamed()
    : CEditPanel({
          {1144, "IDC_FULLEDIT_WRITENAME", "named.bmp", kEditModeSignatureText, "GetSignatureText", ""},
          {1145, "IDC_FULLEDIT_ADDTEXT", "addtext.bmp", kEditModeSignaturePicture, "GetSingaturePic", ""},
      })
{
}

void CEidtPhotoNamed::OnSize(UINT nType, int cx, int cy)
{
    CEditPanel::OnSize(nType, cx, cy);
    CImageButton* first = GetButton(1144);
    CImageButton* second = GetButton(1145);
    if (!first || !second)
        return;
    // Both centred, one under the other.
    CRect a, b;
    first->GetWindowRect(&a);
    second->GetWindowRect(&b);
    first->MoveWindow((cx - a.Width()) / 2, 10, a.Width(), a.Height());
    second->MoveWindow((cx - b.Width()) / 2, a.Height() + 20, b.Width(), b.Height());
}
