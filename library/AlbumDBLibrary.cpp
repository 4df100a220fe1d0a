// The library operations on the tree, albums, photos, keywords and
// persons. The database has no foreign keys or triggers, so these keep the
// library consistent themselves: every operation that writes several rows
// runs in one transaction, and files of the photo store are removed only
// after the rows that named them are committed.
#include "library/AlbumDB.h"

#include <sqlite3.h>
#include <cstring>
#include <ctime>
#include <random>

#include "base/FileHelpers.h"
#include "library/LibraryTransaction.h"
#include "library/LibraryTypes.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "base/XmlAttributeSource.h"

namespace {

// True for the two types whose photos and albums have rows in the keyword and person tables; the
// delete paths ask it before touching those tables. A null type gives false, so callers need no
// check of their own.
bool IsLinkedType(const char* type)
{
    return type && (std::strcmp(type, "L") == 0 || std::strcmp(type, "O") == 0);
}

void RemoveFiles(const std::vector<CString>& files)
{
    // A file that cannot be removed only wastes space: its row is gone,
    // nothing will show it, and the album folder's delete retries it.
    for (const CString& file : files)
        RemoveStoreFile(file);
}

// Runs after the commit, like RemoveFiles, with results ignored: by then the rows are gone and a
// failure cannot be undone.
void RemoveFolders(const std::vector<CString>& folders)
{
    for (const CString& folder : folders)
        RemoveStoreFolder(folder);
}

// A received or synchronised number: decimal digits with an optional
// sign that fit 32 bits.
bool ParseStrictInt(const char* text, int32_t* value)
{
    // Null and empty text both fail, so a caller need not tell an absent attribute from an empty
    // one.
    if (!text || !*text)
        return false;
    const char* p = text;
    const bool negative = *p == '-';
    // At most one sign is skipped. A second one, as in "+-5", reaches the digit test and fails,
    // and a sign on its own fails just below.
    if (*p == '-' || *p == '+')
        ++p;
    if (!*p)
        return false;
    // Collected in 64 bits so that a value too large for 32 bits can be seen before it is
    // narrowed.
    int64_t n = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        n = n * 10 + (*p - '0');
        // Tested after every digit, so n never grows far enough to overflow 64 bits, however long
        // the text is. The limit is one above the largest positive value because the sign is
        // applied later: "-2147483648" has to get through here.
        if (n > 2147483648LL)
            return false;
    }
    if (negative)
        n = -n;
    // Catches the one value the loop lets through that does not fit: "2147483648" without a minus
    // sign. With the minus, n is already negative and passes.
    if (n > 2147483647LL)
        return false;
    *value = static_cast<int32_t>(n);
    return true;
}

}  // namespace

// Throws instead of returning a default, so a malformed attribute stops the operation before a
// wrong number reaches a row. The specialised readers below add their range checks to this one.
int32_t LibraryServiceInt(const CXmlAttributeSource& element, const char* name)
{
    int32_t value = 0;
    if (!ParseStrictInt(element.GetAttribute(name), &value))
        throw CSQLiteException(SQLITE_MISMATCH, SqlText("the attribute %s is not a number", name));
    return value;
}

int32_t CheckServiceId(int32_t serviceId)
{
    // 0 is the mark of a row the service never knew, and -1 reads back as
    // "no row": neither may name a row from the service.
    if (serviceId <= 0)
        throw CSQLiteException(SQLITE_MISMATCH, SqlText("%d is no service id", serviceId));
    return serviceId;
}

int32_t LibraryServiceId(const CXmlAttributeSource& element, const char* name)
{
    return CheckServiceId(LibraryServiceInt(element, name));
}

// Zero is accepted here, unlike in LibraryServiceId, because a size or count may be 0; only
// negative values throw.
int32_t LibraryServiceSize(const CXmlAttributeSource& element, const char* name)
{
    const int32_t value = LibraryServiceInt(element, name);
    if (value < 0)
        throw CSQLiteException(SQLITE_MISMATCH, SqlText("the attribute %s is negative", name));
    return value;
}

// Looks for the category by name within one branch, and inserts it only when add is set. Returns
// -1 when it is absent and add is false; wasMissing then still reports true, so a caller can probe
// without writing. makeDefault affects only a newly inserted category, since a found one returns
// early.
int32_t CAlbumDB::GetOrAddCategory(bool* wasMissing, const char* type, const char* name, int32_t branchFID, bool add,
                                   bool makeDefault)
{
    const int32_t branch = QueryInt(SqlText("Select UID From Branch where Type='%q' and FID=%d", type, branchFID));
    // Category names never hold quotes: the web service and older
    // libraries rely on that.
    CString clean(name);
    // Stripped before the search as well as before the insert, so both use the same text: "Bob's"
    // is stored as "Bobs", and asking for "Bob's" again finds that row instead of adding a second
    // one.
    clean.Replace("'", "");
    clean.Replace("\"", "");
    const int32_t found = QueryInt(SqlText("Select UID From Category where PUID=%d and Name='%q'", branch, (const char*)clean));
    if (found != -1) {
        if (wasMissing)
            *wasMissing = false;
        return found;
    }
    if (wasMissing)
        *wasMissing = true;
    if (!add)
        return -1;
    // Opened only for the insert path, so the new category and the branch's DUID that may name it
    // are committed together.
    CLibraryTransaction transaction(*this);
    const int32_t uid = ExecSQL(
        SqlText("Insert into Category(Name,Type,PUID) values ('%q','%q',%d)", (const char*)clean, type, branch), true);
    if (makeDefault)
        UpdateNodeDUID(branchFID, uid, 1, type);
    transaction.Commit();
    return uid;
}

