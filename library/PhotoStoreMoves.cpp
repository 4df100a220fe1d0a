// Moves of a library item's files between albums of the photo store.
#include "library/PhotoStore.h"

#include <cstring>

#include "base/FileHelpers.h"

namespace {
// The thumbnail folder lies inside the album folder, so once it exists the album folder does too,
// and one call prepares both targets.
bool PrepareTarget(const char* root, const char* type2, int32_t album2, CString* error)
{
    if (!CreateDirectoryRecursive(StoreThumbFolder(root, type2, album2))) {
        if (error)
            error->Format("cannot create %s", (const char*)StoreThumbFolder(root, type2, album2));
        return false;
    }
    return true;
}
}  // namespace

// type must not be null, as it goes to strcmp and into the paths; type2 may be null or empty.
bool MoveLibraryPhotoFile(int32_t photoId, const char* root, int32_t album, const char* type, const char* type2,
                          int32_t album2, int32_t photoId2, bool copy, bool isContainer, CString* error)
{
    if (!type2 || !*type2)
        type2 = type;
    // Decided by the source type and used for both paths, because the transfer does not convert
    // the content: photo 12 going from type "A" to "G" stays a ".vlw" file.
    const bool container = std::strcmp(type, "A") == 0 || std::strcmp(type, "C") == 0 ||
                           (std::strcmp(type, "W") == 0 && isContainer);
    if (!PrepareTarget(root, type2, album2, error))
        return false;
    // The path temporaries live until the whole call has returned, so the pointers made from them
    // stay valid throughout.
    return TransferStoreFiles(StorePhotoFile(root, type, album, photoId, !container),
                              StorePhotoThumb(root, type, album, photoId),
                              StorePhotoFile(root, type2, album2, photoId2, !container),
                              StorePhotoThumb(root, type2, album2, photoId2), copy, error);
}

bool MoveLibraryVideoFile(int32_t videoId, const char* root, int32_t album, const char* type, const char* type2,
                          int32_t album2, int32_t videoId2, bool copy, const char* exName, CString* error)
{
    if (!type2 || !*type2)
        type2 = type;
    // Must come before the transfer, which creates no folders itself.
    if (!PrepareTarget(root, type2, album2, error))
        return false;
    return TransferStoreFiles(StoreVideoFile(root, type, album, videoId, exName),
                              StoreVideoThumb(root, type, album, videoId, exName),
                              StoreVideoFile(root, type2, album2, videoId2, exName),
                              StoreVideoThumb(root, type2, album2, videoId2, exName), copy, error);
}
