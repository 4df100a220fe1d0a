// The image operations the library and the helpers call.
#include "image/PixImage.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Red wraps at 256, but since 7 is odd it differs for any two columns less than 256 apart; green
// does the same for rows with 11. A pixel moved to the wrong place therefore shows.
RGBQUAD Pattern(int x, int y) { return Quad(static_cast<BYTE>(x * 7 + 1), static_cast<BYTE>(y * 11 + 2), static_cast<BYTE>((x ^ y) & 0xFF)); }

// A W x H image at the given depth with a distinct value per pixel and an
// alpha plane.
CPixImage Patterned(int W, int H, int bpp)
{
    CPixImage img(static_cast<uint32_t>(W), static_cast<uint32_t>(H), static_cast<uint32_t>(bpp));
    // Below 24 bits the pixels are palette indices, so the palette is set before they are written.
    if (bpp < 24)
        img.SetGrayPalette();
    img.AlphaCreate();
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            if (bpp == 24)
                img.SetPixelColor(x, y, Pattern(x, y));
            else
                img.SetPixelIndex(x, y, static_cast<BYTE>((x * 3 + y * 5) % (1 << bpp)));
            // Indices repeat quickly at low depths: at 1 bit the picture is just a chequerboard.
            // Alpha varies in its own way, so it helps to tell such pixels apart.
            img.AlphaSet(x, y, static_cast<BYTE>((x + 2 * y) & 0xFF));
        }
    }
    return img;
}

// The depth is taken from the first image alone, so both must have the same one. Indexed pixels
// are compared by index, not by palette colour.
bool SamePixel(const CPixImage& a, int ax, int ay, const CPixImage& b, int bx, int by)
{
    if (a.GetBpp() == 24)
        return SameColour(a.GetPixelColor(ax, ay), b.GetPixelColor(bx, by)) && a.AlphaGet(ax, ay) == b.AlphaGet(bx, by);
    return a.GetPixelIndex(ax, ay) == b.GetPixelIndex(bx, by) && a.AlphaGet(ax, ay) == b.AlphaGet(bx, by);
}

}  // namespace

// Turns, flips and mirrors against an independent mapping, at every depth,
// alpha included; a left then a right turn gives the original back.
TEST(Geometry, RightAnglesFlipMirrorAtEveryDepth)
{
    // Neither side is a multiple of 8, so at 1 bit both the source rows and the turned rows end in
    // a partly used byte (67 = 8 * 8 + 3, 131 = 16 * 8 + 3). Unequal sides also expose swapped
    // width and height.
    const int W = 67, H = 131;
    for (int bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(bpp);
        CPixImage src = Patterned(W, H, bpp);
        CPixImage left, right;
        ASSERT_TRUE(src.RotateLeft(&left));
        ASSERT_TRUE(src.RotateRight(&right));
        ASSERT_EQ(left.GetWidth(), static_cast<uint32_t>(H));
        ASSERT_EQ(left.GetHeight(), static_cast<uint32_t>(W));
        int bad = 0;
        for (int y = 0; y < W; y++) {
            for (int x = 0; x < H; x++) {
                // Row 0 is the bottom one. Turned left, the corner (0, 0) comes from source (0,
                // 130), the old top left; turned right, it comes from (66, 0), the old bottom
                // right.
                bad += !SamePixel(left, x, y, src, y, H - 1 - x);
                bad += !SamePixel(right, x, y, src, W - 1 - y, x);
            }
        }
        EXPECT_EQ(bad, 0);

        CPixImage back(left);
        ASSERT_TRUE(back.RotateRight());
        // Compares whole stored rows, so the padding after the last pixel has to match too. Alpha,
        // compared next, has one byte a pixel and no padding.
        EXPECT_EQ(0, memcmp(back.GetBits(0), src.GetBits(0), src.GetEffWidth() * H));
        EXPECT_EQ(0, memcmp(back.AlphaGetPointer(), src.AlphaGetPointer(), static_cast<size_t>(W) * H));

        CPixImage flipped(src), mirrored(src);
        ASSERT_TRUE(flipped.Flip());
        ASSERT_TRUE(mirrored.Mirror());
        bad = 0;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                bad += !SamePixel(flipped, x, y, src, x, H - 1 - y);
                bad += !SamePixel(mirrored, x, y, src, W - 1 - x, y);
            }
        }
        EXPECT_EQ(bad, 0);
    }
    // An image without pixels is refused, not treated as a trivial success.
    CPixImage empty;
    EXPECT_FALSE(empty.Flip());
    EXPECT_FALSE(empty.RotateLeft());
}

