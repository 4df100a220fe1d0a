// CConfirmDlg: asks the user to confirm an action and offers a check box
// with which the user stops further questions of that kind; the caller
// reads m_bNoMore after the dialog and stores the answer. The program owns
// the dialog template: it names the template, the read-only message field
// and the check box.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "ui/DialogFont.h"

class CConfirmDlg : public CDialog {
public:
    struct Ids {
        unsigned dialog;   // the template
        int messageField;  // read-only edit that shows the message
        int noMoreBox;     // "don't ask again" check box
    };
    explicit CConfirmDlg(const Ids& ids, CWnd* pParent = nullptr);

    void SetMessage(const char* text) { m_strMessage = text; }
    BOOL OnInitDialog() override;
    // Records the check box, then ends with IDOK. Cancel leaves m_bNoMore
    // at 0 whatever the box shows.
    void OnOK() override;

    // 1 when the user asked not to be asked again (set only by OK).
    int32_t m_bNoMore = 0;

private:
    Ids m_ids;
    CDialogFont m_font;
    CString m_strMessage;
};
