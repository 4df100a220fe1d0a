/*
 * Converts between date objects and texts; neither direction reports an error by throwing here, so
 * callers must check the result.
 */
#include "base/DateHelpers.h"

#include <windows.h>
#include <oleauto.h>
#include <cstdlib>

namespace {
const LCID kChinesePrc = 2052;
}

CString DateTimeToString(const COleDateTime& date, bool withTime)
{
    SYSTEMTIME st;
    // The status is tested first, so st is read only when it was filled; an invalid date prints
    // "-1" parts.
    const bool valid = date.GetStatus() == COleDateTime::valid && date.GetAsSystemTime(st);
    const int year = valid ? st.wYear : -1;
    const int month = valid ? st.wMonth : -1;
    const int day = valid ? st.wDay : -1;
    CString text;
    if (withTime) {
        text.Format("%4d-%02d-%02d %02d:%02d:%02d", year, month, day, valid ? st.wHour : -1,
                    valid ? st.wMinute : -1, valid ? st.wSecond : -1);
    } else {
        text.Format("%4d-%02d-%02d", year, month, day);
    }
    return text;
}

COleDateTime StringToDate(const char* text)
{
    CString part(text ? text : "");
    const int blank = part.Find(' ');
    if (blank >= 0)
        part = part.Left(blank);
    part.Replace(':', '-');
    COleDateTime date;
    // "2007:05:01 13:45:00" has become "2007-05-01" here, and its first four characters give 2007,
    // so it is parsed as a date.
    if (std::atoi(part.Left(4)) >= 1)
        date.ParseDateTime(part, VAR_DATEVALUEONLY, kChinesePrc);
    else
        date.ParseDateTime(part, VAR_TIMEVALUEONLY, LANG_USER_DEFAULT);
    return date;
}
