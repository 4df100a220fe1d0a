// The library's schema and default rows, created once for a new library.
#include "library/AlbumDB.h"

#include <sqlite3.h>

#include <vector>

#include "library/LibraryFailure.h"
#include "library/LibraryTransaction.h"
#include "library/SqlText.h"
#include "library/WebAddresses.h"
#include "resources/resource.h"

namespace {

// Config rows other than the web addresses, which come first.
struct ConfigDefault {
    const char* key;
    const char* value;
};

const ConfigDefault kConfigDefaults[] = {
    {"VLJPEGQUALITY", "75"},
    {"SignatureUD", ""},
    {"DefaultModule", "W"},
    {"LoginRememberMe", "1"},
    {"NoExitConfirm", "0"},
    {"GR_TrayIcon", "1"},
    {"GR_TaskIcon", "1"},
    {"GR_TrayIconMin", "0"},
    {"GR_TrayIconClose", "1"},
    {"GR_Daily", "1"},
    {"GR_DailyKey", "F"},
    {"GR_SS", "1"},
    {"GR_SSKey", "S"},
    {"GR_WP", "1"},
    {"GR_WPKey", "W"},
    {"WP_UseVL", "1"},
    {"WP_ShowTitle", "0"},
    {"WP_PlayTime", "5"},
    {"SS_UseVL", "1"},
    {"SS_ShowTitle", "0"},
    {"SS_IdleTime", "30"},
    {"SS_PlayTime", "6"},
    {"SS_EnableEffect", "1"},
    {"SS_EffectTime", "4"},
    {"SS_PwdProtect", "1"},
    {"IT_NewFullScreen", "1"},
    {"IT_NewAsWP", "0"},
    {"IT_UseProxy", "0"},
    {"IT_ProxyServer", ""},
    {"IT_ProxyPort", ""},
    {"PERVIDEOMAXSIZE", "1"},
};

const char kCreateConfigTables[] =
    "Create Table DownloadImages(UID INTEGER PRIMARY KEY, Path nvarchar(1024));"
    "Create Table Config(UID INTEGER PRIMARY KEY, Name varchar(64), Value nvarchar(1024));";

// Everything after the Config rows and before the video tables, in the
// order the library has always been created in.
const char kCreateTreeTables[] =
    "Create Table Branch(UID INTEGER PRIMARY KEY, Name nvarchar(60) null, FID int not null default(0),"
    " Type char(1) not null, DUID int not null default(0));"

    "Create Table Category(UID INTEGER PRIMARY KEY, VLUID int not null default(0), Name nvarchar(60) not null,"
    " Type char(1) not null, PUID int not null default(0), Notes nvarchar(150) not null default(''),"
    " Synching char(1) not null default('N'), DUID int not null default(0));"
    "Create Index Category_Type on Category(Type);"

    "Create Table AlbumW(UID INTEGER PRIMARY KEY, Name nvarchar(60) not null, PUID int not null,"
    " Photos int not null default(0), SUID int null, Notes nvarchar(150) not null default(''),"
    " IsActive char(1) not null default('Y'), DUID int not null default(0), Interval int not null default(4),"
    " LastUpdate datetime not null default CURRENT_TIMESTAMP, CreateDate datetime not null default CURRENT_TIMESTAMP);"
    "Create Index AlbumW_PUID on AlbumW(PUID);"
    "Create Index AlbumW_PUIDName on AlbumW(PUID, Name);"

    "Create Table AlbumG(UID INTEGER PRIMARY KEY, VLUID int not null default(0), Name nvarchar(60) not null,"
    " Type char(1) not null, PUID int not null, Photos int not null default(0), Notes nvarchar(150) not null default(''),"
    " TakeDate datetime null, TakePlace nvarchar(60) not null default(''), Views int not null default(0),"
    " Downloads int not null default(0), DUID int not null default(0), Synching char(1) not null default('N'),"
    " Version int not null default(0), LastUpdate datetime not null default CURRENT_TIMESTAMP,"
    " CreateDate datetime not null default CURRENT_TIMESTAMP);"
    "Create Index AlbumG_PUID on AlbumG(PUID);"
    "Create Index AlbumG_Type on AlbumG(Type);"
    "Create Index AlbumG_PUIDName on AlbumG(PUID, Name);"
    "Create Index AlbumG_TakeDate on AlbumG(TakeDate);"

