// Picture helpers of the program: the 100 x 100 JPEG thumbnails of the
// photo store, re-saving a JPEG at another quality, and fitting a picture
// into a box.
#pragma once

#include <cstdint>

class CPixImage;

// Thumbnail of `image` (fitted and centred on white in 100 x 100) saved as
// JPEG at the default quality; false when the thumbnail or the save fails.
bool MakeThumbnail(CPixImage* image, const char* path);

// The import's thumbnail path: reads the true size (and EXIF) from the
// header, decodes the photo at the smallest 1/2, 1/4 or 1/8 scale that still
// fills the thumbnail, and writes it with MakeThumbnail. width and height
// (may be null) receive the photo's full size.
bool MakeThumbnailFromJpegFile(const char* jpegPath, const char* thumbPath, int32_t* width, int32_t* height);
// The same for a JPEG held in memory (a downloaded photo); false also when
// the bytes are not a JPEG picture.
bool MakeThumbnailFromJpegData(const uint8_t* data, uint32_t size, const char* thumbPath, int32_t* width,
                               int32_t* height);

// The user's signature picture: loads a GIF, flattens it to 24 bits (unless
// it is grey) without its transparent colour and passes it once through
// JPEG at quality 90, so it looks as it will on the service. Returns a new
// image the caller owns, or null.
CPixImage* LoadGifAsJpeg(const char* path);

// Loads `source` as JPEG and saves it at `quality` (1-100) to `target`, or
// over the source when target is null or empty. Over the source the new file
// is written beside it first and replaces it only after a good save.
bool ResaveJpeg(const char* source, const char* target, int quality);

struct PixSize {
    int32_t cx;
    int32_t cy;
};

// The largest size of the image's shape that fits the box and does not
// exceed the image itself.
PixSize FitImageSize(const CPixImage* image, int32_t boxWidth, int32_t boxHeight);
