/*
 * Sends the signature picture's command at once, but for the text first sets the mode and opens
 * the site's text window. Once that window is open both buttons are disabled, and they stay so
 * until EnableSignatureButtons(true) is called from outside this class. If the window does not
 * open, the text command is sent directly.
 */
#include "edit/EidtPhotoNamed.h"

#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/EditGeometry.h"
#include "edit/PhotoEditorSite.h"

IMPLEMENT_DYNCREATE(CEidtPhotoNamed, CEditPanel)

BEGIN_MESSAGE_MAP(CEidtPhotoNamed, CEditPanel)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CEidtPhotoNamed::CEidtPhotoNamed()
    : CEditPanel({
          {kSignatureTextButton, "IDC_FULLEDIT_WRITENAME", "named.bmp", kEditModeSignatureText, "GetSignatureText", ""},
          {kSignaturePictureButton, "IDC_FULLEDIT_ADDTEXT", "addtext.bmp", kEditModeSignaturePicture, "GetSingaturePic", ""},
      })
{
}

void CEidtPhotoNamed::OnButton(const ButtonSpec& spec)
{
    CPhotoEditorSite* site = CAdvanceEditPhotoFormView::GetSite();
    if (spec.id != kSignatureTextButton || !CAdvanceEditPhotoFormView::GetCurrent() || !site) {
        CEditPanel::OnButton(spec);
        return;
    }
    // The text comes first, from its own window; the placement follows
    // when the window puts it on the photo.
    SendToEditor(spec.editMode, nullptr, nullptr);
    if (site->ShowSignatureTextDialog(this))
        EnableSignatureButtons(false);
    else
        CEditPanel::OnButton(spec);
}

void CEidtPhotoNamed::EnableSignatureButtons(bool enable)
{
    for (UINT id : {kSignatureTextButton, kSignaturePictureButton})
        if (CImageButton* button = GetButton(id))
            button->EnableWindow(enable ? TRUE : FALSE);
}

void CEidtPhotoNamed::OnSize(UINT nType, int cx, int cy)
{
    CEditPanel::OnSize(nType, cx, cy);
    CImageButton* first = GetButton(kSignatureTextButton);
    CImageButton* second = GetButton(kSignaturePictureButton);
    // A size message can arrive during creation, before OnInitDialog has made the buttons.
    if (!first || !second)
        return;
    // Both centred, one under the other.
    CRect a, b;
    first->GetWindowRect(&a);
    second->GetWindowRect(&b);
    first->MoveWindow((cx - a.Width()) / 2, 10, a.Width(), a.Height());
    // Ten pixels above the first button and ten between the two: with a first button 40 high, the
    // second starts at 60.
    second->MoveWindow((cx - b.Width()) / 2, a.Height() + 20, b.Width(), b.Height());
}
