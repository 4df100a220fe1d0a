#include "import/SelectCameraDlg.h"

#include "base/LangText.h"
#include "framework/MessageBox.h"
#include "import/CaptureDevices.h"
#include "ui/PictureButton.h"

IMPLEMENT_DYNAMIC(CSelectCameraDlg, CDialog)

BEGIN_MESSAGE_MAP(CSelectCameraDlg, CDialog)
    ON_BN_CLICKED(kOkId, &CSelectCameraDlg::OnChoose)
END_MESSAGE_MAP()

namespace {
const COLORREF kFace = RGB(0xE7, 0xE7, 0xE7);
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
    // The language's Finish picture (its word is drawn in it) at its own
    // size, on the middle of the place the template gives: stretched to
    // that place it blurred its word and smeared the see-through colour
    // into its edges, and the caption drawn beside it fell outside the
    // button.
    CRect place;
    m_ok.GetWindowRect(&place);
    ScreenToClient(&place);
    SetupPictureButton(m_ok, LangString("IDC_CUSTOMER_ORDER_FINISH"), LangString("IDC_CUSTOMER_ORDER_FINISH_TIPS"),
                       kFace);
    CRect fitted;
    m_ok.GetWindowRect(&fitted);
    m_ok.MoveWindow(place.CenterPoint().x - fitted.Width() / 2, place.CenterPoint().y - fitted.Height() / 2,
                    fitted.Width(), fitted.Height());
    return TRUE;
}

void CSelectCameraDlg::OnChoose()
{
    m_nDevice = m_devices.GetCurSel();
    EndDialog(IDOK);
}
