/*
 * Turns text into an int; letters alone give 0, not the default.
 */
#include "base/TextHelpers.h"

#include <cstdlib>

int StringToInt(const CString& text, int defaultValue)
{
    if (text.IsEmpty())
        return defaultValue;
    return atoi(text.GetString());
}
