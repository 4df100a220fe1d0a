/*
 * Fills the base panel's button table, so that a press sends its command to the current editor.
 * The turns leave the editor's mode alone; the crop sets its mode before its command runs. Red eye
 * has no command and is handled here without reaching the base.
 */
#include "edit/EidtPhoto.h"

#include "base/LangText.h"
#include "edit/AdvanceEditPhotoFormView.h"

IMPLEMENT_DYNCREATE(CEidtPhoto, CEditPanel)

namespace {
const UINT kRedEyeButton = 1139;
}

CEidtPhoto::CEidtPhoto()
    : CEditPanel({
          {1135, "IDC_FULLEDIT_RIGHTROUND", "rightrotaro.bmp", -1, "Rotate", "Right"},
          {1136, "IDC_FULLEDIT_LEFTROUND", "leftrotaro.bmp", -1, "Rotate", "Left"},
          {1137, "IDC_FULLEDIT_VERROUND", "verticalrotaro.bmp", -1, "Rotate", "Flip"},
          {1138, "IDC_FULLEDIT_HORROUND", "horialrotaro.bmp", -1, "Rotate", "Mirror"},
          {kRedEyeButton, "IDC_FULLEDIT_REMOVEREDPIX", "removered.bmp", kEditModeRedEye, nullptr, nullptr},
          {1140, "IDC_FULLEDIT_CUTSIZE", "track.bmp", kEditModeCrop, "CutPhoto", ""},
      })
{
}

void CEidtPhoto::OnButton(const ButtonSpec& spec)
{
    if (spec.id == kRedEyeButton) {
        // The red-eye edit itself follows the person's clicks on the
        // picture; the button only says how and sets the mode.
        if (CImageButton* button = GetButton(spec.id))
            button->SetTooltipText(LangString("AD_EDIT_PHOTO_REMOVE_REDEYE_TIPS"));
        if (CAdvanceEditPhotoFormView* editor = CAdvanceEditPhotoFormView::GetCurrent()) {
            editor->m_nEditMode = kEditModeRedEye;
            // The empty rectangle that PlaceTrackerRect gives for modes without a tracker; a
            // rectangle left from a crop would otherwise stay set during red eye.
            editor->GetTracker().m_rect = CRect(-1, -1, -1, -1);
        }
        return;
    }
    CEditPanel::OnButton(spec);
}
