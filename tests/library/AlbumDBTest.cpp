// The album database object on real files: the schema as stored, the
// settings, the received-files queue, damaged and foreign files, and two
// connections contending for the write lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#endif

#include "library/AlbumDB.h"
#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "library/SqlText.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestFiles.h"

namespace {

// Gives each test a library folder of its own. CAlbumDB takes no path: it opens the file under the
// folder set by SetDataBasePath, which therefore has to be called before a test makes one. dbPath
// names that same file, so tests can prepare it beforehand or compare its bytes afterwards.
class AlbumDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
        folder = FreshLibraryFolder("vl-albumdb-");
        SetDataBasePath(folder.c_str());
        dbPath = std::string(JoinPath(folder.c_str(), CAlbumDB::kDatabaseFileName));
    }
    void TearDown() override
    {
#ifdef _WIN32
        CoUninitialize();
#endif
    }

    // Runs a query and returns each row as one text, its fields joined by "|". A NULL reads
    // "<null>" and an empty text leaves nothing between the bars, so the two stay apart:
    // "2||-1|W|1" has an empty second field. No rows give an empty vector.
    std::vector<std::string> Column(CAlbumDB& db, const char* sql)
    {
        std::vector<std::string> out;
        CSQLiteCursor rows = db.ExecuteQuery(sql);
        while (!rows.AtEnd()) {
            std::string row;
            for (int i = 0; i < rows.NumFields(); ++i)
                row += std::string(i ? "|" : "") + rows.GetTextColumn(i, "<null>");
            out.push_back(row);
            rows.MoveNext();
        }
        return out;
    }

    std::string folder;
    std::string dbPath;
};

