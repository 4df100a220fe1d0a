#include "sqlite/SQLiteDatabase.h"

#include <sqlite3.h>

#include "sqlite/SQLiteException.h"

namespace {
const int kDefaultBusyTimeout = 60000;
}  // namespace

CSQLiteDatabase::CSQLiteDatabase() : m_db(nullptr), m_busyTimeout(kDefaultBusyTimeout) {}

CSQLiteDatabase::~CSQLiteDatabase()
{
    Close();
}

void CSQLiteDatabase::Open(const char* fileName)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open(fileName, &db);
    if (rc != SQLITE_OK) {
        // SQLite hands back a handle even on failure; it carries the text.
        CSQLiteException error(rc, SQLiteErrorText(db));
        sqlite3_close(db);
        throw error;
    }
    Close();
    m_db = db;
    sqlite3_busy_timeout(m_db, m_busyTimeout);
}

int CSQLiteDatabase::Close()
{
    if (!m_db)
        return 0;
    // Statements still owned by live cursors or commands keep the handle
    // open ("zombie") until they are finalized, so nothing dangles.
    const int rc = sqlite3_close_v2(m_db);
    m_db = nullptr;
    return rc;
}

void CSQLiteDatabase::SetBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

long long CSQLiteDatabase::GetLastInsertId()
{
    CheckOpen();
    return sqlite3_last_insert_rowid(m_db);
}

int CSQLiteDatabase::ExecuteUpdate(const char* sql)
{
    CheckOpen();
    char* errorText = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &errorText);
    if (rc != SQLITE_OK) {
        CSQLiteException error(rc, errorText ? errorText : SQLiteErrorText(m_db));
        sqlite3_free(errorText);
        throw error;
    }
    return sqlite3_changes(m_db);
}

CSQLiteCursor CSQLiteDatabase::ExecuteQuery(const char* sql)
{
    CheckOpen();
    sqlite3_stmt* stmt = Prepare(sql);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return CSQLiteCursor(m_db, stmt, true, true);
    if (rc == SQLITE_ROW)
        return CSQLiteCursor(m_db, stmt, false, true);
    const int code = sqlite3_finalize(stmt);
    throw CSQLiteException(code, SQLiteErrorText(m_db));
}

CSQLiteCommand CSQLiteDatabase::PrepareCommand(const char* sql)
{
    sqlite3_stmt* stmt = Prepare(sql);
    return CSQLiteCommand(m_db, stmt);
}

sqlite3_stmt* CSQLiteDatabase::Prepare(const char* sql)
{
    CheckOpen();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, &tail);
    if (rc != SQLITE_OK)
        throw CSQLiteException(rc, "");
    if (!stmt) {
        // Only blanks or a comment: there is nothing to run.
        throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR, "Null Virtual Machine pointer");
    }
    // A query or command is one statement. Whatever follows the first one
    // would be dropped without a word, and a value spliced into the text
    // could carry a statement of its own: a second statement is refused.
    if (HoldsAnotherStatement(tail)) {
        sqlite3_finalize(stmt);
        throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR, "More than one statement in the SQL text");
    }
    return stmt;
}

bool CSQLiteDatabase::HoldsAnotherStatement(const char* tail) const
{
    while (tail && *tail) {
        const char ch = *tail;
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == ';') {
            ++tail;
            continue;
        }
        // Comments and anything else: let SQLite say whether a statement
        // starts here (it compiles to no statement for a lone comment).
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, tail, -1, &next, &rest);
        if (rc != SQLITE_OK || next) {
            sqlite3_finalize(next);
            return true;
        }
        if (!rest || rest == tail)
            return false;
        tail = rest;
    }
    return false;
}

void CSQLiteDatabase::CheckOpen() const
{
    if (!m_db)
        throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR, "Database not open");
}
