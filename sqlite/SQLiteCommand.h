// CSQLiteCommand: one compiled statement with bound parameters, run again
// and again. Assignment moves the statement; the destructor finalizes it.
#pragma once

struct sqlite3;
struct sqlite3_stmt;

class CSQLiteCursor;

class CSQLiteCommand {
public:
    CSQLiteCommand();
    CSQLiteCommand(sqlite3* db, sqlite3_stmt* stmt);
    CSQLiteCommand(CSQLiteCommand&& other);
    CSQLiteCommand& operator=(CSQLiteCommand& other);
    CSQLiteCommand& operator=(CSQLiteCommand&& other);
    CSQLiteCommand(const CSQLiteCommand&) = delete;
    virtual ~CSQLiteCommand();

    // Parameters are numbered from 1. SQLite copies the text.
    void Bind(int param, const char* text);
    void Bind(int param, int value);

    // Runs the statement to its end; returns the rows changed. The bindings
    // stay in place for the next run.
    int ExecuteUpdate();
    // Runs a query with the bound values; the cursor takes the statement
    // over, so the command is spent afterwards.
    CSQLiteCursor ExecuteQuery();
    void Reset();
    void Finalize();

private:
    void TakeOver(CSQLiteCommand& other);
    void CheckHandle() const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};
