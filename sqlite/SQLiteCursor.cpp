/*
 * Walks a query's rows through a statement that CSQLiteDatabase::ExecuteQuery has already stepped
 * once, so the first row can be read before any MoveNext. atEnd carries the outcome of that first
 * step and MoveNext keeps it up to date. A null m_stmt marks a cursor that is empty, finalized or
 * has given its statement away; CheckHandle turns reads from it into exceptions.
 */
#include "sqlite/SQLiteCursor.h"

#include <sqlite3.h>
#include <cstring>

#include "sqlite/SQLiteException.h"

CSQLiteCursor::CSQLiteCursor()
    : m_db(nullptr), m_stmt(nullptr), m_atEnd(true), m_columns(0), m_ownsStatement(false)
{
}

CSQLiteCursor::CSQLiteCursor(sqlite3* db, sqlite3_stmt* stmt, bool atEnd, bool ownsStatement)
    : m_db(db),
      m_stmt(stmt),
      m_atEnd(atEnd),
      m_columns(stmt ? sqlite3_column_count(stmt) : 0),
      m_ownsStatement(ownsStatement)
{
}

CSQLiteCursor::CSQLiteCursor(CSQLiteCursor& other) : CSQLiteCursor()
{
    TakeOver(other);
}

CSQLiteCursor::CSQLiteCursor(CSQLiteCursor&& other) : CSQLiteCursor()
{
    TakeOver(other);
}

CSQLiteCursor& CSQLiteCursor::operator=(CSQLiteCursor& other)
{
    if (this != &other) {
        try {
            // The statement held so far must go before TakeOver overwrites m_stmt, or it would
            // leak. An error reported here belongs to the old query and does not stop the
            // assignment.
            Finalize();
        } catch (...) {
        }
        TakeOver(other);
    }
    return *this;
}

CSQLiteCursor& CSQLiteCursor::operator=(CSQLiteCursor&& other)
{
    return *this = static_cast<CSQLiteCursor&>(other);
}

CSQLiteCursor::~CSQLiteCursor()
{
    try {
        Finalize();
    } catch (...) {
    }
}

void CSQLiteCursor::TakeOver(CSQLiteCursor& other)
{
    m_db = other.m_db;
    m_stmt = other.m_stmt;
    m_atEnd = other.m_atEnd;
    m_columns = other.m_columns;
    m_ownsStatement = other.m_ownsStatement;
    // Without a statement, Finalize on other does nothing, so ownership ends up in one place.
    other.m_stmt = nullptr;
}

bool CSQLiteCursor::AtEnd()
{
    CheckHandle();
    return m_atEnd;
}

void CSQLiteCursor::MoveNext()
{
    CheckHandle();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE) {
        m_atEnd = true;
        return;
    }
    if (rc == SQLITE_ROW)
        return;
    // Finalizing returns the failed step's code. m_stmt is cleared before the throw, or the
    // destructor could finalize the same statement twice.
    const int code = sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    throw CSQLiteException(code, SQLiteErrorText(m_db));
}

int CSQLiteCursor::GetColumnIndex(const char* name)
{
    CheckHandle();
    if (name) {
        // Case matters and the first match wins: of two columns with one name, the left is found.
        for (int i = 0; i < m_columns; ++i) {
            const char* columnName = sqlite3_column_name(m_stmt, i);
            if (columnName && std::strcmp(columnName, name) == 0)
                return i;
        }
    }
    throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR, "Invalid field name requested");
}

int CSQLiteCursor::GetColumnType(int index)
{
    CheckHandle();
    CheckIndex(index);
    return sqlite3_column_type(m_stmt, index);
}

int CSQLiteCursor::GetIntColumn(int index, int nullValue)
{
    // sqlite3_column_int gives 0 for NULL, so the type is asked first; GetColumnType also checks
    // handle and index.
    if (GetColumnType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int(m_stmt, index);
}

int CSQLiteCursor::GetIntColumn(const char* name, int nullValue)
{
    return GetIntColumn(GetColumnIndex(name), nullValue);
}

const char* CSQLiteCursor::GetTextColumn(int index, const char* nullText)
{
    if (GetColumnType(index) == SQLITE_NULL)
        return nullText;
    return reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
}

const char* CSQLiteCursor::GetTextColumn(const char* name, const char* nullText)
{
    return GetTextColumn(GetColumnIndex(name), nullText);
}

void CSQLiteCursor::Finalize()
{
    if (m_stmt && m_ownsStatement) {
        const int rc = sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        if (rc != SQLITE_OK)
            throw CSQLiteException(rc, SQLiteErrorText(m_db));
    }
}

void CSQLiteCursor::CheckHandle() const
{
    if (!m_stmt)
        throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR, "Null Virtual Machine pointer");
}

void CSQLiteCursor::CheckIndex(int index) const
{
    // With 3 columns, 0 to 2 pass; with none, even 0 exceeds -1 and throws.
    if (index < 0 || index > m_columns - 1)
        throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR, "Invalid field index requested");
}