    "Create Table Photo(UID INTEGER PRIMARY KEY, VLUID int null, SUID int null, SType char(1) null,"
    " Name nvarchar(60) not null, Type char(1) not null, SubType char(1) null, IsJPG char(1) not null default('Y'),"
    " Notes nvarchar(150) not null default(''), PUID int not null, PhotographerName nvarchar(60) not null default(''),"
    " TakeDate datetime not null default CURRENT_TIMESTAMP, TakePlace nvarchar(60) null, Width int null,"
    " Height int null, FileSize int null, Score int not null default(3), OrderNum int not null default(0),"
    " Synching char(1) not null default('N'), Version int not null default(0), VersionF int not null default(0),"
    " LastUpdate datetime not null default CURRENT_TIMESTAMP, LastUpdateF datetime not null default CURRENT_TIMESTAMP,"
    " CreateDate datetime not null default CURRENT_TIMESTAMP);"
    "Create Index Photo_TypePUID on Photo(Type, PUID);"
    "Create Index Photo_TypeVLUID on Photo(Type, VLUID);"
    "Create Index Photo_Type on Photo(Type);"

    "Create Table Keywords(Keyword nvarchar(60) not null PRIMARY KEY, AddDate datetime not null default CURRENT_TIMESTAMP);"
    "Create Table AlbumKeyword(UID int not null, Keyword nvarchar(60) not null);"
    "Create Index AlbumKeyword_UID on AlbumKeyword(UID);"
    "Create Index AlbumKeyword_Keyword on AlbumKeyword(Keyword);"
    "Create Table PhotoKeyword(UID int not null, Keyword nvarchar(60) not null);"
    "Create Index PhotoKeyword_UID on PhotoKeyword(UID);"
    "Create Index PhotoKeyword_Keyword on PhotoKeyword(Keyword);"
    "Create Table Persons(Person nvarchar(60) not null, AddDate datetime not null default CURRENT_TIMESTAMP);"
    "Create Table AlbumPerson(UID int not null, Person nvarchar(60) not null);"
    "Create Index AlbumPerson_UID on AlbumPerson(UID);"
    "Create Index AlbumKeyword_Person on AlbumPerson(Person);"
    "Create Table PhotoPerson(UID int not null, Person nvarchar(60) not null);"
    "Create Index PhotoPerson_UID on PhotoPerson(UID);"
    "Create Index PhotoKeyword_Person on PhotoPerson(Person);";

#define VL_YEAR_VIEWS(T)                                                                                   \
    "Create View AllAlbum" T "YearView as Select Name, UID, strftime('%Y',TakeDate) as Year from AlbumG"   \
    " where Type='" T "';"                                                                                 \
    "Create View AllAlbum" T "YearToAddView as Select distinct A.Year as Name, '" T "' as Type"            \
    " from AllAlbum" T "YearView A left join CategoryView B on A.Year=B.Name and B.Type='" T "' and B.FID=1" \
    " where B.UID is null;"                                                                                \
    "Create View AllAlbum" T "YearToDeleteView as Select A.UID as UID from CategoryView A"                 \
    " left join AllAlbum" T "YearView B on A.Name=B.Year where A.Type='" T "' and A.FID=1 and B.UID is null;"

#define VL_ALBUM_VIEW_COLUMNS(COUNT)                                                                    \
    "A.UID as UID, A.DUID as DUID, A.Name as Name, " COUNT " as Photos, B.Name as CName,"                 \
    " date(A.LastUpdate) as LastUpdate, date(A.TakeDate) as TakeDate, A.TakePlace as TakePlace,"          \
    " A.Views as Views, A.Downloads as Downloads, B.UID as CUID, A.Type as Type, B.DUID as CDUID"

const char kCreateViews[] =
    "Create View CategoryView as Select A.UID as UID, A.VLUID as VLUID, A.Name as Name, A.Type as Type,"
    " A.PUID as PUID, A.Notes as Notes, A.Synching as Synching, A.DUID as DUID, B.Name as BranchName,"
    " B.UID as BUID, B.FID as FID from Category A inner join Branch B on A.PUID=B.UID;"
    "Create View BranchCategoryView as Select A.Type as Type, A.UID as BUID, B.UID as CUID, A.FID as FID,"
    " A.Name as BName, B.Name as CName, A.DUID as BDUID, B.DUID as CDUID from Branch A"
    " left join Category B on A.UID=B.PUID where A.FID>-1 order by A.Type, A.FID, B.Name;"
    VL_YEAR_VIEWS("L")
    VL_YEAR_VIEWS("O")
    "Create View AllAlbumLPlaceView as Select Name, UID, TakePlace as Place from AlbumG where Type='L';"
    "Create View AllAlbumOPlaceView as Select Name, UID, TakePlace as Place from AlbumG where Type='O';"
    "Create View AllAlbumLPersonView as Select A.Name, A.UID, B.Person from AlbumG A"
    " inner join AlbumPerson B on A.UID=B.UID where Type='L';"
    "Create View AllAlbumOPersonView as Select A.Name, A.UID, B.Person from AlbumG A"
    " inner join AlbumPerson B on A.UID=B.UID where Type='O';"
    "Create View GAlbumView as Select " VL_ALBUM_VIEW_COLUMNS("A.Photos")
    " from AlbumG A inner join Category B on A.PUID=B.UID;"
    "Create View GTAlbumView as Select " VL_ALBUM_VIEW_COLUMNS("A.Photos")
    " from AlbumG A inner join Category B on strftime('%Y',A.TakeDate)=B.Name And A.Type=B.Type"
    " where B.Type in ('O','L');"
    "Create View WAlbumView as Select A.UID as UID, A.DUID as DUID, A.Name as Name, A.Photos as Photos,"
    " B.Name as CName, date(A.LastUpdate) as LastUpdate, A.IsActive as IsActive, B.UID as CUID, 'W' as Type,"
    " B.DUID as CDUID, A.Interval from AlbumW A inner join Category B on A.PUID=B.UID;"
    "Create View WActivePhotosView as Select B.UID as UID from AlbumW A"
    " inner join Photo B on A.UID=B.PUID and B.Type='W' and A.IsActive='Y';";

const char kCreateVideoTables[] =
    "Create Table AlbumV(UID INTEGER PRIMARY KEY, VLUID int not null default(0), Name nvarchar(60) not null,"
    " Type char(1) not null default('V'), PUID int not null, Videos int not null default(0),"
    " Notes nvarchar(150) not null default(''), TakeDate datetime null, TakePlace nvarchar(60) not null default(''),"
    " Views int not null default(0), Downloads int not null default(0), DUID int not null default(0),"
    " Synching char(1) not null default('N'), Version int not null default(0),"
    " LastUpdate datetime not null default CURRENT_TIMESTAMP, CreateDate datetime not null default CURRENT_TIMESTAMP);"
    "Create Table Video(UID INTEGER PRIMARY KEY, VLUID int null, SUID int null, SType char(1) null,"
    " Name nvarchar(60) not null, ExName nvarchar(4) not null, Type char(1) not null, SubType char(1) null,"
    " Notes nvarchar(150) not null default(''), PUID int not null, VideographerName nvarchar(60) not null default(''),"
    " TakeDate datetime not null default CURRENT_TIMESTAMP, TakePlace nvarchar(60) null, Width int null,"
    " Height int null, FileSize int null, Score int not null default(3), OrderNum int not null default(0),"
    " Synching char(1) not null default('N'), Version int not null default(0), VersionF int not null default(0),"
    " LastUpdate datetime not null default CURRENT_TIMESTAMP, LastUpdateF datetime not null default CURRENT_TIMESTAMP,"
    " CreateDate datetime not null default CURRENT_TIMESTAMP);"
    "Create View VAlbumView as Select " VL_ALBUM_VIEW_COLUMNS("A.videos")
    " from AlbumV A inner join Category B on A.PUID=B.UID;";

// The keywords and persons of videos and video albums. Their UIDs are
// numbered apart from those of photos and albums, so they cannot share the
// photo and album link tables: a video would show, and its dialog rewrite,
// the words of the photo of its number.
const char kCreateVideoLinkTables[] =
    "Create Table VideoKeyword(UID int not null, Keyword nvarchar(60) not null);"
    "Create Index VideoKeyword_UID on VideoKeyword(UID);"
    "Create Index VideoKeyword_Keyword on VideoKeyword(Keyword);"
    "Create Table VideoPerson(UID int not null, Person nvarchar(60) not null);"
    "Create Index VideoPerson_UID on VideoPerson(UID);"
    "Create Index VideoPerson_Person on VideoPerson(Person);"
    "Create Table AlbumVKeyword(UID int not null, Keyword nvarchar(60) not null);"
    "Create Index AlbumVKeyword_UID on AlbumVKeyword(UID);"
    "Create Index AlbumVKeyword_Keyword on AlbumVKeyword(Keyword);"
    "Create Table AlbumVPerson(UID int not null, Person nvarchar(60) not null);"
    "Create Index AlbumVPerson_UID on AlbumVPerson(UID);"
    "Create Index AlbumVPerson_Person on AlbumVPerson(Person);";

// A library of an older version kept every item's words in the photo and
// album link tables, keyed by a UID that a photo and a video (an album and
// a video album) may both have. Such a row cannot tell for which of the two
// it was typed: the video side gets a copy, so that each shows what it
// showed before and nothing typed is lost; from then on the two are edited
// apart. Rows that only a video (video album) has move to it, so that a
// photo (album) numbered like it later does not inherit them.
struct VideoLinkMove {
    const char* videoTable;
    const char* sharedTable;
    const char* column;
    const char* videoRows;
    const char* photoRows;
};
const VideoLinkMove kVideoLinkMoves[] = {
    {"VideoKeyword", "PhotoKeyword", "Keyword", "Video", "Photo"},
    {"VideoPerson", "PhotoPerson", "Person", "Video", "Photo"},
    {"AlbumVKeyword", "AlbumKeyword", "Keyword", "AlbumV", "AlbumG"},
    {"AlbumVPerson", "AlbumPerson", "Person", "AlbumV", "AlbumG"},
};

// Indexes that serve the album contents in their order (the thumbnail
// grid's query, the next and previous photo), so the first screen waits for
// no sort of the whole album. They come at each open when missing, in a new
// library and in one made by an older version alike; a program or service
// that does not know them reads and writes the file as before.
struct OrderIndex {
    const char* name;
    const char* create;
};

const OrderIndex kOrderIndexes[] = {
    {"Photo_TypePUIDOrderNum", "Create Index Photo_TypePUIDOrderNum on Photo(Type, PUID, OrderNum)"},
    // The video contents are asked for by album alone.
    {"Video_PUIDOrderNum", "Create Index Video_PUIDOrderNum on Video(PUID, OrderNum)"},
};

}  // namespace

