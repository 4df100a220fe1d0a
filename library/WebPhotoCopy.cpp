/*
 * Copies one photo's row, keywords and persons into a web album inside a single transaction, then
 * its files, and commits last. The files come after the rows because their names need the new
 * row's id. A failed file copy returns false, while an exception removes the files already placed
 * and goes on to the caller.
 */
#include "library/WebPhotoCopy.h"

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"

bool FileWebPhotoCopy(CAlbumDB& db, int32_t photo, int32_t sourceAlbum, int32_t webAlbum, int32_t serviceId,
                      int32_t order, const char* stamp, bool cover, CString* error)
{
    const bool container = db.IsPhotoContainer(photo);
    CString picture, thumb;
    try {
        CLibraryTransaction transaction(db);
        // The copy keeps its origin: SUID and SType take the source row's UID and Type, while its
        // own Type is 'O'.
        CSQLiteCommand insert = db.GetDatabase()->PrepareCommand(
            "Insert into Photo(Name, VLUID, Type, Notes, PUID, SUID, SType, PhotographerName, TakeDate, TakePlace, "
            "Width, Height, FileSize, OrderNum, IsJPG, LastUpdate) Select Name, ?, 'O', Notes, ?, UID, Type, "
            "PhotographerName, TakeDate, TakePlace, Width, Height, FileSize, ?, IsJPG, ? From Photo Where UID=?");
        insert.Bind(1, serviceId);
        insert.Bind(2, webAlbum);
        insert.Bind(3, order);
        insert.Bind(4, stamp ? stamp : "");
        insert.Bind(5, photo);
        insert.ExecuteUpdate();
        // Read before the keyword and person inserts, which may change the last insert id.
        const int32_t copy = static_cast<int32_t>(db.GetDatabase()->GetLastInsertId());
        db.ExecSQL(SqlText("Insert into PhotoKeyword(UID, Keyword) Select %d, Keyword From PhotoKeyword Where UID=%d",
                           copy, photo));
        db.ExecSQL(SqlText("Insert into PhotoPerson(UID, Person) Select %d, Person From PhotoPerson Where UID=%d",
                           copy, photo));
        if (cover)
            db.UpdateNodeDUID(webAlbum, copy, 3, "O");
        // The count moves with each copy, so an upload cut off anywhere
        // leaves the album's count equal to its rows.
        db.RecountAlbumPhotos("O", webAlbum);
        if (!MoveLibraryPhotoFile(photo, db.GetDataFolder(), sourceAlbum, "L", "O", webAlbum, copy, true, container,
                                  error))
            return false;  // the rows go back with the transaction
        // Set only once the files are in place, so the handler below can tell whether a failed
        // commit left any to remove.
        picture = StorePhotoFile(db.GetDataFolder(), "O", webAlbum, copy, !container);
        thumb = StorePhotoThumb(db.GetDataFolder(), "O", webAlbum, copy);
        transaction.Commit();
    } catch (...) {
        if (!picture.IsEmpty())
            RemoveStoreFile(picture);
        if (!thumb.IsEmpty())
            RemoveStoreFile(thumb);
        // The transaction object is already destroyed here, so the caller gets the original
        // exception after the rows have gone back.
        throw;
    }
    return true;
}
