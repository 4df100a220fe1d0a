// The synchronisation queries: rows found by service id and update stamp,
// and the service's albums and photos written into the library.
#include <cstdlib>
#include <set>

#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "library/StoreTransferMark.h"
#include "library/WebPhotoCopy.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using LibrarySynchTest = LibraryTest;

TEST_F(LibrarySynchTest, FindSyncedAlbumComparesStampsExactly)
{
    const int32_t category = AddCategory("O", "web");
    const int32_t album = AddAlbum("O", category, "a");
    db().ExecSQL(SqlText("Update AlbumG Set VLUID=42, LastUpdate='2008-01-02 10:00:00' Where UID=%d", album));
    const struct {
        int32_t serviceId;
        const char* stamp;
        int32_t uid;
        bool changed;
    } cases[] = {
        {43, "2008-01-02 10:00:00", 0, true},
        {42, "2008-01-02 10:00:00", album, false},
        {42, "2008-01-02 10:00:01", album, true},
    };
    for (const auto& c : cases) {
        bool changed = !c.changed;
        EXPECT_EQ(db().FindSyncedAlbum(category, c.serviceId, "O", c.stamp, &changed), c.uid);
        EXPECT_EQ(changed, c.changed) << c.serviceId << " " << c.stamp;
    }
    db().ExecSQL(SqlText("Update AlbumG Set LastUpdate='Stamp' Where UID=%d", album));
    bool changed = false;
    db().FindSyncedAlbum(category, 42, "O", "stamp", &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(db().GetVLUID(album, "AlbumG"), 42);
    EXPECT_EQ(db().GetVLUID(999999, "AlbumG"), -1);
}

TEST_F(LibrarySynchTest, SavedAlbumsAndPhotosCarryTheServicesTextsExactly)
{
    const int32_t category = db().SaveSyncedCategory(5, "Web's", "O");
    EXPECT_EQ(db().SaveSyncedCategory(5, "WEB'S", "O"), category);
    EXPECT_EQ(db().GetCategoryName(category), "Web's");  // a change of case only does not rename
    EXPECT_EQ(db().SaveSyncedCategory(5, "Renamed", "O"), category);
    EXPECT_EQ(db().GetCategoryName(category), "Renamed");

    const CTestAttributes album{{"UID", "70"},   {"Name", "O'Neil \"best\""}, {"Notes", "n'1"},
                                {"Date", "2007-06-01"}, {"Place", "Xi'an"}, {"LastUpdate", "s1"},
                                {"Keywords", "a b"},    {"Persons", "p"}};
    int32_t first = 0;
    db().SaveSyncedAlbum(album, &first, "O", category);
    EXPECT_GT(first, 0);
    EXPECT_EQ(db().GetCategoryDUID(category), first);
    int32_t second = 0;
    const CTestAttributes another{{"UID", "71"}, {"Name", "x"}, {"LastUpdate", "s"}};
    db().SaveSyncedAlbum(another, &second, "O", category);
    EXPECT_EQ(db().GetCategoryDUID(category), first);  // a default is kept
    EXPECT_EQ(db().GetAlbumName(first, false), "O'Neil \"best\"");
    EXPECT_EQ(db().GetKeywords(first, CAlbumDB::LinkOwner::Album), "a;b");
    bool changed = true;
    EXPECT_EQ(db().FindSyncedAlbum(category, 70, "O", "s1", &changed), first);
    EXPECT_FALSE(changed);

    const CTestAttributes photo{{"UID", "900"}, {"Name", "It's"}, {"W", "640"}, {"H", "480"},
                                {"LastUpdate", "p1"}, {"Keywords", "k"}};
    const int32_t uid = db().SaveSyncedPhoto(photo, "O", first, 1);
    EXPECT_EQ(db().QueryString(SqlText("Select Synching From Photo Where UID=%d", uid)), "");
    EXPECT_EQ(db().SaveSyncedPhoto(photo, "O", first, 1), uid);
    EXPECT_EQ(db().QueryString(SqlText("Select Synching||Name||Width From Photo Where UID=%d", uid)), "NIt's640");
    EXPECT_EQ(db().GetKeywords(uid, CAlbumDB::LinkOwner::Photo), "k");
    bool info = false, file = false;
    db().ExecSQL(SqlText("Update Photo Set LastUpdateF='f1' Where UID=%d", uid));
    EXPECT_EQ(db().FindSyncedPhoto(first, 900, "O", "p1", "f2", &info, &file), uid);
    EXPECT_FALSE(info);
    EXPECT_TRUE(file);
    info = file = true;
    EXPECT_EQ(db().FindSyncedPhoto(first, 901, "O", "p1", "f1", &info, &file), 0);
    EXPECT_TRUE(info && file);
    EXPECT_EQ(db().GetPhotoUIDByVLUID(900, first, "O"), uid);
}

TEST_F(LibrarySynchTest, FriendsAlbumsGetNoKeywordOrPersonRows)
{
    const int32_t category = db().SaveSyncedCategory(6, "friend", "F");
    int32_t album = 0;
    db().SaveSyncedAlbum(CTestAttributes{{"UID", "80"}, {"Name", "f"}, {"Keywords", "a"}, {"Persons", "b"}}, &album,
                         "F", category);
    db().SaveSyncedPhoto(CTestAttributes{{"UID", "81"}, {"W", "1"}, {"H", "1"}, {"Keywords", "a"}}, "F", album, 1);
    EXPECT_EQ(db().QueryInt("Select count(*) From AlbumKeyword"), 0);
    EXPECT_EQ(db().QueryInt("Select count(*) From PhotoKeyword"), 0);
    EXPECT_EQ(db().QueryInt("Select count(*) From AlbumPerson"), 0);
}

TEST_F(LibrarySynchTest, ServiceNumbersThatAreNotNumbersWriteNothing)
{
    const int32_t category = db().SaveSyncedCategory(7, "c", "O");
    const char* const bad[] = {"", "12a", "1,2", "0); delete from Photo; --", "99999999999"};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        int32_t album = 0;
        EXPECT_THROW(db().SaveSyncedAlbum(CTestAttributes{{"UID", value}, {"Name", "n"}}, &album, "O", category),
                     CSQLiteException);
        EXPECT_EQ(album, 0);
        EXPECT_THROW(db().SaveSyncedPhoto(CTestAttributes{{"UID", "1"}, {"W", value}, {"H", "1"}}, "O", 1, 1),
                     CSQLiteException);
        EXPECT_THROW(db().SaveSyncedPhoto(CTestAttributes{{"UID", "1"}, {"W", "1"}, {"H", value}}, "O", 1, 1),
                     CSQLiteException);
    }
    EXPECT_EQ(db().QueryInt("Select count(*) From AlbumG"), 0);
    EXPECT_EQ(db().QueryInt("Select count(*) From Photo"), 0);
}