void CAlbumDB::AddOrderIndexes(const CString& path)
{
    std::vector<const OrderIndex*> missing;
    for (const OrderIndex& index : kOrderIndexes) {
        if (QueryInt(SqlText("select count(*) from sqlite_master where type='index' and name='%q'", index.name)) <= 0)
            missing.push_back(&index);
    }
    // A file this connection cannot write keeps its rows as they are; it is
    // not read whole at every open for indexes that could not be added.
    if (missing.empty() || sqlite3_db_readonly(m_pDatabase->GetHandle(), "main") == 1)
        return;
    // Until here only the file's schema was read. A damaged page elsewhere
    // would refuse the library at its first use, and writing into it first
    // could spread the damage and leave the person a file other than
    // theirs: it is read whole before anything is added.
    CheckWholeLibrary(path);
    for (const OrderIndex* index : missing) {
        try {
            m_pDatabase->ExecuteUpdate(index->create);
        } catch (const CSQLiteException&) {
            // A file this connection may not write (read-only, or held by
            // another writer past the wait) opens without it: the queries
            // give the same rows, only slower, and the next open tries again.
        }
    }
}

void CAlbumDB::AddVideoLinkTables(const CString& path)
{
    if (QueryInt("select count(*) from sqlite_master where type='table' and name='VideoKeyword'") > 0)
        return;
    if (sqlite3_db_readonly(m_pDatabase->GetHandle(), "main") == 1) {
        for (const VideoLinkMove& move : kVideoLinkMoves)
            m_pDatabase->ExecuteUpdate(SqlText("Create Temp View %s as Select UID, %s From main.%s Where UID in "
                                               "(Select UID From main.%s)",
                                               move.videoTable, move.column, move.sharedTable, move.videoRows));
        return;
    }
    // As for the indexes: a damaged file is refused before it is written.
    CheckWholeLibrary(path);
    // Tables and rows together: an interrupted upgrade leaves the library
    // as the older version had it, and the next open tries again. A file
    // held by another writer past the wait is refused like any library
    // that cannot be written, never opened without its words.
    CLibraryTransaction transaction(*this);
    m_pDatabase->ExecuteUpdate(kCreateVideoLinkTables);
    for (const VideoLinkMove& move : kVideoLinkMoves) {
        m_pDatabase->ExecuteUpdate(SqlText("Insert into %s(UID, %s) Select UID, %s From %s Where UID in "
                                           "(Select UID From %s) Order by rowid",
                                           move.videoTable, move.column, move.column, move.sharedTable,
                                           move.videoRows));
        m_pDatabase->ExecuteUpdate(SqlText("Delete From %s Where UID in (Select UID From %s) and UID not in "
                                           "(Select UID From %s)",
                                           move.sharedTable, move.videoRows, move.photoRows));
    }
    transaction.Commit();
}

