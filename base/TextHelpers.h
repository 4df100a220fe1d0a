// Conversions between texts and numbers used across the program.
#pragma once

#include "framework/CString.h"

// The default for an empty text, else the run-time library's decimal
// conversion (digits followed by letters give the digits' value).
int StringToInt(const CString& text, int defaultValue);

#ifdef _WIN32
#include <windows.h>
#include <wtypes.h>

class CWnd;

// The default when the automation string is null or empty, else the decimal
// value of its 8-bit form.
int BstrToInt(BSTR text, int defaultValue);

// The window's text trimmed at both ends; every other character stays as
// typed (what stores it binds or escapes it).
void GetWindowTextTrimmed(CWnd* window, CString& text);

// For a failure code, a message box "Error 0x%08x: <system text>"; a
// success code shows nothing.
void ShowHResultError(HRESULT code);
#endif