// The same idea as GetOrAddCategory, but the service id is the identity and the name is only used
// for a new row. A category found by its id keeps its stored name, even if the service now sends
// another one.
int32_t CAlbumDB::GetOrAddCategoryByVLUID(bool* created, const char* type, const char* name, int32_t serviceId,
                                          bool makeDefault)
{
    // Checked before the query because locally made rows may carry 0: searching for VLUID 0 could
    // match one of them and pass it off as the service's category.
    CheckServiceId(serviceId);
    const int32_t found = QueryInt(SqlText("Select UID From Category where Type='%q' and VLUID=%d", type, serviceId));
    if (found != -1) {
        if (created)
            *created = false;
        return found;
    }
    CLibraryTransaction transaction(*this);
    // New service categories go under the branch with FID 0, and the UpdateNodeDUID call below
    // names that branch by the same FID.
    const int32_t branch = QueryInt(SqlText("Select UID from Branch where Type='%q' and FID=0", type));
    const int32_t uid = ExecSQL(SqlText("Insert into Category(Name,Type, puid,VLUID) values('%q','%q',%d,%d)", name,
                                        type, branch, serviceId),
                                true);
    if (makeDefault)
        UpdateNodeDUID(0, uid, 1, type);
    transaction.Commit();
    if (created)
        *created = true;
    return uid;
}

namespace {
// The album's folders must exist before its row may be committed: an
// album whose pictures cannot be stored is not made.
void RequireAlbumFolder(CAlbumDB& db, int32_t albumUID, const char* type)
{
    if (!db.CreateAlbumThumbFolder(albumUID, type))
        throw CSQLiteException(SQLITE_CANTOPEN, "cannot create the album folder");
}
}  // namespace

// Finds an album by name inside its category or makes it. Wallpaper albums live in AlbumW, which
// is searched and filled without a Type; the others share AlbumG and are told apart by Type. An
// existing album keeps its photo count, and photoCount is ignored for a new wallpaper album, which
// starts at 0.
int32_t CAlbumDB::GetOrAddAlbum(bool* created, const char* type, const char* name, int32_t categoryUID,
                                int32_t photoCount, bool makeCover)
{
    const bool wallpaper = std::strcmp(type, "W") == 0;
    CLibraryTransaction transaction(*this);
    int32_t uid = wallpaper
                      ? QueryInt(SqlText("Select UID From AlbumW where PUID=%d and Name='%q'", categoryUID, name))
                      : QueryInt(SqlText("Select UID From AlbumG where Type='%q' and PUID=%d and Name='%q'", type,
                                         categoryUID, name));
    const bool isNew = uid == -1;
    if (isNew) {
        uid = wallpaper ? ExecSQL(SqlText("Insert into AlbumW(Name,PUID,Photos) values('%q',%d,0)", name, categoryUID),
                                  true)
                        : ExecSQL(SqlText("Insert into AlbumG(Name,Type,PUID,Photos) values('%q','%q',%d,%d)", name,
                                          type, categoryUID, photoCount),
                                  true);
        // Called between the insert and the commit: the folder path needs the new UID, and a throw
        // from here leaves before Commit is reached.
        RequireAlbumFolder(*this, uid, type);
    }
    // Applies to a found album too, so a caller can make an existing album the category's cover.
    // GetOrAddAlbumByVLUID does this only for a new one.
    if (makeCover)
        ExecSQL(SqlText("Update Category Set DUID=%d Where UID=%d", uid, categoryUID));
    transaction.Commit();
    if (created)
        *created = isNew;
    return uid;
}

// Matches on type, category and service id together, so the same service album under another
// category counts as a different album. Name and photoCount are written only for a new row.
int32_t CAlbumDB::GetOrAddAlbumByVLUID(bool* created, const char* type, const char* name, int32_t serviceId,
                                       int32_t categoryUID, int32_t photoCount, bool makeCover)
{
    CheckServiceId(serviceId);
    CLibraryTransaction transaction(*this);
    int32_t uid = QueryInt(
        SqlText("Select UID From AlbumG where Type='%q' and PUID=%d and VLUID=%d", type, categoryUID, serviceId));
    // QueryInt gives -1 when no row matches; this is why CheckServiceId and the queries in this
    // code treat -1 as absence and not as a UID.
    const bool isNew = uid == -1;
    if (isNew) {
        uid = ExecSQL(SqlText("Insert into AlbumG(Name,Type,PUID,VLUID,Photos) values('%q','%q',%d,%d,%d)", name, type,
                              categoryUID, serviceId, photoCount),
                      true);
        RequireAlbumFolder(*this, uid, type);
        if (makeCover)
            UpdateNodeDUID(categoryUID, uid, 2, type);
    }
    transaction.Commit();
    if (created)
        *created = isNew;
    return uid;
}

// Creates the thumbnail folder together with any missing folder above it, so one call prepares the
// whole path for the album.
bool CAlbumDB::CreateAlbumThumbFolder(int32_t albumUID, const char* type)
{
    return CreateDirectoryRecursive(StoreThumbFolder(GetDataFolder(), type, albumUID));
}

void CAlbumDB::RenameCategory(int32_t categoryUID, const char* name)
{
    ExecSQL(SqlText("Update Category Set Name='%q' where UID=%d", name, categoryUID));
}

// Writes the row for a picture that came from the service, then raises the album's count and makes
// the picture its cover. The attributes are checked before the transaction opens, so bad input
// throws without having written anything.
int32_t CAlbumDB::InsertReceivedPhoto(const CXmlAttributeSource& picture, int32_t albumUID, int32_t width,
                                      int32_t height, int32_t fileSize)
{
    CString type = picture.GetAttribute("Type");
    CString subType;
    // G is not stored as a type of its own: the row becomes type A with G kept in SubType. This
    // must precede the type check, which would otherwise refuse it.
    if (type == "G") {
        type = "A";
        subType = "G";
    }
    // Received pictures are star and friend pictures only; their albums are
    // AlbumG rows (made by service id), whatever else the text says.
    if (type != "A" && type != "C")
        throw CSQLiteException(SQLITE_MISMATCH, "a received picture is of type A or C");
    const int32_t serviceId = LibraryServiceId(picture, "UID");
    CLibraryTransaction transaction(*this);
    // The picture goes to the end of the album. With orders 1 to 7 present it gets 8; in an empty
    // album, or where the rows carry no positive order, it gets 1.
    int32_t orderNum = 1;
    if (QueryInt(SqlText("select count(*) as count from photo where puid=%d and type='%q'", albumUID,
                         (const char*)type)) > 0) {
        const int32_t last = QueryInt(SqlText("select max(ordernum) as ordernum from photo where puid=%d and type='%q'",
                                              albumUID, (const char*)type));
        orderNum = last > 0 ? last + 1 : 1;
    }
    const int32_t uid = ExecSQL(
        SqlText("Insert into Photo(Name,Type,SubType,Notes,PhotographerName,puid,VLUID,Width,Height,FileSize,IsJPG,"
                "OrderNum) values('%q','%q','%q','%q','%q', %d,%d,%d,%d,%d,'N',%d)",
                (const char*)picture.GetAttribute("Name"), (const char*)type, (const char*)subType,
                (const char*)picture.GetAttribute("Notes"), (const char*)picture.GetAttribute("PHName"), albumUID,
                serviceId, width, height, fileSize, orderNum),
        true);
    // DUID is set each time, so the album's cover follows the last picture received. AddLocalPhoto
    // instead keeps a cover that is already there.
    ExecSQL(SqlText("Update AlbumG Set Photos=Photos+1, DUID=%d Where UID=%d", uid, albumUID));
    transaction.Commit();
    return uid;
}

