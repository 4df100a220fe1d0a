// The Windows-only parts of CString: texts from the string table and the
// system's lead bytes of a code page.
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

void GetCodePageLeadBytes(unsigned codePage, bool lead[256])
{
    for (int i = 0; i < 256; ++i)
        lead[i] = false;
    CPINFO info = {};
    if (!GetCPInfo(codePage ? codePage : CP_ACP, &info))
        return;
    // Pairs of first and last lead byte, ended by a pair of zeros.
    for (int r = 0; r + 1 < MAX_LEADBYTES && info.LeadByte[r]; r += 2)
        for (int b = info.LeadByte[r]; b <= info.LeadByte[r + 1]; ++b)
            lead[b] = true;
}
