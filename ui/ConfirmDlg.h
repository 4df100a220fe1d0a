// CConfirmDlg: asks the user to confirm an action (dialog 141) and offers a
// check box with which the user stops further questions of that kind; the
// caller reads m_bNoMore after the dialog and stores the answer.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "resources/resource.h"
#include "ui/DialogFont.h"

class CConfirmDlg : public CDialog {
public:
    explicit CConfirmDlg(CWnd* pParent = nullptr);

    void SetMessage(const char* text) { m_strMessage = text; }
    BOOL OnInitDialog() override;
    // Records the check box, then ends with IDOK. Cancel leaves m_bNoMore
    // at 0 whatever the box shows.
    void OnOK() override;

    // 1 when the user asked not to be asked again (set only by OK).
    int32_t m_bNoMore = 0;

private:
    CDialogFont m_font;
    CString m_strMessage;
};