void CAlbumDB::SetPhotoSize(int32_t photoUID, int32_t width, int32_t height, int32_t fileSize)
{
    // A file size below 1 means the caller does not know it, and the stored size is kept.
    // PhotoCopyExists compares FileSize, so overwriting it with 0 would stop copies from being
    // recognised.
    if (fileSize < 1)
        ExecSQL(SqlText("Update Photo Set Width=%d, Height=%d Where UID=%d", width, height, photoUID));
    else
        ExecSQL(SqlText("Update Photo Set Width=%d, Height=%d, FileSize=%d Where UID=%d", width, height, fileSize,
                        photoUID));
}

// Writes all three values as given: unlike SetPhotoSize, a file size of 0 replaces the stored one.
void CAlbumDB::SetVideoSize(int32_t videoUID, int32_t fileSize, int32_t width, int32_t height)
{
    ExecSQL(SqlText("update video set Width=%d,Height=%d, FileSize=%d where UID=%d", width, height, fileSize, videoUID));
}

void CAlbumDB::SetVideoFileSize(int32_t videoUID, int32_t fileSize)
{
    ExecSQL(SqlText("update video set FileSize=%d where UID=%d", fileSize, videoUID));
}

// The extension name is part of the video's path in the store, since StoreVideoFile takes it. A
// caller that changes it here must see that the file on disk agrees.
void CAlbumDB::SetVideoFile(int32_t videoUID, const char* exName, int32_t fileSize)
{
    ExecSQL(SqlText("update video set ExName='%q', FileSize=%d where UID=%d", exName, fileSize, videoUID));
}

// The change is relative and done inside SQL, so no earlier read of the count is needed. A
// negative delta works too: -2 gives "Photos=Photos+-2", which SQLite evaluates as a subtraction.
void CAlbumDB::AddAlbumPhotoCount(int32_t albumUID, int32_t delta, bool wallpaper)
{
    ExecSQL(SqlText("Update Album%s Set Photos=Photos+%d where UID=%d", wallpaper ? "W" : "G", delta, albumUID));
}

void CAlbumDB::AddVideoAlbumCount(int32_t albumUID, int32_t delta)
{
    ExecSQL(SqlText("Update AlbumV Set videos=videos+%d where UID=%d", delta, albumUID));
}

void CAlbumDB::RecountAlbumPhotos(const char* type, int32_t albumUID)
{
    // One statement, so a photo added between a count and its write
    // cannot be missed.
    ExecSQL(SqlText("Update Album%s Set Photos=(Select Count(UID) From Photo Where Type='%q' and PUID=%d) where UID=%d",
                    AlbumTableSuffix(type)[0] == 'W' ? "W" : "G", type, albumUID, albumUID));
}

// Sets which child a tree node remembers in DUID. The level decides what key means: 1 is a
// branch's FID, 2 a category's UID, 3 an album's UID; other levels do nothing. A negative childUID
// asks for some existing child to be picked, while 0 is written as it is and means none.
void CAlbumDB::UpdateNodeDUID(int32_t key, int32_t childUID, int32_t level, const char* type)
{
    const char* suffix = AlbumTableSuffix(type);
    if (level == 1) {
        if (childUID < 0) {
            const int32_t branch = QueryInt(SqlText("Select UID From Branch where FID=%d and Type='%q'", key, type));
            childUID = QueryInt(SqlText("Select UID from Category Where PUID=%d LIMIT 1", branch));
        }
        ExecSQL(SqlText("Update Branch Set DUID=%d where FID=%d and Type='%q'", childUID, key, type));
    } else if (level == 2) {
        if (childUID < 0)
            childUID = QueryInt(SqlText("Select UID from Album%s Where PUID=%d LIMIT 1", suffix, key));
        ExecSQL(SqlText("Update Category Set DUID=%d where UID=%d", childUID, key));
    } else if (level == 3) {
        // The items of a video album are in the video table, those of the other albums in Photo.
        // Type is part of the test because albums in different tables can have the same UID.
        if (childUID < 0)
            childUID = QueryInt(SqlText("Select UID from %s Where PUID=%d and Type='%q' LIMIT 1",
                                        suffix[0] == 'V' ? "video" : "Photo", key, type));
        ExecSQL(SqlText("Update Album%s Set DUID=%d where UID=%d", suffix, childUID, key));
    }
}

// A table name cannot be bound as a value or escaped like text, so it goes through
// CheckedTableName before it is put into the statement. GetDUID and GetParentUID do the same.
void CAlbumDB::SetDUID(int32_t uid, const char* table, int32_t duid)
{
    ExecSQL(SqlText("Update %s Set DUID=%d where UID=%d", CheckedTableName(table), duid, uid));
}

int32_t CAlbumDB::GetDUID(int32_t uid, const char* table)
{
    return QueryInt(SqlText("Select DUID from %s where UID=%d", CheckedTableName(table), uid));
}

int32_t CAlbumDB::GetParentUID(int32_t uid, const char* table)
{
    return QueryInt(SqlText("Select PUID from %s Where UID=%d", CheckedTableName(table), uid));
}

