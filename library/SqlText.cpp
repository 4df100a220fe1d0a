/*
 * Copies SQLite's formatted text before freeing it; a failed allocation gives empty text.
 */
#include "library/SqlText.h"

#include <sqlite3.h>
#include <cstdarg>

CString SqlText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = sqlite3_vmprintf(format, args);
    va_end(args);
    CString result(text ? text : "");
    sqlite3_free(text);
    return result;
}
