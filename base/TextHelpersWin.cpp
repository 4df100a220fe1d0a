/*
 * Adapts Windows strings, window texts and error codes to CString, leaving the number parsing to
 * StringToInt.
 */
#include "base/TextHelpers.h"

#include <comdef.h>

#include "framework/Afx.h"

int BstrToInt(BSTR text, int defaultValue)
{
    if (!text || !*text)
        return defaultValue;
    return StringToInt(CString(static_cast<const char*>(_bstr_t(text))), defaultValue);
}

void GetWindowTextTrimmed(CWnd* window, CString& text)
{
    text.Empty();
    if (!window)
        return;
    window->GetWindowText(text);
    text.Trim();
}

void ShowHResultError(HRESULT code)
{
    if (SUCCEEDED(code))
        return;
    char* system = nullptr;
    // FormatMessage allocates the text, hence the LocalFree below. A code without a system text
    // leaves the pointer null, and the box then shows the number alone.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&system), 0, nullptr);
    CString text;
    text.Format("Error 0x%08x: %s", static_cast<unsigned>(code), system ? system : "");
    if (system)
        LocalFree(system);
    AfxMessageBox(text, MB_OK);
}
