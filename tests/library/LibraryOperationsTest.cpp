// The library operations on a real database and real files: every case
// ends with the whole library consistent (counts, covers, order, files).
#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include "base/FileHelpers.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "library/StoredVideoReplace.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using LibraryOperationsTest = LibraryTest;

// SQLite turns autocommit off between a Begin and its Commit or Rollback, so a 0 here means a
// transaction is still open on this handle.
bool InTransaction(CAlbumDB& db)
{
    return sqlite3_get_autocommit(db.GetDatabase()->GetHandle()) == 0;
}

// Each round builds its own category and album, so the expected numbers start afresh. Photos are
// named by their index in the vector, because their UIDs differ from round to round.
TEST_F(LibraryOperationsTest, PhotoDeletesKeepCountsCoversOrderAndFiles)
{
    struct Case {
        const char* what;
        int deleteIndex;  // of the photos 0..2 (OrderNum 1..3); 0 is the cover
        bool fixCover;
        bool closeGap;
        // With the gap closed, deleting the photo of OrderNum 2 leaves 1 and 3, and the 3 then
        // becomes 2. All three cases therefore end at {1, 2}.
        std::vector<int> remainingOrder;  // OrderNums left, in order
        // An index into the photos as first added, not as left: after photo 0 goes, the repaired
        // cover is the old index 1.
        int coverIndex;                   // -1: cover 0
    };
    const Case cases[] = {
        {"middle photo, gap closed", 1, true, true, {1, 2}, 0},
        {"cover photo, cover repaired", 0, true, true, {1, 2}, 1},
        {"last photo", 2, true, true, {1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t category = AddCategory("L", c.what);
        const int32_t album = AddAlbum("L", category, "Holiday");
        std::vector<int32_t> photos;
        for (const char* name : {"a", "b", "c"})
            photos.push_back(AddPhoto("L", album, name));
        // Gives the photo words of its own, so the check after the delete shows that its keyword
        // links went with the row.
        db().SetKeywords(photos[c.deleteIndex], "sea sun", CAlbumDB::LinkOwner::Photo, true);
        // Both paths are built while the row still exists; the checks after the delete look for
        // files under these same names.
        const CString file = StorePhotoFile(db().GetDataFolder(), "L", album, photos[c.deleteIndex], true);
        const CString thumb = StorePhotoThumb(db().GetDataFolder(), "L", album, photos[c.deleteIndex]);

        EXPECT_TRUE(db().DeletePhoto(photos[c.deleteIndex], album, "L", c.fixCover, c.closeGap));

        EXPECT_FALSE(Exists(file));
        EXPECT_FALSE(Exists(thumb));
        EXPECT_EQ(db().GetKeywords(photos[c.deleteIndex], CAlbumDB::LinkOwner::Photo), "");
        std::vector<int> orders;
        // Reading the numbers in order shows more than the count would: an open gap would give {1,
        // 3}, a double number {1, 1}.
        for (const std::string& o : Column(SqlText("Select OrderNum From Photo Where PUID=%d Order by OrderNum", album)))
            orders.push_back(std::stoi(o));
        EXPECT_EQ(orders, c.remainingOrder);
        // The second argument picks the table: false reads the cover from AlbumG, true from the
        // wallpaper albums.
        EXPECT_EQ(db().GetAlbumDUID(album, false), c.coverIndex < 0 ? 0 : photos[c.coverIndex]);
        EXPECT_FALSE(InTransaction(db()));
        ExpectConsistent();
    }
}

// Empties a wallpaper album one photo at a time. The cover first passes to the photo that is left,
// then drops to 0, which stands for no cover.
TEST_F(LibraryOperationsTest, DeletingTheLastPhotosLeavesCountAndCoverZero)
{
    const int32_t album = AddAlbum("W", AddCategory("W", "Walls"), "Blue");
    const int32_t first = AddPhoto("W", album, "one", false);  // a container (.vlw)
    const int32_t second = AddPhoto("W", album, "two");
    db().DeletePhoto(first, album, "W", true, true);
    EXPECT_EQ(db().GetAlbumDUID(album, true), second);
    db().DeletePhoto(second, album, "W", true, true);
    EXPECT_EQ(db().GetAlbumDUID(album, true), 0);
    EXPECT_EQ(db().GetAlbumPhotoCount(album, "W"), 0);
    // A photo that is already gone changes nothing.
    EXPECT_TRUE(db().DeletePhoto(second, album, "W", true, true));
    // The repeated delete reports success, yet it must not count down again: the album stays at 0
    // and does not reach -1.
    EXPECT_EQ(db().GetAlbumPhotoCount(album, "W"), 0);
    ExpectConsistent();
}

TEST_F(LibraryOperationsTest, VideoDeleteMovesCoverAndKeepsAPhotosKeywordsOfTheSameUID)
{
    // Photos and videos number their UIDs apart, so the first of each is 1.
    const int32_t photo = AddPhoto("L", AddAlbum("L", AddCategory("L", "Local"), "Same"), "p");
    const int32_t album = AddAlbum("V", AddCategory("V", "Clips"), "Party");
    const int32_t first = AddVideo(album, "one", "AVI");
    const int32_t second = AddVideo(album, "two", "Mpg");
    // The case proves something only if the photo and the video share a UID, so it stops here if
    // they do not.
    ASSERT_EQ(photo, first);
    // The same number gets words under two owners. Deleting the video must remove "clip" and leave
    // "shared", which a delete by UID alone would not do.
    db().SetKeywords(first, "shared", CAlbumDB::LinkOwner::Photo, true);
    db().SetKeywords(first, "clip", CAlbumDB::LinkOwner::Video, true);

    db().DeleteVideo(first, album, "V", true, true);

    EXPECT_EQ(db().GetDUID(album, "AlbumV"), second);
    // The second clip had OrderNum 2; closing the gap behind the deleted first one moves it to 1.
    EXPECT_EQ(db().QueryInt(SqlText("Select OrderNum From Video where UID=%d", second)), 1);
    EXPECT_EQ(db().GetKeywords(first, CAlbumDB::LinkOwner::Photo), "shared");
    EXPECT_EQ(db().GetKeywords(first, CAlbumDB::LinkOwner::Video), "");
    EXPECT_FALSE(Exists(StoreVideoFile(db().GetDataFolder(), "V", album, first, "avi")));
    ExpectConsistent();
}

// A photo and a video of the same UID, an album and a video album of the
// same UID: each one's words are its own, written, read and deleted apart.
TEST_F(LibraryOperationsTest, EachItemKeepsItsOwnWordsBesideItsNumbersake)
{
    using Owner = CAlbumDB::LinkOwner;
    struct Item {
        Owner owner;
        const char* words;
    };
    // The four words all differ, so a read through the wrong owner shows up as a wrong word and
    // not merely as a missing one.
    const Item items[] = {
        {Owner::Photo, "tulips"}, {Owner::Video, "boats"}, {Owner::Album, "flowers"}, {Owner::VideoAlbum, "harbour"}};
    struct Case {
        const char* what;
        // Every act receives all four UIDs, which lets one table hold them all; each uses just the
        // ones it needs.
        std::function<void(int32_t photo, int32_t video, int32_t album, int32_t videoAlbum)> act;
        // An album delete names two owners here, because the photos or videos in the album go with
        // it and take their words along.
        std::vector<Owner> changed;  // whose words the act takes away
    };
    const Case cases[] = {
        {"photo delete", [&](int32_t p, int32_t, int32_t a, int32_t) { db().DeletePhoto(p, a, "L", true, true); },
         {Owner::Photo}},
        {"video delete", [&](int32_t, int32_t v, int32_t, int32_t va) { db().DeleteVideo(v, va, "V", true, true); },
         {Owner::Video}},
        {"album delete",
         [&](int32_t, int32_t, int32_t a, int32_t) {
             // DeleteAlbum writes the parent category's UID here. The act has to pass a place for
             // it but makes no use of the value.
             int32_t c = 0;
             db().DeleteAlbum(a, &c, "L", true);
         },
         {Owner::Album, Owner::Photo}},
        {"video album delete",
         [&](int32_t, int32_t, int32_t, int32_t va) {
             int32_t c = 0;
             db().DeleteAlbum(va, &c, "V", true);
         },
         {Owner::VideoAlbum, Owner::Video}},
        {"photo words rewritten",
         [&](int32_t p, int32_t, int32_t, int32_t) { db().SetKeywords(p, "", Owner::Photo, false); }, {Owner::Photo}},
        {"video words rewritten",
         [&](int32_t, int32_t v, int32_t, int32_t) { db().SetKeywords(v, "", Owner::Video, false); }, {Owner::Video}},
        {"album words rewritten",
         [&](int32_t, int32_t, int32_t a, int32_t) { db().SetKeywords(a, "", Owner::Album, false); }, {Owner::Album}},
        {"video album words rewritten",
         [&](int32_t, int32_t, int32_t, int32_t va) { db().SetKeywords(va, "", Owner::VideoAlbum, false); },
         {Owner::VideoAlbum}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the rows and words of the round before. The next photo and video, and the next
        // album and video album, must again come out with equal UIDs, which the two asserts below
        // check. Categories stay, so each round names its own after the case.
        for (const char* table : {"Photo", "Video", "AlbumG", "AlbumV", "PhotoKeyword", "VideoKeyword",
                                  "AlbumKeyword", "AlbumVKeyword"})
            db().ExecSQL(SqlText("Delete From %s", table));
        const int32_t album = AddAlbum("L", AddCategory("L", c.what), "Garden");
        const int32_t videoAlbum = AddAlbum("V", AddCategory("V", c.what), "Harbour clips");
        const int32_t photo = AddPhoto("L", album, "shore 1");
        const int32_t video = AddVideo(videoAlbum, "boats");
        ASSERT_EQ(photo, video);
        ASSERT_EQ(album, videoAlbum);
        // Indexed by the numeric value of LinkOwner, so a change to that enum has to be followed
        // here. As photo equals video and album equals videoAlbum, swapping the two of a pair
        // would go unnoticed.
        const int32_t uids[] = {photo, video, album, videoAlbum};
        for (const Item& item : items)
            db().SetKeywords(uids[static_cast<int>(item.owner)], item.words, item.owner, true);
        // Reading everything back before the act shows that the four lists were stored apart, so a
        // word missing afterwards was taken by the act.
        for (const Item& item : items)
            EXPECT_EQ(db().GetKeywords(uids[static_cast<int>(item.owner)], item.owner), item.words);

        c.act(photo, video, album, videoAlbum);

        for (const Item& item : items) {
            // For "album delete", Album and Photo are listed: "flowers" and "tulips" must read
            // empty, while "boats" and "harbour" stay.
            const bool gone = std::find(c.changed.begin(), c.changed.end(), item.owner) != c.changed.end();
            EXPECT_EQ(std::string(db().GetKeywords(uids[static_cast<int>(item.owner)], item.owner)),
                      gone ? "" : item.words);
        }
    }
}

// Runs the same two steps for four album types: first one of two filled albums is deleted, then
// the category with the other album still in it. After each step, whatever remembered the deleted
// item must point to one that is left.
TEST_F(LibraryOperationsTest, AlbumAndCategoryDeletesTakeRowsFilesAndRepairDefaults)
{
    for (const char* type : {"L", "W", "A", "V"}) {
        SCOPED_TRACE(type);
        const int32_t category = AddCategory(type, "Trip");
        const int32_t keep = AddAlbum(type, category, "b-keep");
        const int32_t gone = AddAlbum(type, category, "a-gone");
        for (int i = 0; i < 3; ++i) {
            if (std::string(type) == "V") {
                AddVideo(gone, "v");
                AddVideo(keep, "v");
            } else {
                AddPhoto(type, gone, "p");
                AddPhoto(type, keep, "p");
            }
        }
        db().SetKeywords(gone, "x y", CAlbumDB::AlbumLinkOwner(type), true);
        // Makes the album about to go the category's remembered one, so the delete has to pass
        // that place on to the other album.
        db().UpdateNodeDUID(category, gone, 2, type);
        // Starts at 0, so the check below shows that DeleteAlbum really wrote the parent's UID.
        int32_t parent = 0;
        EXPECT_TRUE(db().DeleteAlbum(gone, &parent, type, true));
        EXPECT_EQ(parent, category);
        EXPECT_EQ(db().GetCategoryDUID(category), keep);
        EXPECT_FALSE(IsExistingFolder(StoreAlbumFolder(db().GetDataFolder(), type, gone)));
        if (std::string(type) == "L" || std::string(type) == "V") {
            EXPECT_EQ(db().GetKeywords(gone, CAlbumDB::AlbumLinkOwner(type)), "");
        }
        ExpectConsistent();

        // This time the remembered item sits one level higher: the type's branch points to the
        // category that is deleted next.
        db().UpdateNodeDUID(0, category, 1, type);
        // Gives the branch another category to pass to once the first one is gone.
        const int32_t other = AddCategory(type, "Other");
        // The category still holds an album with three items, so this one call has to remove the
        // album's row and folder as well.
        EXPECT_TRUE(db().DeleteCategory(category, type, true));
        EXPECT_EQ(db().GetDUID(db().GetBranchUID(0, type), "Branch"), other);
        EXPECT_FALSE(CAlbumDB::AlbumExists(type, keep));
        EXPECT_FALSE(IsExistingFolder(StoreAlbumFolder(db().GetDataFolder(), type, keep)));
        EXPECT_FALSE(InTransaction(db()));
        ExpectConsistent();
    }
}

// The branch's remembered category, once deleted, becomes the first one
// left by name, as the tree lists them, not the first one stored.
TEST_F(LibraryOperationsTest, DeletedDefaultCategoryGivesWayToTheFirstByName)
{
    const int32_t branch = db().GetBranchUID(0, "L");
    // Stored order is Zoo, Mid, Art, and order by name is the reverse. Falling back on the first
    // stored row would give Zoo, so the two rules cannot be mistaken for each other.
    const int32_t zoo = AddCategory("L", "Zoo");
    const int32_t mid = AddCategory("L", "Mid");
    const int32_t art = AddCategory("L", "Art");
    ASSERT_EQ(db().GetFirstCategoryUID("L", branch), art);
    // Mid is neither the first by name nor the first stored, so after its delete the branch has to
    // look for a new choice.
    db().SetDUID(branch, "Branch", mid);
    EXPECT_TRUE(db().DeleteCategoryRow(mid, "L", true));
    EXPECT_EQ(db().GetDUID(branch, "Branch"), art);
    // Another category's delete leaves the choice alone; the last one's
    // leaves none.
    EXPECT_TRUE(db().DeleteCategoryRow(zoo, "L", true));
    EXPECT_EQ(db().GetDUID(branch, "Branch"), art);
    EXPECT_TRUE(db().DeleteCategoryRow(art, "L", true));
    EXPECT_EQ(db().GetDUID(branch, "Branch"), 0);
}

// A failing statement in the middle of a delete leaves every row and file
// as it was, and no transaction open.
TEST_F(LibraryOperationsTest, FailedDeletesLeaveRowsAndFilesAsTheyWere)
{
    const int32_t category = AddCategory("L", "Kept");
    const int32_t album = AddAlbum("L", category, "Kept");
    const int32_t a = AddPhoto("L", album, "a");
    const int32_t b = AddPhoto("L", album, "b");
    db().SetKeywords(a, "k", CAlbumDB::LinkOwner::Photo, true);
    // In SQLite raise(abort) undoes just the statement that fired the trigger and leaves an open
    // transaction open. Earlier statements of the delete are taken back only if the delete itself
    // rolls back.
    db().ExecSQL("Create Trigger fail_album_delete Before Delete On AlbumG Begin Select raise(abort,'injected'); End");
    // A photo delete removes no AlbumG row, so the first trigger would not stop it; this one stops
    // it when it writes the album's new count.
    db().ExecSQL("Create Trigger fail_count Before Update Of Photos On AlbumG Begin Select raise(abort,'injected'); End");

    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"photo delete", [&] { db().DeletePhoto(a, album, "L", true, true); }},
        {"album delete", [&] { int32_t c = 0; db().DeleteAlbum(album, &c, "L", true); }},
        {"category delete", [&] { db().DeleteCategory(category, "L", true); }},
    };
    // All three operations run on the same rows. That works because each failed one must leave
    // everything in place, so the next starts from the same state.
    for (const auto& op : operations) {
        SCOPED_TRACE(op.first);
        EXPECT_THROW(op.second(), CSQLiteException);
        EXPECT_FALSE(InTransaction(db()));
        EXPECT_EQ(OrderedPhotos("L", album), (std::vector<int32_t>{a, b}));
        EXPECT_EQ(db().GetKeywords(a, CAlbumDB::LinkOwner::Photo), "k");
        EXPECT_TRUE(CAlbumDB::CategoryExists(category));
        ExpectConsistent();
    }
}

TEST_F(LibraryOperationsTest, OrderNumbersAreWrittenWholeOrNotAtAll)
{
    const int32_t album = AddAlbum("L", AddCategory("L", "Order"), "Sorted");
    // The numbers 10, 30 and 20 run against the names: by name the photos come a, b, c, by number
    // c, b, a. The two sort keys below therefore cannot give the same list by accident.
    const int32_t c = AddPhoto("L", album, "c", true, 10);
    const int32_t a = AddPhoto("L", album, "a", true, 30);
    const int32_t b = AddPhoto("L", album, "b", true, 20);

    struct Case {
        int32_t key;
        std::vector<int32_t> expected;
    };
    // Key 1 sorts by name; key 3 gives c, b, a. Running key 1 first means that key 3 has to
    // rewrite an order that differs from its own result.
    for (const Case& s : {Case{1, {a, b, c}}, Case{3, {c, b, a}}}) {
        EXPECT_TRUE(db().SortAlbumPhotos(album, s.key, "L"));
        EXPECT_EQ(OrderedPhotos("L", album), s.expected);
    }
    // A stale count does not leave photos out of the numbering.
    db().ExecSQL(SqlText("Update AlbumG Set Photos=1 Where UID=%d", album));
    EXPECT_TRUE(db().SortAlbumPhotos(album, 1, "L"));
    EXPECT_EQ(OrderedPhotos("L", album), (std::vector<int32_t>{a, b, c}));
    // The list of UIDs also goes by the rows, not by the count of 1 written above.
    EXPECT_EQ(db().GetAlbumPhotoUIDs(album, "L").size(), 3u);
    // Sets the count right from the rows again; otherwise the consistency check at the end would
    // find 1 against three photos.
    db().RecountAlbumPhotos("L", album);
    EXPECT_EQ(db().GetAlbumPhotoCount(album, "L"), 3);

    // An update that fails half way rolls the earlier ones back.
    db().ExecSQL(SqlText("Create Trigger fail_order Before Update Of OrderNum On Photo When new.UID=%d "
                         "Begin Select raise(abort,'injected'); End",
                         c));
    // The trigger stops the update of c, the second entry, after b has already received its new
    // number. If b's update were not taken back, the order read below would no longer be a, b, c.
    const int32_t reversed[] = {b, c, a};
    EXPECT_THROW(db().SetPhotoOrderNums(album, reversed, 3, "L"), CSQLiteException);
    EXPECT_FALSE(InTransaction(db()));
    EXPECT_EQ(OrderedPhotos("L", album), (std::vector<int32_t>{a, b, c}));
    ExpectConsistent();
}

TEST_F(LibraryOperationsTest, KeywordAndPersonListsSplitAtBlanksAndSemicolons)
{
    struct Case {
        const char* list;
        const char* stored;
    };
    // A blank separates words just as a semicolon does, and the list reads back joined by
    // semicolons. An empty entry in the middle is kept, one at the very end is dropped, and an
    // empty list stores nothing. The last case carries a quote and bytes above 0x7F, which must
    // come back unchanged.
    const Case cases[] = {
        {"sea sun", "sea;sun"},
        {"a;;b", "a;;b"},
        {"a;b;", "a;b"},
        {"", ""},
        {"O'Brien;\xD5\xC5\xC8\xFD", "O'Brien;\xD5\xC5\xC8\xFD"},
    };
    using Owner = CAlbumDB::LinkOwner;
    for (Owner owner : {Owner::Photo, Owner::Video, Owner::Album, Owner::VideoAlbum}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.list);
            // The test adds no item 7; words hang on the bare number and the owner. "old" goes in
            // first so that the next call, with false as its last argument, has to replace it:
            // left in place, it would show up beside "sea;sun".
            db().SetKeywords(7, "old", owner, true);
            db().SetKeywords(7, c.list, owner, false);
            EXPECT_EQ(db().GetKeywords(7, owner), c.stored);
            db().SetPersons(7, c.list, owner, false);
            EXPECT_EQ(db().GetPersons(7, owner), c.stored);
        }
    }
}

