/*
 * Copies values between a dialog's controls and variables, in the direction m_bSaveAndValidate
 * gives. The routines look their control up through PrepareCtrl, which also records it so that
 * Fail knows where to put the focus. A number is parsed in full and checked before it is stored,
 * so a refused entry leaves its variable as it was. Fail leaves by throwing, so the lines after a
 * call to it run only when the value was accepted.
 */
#include "framework/DataExchange.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "framework/MessageBox.h"
#include "framework/Wnd.h"

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!hCtrl)
        Fail();
    // Recorded only after the lookup succeeded: when this control is missing, Fail works with the
    // one prepared before it, or with none.
    m_hWndLastControl = hCtrl;
    return hCtrl;
}

void CDataExchange::Fail()
{
    // Loading has no user entry to correct, so the focus moves only when saving.
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        char cls[16] = {};
        ::GetClassNameA(m_hWndLastControl, cls, static_cast<int>(sizeof(cls)));
        // The range 0 to -1 selects the whole text, so typing replaces it. A class name longer
        // than 15 characters is cut to fit the buffer and still does not match.
        if (lstrcmpiA(cls, "Edit") == 0)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw Failure();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // DoDataExchange runs for loading and for saving, so an object that already has its window is
    // left alone.
    if (rControl.m_hWnd)
        return;
    HWND hCtrl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hCtrl))
        pDX->Fail();
}

namespace {

CString GetText(HWND hCtrl)
{
    CString text;
    int length = ::GetWindowTextLengthA(hCtrl);
    char* buffer = text.GetBuffer(length);
    ::GetWindowTextA(hCtrl, buffer, length + 1);
    // The length reported beforehand may exceed the text really copied, so it is set again from
    // the terminator.
    text.ReleaseBuffer();
    return text;
}

// Reads a whole signed or unsigned number; surrounding blanks are allowed.
bool ParseInteger(const CString& text, bool isSigned, long long low, long long high, long long& out)
{
    CString t = text;
    t.Trim();
    if (t.IsEmpty())
        return false;
    const char* begin = t;
    char* end = nullptr;
    // The conversions set errno on overflow but do not clear it; an old ERANGE would refuse a good
    // number.
    errno = 0;
    long long value;
    if (isSigned) {
        value = std::strtoll(begin, &end, 10);
    } else {
        // strtoull accepts a minus sign and wraps the value, so "-1" would come out as a huge
        // number.
        if (*begin == '-')
            return false;
        // A value above the signed 64-bit range turns negative here and then fails the test
        // against low, which is 0 for the unsigned callers.
        value = static_cast<long long>(std::strtoull(begin, &end, 10));
    }
    // For "12x" the conversion stops at the x, so *end is not the terminator and the text is
    // refused.
    if (errno == ERANGE || end == begin || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, bool isSigned, long long low, long long high)
{
    HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long parsed = 0;
        if (!ParseInteger(GetText(hCtrl), isSigned, low, high, parsed)) {
            AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        // The callers pass the limits of T as low and high, so the cast loses nothing.
        value = static_cast<T>(parsed);
    } else {
        char text[32];
        if (isSigned)
            std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
        else
            std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
        ::SetWindowTextA(hCtrl, text);
    }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = GetText(hCtrl);
    else
        ::SetWindowTextA(hCtrl, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeInteger(pDX, nIDC, value, true, INT_MIN, INT_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeInteger(pDX, nIDC, value, false, 0, UINT_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    ExchangeInteger(pDX, nIDC, value, true, LONG_MIN, LONG_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value)
{
    ExchangeInteger(pDX, nIDC, value, false, 0, 0xFFFFFFFFLL);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text = GetText(hCtrl);
        text.Trim();
        const char* begin = text;
        char* end = nullptr;
        errno = 0;
        double parsed = std::strtod(begin, &end);
        if (text.IsEmpty() || end == begin || *end != '\0' || errno == ERANGE) {
            AfxMessageBox("Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = parsed;
    } else {
        char text[64];
        // Fifteen digits show 0.1 as "0.1", not 0.10000000000000001; a value that needs more
        // digits comes back slightly changed.
        std::snprintf(text, sizeof(text), "%.15g", value);
        ::SetWindowTextA(hCtrl, text);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(hCtrl, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(hCtrl, BM_SETCHECK, static_cast<WPARAM>(value >= 0 && value <= 2 ? value : 0), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hCtrl = pDX->PrepareCtrl(nIDC);
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hCtrl, GWL_STYLE));
    // The two low bits form one field: a drop-list has both set, so testing a single bit would
    // also match other kinds.
    bool dropList = (style & 0x3) == CBS_DROPDOWNLIST;
    if (pDX->m_bSaveAndValidate) {
        if (!dropList) {
            value = GetText(hCtrl);
            return;
        }
        int sel = static_cast<int>(::SendMessageA(hCtrl, CB_GETCURSEL, 0, 0));
        if (sel == CB_ERR) {
            value.Empty();
            return;
        }
        int length = static_cast<int>(::SendMessageA(hCtrl, CB_GETLBTEXTLEN, sel, 0));
        char* buffer = value.GetBuffer(length < 0 ? 0 : length);
        ::SendMessageA(hCtrl, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(buffer));
        value.ReleaseBuffer();
    } else if (value.IsEmpty()) {
        // An empty text would match the first item; it means "none".
        ::SendMessageA(hCtrl, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        if (!dropList)
            ::SetWindowTextA(hCtrl, "");
    } else {
        // The search covers the list from its first item and ignores case.
        LRESULT found = ::SendMessageA(hCtrl, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(static_cast<const char*>(value)));
        if (found == CB_ERR && !dropList)
            ::SetWindowTextA(hCtrl, value);
    }
}
