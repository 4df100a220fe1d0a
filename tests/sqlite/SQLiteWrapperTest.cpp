// The SQLite wrapper: error texts and codes, statement ownership, NULLs and
// a closed database. Runs on an in-memory database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "sqlite/SQLiteDatabase.h"

namespace {

// Runs fn and returns the exception it threw; fails the test when none.
template <typename Fn>
CSQLiteException Thrown(Fn fn)
{
    try {
        fn();
    } catch (const CSQLiteException& e) {
        // The handler's object dies when this block ends, so the caller gets a copy. That only
        // works because a copy carries its own text, which CopiesOwnTheirMessage checks.
        return e;
    }
    // ADD_FAILURE marks the test failed but lets it run on, since gtest's fatal macros can't be
    // used in a function that returns a value. The odd code -12345 then fails the caller's own
    // comparisons too.
    ADD_FAILURE() << "no exception";
    return CSQLiteException(-12345, "none");
}

// Building a std::string from a null pointer is undefined, so a missing message becomes a readable
// mismatch instead.
std::string Message(const CSQLiteException& e) { return e.GetErrorMessage() ? e.GetErrorMessage() : "(null)"; }

int LiveStatements(sqlite3* db)
{
    int n = 0;
    // Passing null asks SQLite for the connection's first prepared statement, and null comes back
    // after the last. The count therefore comes from SQLite itself, not from the wrapper's
    // bookkeeping.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        ++n;
    return n;
}

class SQLiteWrapper : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gtest builds a new fixture for each test and an in-memory database belongs to its
        // connection, so no test sees another's rows.
        db.Open(":memory:");
        // ExecuteUpdate accepts several statements in one text, unlike ExecuteQuery and
        // PrepareCommand. The rows get ids 1, 2 and 3; row 2 is NULL in both name and n, which the
        // cursor test relies on.
        db.ExecuteUpdate("create table T(id INTEGER PRIMARY KEY, name text, n int);"
                         "insert into T(name, n) values('one', 1);"
                         "insert into T(name, n) values(NULL, NULL);"
                         "insert into T(name, n) values('three', 3);");
    }
    // A test's local cursors and commands are destroyed before this member, so they normally
    // finalize while the database is still open.
    CSQLiteDatabase db;
};

TEST(SQLiteException, CodeNames)
{
    // The unknown cases sit beside known codes: 26 just past SQLITE_RANGE, 999 just below the
    // wrapper's own 1000, and -1 below zero.
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "SQLITE_OK"},        {1, "SQLITE_ERROR"},     {5, "SQLITE_BUSY"},      {14, "SQLITE_CANTOPEN"},
        {19, "SQLITE_CONSTRAINT"}, {25, "SQLITE_RANGE"},  {26, "UNKNOWN_ERROR"},   {100, "SQLITE_ROW"},
        {101, "SQLITE_DONE"},    {1000, "SQLITEWRAP_ERROR"}, {-1, "UNKNOWN_ERROR"}, {999, "UNKNOWN_ERROR"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CSQLiteException::GetErrorCodeName(c.code), c.name) << c.code;
}

TEST(SQLiteException, CopiesOwnTheirMessage)
{
    CSQLiteException* original = new CSQLiteException(5, "database is locked");
    CSQLiteException copy(*original);
    delete original;  // the copy's text must not go with it
    EXPECT_EQ(copy.GetErrorCode(), 5);
    EXPECT_EQ(Message(copy), "SQLITE_BUSY[5]: database is locked");
    CSQLiteException assigned(1, "x");
    // The target already holds a text of its own, which the assignment replaces. The finished
    // message is carried over, so the "SQLITE_BUSY[5]: " prefix appears once, not twice.
    assigned = copy;
    EXPECT_EQ(Message(assigned), "SQLITE_BUSY[5]: database is locked");
}

