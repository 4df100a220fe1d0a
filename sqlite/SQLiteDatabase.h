// CSQLiteDatabase: one SQLite connection.
//
// Every failure is thrown as CSQLiteException. Cursors and commands share
// the connection handle but never close it; only this object does.
#pragma once

#include "sqlite/SQLiteCommand.h"
#include "sqlite/SQLiteCursor.h"
#include "sqlite/SQLiteException.h"

struct sqlite3;
struct sqlite3_stmt;

class CSQLiteDatabase {
public:
    CSQLiteDatabase();
    virtual ~CSQLiteDatabase();

    // Opens (SQLite creates a missing file) and applies the busy time-out.
    void Open(const char* fileName);
    // Returns SQLite's result; 0 when nothing was open. Never throws.
    int Close();
    bool IsOpen() const { return m_db != nullptr; }

    void SetBusyTimeout(int milliseconds);
    int GetBusyTimeout() const { return m_busyTimeout; }
    long long GetLastInsertId();

    // Runs one or more statements; returns the rows the last one changed.
    int ExecuteUpdate(const char* sql);
    // Compiles the statement and steps once. The text must hold one
    // statement (a trailing ";", blanks and comments are allowed); a text
    // with a second statement throws SQLITEWRAP_ERROR and runs nothing.
    CSQLiteCursor ExecuteQuery(const char* sql);
    // One statement, as ExecuteQuery.
    CSQLiteCommand PrepareCommand(const char* sql);

    sqlite3* GetHandle() const { return m_db; }

private:
    CSQLiteDatabase(const CSQLiteDatabase&) = delete;
    CSQLiteDatabase& operator=(const CSQLiteDatabase&) = delete;

    sqlite3_stmt* Prepare(const char* sql);
    bool HoldsAnotherStatement(const char* tail) const;
    void CheckOpen() const;

    sqlite3* m_db;
    int m_busyTimeout;
};
