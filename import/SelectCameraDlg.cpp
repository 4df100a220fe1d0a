#include "import/SelectCameraDlg.h"

#include "base/LangText.h"
#include "framework/MessageBox.h"
#include "import/CaptureDevices.h"

IMPLEMENT_DYNAMIC(CSelectCameraDlg, CDialog)

BEGIN_MESSAGE_MAP(CSelectCameraDlg, CDialog)
    ON_BN_CLICKED(kOkId, &CSelectCameraDlg::OnChoose)
END_MESSAGE_MAP()

namespace {
const COLORREF kFace = RGB(0xE7, 0xE7, 0xE7);
const COLORREF kTransparent = RGB(0xFF, 0x00, 0xFF);
const int kHandCursor = 172;
}  // namespace

CSelectCameraDlg::CSelectCameraDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CSelectCameraDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_font.Apply(AfxGetResourceHandle(), this, IDD, 96.0);
    TranslateDialogTexts(this, IDD, false);
    m_devices.SubclassDlgItem(kDeviceComboId, this);
    const int count = EnumCaptureDevices(m_devices.GetSafeHwnd());
    if (count <= 0) {
        // Nothing to choose from: the user is told, and no camera starts.
        AfxMessageBox(LangString("IDS_NO_CAMERA"), MB_OK | MB_ICONINFORMATION);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_devices.SetCurSel(0);
    SetWindowText(LangString("IDC_SELECTCAMERA_TITLE"));
    m_ok.SubclassDlgItem(kOkId, this);
    CRect size;
    m_ok.GetClientRect(&size);
    const CString picture = CImageButton::ImageFilePath("importphoto\\" + LangString("IDC_CUSTOMER_ORDER_FINISH"));
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, picture, IMAGE_BITMAP, size.Width(), size.Height(),
                                                       LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    // Without its picture the button shows its caption.
    m_ok.SetWindowText(LangString("IDC_CUSTOMER_ORDER_FINISH_TIPS"));
    if (bitmap)
        m_ok.SetBitmaps(bitmap, kTransparent);
    m_ok.SetColor(CImageButton::BTNST_COLOR_BK_OUT, kFace);
    m_ok.SetColor(CImageButton::BTNST_COLOR_BK_IN, kFace);
    m_ok.OffsetColor(CImageButton::BTNST_COLOR_BK_IN, 30);
    m_ok.SetDrawBorder(FALSE);
    m_ok.SetBtnCursor(kHandCursor);
    m_ok.SetTooltipText(LangString("IDC_CUSTOMER_ORDER_FINISH_TIPS"));
    return TRUE;
}

void CSelectCameraDlg::OnChoose()
{
    m_nDevice = m_devices.GetCurSel();
    EndDialog(IDOK);
}