// Turns the year into a category UID and leaves the rest to RepairYearCategory, including the case
// where no such category exists. The album must already have left that year, or it will itself be
// found as the remaining album.
int32_t CAlbumDB::UpdateYearCategory(const char* type, const char* year, int32_t albumUID)
{
    return RepairYearCategory(type, GetCategoryUIDByName(type, year, 1), albumUID);
}

// Called after an album has left a year category. Returns the UID of the category if it was
// deleted and 0 if it stays or was not found, which tells a caller whether a tree node has to go.
int32_t CAlbumDB::RepairYearCategory(const char* type, int32_t categoryUID, int32_t albumUID)
{
    if (categoryUID <= 0)
        return 0;
    const int32_t remaining =
        QueryInt(SqlText("Select UID from GTAlbumView Where CUID=%d and Type='%q' LIMIT 1", categoryUID, type));
    if (remaining > 0) {
        // The remembered album is replaced only if it is the one that left; a DUID naming another
        // album is still good and is kept.
        if (GetDUID(categoryUID, "Category") == albumUID)
            SetDUID(categoryUID, "Category", remaining);
        return 0;
    }
    // Only the row is deleted, as the query above has just shown that no album is listed under it.
    // This opens a transaction of its own, nested in the caller's when it is reached from
    // DeleteAlbumRows.
    DeleteCategoryRow(categoryUID, type, true);
    return categoryUID;
}

// Deletes one photo's rows and corrects its album, but leaves the disk alone: the paths are added
// to files for the caller to remove after its commit. It opens no transaction itself, so the
// caller must hold one. For an unknown UID nothing changes and files stays as it was.
void CAlbumDB::DeletePhotoRows(int32_t photoUID, int32_t albumUID, const char* type, bool fixCover, bool closeGap,
                               std::vector<CString>& files)
{
    // The row itself says where the photo lives; the count and order that
    // change are its own album's.
    CString isJpg, rowType;
    int32_t orderNum = 0, owner = 0;
    {
        // Everything needed later is copied out here, because after the delete the row can no
        // longer tell its album, order or file type. The block ends the cursor before the same
        // table is changed.
        CSQLiteCursor row = ExecuteQuery(SqlText("Select IsJPG,OrderNum,PUID,Type from Photo where UID=%d", photoUID));
        if (row.AtEnd())
            return;
        isJpg = row.GetTextColumn(0);
        orderNum = row.GetIntColumn(1);
        owner = row.GetIntColumn(2);
        rowType = row.GetTextColumn(3);
    }
    (void)albumUID;
    (void)type;
    // Link rows exist only for the linked types. They have to be deleted by hand here, or they
    // would attach to a later photo that got the same UID.
    if (IsLinkedType(rowType)) {
        ExecSQL(SqlText("Delete From PhotoKeyword Where UID=%d", photoUID));
        ExecSQL(SqlText("Delete From PhotoPerson Where UID=%d", photoUID));
    }
    ExecSQL(SqlText("Delete From Photo where UID=%d", photoUID));
    const char* suffix = rowType == "W" ? "W" : "G";
    ExecSQL(SqlText("Update Album%s Set Photos=Photos-1 Where UID=%d", suffix, owner));
    // The photo's row is already gone, so the search for a new cover cannot return the photo being
    // deleted.
    if (fixCover && QueryInt(SqlText("Select DUID From Album%s where UID=%d", suffix, owner)) == photoUID) {
        int32_t cover = QueryInt(SqlText("Select UID From Photo Where PUID=%d and Type='%q' LIMIT 1", owner,
                                         (const char*)rowType));
        // With no photo left, -1 is turned into 0 before the call. A negative child would make
        // UpdateNodeDUID search again instead of clearing the cover.
        UpdateNodeDUID(owner, cover < 0 ? 0 : cover, 3, rowType);
    }
    if (closeGap)
        CloseOrderGap(owner, orderNum, rowType);
    files.push_back(StorePhotoFile(GetDataFolder(), rowType, owner, photoUID, isJpg == "Y"));
    files.push_back(StorePhotoThumb(GetDataFolder(), rowType, owner, photoUID));
}

// Collect, commit, then remove: if a statement throws, the files are still there for the rows that
// name them. The result is true even when the photo was already gone.
bool CAlbumDB::DeletePhoto(int32_t photoUID, int32_t albumUID, const char* type, bool fixCover, bool closeGap)
{
    std::vector<CString> files;
    CLibraryTransaction transaction(*this);
    DeletePhotoRows(photoUID, albumUID, type, fixCover, closeGap, files);
    transaction.Commit();
    RemoveFiles(files);
    return true;
}

// The counterpart of DeletePhotoRows for clips, with the same duties for the caller: hold a
// transaction, and remove the collected files after the commit. Videos have link rows whatever
// their type, so those are deleted without a test.
void CAlbumDB::DeleteVideoRows(int32_t videoUID, int32_t albumUID, const char* type, bool fixCover, bool closeGap,
                               std::vector<CString>& files)
{
    CString exName, rowType;
    int32_t orderNum = 0, owner = 0;
    {
        CSQLiteCursor row = ExecuteQuery(SqlText("Select exname,OrderNum,PUID,Type from video where UID=%d", videoUID));
        if (row.AtEnd())
            return;
        // The extension name is needed for both paths built at the end, and the row that holds it
        // is deleted before that.
        exName = row.GetTextColumn(0);
        orderNum = row.GetIntColumn(1);
        owner = row.GetIntColumn(2);
        rowType = row.GetTextColumn(3);
    }
    (void)albumUID;
    (void)type;
    ExecSQL(SqlText("Delete From VideoKeyword Where UID=%d", videoUID));
    ExecSQL(SqlText("Delete From VideoPerson Where UID=%d", videoUID));
    ExecSQL(SqlText("Delete From video where UID=%d", videoUID));
    ExecSQL(SqlText("Update AlbumV Set videos=videos-1 Where UID=%d", owner));
    if (fixCover && QueryInt(SqlText("Select DUID From AlbumV where UID=%d", owner)) == videoUID) {
        const int32_t cover = QueryInt(SqlText("Select UID From video Where PUID=%d LIMIT 1", owner));
        ExecSQL(SqlText("Update AlbumV Set DUID=%d where UID=%d", cover < 0 ? 0 : cover, owner));
    }
    if (closeGap)
        CloseOrderGap(owner, orderNum, "V");
    files.push_back(StoreVideoFile(GetDataFolder(), rowType, owner, videoUID, exName));
    files.push_back(StoreVideoThumb(GetDataFolder(), rowType, owner, videoUID, exName));
}

