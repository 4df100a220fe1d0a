// The import's thumbnail of a camera photo. Cameras embed a small JPEG of
// the photo in its EXIF block (typically 160 x 120); where that is at least
// as large as the thumbnail's picture and of the photo's shape, the
// thumbnail is made from it instead of decoding megabytes of photo, and
// looks the same: neither is turned by the EXIF orientation, and the black
// bars a camera puts around a photo of another shape are cut off first.
#pragma once

#include <cstdint>

class CPixImage;
class CPixImageJPG;

// What the import keeps of a photo besides its thumbnail.
struct PhotoFacts {
    int32_t width = 0;  // the photo's full size
    int32_t height = 0;
    char dateTaken[20] = {0};  // the EXIF date-time text, empty when none
    bool fromEmbedded = false;  // the thumbnail came from the EXIF thumbnail
};

// The embedded EXIF thumbnail of `header` (a photo loaded at least as far
// as its header, which must outlive the call) brought to the size the
// thumbnail's picture of that photo has: cut to the photo's shape when it
// carries bars, then shrunk. False, with `out` untouched, when there is no
// embedded thumbnail, it cannot be decoded, it is smaller than that size or
// of another shape, or the photo is no larger than the thumbnail.
bool FitEmbeddedThumbnail(const CPixImageJPG& header, CPixImage* out);

// Writes the 100 x 100 thumbnail of the JPEG at `jpegPath` to `thumbPath`:
// from the embedded thumbnail when it fits and the photo's coded data is
// whole to its end (IsJpegDataWhole), else from a scaled decode of the
// photo (as
// MakeThumbnailFromJpegFile). False when the photo or the thumbnail file
// cannot be read or written. `facts` (may be null) receives what was read.
bool MakePhotoThumbnail(const char* jpegPath, const char* thumbPath, PhotoFacts* facts);
