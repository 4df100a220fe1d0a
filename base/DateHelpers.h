// Date texts of the library: "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD".
#pragma once

#include "framework/CString.h"
#include "framework/Time.h"

// The date as "%4d-%02d-%02d %02d:%02d:%02d", or without the time; every
// part is -1 when the date is not valid.
CString DateTimeToString(const COleDateTime& date, bool withTime);

// Reads the date part of a text such as an EXIF date ("2007:05:01 13:45:00")
// or a library date ("2007-05-01 13:45:00"): the part before the first blank,
// with ':' read as '-'. A text that starts with a year is read as a date in
// the Chinese (PRC) locale, whose order is year-month-day; anything else is
// read as a time of day in the user's locale.
COleDateTime StringToDate(const char* text);
