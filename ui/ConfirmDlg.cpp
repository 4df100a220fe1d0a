/*
 * Fills the dialog once at initialisation, so SetMessage must come before it is shown, and copies
 * the check box into m_bNoMore while the controls still exist.
 */
#include "ui/ConfirmDlg.h"

#include "base/LangText.h"

CConfirmDlg::CConfirmDlg(const Ids& ids, CWnd* pParent) : CDialog(ids.dialog, pParent), m_ids(ids) {}

BOOL CConfirmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_font.Apply(AfxGetResourceHandle(), this, m_ids.dialog, 96.0);
    SetDlgItemText(m_ids.messageField, m_strMessage);
    TranslateDialogTexts(this, static_cast<int>(m_ids.dialog), false);
    return TRUE;
}

void CConfirmDlg::OnOK()
{
    m_bNoMore = IsDlgButtonChecked(m_ids.noMoreBox) == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}