TEST_F(AlbumDBTest, NewLibraryHoldsTheSchemaAsStored)
{
    // Constructing the object is what creates the file and its schema when there is none.
    CAlbumDB db;
    EXPECT_TRUE(db.IsOpened());
    EXPECT_TRUE(IsExistingFile(dbPath.c_str()));

    const std::vector<std::string> tables = {
        "AlbumG", "AlbumKeyword", "AlbumPerson", "AlbumV", "AlbumVKeyword", "AlbumVPerson", "AlbumW", "Branch",
        "Category", "Config", "DownloadImages", "Keywords", "Persons", "Photo", "PhotoKeyword", "PhotoPerson",
        "Video", "VideoKeyword", "VideoPerson"};
    // Whole lists are compared, so an extra table fails as well as a missing one. An AUTOINCREMENT
    // column would also show, since SQLite then adds its own sqlite_sequence table.
    EXPECT_EQ(Column(db, "select name from sqlite_master where type='table' order by name"), tables);

    // Names as they are stored, even where an index carries another table's name, such as
    // AlbumKeyword_Person on AlbumPerson.
    const std::vector<std::string> indexes = {
        "AlbumG|AlbumG_PUID",         "AlbumG|AlbumG_PUIDName",         "AlbumG|AlbumG_TakeDate",
        "AlbumG|AlbumG_Type",         "AlbumKeyword|AlbumKeyword_Keyword", "AlbumKeyword|AlbumKeyword_UID",
        "AlbumPerson|AlbumKeyword_Person", "AlbumPerson|AlbumPerson_UID",
        "AlbumVKeyword|AlbumVKeyword_Keyword", "AlbumVKeyword|AlbumVKeyword_UID",
        "AlbumVPerson|AlbumVPerson_Person", "AlbumVPerson|AlbumVPerson_UID", "AlbumW|AlbumW_PUID",
        "AlbumW|AlbumW_PUIDName",     "Category|Category_Type",          "Photo|Photo_Type",
        "Photo|Photo_TypePUID",       "Photo|Photo_TypePUIDOrderNum",    "Photo|Photo_TypeVLUID",
        "PhotoKeyword|PhotoKeyword_Keyword", "PhotoKeyword|PhotoKeyword_UID", "PhotoPerson|PhotoKeyword_Person",
        "PhotoPerson|PhotoPerson_UID", "Video|Video_PUIDOrderNum", "VideoKeyword|VideoKeyword_Keyword",
        "VideoKeyword|VideoKeyword_UID", "VideoPerson|VideoPerson_Person", "VideoPerson|VideoPerson_UID"};
    // SQLite keeps no SQL text for the indexes it makes by itself for keys. This query leaves them
    // out and the next one counts them.
    EXPECT_EQ(Column(db, "select tbl_name, name from sqlite_master where type='index' and sql is not null "
                         "order by tbl_name, name"),
              indexes);
    EXPECT_EQ(db.QueryInt("select count(*) from sqlite_master where type='index' and sql is null"), 1)
        << "only Keywords' primary key makes an automatic index";

    const std::vector<std::string> views = {
        "AllAlbumLPersonView", "AllAlbumLPlaceView", "AllAlbumLYearToAddView", "AllAlbumLYearToDeleteView",
        "AllAlbumLYearView",   "AllAlbumOPersonView", "AllAlbumOPlaceView",    "AllAlbumOYearToAddView",
        "AllAlbumOYearToDeleteView", "AllAlbumOYearView", "BranchCategoryView", "CategoryView",
        "GAlbumView", "GTAlbumView", "VAlbumView", "WActivePhotosView", "WAlbumView"};
    EXPECT_EQ(Column(db, "select name from sqlite_master where type='view' order by name"), views);

    // The album lists read these views by column name.
    const char* albumColumns = "UID|DUID|Name|Photos|CName|LastUpdate|TakeDate|TakePlace|Views|Downloads|CUID|Type|CDUID";
    // An aggregate gives one row even when the view is missing, with NULL in it, so taking element
    // 0 is valid and a missing view shows up as "<null>".
    for (const char* view : {"GAlbumView", "GTAlbumView", "VAlbumView"})
        EXPECT_EQ(Column(db, SqlText("select group_concat(name, '|') from pragma_table_info('%q')", view))[0],
                  albumColumns) << view;
    // The list of this view has IsActive and Interval, and lacks the take date, the place, the
    // views and the downloads of the other three.
    EXPECT_EQ(Column(db, "select group_concat(name, '|') from pragma_table_info('WAlbumView')")[0],
              "UID|DUID|Name|Photos|CName|LastUpdate|IsActive|CUID|Type|CDUID|Interval");
    EXPECT_EQ(Column(db, "select group_concat(name, '|') from pragma_table_info('Video')")[0],
              "UID|VLUID|SUID|SType|Name|ExName|Type|SubType|Notes|PUID|VideographerName|TakeDate|TakePlace|"
              "Width|Height|FileSize|Score|OrderNum|Synching|Version|VersionF|LastUpdate|LastUpdateF|CreateDate");
    // Differs from Video in two places besides the photographer's name: there is no ExName, and
    // IsJPG follows SubType.
    EXPECT_EQ(Column(db, "select group_concat(name, '|') from pragma_table_info('Photo')")[0],
              "UID|VLUID|SUID|SType|Name|Type|SubType|IsJPG|Notes|PUID|PhotographerName|TakeDate|TakePlace|"
              "Width|Height|FileSize|Score|OrderNum|Synching|Version|VersionF|LastUpdate|LastUpdateF|CreateDate");

    // Nothing but the settings and the branches.
    for (const char* table : {"DownloadImages", "Category", "AlbumW", "AlbumG", "AlbumV", "Photo", "Video",
                              "Keywords", "Persons", "AlbumKeyword", "PhotoKeyword", "AlbumPerson", "PhotoPerson",
                              "VideoKeyword", "VideoPerson", "AlbumVKeyword", "AlbumVPerson"})
        EXPECT_EQ(db.QueryInt(SqlText("select count(*) from %s", table)), 0) << table;
}

TEST_F(AlbumDBTest, DefaultSettingsInOrder)
{
    CAlbumDB db;
    // The first sixteen settings start with this address, so the expected list builds them from
    // it.
    const std::string root = "http://www.vellumar.com";
    const std::vector<std::string> expected = {
        "1|HomeURL|" + root, "2|ArchiveURL|" + root + "/Archive.aspx", "3|CelebrityURL|" + root + "/Celebrity.aspx",
        "4|LoginURL|" + root + "/Login.aspx", "5|RegisterURL|" + root + "/Register.aspx",
        "6|ShareURL|" + root + "/share.aspx", "7|ECardURL|" + root + "/ecard.aspx",
        "8|PrintURL|" + root + "/print.aspx", "9|GiftURL|" + root + "/gift.aspx",
        "10|WebViewURL|" + root + "/webview.aspx", "11|VideoWebViewURL|" + root + "/videowebview.aspx",
        "12|SynchURL|" + root + "/synch.aspx", "13|SearchURL|" + root + "/search.aspx",
        "14|OnlineHelpURL|" + root + "/help.aspx", "15|SoftwareUpdateURL|" + root + "/SoftwareUpdate.aspx",
        "16|UserFeedbackURL|" + root + "/UserFeedback.aspx", "17|VLJPEGQUALITY|75", "18|SignatureUD|",
        "19|DefaultModule|W", "20|LoginRememberMe|1", "21|NoExitConfirm|0", "22|GR_TrayIcon|1", "23|GR_TaskIcon|1",
        "24|GR_TrayIconMin|0", "25|GR_TrayIconClose|1", "26|GR_Daily|1", "27|GR_DailyKey|F", "28|GR_SS|1",
        "29|GR_SSKey|S", "30|GR_WP|1", "31|GR_WPKey|W", "32|WP_UseVL|1", "33|WP_ShowTitle|0", "34|WP_PlayTime|5",
        "35|SS_UseVL|1", "36|SS_ShowTitle|0", "37|SS_IdleTime|30", "38|SS_PlayTime|6", "39|SS_EnableEffect|1",
        "40|SS_EffectTime|4", "41|SS_PwdProtect|1", "42|IT_NewFullScreen|1", "43|IT_NewAsWP|0", "44|IT_UseProxy|0",
        "45|IT_ProxyServer|", "46|IT_ProxyPort|", "47|PERVIDEOMAXSIZE|1"};
    // The UIDs are compared too, so a new setting put in the middle would renumber those behind it
    // and fail here. The tests below that count 47 settings depend on the same list.
    EXPECT_EQ(Column(db, "select UID, Name, Value from Config order by UID"), expected);
}

