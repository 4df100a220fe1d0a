// The forward half of baseline JPEG coding, done here rather than inside the
// JPEG library so that the quantiser is ours: the library rounds every
// coefficient to the nearest step, which spends bits on the many small
// coefficients of grain and noise that a dead zone sends to zero at almost
// no loss. The frame's colours become JFIF's Y, Cb and Cr planes (less 128,
// padded by repeating the last column and row), each 8x8 block is transformed as JPEG defines the DCT and
// divided by its table. Blocks come out in natural (row-major) order, as the
// library's coefficient arrays hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace JpegBlockTransform {

struct Planes {
    std::vector<float> y, cb, cr;
};

// Converts width x height BGR pixels (rows `stride` bytes apart, the first
// in memory the bottom one when bottomUp) to planes of paddedWidth x
// paddedHeight (multiples of 8, no smaller than the frame), rows
// paddedWidth floats apart. The planes' buffers are reused between frames.
void ToPlanes(const uint8_t* bits, size_t stride, int width, int height, bool bottomUp, int paddedWidth,
              int paddedHeight, Planes* planes);

// The DCT of the 8x8 samples at `at` (rows `stride` floats apart), scaled as
// JPEG's (the DC term eight times the block's mean).
void ForwardDct(const float* at, size_t stride, float out[64]);

// A table's steps made ready for many blocks: each coefficient is
// multiplied by its step's reciprocal, and its magnitude rounds up from
// `rounding` of a step: a half for the DC term (rounding to nearest), and
// acRounding for the others (below a half widens the zero bin and trims
// every level a little toward zero).
struct Quantizer {
    float reciprocal[64];
    float rounding[64];
};
void MakeQuantizer(const uint16_t table[64], float acRounding, Quantizer* quantizer);

// The levels of one block's coefficients (natural order).
void Quantize(const float coefficients[64], const Quantizer& quantizer, int16_t out[64]);

}  // namespace JpegBlockTransform
