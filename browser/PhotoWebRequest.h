// CPhotoWebRequest: one open request to the album web service, as the
// photo view's uploads use it. The program makes it over its web session
// (the album browser never talks to the web client itself); tests make it
// over a session of their own. Every call reports its own failures to the
// user, as the web client does.
#pragma once

#include <cstdint>

#include "library/AlbumService.h"
#include "framework/CString.h"

class CAlbumRecord;

class CPhotoWebRequest : public CAlbumService {
public:
    // Creates the new web album on the service under its category's
    // service id; true with the album's service id and update stamp stored
    // in the record.
    virtual bool AddAlbum(CAlbumRecord& album) = 0;
    // Sends the photo into the web album of that service id: the photo's
    // new service id (above 0) with the service's update stamp, else 0 or
    // less. tempPath: the upload file written on the way, for the caller to
    // delete.
    virtual int32_t UploadPhoto(int32_t albumServiceId, int32_t photoUID, CString* updateStamp,
                                CString* tempPath) = 0;
    // Asks the service whether a video of that service id (text, empty for
    // none) and size (decimal text) may be sent. False when no reply came
    // (nothing shown); else true with the reply's Status and Error (a
    // refused session, Error "NotLoggedIn", has ended the session).
    virtual bool CheckVideo(const char* serviceId, const char* size, CString* status, CString* error) = 0;
    // Sends the frame picture and the Flash video of the library's video;
    // 1 when the service took it (its ids are stored), else 0 or less.
    virtual int UploadVideo(int32_t videoUID, const char* jpgPath, const char* flvPath) = 0;
};
