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

#include <cstdint>
#include <vector>

#include "sqlite/SQLiteDatabase.h"
#include "framework/CString.h"

struct IXMLDOMDocument;
class CComboBox;
class CWnd;
class CImportManager;
class CXmlAttributeSource;

class CAlbumDB {
public:
    // Opens (and when new, creates) the library. Throws CSQLiteException when
    // the folder cannot be made, the file is not a library, the schema
    // cannot be written, or a library that is to gain indexes is damaged;
    // the file is left as it was.
    CAlbumDB();
    virtual ~CAlbumDB();

    CSQLiteCursor ExecuteQuery(const char* sql);
    // Runs one statement (a text holding a second one throws and runs
    // nothing). Returns the new row's id when wantRowId is set, else -1.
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
    // The import manager, made on the first call and kept (owned) until
    // the object goes; null while no import subsystem installed its
    // factory (native builds and tools have no import).
    CImportManager* GetImportManager();

    // How the import subsystem makes and ends its manager. The library
    // keeps the manager but does not know its class; the program installs
    // the import subsystem's factory at start-up.
    struct ImportManagerFactory {
        CImportManager* (*create)();
        // Stops a running import, waits for it, and deletes the manager.
        void (*destroy)(CImportManager* manager);
    };
    static void SetImportManagerFactory(const ImportManagerFactory& factory);

    // Library queries (AlbumDBQueries.cpp). Type letters pick the album
    // table: "W" AlbumW, "V" AlbumV, any other AlbumG. Scalars give -1 for
    // no row unless said otherwise. The static ones run on g_pAlbumDB.
    int32_t GetRootBranchDUID(const char* type);
    int32_t GetRootBranchUID(const char* type);
    int32_t GetBranchDUID(const char* type, int32_t branchUID);
    int32_t GetBranchUID(int32_t fid, const char* type);
    int32_t GetBranchFID(int32_t branchUID);
    // Empty cursor (no statement) for a letter that names no tab.
    static CSQLiteCursor QueryBranches(const char* type);
    static bool CategoryExists(int32_t categoryUID);
    static CSQLiteCursor QueryCategories(const char* type, int32_t branchUID);
    int32_t GetFirstCategoryUID(const char* type, int32_t branchUID);
    int32_t GetCategoryDUID(int32_t categoryUID);
    CString GetCategoryName(int32_t categoryUID);
    int32_t GetCategoryUIDByName(const char* type, const char* name, int32_t fid);
    // ",3,7" for albums 3 and 7; empty when none.
    CString GetCategoryAlbumUIDList(const char* type, int32_t categoryUID);
    // Category 0 lists every album of the type.
    static CSQLiteCursor QueryWAlbums(int32_t categoryUID);
    static CSQLiteCursor QueryGAlbums(const char* type, int32_t categoryUID);
    static CSQLiteCursor QueryVAlbums(const char* type, int32_t categoryUID);
    static CSQLiteCursor QueryYearAlbums(const char* type, int32_t yearCategoryUID);
    static int32_t GetFirstAlbumUID(const char* type);  // of that type by name; 0 when none
    static bool AlbumExists(const char* type, int32_t albumUID);
    static int32_t GetAlbumViewPhotoCount(const char* type, int32_t albumUID);  // 0 when none
    static int32_t GetAlbumCount(const char* type);                             // 0 when none
    static int32_t GetAlbumParent(const char* type, int32_t albumUID);          // 0 when none
    static CSQLiteCursor QueryOtherAlbumCategories(const char* type, int32_t albumUID);
    static CSQLiteCursor QuerySiblingAlbums(const char* type, int32_t categoryUID, int32_t albumUID);
    // The album to show once this one is gone: the next by name in its
    // category, else the previous one.
    int32_t GetAdjacentAlbum(const char* type, int32_t albumUID);
    // Another album of that name in the category, -1 when none.
    int32_t AlbumNameExists(int32_t categoryUID, const char* name, int32_t albumUID, const char* type, bool wallpaper);
    int32_t VideoAlbumNameExists(int32_t categoryUID, const char* name, int32_t albumUID);
    CString GetAlbumName(int32_t albumUID, bool wallpaper);
    CString GetVideoAlbumName(int32_t albumUID);
    int32_t GetAlbumDUID(int32_t albumUID, bool wallpaper);
    static CSQLiteCursor QueryAlbumPhotos(const char* type, int32_t albumUID);
    static CSQLiteCursor QueryAlbumVideos(const char* type, int32_t albumUID);
    static CSQLiteCursor QueryPhoto(const char* type, int32_t photoUID);
    static CSQLiteCursor QueryVideo(int32_t videoUID);
    CString GetPhotoSType(int32_t photoUID);
    // Next item by order, else the previous one; -1 when neither.
    int32_t GetAdjacentPhoto(const char* type, int32_t albumUID, int32_t photoUID);
    int32_t GetAdjacentVideo(const char* type, int32_t albumUID, int32_t videoUID);
    CString GetPhotoName(int32_t photoUID);
    CString GetVideoName(int32_t videoUID);
    bool IsPhotoContainer(int32_t photoUID);
    int32_t FindPhotoByVLUID(int32_t serviceId, const char* type, int32_t width, int32_t height);
#ifdef _WIN32
    // Settings pages: write the control's value to the Config key only
    // when it differs from the value the page loaded; TRUE when written (true).
    // A check box gives 0 or 1, an edit its text read as a number; a text
    // is compared without case, and with no old text always written.
    bool SaveCheckBoxConfig(CWnd* checkBox, const char* key, int oldValue);
    bool SaveEditIntConfig(CWnd* edit, const char* key, int oldValue);
    bool SaveEditTextConfig(CWnd* edit, const char* key, const char* oldText);
    static void SetEditInt(CWnd* control, int value);
    // Fill a combo box (item data = UID) and select; the selected index.
    int32_t FillCategoryCombo(CComboBox* combo, const char* type, int32_t selectedUID);
    int32_t FillAlbumCombo(CComboBox* combo, const char* type, int32_t categoryUID, int32_t selectedUID);
#endif

