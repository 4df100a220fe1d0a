#include "import/ImportButtons.h"

#include "framework/DC.h"

namespace {
const COLORREF kTransparent = RGB(0xFF, 0x00, 0xFF);
const int kPlainWidth = 84;
const int kPlainHeight = 26;
// Between the picture and the caption, and after the caption.
const int kCaptionPadding = 6;
}  // namespace

bool CreateImportButton(CImageButton& button, CWnd* parent, UINT id, const char* file, const CString& caption,
                        const CString& tip, COLORREF face)
{
    const CString path = CImageButton::ImageFilePath(CString("importphoto\\") + file);
    HBITMAP picture = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    const CString text = picture ? caption : (caption.IsEmpty() ? tip : caption);
    if (!button.Create(text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, kPlainWidth, kPlainHeight), parent,
                       id)) {
        if (picture)
            ::DeleteObject(picture);
        return false;
    }
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    button.SetColor(CImageButton::BTNST_COLOR_BK_OUT, face);
    button.SetColor(CImageButton::BTNST_COLOR_BK_IN, face);
    button.OffsetColor(CImageButton::BTNST_COLOR_BK_IN, 30);
    button.SetTooltipText(tip);
    if (picture && button.SetBitmaps(picture, kTransparent) == CImageButton::BTNST_OK) {
        button.SetDrawBorder(FALSE);
        CSize size = button.GetPictureSize();
        if (!text.IsEmpty()) {
            CClientDC dc(&button);
            HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font);
            SIZE extent = {};
            ::GetTextExtentPoint32A(dc.GetSafeHdc(), text, text.GetLength(), &extent);
            ::SelectObject(dc.GetSafeHdc(), old);
            size.cx += kCaptionPadding + extent.cx + kCaptionPadding;
        }
        button.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!caption.IsEmpty() || !tip.IsEmpty()) {
        button.SetWindowText(caption.IsEmpty() ? tip : caption);
    }
    return true;
}