TEST(SQLiteDatabaseClosed, EveryOperationSaysSo)
{
    CSQLiteDatabase closed;
    // Closing a database that was never opened is no error: it returns 0, while the operations
    // below throw.
    EXPECT_EQ(closed.Close(), 0);
    const std::string expected = "SQLITEWRAP_ERROR[1000]: Database not open";
    CSQLiteException errors[] = {
        Thrown([&] { closed.ExecuteUpdate("select 1"); }),
        Thrown([&] { closed.ExecuteQuery("select 1"); }),
        Thrown([&] { closed.PrepareCommand("select 1"); }),
        Thrown([&] { closed.GetLastInsertId(); }),
    };
    for (const auto& e : errors) {
        EXPECT_EQ(e.GetErrorCode(), 1000);
        EXPECT_EQ(Message(e), expected);
    }
}

TEST(SQLiteDatabaseClosed, OpenFailureCarriesSQLiteText)
{
    CSQLiteDatabase db;
    // SQLite creates a missing file but not a missing folder, so this open must fail. The object
    // has to count as closed afterwards.
    CSQLiteException e = Thrown([&] { db.Open("/nonexistent-folder/x/y.db"); });
    EXPECT_EQ(e.GetErrorCode(), SQLITE_CANTOPEN);
    EXPECT_EQ(Message(e), "SQLITE_CANTOPEN[14]: unable to open database file");
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SQLiteWrapper, ErrorTexts)
{
    // sqlite3_exec's own text, in the "NAME[code]: text" form.
    CSQLiteException syntax = Thrown([&] { db.ExecuteUpdate("selec 1"); });
    EXPECT_EQ(syntax.GetErrorCode(), 1);
    EXPECT_EQ(Message(syntax), "SQLITE_ERROR[1]: near \"selec\": syntax error");

    // A failed compile carries the code and no text.
    CSQLiteException compile = Thrown([&] { db.ExecuteQuery("select * from Missing"); });
    EXPECT_EQ(Message(compile), "SQLITE_ERROR[1]: ");

    // A default-constructed cursor has no statement. Asking it for its end throws; it doesn't pass
    // for an empty result.
    CSQLiteCursor empty;
    CSQLiteException noStatement = Thrown([&] { empty.AtEnd(); });
    EXPECT_EQ(Message(noStatement), "SQLITEWRAP_ERROR[1000]: Null Virtual Machine pointer");

    // Two columns make 0 and 1 the valid indexes, so 2 and -1 test both edges.
    CSQLiteCursor rows = db.ExecuteQuery("select id, name from T order by id");
    EXPECT_EQ(Message(Thrown([&] { rows.GetIntColumn(2); })), "SQLITEWRAP_ERROR[1000]: Invalid field index requested");
    EXPECT_EQ(Message(Thrown([&] { rows.GetIntColumn(-1); })), "SQLITEWRAP_ERROR[1000]: Invalid field index requested");
    // Field names are matched case-sensitively here, although SQL itself ignores case in column
    // names.
    EXPECT_EQ(Message(Thrown([&] { rows.GetIntColumn("ID"); })), "SQLITEWRAP_ERROR[1000]: Invalid field name requested");
    EXPECT_EQ(Message(Thrown([&] { rows.GetTextColumn(static_cast<const char*>(nullptr)); })),
              "SQLITEWRAP_ERROR[1000]: Invalid field name requested");

    // SQLite numbers parameters from 1, so with a single "?" both 2 and 0 are out of range. The
    // text also names the type being bound, int or string.
    CSQLiteCommand command = db.PrepareCommand("insert into T(name) values(?)");
    CSQLiteException range = Thrown([&] { command.Bind(2, 7); });
    EXPECT_EQ(Message(range), "SQLITE_RANGE[25]: Error binding int param");
    EXPECT_EQ(Message(Thrown([&] { command.Bind(0, "x"); })), "SQLITE_RANGE[25]: Error binding string param");
}

