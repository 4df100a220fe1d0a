// Filing a photo the web service has taken from an album upload: a copy of
// the local photo in the web album, carrying the service's id and stamp.
#pragma once

#include <cstdint>

#include "framework/CString.h"

class CAlbumDB;

// Files the local photo (of sourceAlbum) as a copy in the web album: the
// row (with the service's id and stamp, at place `order`), its keywords and
// persons, the cover when asked, the album's count, and the picture with its
// thumbnail; all of it or nothing. False with `error` set when the files
// could not be copied (the rows go back); database failures throw
// CSQLiteException, and then no file is left either.
bool FileWebPhotoCopy(CAlbumDB& db, int32_t photo, int32_t sourceAlbum, int32_t webAlbum, int32_t serviceId,
                      int32_t order, const char* stamp, bool cover, CString* error);