bool CAlbumDB::DeleteVideo(int32_t videoUID, int32_t albumUID, const char* type, bool fixCover, bool closeGap)
{
    std::vector<CString> files;
    CLibraryTransaction transaction(*this);
    // The rows go first because this call also supplies the paths tested below. Nothing is final
    // until Commit, so the early return gives up the deletion with the transaction uncommitted.
    DeleteVideoRows(videoUID, albumUID, type, fixCover, closeGap, files);
    // A clip held open by a program that keeps it (a player) would stay
    // behind with no row to find it by: the video stays whole instead.
    for (const CString& file : files)
        if (!StoreFileRemovable(file))
            return false;
    transaction.Commit();
    RemoveFiles(files);
    return true;
}

// Deletes an album with its items, their links and its own links, then mends the year category and
// the category's cover. The caller holds the transaction and removes the folder added to folders
// after its commit. One folder stands for all files of the album, so no paths are collected per
// photo.
void CAlbumDB::DeleteAlbumRows(int32_t albumUID, int32_t* categoryUID, const char* type, bool fixCover,
                               std::vector<CString>& folders)
{
    const char* suffix = AlbumTableSuffix(type);
    int32_t category = categoryUID ? *categoryUID : 0;
    // A category of 0 on entry means the caller does not know it. It is read while the album row
    // still exists and handed back, so the caller can refresh that category afterwards.
    if (category == 0) {
        category = QueryInt(SqlText("Select PUID from Album%s Where UID=%d", suffix, albumUID));
        if (categoryUID)
            *categoryUID = category;
    }
    if (suffix[0] == 'V') {
        // Reused for both link tables. The inner query finds the items through their own rows, so
        // the links must be deleted before the items; in the other order it would match nothing
        // and the links would stay.
        const CString items = SqlText("Where UID in (Select UID From video Where Type='%q' and PUID=%d)", type, albumUID);
        ExecSQL(CString("Delete From VideoKeyword ") + items);
        ExecSQL(CString("Delete From VideoPerson ") + items);
        ExecSQL(SqlText("Delete From video where  PUID=%d", albumUID));
    } else {
        if (IsLinkedType(type)) {
            const CString items = SqlText("Where UID in (Select UID From Photo Where Type='%q' and PUID=%d)", type,
                                          albumUID);
            ExecSQL(CString("Delete From PhotoKeyword ") + items);
            ExecSQL(CString("Delete From PhotoPerson ") + items);
        }
        // Type is needed beside PUID: AlbumG and AlbumW are separate tables, so album 5 of one and
        // album 5 of the other can both exist, and PUID alone would delete the photos of both.
        ExecSQL(SqlText("Delete From Photo where Type='%q' and PUID=%d", type, albumUID));
    }
    if (IsLinkedType(type) || suffix[0] == 'V') {
        const char* owner = suffix[0] == 'V' ? "AlbumV" : "Album";
        ExecSQL(SqlText("Delete From %sKeyword Where UID=%d", owner, albumUID));
        ExecSQL(SqlText("Delete From %sPerson Where UID=%d", owner, albumUID));
    }
    // The year category the album is listed under in the time branch.
    const CString year = IsLinkedType(type) && suffix[0] == 'G'
                             ? QueryString(SqlText("Select strftime('%%Y',TakeDate) From AlbumG Where UID=%d", albumUID))
                             : CString();
    // Has to come before the year category is mended and a new cover is chosen: both look for
    // another album, and neither may find this one.
    ExecSQL(SqlText("Delete From Album%s where UID=%d", suffix, albumUID));
    // As after an edit that changes the album's year: a year category left
    // without albums goes (it cannot be deleted by hand), one that
    // remembered this album remembers another.
    if (!year.IsEmpty())
        UpdateYearCategory(type, year, albumUID);
    if (fixCover && QueryInt(SqlText("Select DUID From Category where UID=%d", category)) == albumUID) {
        // AlbumG holds albums of several types, so the search is narrowed by type there; the other
        // tables are searched by category alone.
        const int32_t first =
            suffix[0] == 'G'
                ? QueryInt(SqlText("Select UID From AlbumG Where PUID=%d and Type='%q' LIMIT 1", category, type))
                : QueryInt(SqlText("Select UID From Album%s Where PUID=%d LIMIT 1", suffix, category));
        ExecSQL(SqlText("Update Category Set DUID=%d where UID=%d", first < 0 ? 0 : first, category));
    }
    folders.push_back(StoreAlbumFolder(GetDataFolder(), type, albumUID));
}

// Returns false, with nothing changed, if a clip or its thumbnail cannot be removed. The test runs
// over all clips before the transaction opens, so one held file keeps the whole album. Photo
// albums skip the test.
bool CAlbumDB::DeleteAlbum(int32_t albumUID, int32_t* categoryUID, const char* type, bool fixCover)
{
    // As for a single video: a clip held open would outlive its row.
    if (AlbumTableSuffix(type)[0] == 'V') {
        CSQLiteCursor clips = ExecuteQuery(SqlText("Select UID,ExName From video Where PUID=%d", albumUID));
        for (; !clips.AtEnd(); clips.MoveNext()) {
            const CString exName = clips.GetTextColumn(1);
            const int32_t clip = clips.GetIntColumn(0);
            if (!StoreFileRemovable(StoreVideoFile(GetDataFolder(), type, albumUID, clip, exName)) ||
                !StoreFileRemovable(StoreVideoThumb(GetDataFolder(), type, albumUID, clip, exName)))
                return false;
        }
    }
    std::vector<CString> folders;
    CLibraryTransaction transaction(*this);
    DeleteAlbumRows(albumUID, categoryUID, type, fixCover, folders);
    transaction.Commit();
    RemoveFolders(folders);
    return true;
}