TEST_F(AlbumDBTest, DefaultBranches)
{
    CAlbumDB db;
    // The first fourteen rows come in pairs: a named branch, then one with no name and -1 for its
    // FID, whose DUID is the UID of the row before it, as 12 points to 11. The last two are the
    // time-ordered branches for O and L. Other tests use these UIDs as parents of categories, such
    // as 11 and 16 for L.
    const std::vector<std::string> expected = {
        "1|All types|0|W|0",       "2||-1|W|1",  "3|All types|0|A|0",  "4||-1|A|3",
        "5|All stars|0|C|0",       "6||-1|C|5",  "7|All net-friends|0|F|0", "8||-1|F|7",
        "9|All types|0|O|0",       "10||-1|O|9", "11|All types|0|L|0", "12||-1|L|11",
        "13|All types|0|V|0",      "14||-1|V|13", "15|Time ordered|1|O|0", "16|Time ordered|1|L|0"};
    EXPECT_EQ(Column(db, "select UID, Name, FID, Type, DUID from Branch order by UID"), expected);
}

TEST_F(AlbumDBTest, ConfigReadsAndWrites)
{
    CAlbumDB db;
    // The default given to GetConfigInt stands in for a missing name and for an empty value, but
    // not for a text that is no number: that reads as 0 although the default here is -1.
    EXPECT_EQ(db.GetConfigInt("WP_PlayTime"), 5);
    EXPECT_EQ(db.GetConfigInt("IT_ProxyPort", 8080), 8080);  // empty value
    EXPECT_EQ(db.GetConfigInt("NoSuchKey", -1), -1);
    EXPECT_EQ(db.GetConfigInt("GR_DailyKey", -1), 0);  // letters read as 0
    db.SetConfigInt("WP_PlayTime", 12);
    EXPECT_EQ(db.GetConfigInt("WP_PlayTime"), 12);

    // Setting an unknown name changes nothing and raises no error. It adds no row, so the count
    // stays at 47.
    db.SetConfigInt("NoSuchKey", 3);
    db.SetConfigString("NoSuchKey", "x");
    EXPECT_EQ(db.QueryInt("select count(*) from Config"), 47);
    EXPECT_EQ(db.QueryInt("select count(*) from Config where Name='NoSuchKey'"), 0);

    // No row gives -1 while a NULL gives 0, so a caller can tell a missing record from an empty
    // field. The text query turns a NULL into an empty string.
    EXPECT_EQ(db.QueryInt("select UID from Branch where UID=99"), -1);
    EXPECT_EQ(db.QueryInt("select NULL"), 0);
    EXPECT_EQ(std::string(db.QueryString("select NULL")), "");
    // With true as second argument ExecSQL returns the UID of the inserted row, 1 for the first
    // category. Without it the result is -1, which is not a sign of failure.
    EXPECT_EQ(db.ExecSQL("insert into Category(Name, Type, PUID) values('x', 'L', 11)", true), 1);
    EXPECT_EQ(db.ExecSQL("delete from Category"), -1);
}

