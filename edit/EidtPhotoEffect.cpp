/*
 * Supplies a button table in which each entry sends "Tint" with the effect's name as argument. Ids
 * 1136 to 1140 also occur in CEidtPhoto, so an id names a button only within its own panel.
 */
#include "edit/EidtPhotoEffect.h"

IMPLEMENT_DYNCREATE(CEidtPhotoEffect, CEditPanel)

CEidtPhotoEffect::CEidtPhotoEffect()
    : CEditPanel({
          {1143, "IDC_FULLEDIT_BLUE", "blue.bmp", -1, "Tint", "Blue"},
          {1136, "IDC_FULLEDIT_GREEN", "green.bmp", -1, "Tint", "Green"},
          {1137, "IDC_FULLEDIT_HALFRED", "pink.bmp", -1, "Tint", "Pink"},
          {1138, "IDC_FULLEDIT_RED", "red.bmp", -1, "Tint", "Red"},
          {1140, "IDC_FULLEDIT_BACKWHITE", "black.bmp", -1, "Tint", "Monochrome"},
          {1139, "IDC_FULLEDIT_OLD", "Reminiscence.bmp", -1, "Tint", "Reminiscence"},
          {1141, "IDC_FULLEDIT_BKCOLOR", "Negative.bmp", -1, "Tint", "Negative"},
          {1142, "IDC_FULLEDIT_FUDIAO", "Relievo.bmp", -1, "Tint", "Relievo"},
      })
{
}
