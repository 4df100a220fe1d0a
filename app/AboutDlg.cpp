#include "app/AboutDlg.h"

#include "app/VellumarApp.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    theApp.TranslateDialog(this, IDD_ABOUTBOX, false);
    return TRUE;
}
