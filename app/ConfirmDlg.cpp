/*
 * Shows the message stored before the dialog opens; only OK copies the check box into m_bNoMore,
 * so Cancel leaves it unchanged.
 */
#include "app/ConfirmDlg.h"

#include "app/VellumarApp.h"

CConfirmDlg::CConfirmDlg(CWnd* pParent) : CDialog(IDD_CONFIRM, pParent) {}

BOOL CConfirmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    theApp.TranslateDialog(this, IDD_CONFIRM, false);
    SetDlgItemText(IDC_CONFIRM_TEXT, m_strMessage);
    return TRUE;
}

void CConfirmDlg::OnOK()
{
    m_bNoMore = IsDlgButtonChecked(IDC_CONFIRM_NOMORE) == BST_CHECKED;
    CDialog::OnOK();
}