// Adds a photo from this computer at the end of the album and raises the count. Returns the new
// UID, which the caller needs to place the file in the store. The row is marked as JPG, which
// DeletePhotoRows later uses to build the file's path.
int32_t CAlbumDB::AddLocalPhoto(const char* type, int32_t albumUID, const char* name, int32_t width, int32_t height,
                                int32_t fileSize, const char* takeDate)
{
    const char* suffix = AlbumTableSuffix(type);
    CLibraryTransaction transaction(*this);
    const int32_t last = QueryInt(SqlText("select max(ordernum) from photo where puid=%d and type='%q'", albumUID, type));
    // %Q writes a quoted text, or the bare word NULL for a null pointer. A missing or empty date
    // is passed as null, so coalesce falls through to the current time; an empty string would have
    // been stored as the date.
    const int32_t uid = ExecSQL(SqlText("Insert into Photo(Name,Type,PUID,IsJPG,OrderNum,Width,Height,FileSize,TakeDate)"
                                        " values('%q','%q',%d,'Y',%d,%d,%d,%d,coalesce(%Q,CURRENT_TIMESTAMP))",
                                        name, type, albumUID, last > 0 ? last + 1 : 1, width, height, fileSize,
                                        takeDate && *takeDate ? takeDate : nullptr),
                                true);
    // The first photo becomes the cover; later ones leave it alone. The test covers both 0, no
    // cover, and a negative result.
    if (QueryInt(SqlText("Select DUID From Album%s Where UID=%d", suffix, albumUID)) <= 0)
        ExecSQL(SqlText("Update Album%s Set DUID=%d Where UID=%d", suffix, uid, albumUID));
    ExecSQL(SqlText("Update Album%s Set Photos=Photos+1 Where UID=%d", suffix, albumUID));
    transaction.Commit();
    return uid;
}

// Moves an album to another category and keeps both covers valid. Returns false if the album or
// the target does not exist, and true without writing if it is already there. Only rows change:
// the store paths are built from type and album UID, not from the category.
bool CAlbumDB::MoveAlbum(int32_t albumUID, int32_t categoryUID, const char* type)
{
    const char* suffix = AlbumTableSuffix(type);
    const int32_t from = QueryInt(SqlText("Select PUID From Album%s Where UID=%d", suffix, albumUID));
    if (from == -1 || QueryInt(SqlText("Select UID From Category Where UID=%d", categoryUID)) == -1)
        return false;
    if (from == categoryUID)
        return true;
    CLibraryTransaction transaction(*this);
    ExecSQL(SqlText("Update Album%s Set PUID=%d Where UID=%d", suffix, categoryUID, albumUID));
    // The old category's cover must not name an album it no longer holds.
    if (QueryInt(SqlText("Select DUID From Category Where UID=%d", from)) == albumUID) {
        // The album's PUID has already been changed, so this finds only albums that stay behind.
        // If none does, the cover is cleared to 0.
        const int32_t first = QueryInt(SqlText("Select UID From Album%s Where PUID=%d Order by Name LIMIT 1", suffix, from));
        ExecSQL(SqlText("Update Category Set DUID=%d Where UID=%d", first < 0 ? 0 : first, from));
    }
    // The moved album becomes the cover only of a category that had none, so a chosen cover is not
    // replaced.
    if (QueryInt(SqlText("Select DUID From Category Where UID=%d", categoryUID)) <= 0)
        ExecSQL(SqlText("Update Category Set DUID=%d Where UID=%d", albumUID, categoryUID));
    transaction.Commit();
    return true;
}

// Deletes a category with all its albums in one transaction, so a failure halfway leaves none of
// them deleted. The folders of all albums are gathered and removed together after the commit.
bool CAlbumDB::DeleteCategory(int32_t categoryUID, const char* type, bool fixBranch)
{
    std::vector<CString> folders;
    CLibraryTransaction transaction(*this);
    // The UIDs are read into a list first because DeleteAlbumRows deletes from the very table the
    // cursor runs over.
    std::vector<int32_t> albums;
    {
        CSQLiteCursor rows =
            ExecuteQuery(SqlText("Select UID From Album%s Where PUID=%d", AlbumTableSuffix(type), categoryUID));
        for (; !rows.AtEnd(); rows.MoveNext())
            albums.push_back(rows.GetIntColumn(0));
    }
    for (int32_t album : albums) {
        // A copy, as DeleteAlbumRows may write through the pointer. No cover is repaired for each
        // album because the category itself is deleted next.
        int32_t category = categoryUID;
        DeleteAlbumRows(album, &category, type, false, folders);
    }
    // Read before the delete: the category's row is what names its branch.
    const int32_t branch = GetParentUID(categoryUID, "Category");
    ExecSQL(SqlText("Delete From Category Where UID=%d", categoryUID));
    if (fixBranch && QueryInt(SqlText("Select DUID from Branch Where FID=0 and Type='%q'", type)) == categoryUID) {
        const int32_t first = QueryInt(SqlText("Select UID From Category Where PUID=%d LIMIT 1", branch));
        ExecSQL(SqlText("Update Branch Set DUID=%d where FID=0 and Type='%q'", first < 0 ? 0 : first, type));
    }
    transaction.Commit();
    RemoveFolders(folders);
    return true;
}

// Deletes only the category's row, so it is meant for a category without albums, as
// RepairYearCategory has checked. It finds the branch by its UID and not by FID 0 as
// DeleteCategory does, and so also repairs the branch that holds the years.
bool CAlbumDB::DeleteCategoryRow(int32_t categoryUID, const char* type, bool fixBranch)
{
    CLibraryTransaction transaction(*this);
    const int32_t branch = GetParentUID(categoryUID, "Category");
    ExecSQL(SqlText("Delete From Category Where UID=%d", categoryUID));
    if (fixBranch && QueryInt(SqlText("Select DUID from Branch Where UID=%d", branch)) == categoryUID) {
        // The first the tree lists, so the refilled tree opens where a
        // person looks first.
        const int32_t first = GetFirstCategoryUID(type, branch);
        ExecSQL(SqlText("Update Branch Set DUID=%d where UID=%d", first < 0 ? 0 : first, branch));
    }
    transaction.Commit();
    return true;
}

