// The pieces of the compiler COM support library that MinGW declares in
// comutil.h/comdef.h but does not ship: string conversions between the ANSI
// code page and BSTR, and the error function behind _com_ptr_t/_bstr_t.
#include <windows.h>
#include <comdef.h>

namespace _com_util {

// A new BSTR (SysFreeString it) holding the ANSI text; null for null.
BSTR WINAPI ConvertStringToBSTR(const char* pSrc)
{
    if (!pSrc)
        return nullptr;
    int chars = ::MultiByteToWideChar(CP_ACP, 0, pSrc, -1, nullptr, 0);
    if (chars <= 0)
        _com_issue_error(E_INVALIDARG);
    BSTR result = ::SysAllocStringLen(nullptr, static_cast<UINT>(chars - 1));
    if (!result)
        _com_issue_error(E_OUTOFMEMORY);
    ::MultiByteToWideChar(CP_ACP, 0, pSrc, -1, result, chars);
    return result;
}

// A new ANSI string (delete[] it) of the BSTR; null for null.
char* WINAPI ConvertBSTRToString(BSTR pSrc)
{
    if (!pSrc)
        return nullptr;
    int length = static_cast<int>(::SysStringLen(pSrc));
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, pSrc, length, nullptr, 0, nullptr, nullptr);
    char* result = new char[bytes + 1];
    ::WideCharToMultiByte(CP_ACP, 0, pSrc, length, result, bytes, nullptr, nullptr);
    result[bytes] = '\0';
    return result;
}

}  // namespace _com_util

void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid)
{
    IErrorInfo* info = nullptr;
    if (punk) {
        ISupportErrorInfo* support = nullptr;
        if (SUCCEEDED(punk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
            if (support->InterfaceSupportsErrorInfo(riid) == S_OK)
                ::GetErrorInfo(0, &info);
            support->Release();
        }
    }
    // _com_error takes over the reference to the error information.
    throw _com_error(hr, info);
}
