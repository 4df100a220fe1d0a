// CSQLiteException: the one error type of the SQLite wrapper, thrown by value.
//
// Holds an SQLite result code (or SQLITEWRAP_ERROR for the wrapper's own
// errors) and a message "NAME[code]: text" allocated with sqlite3_mprintf.
#pragma once

struct sqlite3;

// The connection's last error text, or "" without a connection or a text.
const char* SQLiteErrorText(sqlite3* db);

class CSQLiteException {
public:
    enum { SQLITEWRAP_ERROR = 1000 };

    // Builds the message from the code's name, the code and the text (a null
    // text reads as empty).
    CSQLiteException(int code, const char* text);
    CSQLiteException(const CSQLiteException& other);
    CSQLiteException& operator=(const CSQLiteException& other);
    virtual ~CSQLiteException();

    int GetErrorCode() const { return m_code; }
    // The whole message; may be null when SQLite could not allocate it.
    const char* GetErrorMessage() const { return m_message; }

    // The result-code name SQLite documents for 0..25, 100, 101; the
    // wrapper's own name for 1000; "UNKNOWN_ERROR" otherwise.
    static const char* GetErrorCodeName(int code);

private:
    int m_code;
    char* m_message;
};
