/*
 * Converts dates and times between 64-bit seconds, OLE dates, the system's date structures and
 * text. The seconds-based class passes through Local() for its text and system-time output, while
 * the OLE class funnels construction from parts through SetDateTime, which sets the value and its
 * status together. Reading an OLE date goes through GetAsSystemTime, which checks that status
 * first.
 */
#include "framework/Time.h"

#include <comdef.h>
#include <oleauto.h>

// The fields are local time. With nDST at -1, mktime itself decides whether daylight saving
// applies on that date.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    std::tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    m_time = static_cast<int64_t>(std::mktime(&t));
}

CTime::CTime(const FILETIME& fileTime)
{
    // 100-ns ticks since 1601 to seconds since 1970.
    ULARGE_INTEGER ticks;
    ticks.LowPart = fileTime.dwLowDateTime;
    ticks.HighPart = fileTime.dwHighDateTime;
    // Dividing first drops the fraction of a second. For example, 116444736010000000 ticks give
    // 11644473601 seconds, and subtracting the span from 1601 to 1970 leaves 1.
    m_time = static_cast<int64_t>(ticks.QuadPart / 10000000ULL) - 11644473600LL;
}

CTime::CTime(const SYSTEMTIME& st) : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond) {}

std::tm CTime::Local() const
{
    std::tm t = {};
    time_t value = static_cast<time_t>(m_time);
    localtime_s(&t, &value);
    return t;
}

CString CTime::Format(const char* format) const
{
    std::tm t = Local();
    char buffer[256];
    // strftime returns 0 when the text does not fit in the buffer, so an overlong result comes
    // back empty.
    size_t n = std::strftime(buffer, sizeof(buffer), format, &t);
    return CString(buffer, static_cast<int>(n));
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    std::tm t = Local();
    // Clearing the record first leaves wMilliseconds at 0, since m_time holds whole seconds.
    st = {};
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    return TRUE;
}

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(const CTime& time)
{
    SYSTEMTIME st;
    time.GetAsSystemTime(st);
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    // Dropping the milliseconds keeps the value on a whole second, like one built from separate
    // fields.
    st.wMilliseconds = 0;
    return COleDateTime(st);
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(nYear);
    st.wMonth = static_cast<WORD>(nMonth);
    st.wDay = static_cast<WORD>(nDay);
    st.wHour = static_cast<WORD>(nHour);
    st.wMinute = static_cast<WORD>(nMin);
    st.wSecond = static_cast<WORD>(nSec);
    // SystemTimeToVariantTime accepts some out-of-range fields; check the
    // calendar ourselves so 31 April is refused.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 1900 is not one, 2000 is.
    bool leap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    // The checks use the int arguments, not the WORD copies, so a number too large for a WORD
    // cannot wrap into a valid one. The month is tested before it indexes days. For February 2024
    // the limit is 28 + 1 = 29.
    bool ok = nYear >= 100 && nYear <= 9999 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 &&
              nDay <= days[nMonth - 1] + (nMonth == 2 && leap ? 1 : 0) && nHour >= 0 && nHour < 24 && nMin >= 0 &&
              nMin < 60 && nSec >= 0 && nSec < 60;
    double value = 0;
    if (ok && ::SystemTimeToVariantTime(&st, &value)) {
        m_dt = value;
        m_status = valid;
        return 0;
    }
    m_dt = 0;
    m_status = invalid;
    return 1;
}

bool COleDateTime::ParseDateTime(const char* text, DWORD dwFlags, LCID lcid)
{
    BSTR wide = _com_util::ConvertStringToBSTR(text ? text : "");
    DATE value = 0;
    // The BSTR is released before the result is examined, so both outcomes free it.
    HRESULT hr = ::VarDateFromStr(wide, lcid, dwFlags, &value);
    ::SysFreeString(wide);
    if (FAILED(hr)) {
        m_dt = 0;
        m_status = invalid;
        return false;
    }
    m_dt = value;
    m_status = valid;
    return true;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    return m_status == valid && ::VariantTimeToSystemTime(m_dt, &st);
}

namespace {
// Clears the record first, so the getters built on it read 0 from a value whose status is not
// valid.
SYSTEMTIME Split(const COleDateTime& value)
{
    SYSTEMTIME st = {};
    value.GetAsSystemTime(st);
    return st;
}
}  // namespace

int COleDateTime::GetYear() const { return Split(*this).wYear; }
int COleDateTime::GetMonth() const { return Split(*this).wMonth; }
int COleDateTime::GetDay() const { return Split(*this).wDay; }
int COleDateTime::GetHour() const { return Split(*this).wHour; }
int COleDateTime::GetMinute() const { return Split(*this).wMinute; }
int COleDateTime::GetSecond() const { return Split(*this).wSecond; }
// SYSTEMTIME counts Sunday as 0; adding 1 matches the numbering of CTime::GetDayOfWeek.
int COleDateTime::GetDayOfWeek() const { return Split(*this).wDayOfWeek + 1; }

CString COleDateTime::Format(const char* format) const
{
    SYSTEMTIME st;
    if (!GetAsSystemTime(st))
        return CString();
    std::tm t = {};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    t.tm_wday = st.wDayOfWeek;
    char buffer[256];
    size_t n = std::strftime(buffer, sizeof(buffer), format, &t);
    return CString(buffer, static_cast<int>(n));
}