TEST_F(SQLiteWrapper, CursorWalksRowsAndNulls)
{
    CSQLiteCursor rows = db.ExecuteQuery("select id, name, n from T order by id");
    EXPECT_EQ(rows.NumFields(), 3);
    // The cursor already stands on the first row after ExecuteQuery, without a MoveNext. Its name
    // is 'one', hence the text type.
    EXPECT_EQ(rows.GetColumnType(1), SQLITE_TEXT);
    std::string seen;
    while (!rows.AtEnd()) {
        // The second argument is what a NULL column yields, so row 2 adds "2:<null>:-7;". The id
        // is read by name and n by index.
        seen += std::to_string(rows.GetIntColumn("id")) + ":" + rows.GetTextColumn("name", "<null>") + ":" +
                std::to_string(rows.GetIntColumn(2, -7)) + ";";
        rows.MoveNext();
    }
    EXPECT_EQ(seen, "1:one:1;2:<null>:-7;3:three:3;");

    CSQLiteCursor none = db.ExecuteQuery("select * from T where id = 99");
    EXPECT_TRUE(none.AtEnd());
}

TEST_F(SQLiteWrapper, StatementFinalizedExactlyOnce)
{
    sqlite3* handle = db.GetHandle();
    {
        CSQLiteCursor a = db.ExecuteQuery("select * from T");
        EXPECT_EQ(LiveStatements(handle), 1);
        // Copying moves the statement, leaving the source empty: a throws from here on, while b
        // continues on the row a had reached.
        CSQLiteCursor b(a);  // takes the statement over
        EXPECT_EQ(Message(Thrown([&] { a.AtEnd(); })), "SQLITEWRAP_ERROR[1000]: Null Virtual Machine pointer");
        EXPECT_FALSE(b.AtEnd());
        CSQLiteCursor c = db.ExecuteQuery("select 1");
        EXPECT_EQ(LiveStatements(handle), 2);
        // Two statements become one: the "select 1" statement is finalized before c takes b's.
        // Were it merely overwritten, the count would stay at 2.
        c = b;  // c's own statement goes, b's moves in
        EXPECT_EQ(LiveStatements(handle), 1);
        EXPECT_EQ(c.GetIntColumn(0), 1);
        c = c;  // assigning to itself keeps the statement
        EXPECT_EQ(LiveStatements(handle), 1);
    }
    // Three destructors have run but only c still owned a statement, so it was finalized once.
    EXPECT_EQ(LiveStatements(handle), 0);

    {
        CSQLiteCommand first = db.PrepareCommand("select 1");
        CSQLiteCommand second;
        second = first;
        CSQLiteCommand third = db.PrepareCommand("select 2");
        // The same rule for commands: the one statement of first has passed through second to
        // third, and "select 2" is gone.
        third = second;  // no statement may leak
        EXPECT_EQ(LiveStatements(handle), 1);
    }
    EXPECT_EQ(LiveStatements(handle), 0);
}

TEST_F(SQLiteWrapper, BoundQueryTakesOutsideTextAsAValue)
{
    sqlite3* handle = db.GetHandle();
    {
        CSQLiteCommand query = db.PrepareCommand("select id from T where name=?");
        // Quotes and SQL in the value are compared, never run.
        query.Bind(1, "x' or '1'='1");
        // Running the query hands the statement from the command to the cursor, so a command can
        // be queried once and must then be prepared anew.
        CSQLiteCursor none = query.ExecuteQuery();
        EXPECT_TRUE(none.AtEnd());
        // The cursor owns the statement; the spent command holds none.
        EXPECT_EQ(LiveStatements(handle), 1);
        EXPECT_EQ(Message(Thrown([&] { query.ExecuteQuery(); })),
                  "SQLITEWRAP_ERROR[1000]: Null Virtual Machine pointer");
    }
    EXPECT_EQ(LiveStatements(handle), 0);
    CSQLiteCommand query = db.PrepareCommand("select id from T where name=?");
    query.Bind(1, "three");
    CSQLiteCursor row = query.ExecuteQuery();
    ASSERT_FALSE(row.AtEnd());
    EXPECT_EQ(row.GetIntColumn(0), 3);
    row.MoveNext();
    EXPECT_TRUE(row.AtEnd());
}

