// The Windows-only member of CString: texts from the string table.
#include <windows.h>

#include "framework/CString.h"

bool CString::LoadStringA(unsigned int nID)
{
    // A string-table entry holds at most 4097 characters.
    char buffer[4100];
    int length = ::LoadStringA(::GetModuleHandleA(nullptr), nID, buffer, static_cast<int>(sizeof(buffer)));
    *this = CString(buffer, length > 0 ? length : 0);
    return length > 0;
}
