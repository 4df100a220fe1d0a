/*
 * Opens the library database, creating it when new, and gives the rest of the program its basic
 * statement, transaction and Config access. The constructor does all the opening work in a fixed
 * order and either ends with a usable library or throws. Statements run through cursors on the one
 * connection in m_pDatabase. AddDownloadImage stands apart: it is static and uses a short-lived
 * connection of its own. The import manager is made and ended through installed function pointers,
 * so its class stays unknown here.
 */
#include "library/AlbumDB.h"

#include <sqlite3.h>
#include <cstdlib>
#include <cstring>

#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "library/SqlText.h"
#include "resources/resource.h"

CAlbumDB* g_pAlbumDB = nullptr;

const char* const CAlbumDB::kDatabaseFileName = "VellumarXP.data";

namespace {
// Library connections wait this long for another connection's lock.
const int kLibraryBusyTimeout = 10000;

// Runs one statement to its end (rows it gives are not read). A text with
// a second statement is refused before anything runs.
void RunStatement(CSQLiteDatabase& db, const char* sql)
{
    CSQLiteCursor cursor = db.ExecuteQuery(sql);
    while (!cursor.AtEnd())
        cursor.MoveNext();
}
}  // namespace

CAlbumDB::CAlbumDB() : m_bOpened(false), m_pDatabase(nullptr), m_pXmlDoc(nullptr)
{
    CreateXmlDocument();
    m_pDatabase = new CSQLiteDatabase;
    try {
        CString folder = GetDataBasePath();
        if (folder.IsEmpty()) {
            folder = GetSpecialFolderPath(kFolderPersonal, "\\Vellumar");
            SetDataBasePath(folder);
        }
        // Trailing separators go, but a drive root keeps its own: "D:\Data\" becomes "D:\Data",
        // while "D:\" has length 3 and stays.
        while (folder.GetLength() > 3 && (folder.Right(1) == "\\" || folder.Right(1) == "/"))
            folder.Delete(folder.GetLength() - 1);
        if (!CreateDirectoryRecursive(folder))
            throw CSQLiteException(SQLITE_CANTOPEN, SqlText("cannot create the data folder %s", (const char*)folder));
        m_strDataFolder = folder;

        const CString path = JoinPath(folder, kDatabaseFileName);
        // Asked before Open, since opening can create the file and the answer would then always be
        // yes.
        const bool existed = IsExistingFile(path);
        // Waiting on another program's lock is bounded from the first
        // statement on, the check of an existing file included.
        m_pDatabase->SetBusyTimeout(kLibraryBusyTimeout);
        m_pDatabase->Open(path);
        // The schema is created for a new file and also for an existing one without tables. The
        // two steps after it run on old and new libraries alike, so they need the schema in place.
        if (!existed || CheckExistingLibrary(path))
            CreateSchema();
        AddVideoLinkTables(path);
        AddOrderIndexes(path);
        m_bOpened = true;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was made so
        // far is released here.
        delete m_pDatabase;
        m_pDatabase = nullptr;
        ReleaseXmlDocument();
        throw;
    }
}

CAlbumDB::ImportManagerFactory CAlbumDB::s_importFactory = {nullptr, nullptr};

// Install the factory before the first GetImportManager call and leave it: a manager is ended by
// the destroy function set at that time, not by the one that came with its create function.
void CAlbumDB::SetImportManagerFactory(const ImportManagerFactory& factory)
{
    s_importFactory = factory;
}

CImportManager* CAlbumDB::GetImportManager()
{
    // A null result from create is not remembered, so the next call tries again.
    if (!m_pImportManager && s_importFactory.create)
        m_pImportManager = s_importFactory.create();
    return m_pImportManager;
}

void CAlbumDB::DeleteImportManager()
{
    if (m_pImportManager && s_importFactory.destroy)
        s_importFactory.destroy(m_pImportManager);
    m_pImportManager = nullptr;
}

CAlbumDB::~CAlbumDB()
{
    // An import thread may still use the library: it ends first.
    DeleteImportManager();
    if (m_pDatabase) {
        m_pDatabase->Close();
        delete m_pDatabase;
    }
    ReleaseXmlDocument();
}

// Three outcomes: no tables gives true, all eight known tables give false, anything else throws.
// Further tables beside the eight do no harm, since only the listed names are counted.
bool CAlbumDB::CheckExistingLibrary(const CString& path)
{
    // The first read of the file: a file that is not a database fails here,
    // before anything is written to it.
    int tables = 0;
    try {
        tables = QueryInt("select count(*) from sqlite_master where type='table'");
    } catch (const CSQLiteException& e) {
        // Other errors, such as a lock held too long, say nothing about the kind of file and go on
        // unchanged.
        if (e.GetErrorCode() != SQLITE_NOTADB)
            throw;
        throw CSQLiteException(SQLITE_NOTADB, SqlText("%s: file is not a database", (const char*)path));
    }
    if (tables == 0)
        return true;
    const int ours = QueryInt(
        "select count(*) from sqlite_master where type='table' and name in "
        "('Config','Branch','Category','AlbumW','AlbumG','AlbumV','Photo','Video')");
    if (ours != 8) {
        throw CSQLiteException(CSQLiteException::SQLITEWRAP_ERROR,
                               SqlText("%s is not a Vellumar library (its tables are missing)", (const char*)path));
    }
    return false;
}

