// Filing of received pictures.
#include "app/ReceivedPicture.h"

#include <memory>

#include "base/DebugLog.h"
#include "base/FileHelpers.h"
#include "base/XmlAttributeSource.h"
#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/LibraryTypes.h"
#include "sqlite/SQLiteException.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "picture/PictureHelpers.h"
#include "image/PixImage.h"

CString ReceivedPictureType(const char* type)
{
    // A missing attribute may arrive as null; it becomes an empty text and so an unknown type.
    const CString text(type ? type : "");
    if (text == "G" || text == "A")
        return "A";
    if (text == "C")
        return "C";
    return CString();
}

// Looks the picture up first and adds rows and files only if it is new; both paths leave photo,
// album and category set for the default pointers written at the end.
int32_t FileReceivedPicture(const CXmlAttributeSource& picture, CPixImage* image, const char* containerPath)
{
    // The type names a folder of the store: only the known letters may.
    const CString type = ReceivedPictureType(picture.GetAttribute("Type"));
    if (type.IsEmpty() || !image || !image->IsValid())
        return 0;
    int32_t photo = 0;
    int32_t album = 0;
    int32_t category = 0;
    // Declared outside the try block because the pointer updates after it still need the
    // connection.
    std::unique_ptr<CAlbumDB> db;
    try {
        db.reset(new CAlbumDB);
        // Service ids reach SQL only as numbers the library accepts.
        const int32_t serviceId = LibraryServiceId(picture, "UID");
        const int32_t albumServiceId = LibraryServiceId(picture, "AUID");
        const int32_t categoryServiceId = LibraryServiceId(picture, "CUID");
        const int32_t width = static_cast<int32_t>(image->GetWidth());
        const int32_t height = static_cast<int32_t>(image->GetHeight());
        // Leaving this scope without Commit undoes every row.
        CLibraryTransaction transaction(*db);
        // The size is part of the match, so the same service id with other dimensions is filed as
        // a separate photo.
        photo = db->FindPhotoByVLUID(serviceId, type, width, height);
        if (photo > 0) {
            // For a known picture the album and category come from its own rows, not from the
            // description, so the pointers follow where it really lies in the library.
            album = db->QueryInt(SqlText("Select PUID From Photo Where UID=%d", photo));
            category = db->QueryInt(SqlText("Select PUID From AlbumG Where UID=%d", album));
        } else {
            bool created = false;
            // The order is fixed: the album needs the category's id, the photo row needs the
            // album's, and the stored file's name needs the photo's.
            category = db->GetOrAddCategoryByVLUID(&created, type, picture.GetAttribute("CName"), categoryServiceId,
                                                   false);
            album = db->GetOrAddAlbumByVLUID(&created, type, picture.GetAttribute("AName"), albumServiceId,
                                             category, 0, false);
            photo = db->InsertReceivedPhoto(picture, album, width, height,
                                            static_cast<int32_t>(GetFileLength(containerPath)));
            const CString root = db->GetDataFolder();
            CreateDirectoryRecursive(StoreThumbFolder(root, type, album));
            // Copying before the commit means no row is committed without its container. This
            // return destroys the uncommitted transaction, which takes back the rows, including a
            // category or album just made.
            if (!CopyStoreFile(containerPath, StorePhotoFile(root, type, album, photo, false)))
                return 0;
            MakeThumbnail(image, StorePhotoThumb(root, type, album, photo));
        }
        transaction.Commit();
    } catch (const CSQLiteException& e) {
        // A description the library refuses files nothing; the rows went
        // back with the transaction.
        DebugLog(CString("Received picture not filed: ") + (e.GetErrorMessage() ? e.GetErrorMessage() : ""));
        return 0;
    }
    // The new picture is what the type's tree opens on.
    const int32_t branch = db->GetDUID(db->GetRootBranchUID(type), "Branch");
    // Each level stores the id of the child it opens on: for photo 12 in album 5 of category 3,
    // the branch gets 3, category 3 gets 5 and album 5 gets 12. Running after the commit, these
    // never point at rows that were undone.
    db->SetDUID(branch, "Branch", category);
    db->SetDUID(category, "Category", album);
    db->SetDUID(album, "AlbumG", photo);
    return photo;
}
