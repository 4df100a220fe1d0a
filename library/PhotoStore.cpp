/*
 * Builds the path of each stored item and transfers an item together with its thumbnail. Each
 * longer path is formatted from a shorter one, so the layout is set in one place: root "D:\x",
 * type "G", album 5 and photo 12 give "D:\x\G\5\12.jpg". The path builders never look at the disk;
 * TransferStoreFiles does, and needs the target folders to exist already.
 */
#include "library/PhotoStore.h"

#include <cstdlib>

#include "base/FileHelpers.h"

CString StoreTypeFolder(const char* root, const char* type)
{
    CString path;
    path.Format("%s\\%s", root, type);
    return path;
}

CString StoreAlbumFolder(const char* root, const char* type, int32_t albumUID)
{
    CString path;
    // The temporary CString lives until Format returns, so the pointer into it stays valid.
    path.Format("%s\\%d", static_cast<const char*>(StoreTypeFolder(root, type)), static_cast<int>(albumUID));
    return path;
}

CString StoreThumbFolder(const char* root, const char* type, int32_t albumUID)
{
    return StoreAlbumFolder(root, type, albumUID) + "\\TH";
}

CString StorePhotoFile(const char* root, const char* type, int32_t albumUID, int32_t photoUID, bool isJpeg)
{
    CString path;
    path.Format("%s\\%d%s", (const char*)StoreAlbumFolder(root, type, albumUID), static_cast<int>(photoUID),
                isJpeg ? ".jpg" : ".vlw");
    return path;
}

CString StorePhotoThumb(const char* root, const char* type, int32_t albumUID, int32_t photoUID)
{
    CString path;
    path.Format("%s\\%d.jpg", (const char*)StoreThumbFolder(root, type, albumUID), static_cast<int>(photoUID));
    return path;
}

namespace {
CString VideoExtension(const char* exName)
{
    CString ext(exName);
    ext.MakeLower();
    return CString(".") + ext;
}
}  // namespace

CString StoreVideoFile(const char* root, const char* type, int32_t albumUID, int32_t videoUID, const char* exName)
{
    CString path;
    path.Format("%s\\%d%s", (const char*)StoreAlbumFolder(root, type, albumUID), static_cast<int>(videoUID),
                (const char*)VideoExtension(exName));
    return path;
}

CString StoreVideoThumb(const char* root, const char* type, int32_t albumUID, int32_t videoUID, const char* exName)
{
    CString path;
    path.Format("%s\\%d%s", (const char*)StoreThumbFolder(root, type, albumUID), static_cast<int>(videoUID),
                (const char*)VideoExtension(exName));
    return path;
}

namespace {
// Returns false so that a caller can report and leave in one statement.
bool Fail(CString* error, const char* what, const char* path)
{
    if (error)
        error->Format("%s: %s", what, path);
    return false;
}
}  // namespace

bool TransferStoreFiles(const char* fromFile, const char* fromThumb, const char* toFile, const char* toThumb,
                        bool copy, CString* error)
{
    if (!IsExistingFile(fromFile))
        return Fail(error, "missing file", fromFile);
    // Looked up before anything is touched, so a missing thumbnail is not taken for a failed step
    // later.
    const bool hasThumb = IsExistingFile(fromThumb);
    if (copy) {
        if (!CopyStoreFile(fromFile, toFile))
            return Fail(error, "cannot copy", fromFile);
        if (hasThumb && !CopyStoreFile(fromThumb, toThumb)) {
            // Takes back the main file, so the target is not left with an item whose thumbnail
            // failed.
            RemoveStoreFile(toFile);
            return Fail(error, "cannot copy", fromThumb);
        }
        return true;
    }
    if (!MoveStoreFile(fromFile, toFile))
        return Fail(error, "cannot move", fromFile);
    if (hasThumb && !MoveStoreFile(fromThumb, toThumb)) {
        // Puts the main file back beside its thumbnail, which is still at the source.
        MoveStoreFile(toFile, fromFile);
        return Fail(error, "cannot move", fromThumb);
    }
    return true;
}

// atoi stops at the first character that is no digit: "12.jpg" gives 12, "TH" gives 0.
int32_t StoreFileUid(const char* fileName)
{
    return fileName ? static_cast<int32_t>(std::atoi(fileName)) : 0;
}
