// The category, album and photo records on a real library, and moving an
// album between categories.
#include "tests/support/LibraryFixture.h"

#include "library/AlbumRecord.h"
#include "library/CategoryRecord.h"
#include "library/PhotoRecord.h"
#include "library/SqlText.h"

namespace {
// Stands in for the album service: it answers with ids the test sets beforehand and notes each
// call, so a test can check both what a record does with an answer and how often it asked.
class FakeService : public CAlbumService {
public:
    int32_t AddCategory(const char* name, const char*) override
    {
        // Noted before answering, so a call answered with 0 counts too.
        names.push_back(name);
        return answer;
    }
    bool SynchAlbum(const CAlbumRecord& album, int32_t* serviceId, CString* stamp) override
    {
        // Written as name@id before the refusal check, so refused calls are listed as well. An
        // album the service has not numbered yet shows as "Rome@0".
        albums.push_back(std::string(album.m_strName) + "@" + std::to_string(album.m_nVLUID));
        // A refusal leaves both output values untouched.
        if (!accept)
            return false;
        *serviceId = album.m_nVLUID > 0 ? album.m_nVLUID : albumAnswer;
        *stamp = "2024-02-03 04:05:06";
        return true;
    }
    int32_t answer = 77;
    // Given only to albums without an id; one that has an id gets the same id back. Setting 0
    // plays a service that accepts and sends a stamp but no id.
    int32_t albumAnswer = 88;
    bool accept = true;
    std::vector<std::string> names;
    std::vector<std::string> albums;
};

using LibraryRecordsTest = LibraryTest;

TEST_F(LibraryRecordsTest, CategoryLookupStaysInTheFirstBranch)
{
    // A year category of the time branch has the same name.
    bool created = false;
    // Made before the lookup, so that a search by name alone would find this row and the record
    // below would not be new.
    const int32_t year = db().GetOrAddCategory(&created, "O", "2007", 1, true, false);
    CCategoryRecord missing("O", "2007");
    EXPECT_TRUE(missing.m_bIsNew);
    EXPECT_EQ(missing.m_nUID, 0);
    const int32_t first = AddCategory("O", "2007");
    CCategoryRecord found("O", "2007");
    EXPECT_FALSE(found.m_bIsNew);
    EXPECT_EQ(found.m_nUID, first);
    EXPECT_NE(found.m_nUID, year);
}

TEST_F(LibraryRecordsTest, ServiceIdOfAnExistingCategoryIsWrittenToItsRow)
{
    const int32_t uid = AddCategory("O", "Trips");
    FakeService service;
    CCategoryRecord record("O", "Trips");
    // The service is declared before the record, so it outlives the pointer the record keeps.
    record.m_pService = &service;
    ASSERT_TRUE(record.EnsureOnService());
    EXPECT_EQ(record.m_nUID, uid);
    // The row keeps its own id and gains the service's 77 beside it.
    EXPECT_EQ(db().GetVLUID(uid, "Category"), 77);
    // With both ids the service hears nothing more.
    CCategoryRecord again("O", "Trips");
    again.m_pService = &service;
    EXPECT_TRUE(again.EnsureOnService());
    EXPECT_EQ(service.names.size(), 1u);
}

TEST_F(LibraryRecordsTest, NewCategoryFromTheServiceIsInsertedWithNamesAsGiven)
{
    FakeService service;
    // The quote and the percent sign would do harm if the name were pasted into SQL or used as a
    // format string. The row is read back directly to see the stored text.
    CCategoryRecord record("O", "O'Neil's 100%");
    record.m_pService = &service;
    ASSERT_TRUE(record.EnsureOnService());
    EXPECT_GT(record.m_nUID, 0);
    EXPECT_EQ(Column(SqlText("Select Name from Category where UID=%d", record.m_nUID)),
              std::vector<std::string>{"O'Neil's 100%"});
    // The new category is the first in its branch and so becomes the branch's DUID too.
    EXPECT_EQ(db().GetBranchDUID("O", db().GetBranchUID(0, "O")), record.m_nUID);
    // An id of 0 counts as a refusal: the call fails and the record gets no row id.
    service.answer = 0;
    CCategoryRecord refused("O", "Refused");
    refused.m_pService = &service;
    EXPECT_FALSE(refused.EnsureOnService());
    EXPECT_EQ(refused.m_nUID, 0);
}

TEST_F(LibraryRecordsTest, AlbumRecordCopiesAnAlbumIntoAWebCategory)
{
    const int32_t local = AddCategory("L", "Home");
    const int32_t source = AddAlbum("L", local, "Bob's \"best\"");
    // The take date supplies the year 2007 expected of the record below.
    db().ExecSQL(SqlText("Update AlbumG set TakeDate='2007-05-01', TakePlace='Paris' where UID=%d", source));
    db().SetKeywords(source, "sea;sun", CAlbumDB::LinkOwner::Album, true);
    const int32_t web = AddCategory("O", "Web");
    CAlbumRecord record("O");
    // The target category is set before Load, here and in the second round, where Load has to find
    // the copy already made in it.
    record.m_nPUID = web;
    record.Load(source, "A");
    EXPECT_TRUE(record.m_bIsNew);
    EXPECT_EQ(record.m_strYear, CString("2007"));
    // Set after Load, and expected unchanged in the saved row.
    record.m_strLastUpdate = "2008-01-02 03:04:05";
    record.Save();
    ASSERT_GT(record.m_nUID, 0);
    // Joining the columns with bars lets one comparison cover name, place and stamp.
    EXPECT_EQ(Column(SqlText("Select Name||'|'||TakePlace||'|'||LastUpdate from AlbumG where UID=%d", record.m_nUID)),
              std::vector<std::string>{"Bob's \"best\"|Paris|2008-01-02 03:04:05"});
    EXPECT_EQ(db().GetKeywords(record.m_nUID, CAlbumDB::LinkOwner::Album), CString("sea;sun"));
    // Web had no album before, so the copy becomes its DUID.
    EXPECT_EQ(db().GetCategoryDUID(web), record.m_nUID);
    EXPECT_GT(record.m_nYearCategory, 0);
    // Loading again finds the album made: no second copy.
    CAlbumRecord again("O");
    again.m_nPUID = web;
    again.Load(source, "A");
    EXPECT_FALSE(again.m_bIsNew);
    EXPECT_EQ(again.m_nUID, record.m_nUID);
    // The first call sets the number and the second adds to it, 3 + 2 = 5, and both reach the row.
    again.SetPhotoCount(3);
    again.AddPhotoCount(2);
    EXPECT_EQ(Column(SqlText("Select Photos from AlbumG where UID=%d", record.m_nUID)), std::vector<std::string>{"5"});
    EXPECT_EQ(CAlbumRecord::GetAlbumCategoryName(record.m_nUID), CString("Web"));
}

TEST_F(LibraryRecordsTest, AlbumRecordTakesTheServicesIdOnlyWhenTheServiceAccepted)
{
    FakeService service;
    CAlbumRecord record("O");
    record.m_pService = &service;
    record.m_strName = "Rome";
    // Set by hand because nothing is loaded here; SynchIfNew sends only while this flag is set.
    record.m_bIsNew = true;
    // Refused, or accepted without an id: the record stays as it was.
    service.accept = false;
    EXPECT_FALSE(record.SynchIfNew());
    service.accept = true;
    service.albumAnswer = 0;
    // The service said yes and sent a stamp, but without an id the call fails and not even the
    // stamp is taken over.
    EXPECT_FALSE(record.SynchToService());
    EXPECT_EQ(record.m_nVLUID, 0);
    EXPECT_TRUE(record.m_strLastUpdate.IsEmpty());
    service.albumAnswer = 88;
    ASSERT_TRUE(record.SynchIfNew());
    EXPECT_EQ(record.m_nVLUID, 88);
    EXPECT_EQ(record.m_strLastUpdate, CString("2024-02-03 04:05:06"));
    // An update keeps the id; a record that is not new sends nothing.
    record.m_strName = "Roma";
    ASSERT_TRUE(record.SynchToService());
    EXPECT_EQ(record.m_nVLUID, 88);
    record.m_bIsNew = false;
    EXPECT_TRUE(record.SynchIfNew());
    // Three sends carry 0: the refused one, the one answered without an id and the one that
    // brought 88. Only the rename carries 88, and the last SynchIfNew adds nothing.
    EXPECT_EQ(service.albums, (std::vector<std::string>{"Rome@0", "Rome@0", "Rome@0", "Roma@88"}));
}

TEST_F(LibraryRecordsTest, MovingAnAlbumRepairsTheOldCategorysCover)
{
    const int32_t from = AddCategory("L", "From");
    const int32_t to = AddCategory("L", "To");
    const int32_t b = AddAlbum("L", from, "B");
    const int32_t a = AddAlbum("L", from, "A");
    AddPhoto("L", a, "one");
    // Makes A the cover explicitly, so that moving A away forces a new choice.
    db().SetDUID(from, "Category", a);
    ASSERT_TRUE(db().MoveAlbum(a, to, "L"));
    // B is the only album left in From and takes over; To was empty and gets A.
    EXPECT_EQ(db().GetCategoryDUID(from), b);
    EXPECT_EQ(db().GetCategoryDUID(to), a);
    ASSERT_TRUE(db().MoveAlbum(b, to, "L"));
    // With its last album gone From falls back to 0, while To keeps A although B has joined it.
    EXPECT_EQ(db().GetCategoryDUID(from), 0);
    EXPECT_EQ(db().GetCategoryDUID(to), a);
    // An unknown target category or album makes the move fail, and the library must still be
    // consistent afterwards.
    EXPECT_FALSE(db().MoveAlbum(b, 9999, "L"));
    EXPECT_FALSE(db().MoveAlbum(9999, to, "L"));
    ExpectConsistent();
}

TEST_F(LibraryRecordsTest, PhotoRecordReadsTheServiceIds)
{
    const int32_t album = AddAlbum("O", AddCategory("O", "Web"), "Album");
    const int32_t photo = AddPhoto("O", album, "one");
    // Different numbers for album and photo, so that mixing up the two ids would show.
    db().ExecSQL(SqlText("Update AlbumG set VLUID=12 where UID=%d", album));
    db().ExecSQL(SqlText("Update Photo set VLUID=34 where UID=%d", photo));
    CPhotoRecord record("O");
    // Both row ids are filled in before LoadVLUIDs, which then yields 34 for the photo and 12 for
    // its album.
    record.m_nUID = photo;
    record.m_nPUID = album;
    record.LoadVLUIDs();
    EXPECT_EQ(record.m_nVLUID, 34);
    EXPECT_EQ(record.m_nAlbumVLUID, 12);
}
}  // namespace
