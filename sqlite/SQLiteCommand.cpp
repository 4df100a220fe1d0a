/*
 * Wraps one prepared statement: bind values, run it with ExecuteUpdate, then bind again for
 * another run. Moving or assigning hands the statement over, so one object at a time holds it and
 * finalizes it when destroyed or assigned over. SQLite failures are thrown as CSQLiteException,
 * except during destruction and assignment, where they are dropped.
 */
#include "sqlite/SQLiteCommand.h"

#include <sqlite3.h>

#include "sqlite/SQLiteException.h"

CSQLiteCommand::CSQLiteCommand() : m_db(nullptr), m_stmt(nullptr) {}

CSQLiteCommand::CSQLiteCommand(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}

CSQLiteCommand::CSQLiteCommand(CSQLiteCommand&& other) : CSQLiteCommand()
{
    TakeOver(other);
}

// Assignment moves even from a named object: the source is left without its statement.
CSQLiteCommand& CSQLiteCommand::operator=(CSQLiteCommand& other)
{
    if (this != &other) {
        // A statement we already hold would otherwise leak.
        try {
            Finalize();
        } catch (...) {
        }
        TakeOver(other);
    }
    return *this;
}

CSQLiteCommand& CSQLiteCommand::operator=(CSQLiteCommand&& other)
{
    return *this = static_cast<CSQLiteCommand&>(other);
}

CSQLiteCommand::~CSQLiteCommand()
{
    try {
        Finalize();
    } catch (...) {
    }
}

void CSQLiteCommand::TakeOver(CSQLiteCommand& other)
{
    m_db = other.m_db;
    m_stmt = other.m_stmt;
    other.m_stmt = nullptr;
}

void CSQLiteCommand::Bind(int param, const char* text)
{
    CheckHandle();
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go after the call.
    const int rc = sqlite3_bind_text(m_stmt, param, text, -1, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw CSQLiteException(rc, "Error binding string param");
}

void CSQLiteCommand::Bind(int param, int value)
{
    CheckHandle();
    const int rc = sqlite3_bind_int(m_stmt, param, value);
    if (rc != SQLITE_OK)
        throw CSQLiteException(rc, "Error binding int param");
}

int CSQLiteCommand::ExecuteUpdate()
{
    if (!m_db)
        throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR, "Database not open");
    CheckHandle();
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE) {
        // A statement that yields a row also lands here: the reset then returns SQLITE_OK and
        // SQLITE_ROW is thrown as the code.
        const int code = sqlite3_reset(m_stmt);
        throw CSQLiteException(code != SQLITE_OK ? code : rc, SQLiteErrorText(m_db));
    }
    const int changes = sqlite3_changes(m_db);
    Reset();
    return changes;
}

void CSQLiteCommand::Reset()
{
    if (!m_stmt)
        return;
    const int rc = sqlite3_reset(m_stmt);
    if (rc != SQLITE_OK)
        throw CSQLiteException(rc, SQLiteErrorText(m_db));
}

void CSQLiteCommand::Finalize()
{
    if (!m_stmt)
        return;
    const int rc = sqlite3_finalize(m_stmt);
    // Cleared before the throw, so the destructor does not finalize the same statement twice.
    m_stmt = nullptr;
    if (rc != SQLITE_OK)
        throw CSQLiteException(rc, SQLiteErrorText(m_db));
}

void CSQLiteCommand::CheckHandle() const
{
    if (!m_stmt)
        throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR, "Null Virtual Machine pointer");
}
