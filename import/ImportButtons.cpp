/*
 * Creates a plain push button window, then passes it to the shared picture setup; only a failed
 * window creation is reported to the caller.
 */
#include "import/ImportButtons.h"

#include "ui/PictureButton.h"

namespace {
const int kPlainWidth = 84;
const int kPlainHeight = 26;
}  // namespace

bool CreateImportButton(CImageButton& button, CWnd* parent, UINT id, const char* file, const CString& caption,
                        const CString& tip, COLORREF face)
{
    if (!button.Create(caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, kPlainWidth, kPlainHeight), parent,
                       id))
        return false;
    // A new control uses the system font until it is sent another; a stock font needs no deleting.
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SetupPictureButton(button, CString("importphoto\\") + file, tip, face, PictureButtonSize::kFitPicture, caption);
    return true;
}