TEST_F(AlbumDBTest, TextRoundTripsUnchanged)
{
    CAlbumDB db;
    // Each text would come back changed, or fail, if it were pasted into the SQL unquoted, used as
    // a format or converted between code pages on the way. The last one checks that an empty value
    // is stored over the one before it.
    const std::string texts[] = {
        "O'Brien; DROP TABLE Photo",
        "100% %s %q %d '' \"",
        "\xd5\xd5\xc6\xac",             // a code-page-936 word
        "C:\\\x81\x5c\\pictures\\",     // a trail byte that is a backslash
        "",
    };
    for (const std::string& text : texts) {
        db.SetConfigString("IT_ProxyServer", text.c_str());
        EXPECT_EQ(std::string(db.GetConfigString("IT_ProxyServer")), text);
    }
    // The table named in the first text is still there, so the text was stored and not run.
    EXPECT_EQ(db.QueryInt("select count(*) from sqlite_master where name='Photo'"), 1);
}

// The defaults belong to a new library alone: the changed setting stays 9, and the deleted branch
// does not come back, which leaves 15 of the 16. The inner scope closes the first connection
// before the second opens.
TEST_F(AlbumDBTest, ExistingLibraryOpensUnchanged)
{
    {
        CAlbumDB db;
        db.SetConfigInt("SS_PlayTime", 9);
        db.ExecSQL("delete from Branch where UID=16");
    }
    CAlbumDB again;
    EXPECT_EQ(again.GetConfigInt("SS_PlayTime"), 9);
    EXPECT_EQ(again.QueryInt("select count(*) from Branch"), 15);
    EXPECT_EQ(again.QueryInt("select count(*) from Config"), 47);
}

TEST_F(AlbumDBTest, OlderLibraryGainsTheOrderIndexesAndReadsAlbumsWithoutASort)
{
    // A library as older versions left it: without the order indexes.
    {
        CAlbumDB db;
        db.ExecSQL("drop index Photo_TypePUIDOrderNum");
        db.ExecSQL("drop index Video_PUIDOrderNum");
        for (int i = 0; i < 3; ++i) {
            // The order numbers run against the order of insertion: p0 gets 3, p1 gets 2 and p2
            // gets 1. Rows read in plain table order would therefore come out wrong, and only a
            // real ordering gives p2, p1, p0.
            db.ExecSQL(SqlText("insert into Photo(Name,Type,PUID,OrderNum) values('p%d','L',7,%d)", i, 3 - i));
            db.ExecSQL(SqlText("insert into Video(Name,ExName,Type,PUID,OrderNum) values('v%d','avi','V',7,%d)", i, 3 - i));
        }
    }
    CAlbumDB db;
    EXPECT_EQ(Column(db, "select name from sqlite_master where name in ('Photo_TypePUIDOrderNum','Video_PUIDOrderNum') "
                         "order by name"),
              (std::vector<std::string>{"Photo_TypePUIDOrderNum", "Video_PUIDOrderNum"}));
    // The album's contents come in their order straight from an index.
    struct Read {
        const char* query;
        std::vector<std::string> names;
    };
    // The last query has no names to compare because it selects the uid alone; for that one the
    // plan is the whole test.
    const Read reads[] = {
        {"select * from photo where type='L' and puid=7 order by ordernum", {"p2", "p1", "p0"}},
        {"select * from video where puid=7 order by ordernum", {"v2", "v1", "v0"}},
        {"select uid from photo where type='L' and puid=7 and ordernum>1 order by ordernum limit 1", {}},
    };
    for (const Read& read : reads) {
        std::string plan;
        for (const std::string& step : Column(db, SqlText("explain query plan %s", read.query)))
            plan += step + "\n";
        // SQLite writes "USE TEMP B-TREE FOR ORDER BY" in its plan when it has to sort the rows
        // itself. Without that text the rows come from the index already in order.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << read.query << "\n" << plan;
        if (read.names.empty())
            continue;
        std::vector<std::string> names;
        for (CSQLiteCursor rows = db.ExecuteQuery(read.query); !rows.AtEnd(); rows.MoveNext())
            names.push_back(rows.GetTextColumn("Name", ""));
        EXPECT_EQ(names, read.names) << read.query;
    }
}

