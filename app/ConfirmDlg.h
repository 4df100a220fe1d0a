// CConfirmDlg: a question with OK and Cancel and a check box against being
// asked again (dialog 141). The caller reads m_bNoMore after the dialog.
#pragma once

#include "framework/Afx.h"

class CConfirmDlg : public CDialog {
public:
    explicit CConfirmDlg(CWnd* pParent = nullptr);

    void SetMessage(const char* text) { m_strMessage = text; }
    BOOL OnInitDialog() override;
    void OnOK() override;

    BOOL m_bNoMore = FALSE;

private:
    CString m_strMessage;
};