    // Library operations (AlbumDBLibrary.cpp). They keep the library
    // consistent: counts equal rows, covers and defaults name existing rows
    // or 0/-1, order numbers run 1..n, and files go only after their rows.
    // Texts are taken as they are (never pre-doubled); statements throw
    // CSQLiteException, and work spanning several rows is undone whole.
    int32_t GetOrAddCategory(bool* wasMissing, const char* type, const char* name, int32_t branchFID, bool add,
                             bool makeDefault);
    int32_t GetOrAddCategoryByVLUID(bool* created, const char* type, const char* name, int32_t serviceId,
                                    bool makeDefault);
    int32_t GetOrAddAlbum(bool* created, const char* type, const char* name, int32_t categoryUID, int32_t photoCount,
                          bool makeCover);
    int32_t GetOrAddAlbumByVLUID(bool* created, const char* type, const char* name, int32_t serviceId,
                                 int32_t categoryUID, int32_t photoCount, bool makeCover);
    bool CreateAlbumThumbFolder(int32_t albumUID, const char* type);
    void RenameCategory(int32_t categoryUID, const char* name);
    // Files a received picture (attributes Type, Name, Notes, UID, PHName)
    // as the AlbumG album's new last photo and cover; the new photo UID.
    // A Type other than A, C or G (read as A) throws and writes nothing.
    int32_t InsertReceivedPhoto(const CXmlAttributeSource& picture, int32_t albumUID, int32_t width, int32_t height,
                                int32_t fileSize);
    void SetPhotoSize(int32_t photoUID, int32_t width, int32_t height, int32_t fileSize);
    void SetVideoSize(int32_t videoUID, int32_t fileSize, int32_t width, int32_t height);
    void SetVideoFileSize(int32_t videoUID, int32_t fileSize);
    // The video's file changed container: its ExName (without the dot) and size.
    void SetVideoFile(int32_t videoUID, const char* exName, int32_t fileSize);
    void AddAlbumPhotoCount(int32_t albumUID, int32_t delta, bool wallpaper);
    void AddVideoAlbumCount(int32_t albumUID, int32_t delta);
    void RecountAlbumPhotos(const char* type, int32_t albumUID);
    // Level 1 branch (key = FID), 2 category, 3 album; a negative child
    // picks the first child, -1 when there is none.
    void UpdateNodeDUID(int32_t key, int32_t childUID, int32_t level, const char* type);
    // table: one of the library's tables (Branch, Category, AlbumW, AlbumG,
    // AlbumV, Photo, Video); any other name throws.
    void SetDUID(int32_t uid, const char* table, int32_t duid);
    int32_t GetDUID(int32_t uid, const char* table);
    int32_t GetParentUID(int32_t uid, const char* table);
    // After an album's date changed: the UID of a year category that was
    // removed because no album is left in it, else 0.
    int32_t UpdateYearCategory(const char* type, const char* year, int32_t albumUID);
    int32_t RepairYearCategory(const char* type, int32_t categoryUID, int32_t albumUID);
    bool DeletePhoto(int32_t photoUID, int32_t albumUID, const char* type, bool fixCover, bool closeGap);
    // False, with the row and the files as they were, when the clip or its
    // thumbnail is held open so that it could not be removed.
    bool DeleteVideo(int32_t videoUID, int32_t albumUID, const char* type, bool fixCover, bool closeGap);
    // *categoryUID 0: read from the album and handed back. False, with
    // nothing changed, when a clip of a video album (or its thumbnail) is
    // held open so that it could not be removed.
    bool DeleteAlbum(int32_t albumUID, int32_t* categoryUID, const char* type, bool fixCover);
    // Files a JPEG photo (IsJPG "Y") as the album's last photo, counted,
    // and its cover when the album has none; the new UID. The caller puts
    // its file and thumbnail in the store. takeDate null or empty: now.
    int32_t AddLocalPhoto(const char* type, int32_t albumUID, const char* name, int32_t width, int32_t height,
                          int32_t fileSize, const char* takeDate);
    // Files the album under another category of its type. The old
    // category's cover moves to its first remaining album (0 when none); a
    // category without cover takes the album. False when the album or the
    // category does not exist.
    bool MoveAlbum(int32_t albumUID, int32_t categoryUID, const char* type);
    bool DeleteCategory(int32_t categoryUID, const char* type, bool fixBranch);
    // The category's row alone; with fixBranch, a branch that remembered it
    // remembers its first remaining category by name (0 when none).
    bool DeleteCategoryRow(int32_t categoryUID, const char* type, bool fixBranch);
    // Whose keywords and persons: photos and videos, albums and video
    // albums number their rows apart, so each kind has link rows of its own.
    enum class LinkOwner { Photo, Video, Album, VideoAlbum };
    // The owner kind of an album of that type letter, of an item of it.
    static LinkOwner AlbumLinkOwner(const char* type);
    static LinkOwner ItemLinkOwner(bool video) { return video ? LinkOwner::Video : LinkOwner::Photo; }
    // Lists are joined with ";" (blanks also separate on the way in).
    void SetKeywords(int32_t uid, const char* list, LinkOwner owner, bool isNew);
    void SetPersons(int32_t uid, const char* list, LinkOwner owner, bool isNew);
    CString GetKeywords(int32_t uid, LinkOwner owner);
    CString GetPersons(int32_t uid, LinkOwner owner);
    // A negative number: the album's count, i.e. the last place.
    void SetPhotoOrderNum(int32_t photoUID, int32_t orderNum, int32_t albumUID, const char* type);
    void SetVideoOrderNum(int32_t videoUID, int32_t orderNum, int32_t albumUID);
    void SetOrderNum(int32_t photoUID, int32_t orderNum);
    void CloseOrderGap(int32_t albumUID, int32_t removedOrderNum, const char* type);
    // The i-th UID gets OrderNum i+1, all or none.
    bool SetPhotoOrderNums(int32_t albumUID, const int32_t* photoUIDs, int32_t count, const char* type);
    // Key 1 by name, 2 by date taken, else by file size.
    bool SortAlbumPhotos(int32_t albumUID, int32_t sortKey, const char* type);
    std::vector<int32_t> GetAlbumPhotoUIDs(int32_t albumUID, const char* type);
    int32_t GetAlbumPhotoCount(int32_t albumUID, const char* type);
    int32_t GetVideoAlbumCount(int32_t albumUID);
    bool PhotoCopyExists(int32_t photoUID, const char* type, int32_t albumUID);
    // The photo's row copied into the wallpaper album at that order number
    // (the source kept in SUID and SType); the copy's UID. Its files are
    // the caller's.
    int32_t InsertWallpaperCopy(int32_t photoUID, int32_t wallpaperAlbumUID, int32_t orderNum);
    bool HasActiveWallpaperPhotos();
    // A random active wallpaper photo, never the previous index twice in a
    // row; 0 when there is none.
    int32_t GetRandomWallpaperPhoto(int32_t* previousIndex);