void CAlbumDB::CheckWholeLibrary(const CString& path)
{
    // One read of the whole file is enough for one open.
    if (m_bWholeChecked)
        return;
    m_bWholeChecked = true;
    CString problem;
    try {
        // The first problem is enough to refuse the file.
        CSQLiteCursor rows = m_pDatabase->ExecuteQuery("PRAGMA quick_check(1)");
        const CString first = rows.AtEnd() ? CString() : CString(rows.GetTextColumn(0, ""));
        if (first != "ok")
            problem = first;
    } catch (const CSQLiteException& e) {
        // A page too damaged for the check itself to pass.
        if (!IsDamagedLibraryFailure(e))
            throw;
        problem = e.GetErrorMessage() ? e.GetErrorMessage() : "";
    }
    if (!problem.IsEmpty())
        throw CSQLiteException(SQLITE_CORRUPT,
                               SqlText("%s is damaged: %s", (const char*)path, (const char*)problem));
}

void CAlbumDB::CreateSchema()
{
    // One transaction: an interrupted first start leaves an empty file,
    // which the next start completes, never half a library.
    m_pDatabase->ExecuteUpdate("BEGIN TRANSACTION");
    try {
        m_pDatabase->ExecuteUpdate(kCreateConfigTables);
        {
            CSQLiteCommand insert = m_pDatabase->PrepareCommand("Insert into Config(Name, Value) Values (?,?);");
            auto insertRow = [&insert](const char* key, const CString& value) {
                insert.Bind(1, key);
                insert.Bind(2, value);
                insert.ExecuteUpdate();
                insert.Reset();
            };
            auto insertAddress = [&insertRow](const WebAddress& address) {
                insertRow(address.key, CString(kWebServiceRoot) + address.defaultPath);
            };
            for (int i = 0; i < kWebUrlCount; ++i) {
                insertAddress(kWebAddresses[i]);
                if (i == kWebViewURL)
                    insertAddress(kVideoWebViewAddress);
            }
            for (const ConfigDefault& row : kConfigDefaults)
                insertRow(row.key, row.value);
        }
        m_pDatabase->ExecuteUpdate(kCreateTreeTables);
        m_pDatabase->ExecuteUpdate(kCreateViews);
        m_pDatabase->ExecuteUpdate(kCreateVideoTables);
        m_pDatabase->ExecuteUpdate(kCreateVideoLinkTables);
        InsertDefaultBranches();
        m_pDatabase->ExecuteUpdate("COMMIT");
    } catch (...) {
        try {
            m_pDatabase->ExecuteUpdate("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

void CAlbumDB::InsertDefaultBranches()
{
    CSQLiteCommand insert = m_pDatabase->PrepareCommand("Insert into Branch(Name, FID, Type, DUID) Values (?,?,?,?);");
    const CString allTypes = LoadBranchName(IDS_BRANCH_ALL_TYPES);
    InsertBranchPair(insert, allTypes, "W");
    InsertBranchPair(insert, allTypes, "A");
    InsertBranchPair(insert, LoadBranchName(IDS_BRANCH_ALL_STARS), "C");
    InsertBranchPair(insert, LoadBranchName(IDS_BRANCH_ALL_FRIENDS), "F");
    InsertBranchPair(insert, allTypes, "O");
    InsertBranchPair(insert, allTypes, "L");
    InsertBranchPair(insert, allTypes, "V");
    const CString timeOrdered = LoadBranchName(IDS_BRANCH_TIME_ORDERED);
    InsertTimeBranch(insert, timeOrdered, "O");
    InsertTimeBranch(insert, timeOrdered, "L");
}

// The type's "all" branch, then its root row pointing at that branch.
void CAlbumDB::InsertBranchPair(CSQLiteCommand& insert, const char* name, const char* type)
{
    insert.Bind(1, name);
    insert.Bind(2, 0);
    insert.Bind(3, type);
    insert.Bind(4, 0);
    insert.ExecuteUpdate();
    insert.Reset();
    const int branchId = static_cast<int>(m_pDatabase->GetLastInsertId());
    insert.Bind(1, "");
    insert.Bind(2, -1);
    insert.Bind(3, type);
    insert.Bind(4, branchId);
    insert.ExecuteUpdate();
    insert.Reset();
}

void CAlbumDB::InsertTimeBranch(CSQLiteCommand& insert, const char* name, const char* type)
{
    insert.Bind(1, name);
    insert.Bind(2, 1);
    insert.Bind(3, type);
    insert.Bind(4, 0);
    insert.ExecuteUpdate();
    insert.Reset();
}