// A service id names a row on the service: 0 means "never uploaded" and -1
// reads back as "no row", so neither (nor any id below) may be stored; nor
// may a negative width or height. Nothing is written for them.
TEST_F(LibrarySynchTest, ServiceIdsBelowOneAndNegativeSizesWriteNothing)
{
    const int32_t category = db().SaveSyncedCategory(7, "c", "O");
    const int32_t rows = db().QueryInt("Select (Select count(*) From Category) + (Select count(*) From AlbumG)"
                                       " + (Select count(*) From Photo)");
    for (const char* id : {"0", "-1", "-2147483648"}) {
        SCOPED_TRACE(id);
        int32_t album = 0;
        EXPECT_THROW(db().SaveSyncedAlbum(CTestAttributes{{"UID", id}, {"Name", "n"}}, &album, "O", category),
                     CSQLiteException);
        EXPECT_EQ(album, 0);
        EXPECT_THROW(db().SaveSyncedPhoto(CTestAttributes{{"UID", id}, {"W", "1"}, {"H", "1"}}, "O", 1, 1),
                     CSQLiteException);
        const CTestAttributes received{{"Type", "A"}, {"Name", "x"}, {"UID", id}};
        EXPECT_THROW(db().InsertReceivedPhoto(received, 1, 1, 1, 1), CSQLiteException);
        const int32_t number = std::atoi(id);
        bool created = false;
        EXPECT_THROW(db().SaveSyncedCategory(number, "c", "O"), CSQLiteException);
        EXPECT_THROW(db().GetOrAddCategoryByVLUID(&created, "A", "c", number, true), CSQLiteException);
        EXPECT_THROW(db().GetOrAddAlbumByVLUID(&created, "A", "a", number, category, 0, true), CSQLiteException);
    }
    for (const auto& size : {std::make_pair("-1", "1"), std::make_pair("1", "-1"), std::make_pair("-5", "-5")}) {
        EXPECT_THROW(
            db().SaveSyncedPhoto(CTestAttributes{{"UID", "5"}, {"W", size.first}, {"H", size.second}}, "O", 1, 1),
            CSQLiteException);
    }
    EXPECT_EQ(db().QueryInt("Select (Select count(*) From Category) + (Select count(*) From AlbumG)"
                            " + (Select count(*) From Photo)"),
              rows);
    // Zero sizes are "not known yet", as the service sends for a new file.
    EXPECT_GT(db().SaveSyncedPhoto(CTestAttributes{{"UID", "5"}, {"W", "0"}, {"H", "0"}}, "O", 1, 1), 0);
}

