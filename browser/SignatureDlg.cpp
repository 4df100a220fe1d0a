#include "browser/SignatureDlg.h"

#include <commdlg.h>

#include <algorithm>

#include "base/LangText.h"
#include "resources/resource.h"
#include "ui/PictureButton.h"

IMPLEMENT_DYNAMIC(CSignatureDlg, CDialog)

namespace {
const COLORREF kTitleColour = RGB(13, 155, 155);
const COLORREF kFace = RGB(231, 231, 231);
const BYTE kAlpha = 130;
}  // namespace

BEGIN_MESSAGE_MAP(CSignatureDlg, CDialog)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_SIGNATURE_CLOSE, &CSignatureDlg::OnCloseCommand)
    ON_BN_CLICKED(IDC_SIGNATURE_SETFONT, &CSignatureDlg::OnSetFontCommand)
    ON_BN_CLICKED(IDC_SIGNATURE_SAVE, &CSignatureDlg::OnSaveCommand)
END_MESSAGE_MAP()

CSignatureDlg::CSignatureDlg(CSignatureTarget* target, CWnd* parent)
    : CDialog(IDD_SIGNATURE, parent), m_pTarget(target)
{
}

CSignatureDlg::~CSignatureDlg() = default;

BOOL CSignatureDlg::CreateModeless(CWnd* parent, bool deleteOnClose)
{
    m_bDeleteOnClose = deleteOnClose;
    return Create(IDD_SIGNATURE, parent);
}

void CSignatureDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SIGNATURE_TITLE, m_labelTitle);
    DDX_Control(pDX, IDC_SIGNATURE_CLOSE, m_btnClose);
    DDX_Control(pDX, IDC_SIGNATURE_TEXT, m_editText);
    DDX_Control(pDX, IDC_SIGNATURE_SETFONT, m_btnSetFont);
    DDX_Control(pDX, IDC_SIGNATURE_SAVE, m_btnSave);
}

BOOL CSignatureDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_dialogFont.Apply(AfxGetInstanceHandle(), this, IDD_SIGNATURE, 96.0);
    const LONG style = ::GetWindowLongA(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, style ^ WS_EX_LAYERED);
    // Older systems lack the call; the window is then simply opaque.
    if (HMODULE user = ::LoadLibraryA("user32.dll")) {
        using SetLayered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
        if (auto set = reinterpret_cast<SetLayered>(
                reinterpret_cast<void*>(::GetProcAddress(user, "SetLayeredWindowAttributes"))))
            set(m_hWnd, 0, kAlpha, LWA_ALPHA);
        ::FreeLibrary(user);
    }
    m_labelTitle.SetBkColor(kTitleColour);
    m_labelTitle.SetText(LangString("AD_SIGNATURE_TITLE"));
    m_editText.SetWindowText("");
    LayOutButtons();
    return TRUE;
}

