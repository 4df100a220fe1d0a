// The set-up every picture button of the program shares: its bitmap file
// (magenta is see-through) on a flat face of one colour that brightens
// under the pointer, the hand cursor and a tooltip.
#pragma once

#include "framework/Afx.h"
#include "ui/ImageButton.h"

// Whether the button takes its picture's size or keeps the one it has.
enum class PictureButtonSize { kFitPicture, kKeep };

// Gives button the picture of file (looked up as CImageButton::SetBitmaps
// does), the face colour face, the tooltip tip (none when empty) and the
// hand cursor. With kFitPicture the button takes the picture's size, room
// for caption beside it included (no caption when empty), its top left
// corner staying where it is. Without its picture the button shows the
// caption, or else the tip, widened to the text where needed, so that it
// can still be found and pressed. Returns whether the picture was set.
bool SetupPictureButton(CImageButton& button, const char* file, const CString& tip, COLORREF face,
                        PictureButtonSize size = PictureButtonSize::kFitPicture, const CString& caption = CString());
