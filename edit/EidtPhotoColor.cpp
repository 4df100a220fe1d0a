/*
 * Supplies the base panel's button table and leaves presses to CEditPanel::OnButton. The step
 * buttons come in pairs that send one command with the amount as signed text, "10" or "-10".
 */
#include "edit/EidtPhotoColor.h"

IMPLEMENT_DYNCREATE(CEidtPhotoColor, CEditPanel)

CEidtPhotoColor::CEidtPhotoColor()
    : CEditPanel({
          {1152, "IDC_FULLEDIT_ADDGAMMA", "addgrama.bmp", -1, "Gamma", "10"},
          {1146, "IDC_FULLEDIT_DELGAMMA", "reducegrama.bmp", -1, "Gamma", "-10"},
          {1147, "IDC_FULLEDIT_ADDDUIBI", "addcontrast.bmp", -1, "Contrast", "10"},
          {1149, "IDC_FULLEDIT_DELDUIBI", "reducecontrast.bmp", -1, "Contrast", "-10"},
          {1148, "IDC_FULLEDIT_ADDLIGHT", "addlight.bmp", -1, "Light", "10"},
          {1151, "IDC_FULLEDIT_DELLIGHT", "reducelight.bmp", -1, "Light", "-10"},
          {1150, "IDC_FULLEDIT_AUTOADJUST", "autofixbestcolor.bmp", -1, "Repair", ""},
      })
{
}
