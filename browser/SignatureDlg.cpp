#include "browser/SignatureDlg.h"

#include <commdlg.h>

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
    // The buttons keep the template's sizes.
    SetupPictureButton(m_btnSetFont, "ad_edit_photo\\setfont.bmp", LangString("AD_SIGNATURE_SETFONT_TOOLTIP"), kFace,
                       PictureButtonSize::kKeep);
    SetupPictureButton(m_btnSave, "ad_edit_photo\\savetext.bmp", LangString("AD_SIGNATURE_SAVETEXT_TOOLTIP"), kFace,
                       PictureButtonSize::kKeep);
    SetupPictureButton(m_btnClose, "ad_edit_photo\\close.bmp", LangString("AD_SIGNATURE_CLOSE_TOOLTIP"), kFace,
                       PictureButtonSize::kKeep);
    return TRUE;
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
