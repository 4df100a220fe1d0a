// The synchronisation queries: local rows found by the web service's ids
// and update stamps, and what the service sent written into them.
#include "library/AlbumDB.h"

#include <sqlite3.h>
#include <cstring>

#include "library/LibraryTransaction.h"
#include "library/LibraryTypes.h"
#include "library/SqlText.h"
#include "base/XmlAttributeSource.h"

int32_t CAlbumDB::GetVLUID(int32_t uid, const char* table)
{
    // A table name cannot be quoted as a value with %q, so it passes through CheckedTableName
    // before it becomes part of the statement.
    return QueryInt(SqlText("Select VLUID From %s where UID=%d", CheckedTableName(table), uid));
}

int32_t CAlbumDB::GetPhotoUIDByVLUID(int32_t serviceId, int32_t albumUID, const char* type)
{
    // The album is part of the match: the same service id under another album is not found.
    // SaveSyncedPhoto reads -1 from here as no such photo, unlike FindSyncedPhoto, which answers
    // 0.
    return QueryInt(
        SqlText("Select UID From Photo where Type='%q' and PUID=%d and VLUID=%d", type, albumUID, serviceId));
}

int32_t CAlbumDB::FindSyncedAlbum(int32_t categoryUID, int32_t serviceId, const char* type, const char* stamp,
                                  bool* changed)
{
    // The type decides which album table is searched, through its suffix.
    CSQLiteCursor row = ExecuteQuery(SqlText("Select UID, LastUpdate From Album%s Where VLUID=%d and PUID=%d",
                                             AlbumTableSuffix(type), serviceId, categoryUID));
    if (row.AtEnd()) {
        // An album without a local row counts as changed, so the flag alone can tell a caller that
        // there is something to save.
        if (changed)
            *changed = true;
        return 0;
    }
    // Stamps are compared as exact text, not as times: a difference in either direction counts, an
    // older stamp included. A null stamp is taken as empty and so matches a stored empty one.
    if (changed)
        *changed = std::strcmp(row.GetTextColumn(1), stamp ? stamp : "") != 0;
    return row.GetIntColumn(0);
}

int32_t CAlbumDB::FindSyncedPhoto(int32_t albumUID, int32_t serviceId, const char* type, const char* stamp,
                                  const char* fileStamp, bool* infoChanged, bool* fileChanged)
{
    CSQLiteCursor row = ExecuteQuery(SqlText(
        "Select UID, LastUpdate, LastUpdateF From Photo Where PUID=%d and VLUID=%d and Type='%q'", albumUID, serviceId,
        type));
    // Here the flags are left untouched when no row is found, so a caller must test for the
    // returned 0 before reading them.
    if (row.AtEnd())
        return 0;
    // The two stamps are judged separately: with LastUpdate equal and LastUpdateF different, only
    // fileChanged becomes true.
    if (infoChanged)
        *infoChanged = std::strcmp(row.GetTextColumn(1), stamp ? stamp : "") != 0;
    if (fileChanged)
        *fileChanged = std::strcmp(row.GetTextColumn(2), fileStamp ? fileStamp : "") != 0;
    return row.GetIntColumn(0);
}

int32_t CAlbumDB::SaveSyncedCategory(int32_t serviceId, const char* name, const char* type)
{
    CheckServiceId(serviceId);
    int32_t uid = -1;
    // The name is copied out so that it outlives the cursor, whose block closes before
    // RenameCategory runs.
    CString stored;
    {
        CSQLiteCursor row =
            ExecuteQuery(SqlText("Select UID, Name, DUID from Category where Type='%q' and VLUID=%d", type, serviceId));
        if (!row.AtEnd()) {
            uid = row.GetIntColumn(0);
            stored = row.GetTextColumn(1);
        }
    }
    if (uid != -1) {
        // Names equal apart from case are taken as the same, so "Travel" arriving over "travel"
        // causes no rename.
        if (stored.CompareNoCase(name) != 0)
            RenameCategory(uid, name);
        return uid;
    }
    bool created = false;
    return GetOrAddCategoryByVLUID(&created, type, name, serviceId, true);
}