// Replaces all link rows of one item with the pieces of a list. The old rows and the new ones
// change in one transaction, so no reader finds the item with half its list. An empty list just
// clears the item. isNew skips the delete for an item that cannot have rows yet.
void CAlbumDB::SetLinkRows(const char* table, const char* column, int32_t uid, const char* list, bool isNew)
{
    CLibraryTransaction transaction(*this);
    if (!isNew)
        ExecSQL(SqlText("Delete From %s where UID=%d", table, uid));
    CString text(list);
    // Spaces separate as well as semicolons, so "sea sky;sun" gives the three rows sea, sky and
    // sun. A name containing a space is therefore stored as two entries.
    text.Replace(' ', ';');
    // Pieces between separators in order; an empty one between two
    // adjacent separators counts, what follows the last separator only
    // when it is not empty.
    int start = 0;
    for (;;) {
        const int end = text.Find(';', start);
        if (end < 0) {
            if (start < text.GetLength())
                ExecSQL(SqlText("Insert into %s(UID,%s) values(%d,'%q')", table, column, uid,
                                (const char*)text.Mid(start)));
            break;
        }
        ExecSQL(SqlText("Insert into %s(UID,%s) values(%d,'%q')", table, column, uid,
                        (const char*)text.Mid(start, end - start)));
        start = end + 1;
    }
    transaction.Commit();
}

// Joins the rows with the separator SetLinkRows splits on, so the text can be edited and handed
// back to it. An item without rows gives an empty string.
CString CAlbumDB::GetLinkRows(const char* table, const char* column, int32_t uid)
{
    CString joined;
    CSQLiteCursor rows = ExecuteQuery(SqlText("Select %s from %s where UID=%d", column, table, uid));
    for (bool first = true; !rows.AtEnd(); rows.MoveNext(), first = false) {
        if (!first)
            joined += ";";
        joined += rows.GetTextColumn(0);
    }
    return joined;
}

namespace {
// The link tables are named owner + "Keyword" and owner + "Person".
const char* LinkTablePrefix(CAlbumDB::LinkOwner owner)
{
    // Photo breaks out to the final return, so the function has a result on every path while each
    // owner is still named in the switch.
    switch (owner) {
    case CAlbumDB::LinkOwner::Video:
        return "Video";
    case CAlbumDB::LinkOwner::Album:
        return "Album";
    case CAlbumDB::LinkOwner::VideoAlbum:
        return "AlbumV";
    case CAlbumDB::LinkOwner::Photo:
        break;
    }
    return "Photo";
}
}  // namespace

// Video albums have link tables of their own; all other albums share one pair. DeleteAlbumRows
// chooses between the same two names.
CAlbumDB::LinkOwner CAlbumDB::AlbumLinkOwner(const char* type)
{
    return AlbumTableSuffix(type)[0] == 'V' ? LinkOwner::VideoAlbum : LinkOwner::Album;
}

// The table name is built from fixed texts only, since SetLinkRows puts table and column into its
// statements without quoting them.
void CAlbumDB::SetKeywords(int32_t uid, const char* list, LinkOwner owner, bool isNew)
{
    SetLinkRows(CString(LinkTablePrefix(owner)) + "Keyword", "Keyword", uid, list, isNew);
}

void CAlbumDB::SetPersons(int32_t uid, const char* list, LinkOwner owner, bool isNew)
{
    SetLinkRows(CString(LinkTablePrefix(owner)) + "Person", "Person", uid, list, isNew);
}

CString CAlbumDB::GetKeywords(int32_t uid, LinkOwner owner)
{
    return GetLinkRows(CString(LinkTablePrefix(owner)) + "Keyword", "Keyword", uid);
}

CString CAlbumDB::GetPersons(int32_t uid, LinkOwner owner)
{
    return GetLinkRows(CString(LinkTablePrefix(owner)) + "Person", "Person", uid);
}

// A negative order means the end of the album, taken as the stored photo count. The count must
// already include this photo: with 8 photos counted, the new one gets 8.
void CAlbumDB::SetPhotoOrderNum(int32_t photoUID, int32_t orderNum, int32_t albumUID, const char* type)
{
    if (orderNum < 0)
        orderNum = GetAlbumPhotoCount(albumUID, type);
    SetOrderNum(photoUID, orderNum);
}

void CAlbumDB::SetVideoOrderNum(int32_t videoUID, int32_t orderNum, int32_t albumUID)
{
    if (orderNum < 0)
        orderNum = GetVideoAlbumCount(albumUID);
    ExecSQL(SqlText("Update video Set OrderNum=%d Where UID=%d", orderNum, videoUID));
}

void CAlbumDB::SetOrderNum(int32_t photoUID, int32_t orderNum)
{
    ExecSQL(SqlText("Update Photo Set OrderNum=%d Where UID=%d", orderNum, photoUID));
}

// Moves everything behind a removed item one place forward: after number 3 of 1 to 5 is deleted, 4
// and 5 become 3 and 4. It must run after the delete and only once for each removed item, as every
// call shifts the rows again.
void CAlbumDB::CloseOrderGap(int32_t albumUID, int32_t removedOrderNum, const char* type)
{
    if (AlbumTableSuffix(type)[0] == 'V')
        ExecSQL(SqlText("Update video Set OrderNum=OrderNum-1 where PUID=%d and OrderNum>=%d", albumUID,
                        removedOrderNum));
    else
        ExecSQL(SqlText("Update Photo Set OrderNum=OrderNum-1 where Type='%q' and PUID=%d and OrderNum>=%d", type,
                        albumUID, removedOrderNum));
}

