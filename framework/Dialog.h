// CDialog: dialogs from resource templates, modal and modeless.
//
// Behaves as the framework's documented dialog class. DoModal makes the
// dialog from its template, disables the owner (the parent given, else the
// main window), runs its own message loop until EndDialog, re-enables the
// owner, destroys the window and returns EndDialog's value (-1 when the
// dialog could not be made). Create makes a modeless dialog, which lives
// until DestroyWindow. OnInitDialog moves the data into the controls
// (UpdateData(FALSE)); OnOK moves it back (UpdateData(TRUE)) and ends with
// IDOK only when that succeeds; OnCancel ends with IDCANCEL. Keyboard
// navigation goes through IsDialogMessage in PreTranslateMessage.
#pragma once

#include "framework/Wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    virtual INT_PTR DoModal();
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    // Ends a modal dialog with that result (DoModal returns it); hides a
    // modeless one.
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1); }
    void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    UINT m_nIDHelp = 0;

protected:
    LPCSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

    // Runs the modal loop until EndDialog; returns the result.
    int RunModalLoop();
    BOOL CreateFromTemplate(LPCSTR lpszTemplateName, HWND hWndParent);

    DECLARE_MESSAGE_MAP()

private:
    bool m_bModalRunning = false;
    bool m_bModalEnded = false;
    int m_nModalResult = -1;
};

// The dialog procedure behind every framework dialog: it calls OnInitDialog;
// everything else reaches the object through AfxWndProc.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
