// The tab switch's reads under one read transaction, against a second
// connection to the same file (as a worker thread or the screen saver
// holds): the reads see one state, and the lock is gone when the scope
// ends, so the other connection's writers are never shut out for longer.
#include "app/base/FileHelpers.h"
#include "app/library/LibraryReadTransaction.h"
#include "app/library/LibraryTransaction.h"
#include "app/library/SqlText.h"
#include "app/sqlite/SQLiteDatabase.h"
#include "app/sqlite/SQLiteException.h"
#include "tests/library/LibraryTestUtil.h"

namespace {

class LibraryReadTransactionTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_other.Open(JoinPath(m_folder.c_str(), CAlbumDB::kDatabaseFileName));
        // No waiting: a lock left behind shows as a failure at once.
        m_other.SetBusyTimeout(0);
    }
    void TearDown() override
    {
        m_other.Close();
        LibraryTest::TearDown();
    }
    int32_t Categories() { return db().QueryInt("select count(*) from Category"); }
    bool OtherCanWrite()
    {
        try {
            m_other.ExecuteUpdate("Insert into Category(Name,Type,PUID) values('other','L',0)");
            return true;
        } catch (const CSQLiteException&) {
            return false;
        }
    }

    CSQLiteDatabase m_other;
};

TEST_F(LibraryReadTransactionTest, ReadsSeeOneStateAndReleaseTheLockAtTheEnd)
{
    const int32_t before = Categories();
    {
        CLibraryReadTransaction reads(&db());
        EXPECT_EQ(Categories(), before);
        // While the switch reads, another connection cannot commit a
        // change under it...
        EXPECT_FALSE(OtherCanWrite());
        EXPECT_EQ(Categories(), before);
    }
    // ...and can the moment the reads are done.
    EXPECT_TRUE(OtherCanWrite());
    EXPECT_EQ(Categories(), before + 1);
}

TEST_F(LibraryReadTransactionTest, InsideAWriteTransactionItJoinsAndCommitsNothing)
{
    const int32_t before = Categories();
    {
        CLibraryTransaction write(db());
        AddCategory("L", "kept only if the writer commits");
        {
            CLibraryReadTransaction reads(&db());
            EXPECT_EQ(Categories(), before + 1);
        }
        // The write transaction is still open: rolled back on leaving.
    }
    EXPECT_EQ(Categories(), before);
    EXPECT_TRUE(OtherCanWrite());
}

TEST_F(LibraryReadTransactionTest, NoDatabaseDoesNothing)
{
    CLibraryReadTransaction reads(nullptr);
    EXPECT_TRUE(OtherCanWrite());
}

}  // namespace