// A library made before videos and video albums had link tables of their
// own: every item's words sit in the photo and album tables, keyed by a UID
// that a photo and a video (an album and a video album) may share. The open
// gives the video side its tables; rows a photo (album) has stay where it
// reads them, and the video (video album) of the same UID gets a copy, so
// that nothing typed is lost; rows only a video (video album) has move.
TEST_F(AlbumDBTest, OlderLibraryGivesVideosTheirOwnWordsAndKeepsThePhotos)
{
    const char* const rows[] = {
        // UID 1: a photo and a video; 2: a video only; 3: a photo only.
        "insert into Photo(UID,Name,Type,PUID) values(1,'shore 1','L',1)",
        "insert into Photo(UID,Name,Type,PUID) values(3,'shore 3','L',1)",
        "insert into Video(UID,Name,ExName,Type,PUID) values(1,'boats','avi','V',1)",
        "insert into Video(UID,Name,ExName,Type,PUID) values(2,'gulls','avi','V',1)",
        "insert into PhotoKeyword(UID,Keyword) values(1,'tulips')",
        "insert into PhotoKeyword(UID,Keyword) values(1,'red')",
        "insert into PhotoKeyword(UID,Keyword) values(2,'sea')",
        "insert into PhotoKeyword(UID,Keyword) values(3,'sand')",
        "insert into PhotoPerson(UID,Person) values(1,'Anna')",
        "insert into PhotoPerson(UID,Person) values(2,'Ben')",
        // Albums alike: 1 of both kinds, 2 a video album only.
        "insert into AlbumG(UID,Name,Type,PUID) values(1,'Garden','L',1)",
        "insert into AlbumV(UID,Name,PUID) values(1,'Harbour clips',1)",
        "insert into AlbumV(UID,Name,PUID) values(2,'Gulls',1)",
        "insert into AlbumKeyword(UID,Keyword) values(1,'flowers')",
        "insert into AlbumKeyword(UID,Keyword) values(2,'birds')",
        "insert into AlbumPerson(UID,Person) values(1,'Cleo')",
        "insert into AlbumPerson(UID,Person) values(2,'Dan')",
    };
    {
        CAlbumDB db;
        // Dropping the four tables makes the library look as it did before they existed. The rows
        // go in afterwards through the same connection, which closes at the end of this scope, so
        // the next open finds the old layout with its words in place.
        for (const char* table : {"VideoKeyword", "VideoPerson", "AlbumVKeyword", "AlbumVPerson"})
            db.ExecSQL(SqlText("drop table %s", table));
        for (const char* row : rows)
            db.ExecSQL(row);
    }
    using Owner = CAlbumDB::LinkOwner;
    struct Expected {
        Owner owner;
        int uid;
        const char* keywords;
        const char* persons;
    };
    // For example, UID 2 is a video only: "sea" moves to it and the photo side reads empty. UID 3
    // is a photo only: "sand" stays and the video side gets nothing. UID 1 is both, so both read
    // "tulips;red", in the order the words were inserted.
    const Expected expected[] = {
        {Owner::Photo, 1, "tulips;red", "Anna"}, {Owner::Video, 1, "tulips;red", "Anna"},
        {Owner::Photo, 2, "", ""},               {Owner::Video, 2, "sea", "Ben"},
        {Owner::Photo, 3, "sand", ""},           {Owner::Video, 3, "", ""},
        {Owner::Album, 1, "flowers", "Cleo"},    {Owner::VideoAlbum, 1, "flowers", "Cleo"},
        {Owner::Album, 2, "", ""},               {Owner::VideoAlbum, 2, "birds", "Dan"},
    };
    // The second open finds the tables in place and must change nothing: words moved or copied
    // once more would give a different list.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "first open" : "second open");
        CAlbumDB db;
        for (const Expected& e : expected) {
            SCOPED_TRACE(std::to_string(static_cast<int>(e.owner)) + ":" + std::to_string(e.uid));
            EXPECT_EQ(std::string(db.GetKeywords(e.uid, e.owner)), e.keywords);
            EXPECT_EQ(std::string(db.GetPersons(e.uid, e.owner)), e.persons);
        }
        if (open == 0) {
            // From now on the two are apart.
            db.SetKeywords(1, "boats", Owner::Video, false);
            db.SetPersons(1, "Anna", Owner::VideoAlbum, false);
            // The video now has "boats", and the photo with the same UID keeps its own words; the
            // album and the video album are tested in the same way.
            EXPECT_EQ(std::string(db.GetKeywords(1, Owner::Photo)), "tulips;red");
            EXPECT_EQ(std::string(db.GetPersons(1, Owner::Album)), "Cleo");
            // Puts the words back, because the second round compares against the same table of
            // expected values.
            db.SetKeywords(1, "tulips;red", Owner::Video, false);
            db.SetPersons(1, "Cleo", Owner::VideoAlbum, false);
        }
    }
}

