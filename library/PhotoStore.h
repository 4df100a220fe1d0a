// The photo store: where the library keeps each album's pictures, videos
// and thumbnails under the data folder, and the file primitives the
// library operations use on them.
//
//   type folder       <root>\<type>
//   album folder      <root>\<type>\<album>
//   thumbnail folder  <root>\<type>\<album>\TH
//   photo             <root>\<type>\<album>\<photo>.jpg (".vlw" for a container)
//   photo thumbnail   <root>\<type>\<album>\TH\<photo>.jpg
//   video             <root>\<type>\<album>\<video>.<ext>, thumbnail TH\<video>.<ext>
//
// The primitives report by their result and never throw.
#pragma once

#include <cstdint>

#include "framework/CString.h"

CString StoreTypeFolder(const char* root, const char* type);
CString StoreAlbumFolder(const char* root, const char* type, int32_t albumUID);
CString StoreThumbFolder(const char* root, const char* type, int32_t albumUID);
CString StorePhotoFile(const char* root, const char* type, int32_t albumUID, int32_t photoUID, bool isJpeg);
CString StorePhotoThumb(const char* root, const char* type, int32_t albumUID, int32_t photoUID);
// exName is the row's ExName without the dot; it is used in lower case.
CString StoreVideoFile(const char* root, const char* type, int32_t albumUID, int32_t videoUID, const char* exName);
CString StoreVideoThumb(const char* root, const char* type, int32_t albumUID, int32_t videoUID, const char* exName);
// The UID a stored file's name carries ("<uid>.jpg", ".vlw", ".avi", ...);
// 0 when it starts with no number.
int32_t StoreFileUid(const char* fileName);

// True when the file is gone afterwards (a missing file counts as gone).
bool RemoveStoreFile(const char* path);
// Whether RemoveStoreFile could take the file now: true when it is missing
// or nothing holds it open in a way that keeps it (nothing is removed).
bool StoreFileRemovable(const char* path);
// Removes the folder with everything in it; true when it is gone afterwards.
bool RemoveStoreFolder(const char* folder);
// Copies over an existing target; false when the copy failed.
bool CopyStoreFile(const char* from, const char* to);
// Moves, replacing an existing target; false when the source stays or the
// target was not written.
bool MoveStoreFile(const char* from, const char* to);

// Copies (copy set) or moves a stored item and its thumbnail, all or
// nothing: when a step fails, what was already done is undone and `error`
// (may be null) names the failure. A missing source file is a failure; a
// missing source thumbnail is skipped.
bool TransferStoreFiles(const char* fromFile, const char* fromThumb, const char* toFile, const char* toThumb,
                        bool copy, CString* error);

// Copies or moves a photo's file and thumbnail from (type, album, id) to
// (type2, album2, id2) under root, making the target folders; an empty
// type2 keeps the type. The photo file is ".vlw" for types A and C and for
// a W container, else ".jpg"; a video keeps "." + exName in lower case.
// False with `error` set when anything failed (what was done is undone).
bool MoveLibraryPhotoFile(int32_t photoId, const char* root, int32_t album, const char* type, const char* type2,
                          int32_t album2, int32_t photoId2, bool copy, bool isContainer, CString* error);
bool MoveLibraryVideoFile(int32_t videoId, const char* root, int32_t album, const char* type, const char* type2,
                          int32_t album2, int32_t videoId2, bool copy, const char* exName, CString* error);
