// CSignatureDlg: the small see-through window in which the user types the
// text of a signature stamp for the photo editor and picks its font and
// colour. It is modeless: it writes into the editor through
// CSignatureTarget and destroys itself when it is saved or closed.
#pragma once

#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"

// What the dialog writes into the photo editor.
class CSignatureTarget {
public:
    virtual ~CSignatureTarget() = default;
    virtual void SetSignatureText(const CString& text) = 0;
    // The target takes the font over.
    virtual void SetSignatureFont(CFont* font) = 0;
    virtual void SetSignatureColor(COLORREF colour) = 0;
    // Puts the stored text, font and colour on the photo.
    virtual void ApplySignatureText() = 0;
    // The editor's two signature buttons, disabled while the dialog is open.
    virtual void EnableSignatureButtons() = 0;
};

class CSignatureDlg : public CDialog {
    DECLARE_DYNAMIC(CSignatureDlg)
public:
    explicit CSignatureDlg(CSignatureTarget* target, CWnd* parent = nullptr);
    ~CSignatureDlg() override;

    // Makes the modeless window. When it was made on the heap with
    // deleteOnClose, the object goes with its window.
    BOOL CreateModeless(CWnd* parent, bool deleteOnClose);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The button handlers, public for the editor's keyboard paths.
    void OnSetFont();
    void OnSaveText();
    void OnCloseButton();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;

    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnSetFontCommand() { OnSetFont(); }
    afx_msg void OnSaveCommand() { OnSaveText(); }
    afx_msg void OnCloseCommand() { OnCloseButton(); }
    DECLARE_MESSAGE_MAP()

private:
    // Gives the buttons their pictures and places them and the title round
    // the pictures' sizes.
    void LayOutButtons();
    void Finish();

    CSignatureTarget* m_pTarget;
    CDialogFont m_dialogFont;
    CImageButton m_btnClose, m_btnSetFont, m_btnSave;
    CEdit m_editText;
    CLabelCtrl m_labelTitle;
    CBrush m_background;
    bool m_bDeleteOnClose = false;
};