void CSignatureDlg::LayOutButtons()
{
    // A place of the template's, or a control's size, in this window's pixels.
    auto placeOf = [this](CWnd& control) {
        CRect rect;
        control.GetWindowRect(&rect);
        ScreenToClient(&rect);
        return rect;
    };
    CRect client;
    GetClientRect(&client);
    const CRect title = placeOf(m_labelTitle), close = placeOf(m_btnClose), edit = placeOf(m_editText);
    const CRect font = placeOf(m_btnSetFont), save = placeOf(m_btnSave);
    // The template's margins and gaps, which the new places keep.
    const int rightMargin = static_cast<int>(client.right - close.right);
    const int titleGap = static_cast<int>(close.left - title.right);
    const int editGap = static_cast<int>(edit.top - (std::max)(title.bottom, close.bottom));
    const int buttonGap = static_cast<int>((std::min)(font.top, save.top) - edit.bottom);
    const int bottomMargin = static_cast<int>(client.bottom - (std::max)(font.bottom, save.bottom));

    // A picture is pixels, a template's place dialog units, which follow
    // the dialog font: under the Chinese system's font the close button's
    // place came out smaller than its picture, and its cross was cut to an
    // arrow. So each button takes its picture's size, and the places are
    // made round them.
    SetupPictureButton(m_btnSetFont, "ad_edit_photo\\setfont.bmp", LangString("AD_SIGNATURE_SETFONT_TOOLTIP"), kFace);
    SetupPictureButton(m_btnSave, "ad_edit_photo\\savetext.bmp", LangString("AD_SIGNATURE_SAVETEXT_TOOLTIP"), kFace);
    SetupPictureButton(m_btnClose, "ad_edit_photo\\close.bmp", LangString("AD_SIGNATURE_CLOSE_TOOLTIP"), kFace);
    const CRect closeSize = placeOf(m_btnClose), fontSize = placeOf(m_btnSetFont), saveSize = placeOf(m_btnSave);

    // The two buttons under the text each on the middle of its place, and
    // the close button in the top right corner with the title up to it; the
    // window widens where they need it.
    const int fontLeft = (std::max)(static_cast<int>(font.CenterPoint().x - fontSize.Width() / 2), 0);
    const int saveLeft = static_cast<int>(save.CenterPoint().x) - saveSize.Width() / 2;
    const int saveRight = saveLeft + saveSize.Width() + static_cast<int>(client.right - save.right);
    const int width =
        (std::max)({client.Width(), saveRight, static_cast<int>(title.left) + closeSize.Width() + rightMargin});
    const int rowHeight = (std::max)(title.Height(), closeSize.Height());
    const int closeLeft = width - rightMargin - closeSize.Width();
    m_btnClose.MoveWindow(closeLeft, close.top + (rowHeight - closeSize.Height()) / 2, closeSize.Width(),
                          closeSize.Height());
    m_labelTitle.MoveWindow(title.left, close.top + (rowHeight - title.Height()) / 2,
                            (std::max)(closeLeft - titleGap - static_cast<int>(title.left), 0), title.Height());
    const int editTop = static_cast<int>(close.top) + rowHeight + editGap;
    m_editText.MoveWindow(edit.left, editTop, edit.Width(), edit.Height());
    const int buttonsTop = editTop + edit.Height() + buttonGap;
    const int buttonsHeight = (std::max)(fontSize.Height(), saveSize.Height());
    m_btnSetFont.MoveWindow(fontLeft, buttonsTop + (buttonsHeight - fontSize.Height()) / 2, fontSize.Width(),
                            fontSize.Height());
    m_btnSave.MoveWindow(saveLeft, buttonsTop + (buttonsHeight - saveSize.Height()) / 2, saveSize.Width(),
                         saveSize.Height());

    CRect window(0, 0, width, (std::max)(client.Height(), buttonsTop + buttonsHeight + bottomMargin));
    ::AdjustWindowRectEx(&window, static_cast<DWORD>(GetStyle()), FALSE, static_cast<DWORD>(GetExStyle()));
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CSignatureDlg::PreTranslateMessage(MSG* pMsg)
{
    // Neither key closes the window, and a signature is one line.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

HBRUSH CSignatureDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_DLG) {
        if (!m_background.GetSafeHandle())
            m_background.CreateSolidBrush(kTitleColour);
        return static_cast<HBRUSH>(m_background.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CSignatureDlg::OnSetFont()
{
    LOGFONTA font = {};
    {
        CClientDC dc(this);
        font.lfHeight = -::MulDiv(12, ::GetDeviceCaps(dc.GetSafeHdc(), LOGPIXELSY), 72);
    }
    lstrcpynA(font.lfFaceName, "Times New Roman", LF_FACESIZE);
    CHOOSEFONTA choose = {};
    choose.lStructSize = sizeof(choose);
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    if (!::ChooseFontA(&choose))
        return;
    auto* chosen = new CFont;
    if (!chosen->CreateFontIndirect(&font)) {
        delete chosen;
        return;
    }
    if (m_pTarget) {
        m_pTarget->SetSignatureFont(chosen);
        m_pTarget->SetSignatureColor(choose.rgbColors);
    } else {
        delete chosen;
    }
}

void CSignatureDlg::OnSaveText()
{
    CString text;
    m_editText.GetWindowText(text);
    text.TrimLeft();
    if (m_pTarget) {
        m_pTarget->SetSignatureText(text);
        CWaitCursor wait;
        m_pTarget->ApplySignatureText();
        m_pTarget->EnableSignatureButtons();
    }
    Finish();
}

void CSignatureDlg::OnCloseButton()
{
    if (m_pTarget) {
        m_pTarget->SetSignatureText("");
        m_pTarget->EnableSignatureButtons();
    }
    Finish();
}

void CSignatureDlg::Finish()
{
    // A modeless window that is only hidden would stay behind for good,
    // with its font and brush; it goes now.
    DestroyWindow();
}

void CSignatureDlg::PostNcDestroy()
{
    if (m_bDeleteOnClose)
        delete this;
}