    // Synchronisation queries (AlbumDBSynch.cpp): rows matched by the
    // service id (VLUID) and its update stamps, compared as exact text.
    int32_t GetVLUID(int32_t uid, const char* table);
    int32_t GetPhotoUIDByVLUID(int32_t serviceId, int32_t albumUID, const char* type);
    int32_t FindSyncedAlbum(int32_t categoryUID, int32_t serviceId, const char* type, const char* stamp,
                            bool* changed);
    int32_t FindSyncedPhoto(int32_t albumUID, int32_t serviceId, const char* type, const char* stamp,
                            const char* fileStamp, bool* infoChanged, bool* fileChanged);
    int32_t SaveSyncedCategory(int32_t serviceId, const char* name, const char* type);
    // Service values that must be numbers (UID, W, H) and are not, service
    // ids below 1 and negative sizes throw before anything is written (the
    // ...ByVLUID operations and SaveSyncedCategory refuse such ids too).
    void SaveSyncedAlbum(const CXmlAttributeSource& album, int32_t* localUID, const char* type, int32_t categoryUID);
    int32_t SaveSyncedPhoto(const CXmlAttributeSource& photo, const char* type, int32_t albumUID, int32_t orderNum);

    static const char* const kDatabaseFileName;  // "VellumarXP.data"

private:
    CAlbumDB(const CAlbumDB&) = delete;
    CAlbumDB& operator=(const CAlbumDB&) = delete;

