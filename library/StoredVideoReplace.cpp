#include "library/StoredVideoReplace.h"

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "sqlite/SQLiteException.h"

namespace {
// The extension of a file name without its dot, in lower case; empty when there is none.
CString ExtensionOf(const CString& path)
{
    const int dot = path.ReverseFind('.');
    const int slash = path.ReverseFind('\\');
    CString ext = dot > slash ? path.Mid(dot + 1) : CString();
    ext.MakeLower();
    return ext;
}

CString WithoutExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot > path.ReverseFind('\\') ? path.Left(dot) : path;
}
}  // namespace

CString StoredVideoThumb(const char* storedPath)
{
    const CString path(storedPath);
    const int slash = path.ReverseFind('\\');
    return path.Left(slash < 0 ? 0 : slash) + "\\TH\\" + path.Mid(slash + 1);
}

CString ReplaceStoredVideo(CAlbumDB& db, int32_t videoUID, const char* storedPath, const char* newFile,
                           int32_t fileSize)
{
    const CString stored(storedPath);
    const CString ext = ExtensionOf(newFile);
    if (ext.IsEmpty() || ext.GetLength() > 4) {  // ExName holds four characters at most
        RemoveStoreFile(newFile);
        return CString();
    }
    const CString target = WithoutExtension(stored) + "." + ext;
    const bool renamed = target.CompareNoCase(stored) != 0;
    // The row changes with the file, or neither does: the move happens
    // inside the transaction, which is taken back when it fails, and a
    // commit that fails takes the moved file back out.
    try {
        CLibraryTransaction transaction(db);
        db.SetVideoFile(videoUID, ext, fileSize);
        if (!MoveStoreFile(newFile, target)) {
            RemoveStoreFile(newFile);
            return CString();
        }
        try {
            transaction.Commit();
        } catch (const CSQLiteException&) {
            if (renamed)
                RemoveStoreFile(target);
            return CString();
        }
    } catch (const CSQLiteException&) {
        RemoveStoreFile(newFile);
        return CString();
    }
    if (renamed) {
        RemoveStoreFile(stored);
        RemoveStoreFile(StoredVideoThumb(stored));
    }
    return target;
}
