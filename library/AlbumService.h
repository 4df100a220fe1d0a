// CAlbumService: what the library's records and the album upload need of
// the album web service, over one open request. The web client implements
// it; the program hands it to the records, so the library never depends on
// the web client.
#pragma once

#include <cstdint>

#include "framework/CString.h"

class CAlbumDB;
class CAlbumRecord;

class CAlbumService {
public:
    virtual ~CAlbumService() = default;
    // Creates the category on the service; its service id, 0 or less when
    // the service refused or could not be reached (the service reports).
    virtual int32_t AddCategory(const char* name, const char* notes) = 0;
    // Adds the album (its service id 0) or updates it under its category's
    // service id. True with the service's id of an added album and the
    // service's update stamp; false when the service refused or could not
    // be reached (the service reports).
    virtual bool SynchAlbum(const CAlbumRecord& /*album*/, int32_t* /*serviceId*/, CString* /*updateStamp*/)
    {
        return false;
    }
    // Sends the photo's picture into the web album of that service id; the
    // photo's service id (above 0) with its update stamp, else 0 or less
    // (the service reports). tempPath: the re-encoded picture that was
    // sent, for the caller to delete.
    virtual int32_t UploadPhoto(int32_t /*albumServiceId*/, int32_t /*photoUID*/, CAlbumDB* /*db*/,
                                CString* /*updateStamp*/, CString* /*tempPath*/)
    {
        return 0;
    }
};