TEST_F(AlbumDBTest, ViewsSelectTheRightAlbums)
{
    CAlbumDB db;
    // Branch 16 is the time-ordered one for L, so this category stands for a year. The next goes
    // under branch 11 as an ordinary category, and both albums are filed in that one.
    const int year = db.ExecSQL("insert into Category(Name, Type, PUID) values('2007', 'L', 16)", true);
    const int plain = db.ExecSQL("insert into Category(Name, Type, PUID) values('Trips', 'L', 11)", true);
    db.ExecSQL(SqlText("insert into AlbumG(Name, Type, PUID, TakeDate) values('Spring', 'L', %d, '2007-04-01 10:00:00')", plain));
    db.ExecSQL(SqlText("insert into AlbumG(Name, Type, PUID, TakeDate) values('Winter', 'L', %d, '2008-01-05 10:00:00')", plain));
    // Spring is filed in Trips, but this view shows it under 2007 because of the date it was
    // taken. Winter was taken in 2008, a year without a category, so it is missing here and its
    // year turns up in the view of years to add.
    EXPECT_EQ(Column(db, "select Name, CName from GTAlbumView order by Name"), std::vector<std::string>{"Spring|2007"});
    EXPECT_EQ(Column(db, "select Name from AllAlbumLYearToAddView"), std::vector<std::string>{"2008"});
    // With Spring moved to 2009 no album is left for 2007, so the category of that year is offered
    // for deletion.
    db.ExecSQL("update AlbumG set TakeDate='2009-01-01' where Name='Spring'");
    EXPECT_EQ(Column(db, "select UID from AllAlbumLYearToDeleteView"), std::vector<std::string>{std::to_string(year)});

    const int wcat = db.ExecSQL("insert into Category(Name, Type, PUID) values('Walls', 'W', 1)", true);
    // IsActive is left to its default, and the photo of this album is expected in the view: an
    // album counts as active unless it is switched off.
    const int on = db.ExecSQL(SqlText("insert into AlbumW(Name, PUID) values('On', %d)", wcat), true);
    const int off = db.ExecSQL(SqlText("insert into AlbumW(Name, PUID, IsActive) values('Off', %d, 'N')", wcat), true);
    const int shown = db.ExecSQL(SqlText("insert into Photo(Name, Type, PUID) values('a', 'W', %d)", on), true);
    db.ExecSQL(SqlText("insert into Photo(Name, Type, PUID) values('b', 'W', %d)", off));
    EXPECT_EQ(Column(db, "select UID from WActivePhotosView"), std::vector<std::string>{std::to_string(shown)});
}

TEST_F(AlbumDBTest, DownloadQueueKeepsTheLatestContainer)
{
    { CAlbumDB create; }
    const std::string first = folder + "/First.VLW";
    // The quote and the percent sign check that the path reaches the table as it is, and the
    // capital extension of the first file that case does not matter.
    const std::string second = folder + "/it's 100%.vlw";
    const std::string jpeg = folder + "/photo.jpg";
    for (const std::string& f : {first, second, jpeg})
        WriteTextFile(f, "x");
    EXPECT_TRUE(CAlbumDB::AddDownloadImage(first.c_str()));
    EXPECT_FALSE(CAlbumDB::AddDownloadImage(jpeg.c_str()));
    EXPECT_FALSE(CAlbumDB::AddDownloadImage((folder + "/missing.vlw").c_str()));
    EXPECT_TRUE(CAlbumDB::AddDownloadImage(second.c_str()));
    CAlbumDB db;
    // One row is left: adding the second container replaced the first. The two refused files
    // between them have left no trace.
    EXPECT_EQ(Column(db, "select Path from DownloadImages"), std::vector<std::string>{second});
}

TEST_F(AlbumDBTest, DownloadQueueNeedsAnExistingLibrary)
{
    // The folder and the container both exist, so the refusal can only come from the missing
    // library. Queueing a file must not create one as a side effect.
    CreateDirectoryRecursive(folder.c_str());
    const std::string file = folder + "/a.vlw";
    WriteTextFile(file, "x");
    EXPECT_FALSE(CAlbumDB::AddDownloadImage(file.c_str()));
    EXPECT_FALSE(IsExistingFile(dbPath.c_str()));
}

