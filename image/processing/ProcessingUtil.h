// Small helpers shared by the image operations; internal to
// image/processing.
#pragma once

#include "image/PixImage.h"

#include <cstdint>

namespace pixproc {

inline BYTE ClampByte(int64_t v) { return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

inline BYTE ClampByteF(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<BYTE>(v);
}

// The grey level the library uses everywhere (weights sum to 1024).
inline BYTE GrayOf(BYTE b, BYTE g, BYTE r) { return static_cast<BYTE>((117 * b + 601 * g + 306 * r) >> 10); }
inline BYTE GrayOf(const RGBQUAD& c) { return GrayOf(c.rgbBlue, c.rgbGreen, c.rgbRed); }

// The area an operation walks: the selection's bounding box, or the whole
// picture when there is no selection. Clamped to the picture.
struct WorkArea {
    int32_t xmin, xmax, ymin, ymax;  // xmax and ymax excluded
};
inline WorkArea AreaOf(const CPixImage& img)
{
    WorkArea a = {0, static_cast<int32_t>(img.GetWidth()), 0, static_cast<int32_t>(img.GetHeight())};
    if (img.SelectionIsValid()) {
        RECT box;
        img.SelectionGetBox(box);
        if (box.left > a.xmin) a.xmin = box.left;
        if (box.right < a.xmax) a.xmax = box.right;
        if (box.bottom > a.ymin) a.ymin = box.bottom;
        if (box.top < a.ymax) a.ymax = box.top;
    }
    return a;
}

// A 15-bit pseudo-random generator of our own: the C library's rand has a
// different range and sequence on each platform, and noise must come out
// the same under Windows and Linux.
int32_t Random15();
void SeedRandom15(uint32_t seed);

// Progress of row y out of n, 0..100, without 32-bit overflow.
inline int32_t Percent(int64_t y, int64_t n) { return n > 0 ? static_cast<int32_t>(100 * y / n) : 0; }

}  // namespace pixproc