// Numbers the photos by their place in the array: {12, 7, 9} gives photo 12 order 1, photo 7 order
// 2 and photo 9 order 3. Photos not in the array keep their number, so the caller should pass the
// whole album. A count of 0 succeeds without changes.
bool CAlbumDB::SetPhotoOrderNums(int32_t albumUID, const int32_t* photoUIDs, int32_t count, const char* type)
{
    (void)albumUID;
    (void)type;
    if (count < 0 || (count > 0 && !photoUIDs))
        return false;
    CLibraryTransaction transaction(*this);
    // One prepared statement serves all photos, so the SQL is parsed once and not for each row.
    CSQLiteCommand update = GetDatabase()->PrepareCommand("Update Photo Set OrderNum=? Where UID=?");
    for (int32_t i = 0; i < count; ++i) {
        update.Bind(1, i + 1);
        update.Bind(2, photoUIDs[i]);
        update.ExecuteUpdate();
        // SQLite accepts new values only on a statement that has been reset, so the next round
        // depends on this.
        update.Reset();
    }
    update.Finalize();
    transaction.Commit();
    return true;
}

bool CAlbumDB::SortAlbumPhotos(int32_t albumUID, int32_t sortKey, const char* type)
{
    // Key 1 sorts by name, 2 by date taken and any other value by file size, always ascending. The
    // column comes from these fixed texts, so it can be put into the statement directly.
    const char* order = sortKey == 1 ? "Name" : sortKey == 2 ? "TakeDate" : "FileSize";
    // Every photo row is numbered, whatever the stored count says, so the
    // order stays 1..n even when the count was stale.
    std::vector<int32_t> uids;
    {
        CSQLiteCursor rows = ExecuteQuery(
            SqlText("Select UID From Photo Where PUID=%d and Type='%q' Order by %s", albumUID, type, order));
        for (; !rows.AtEnd(); rows.MoveNext())
            uids.push_back(rows.GetIntColumn(0));
    }
    // An album without photos is already sorted, which counts as success.
    if (uids.empty())
        return true;
    return SetPhotoOrderNums(albumUID, uids.data(), static_cast<int32_t>(uids.size()), type);
}

std::vector<int32_t> CAlbumDB::GetAlbumPhotoUIDs(int32_t albumUID, const char* type)
{
    std::vector<int32_t> uids;
    CSQLiteCursor rows = ExecuteQuery(SqlText("Select UID From Photo Where PUID=%d and Type='%q'", albumUID, type));
    for (; !rows.AtEnd(); rows.MoveNext())
        uids.push_back(rows.GetIntColumn(0));
    return uids;
}

// The stored count, not a count of rows: it is right only as long as each insert and delete
// adjusts it. RecountAlbumPhotos sets it anew from the rows.
int32_t CAlbumDB::GetAlbumPhotoCount(int32_t albumUID, const char* type)
{
    return QueryInt(SqlText("Select Photos From Album%s Where UID=%d", AlbumTableSuffix(type)[0] == 'W' ? "W" : "G",
                            albumUID));
}

int32_t CAlbumDB::GetVideoAlbumCount(int32_t albumUID)
{
    return QueryInt(SqlText("Select videos From AlbumV Where UID=%d", albumUID));
}

// Asks whether a photo of the given type was copied from photoUID. A is the copy and B its source,
// tied by SUID and SType; size and dimensions must agree too, so a copy stops counting once either
// picture has changed in these. An albumUID above 0 limits the search to that album.
bool CAlbumDB::PhotoCopyExists(int32_t photoUID, const char* type, int32_t albumUID)
{
    CString sql = SqlText("Select count(*) From Photo A inner join Photo B on A.SUID=B.UID and A.SType=B.Type and "
                          "A.FileSize=B.FileSize and A.Width=B.Width and A.Height=B.Height "
                          "where A.UID!=B.UID and A.Type='%q' and B.UID=%d",
                          type, photoUID);
    // Appended after formatting, so quotes or percent signs in the first part are not interpreted
    // a second time.
    if (albumUID > 0)
        sql.AppendFormat(" and A.PUID=%d", static_cast<int>(albumUID));
    return QueryInt(sql) > 0;
}

// Copies a photo's row into a wallpaper album as type W and records the source's UID and type in
// SUID and SType, which is how PhotoCopyExists recognises it. Only the row is written: the file,
// the album's count and its cover are up to the caller.
int32_t CAlbumDB::InsertWallpaperCopy(int32_t photoUID, int32_t wallpaperAlbumUID, int32_t orderNum)
{
    return ExecSQL(SqlText("Insert into Photo(Name, Type, Notes,PUID,SUID,SType,PhotographerName, \t\t\t\tTakeDate,"
                           "TakePlace,Width,Height,FileSize,OrderNum,VLUID,IsJPG,SubType) Select \t\t\t\tName,'W',"
                           "Notes,%d, UID,Type,PhotographerName,TakeDate,TakePlace,Width, \t\t\t\tHeight,FileSize,%d,"
                           "VLUID,IsJPG,SubType From Photo \t\t\t\tWhere UID=%d",
                           wallpaperAlbumUID, orderNum, photoUID),
                   true);
}

bool CAlbumDB::HasActiveWallpaperPhotos()
{
    return QueryInt("Select UID from WActivePhotosView LIMIT 1") != -1;
}

// Picks a photo of the active rotation by position and returns its UID, or 0 if there is none.
// previousIndex carries the last position in and the new one out, so the same position is not
// shown twice running.
int32_t CAlbumDB::GetRandomWallpaperPhoto(int32_t* previousIndex)
{
    const int32_t count = QueryInt("Select Count(UID) from WActivePhotosView");
    if (count <= 0)
        return 0;
    // The run-time library's rand stops at 32767 on Windows, which would
    // never pick the photos of a larger rotation.
    static thread_local std::minstd_rand generator(static_cast<unsigned>(std::time(nullptr)));
    int32_t r = static_cast<int32_t>(generator() % static_cast<unsigned>(count));
    // On a repeat the next position is taken, wrapping at the end: of 5 photos, drawing 4 again
    // gives 0. With a single photo the result is 0 again, so that photo simply repeats.
    if (previousIndex && r == *previousIndex)
        r = (r + 1) % count;
    if (previousIndex)
        *previousIndex = r;
    // The count and this query are separate, so the rotation may have shrunk in between; a
    // position past the end gives no row, which is returned as 0.
    const int32_t uid = QueryInt(SqlText("Select UID from WActivePhotosView LIMIT 1 OFFSET %d", r));
    return uid < 0 ? 0 : uid;
}