TEST(Geometry, ThumbnailTable)
{
    const RGBQUAD white = Quad(255, 255, 255);
    // Pictures are shrunk to fit but never enlarged, then centred with the odd pixel rounded down:
    // 4000 x 3000 becomes 100 x 75 with (100 - 75) / 2 = 12 rows below it, while 60 x 40 keeps its
    // size at (20, 30).
    struct Case {
        int w, h;
        int left, bottom, pw, ph;  // where the picture lands in the 100 x 100 frame
    } cases[] = {
        {400, 200, 0, 25, 100, 50},
        {60, 40, 20, 30, 60, 40},
        {50, 20, 25, 40, 50, 20},
        {4000, 3000, 0, 12, 100, 75},
        {3000, 4000, 12, 0, 75, 100},
        {100, 100, 0, 0, 100, 100},
        {10000, 3, 0, 49, 100, 1},  // a side of 0.03 pixel keeps one row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        CPixImage img(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), 24);
        img.Clear(0);  // black picture
        CPixImage thumb;
        ASSERT_TRUE(img.Thumbnail(100, 100, white, &thumb));
        ASSERT_EQ(thumb.GetWidth(), 100u);
        ASSERT_EQ(thumb.GetHeight(), 100u);
        int wrong = 0;
        for (int y = 0; y < 100; y++) {
            for (int x = 0; x < 100; x++) {
                bool inside = x >= c.left && x < c.left + c.pw && y >= c.bottom && y < c.bottom + c.ph;
                RGBQUAD p = thumb.GetPixelColor(x, y);
                // The picture is black and the frame white, so red alone is enough inside;
                // outside, the whole colour must match.
                wrong += inside ? (p.rgbRed != 0) : !SameColour(p, white);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(img.GetWidth(), static_cast<uint32_t>(c.w));  // the source is unchanged
    }
}

// A big uniform picture must stay uniform when box-shrunk: with 32-bit
// sums a cell of thousands of source pixels wrapped.
TEST(Geometry, BoxShrinkOfLargeUniformPicture)
{
    for (BYTE v : {BYTE(255), BYTE(128), BYTE(1)}) {
        // Each target pixel averages a cell of 100 x 100 = 10000 source pixels, enough to expose a
        // sum that is too narrow.
        CPixImage img(10000, 2000, 24);
        img.Clear(v);
        ASSERT_TRUE(img.Resample(100, 20, 0));
        int wrong = 0;
        // Walks raw row bytes: 100 pixels of 3 bytes make 300. A rounding error of one is allowed.
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 300; x++)
                wrong += std::abs(img.GetBits(static_cast<uint32_t>(y))[x] - v) > 1;
        EXPECT_EQ(wrong, 0) << int(v);
    }
}

TEST(Geometry, ResampleModes)
{
    CPixImage img(40, 30, 24);
    // With a single colour any correct weighting gives that colour back, so one expectation serves
    // all modes.
    Fill24(img, [](int x, int y) { return Quad(200, 100, 50); });
    for (int mode : {0, 1, 2}) {
        CPixImage out;
        ASSERT_TRUE(img.Resample(17, 9, mode, &out));
        EXPECT_EQ(out.GetWidth(), 17u);
        RGBQUAD c = out.GetPixelColor(8, 4);
        EXPECT_NEAR(c.rgbRed, 200, 1) << mode;
        EXPECT_NEAR(c.rgbBlue, 50, 1) << mode;
        ASSERT_TRUE(img.Resample(80, 70, mode, &out));
        // The far corner of the enlarged picture, where a filter reaches past the edge of the
        // source.
        EXPECT_NEAR(out.GetPixelColor(79, 69).rgbGreen, 100, 1) << mode;
    }
    EXPECT_FALSE(img.Resample(0, 5));
    CPixImage same;
    // Asking for the present size still has to fill the destination.
    EXPECT_TRUE(img.Resample(40, 30, 1, &same));
    EXPECT_EQ(same.GetWidth(), 40u);
}

TEST(Geometry, ExpandMargins)
{
    CPixImage img(2, 2, 8);
    img.SetGrayPalette();
    img.Clear(10);
    CPixImage out;
    EXPECT_FALSE(img.Expand(-1, 0, 0, 0, Quad(0, 0, 0), &out));
    // The margins are left, top, right and bottom: 1 + 2 + 3 = 6 wide and 2 + 2 + 4 = 8 high. The
    // picture covers columns 1 to 2 and rows 4 to 5, so (2, 5) is its last pixel and (3, 6) is
    // already margin.
    ASSERT_TRUE(img.Expand(1, 2, 3, 4, Quad(200, 200, 200), &out));
    EXPECT_EQ(out.GetWidth(), 6u);
    EXPECT_EQ(out.GetHeight(), 8u);
    EXPECT_EQ(out.GetPixelIndex(1, 4), 10);  // picture starts above the lower margin
    EXPECT_EQ(out.GetPixelIndex(0, 0), 200);
    EXPECT_EQ(out.GetPixelIndex(2, 5), 10);
    EXPECT_EQ(out.GetPixelIndex(3, 6), 200);
}

TEST(Colour, GrayScaleAndNegative)
{
    CPixImage img(3, 1, 24);
    img.SetPixelColor(0, 0, Quad(255, 0, 0));
    img.SetPixelColor(1, 0, Quad(0, 255, 0));
    img.SetPixelColor(2, 0, Quad(0, 0, 255));
    // Copied before GrayScale, which changes the image in place and would leave no colours to
    // negate.
    CPixImage neg(img);
    ASSERT_TRUE(img.GrayScale());
    EXPECT_EQ(img.GetBpp(), 8);
    EXPECT_TRUE(img.IsGrayScale());
    // The weights 306, 601 and 117 add up to 1024, so the shift by 10 keeps white at 255. Pure red
    // gives 78030 >> 10 = 76, green 149 and blue 29.
    EXPECT_EQ(img.GetPixelIndex(0, 0), (306 * 255) >> 10);
    EXPECT_EQ(img.GetPixelIndex(1, 0), (601 * 255) >> 10);
    EXPECT_EQ(img.GetPixelIndex(2, 0), (117 * 255) >> 10);

    ASSERT_TRUE(neg.Negative());
    EXPECT_TRUE(SameColour(neg.GetPixelColor(0, 0), Quad(0, 255, 255)));

    // Indexed: keep depth and indices, grey palette.
    CPixImage four(2, 1, 4);
    four.SetPaletteColor(1, 255, 0, 0);
    four.SetPixelIndex(0, 0, 1);
    ASSERT_TRUE(four.GrayScale());
    EXPECT_EQ(four.GetBpp(), 4);
    EXPECT_EQ(four.GetPixelIndex(0, 0), 1);
    // For an indexed image the conversion happens in the palette: entry 1 turns from red to grey
    // 76 while the pixel still says 1.
    EXPECT_EQ(four.GetPaletteColor(1).rgbGreen, (306 * 255) >> 10);

    CPixImage grey(2, 1, 8);
    grey.SetGrayPalette();
    grey.SetPixelIndex(0, 0, 10);
    ASSERT_TRUE(grey.Negative());
    EXPECT_EQ(grey.GetPixelIndex(0, 0), 245);
    CPixImage empty;
    EXPECT_FALSE(empty.GrayScale());
    EXPECT_FALSE(empty.Negative());
}

TEST(Colour, IncreaseBpp)
{
    CPixImage grey(3, 2, 8);
    grey.SetGrayPalette();
    grey.SetPixelIndex(2, 1, 77);
    // The present depth counts as success; a lower one is refused, as the call on the 24-bit
    // result below shows again.
    EXPECT_TRUE(grey.IncreaseBpp(8));
    EXPECT_FALSE(grey.IncreaseBpp(4));
    ASSERT_TRUE(grey.IncreaseBpp(24));
    EXPECT_EQ(grey.GetBpp(), 24);
    EXPECT_TRUE(SameColour(grey.GetPixelColor(2, 1), Quad(77, 77, 77)));
    EXPECT_FALSE(grey.IncreaseBpp(8));

    // Nine pixels wide, so pixel 8 is in the second byte of the 1-bit row. Its index and its
    // palette entry must both survive.
    CPixImage one(9, 1, 1);
    one.SetPaletteColor(1, 10, 20, 30);
    one.SetPixelIndex(8, 0, 1);
    ASSERT_TRUE(one.IncreaseBpp(4));
    EXPECT_EQ(one.GetPixelIndex(8, 0), 1);
    EXPECT_EQ(one.GetPaletteColor(1).rgbBlue, 30);
}

TEST(Blend, MixOperations)
{
    CPixImage dst(4, 4, 24), src(2, 2, 24);
    dst.Clear(100);
    src.Clear(255);
    CPixImage added(dst);
    // The offset is subtracted to find the source pixel's place: -1 puts source (0, 0) on target
    // (1, 1), and the 2 x 2 source ends at (2, 2). 100 + 255 is held at 255 and does not wrap.
    added.Mix(src, CPixImage::MixAdd, -1, -1);
    // Source placed at (1, 1): covered pixels turn white, the rest stays.
    EXPECT_TRUE(SameColour(added.GetPixelColor(1, 1), Quad(255, 255, 255)));
    EXPECT_TRUE(SameColour(added.GetPixelColor(2, 2), Quad(255, 255, 255)));
    EXPECT_TRUE(SameColour(added.GetPixelColor(0, 0), Quad(100, 100, 100)));
    EXPECT_TRUE(SameColour(added.GetPixelColor(3, 3), Quad(100, 100, 100)));

    CPixImage keyed(dst);
    src.SetTransColor(Quad(0, 0, 0));
    keyed.Mix(src, CPixImage::MixSourceKey, 0, 0);
    // The source is white and the key black, so no source pixel matches the key, and the
    // destination is expected to keep its 100.
    EXPECT_TRUE(SameColour(keyed.GetPixelColor(0, 0), Quad(100, 100, 100)));

    CPixImage sub(dst);
    sub.Mix(src, CPixImage::MixSubtract, 0, 0);
    // 100 - 255 stops at 0.
    EXPECT_TRUE(SameColour(sub.GetPixelColor(0, 0), Quad(0, 0, 0)));
}

TEST(Sampling, InterpolationAndKernels)
{
    CPixImage white(8, 8, 24);
    white.Clear(255);
    for (auto m : {CPixImage::InterpolateBilinear, CPixImage::InterpolateBSpline, CPixImage::InterpolateBicubic,
                   CPixImage::InterpolateBlackman, CPixImage::InterpolateSinc, CPixImage::InterpolateLanczos,
                   CPixImage::InterpolateCatrom, CPixImage::InterpolateGaussian}) {
        RGBQUAD c = white.GetPixelColorInterpolated(3.3f, 4.6f, m, CPixImage::OverflowRepeat);
        EXPECT_NEAR(c.rgbRed, 255, 1) << m;  // weights normalised: no brightening or darkening
    }
    CPixImage grad(4, 1, 24);
    for (int x = 0; x < 4; x++)
        grad.SetPixelColor(x, 0, Quad(static_cast<BYTE>(x * 40), 0, 0));
    // A position left of the picture takes the edge pixel, whose red is 0; wrapping round would
    // have found column 3 with 120.
    EXPECT_EQ(grad.GetPixelColorInterpolated(-0.6f, 0.0f, CPixImage::InterpolateNearest, CPixImage::OverflowRepeat).rgbRed, 0);
    // Halfway between columns 1 and 2: (40 + 80) / 2 = 60.
    EXPECT_NEAR(grad.GetPixelColorInterpolated(1.5f, 0.0f, CPixImage::InterpolateBilinear, CPixImage::OverflowRepeat).rgbRed, 60, 1);
    RGBQUAD outside = grad.GetPixelColorInterpolated(100.0f, 100.0f, CPixImage::InterpolateBicubic, CPixImage::OverflowColour);
    EXPECT_TRUE(SameColour(outside, Quad(255, 255, 255)));
    // Not a number compares false with everything, so it needs its own check on top of range
    // tests; white is expected even in wrap mode.
    RGBQUAD nan = grad.GetPixelColorInterpolated(NAN, 0.0f, CPixImage::InterpolateBilinear, CPixImage::OverflowWrap);
    EXPECT_TRUE(SameColour(nan, Quad(255, 255, 255)));

    // At whole distances the B-spline weights are 1/6, 2/3 and 1/6, which add up to 1. The cubic
    // kernel has 1 at 0 and 0 at 1, so it leaves the samples themselves unchanged.
    EXPECT_NEAR(CPixImage::KernelBSpline(0), 0.6666667f, 1e-6);
    EXPECT_NEAR(CPixImage::KernelBSpline(1), 0.16666667f, 1e-6);
    EXPECT_FLOAT_EQ(CPixImage::KernelCubic(0), 1.0f);
    EXPECT_FLOAT_EQ(CPixImage::KernelCubic(1), 0.0f);
    EXPECT_NEAR(CPixImage::KernelBessel(0), 0.78539819f, 1e-6);
    EXPECT_NEAR(CPixImage::KernelBessel_Order1(1.0f), 0.44005059f, 1e-6);
}
