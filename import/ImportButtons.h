// The import screens' picture buttons: each made from its bitmap in
// "images\importphoto" beside the program and sized to it.
#pragma once

#include "framework/Afx.h"
#include "ui/ImageButton.h"

// Creates button as a child of parent with the picture of file (magenta
// transparent) on a face of the colour face, the caption beside the picture
// (none when empty) and the tooltip tip. Without its picture the button
// shows the caption, or else the tooltip text, in a plain button's size.
// Returns false when the window cannot be made.
bool CreateImportButton(CImageButton& button, CWnd* parent, UINT id, const char* file, const CString& caption,
                        const CString& tip, COLORREF face);
