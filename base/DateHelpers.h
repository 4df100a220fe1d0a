// Date texts of the library: "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD".
#pragma once

#include "framework/CString.h"

// The date text to store after a dialog's date-only picker, over the text
// stored before. The picker showed `shown` when the dialog opened and holds
// `picked` now (both "YYYY-MM-DD"). A date left as shown keeps the stored
// text as it was, whatever its form, so that no edit of another field
// changes it; an empty stored text has nothing to keep and takes the
// picked date. A new date keeps the stored time of day when the stored
// text is a whole "YYYY-MM-DD HH:MM:SS"; from any other text nothing is
// carried over, so a damaged text never leaves its rest behind.
CString MergePickedDate(const char* stored, const char* shown, const char* picked);

#ifdef _WIN32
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
#endif