TEST_F(LibraryOperationsTest, NamesWithQuotesAndChineseBytesAreStoredAsGiven)
{
    struct Case {
        const char* given;
        const char* category;  // categories never hold quotes
    };
    // The percent sign must come through as text and not be taken as a format mark when the SQL is
    // built. In the last name, code that looks at single bytes would take half a character for a
    // backslash.
    const Case cases[] = {
        {"Tom's", "Toms"},
        {"say \"hi\" 100%", "say hi 100%"},
        // GBK: a trail byte 0x5C (a backslash) and 0x7C.
        {"\xB2\x5C\xD5\x7C'", "\xB2\x5C\xD5\x7C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        bool missing = false;
        const int32_t category = db().GetOrAddCategory(&missing, "L", c.given, 0, true, true);
        EXPECT_TRUE(missing);
        EXPECT_EQ(db().GetCategoryName(category), c.category);
        // The second call passes the name with its quotes, while the stored category has none. It
        // finds the row only if the lookup strips the name in the same way as the insert did.
        EXPECT_EQ(db().GetOrAddCategory(&missing, "L", c.given, 0, true, true), category);
        EXPECT_FALSE(missing);
        // Asks two things at once. A root DUID of -1 makes the left side -1, which cannot equal
        // the category's UID; otherwise the L branch must remember the category just added.
        EXPECT_EQ(db().GetRootBranchDUID("L") == -1 ? -1 : db().GetDUID(db().GetBranchUID(0, "L"), "Branch"), category);

        bool created = false;
        const int32_t album = db().GetOrAddAlbum(&created, "L", c.given, category, 0, true);
        EXPECT_TRUE(created);
        // Unlike the category, the album keeps its quotes, so the name must reach the SQL escaped
        // and not shortened.
        EXPECT_EQ(db().GetAlbumName(album, false), c.given);
        EXPECT_EQ(db().AlbumNameExists(category, c.given, 0, "L", false), album);
        EXPECT_EQ(db().GetOrAddAlbum(&created, "L", c.given, category, 0, true), album);
        EXPECT_FALSE(created);
        // Adding the album also makes its thumbnail folder, not just the row.
        EXPECT_TRUE(IsExistingFolder(StoreThumbFolder(db().GetDataFolder(), "L", album)));
    }
    ExpectConsistent();
}

// ExecSQL runs one statement: a text that carries a second one runs
// neither, and the transaction statements go the same way.
TEST_F(LibraryOperationsTest, ExecSQLRunsOneStatementOnly)
{
    const int32_t keys = db().QueryInt("select count(*) from Config");
    // With an empty Config table the second statement would have nothing to delete, and the
    // unchanged count would prove nothing.
    ASSERT_GT(keys, 0);
    EXPECT_THROW(db().ExecSQL("Update Config Set Value='x' Where Name='GR_TrayIcon'; Delete From Config"),
                 CSQLiteException);
    EXPECT_EQ(db().QueryInt("select count(*) from Config"), keys);
    // The first statement is valid by itself, so an unchanged value shows that the text was
    // refused before any of it ran.
    EXPECT_NE(db().GetConfigString("GR_TrayIcon"), "x");
    EXPECT_FALSE(InTransaction(db()));
    // The begin and the rollback are checked against SQLite's own state as well as by their return
    // values.
    ASSERT_TRUE(db().BeginTransaction());
    EXPECT_TRUE(InTransaction(db()));
    EXPECT_TRUE(db().RollbackTransaction());
    EXPECT_FALSE(InTransaction(db()));
}

TEST_F(LibraryOperationsTest, ReceivedPictureIsFiledLastAsContainerAndCover)
{
    bool created = false;
    const int32_t category = db().GetOrAddCategoryByVLUID(&created, "A", "Stars", 501, true);
    EXPECT_TRUE(created);
    // The same outside number, 501, leads back to the same category, and nothing new is created.
    EXPECT_EQ(db().GetOrAddCategoryByVLUID(&created, "A", "Stars", 501, true), category);
    EXPECT_FALSE(created);
    const int32_t album = db().GetOrAddAlbumByVLUID(&created, "A", "Idol", 77, category, 0, true);
    EXPECT_TRUE(created);
    EXPECT_EQ(db().GetCategoryDUID(category), album);
    // An earlier photo in the album makes the next two facts visible: the received one gets
    // OrderNum 2, and the cover has to move to it.
    AddPhoto("A", album, "earlier", false);

    const CTestAttributes picture{{"Type", "G"}, {"Name", "It's \"new\""}, {"Notes", "n'"}, {"UID", "9001"},
                                  {"PHName", "O'Hara"}};
    const int32_t photo = db().InsertReceivedPhoto(picture, album, 800, 600, 1234);
    // The insert is given no file contents, so the test puts the container and the thumbnail in
    // place itself; the consistency check below looks for files too.
    WriteFile(StorePhotoFile(db().GetDataFolder(), "A", album, photo, false), "vlw");
    WriteFile(StorePhotoThumb(db().GetDataFolder(), "A", album, photo), "th");
    // AGN is Type A, SubType G and IsJPG N run together: a picture that arrives as "G" is filed
    // under the A tab, and its own letter is kept as the subtype.
    EXPECT_EQ(Column(SqlText("Select Type||SubType||IsJPG||'|'||Name||'|'||PhotographerName||'|'||OrderNum From Photo "
                             "Where UID=%d",
                             photo)),
              (std::vector<std::string>{"AGN|It's \"new\"|O'Hara|2"}));
    EXPECT_EQ(db().GetAlbumDUID(album, false), photo);
    // The size takes part in the search: 800 by 600 matches, 0 by 0 accepts any size, and 801 by
    // 600 finds nothing and gives -1.
    EXPECT_EQ(db().FindPhotoByVLUID(9001, "A", 800, 600), photo);
    EXPECT_EQ(db().FindPhotoByVLUID(9001, "A", 0, 0), photo);
    EXPECT_EQ(db().FindPhotoByVLUID(9001, "A", 801, 600), -1);
    ExpectConsistent();

    // The UID arrives as text. One that is not a plain number makes the insert throw, and the
    // album still counts its two photos afterwards.
    const CTestAttributes badId{{"Type", "A"}, {"Name", "x"}, {"UID", "1); drop table Photo; --"}};
    EXPECT_THROW(db().InsertReceivedPhoto(badId, album, 1, 1, 1), CSQLiteException);
    EXPECT_EQ(db().GetAlbumPhotoCount(album, "A"), 2);
}

// Received pictures belong to the A and C tabs ("G" is read as A); any
// other letter is refused before a row is written, and the album that
// gets the count and cover is the AlbumG row the picture went into, never
// a wallpaper album that happens to have the same UID.
TEST_F(LibraryOperationsTest, ReceivedPictureOfAnUnknownTypeIsRefused)
{
    bool created = false;
    const int32_t category = db().GetOrAddCategoryByVLUID(&created, "C", "Stars", 502, true);
    const int32_t album = db().GetOrAddAlbumByVLUID(&created, "C", "Idol", 78, category, 0, true);
    // A wallpaper album whose UID is the received album's.
    const int32_t wallCategory = AddCategory("W", "Walls");
    // Written by hand because the row needs a chosen UID, which AddAlbum does not take.
    db().ExecSQL(SqlText("Insert into AlbumW(UID,Name,PUID,Photos,DUID) values(%d,'Wall',%d,0,0)", album, wallCategory));
    // The plain insert above makes no folder, so the album's thumbnail folder is created
    // separately.
    db().CreateAlbumThumbFolder(album, "W");

    // Besides the letters of other types, the list holds near misses: an empty text, a small "a",
    // two valid letters together, and a valid letter followed by a quote. The type must match
    // whole and in its exact case.
    for (const char* type : {"W", "L", "O", "F", "V", "", "a", "AC", "A'"}) {
        SCOPED_TRACE(type);
        const CTestAttributes picture{{"Type", type}, {"Name", "x"}, {"UID", "9100"}};
        EXPECT_THROW(db().InsertReceivedPhoto(picture, album, 10, 10, 10), CSQLiteException);
        EXPECT_EQ(db().QueryInt("select count(*) from Photo"), 0);
    }
    const CTestAttributes picture{{"Type", "C"}, {"Name", "x"}, {"UID", "9101"}};
    const int32_t photo = db().InsertReceivedPhoto(picture, album, 10, 10, 10);
    WriteFile(StorePhotoFile(db().GetDataFolder(), "C", album, photo, false), "vlw");
    WriteFile(StorePhotoThumb(db().GetDataFolder(), "C", album, photo), "th");
    EXPECT_EQ(db().GetAlbumPhotoCount(album, "C"), 1);
    EXPECT_EQ(db().GetAlbumDUID(album, false), photo);
    // Both albums have the same UID, so a count or cover written to the wrong table would show
    // here as 1 or as the photo's UID.
    EXPECT_EQ(db().GetAlbumPhotoCount(album, "W"), 0);
    EXPECT_EQ(db().GetAlbumDUID(album, true), 0);
    ExpectConsistent();
}

TEST_F(LibraryOperationsTest, YearCategoryFollowsItsAlbums)
{
    bool missing = false;
    // The fourth argument is 1 for a year category and 0 for an ordinary one. Albums belong to a
    // year through their TakeDate, while their parent stays the ordinary category.
    const int32_t year = db().GetOrAddCategory(&missing, "L", "2004", 1, true, false);
    const int32_t category = AddCategory("L", "Trips");
    const int32_t a = AddAlbum("L", category, "a");
    const int32_t b = AddAlbum("L", category, "b");
    db().ExecSQL(SqlText("Update AlbumG Set TakeDate='2004-05-01' Where UID in (%d,%d)", a, b));
    db().SetDUID(year, "Category", a);
    db().ExecSQL(SqlText("Update AlbumG Set TakeDate='2005-05-01' Where UID=%d", a));
    // Album a has moved to 2005 but b is still in 2004. The year category stays, which the 0
    // reports, and its remembered album changes from a to b.
    EXPECT_EQ(db().UpdateYearCategory("L", "2004", a), 0);
    EXPECT_EQ(db().GetCategoryDUID(year), b);
    db().ExecSQL(SqlText("Update AlbumG Set TakeDate='2005-05-01' Where UID=%d", b));
    // With b gone too, 2004 has no album left. The category is deleted, and its UID comes back so
    // the caller knows which one went.
    EXPECT_EQ(db().UpdateYearCategory("L", "2004", b), year);
    EXPECT_FALSE(CAlbumDB::CategoryExists(year));
    // SQLite cannot bind a table name as a parameter, so a text that is not a known table's name
    // has to end in an exception.
    EXPECT_THROW(db().GetDUID(1, "Photo; drop table Photo"), CSQLiteException);
}

// An album delete, alone or with its category, does what an edit of the
// album's year does: the year category it leaves empty goes (the tree
// cannot delete it), one it shared remembers the album left in it.
TEST_F(LibraryOperationsTest, DeletesTakeTheYearCategoryTheyLeaveEmpty)
{
    // The two rounds share one database, and the first leaves its categories and its common year
    // behind. Names and years therefore differ: 2001 and 2002, then 2011 and 2012.
    for (const bool wholeCategory : {false, true}) {
        SCOPED_TRACE(wholeCategory ? "category delete" : "album delete");
        const int32_t trips = AddCategory("L", wholeCategory ? "Trips" : "Walks");
        const int32_t home = AddCategory("L", wholeCategory ? "Home" : "Yard");
        const int32_t alone = AddAlbum("L", trips, "alone");
        const int32_t shared = AddAlbum("L", trips, "shared");
        const int32_t stays = AddAlbum("L", home, "stays");
        const char* lonely = wholeCategory ? "2011" : "2001";
        const char* common = wholeCategory ? "2012" : "2002";
        db().ExecSQL(SqlText("Update AlbumG Set TakeDate='%s-03-04' Where UID=%d", lonely, alone));
        // The common year spans two categories: "shared" is deleted with its category or alone,
        // while "stays" lies in the other category and survives.
        db().ExecSQL(SqlText("Update AlbumG Set TakeDate='%s-03-04' Where UID in (%d,%d)", common, shared, stays));
        bool created = false;
        const int32_t lonelyYear = db().GetOrAddCategory(&created, "L", lonely, 1, true, false);
        const int32_t commonYear = db().GetOrAddCategory(&created, "L", common, 1, true, false);
        // Each year remembers an album that is about to go, so the shared year has to switch to
        // "stays" and cannot simply keep what it had.
        db().SetDUID(lonelyYear, "Category", alone);
        db().SetDUID(commonYear, "Category", shared);
        if (wholeCategory) {
            EXPECT_TRUE(db().DeleteCategory(trips, "L", true));
        } else {
            int32_t parent = 0;
            EXPECT_TRUE(db().DeleteAlbum(alone, &parent, "L", true));
            EXPECT_TRUE(db().DeleteAlbum(shared, &parent, "L", true));
        }
        EXPECT_FALSE(CAlbumDB::CategoryExists(lonelyYear));
        ASSERT_TRUE(CAlbumDB::CategoryExists(commonYear));
        EXPECT_EQ(db().GetCategoryDUID(commonYear), stays);
        EXPECT_FALSE(InTransaction(db()));
        ExpectConsistent();
    }
}

TEST_F(LibraryOperationsTest, RandomWallpaperNeverRepeatsTheLastPick)
{
    // Carries the last pick from one call to the next: the function reads it and writes it back.
    // It starts at -1 for no pick yet, and without any wallpaper the result is 0.
    int32_t previous = -1;
    EXPECT_EQ(db().GetRandomWallpaperPhoto(&previous), 0);
    const int32_t album = AddAlbum("W", AddCategory("W", "Walls"), "Active");
    const int32_t only = AddPhoto("W", album, "only");
    EXPECT_TRUE(db().HasActiveWallpaperPhotos());
    // With a single photo there is nothing else to choose, so it comes back every time instead of
    // 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(db().GetRandomWallpaperPhoto(&previous), only);
    AddPhoto("W", album, "two");
    AddPhoto("W", album, "three");
    int32_t last = -1;
    // The remembered value and the returned UID are checked separately, and both must change in
    // each round. A plain random choice among three photos would get through 50 rounds without a
    // repeat less than once in a million runs.
    for (int i = 0; i < 50; ++i) {
        const int32_t before = previous;
        const int32_t uid = db().GetRandomWallpaperPhoto(&previous);
        EXPECT_NE(previous, before);
        EXPECT_NE(uid, last);
        EXPECT_GT(uid, 0);
        last = uid;
    }
}

TEST_F(LibraryOperationsTest, StoreTransferIsAllOrNothing)
{
    const CString root = db().GetDataFolder();
    const int32_t from = AddAlbum("L", AddCategory("L", "From"), "From");
    const int32_t to = AddAlbum("L", AddCategory("L", "To"), "To");
    const int32_t photo = AddPhoto("L", from, "p");
    const CString srcFile = StorePhotoFile(root, "L", from, photo, true), srcThumb = StorePhotoThumb(root, "L", from, photo);
    const CString dstFile = StorePhotoFile(root, "L", to, photo, true), dstThumb = StorePhotoThumb(root, "L", to, photo);
    CString error;
    // A folder in the way of the thumbnail: the moved photo comes back.
    ASSERT_TRUE(CreateDirectoryRecursive(dstThumb));
    EXPECT_FALSE(TransferStoreFiles(srcFile, srcThumb, dstFile, dstThumb, false, &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_TRUE(Exists(srcFile));
    EXPECT_TRUE(Exists(srcThumb));
    EXPECT_FALSE(Exists(dstFile));
    // With true the files are copied and the sources stay; with false they are moved. A failed
    // copy must also remove the photo it had already placed in the target.
    EXPECT_FALSE(TransferStoreFiles(srcFile, srcThumb, dstFile, dstThumb, true, &error));
    EXPECT_FALSE(Exists(dstFile));
    RemoveStoreFolder(dstThumb);
    EXPECT_TRUE(TransferStoreFiles(srcFile, srcThumb, dstFile, dstThumb, true, &error));
    // Only files were copied. The photo's row still names the first album, so the copies in the
    // second belong to no row, and this case ends without the consistency check.
    EXPECT_TRUE(Exists(srcFile) && Exists(dstFile) && Exists(dstThumb));
    EXPECT_FALSE(TransferStoreFiles(srcFile + ".missing", srcThumb, dstFile, dstThumb, false, &error));
}

// A stored clip replaced by an edited one: the clip, its thumbnail and the
// row change together, or none of them does; nothing else is left in the
// album's folders either way.
TEST_F(LibraryOperationsTest, StoredVideoReplaceIsAllOrNothing)
{
    const CString root = db().GetDataFolder();
    const int32_t album = AddAlbum("V", AddCategory("V", "Clips"), "Clips");
    const CString temp = CString(m_folder.c_str()) + "\\edit";
    ASSERT_TRUE(CreateDirectoryRecursive(temp));
    struct Case {
        const char* what;
        const char* newExt;      // the edited clip's extension
        bool withThumb;          // a new thumbnail goes in with it
        // "thumbnail" means the new thumbnail's path is passed but no such file is written; "row"
        // means a trigger refuses the update of the Video row.
        const char* failure;     // null: it succeeds
    } const cases[] = {
        {"the same kind with a new thumbnail", "mpg", true, nullptr},
        {"another kind with a new thumbnail", "avi", true, nullptr},
        {"the same kind, the thumbnail kept", "mpg", false, nullptr},
        {"the new thumbnail cannot be moved in", "mpg", true, "thumbnail"},
        {"the row cannot be written", "mpg", true, "row"},
        {"the row cannot be written, another kind", "avi", true, "row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t video = AddVideo(album, "clip", "mpg");
        // The old size is 5 and the new one passed below is 6, so the FileSize read at the end
        // tells which state the row is in.
        db().SetVideoFileSize(video, 5);
        const CString stored = StoreVideoFile(root, "V", album, video, "mpg");
        const CString storedThumb = StoreVideoThumb(root, "V", album, video, "mpg");
        const CString newFile = temp + "\\" + CString(std::to_string(video).c_str()) + "." + c.newExt;
        const CString newThumb = newFile + "-thumb.jpg";
        WriteFile(newFile, "edited");
        if (c.withThumb && !(c.failure && std::string(c.failure) == "thumbnail"))
            WriteFile(newThumb, "new thumb");
        // Made only now, after the video has been added and its size set: the trigger refuses
        // every update of a Video row, including the one that sets the size.
        if (c.failure && std::string(c.failure) == "row")
            db().ExecSQL("Create Trigger fail_video Before Update On Video Begin Select raise(abort,'injected'); End");

        // The result is the stored clip's path on success and empty on failure. A null thumbnail
        // path keeps the stored thumbnail.
        const CString result =
            ReplaceStoredVideo(db(), video, stored, newFile, c.withThumb ? static_cast<const char*>(newThumb) : nullptr, 6);

        // The stored name follows the new extension. An edited mpg takes the old clip's place,
        // while an avi gets a second name beside it, so then the old pair has to be removed.
        const CString target = StoreVideoFile(root, "V", album, video, c.newExt);
        const CString targetThumb = StoreVideoThumb(root, "V", album, video, c.newExt);
        if (!c.failure) {
            EXPECT_STREQ(target, result);
            EXPECT_EQ("edited", ReadTextFile(static_cast<const char*>(target)));
            EXPECT_EQ(c.withThumb ? "new thumb" : "thumb", ReadTextFile(static_cast<const char*>(targetThumb)));
            if (target != stored) {
                EXPECT_FALSE(Exists(stored));
                EXPECT_FALSE(Exists(storedThumb));
            }
            EXPECT_EQ(6, db().QueryInt(SqlText("Select FileSize From Video Where UID=%d", video)));
            EXPECT_EQ(std::string(c.newExt),
                      std::string(db().QueryString(SqlText("Select ExName From Video Where UID=%d", video))));
        } else {
            EXPECT_TRUE(result.IsEmpty());
            // "video" and "thumb" are the contents the stored files had before the call, so the
            // old files must be back under their names with their old contents.
            EXPECT_EQ("video", ReadTextFile(static_cast<const char*>(stored)));
            EXPECT_EQ("thumb", ReadTextFile(static_cast<const char*>(storedThumb)));
            if (target != stored) {
                EXPECT_FALSE(Exists(target));
                EXPECT_FALSE(Exists(targetThumb));
            }
            EXPECT_EQ(5, db().QueryInt(SqlText("Select FileSize From Video Where UID=%d", video)));
            EXPECT_EQ("mpg", std::string(db().QueryString(SqlText("Select ExName From Video Where UID=%d", video))));
            EXPECT_FALSE(InTransaction(db()));
        }
        // The edited files leave the temporary folder on failure as well, so a caller cannot count
        // on them for a second try.
        EXPECT_FALSE(Exists(newFile));
        EXPECT_FALSE(Exists(newThumb));
        EXPECT_FALSE(Exists(stored + ".old"));
        EXPECT_FALSE(Exists(storedThumb + ".old"));
        // The trigger has to go before the next round, whose SetVideoFileSize updates Video. Most
        // rounds never made it, hence the If Exists.
        db().ExecSQL("Drop Trigger If Exists fail_video");
        ExpectConsistent();
    }
}

}  // namespace
