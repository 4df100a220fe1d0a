// CAlbumDB: the program's access to the library database "VellumarXP.data".
//
// Finds the data folder (registry value VLDataBasePath, else the folder
// Vellumar in My Documents, which it then records), opens the database there and creates
// the whole schema with its default rows when the library is new. One
// shared instance (g_pAlbumDB) belongs to the user-interface thread; work on
// other threads constructs an instance of its own.
//
// Statements throw CSQLiteException to the caller; transactions report by
// their result.
#pragma once

#include "app/sqlite/SQLiteDatabase.h"
#include "framework/CString.h"

struct IXMLDOMDocument;

class CAlbumDB {
public:
    // Opens (and when new, creates) the library. Throws CSQLiteException when
    // the folder cannot be made, the file is not a library, or the schema
    // cannot be written; the file is left as it was.
    CAlbumDB();
    virtual ~CAlbumDB();

    CSQLiteCursor ExecuteQuery(const char* sql);
    // Returns the new row's id when wantRowId is set, else -1.
    int ExecSQL(const char* sql, bool wantRowId = false);
    // First column of the first row; NULL reads as 0, no row gives -1.
    int QueryInt(const char* sql);
    // First column of the first row; NULL or no row gives an empty text.
    CString QueryString(const char* sql);

    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();

    // Config table: keys exist from the schema on; writing a key that has
    // no row changes nothing, reading it gives the default.
    CString GetConfigString(const char* key);
    int GetConfigInt(const char* key, int defaultValue = -1);
    void SetConfigInt(const char* key, int value);
    void SetConfigString(const char* key, const char* value);

    // Records a received ".vlw" file for the running program to pick up.
    // Used by start-up before the shared instance exists.
    static bool AddDownloadImage(const char* path);

    const CString& GetDataFolder() const { return m_strDataFolder; }
    CSQLiteDatabase* GetDatabase() { return m_pDatabase; }
    bool IsOpened() const { return m_bOpened; }
    IXMLDOMDocument* GetXmlDocument() const { return m_pXmlDoc; }

    static const char* const kDatabaseFileName;  // "VellumarXP.data"

private:
    CAlbumDB(const CAlbumDB&) = delete;
    CAlbumDB& operator=(const CAlbumDB&) = delete;

    void CreateXmlDocument();
    void ReleaseXmlDocument();
    // Refuses a file that is not an album library (and that is not the empty
    // database an interrupted first start leaves). Returns true when the
    // file holds no tables at all, so the schema must still be created.
    bool CheckExistingLibrary(const CString& path);
    void CreateSchema();
    void InsertDefaultBranches();
    void InsertBranchPair(CSQLiteCommand& insert, const char* name, const char* type);
    void InsertTimeBranch(CSQLiteCommand& insert, const char* name, const char* type);

    bool m_bOpened;
    CSQLiteDatabase* m_pDatabase;
    CString m_strDataFolder;
    IXMLDOMDocument* m_pXmlDoc;
};

// The one shared instance of the user-interface thread.
extern CAlbumDB* g_pAlbumDB;

// Shown names of the default branch rows, from the program's string table.
enum {
    IDS_BRANCH_ALL_TYPES = 129,
    IDS_BRANCH_ALL_STARS = 130,
    IDS_BRANCH_ALL_FRIENDS = 131,
    IDS_BRANCH_TIME_ORDERED = 132,
};
CString LoadBranchName(unsigned id);
// The English names, for programs without the string table.
CString DefaultBranchName(unsigned id);
