/*
 * Carries out an item's move and row update as one unit across the file system and the database,
 * which share no transaction. MoveItemToAlbum reads the current album, moves the files, then
 * updates the rows in a transaction; if that fails, it moves the files back by calling MoveFiles
 * with the albums swapped. Failures become user text through DescribeCurrentLibraryFailure.
 */
#include "browser/PhotoMove.h"

#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/LibraryFailure.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "sqlite/SQLiteException.h"

CString DescribeCurrentLibraryFailure(CAlbumDB& db)
{
    CString file = db.GetDataFolder();
    file += "\\";
    file += CAlbumDB::kDatabaseFileName;
    try {
        // Rethrows the exception being handled to learn its type. Outside a catch handler there is
        // none, and this statement would end the program.
        throw;
    } catch (const CSQLiteException& e) {
        return DescribeLibraryFailure(e, file);
    } catch (...) {
        CString text = LangString("IDS_MOVEFILE_ERROR");
        text.Replace("%s", file);
        return text;
    }
}

namespace {
// The type is passed for both source and target, since a move stays within one type. Swapping from
// and to gives the reverse move.
bool MoveFiles(CAlbumDB& db, const char* type, bool video, int32_t uid, int32_t from, int32_t to, CString* error)
{
    const CString& root = db.GetDataFolder();
    if (video) {
        const CString exName = db.QueryString(SqlText("select ExName from video where uid=%d", uid));
        return MoveLibraryVideoFile(uid, root, from, type, type, to, uid, false, exName, error);
    }
    return MoveLibraryPhotoFile(uid, root, from, type, type, to, uid, false, db.IsPhotoContainer(uid), error);
}
}  // namespace

bool MoveItemToAlbum(CAlbumDB& db, const char* type, bool video, int32_t uid, int32_t toAlbum, int32_t toCategory,
                     const std::function<void()>& updateRow, CString* error)
{
    int32_t fromAlbum = 0;
    int32_t orderNum = 0;
    try {
        CSQLiteCursor row =
            db.ExecuteQuery(SqlText("Select PUID,OrderNum from %s where UID=%d", video ? "video" : "Photo", uid));
        if (!row.AtEnd()) {
            fromAlbum = row.GetIntColumn(0, 0);
            orderNum = row.GetIntColumn(1, 0);
        }
    } catch (...) {
        if (error)
            *error = DescribeCurrentLibraryFailure(db);
        return false;
    }
    // A target of 0 or the album the item is already in means no move: 7 to 7 only updates the
    // row, 7 to 9 does both.
    const bool moves = toAlbum > 0 && fromAlbum != toAlbum;
    // The file goes first: a file that cannot move leaves the rows alone,
    // so a row never names an album its picture is not in.
    if (moves) {
        CString why;
        if (!MoveFiles(db, type, video, uid, fromAlbum, toAlbum, &why)) {
            if (error) {
                *error = LangString("IDS_MOVEFILE_ERROR");
                error->Replace("%s", why);
            }
            return false;
        }
    }
    try {
        CLibraryTransaction transaction(db);
        // An empty std::function would throw when called, so it is tested first.
        if (updateRow)
            updateRow();
        if (moves) {
            db.ExecSQL(SqlText("Update %s Set PUID=%d where UID=%d", video ? "video" : "Photo", toAlbum, uid));
            if (video) {
                db.AddVideoAlbumCount(fromAlbum, -1);
                db.AddVideoAlbumCount(toAlbum, 1);
            } else {
                const bool wallpaper = CString(type) == "W";
                // The counts change in pairs: albums of 12 and 5 photos become 11 and 6.
                db.AddAlbumPhotoCount(fromAlbum, -1, wallpaper);
                db.AddAlbumPhotoCount(toAlbum, 1, wallpaper);
            }
            db.UpdateNodeDUID(fromAlbum, -1, 3, type);
            db.UpdateNodeDUID(toAlbum, uid, 3, type);
            if (toCategory > 0)
                db.UpdateNodeDUID(toCategory, toAlbum, 2, type);
            // An item that stood at 4 leaves a gap, so the closing starts at 5. The row already
            // names the new album by now.
            db.CloseOrderGap(fromAlbum, orderNum + 1, type);
            if (video)
                db.SetVideoOrderNum(uid, -1, toAlbum);
            else
                db.SetPhotoOrderNum(uid, -1, toAlbum, type);
        }
        transaction.Commit();
    } catch (...) {
        if (error)
            *error = DescribeCurrentLibraryFailure(db);
        if (moves) {
            CString ignored;
            // The transaction object is already destroyed here. An error from moving the files
            // back is dropped, so the caller sees the original cause.
            MoveFiles(db, type, video, uid, toAlbum, fromAlbum, &ignored);
        }
        return false;
    }
    return true;
}
