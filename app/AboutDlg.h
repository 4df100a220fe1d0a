// CAboutDlg: the About box (dialog 100), in the user's language, with a
// link to the maker's web site.
#pragma once

#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/HyperLinkCtrl.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    BOOL OnInitDialog() override;

    // The maker's web site that the link opens.
    static const char kSiteURL[];

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    CDialogFont m_font;
    CHyperLinkCtrl m_siteLink;
};
