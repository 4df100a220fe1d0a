/*
 * Sets up a button in one pass: the picture first, then text and size, which depend on whether the
 * picture was set, then colours, border, tooltip and cursor. Without a picture the text is what
 * identifies the button, so it may widen it.
 */
#include "ui/PictureButton.h"

#include <algorithm>

#include "framework/DC.h"
#include "ui/HandCursor.h"

namespace {
const COLORREF kSeeThrough = RGB(0xFF, 0x00, 0xFF);
// Between the picture and the caption, and after the caption.
const int kCaptionPadding = 6;
// Either side of a caption shown without a picture.
const int kTextPadding = 6;

// Measures in pixels with the button's own font, or with the stock GUI font when it has none.
int TextWidth(CImageButton& button, const CString& text)
{
    CClientDC dc(&button);
    HFONT font = reinterpret_cast<HFONT>(button.SendMessage(WM_GETFONT));
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent = {};
    ::GetTextExtentPoint32A(dc.GetSafeHdc(), text, text.GetLength(), &extent);
    ::SelectObject(dc.GetSafeHdc(), old);
    return extent.cx;
}
}  // namespace

bool SetupPictureButton(CImageButton& button, const char* file, const CString& tip, COLORREF face,
                        PictureButtonSize fit, const CString& caption)
{
    const bool picture = button.SetBitmaps(file, kSeeThrough) == CImageButton::BTNST_OK;
    CRect place;
    button.GetWindowRect(&place);
    CSize size = place.Size();
    if (picture) {
        button.SetWindowText(caption);
        if (fit == PictureButtonSize::kFitPicture) {
            size = button.GetPictureSize();
            // A picture 24 wide with a caption of 40 gives 24 + 6 + 40 + 6 = 76.
            if (!caption.IsEmpty())
                size.cx += kCaptionPadding + TextWidth(button, caption) + kCaptionPadding;
        }
    } else {
        const CString text = caption.IsEmpty() ? tip : caption;
        button.SetWindowText(text);
        // This applies under kKeep too and only ever widens: 20 with a text of 50 becomes 62,
        // while 80 stays.
        if (!text.IsEmpty())
            size.cx = (std::max)(static_cast<int>(size.cx), TextWidth(button, text) + 2 * kTextPadding);
    }
    button.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    button.SetColor(CImageButton::BTNST_COLOR_BK_OUT, face);
    button.SetColor(CImageButton::BTNST_COLOR_BK_IN, face);
    // Shifts the colour set just above, so it has to come after it.
    button.OffsetColor(CImageButton::BTNST_COLOR_BK_IN, 30);
    // A caption alone keeps the plain button's border to be seen by.
    button.SetDrawBorder(picture ? FALSE : TRUE);
    if (!tip.IsEmpty())
        button.SetTooltipText(tip);
    button.SetBtnCursor(kHandCursorId);
    return picture;
}
