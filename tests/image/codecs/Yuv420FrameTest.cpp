#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/codecs/Yuv420Frame.h"

namespace {
// The matrices' own definitions in floating point.
uint32_t Reference(int y, int u, int v, YuvMatrix matrix)
{
    const double kr = matrix == YuvMatrix::kBt709 ? 0.2126 : 0.299, kb = matrix == YuvMatrix::kBt709 ? 0.0722 : 0.114;
    const double kg = 1.0 - kr - kb;
    const double luma = (y - 16) * 255.0 / 219.0, cb = (u - 128) * 255.0 / 224.0, cr = (v - 128) * 255.0 / 224.0;
    const double r = luma + 2.0 * (1.0 - kr) * cr;
    const double b = luma + 2.0 * (1.0 - kb) * cb;
    const double g = luma - (2.0 * kb * (1.0 - kb) * cb + 2.0 * kr * (1.0 - kr) * cr) / kg;
    auto clamp = [](double c) { return static_cast<uint32_t>(std::lround(c < 0 ? 0 : c > 255 ? 255 : c)); };
    return 0xFF000000u | (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

int Difference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}
}  // namespace

// Every pixel within one step of the matrices' exact values, over the whole range the samples can take (also past
// the studio range, where the channels clip); black, white and the primaries exactly where they should be.
TEST(Yuv420Frame, PixelsFollowTheirMatrix)
{
    for (YuvMatrix matrix : {YuvMatrix::kBt601, YuvMatrix::kBt709})
        for (int y = 0; y < 256; y += 3)
            for (int u = 0; u < 256; u += 5)
                for (int v = 0; v < 256; v += 5) {
                    const uint32_t seen =
                        YuvPixelToBgra(static_cast<uint8_t>(y), static_cast<uint8_t>(u), static_cast<uint8_t>(v), matrix);
                    ASSERT_LE(Difference(Reference(y, u, v, matrix), seen), 1)
                        << "y " << y << " u " << u << " v " << v << " matrix " << static_cast<int>(matrix);
                }
    struct Case {
        uint8_t y, u, v;
        YuvMatrix matrix;
        uint32_t bgra;
    };
    const Case cases[] = {
        {16, 128, 128, YuvMatrix::kBt601, 0xFF000000u}, {235, 128, 128, YuvMatrix::kBt601, 0xFFFFFFFFu},
        {235, 128, 128, YuvMatrix::kBt709, 0xFFFFFFFFu}, {0, 128, 128, YuvMatrix::kBt601, 0xFF000000u},
        {255, 128, 128, YuvMatrix::kBt601, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bgra, YuvPixelToBgra(c.y, c.u, c.v, c.matrix)) << int(c.y) << " " << int(c.u) << " " << int(c.v);
    // The primaries of each matrix land on pure red, green and blue.
    EXPECT_LE(Difference(0xFFFF0000u, YuvPixelToBgra(81, 90, 240, YuvMatrix::kBt601)), 2);
    EXPECT_LE(Difference(0xFF00FF00u, YuvPixelToBgra(145, 54, 34, YuvMatrix::kBt601)), 2);
    EXPECT_LE(Difference(0xFF0000FFu, YuvPixelToBgra(41, 240, 110, YuvMatrix::kBt601)), 2);
    EXPECT_LE(Difference(0xFFFF0000u, YuvPixelToBgra(63, 102, 240, YuvMatrix::kBt709)), 2);
    EXPECT_LE(Difference(0xFF00FF00u, YuvPixelToBgra(173, 42, 26, YuvMatrix::kBt709)), 2);
    EXPECT_LE(Difference(0xFF0000FFu, YuvPixelToBgra(32, 240, 118, YuvMatrix::kBt709)), 2);
    EXPECT_EQ(YuvMatrix::kBt601, DefaultYuvMatrix(576));
    EXPECT_EQ(YuvMatrix::kBt709, DefaultYuvMatrix(720));
}

// Whole pictures: each pixel takes its own luma and the chroma of its 2x2 block, whatever the size (runs of sixteen
// pixels and the rest of a row, odd widths and heights), the planes' row padding and the output's stride.
TEST(Yuv420Frame, PicturesTakeEachBlocksChroma)
{
    struct Size {
        int32_t width, height;
    };
    const Size sizes[] = {{1, 1}, {16, 2}, {17, 3}, {33, 5}, {64, 48}, {250, 7}};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (const Size& size : sizes)
        for (YuvMatrix matrix : {YuvMatrix::kBt601, YuvMatrix::kBt709}) {
            const size_t yStride = static_cast<size_t>(size.width) + 5;
            const size_t chromaWidth = static_cast<size_t>(size.width + 1) / 2, chromaStride = chromaWidth + 3;
            const size_t chromaRows = static_cast<size_t>(size.height + 1) / 2;
            std::vector<uint8_t> y(yStride * size.height), u(chromaStride * chromaRows), v(chromaStride * chromaRows);
            for (uint8_t& b : y)
                b = next();
            for (uint8_t& b : u)
                b = next();
            for (uint8_t& b : v)
                b = next();
            const size_t outStride = static_cast<size_t>(size.width) + 2;
            std::vector<uint32_t> out(outStride * size.height, 0x12345678u);
            Yuv420Planes planes;
            planes.y = y.data();
            planes.u = u.data();
            planes.v = v.data();
            planes.yStride = yStride;
            planes.chromaStride = chromaStride;
            Yuv420ToBgra(planes, size.width, size.height, matrix, out.data(), outStride);
            for (int32_t row = 0; row < size.height; ++row) {
                for (int32_t x = 0; x < size.width; ++x) {
                    const size_t chroma = chromaStride * (row / 2) + x / 2;
                    ASSERT_EQ(YuvPixelToBgra(y[yStride * row + x], u[chroma], v[chroma], matrix),
                              out[outStride * row + x])
                        << size.width << "x" << size.height << " at " << x << "," << row;
                }
                // The output's padding is left alone.
                EXPECT_EQ(0x12345678u, out[outStride * row + size.width]);
                EXPECT_EQ(0x12345678u, out[outStride * row + size.width + 1]);
            }
        }
}
