// CAboutDlg: the About box (dialog 100), in the user's language.
#pragma once

#include "framework/Afx.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    BOOL OnInitDialog() override;
};
