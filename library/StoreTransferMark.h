// A transfer between the library and the web service (a full download, an
// album upload) writes rows and store files in many steps. A mark file in
// the data folder says one is under way; when the program finds it at the
// next start, the transfer was cut off (a kill, a power cut) and the
// library is settled as a stopped transfer would have left it.
#pragma once

#include <cstdint>

#include "framework/CString.h"

class CAlbumDB;

class CStoreTransferMark {
public:
    // Writes the mark for the type's transfer; tempFolder (may be null)
    // names a store folder of another type where the transfer makes
    // temporary copies beside the pictures ("<uid>.jpg.jpg").
    CStoreTransferMark(CAlbumDB& db, const char* type, const char* tempFolder = nullptr);
    // Removes it: the transfer has left the library consistent.
    ~CStoreTransferMark();

    // Notes in the mark, at once, that the service has taken the local
    // photo of sourceAlbum for the web album under serviceId (with its
    // stamp), before the copy is filed. A transfer cut off before the copy
    // was filed has it filed at the next start instead of sent again.
    void RecordSentPhoto(int32_t photo, int32_t sourceAlbum, int32_t webAlbum, int32_t serviceId,
                         const char* stamp);

private:
    CStoreTransferMark(const CStoreTransferMark&) = delete;
    CStoreTransferMark& operator=(const CStoreTransferMark&) = delete;

    CString m_path;
};

// For each mark found: photo rows whose picture never arrived go, the
// synchronisation marks are cleared (a cut-off download removes nothing the
// service may still have), the type's albums are recounted and their covers
// set, photos the service took but whose copies were never filed are filed
// (when the local photo and the web album are still there), and files of
// the type's store that no row owns (a half-moved
// picture, a thumbnail made before its row) are removed, and the temporary
// copies in the folder the mark names; then the mark.
// False when the library could not be settled: the mark stays for the next
// start.
bool RecoverInterruptedTransfers(CAlbumDB& db);
