// JPEG files as cameras write them: an EXIF block with the date taken, the
// orientation and an embedded JPEG thumbnail of the photo, made in memory
// from pictures the test draws.
#pragma once

#include "image/PixImage.h"

#include <string>
#include <vector>

struct ExifJpegParts {
    int orientation = 0;  // 1 to 8; 0 writes no orientation tag
    const char* dateTaken = nullptr;  // "YYYY:MM:DD hh:mm:ss"; null for none
    // Embedded as the EXIF thumbnail (JPEG, quality 90); null for none.
    CPixImage* thumbnail = nullptr;
    // Replaces the thumbnail's bytes when not empty (a broken one).
    std::vector<unsigned char> thumbnailBytes;
};

// The JPEG bytes of `photo` (quality 90) with an EXIF block of `parts`
// right after the start marker; empty when the block would not fit in its
// segment (64 KB).
std::vector<unsigned char> JpegWithExif(CPixImage& photo, const ExifJpegParts& parts);

// A W x H picture whose colours run across it (red with x, green with y)
// and darken towards one corner, so that a picture turned, mirrored or cut
// to another shape is told apart from it.
CPixImage GradientPicture(int W, int H);

// "" when two thumbnail files look the same: equal sizes, the same rows and
// columns of white canvas around the picture, and colours within
// `meanLimit` of each other on average; else what differs.
std::string CompareThumbnailFiles(const std::string& a, const std::string& b, double meanLimit);
