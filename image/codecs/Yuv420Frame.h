// Planar 4:2:0 video pictures (a full-size luma plane and two chroma planes
// of half the width and half the height, as video decoders deliver them:
// I420 and YV12 differ only in the order of the chroma planes) turned into
// 32-bit BGRA pixels, opaque.
//
// The samples are the studio range of video (luma 16-235, chroma 16-240
// around 128); the matrix is the one of the picture's kind (standard
// definition pictures BT.601, high definition ones BT.709). Chroma is taken
// for each 2x2 block of pixels as it is stored.
#pragma once

#include <cstddef>
#include <cstdint>

enum class YuvMatrix { kBt601, kBt709 };

struct Yuv420Planes {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;  // Cb
    const uint8_t* v = nullptr;  // Cr
    size_t yStride = 0;          // bytes from one luma row to the next
    size_t chromaStride = 0;     // bytes from one chroma row to the next (both chroma planes)
};

// The matrix a picture of this height is coded with when it does not say:
// BT.709 above standard definition's 576 lines.
YuvMatrix DefaultYuvMatrix(int32_t height);

// Converts a width x height picture into `out`, rows top-down, `outStride`
// pixels apart. Odd sizes take the chroma of the block their last row or
// column starts.
void Yuv420ToBgra(const Yuv420Planes& planes, int32_t width, int32_t height, YuvMatrix matrix, uint32_t* out,
                  size_t outStride);

// The same for a single pixel: the value every pixel of the picture gets,
// whichever way the picture is converted.
uint32_t YuvPixelToBgra(uint8_t y, uint8_t u, uint8_t v, YuvMatrix matrix);