TEST_F(SQLiteWrapper, CommandKeepsBindingsAndSurvivesFailure)
{
    db.ExecuteUpdate("create table U(k text unique, v int)");
    CSQLiteCommand insert = db.PrepareCommand("insert into U(k, v) values(?, ?)");
    insert.Bind(1, "a");
    insert.Bind(2, 1);
    // The result is the number of rows changed.
    EXPECT_EQ(insert.ExecuteUpdate(), 1);
    // The id comes from the latest insert, into U; the fixture's inserts into T had reached 3.
    EXPECT_EQ(db.GetLastInsertId(), 1);

    // Same bindings again: the unique key refuses, the command stays usable.
    CSQLiteException dup = Thrown([&] { insert.ExecuteUpdate(); });
    EXPECT_EQ(dup.GetErrorCode(), SQLITE_CONSTRAINT);
    EXPECT_EQ(Message(dup), "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: U.k");

    // SQLite refuses to bind to a statement that is still mid-run, so this also shows that the
    // failed run was reset.
    insert.Bind(1, "b");  // v keeps its binding of 1
    EXPECT_EQ(insert.ExecuteUpdate(), 1);
    // The aggregate folds the table into one row: "a" with 1 and "b" with 1 give "a1,b1", so the
    // refused insert left nothing behind.
    CSQLiteCursor rows = db.ExecuteQuery("select group_concat(k || v, ',') from U");
    EXPECT_STREQ(rows.GetTextColumn(0), "a1,b1");

    EXPECT_EQ(db.ExecuteUpdate("update U set v = 5"), 2);
}

TEST_F(SQLiteWrapper, CloseWithLiveCursorIsSafe)
{
    CSQLiteCursor rows = db.ExecuteQuery("select * from T");
    // The cursor's statement is still live here, yet Close must report success and not
    // SQLITE_BUSY.
    EXPECT_EQ(db.Close(), SQLITE_OK);
    EXPECT_FALSE(db.IsOpen());
    // The cursor still finalizes its statement without touching freed memory.
}

}  // namespace

namespace {

// A query or a command is one statement: a text that carries a second one
// (as a value spliced into SQL may) is refused and runs nothing, while a
// trailing separator, blanks or a comment are no second statement.
TEST_F(SQLiteWrapper, OneStatementPerQueryOrCommand)
{
    // The temporary cursor dies at the end of this statement, so it doesn't count among the live
    // ones below. The value is 3.
    const int before = db.ExecuteQuery("select count(*) from T").GetIntColumn(0);
    for (const char* sql : {"select 1; delete from T", "update T set n=7; delete from T",
                            "insert into T(name) values('x');drop table T"}) {
        SCOPED_TRACE(sql);
        const CSQLiteException e = Thrown([&] { db.ExecuteQuery(sql); });
        EXPECT_EQ(e.GetErrorCode(), CSQLiteException::SQLITEWRAP_ERROR);
        EXPECT_EQ(Thrown([&] { db.PrepareCommand(sql); }).GetErrorCode(), CSQLiteException::SQLITEWRAP_ERROR);
        EXPECT_EQ(db.ExecuteQuery("select count(*) from T").GetIntColumn(0), before);
        // No row with n=7 means the leading update didn't run either: the text is refused before
        // its first statement executes.
        EXPECT_EQ(db.ExecuteQuery("select count(*) from T where n=7").GetIntColumn(0), 0);
        // A statement compiled before the refusal must be finalized too.
        EXPECT_EQ(LiveStatements(db.GetHandle()), 0);
    }
    for (const char* sql : {"select count(*) from T;", "select count(*) from T ;  \n", "select count(*) from T; -- end",
                            "select count(*) from T; /* end */ ;"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(db.ExecuteQuery(sql).GetIntColumn(0), before);
        CSQLiteCommand command = db.PrepareCommand(sql);
        // The command was never run, and its destructor follows this explicit Finalize.
        EXPECT_NO_THROW(command.Finalize());
    }
}

}  // namespace