    void CreateXmlDocument();
    void ReleaseXmlDocument();
    // Stops a running import and deletes the manager.
    void DeleteImportManager();
    static ImportManagerFactory s_importFactory;
    // Refuses a file that is not an album library (and that is not the empty
    // database an interrupted first start leaves). Returns true when the
    // file holds no tables at all, so the schema must still be created.
    bool CheckExistingLibrary(const CString& path);
    void CreateSchema();
    // Adds the indexes for reading an album in its order when missing. The
    // whole file is read first: a damaged one is refused (CSQLiteException,
    // SQLITE_CORRUPT, naming path) with nothing written to it.
    void AddOrderIndexes(const CString& path);
    // Gives a library of an older version the link tables of videos and
    // video albums, which then take the rows that were typed for them (see
    // AlbumDBSchema.cpp). A file this connection cannot write gets them as
    // temporary views of the same rows: it reads as it will once upgraded,
    // and a write of keywords fails as every other write to it does.
    void AddVideoLinkTables(const CString& path);
    // Reads every page of the file; throws as above when one is damaged.
    void CheckWholeLibrary(const CString& path);
    void InsertDefaultBranches();
    void InsertBranchPair(CSQLiteCommand& insert, const char* name, const char* type);
    void InsertTimeBranch(CSQLiteCommand& insert, const char* name, const char* type);
    // Row work of the deletes; the files to remove once the rows are
    // committed are added to `files` and `folders`.
    void DeletePhotoRows(int32_t photoUID, int32_t albumUID, const char* type, bool fixCover, bool closeGap,
                         std::vector<CString>& files);
    void DeleteVideoRows(int32_t videoUID, int32_t albumUID, const char* type, bool fixCover, bool closeGap,
                         std::vector<CString>& files);
    void DeleteAlbumRows(int32_t albumUID, int32_t* categoryUID, const char* type, bool fixCover,
                         std::vector<CString>& folders);
    void DeleteCategoryRows(int32_t categoryUID, const char* type, bool fixBranch);
    void SetLinkRows(const char* table, const char* column, int32_t uid, const char* list, bool isNew);
    CString GetLinkRows(const char* table, const char* column, int32_t uid);

    bool m_bOpened;
    bool m_bWholeChecked = false;
    CImportManager* m_pImportManager = nullptr;
    CSQLiteDatabase* m_pDatabase;
    CString m_strDataFolder;
    IXMLDOMDocument* m_pXmlDoc;
};

// The one shared instance of the user-interface thread.
extern CAlbumDB* g_pAlbumDB;

// Shown names of the default branch rows (IDS_BRANCH_*), from the program's
// string table.
CString LoadBranchName(unsigned id);
// The English names, for programs without the string table.
CString DefaultBranchName(unsigned id);
