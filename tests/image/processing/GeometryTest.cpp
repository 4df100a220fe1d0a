// Geometric transforms: turns, crops, resampling, thumbnails, distortions.
#include "image/PixImage.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

bool SamePixel(const CPixImage& a, int ax, int ay, const CPixImage& b, int bx, int by)
{
    bool same = a.GetBpp() == 24 ? SameColour(a.GetPixelColor(ax, ay), b.GetPixelColor(bx, by))
                                 : a.GetPixelIndex(ax, ay) == b.GetPixelIndex(bx, by);
    return same && a.AlphaGet(ax, ay) == b.AlphaGet(bx, by);
}

bool SamePicture(CPixImage& a, CPixImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return false;
    for (int y = 0; y < static_cast<int>(a.GetHeight()); y++)
        for (int x = 0; x < static_cast<int>(a.GetWidth()); x++)
            if (!SamePixel(a, x, y, b, x, y))
                return false;
    return true;
}

}  // namespace

// Every turn, flip and mirror at every depth, alpha included, against an
// independent mapping; the bit path of 1-bit pictures and the tiles meet
// odd sizes; a turn and its reverse give the original back.
TEST(Turns, EveryDepthAgainstMapping)
{
    const int W = 67, H = 131;
    for (int bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(bpp);
        CPixImage src = Patterned(W, H, bpp);
        CPixImage left, right, half;
        ASSERT_TRUE(src.RotateLeft(&left));
        ASSERT_TRUE(src.RotateRight(&right));
        ASSERT_TRUE(src.Rotate180(&half));
        ASSERT_EQ(right.GetWidth(), static_cast<uint32_t>(H));
        ASSERT_EQ(right.GetHeight(), static_cast<uint32_t>(W));
        ASSERT_EQ(half.GetWidth(), static_cast<uint32_t>(W));
        int bad = 0;
        for (int y = 0; y < W; y++) {
            for (int x = 0; x < H; x++) {
                bad += !SamePixel(left, x, y, src, y, H - 1 - x);
                bad += !SamePixel(right, x, y, src, W - 1 - y, x);
            }
        }
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                bad += !SamePixel(half, W - 1 - x, H - 1 - y, src, x, y);
        EXPECT_EQ(bad, 0);

        // The half turn of the image itself works in place; it must agree.
        CPixImage inPlace(src);
        ASSERT_TRUE(inPlace.Rotate180());
        EXPECT_TRUE(SamePicture(inPlace, half));

        CPixImage back(left);
        ASSERT_TRUE(back.RotateRight());
        EXPECT_TRUE(SamePicture(back, src));
        EXPECT_EQ(0, memcmp(back.GetBits(0), src.GetBits(0), src.GetEffWidth() * H));
        EXPECT_EQ(0, memcmp(back.AlphaGetPointer(), src.AlphaGetPointer(), static_cast<size_t>(W) * H));
        ASSERT_TRUE(half.Rotate180());
        EXPECT_TRUE(SamePicture(half, src));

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
    CPixImage empty;
    EXPECT_FALSE(empty.Rotate180());
    EXPECT_FALSE(empty.Rotate(10));
    EXPECT_FALSE(empty.Flip());
    EXPECT_FALSE(empty.RotateLeft());
}

// ImageMagick's turns, flips and negation are the same operations: the
// results must be equal byte for byte.
TEST(Turns, EqualToImageMagick)
{
    CPixImage src;
    ASSERT_TRUE(LoadPpm(ProcFixture("src.ppm"), src));
    struct Case {
        const char* file;
        bool (*op)(CPixImage&);
    } cases[] = {
        {"rot90.ppm", [](CPixImage& i) { return i.RotateRight(); }},
        {"rot270.ppm", [](CPixImage& i) { return i.RotateLeft(); }},
        {"rot180.ppm", [](CPixImage& i) { return i.Rotate180(); }},
        {"flip.ppm", [](CPixImage& i) { return i.Flip(); }},
        {"flop.ppm", [](CPixImage& i) { return i.Mirror(); }},
        {"negate.ppm", [](CPixImage& i) { return i.Negative(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CPixImage ours(src), theirs;
        ASSERT_TRUE(LoadPpm(ProcFixture(c.file), theirs));
        ASSERT_TRUE(c.op(ours));
        EXPECT_TRUE(SamePicture(ours, theirs));
    }
}

TEST(FreeRotation, RightAnglesAndIdentity)
{
    CPixImage src = Patterned(23, 17, 24);
    CPixImage right, turned, copied;
    ASSERT_TRUE(src.RotateRight(&right));
    ASSERT_TRUE(src.Rotate2(90, &turned, CPixImage::InterpolateBicubic, CPixImage::OverflowBackground, nullptr, true,
                            false));
    EXPECT_TRUE(SamePicture(turned, right));
    ASSERT_TRUE(src.Rotate2(0.01f, &copied));
    EXPECT_TRUE(SamePicture(copied, src));

    // The general path, without the shortcut, lands on the same pixels.
    CPixImage general;
    ASSERT_TRUE(src.Rotate2(90, &general, CPixImage::InterpolateNearest, CPixImage::OverflowRepeat, nullptr, false,
                            false));
    ASSERT_EQ(general.GetWidth(), right.GetWidth());
    ASSERT_EQ(general.GetHeight(), right.GetHeight());
    EXPECT_TRUE(SamePicture(general, right));

    // Nearest rotation by 0: one extra column and row on each side, the
    // picture shifted by one.
    CPixImage zero;
    ASSERT_TRUE(src.Rotate(0, &zero));
    EXPECT_EQ(zero.GetWidth(), 25u);
    EXPECT_EQ(zero.GetHeight(), 19u);
    EXPECT_TRUE(SamePixel(zero, 5, 7, src, 4, 6));

    for (float bad : {NAN, INFINITY, -INFINITY}) {
        EXPECT_FALSE(src.Rotate(bad));
        EXPECT_FALSE(src.Rotate2(bad));
        EXPECT_FALSE(src.CropRotatedRectangle(1, 1, 4, 4, bad));
    }
    EXPECT_EQ(src.GetWidth(), 23u);
}

TEST(Crop, Coordinates)
{
    CPixImage src = Patterned(100, 100, 24);
    CPixImage out;
    // top and bottom count from the top edge: the top 20 rows of the
    // picture are stored rows 80..99.
    ASSERT_TRUE(src.Crop(10, 0, 50, 20, &out));
    ASSERT_EQ(out.GetWidth(), 40u);
    ASSERT_EQ(out.GetHeight(), 20u);
    EXPECT_TRUE(SamePixel(out, 0, 0, src, 10, 80));
    EXPECT_TRUE(SamePixel(out, 39, 19, src, 49, 99));
    EXPECT_FALSE(src.Crop(5, 5, 5, 50, &out));
    // Reversed edges are swapped; the rectangle form is the same call.
    CPixImage swapped, rect;
    ASSERT_TRUE(src.Crop(50, 20, 10, 0, &swapped));
    RECT r = {10, 0, 50, 20};
    ASSERT_TRUE(src.Crop(r, &rect));
    EXPECT_TRUE(SamePicture(swapped, out));
    EXPECT_TRUE(SamePicture(rect, out));
    // Edges outside are clamped.
    ASSERT_TRUE(src.Crop(-10, -10, 500, 500, &out));
    EXPECT_EQ(out.GetWidth(), 100u);

    CPixImage four = Patterned(33, 9, 4);
    ASSERT_TRUE(four.Crop(3, 2, 30, 7, &out));
    EXPECT_TRUE(SamePixel(out, 0, 0, four, 3, 2));
    EXPECT_TRUE(SamePixel(out, 26, 4, four, 29, 6));

    // A tiny angle is a plain crop; a real one gives the asked size.
    CPixImage plain, turned;
    ASSERT_TRUE(src.CropRotatedRectangle(10, 10, 30, 20, 0.0001f, &plain));
    ASSERT_TRUE(src.Crop(10, 10, 40, 30, &out));
    EXPECT_TRUE(SamePicture(plain, out));
    ASSERT_TRUE(src.CropRotatedRectangle(40, 10, 30, 20, 0.3f, &turned));
    EXPECT_EQ(turned.GetWidth(), 30u);
    EXPECT_EQ(turned.GetHeight(), 20u);
    EXPECT_FALSE(src.CropRotatedRectangle(90, 10, 60, 20, 0.3f, &turned));  // reaches outside
}

TEST(Resample, QIShrinkAndResample2)
{
    CPixImage src(6, 4, 24);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++)
            src.SetPixelColor(x, y, Quad(static_cast<BYTE>(y * 20), static_cast<BYTE>(x * 10), 0));
    CPixImage out;
    EXPECT_FALSE(src.QIShrink(7, 4, &out));
    EXPECT_STREQ(src.GetLastError(), "QIShrink can't enlarge image");
    // Same width, half height: pairs of rows averaged, columns kept.
    ASSERT_TRUE(src.QIShrink(6, 2, &out));
    ASSERT_EQ(out.GetHeight(), 2u);
    EXPECT_EQ(out.GetPixelColor(0, 0).rgbRed, 10);   // rows 0 and 20
    EXPECT_EQ(out.GetPixelColor(0, 1).rgbRed, 50);   // rows 40 and 60
    EXPECT_EQ(out.GetPixelColor(5, 1).rgbGreen, 50);

    // A uniform picture stays uniform through every kernel, shrinking
    // (area averaging) and enlarging.
    CPixImage grey = Uniform(40, 30, Quad(90, 160, 220));
    for (int m = CPixImage::InterpolateNearest; m <= CPixImage::InterpolateCatrom; m++) {
        for (int size : {13, 97}) {
            SCOPED_TRACE(::testing::Message() << "method " << m << " size " << size);
            ASSERT_TRUE(grey.Resample2(size, size, static_cast<CPixImage::InterpolationMethod>(m),
                                       CPixImage::OverflowRepeat, &out));
            ASSERT_EQ(out.GetWidth(), static_cast<uint32_t>(size));
            for (int p : {0, size / 2, size - 1}) {
                RGBQUAD c = out.GetPixelColor(p, size - 1 - p);
                EXPECT_NEAR(c.rgbRed, 90, 1);
                EXPECT_NEAR(c.rgbBlue, 220, 1);
            }
        }
    }
    EXPECT_FALSE(grey.Resample2(0, 5));
    ASSERT_TRUE(grey.Resample2(40, 30, CPixImage::InterpolateBilinear, CPixImage::OverflowRepeat, &out));
    EXPECT_EQ(out.GetWidth(), 40u);
}

// Where the picture lands in the thumbnail's frame, for wide, tall, small,
// square and extreme pictures; the frame is filled where it does not reach.
TEST(Resample, ThumbnailPlacement)
{
    const RGBQUAD white = Quad(255, 255, 255);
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
                wrong += inside ? (p.rgbRed != 0) : !SameColour(p, white);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(img.GetWidth(), static_cast<uint32_t>(c.w));  // the source is unchanged
    }
}

// A big uniform picture stays uniform when box-shrunk, by itself and
// through the thumbnail: with 32-bit sums a cell of thousands of source
// pixels wrapped (the thumbnail's sums pass 2^31).
TEST(Resample, LargeUniformPictureStaysUniform)
{
    for (BYTE v : {BYTE(255), BYTE(128), BYTE(1)}) {
        CPixImage img(10000, 2000, 24);
        img.Clear(v);
        ASSERT_TRUE(img.Resample(100, 20, 0));
        int wrong = 0;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 300; x++)
                wrong += std::abs(img.GetBits(static_cast<uint32_t>(y))[x] - v) > 1;
        EXPECT_EQ(wrong, 0) << int(v);
    }

    CPixImage img = Uniform(10000, 2000, Quad(200, 100, 30));
    CPixImage thumb;
    ASSERT_TRUE(img.Thumbnail(100, 100, Quad(255, 255, 255), &thumb));
    int wrong = 0;
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) {
            RGBQUAD c = thumb.GetPixelColor(x, y);
            bool inside = y >= 40 && y < 60;
            wrong += inside ? (std::abs(c.rgbRed - 200) > 1 || std::abs(c.rgbBlue - 30) > 1)
                            : !SameColour(c, Quad(255, 255, 255));
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The three resampling modes keep a uniform colour shrinking and enlarging;
// a zero size is refused and the same size is a copy.
TEST(Resample, ModesKeepUniformColour)
{
    CPixImage img(40, 30, 24);
    Fill24(img, [](int x, int y) { return Quad(200, 100, 50); });
    for (int mode : {0, 1, 2}) {
        CPixImage out;
        ASSERT_TRUE(img.Resample(17, 9, mode, &out));
        EXPECT_EQ(out.GetWidth(), 17u);
        RGBQUAD c = out.GetPixelColor(8, 4);
        EXPECT_NEAR(c.rgbRed, 200, 1) << mode;
        EXPECT_NEAR(c.rgbBlue, 50, 1) << mode;
        ASSERT_TRUE(img.Resample(80, 70, mode, &out));
        EXPECT_NEAR(out.GetPixelColor(79, 69).rgbGreen, 100, 1) << mode;
    }
    EXPECT_FALSE(img.Resample(0, 5));
    CPixImage same;
    EXPECT_TRUE(img.Resample(40, 30, 1, &same));
    EXPECT_EQ(same.GetWidth(), 40u);
}

TEST(Crop, ExpandMargins)
{
    CPixImage img(2, 2, 8);
    img.SetGrayPalette();
    img.Clear(10);
    CPixImage out;
    EXPECT_FALSE(img.Expand(-1, 0, 0, 0, Quad(0, 0, 0), &out));
    ASSERT_TRUE(img.Expand(1, 2, 3, 4, Quad(200, 200, 200), &out));
    EXPECT_EQ(out.GetWidth(), 6u);
    EXPECT_EQ(out.GetHeight(), 8u);
    EXPECT_EQ(out.GetPixelIndex(1, 4), 10);  // picture starts above the lower margin
    EXPECT_EQ(out.GetPixelIndex(0, 0), 200);
    EXPECT_EQ(out.GetPixelIndex(2, 5), 10);
    EXPECT_EQ(out.GetPixelIndex(3, 6), 200);
}

TEST(Distort, SkewAndCircles)
{
    CPixImage src = Patterned(40, 30, 24);
    CPixImage same(src);
    ASSERT_TRUE(same.Skew(0, 0, 0, 0, false));
    EXPECT_TRUE(SamePicture(same, src));
    CPixImage sheared(src);
    ASSERT_TRUE(sheared.Skew(1.0f, 0, 0, 0, false));  // row y reads x + y
    EXPECT_TRUE(SamePixel(sheared, 3, 5, src, 8, 5));
    EXPECT_FALSE(sheared.Skew(NAN, 0));

    // A horizontal ramp through a swirl too slight to turn anything: the
    // circle must come back as it was, not mirrored.
    CPixImage ramp(41, 41, 24);
    for (int y = 0; y < 41; y++)
        for (int x = 0; x < 41; x++)
            ramp.SetPixelColor(x, y, Quad(static_cast<BYTE>(x * 6), 0, 0));
    CPixImage swirl(ramp);
    ASSERT_TRUE(swirl.CircleTransform(2, 15, 1e9f));
    for (int x = 8; x <= 32; x += 4)
        EXPECT_NEAR(swirl.GetPixelColor(x, 20).rgbRed, x * 6, 6) << x;
    // Beyond rmax every type reads the outside point, which for a picture
    // without a transparent colour is pixel (0, 0).
    for (int type : {0, 1, 2, 3, 7}) {
        CPixImage c(ramp);
        ASSERT_TRUE(c.CircleTransform(type, 10, 1));
        EXPECT_TRUE(SameColour(c.GetPixelColor(40, 40), ramp.GetPixelColor(0, 0))) << type;
        EXPECT_TRUE(SameColour(c.GetPixelColor(20, 5), ramp.GetPixelColor(0, 0))) << type;
    }
}
