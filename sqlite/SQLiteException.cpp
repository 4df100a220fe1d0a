/*
 * Turns a result code and a text into one message that each exception object owns by itself, so
 * copies made during a throw can be destroyed in any order.
 */
#include "sqlite/SQLiteException.h"

#include <sqlite3.h>

// Code 5 with the text "busy" becomes "SQLITE_BUSY[5]: busy".
CSQLiteException::CSQLiteException(int code, const char* text)
    : m_code(code),
      m_message(sqlite3_mprintf("%s[%d]: %s", GetErrorCodeName(code), code, text ? text : ""))
{
}

CSQLiteException::CSQLiteException(const CSQLiteException& other)
    : m_code(other.m_code),
      m_message(other.m_message ? sqlite3_mprintf("%s", other.m_message) : nullptr)
{
}

CSQLiteException& CSQLiteException::operator=(const CSQLiteException& other)
{
    if (this != &other) {
        // The new message is made before the old one is freed. The "%s" keeps percent signs in the
        // text from being read as formats.
        char* copy = other.m_message ? sqlite3_mprintf("%s", other.m_message) : nullptr;
        sqlite3_free(m_message);
        m_message = copy;
        m_code = other.m_code;
    }
    return *this;
}

CSQLiteException::~CSQLiteException()
{
    sqlite3_free(m_message);
}

const char* CSQLiteException::GetErrorCodeName(int code)
{
    static const char* const kNames[] = {
        "SQLITE_OK",       "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
        "SQLITE_BUSY",     "SQLITE_LOCKED",    "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
        "SQLITE_IOERR",    "SQLITE_CORRUPT",   "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
        "SQLITE_PROTOCOL", "SQLITE_EMPTY",     "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
        "SQLITE_RANGE",
    };
    // The code is the index, so the table's order is fixed: 5 gives SQLITE_BUSY, while 26 lies
    // past the end and becomes UNKNOWN_ERROR.
    if (code >= 0 && code < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return kNames[code];
    switch (code) {
    case 100: return "SQLITE_ROW";
    case 101: return "SQLITE_DONE";
    case SQLITEWRAP_ERROR: return "SQLITEWRAP_ERROR";
    default: return "UNKNOWN_ERROR";
    }
}

// The text belongs to SQLite and later calls on db may change it: copy it before closing db, as
// the CSQLiteException constructor does.
const char* SQLiteErrorText(sqlite3* db)
{
    const char* text = db ? sqlite3_errmsg(db) : nullptr;
    return text ? text : "";
}
