#include "app/AboutDlg.h"

#include "app/VellumarApp.h"

const char CAboutDlg::kSiteURL[] = "http://www.vellumar.com/";

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_SITE, m_siteLink);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_font.Apply(AfxGetResourceHandle(), this, IDD_ABOUTBOX, 96.0);
    // The link fits itself to its text, so it takes the translated one first.
    theApp.TranslateDialog(this, IDD_ABOUTBOX, false);
    m_siteLink.SetURL(kSiteURL);
    m_siteLink.SetUnderlineMode(CHyperLinkCtrl::ulAlways);
    return TRUE;
}
