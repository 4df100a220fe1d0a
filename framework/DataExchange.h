// CDataExchange and the DDX routines: dialog data exchange.
//
// Behave as the framework's documented data exchange: DoDataExchange
// calls DDX_xxx once per control; with m_bSaveAndValidate FALSE the member
// values go into the controls, with TRUE the controls' contents go into the
// members. A value that cannot be read (text in a number field) is reported
// with a message box, the focus goes to that control and the exchange fails
// (UpdateData returns FALSE, members after it stay unchanged).
#pragma once

#include <windows.h>

#include "framework/CString.h"

class CWnd;

class CDataExchange {
public:
    // Thrown by Fail; caught by UpdateData.
    struct Failure {};

    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}

    // The control with that id; a missing control fails the exchange.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
    // Puts the focus on the last prepared control and ends the exchange.
    [[noreturn]] void Fail();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    HWND m_hWndLastControl = nullptr;
};

// Subclasses the control into rControl (once; later calls do nothing).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Saving reads the edit text of a drop-down combo box, or the selected
// item's text of a drop-list; loading selects the first item that starts
// with the text and, for a drop-down, shows the text itself when none does.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
