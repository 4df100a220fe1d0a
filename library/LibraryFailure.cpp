/*
 * Turns a failed SQLite call into text for the user and tells a damaged library apart from other
 * failures. Both checks look at the primary result code alone, so every extended variant of a code
 * gets the same answer. The caller passes in the path to be named, which may come from
 * LibraryFilePath.
 */
#include "library/LibraryFailure.h"

#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "library/AlbumDB.h"

namespace {

// SQLite's primary result codes the user can do something about.
enum {
    kPerm = 3,
    kBusy = 5,
    kLocked = 6,
    kReadOnly = 8,
    kIoErr = 10,
    kCorrupt = 11,
    kFull = 13,
    kCantOpen = 14,
    kNotADb = 26,
};

}  // namespace

CString LibraryFilePath()
{
    const CString folder = g_pAlbumDB ? g_pAlbumDB->GetDataFolder() : GetDataBasePath();
    return JoinPath(folder, CAlbumDB::kDatabaseFileName);
}

bool IsDamagedLibraryFailure(const CSQLiteException& error)
{
    // The mask drops the extended part: 267 (SQLITE_CORRUPT_VTAB) & 0xFF is 11, which is kCorrupt.
    const int code = error.GetErrorCode() & 0xFF;
    return code == kCorrupt || code == kNotADb;
}

CString DescribeLibraryFailure(const CSQLiteException& error, const CString& libraryFile)
{
    // A null pointer must not reach %s, so a missing message becomes empty text and the wording
    // ends after the blank line.
    const char* detail = error.GetErrorMessage() ? error.GetErrorMessage() : "";
    const char* reason = nullptr;
    // Extended codes carry the primary code in their low byte.
    switch (error.GetErrorCode() & 0xFF) {
    case kBusy:
    case kLocked:
        reason = "is in use by another program, so the last action could not be completed.\n"
                 "Close the other program, then try again.";
        break;
    case kCorrupt:
    case kNotADb:
        reason = "is damaged and cannot be read. The file has been left as it is;\n"
                 "restore it from a backup copy, or move it away to start a new library.";
        break;
    case kFull:
        reason = "cannot be written because the disk is full.\nFree some space, then try again.";
        break;
    case kPerm:
    case kReadOnly:
    case kIoErr:
    case kCantOpen:
        reason = "cannot be read or written.\nCheck that the file and its folder are accessible, then try again.";
        break;
    // Gives reason a value for codes not listed above, since Format below needs a string there.
    default:
        reason = "reported an error, so the last action could not be completed.";
        break;
    }
    CString text;
    text.Format("The photo library \"%s\" %s\n\n%s", static_cast<const char*>(libraryFile), reason, detail);
    return text;
}
