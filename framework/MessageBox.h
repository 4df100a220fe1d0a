// AfxMessageBox and the program's one message-box seam.
//
// Every message box of the program (AfxMessageBox, CWnd::MessageBox) goes
// through AfxShowMessageBox. Normally it shows the system message box; a
// test installs a handler with AfxSetMessageBoxHandler and answers instead,
// so no test ever waits for a person.
#pragma once

#include <windows.h>

#include <functional>

// The handler gets the owner, the text, the caption and the MB_ flags and
// returns the button (IDOK, IDYES, ...).
using AfxMessageBoxHandler = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;

// Installs a handler (an empty one restores the system box) and returns
// the previous one.
AfxMessageBoxHandler AfxSetMessageBoxHandler(AfxMessageBoxHandler handler);

int AfxShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Owned by the main window (else the active window), captioned with the
// application's name.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string resource nIDPrompt.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