TEST_F(AlbumDBTest, DamagedOrForeignFilesAreRefusedAndLeftAlone)
{
    ASSERT_TRUE(CreateDirectoryRecursive(folder.c_str()));
    // Much longer than the header of a database file, so SQLite has enough to read to see that
    // this is none of its own.
    const std::string garbage = "this is not a database" + std::string(2000, '\x5a');
    WriteTextFile(dbPath, garbage);
    try {
        CAlbumDB db;
        // FAIL leaves the test at once, so a file that was accepted is not compared any further.
        FAIL() << "a damaged file was accepted";
    } catch (const CSQLiteException& e) {
        EXPECT_EQ(e.GetErrorCode(), 26);  // SQLITE_NOTADB
        EXPECT_EQ(std::string(e.GetErrorMessage()), "UNKNOWN_ERROR[26]: " + dbPath + ": file is not a database");
    }
    EXPECT_EQ(ReadTextFile(dbPath), garbage);

    std::remove(dbPath.c_str());
    {
        // The scope closes this connection before the bytes are read for the later comparison. The
        // file is a valid database, so SQLite has nothing against it and the refusal, with code
        // 1000, comes from the library's own check.
        CSQLiteDatabase other;
        other.Open(dbPath.c_str());
        other.ExecuteUpdate("create table Notes(t text); insert into Notes values('keep me');");
    }
    const std::string foreign = ReadTextFile(dbPath);
    try {
        CAlbumDB db;
        FAIL() << "a foreign database was accepted";
    } catch (const CSQLiteException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1000);
        EXPECT_NE(std::string(e.GetErrorMessage()).find("is not a Vellumar library"), std::string::npos);
    }
    EXPECT_EQ(ReadTextFile(dbPath), foreign);
}

