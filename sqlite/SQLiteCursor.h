// CSQLiteCursor: the rows of one SELECT, stepped forward.
//
// A cursor made by CSQLiteDatabase::ExecuteQuery owns its statement and
// finalizes it when destroyed. Copying or assigning a cursor moves the
// statement to the target: exactly one cursor finalizes it.
#pragma once

struct sqlite3;
struct sqlite3_stmt;

class CSQLiteCursor {
public:
    // An empty cursor: no statement, at end, no columns.
    CSQLiteCursor();
    CSQLiteCursor(sqlite3* db, sqlite3_stmt* stmt, bool atEnd, bool ownsStatement);
    CSQLiteCursor(CSQLiteCursor& other);
    CSQLiteCursor(CSQLiteCursor&& other);
    CSQLiteCursor& operator=(CSQLiteCursor& other);
    CSQLiteCursor& operator=(CSQLiteCursor&& other);
    virtual ~CSQLiteCursor();

    bool AtEnd();
    // Steps to the next row; at the last row it sets the end flag.
    void MoveNext();

    int NumFields() const { return m_columns; }
    int GetColumnIndex(const char* name);
    int GetColumnType(int index);

    int GetIntColumn(int index, int nullValue = 0);
    int GetIntColumn(const char* name, int nullValue = 0);
    // The text belongs to SQLite and lives until the next step: copy it.
    const char* GetTextColumn(int index, const char* nullText = "");
    const char* GetTextColumn(const char* name, const char* nullText = "");

    void Finalize();

private:
    void TakeOver(CSQLiteCursor& other);
    void CheckHandle() const;
    void CheckIndex(int index) const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    bool m_atEnd;
    int m_columns;
    bool m_ownsStatement;
};