CSQLiteCursor CAlbumDB::ExecuteQuery(const char* sql)
{
    return m_pDatabase->ExecuteQuery(sql);
}

int CAlbumDB::ExecSQL(const char* sql, bool wantRowId)
{
    if (!m_pDatabase)
        return -1;
    RunStatement(*m_pDatabase, sql);
    // The id is that of the connection's latest insert, so ask for it only with an insert: after
    // an update it would belong to some earlier row.
    return wantRowId ? static_cast<int>(m_pDatabase->GetLastInsertId()) : -1;
}

int CAlbumDB::QueryInt(const char* sql)
{
    CSQLiteCursor cursor = m_pDatabase->ExecuteQuery(sql);
    if (cursor.AtEnd())
        return -1;
    return cursor.GetIntColumn(0, 0);
}

CString CAlbumDB::QueryString(const char* sql)
{
    CSQLiteCursor cursor = m_pDatabase->ExecuteQuery(sql);
    if (cursor.AtEnd())
        return CString();
    return CString(cursor.GetTextColumn(0, ""));
}

// A plain BEGIN takes no lock yet, so a later statement can still fail on another connection's
// lock. Transactions do not nest: a second BEGIN gives false.
bool CAlbumDB::BeginTransaction()
{
    try {
        RunStatement(*m_pDatabase, "BEGIN TRANSACTION");
        return true;
    } catch (...) {
        return false;
    }
}

// After false the transaction may still be open, for example when the file was locked; the caller
// then has to retry or roll back.
bool CAlbumDB::CommitTransaction()
{
    try {
        RunStatement(*m_pDatabase, "COMMIT");
        return true;
    } catch (...) {
        return false;
    }
}

bool CAlbumDB::RollbackTransaction()
{
    try {
        RunStatement(*m_pDatabase, "ROLLBACK");
        return true;
    } catch (...) {
        return false;
    }
}

CString CAlbumDB::GetConfigString(const char* key)
{
    // %q doubles single quotes, so a key like a'b stays inside its literal as a''b.
    return QueryString(SqlText("Select Value from Config Where Name='%q'", key));
}

int CAlbumDB::GetConfigInt(const char* key, int defaultValue)
{
    const CString value = GetConfigString(key);
    if (value.IsEmpty())
        return defaultValue;
    // Only an empty or missing value gives the default. A text that does not start with a number
    // gives 0, and "12px" gives 12.
    return std::atoi(value);
}

void CAlbumDB::SetConfigInt(const char* key, int value)
{
    ExecSQL(SqlText("Update Config Set Value='%d' Where Name='%q'", value, key));
}

void CAlbumDB::SetConfigString(const char* key, const char* value)
{
    // A null value is stored as empty text, which GetConfigInt later reads as its default.
    ExecSQL(SqlText("Update Config Set Value='%q' Where Name='%q'", value ? value : "", key));
}

bool CAlbumDB::AddDownloadImage(const char* path)
{
    if (!path)
        return false;
    const size_t length = std::strlen(path);
    // The length test comes first because the subtraction below would otherwise point before the
    // text. Case does not matter: "a.VLW" passes.
    if (length < 4 || !IsExistingFile(path) || CString(path + length - 4).CompareNoCase(".vlw") != 0)
        return false;
    const CString folder = GetDataBasePath();
    if (folder.IsEmpty())
        return false;
    const CString dbPath = JoinPath(folder, kDatabaseFileName);
    // Without this test, opening could leave an empty database behind; only an existing library
    // gets a queue entry.
    if (!IsExistingFile(dbPath))
        return false;
    CSQLiteDatabase* db = new CSQLiteDatabase;
    bool ok = false;
    try {
        db->Open(dbPath);
        // The queue holds only the latest file; both writes land together.
        RunStatement(*db, "BEGIN IMMEDIATE");
        // BEGIN stands outside this block, so a transaction that never started is not rolled back.
        try {
            RunStatement(*db, "Delete from DownloadImages");
            RunStatement(*db, SqlText("Insert into DownloadImages(Path) Values('%q')", path));
            RunStatement(*db, "COMMIT");
        } catch (...) {
            // A failing rollback is swallowed so that the first error is the one passed on.
            try {
                RunStatement(*db, "ROLLBACK");
            } catch (...) {
            }
            throw;
        }
        ok = true;
    } catch (...) {
        ok = false;
    }
    // Reached on success and failure alike, as the handler above lets nothing through.
    db->Close();
    delete db;
    return ok;
}

// Any id other than the three named gives the all-types text, so an unknown id is not reported.
CString DefaultBranchName(unsigned id)
{
    switch (id) {
    case IDS_BRANCH_ALL_STARS: return BRANCH_TEXT_ALL_STARS;
    case IDS_BRANCH_ALL_FRIENDS: return BRANCH_TEXT_ALL_FRIENDS;
    case IDS_BRANCH_TIME_ORDERED: return BRANCH_TEXT_TIME_ORDERED;
    default: return BRANCH_TEXT_ALL_TYPES;
    }
}
