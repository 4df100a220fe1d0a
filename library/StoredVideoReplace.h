// The stored video of an album replaced by a new clip, which may be of
// another container than the one it replaces (an edited or compressed clip
// written as AVI): file name, ExName and thumbnail follow the new clip, so
// that what the name says is what the file holds.
#pragma once

#include <cstdint>

#include "framework/CString.h"

class CAlbumDB;

// Moves the whole clip `newFile` to the place of the stored video at
// `storedPath` (<album folder>\<uid>.<ext>) under `newFile`'s own extension,
// with `newThumb` (may be null: the thumbnail is not replaced) as its
// thumbnail (<album folder>\TH\ and the clip's file name), and records that
// extension and `fileSize` in the video's row: all of it, or nothing. When
// the extension changed, the old file and its thumbnail are removed.
// Returns the video's path now; empty when the clip could not be put there
// or recorded: the stored video, its thumbnail and its row then stay as
// they were. `newFile` and `newThumb` are gone afterwards either way.
CString ReplaceStoredVideo(CAlbumDB& db, int32_t videoUID, const char* storedPath, const char* newFile,
                           const char* newThumb, int32_t fileSize);
// The stored video's thumbnail: <album folder>\TH\ and the video's file name.
CString StoredVideoThumb(const char* storedPath);
