// CPropertySheet and CPropertyPage: tabbed dialogs over the system property
// sheet.
//
// Behave as the framework's documented property sheet and page. Each page
// is a dialog template; AddPage lists it, DoModal makes the sheet (the
// caption, the pages, the start page), disables the owner and runs a modal
// loop until OK or Cancel closes the sheet; it returns IDOK or IDCANCEL (-1
// when the sheet could not be made). A page's window exists only once the
// page was shown: its OnInitDialog moves the members into the controls;
// OnSetActive runs each time it becomes the current page and OnKillActive
// (UpdateData(TRUE)) when it is left or before an apply, keeping it current
// when validation fails. OK and Apply call OnApply (by default OnOK) on every
// page that has a window; Cancel calls OnReset (by default OnCancel) and
// applies nothing. SetModified enables the sheet's Apply button. The sheet
// is subclassed before its first message, so its OnInitDialog and its map
// (the OK, Cancel and Apply buttons included) see everything.
#pragma once

#include <vector>

#include "framework/Controls.h"
#include "framework/Dialog.h"

class CPropertySheet;

// The system sheet's Apply button.
constexpr UINT ID_APPLY_NOW = 0x3021;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

    // Enables (or with FALSE, for this page, withdraws) the sheet's Apply.
    void SetModified(BOOL bChanged = TRUE);

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    // OK or Apply was pressed; FALSE keeps the sheet open on this page.
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel() { return TRUE; }
    // The sheet's buttons, not the page's: neither ends anything.
    void OnOK() override {}
    void OnCancel() override {}

    // The sheet does the keyboard navigation across its pages.
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    PROPSHEETPAGEA m_psp = {};

private:
    friend class CPropertySheet;
    friend INT_PTR CALLBACK AfxPropPageDlgProc(HWND, UINT, WPARAM, LPARAM);
    void SetSheetResult(int nResult);
    CString m_strCaption;
    bool m_bFirstSetActive = true;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override { m_tab.DetachTemporary(); }

    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    CTabCtrl* GetTabControl() const;
    // Presses a button as the user would (PSBTN_OK, PSBTN_APPLYNOW, ...).
    void PressButton(int nButton) { SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(nButton)); }

    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog() { return TRUE; }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    PROPSHEETHEADERA m_psh = {};

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertyPage;
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
    // Notes how the sheet ended and wakes DoModal's loop to see it.
    void NoteEnd(int nResult);

    std::vector<CPropertyPage*> m_pages;
    CWnd* m_pParentWnd = nullptr;
    CString m_strCaption;
    int m_nLastButton = IDCANCEL;
    mutable CTabCtrl m_tab;  // wraps the sheet's tab control; not in the handle map
};

INT_PTR CALLBACK AfxPropPageDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
