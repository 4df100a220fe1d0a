#include "base/DateHelpers.h"

#include <cstring>

namespace {

// The number written in text[0, count) when every one of them is a digit,
// else -1.
int StoredDateField(const char* text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// " HH:MM:SS" of a whole library date-time text; empty for any other text.
CString StoredTimeOfDay(const char* stored)
{
    if (std::strlen(stored) != 19 || stored[4] != '-' || stored[7] != '-' || stored[10] != ' ' ||
        stored[13] != ':' || stored[16] != ':')
        return CString();
    const int year = StoredDateField(stored, 4);
    const int month = StoredDateField(stored + 5, 2);
    const int day = StoredDateField(stored + 8, 2);
    const int hour = StoredDateField(stored + 11, 2);
    const int minute = StoredDateField(stored + 14, 2);
    const int second = StoredDateField(stored + 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return CString();
    return CString(stored + 10);
}

}  // namespace

CString MergePickedDate(const char* stored, const char* shown, const char* picked)
{
    const CString before(stored ? stored : "");
    const CString chosen(picked ? picked : "");
    if (!before.IsEmpty() && chosen == CString(shown ? shown : ""))
        return before;
    return chosen + StoredTimeOfDay(before);
}