// A library of an older version gains its order indexes at the open; a
// damaged one must not: writing into it could spread the damage, and the
// file refused at start would no longer be the one the person had.
TEST_F(AlbumDBTest, DamagedOlderLibraryIsRefusedBeforeAnythingIsWrittenToIt)
{
    {
        CAlbumDB db;
        // The missing indexes are what makes the next open want to write. The category row gives
        // the page that is overwritten below some content.
        db.ExecSQL("drop index Photo_TypePUIDOrderNum");
        db.ExecSQL("drop index Video_PUIDOrderNum");
        db.ExecSQL("insert into Category(Name, Type, PUID) values('Trips', 'L', 11)");
    }
    int pageSize = 0;
    int categoryPage = 0;
    {
        CSQLiteDatabase other;
        other.Open(dbPath.c_str());
        pageSize = other.ExecuteQuery("PRAGMA page_size").GetIntColumn(0);
        categoryPage = other.ExecuteQuery("select rootpage from sqlite_master where name='Category'").GetIntColumn(0);
    }
    ASSERT_GT(pageSize, 0);
    // Page 1 holds the file header and the schema; overwriting it would make the file no database
    // at all, which is a different refusal. The checks also keep a failed query from giving a
    // senseless offset.
    ASSERT_GT(categoryPage, 1);
    // A page that opening the library does not read by itself.
    {
        std::fstream file(dbPath, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(file.is_open());
        // SQLite counts pages from 1, so page 5 of 4096 bytes begins at 4 * 4096 = 16384. The file
        // is opened for reading and writing so that the rest of it stays as it is.
        file.seekp(static_cast<std::streamoff>(categoryPage - 1) * pageSize);
        const std::string junk(static_cast<size_t>(pageSize), '\x5a');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const std::string before = ReadTextFile(dbPath);

    try {
        CAlbumDB db;
        // Unlike FAIL this does not end the test, so the bytes of the file are compared even when
        // the open went through.
        ADD_FAILURE() << "a damaged library was opened";
    } catch (const CSQLiteException& e) {
        // SQLite may report an extended code, which keeps the basic one in its low byte: 267 &
        // 0xFF is 11.
        EXPECT_EQ(e.GetErrorCode() & 0xFF, 11);  // SQLITE_CORRUPT
        const std::string message = e.GetErrorMessage() ? e.GetErrorMessage() : "";
        EXPECT_NE(message.find(dbPath), std::string::npos) << message;
        EXPECT_NE(message.find("damaged"), std::string::npos) << message;
    }
    // Compared inside EXPECT_TRUE, so a failure prints the short text and not two whole database
    // files.
    EXPECT_TRUE(ReadTextFile(dbPath) == before) << "the damaged library is not written";
    EXPECT_FALSE(IsExistingFile((dbPath + "-journal").c_str()));
}

TEST_F(AlbumDBTest, InterruptedFirstStartIsCompletedNotLeftHalfDone)
{
    // An empty file is what an interrupted first start leaves: it is completed.
    ASSERT_TRUE(CreateDirectoryRecursive(folder.c_str()));
    // SQLite takes a file of no bytes as a new, empty database, so the open can create the schema
    // in it.
    WriteTextFile(dbPath, "");
    {
        CAlbumDB db;
        EXPECT_EQ(db.QueryInt("select count(*) from Branch"), 16);
    }

    // A creation that fails half-way leaves nothing of the schema behind.
    std::remove(dbPath.c_str());
    {
        CSQLiteDatabase other;
        other.Open(dbPath.c_str());
        other.ExecuteUpdate("create view GAlbumView as select 1");  // a name the schema needs
    }
    EXPECT_THROW(CAlbumDB db, CSQLiteException);
    CSQLiteDatabase check;
    check.Open(dbPath.c_str());
    CSQLiteCursor rows = check.ExecuteQuery("select count(*) from sqlite_master");
    // The one entry is the view made above, so anything the failed open had created before the
    // clash is gone again.
    EXPECT_EQ(rows.GetIntColumn(0), 1);
}

TEST_F(AlbumDBTest, UncreatableFolderIsAClearError)
{
#ifdef _WIN32
    const std::string bad = "Z:\\proc\\vellumar-cannot-exist\\library";
#else
    const std::string bad = "/proc/vellumar-cannot-exist/library";
#endif
    // Replaces the folder set in SetUp. No directory can be made under this path, so the open
    // fails before there is a database file; 14 is SQLite's code for a file it cannot open.
    SetDataBasePath(bad.c_str());
    try {
        CAlbumDB db;
        FAIL() << "opened a library in " << bad;
    } catch (const CSQLiteException& e) {
        EXPECT_EQ(e.GetErrorCode(), 14);
        EXPECT_NE(std::string(e.GetErrorMessage()).find("cannot create the data folder"), std::string::npos);
    }
}

// One thread holds the write lock through its own connection while the test writes through
// another. The two flags set the order: the test goes on once the lock is held, and the holder
// commits only after it is told to.
TEST_F(AlbumDBTest, SecondConnectionWaitsForTheLock)
{
    { CAlbumDB create; }
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        CSQLiteDatabase db;
        db.Open(std::string(JoinPath(folder.c_str(), CAlbumDB::kDatabaseFileName)).c_str());
        // BEGIN IMMEDIATE takes the write lock at once and not at the first change. Nothing is
        // committed yet, so the new value of 7 is visible to this connection alone.
        db.ExecuteUpdate("BEGIN IMMEDIATE; Update Config Set Value='7' Where Name='SS_PlayTime';");
        locked = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Keeps the lock for another 300 milliseconds after the release, so that the second write
        // below really meets it and has to wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db.ExecuteUpdate("COMMIT");
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Opened while the other connection holds the lock, so opening a library that is up to date
    // must manage without writing.
    CAlbumDB db;
    // Past a short time-out the write fails clearly...
    db.GetDatabase()->SetBusyTimeout(100);
    const auto start = std::chrono::steady_clock::now();
    try {
        db.SetConfigInt("WP_PlayTime", 8);
        FAIL() << "wrote through another connection's lock";
    } catch (const CSQLiteException& e) {
        EXPECT_EQ(e.GetErrorCode(), 5);
        EXPECT_STREQ(e.GetErrorMessage(), "SQLITE_BUSY[5]: database is locked");
    }
    // Shows that the short time-out was in force: the failure came well before the ten seconds set
    // further down.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // ...within the library's time-out it waits and then succeeds.
    db.GetDatabase()->SetBusyTimeout(10000);
    // Set before the write, since this thread waits inside SetConfigInt and could not release the
    // holder from there. The wait of some 300 milliseconds is far below the limit of 10000.
    release = true;
    db.SetConfigInt("WP_PlayTime", 8);
    // Joined before the values are read, so the thread and its connection are finished. Both
    // changes must be there: 8 from this connection and 7 from the holder.
    holder.join();
    EXPECT_EQ(db.GetConfigInt("WP_PlayTime"), 8);
    EXPECT_EQ(db.GetConfigInt("SS_PlayTime"), 7);
}

TEST_F(AlbumDBTest, TransactionsReportByResult)
{
    CAlbumDB db;
    // No transaction is open, so SQLite refuses the commit. The result is false and not an
    // exception, unlike a failed write through SetConfigInt.
    EXPECT_FALSE(db.CommitTransaction());
    EXPECT_TRUE(db.BeginTransaction());
    db.SetConfigInt("WP_PlayTime", 99);
    EXPECT_TRUE(db.RollbackTransaction());
    // Back to the default of 5, so the write of 99 belonged to the transaction. The rollback has
    // also ended it, and a second one finds nothing to undo and returns false.
    EXPECT_EQ(db.GetConfigInt("WP_PlayTime"), 5);
    EXPECT_FALSE(db.RollbackTransaction());
}

}  // namespace
