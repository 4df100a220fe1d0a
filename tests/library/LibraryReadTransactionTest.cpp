// The tab switch's reads under one read transaction, against a second
// connection to the same file (as a worker thread or the screen saver
// holds): the reads see one state, and the lock is gone when the scope
// ends, so the other connection's writers are never shut out for longer.
#include "base/FileHelpers.h"
#include "library/LibraryReadTransaction.h"
#include "library/LibraryTransaction.h"
#include "library/SqlText.h"
#include "sqlite/SQLiteDatabase.h"
#include "sqlite/SQLiteException.h"
#include "tests/support/LibraryFixture.h"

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

// A write operation that fails inside a read scope leaves nothing of its
// work behind when the scope ends; one that succeeds is kept.
TEST_F(LibraryReadTransactionTest, AWriteInsideItIsKeptWholeOrNotAtAll)
{
    const int32_t category = AddCategory("L", "Kept");
    const int32_t album = AddAlbum("L", category, "Kept");
    const int32_t a = AddPhoto("L", album, "a");
    const int32_t b = AddPhoto("L", album, "b");
    db().SetKeywords(a, "k", CAlbumDB::LinkOwner::Photo, true);
    db().ExecSQL("Create Trigger fail_album_delete Before Delete On AlbumG Begin Select raise(abort,'injected'); End");
    {
        CLibraryReadTransaction reads(&db());
        int32_t c = 0;
        EXPECT_THROW(db().DeleteAlbum(album, &c, "L", true), CSQLiteException);
    }
    EXPECT_EQ(OrderedPhotos("L", album), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(db().GetKeywords(a, CAlbumDB::LinkOwner::Photo), "k");
    ExpectConsistent();

    db().ExecSQL("Drop Trigger fail_album_delete");
    {
        CLibraryReadTransaction reads(&db());
        EXPECT_TRUE(db().DeletePhoto(b, album, "L", true, true));
    }
    EXPECT_EQ(OrderedPhotos("L", album), (std::vector<int32_t>{a}));
    EXPECT_TRUE(OtherCanWrite());
    ExpectConsistent();
}

TEST_F(LibraryReadTransactionTest, NoDatabaseDoesNothing)
{
    CLibraryReadTransaction reads(nullptr);
    EXPECT_TRUE(OtherCanWrite());
}

}  // namespace
