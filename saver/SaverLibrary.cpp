/*
 * Reads the saver's settings, albums and photos from the library database and writes settings
 * back. The constructor settles once whether the database can be used, and the other methods check
 * IsOpen before touching it. They catch SQLite errors themselves, keep the text through Fail, and
 * give the caller a fallback, false or a shorter list. A failed read therefore does not stop a
 * running show.
 */
#include "saver/SaverLibrary.h"

#include "base/FileHelpers.h"
#include "sqlite/SQLiteCommand.h"
#include "sqlite/SQLiteCursor.h"
#include "sqlite/SQLiteDatabase.h"
#include "sqlite/SQLiteException.h"

CSaverLibrary::CSaverLibrary(const char* dataFolder) : m_strDataFolder(dataFolder ? dataFolder : "")
{
    m_strFileName = JoinPath(m_strDataFolder, "VellumarXP.data");
    // The file's existence is tested first because SQLite's default open creates a missing file,
    // which would turn a missing library into an empty one.
    if (m_strDataFolder.IsEmpty() || !IsExistingFile(m_strFileName))
        return;
    m_pDatabase = new CSQLiteDatabase;
    try {
        m_pDatabase->Open(m_strFileName);
        // Set before the check below, so that the check also waits when another program holds the
        // database locked.
        m_pDatabase->SetBusyTimeout(kBusyWaitMs);
        // A file that is no library (or a damaged one) fails here, at
        // start, rather than in the middle of the show.
        CSQLiteCursor check = m_pDatabase->ExecuteQuery("Select count(*) From Config");
        check.Finalize();
        m_state = State::Open;
    } catch (const CSQLiteException& error) {
        Fail("open", error.GetErrorMessage());
        delete m_pDatabase;
        // Cleared so that the destructor does not delete it a second time. Fail has already stored
        // the message.
        m_pDatabase = nullptr;
        m_state = State::Unusable;
    }
}

CSaverLibrary::~CSaverLibrary()
{
    delete m_pDatabase;
}

// The first argument, such as "open" or "read", does not enter the text. Each failure replaces the
// one before it.
void CSaverLibrary::Fail(const char*, const char* message)
{
    m_strError = message ? message : "unknown SQLite failure";
}

CString CSaverLibrary::GetConfig(const char* key, const char* fallback)
{
    if (!IsOpen())
        return fallback;
    try {
        CSQLiteCommand query = m_pDatabase->PrepareCommand("Select Value From Config Where Name=?");
        query.Bind(1, key);
        CSQLiteCursor row = query.ExecuteQuery();
        // A row whose value is NULL counts as not set and gives the fallback; an empty text is
        // returned as it is.
        if (row.AtEnd() || row.GetColumnType(0) == 5 /* SQLITE_NULL */)
            return fallback;
        return row.GetTextColumn(0);
    } catch (const CSQLiteException& error) {
        Fail("read", error.GetErrorMessage());
        return fallback;
    }
}

bool CSaverLibrary::SetConfig(const char* key, const char* value)
{
    if (!IsOpen()) {
        m_strError = "no library";
        return false;
    }
    try {
        // Update comes first and Insert follows only if no row had the name, so storing a setting
        // again does not add a second row and needs no unique index on Name.
        CSQLiteCommand update = m_pDatabase->PrepareCommand("Update Config Set Value=? Where Name=?");
        update.Bind(1, value);
        update.Bind(2, key);
        // SQLite counts a matched row as changed even when the new value equals the old, so saving
        // an unchanged setting also ends here.
        if (update.ExecuteUpdate() > 0)
            return true;
        CSQLiteCommand insert = m_pDatabase->PrepareCommand("Insert Into Config(Name, Value) Values (?, ?)");
        insert.Bind(1, key);
        insert.Bind(2, value);
        insert.ExecuteUpdate();
        return true;
    } catch (const CSQLiteException& error) {
        Fail("write", error.GetErrorMessage());
        return false;
    }
}

std::vector<CSaverLibrary::Album> CSaverLibrary::GetShowAlbums()
{
    std::vector<Album> albums;
    if (!IsOpen())
        return albums;
    try {
        CSQLiteCursor rows =
            m_pDatabase->ExecuteQuery("Select UID, Name, Interval From AlbumW where IsActive='Y' and Photos>0");
        // The rows are added one by one, so an error midway returns the albums read up to then.
        for (; !rows.AtEnd(); rows.MoveNext())
            albums.push_back({rows.GetTextColumn(0), rows.GetTextColumn(1)});
    } catch (const CSQLiteException& error) {
        Fail("read", error.GetErrorMessage());
    }
    return albums;
}

// PUID ties a photo to its album. An empty list can mean an unknown album, one without matching
// photos or a failed read; the result alone does not tell which.
std::vector<CSaverLibrary::Photo> CSaverLibrary::GetAlbumPhotos(int32_t album)
{
    std::vector<Photo> photos;
    if (!IsOpen())
        return photos;
    try {
        CSQLiteCommand query =
            m_pDatabase->PrepareCommand("Select UID, Name, Width, Height, IsJPG From Photo where Type='W' and PUID=?");
        query.Bind(1, static_cast<int>(album));
        CSQLiteCursor rows = query.ExecuteQuery();
        for (; !rows.AtEnd(); rows.MoveNext())
            photos.push_back({rows.GetTextColumn(0), rows.GetTextColumn(1), rows.GetTextColumn(2),
                              rows.GetTextColumn(3), rows.GetTextColumn(4)});
    } catch (const CSQLiteException& error) {
        Fail("read", error.GetErrorMessage());
    }
    return photos;
}

// Both ids must match, so a photo is not found through an album it does not belong to. isJpg may
// be null when just the photo's existence matters, and is left untouched when no photo is found.
bool CSaverLibrary::FindAlbumPhoto(int32_t photo, int32_t album, CString* isJpg)
{
    if (!IsOpen())
        return false;
    try {
        CSQLiteCommand query =
            m_pDatabase->PrepareCommand("Select IsJPG From Photo where Type='W' and UID=? and PUID=?");
        query.Bind(1, static_cast<int>(photo));
        query.Bind(2, static_cast<int>(album));
        CSQLiteCursor row = query.ExecuteQuery();
        if (row.AtEnd())
            return false;
        if (isJpg)
            *isJpg = row.GetTextColumn(0);
        return true;
    } catch (const CSQLiteException& error) {
        Fail("read", error.GetErrorMessage());
        return false;
    }
}