void CAlbumDB::SaveSyncedAlbum(const CXmlAttributeSource& album, int32_t* localUID, const char* type,
                               int32_t categoryUID)
{
    const int32_t serviceId = LibraryServiceId(album, "UID");
    const CString name = album.GetAttribute("Name");
    const CString notes = album.GetAttribute("Notes");
    const CString date = album.GetAttribute("Date");
    const CString place = album.GetAttribute("Place");
    const CString stamp = album.GetAttribute("LastUpdate");
    // Keywords and persons are stored for type "O" alone; for other types those attributes are not
    // read.
    const bool linked = std::strcmp(type, "O") == 0;

    CLibraryTransaction transaction(*this);
    // localUID is both input and result: 0 asks for an insert, another value names the row to
    // update. It receives the new UID after Commit, so a throw on the way leaves it 0.
    if (*localUID == 0) {
        const int32_t uid = ExecSQL(SqlText("Insert into AlbumG(VLUID,Name,Type,PUID,Notes,TakeDate,TakePlace,"
                                            "LastUpdate)values(%d,'%q','%q',%d,'%q','%q','%q','%q')",
                                            serviceId, (const char*)name, type, categoryUID, (const char*)notes,
                                            (const char*)date, (const char*)place, (const char*)stamp),
                                    true);
        if (linked) {
            SetKeywords(uid, album.GetAttribute("Keywords"), LinkOwner::Album, true);
            SetPersons(uid, album.GetAttribute("Persons"), LinkOwner::Album, true);
        }
        // The folder is made from the new UID, so this has to follow the insert; a failure throws
        // before Commit is reached.
        if (!CreateAlbumThumbFolder(uid, type))
            throw CSQLiteException(SQLITE_CANTOPEN, "cannot create the album folder");
        // Only a category whose DUID is 0 takes this album: if album 12 was filed there first,
        // saving album 13 does not replace it.
        if (GetCategoryDUID(categoryUID) == 0)
            UpdateNodeDUID(categoryUID, uid, 2, type);
        transaction.Commit();
        *localUID = uid;
        return;
    }
    ExecSQL(SqlText("Update AlbumG Set VLUID=%d,Name='%q',PUID=%d,Notes='%q',TakeDate='%q',TakePlace='%q',"
                    "LastUpdate='%q', Synching='N' Where UID=%d",
                    serviceId, (const char*)name, categoryUID, (const char*)notes, (const char*)date,
                    (const char*)place, (const char*)stamp, *localUID));
    if (linked) {
        SetKeywords(*localUID, album.GetAttribute("Keywords"), LinkOwner::Album, false);
        SetPersons(*localUID, album.GetAttribute("Persons"), LinkOwner::Album, false);
    }
    transaction.Commit();
}

int32_t CAlbumDB::SaveSyncedPhoto(const CXmlAttributeSource& photo, const char* type, int32_t albumUID,
                                  int32_t orderNum)
{
    const int32_t serviceId = LibraryServiceId(photo, "UID");
    const int32_t width = LibraryServiceSize(photo, "W");
    const int32_t height = LibraryServiceSize(photo, "H");
    const CString name = photo.GetAttribute("Name");
    const CString notes = photo.GetAttribute("Notes");
    const CString date = photo.GetAttribute("Date");
    const CString place = photo.GetAttribute("Place");
    const CString stamp = photo.GetAttribute("LastUpdate");
    const bool linked = std::strcmp(type, "O") == 0;

    CLibraryTransaction transaction(*this);
    // The lookup shares a transaction with the write that depends on it. Since it matches within
    // albumUID, a service id known only in another album leads to a new row here.
    int32_t uid = GetPhotoUIDByVLUID(serviceId, albumUID, type);
    const bool isNew = uid == -1;
    if (isNew) {
        // Synching stays empty: the file is still to come.
        uid = ExecSQL(SqlText("Insert into Photo(VLUID,OrderNum,Name,Type,PUID,Notes,Width,Height,TakeDate,TakePlace,"
                              "PhotographerName,LastUpdate,Synching)values(%d,%d,'%q','%q',%d,'%q',%d,%d,'%q','%q','',"
                              "'%q','')",
                              serviceId, orderNum, (const char*)name, type, albumUID, (const char*)notes, width,
                              height, (const char*)date, (const char*)place, (const char*)stamp),
                      true);
    } else {
        // OrderNum, Width and Height are not updated, so orderNum and the sizes read above matter
        // only for a new photo.
        ExecSQL(SqlText("Update Photo Set VLUID=%d,Name='%q',PUID=%d,Notes='%q',PhotographerName='', Synching='N',"
                        "TakeDate='%q',TakePlace='%q',LastUpdate='%q' Where UID=%d",
                        serviceId, (const char*)name, albumUID, (const char*)notes, (const char*)date,
                        (const char*)place, (const char*)stamp, uid));
    }
    if (linked) {
        SetKeywords(uid, photo.GetAttribute("Keywords"), LinkOwner::Photo, isNew);
        SetPersons(uid, photo.GetAttribute("Persons"), LinkOwner::Photo, isNew);
    }
    transaction.Commit();
    return uid;
}