// A transfer cut off by a kill: the next start finds its mark and settles
// what it left; without a mark nothing is touched.
TEST_F(LibrarySynchTest, AnInterruptedTransferIsSettledAtTheNextStart)
{
    const int32_t category = AddCategory("O", "web");
    const int32_t album = AddAlbum("O", category, "a");
    const int32_t kept = AddPhoto("O", album, "kept");
    const int32_t arrived = AddPhoto("O", album, "arrived");
    const int32_t missing = AddPhoto("O", album, "missing");
    const CString root = db().GetDataFolder();
    // As a download leaves it when killed: a new row whose picture never
    // came (file and thumbnail removed), marks, a cover on that row, a
    // count one short, a half-made picture and thumbnail beside their
    // places, and a file of no row.
    RemoveStoreFile(StorePhotoFile(root, "O", album, missing, true));
    RemoveStoreFile(StorePhotoThumb(root, "O", album, missing));
    db().ExecSQL(SqlText("Update Photo Set Synching='' Where UID=%d", missing));
    db().ExecSQL("Update Photo Set Synching='Y' Where Type='O' and Synching='N'");
    db().ExecSQL("Update AlbumG Set Synching='Y' Where Type='O'");
    db().ExecSQL(SqlText("Update AlbumG Set DUID=%d, Photos=2 Where UID=%d", missing, album));
    const CString halfPicture = StorePhotoFile(root, "O", album, arrived, true) + ".jpg";
    const CString halfThumb = StorePhotoThumb(root, "O", album, arrived) + ".jpg";
    const CString stray = StorePhotoFile(root, "O", album, 999, true);
    const CString notOurs = StoreAlbumFolder(root, "O", album) + "\\notes.txt";
    for (const CString& path : {halfPicture, halfThumb, stray, notOurs})
        WriteFile(path, "x");

    // No mark: a transfer that ended (or never began) is not undone.
    EXPECT_TRUE(RecoverInterruptedTransfers(db()));
    EXPECT_TRUE(Exists(stray));
    EXPECT_EQ(1, db().QueryInt(SqlText("Select count(*) From Photo Where UID=%d", missing)));

    // A transfer under way has its mark; one that ended has removed it.
    const CString markL = root + "\\WebTransfer-L.mark", markO = root + "\\WebTransfer-O.mark";
    {
        CStoreTransferMark mark(db(), "L");
        EXPECT_TRUE(Exists(markL));
    }
    EXPECT_FALSE(Exists(markL));
    // A kill: the mark stays. An upload's mark also names the local
    // album, where a re-encoded copy was on its way.
    const int32_t local = AddAlbum("L", AddCategory("L", "mine"), "local");
    const int32_t source = AddPhoto("L", local, "source");
    const CString localFolder = StoreAlbumFolder(root, "L", local);
    const CString localCopy = StorePhotoFile(root, "L", local, source, true) + ".jpg";
    const CString localNotACopy = localFolder + "\\12.jpg.txt";
    WriteFile(localCopy, "x");
    WriteFile(localNotACopy, "x");
    WriteFile(markO, std::string("O\n") + (const char*)localFolder + "\n");
    EXPECT_TRUE(RecoverInterruptedTransfers(db()));
    EXPECT_EQ(0, db().QueryInt(SqlText("Select count(*) From Photo Where UID=%d", missing)));
    EXPECT_EQ(2, db().GetAlbumPhotoCount(album, "O"));
    EXPECT_EQ(0, db().QueryInt("Select count(*) From Photo Where Type='O' and Synching<>'N'"));
    EXPECT_EQ(0, db().QueryInt("Select count(*) From AlbumG Where Type='O' and Synching<>'N'"));
    EXPECT_EQ(kept, db().GetAlbumDUID(album, false));
    for (const CString& path : {halfPicture, halfThumb, stray})
        EXPECT_FALSE(Exists(path)) << (const char*)path;
    EXPECT_TRUE(Exists(notOurs));
    RemoveStoreFile(notOurs);
    EXPECT_FALSE(Exists(localCopy));
    EXPECT_TRUE(Exists(localNotACopy));
    RemoveStoreFile(localNotACopy);
    EXPECT_TRUE(Exists(StorePhotoFile(root, "L", local, source, true)));
    EXPECT_TRUE(Exists(StorePhotoFile(root, "O", album, arrived, true)));
    ExpectConsistent();
    // Settled once: the mark is gone and a second start changes nothing.
    EXPECT_FALSE(Exists(markO));
    WriteFile(stray, "x");
    EXPECT_TRUE(RecoverInterruptedTransfers(db()));
    EXPECT_TRUE(Exists(stray));
}

