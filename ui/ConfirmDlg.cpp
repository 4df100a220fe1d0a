#include "ui/ConfirmDlg.h"

#include "ui/ToolkitTexts.h"

CConfirmDlg::CConfirmDlg(CWnd* pParent) : CDialog(IDD_CONFIRM, pParent) {}

BOOL CConfirmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_font.Apply(AfxGetResourceHandle(), this, IDD_CONFIRM, 96.0);
    SetDlgItemText(IDC_CONFIRM_TEXT, m_strMessage);
    TranslateToolkitDialog(this, IDD_CONFIRM, false);
    return TRUE;
}

void CConfirmDlg::OnOK()
{
    m_bNoMore = IsDlgButtonChecked(IDC_CONFIRM_NOMORE) == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}