// An upload cut off after the service took photos whose copies were not
// filed yet: the next start files each such copy once, under the id the
// service gave, and leaves out what can no longer be filed.
TEST_F(LibrarySynchTest, PhotosTheServiceTookAreFiledAtTheNextStart)
{
    const CString root = db().GetDataFolder();
    const int32_t local = AddAlbum("L", AddCategory("L", "mine"), "local");
    const int32_t taken = AddPhoto("L", local, "taken");
    const int32_t filed = AddPhoto("L", local, "filed");
    const int32_t orphan = AddPhoto("L", local, "orphan");
    const int32_t web = AddAlbum("O", AddCategory("O", "web"), "web");
    const CString markO = root + "\\WebTransfer-O.mark";
    std::string mark;
    {
        CStoreTransferMark upload(db(), "O", StoreAlbumFolder(root, "L", local));
        upload.RecordSentPhoto(filed, local, web, 502, "2026-01-02 03:04:05");
        CString error;
        ASSERT_TRUE(FileWebPhotoCopy(db(), filed, local, web, 502, 1, "2026-01-02 03:04:05", true, &error));
        upload.RecordSentPhoto(taken, local, web, 501, "2026-01-02 03:04:06");
        upload.RecordSentPhoto(orphan, local, web + 100, 503, "");
        mark = ReadTextFile(std::string(markO));
    }
    // The kill left the mark as it was, with a line it cannot read.
    WriteFile(markO, mark + "sent x y\n");

    EXPECT_TRUE(RecoverInterruptedTransfers(db()));
    EXPECT_FALSE(Exists(markO));
    std::set<int> ids;
    for (CSQLiteCursor rows = db().ExecuteQuery("Select VLUID From Photo Where Type='O'"); !rows.AtEnd();
         rows.MoveNext())
        ids.insert(rows.GetIntColumn(0));
    EXPECT_EQ(ids, (std::set<int>{501, 502}));
    const int32_t copy = db().QueryInt("Select UID From Photo Where Type='O' and VLUID=501");
    EXPECT_EQ(taken, db().QueryInt(SqlText("Select SUID From Photo Where UID=%d", copy)));
    EXPECT_EQ("2026-01-02 03:04:06",
              std::string(db().QueryString(SqlText("Select LastUpdate From Photo Where UID=%d", copy))));
    EXPECT_TRUE(Exists(StorePhotoFile(root, "O", web, copy, true)));
    EXPECT_TRUE(Exists(StorePhotoThumb(root, "O", web, copy)));
    EXPECT_EQ(2, db().GetAlbumPhotoCount(web, "O"));
    ExpectConsistent();
}

}  // namespace
