// Mix, colour depth and channel split and merge.
#include "image/PixImage.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Mix, OffsetsAndOperations)
{
    // The application places a picture at (X, Y) with offsets -X, -Y; the
    // source points outside the source are skipped.
    CPixImage dst = Uniform(6, 5, Quad(100, 100, 100));
    CPixImage src = Uniform(2, 3, Quad(255, 255, 255));
    CPixImage placed(dst);
    // Destination (x, y) reads source (x - 3, y - 1), so the 2 x 3 source covers columns 3 and 4
    // and rows 1 to 3. There 100 + 255 saturates at 255.
    placed.Mix(src, CPixImage::MixAdd, -3, -1);
    for (int y = 0; y < 5; y++) {
        for (int x = 0; x < 6; x++) {
            bool covered = x >= 3 && x < 5 && y >= 1 && y < 4;
            EXPECT_TRUE(SameColour(placed.GetPixelColor(x, y), covered ? Quad(255, 255, 255) : Quad(100, 100, 100)))
                << x << "," << y;
        }
    }
    // A positive offset reads further into the source.
    CPixImage shifted(dst);
    CPixImage ramp(4, 1, 24);
    for (int x = 0; x < 4; x++)
        ramp.SetPixelColor(x, 0, Quad(static_cast<BYTE>(x * 10), 0, 0));
    // Destination x reads source x + 1: column 0 becomes 100 - 10 = 90 and column 2 becomes 100 -
    // 30 = 70.
    shifted.Mix(ramp, CPixImage::MixSubtract, 1, 0);
    EXPECT_EQ(shifted.GetPixelColor(0, 0).rgbRed, 90);
    EXPECT_EQ(shifted.GetPixelColor(2, 0).rgbRed, 70);
    EXPECT_EQ(shifted.GetPixelColor(3, 0).rgbRed, 100);  // source column 4 does not exist

    // The three channels are chosen to reach both limits: adding 0xF0 and 0xFF stops at 0xFF, and
    // subtracting 0x33 from 0x0F stops at 0 instead of wrapping.
    struct Case {
        CPixImage::ImageOpType op;
        RGBQUAD want;
    } cases[] = {
        {CPixImage::MixAnd, Quad(0x50 & 0x0F, 0x0F & 0x33, 0xF0 & 0xFF)},
        {CPixImage::MixXor, Quad(0x50 ^ 0x0F, 0x0F ^ 0x33, 0xF0 ^ 0xFF)},
        {CPixImage::MixOr, Quad(0x50 | 0x0F, 0x0F | 0x33, 0xF0 | 0xFF)},
        {CPixImage::MixSubtract, Quad(0x50 - 0x0F, 0, 0)},
        {CPixImage::MixAdd, Quad(0x5F, 0x42, 0xFF)},
    };
    for (const Case& c : cases) {
        CPixImage a = Uniform(2, 2, Quad(0x50, 0x0F, 0xF0));
        CPixImage b = Uniform(2, 2, Quad(0x0F, 0x33, 0xFF));
        a.Mix(b, c.op, 0, 0);
        EXPECT_TRUE(SameColour(a.GetPixelColor(1, 1), c.want)) << c.op;
    }

    // MixFrom skips the source's transparent colour only when it has one.
    CPixImage canvas = Uniform(4, 4, Quad(9, 9, 9));
    CPixImage stamp = Uniform(2, 2, Quad(0, 0, 0));
    stamp.SetPixelColor(1, 1, Quad(200, 0, 0));
    CPixImage plain(canvas);
    // MixFrom takes the position in the destination, the opposite sign to the offsets of Mix.
    // Canvas pixel (2, 2) therefore receives the red stamp pixel (1, 1).
    plain.MixFrom(stamp, 1, 1);
    EXPECT_TRUE(SameColour(plain.GetPixelColor(1, 1), Quad(0, 0, 0)));
    EXPECT_TRUE(SameColour(plain.GetPixelColor(2, 2), Quad(200, 0, 0)));
    // With black as the transparent colour, the black stamp pixels leave the canvas at 9 while the
    // red one is still copied.
    stamp.SetTransIndex(0);
    stamp.SetTransColor(Quad(0, 0, 0));
    CPixImage keyed(canvas);
    keyed.MixFrom(stamp, 1, 1);
    EXPECT_TRUE(SameColour(keyed.GetPixelColor(1, 1), Quad(9, 9, 9)));
    EXPECT_TRUE(SameColour(keyed.GetPixelColor(2, 2), Quad(200, 0, 0)));
    keyed.MixFrom(stamp, -5, 30);  // entirely outside: nothing happens

    // Mix with the source key leaves the destination where the source is
    // not its transparent colour.
    CPixImage keyedMix = Uniform(4, 4, Quad(100, 100, 100));
    CPixImage white = Uniform(2, 2, Quad(255, 255, 255));
    white.SetTransColor(Quad(0, 0, 0));
    keyedMix.Mix(white, CPixImage::MixSourceKey, 0, 0);
    EXPECT_TRUE(SameColour(keyedMix.GetPixelColor(0, 0), Quad(100, 100, 100)));
}

// Raising the depth keeps each pixel's colour; a lower or equal depth is
// no increase.
TEST(Depth, Increase)
{
    CPixImage grey(3, 2, 8);
    grey.SetGrayPalette();
    grey.SetPixelIndex(2, 1, 77);
    // Asking for the current depth succeeds and changes nothing, while a lower depth returns
    // false. DecreaseBpp differs: there the current depth is refused too.
    EXPECT_TRUE(grey.IncreaseBpp(8));
    EXPECT_FALSE(grey.IncreaseBpp(4));
    ASSERT_TRUE(grey.IncreaseBpp(24));
    EXPECT_EQ(grey.GetBpp(), 24);
    EXPECT_TRUE(SameColour(grey.GetPixelColor(2, 1), Quad(77, 77, 77)));
    EXPECT_FALSE(grey.IncreaseBpp(8));

    // Nine columns put the marked pixel in the second byte of the 1-bit row. Going to 4 bits keeps
    // both its index and its palette entry.
    CPixImage one(9, 1, 1);
    one.SetPaletteColor(1, 10, 20, 30);
    one.SetPixelIndex(8, 0, 1);
    ASSERT_TRUE(one.IncreaseBpp(4));
    EXPECT_EQ(one.GetPixelIndex(8, 0), 1);
    EXPECT_EQ(one.GetPaletteColor(1).rgbBlue, 30);
}

// Without a palette of their own, reduced pictures take the standard
// palette, and each colour lands on its nearest entry (the first of equals).
TEST(Depth, DecreaseOntoTheStandardPalette)
{
    // The value important limits the search to that many leading entries: white maps to 255 in the
    // full 8-bit palette but to 10 when only 16 count. Near neighbours stay distinct, as red 0xfe
    // finds entry 40 and red 255 finds 249.
    struct Case {
        uint32_t bpp, important;
        RGBQUAD colour;
        int index;
    } cases[] = {
        {8, 0, Quad(0, 0, 0), 0},          {8, 0, Quad(255, 0, 0), 249},      {8, 0, Quad(0xfe, 0, 0), 40},
        {8, 0, Quad(255, 255, 255), 255},  {8, 0, Quad(250, 250, 250), 255},  {8, 0, Quad(128, 128, 128), 248},
        {8, 0, Quad(0xf2, 0xf2, 0xf2), 226}, {8, 0, Quad(17, 17, 17), 245},   {8, 0, Quad(0xff, 0xd4, 0x8e), 12},
        {8, 0, Quad(0x25, 0x57, 0xff), 123}, {8, 16, Quad(255, 255, 255), 10}, {4, 0, Quad(192, 192, 192), 7},
        {4, 0, Quad(130, 126, 128), 8},    {4, 0, Quad(250, 10, 5), 9},
    };
    for (const Case& c : cases) {
        CPixImage img = Uniform(3, 2, c.colour);
        ASSERT_TRUE(img.DecreaseBpp(c.bpp, false, nullptr, c.important));
        ASSERT_EQ(c.bpp, img.GetBpp());
        // A small picture with the standard palette serves as the reference for the whole palette,
        // not just the entry that was hit.
        CPixImage standard(1, 1, c.bpp, 0);
        standard.SetStdPalette();
        EXPECT_TRUE(img.IsSamePalette(standard, true)) << c.bpp << " bits";
        EXPECT_EQ(c.important, img.GetClrImportant());
        EXPECT_EQ(c.index, img.GetPixelIndex(2, 1))
            << c.bpp << " bits: " << int(c.colour.rgbRed) << "," << int(c.colour.rgbGreen) << "," << int(c.colour.rgbBlue);
    }
}

TEST(Depth, DecreaseAndDither)
{
    CPixImage img = Uniform(4, 2, Quad(255, 0, 0));
    img.SetPixelColor(1, 0, Quad(255, 255, 255));
    CPixImage eight(img);
    ASSERT_TRUE(eight.DecreaseBpp(8, false));
    EXPECT_EQ(eight.GetBpp(), 8);
    EXPECT_TRUE(SameColour(eight.GetPixelColor(0, 0), Quad(255, 0, 0)));
    EXPECT_TRUE(SameColour(eight.GetPixelColor(1, 0), Quad(255, 255, 255)));
    EXPECT_FALSE(eight.DecreaseBpp(8, false));
    EXPECT_FALSE(eight.DecreaseBpp(24, false));
    // A palette passed in replaces the standard one and its order decides the indices, so red
    // becomes 1.
    RGBQUAD pal[2] = {Quad(0, 0, 255), Quad(255, 0, 0)};
    CPixImage given(img);
    ASSERT_TRUE(given.DecreaseBpp(1, false, pal, 0));
    EXPECT_EQ(given.GetPixelIndex(0, 0), 1);

    // Error diffusion of mid-grey onto black and white gives about half
    // of each; without it everything maps to the one nearest colour.
    CPixImage grey = Uniform(64, 64, Quad(128, 128, 128));
    CPixImage flat(grey);
    ASSERT_TRUE(flat.DecreaseBpp(1, false));
    ASSERT_TRUE(grey.DecreaseBpp(1, true));
    int whiteFlat = 0, whiteDiffused = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            whiteFlat += flat.GetPixelIndex(x, y);
            whiteDiffused += grey.GetPixelIndex(x, y);
        }
    }
    // Grey 128 lies almost midway between black and white. Either result is accepted, as long as
    // it is the same for the whole picture.
    EXPECT_TRUE(whiteFlat == 0 || whiteFlat == 64 * 64);
    // The tolerance is 204 pixels around 2048.
    EXPECT_NEAR(whiteDiffused, 64 * 64 / 2, 64 * 64 / 20);

    // Method 99 stands for a number outside the run 0 to 5; Dither must accept it and meet the
    // same expectations.
    for (int method : {0, 1, 2, 3, 4, 5, 99}) {
        SCOPED_TRACE(method);
        CPixImage d = Uniform(32, 32, Quad(128, 128, 128));
        d.SetPixelColor(0, 0, Quad(0, 0, 0));
        ASSERT_TRUE(d.Dither(method));
        EXPECT_EQ(d.GetBpp(), 1);
        // Entry 0 is black, so summing the indices below counts the white pixels. About 512 of
        // 1024 are expected, within 102.
        EXPECT_TRUE(SameColour(d.GetPaletteColor(0), Quad(0, 0, 0)));
        int white = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                white += d.GetPixelIndex(x, y);
        EXPECT_NEAR(white, 32 * 32 / 2, 32 * 32 / 10);
        // Solid black and solid white must come through without stray dots, whatever the method.
        CPixImage black = Uniform(8, 8, Quad(0, 0, 0)), white8 = Uniform(8, 8, Quad(255, 255, 255));
        ASSERT_TRUE(black.Dither(method));
        ASSERT_TRUE(white8.Dither(method));
        EXPECT_EQ(black.GetPixelIndex(3, 3), 0);
        EXPECT_EQ(white8.GetPixelIndex(3, 3), 1);
    }
}

TEST(Channels, SplitAndCombine)
{
    CPixImage src = Patterned(13, 7, 24, false);
    CPixImage r, g, b, back;
    ASSERT_TRUE(src.SplitRGB(&r, &g, &b));
    EXPECT_EQ(r.GetBpp(), 8);
    EXPECT_TRUE(r.IsGrayScale());
    // Each output is an 8-bit grey picture whose index is the channel value itself.
    EXPECT_EQ(g.GetPixelIndex(4, 5), src.GetPixelColor(4, 5).rgbGreen);
    // The fourth argument is the optional alpha picture, and the last selects the colour space, 0
    // for RGB.
    ASSERT_TRUE(back.Combine(&r, &g, &b, nullptr, 0));
    int bad = 0;
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 13; x++)
            bad += !SameColour(back.GetPixelColor(x, y), src.GetPixelColor(x, y));
    EXPECT_EQ(bad, 0);

    // Through the other colour spaces the round trip holds within rounding.
    struct Space {
        bool (CPixImage::*split)(CPixImage*, CPixImage*, CPixImage*);
        int32_t id;
    } spaces[] = {{&CPixImage::SplitHSL, 1}, {&CPixImage::SplitYUV, 2}, {&CPixImage::SplitYIQ, 3},
                  {&CPixImage::SplitXYZ, 4}};
    // The gradient keeps clear of 0 and 255: red runs from 40 to 190, green from 60 to 180 and
    // blue from 90 to 165.
    CPixImage soft(16, 16, 24);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            soft.SetPixelColor(x, y, Quad(static_cast<BYTE>(40 + 10 * x), static_cast<BYTE>(60 + 8 * y),
                                          static_cast<BYTE>(90 + 5 * (x + y) / 2)));
    for (const Space& s : spaces) {
        CPixImage a, bb, c, merged;
        // The parentheses are required, because a call binds tighter than the member pointer
        // operator.
        ASSERT_TRUE((soft.*s.split)(&a, &bb, &c));
        ASSERT_TRUE(merged.Combine(&a, &bb, &c, nullptr, s.id));
        int worst = 0;
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                RGBQUAD p = merged.GetPixelColor(x, y), q = soft.GetPixelColor(x, y);
                // The largest error of any channel at any pixel is kept, so one bad pixel is
                // enough to fail the limit of 4.
                worst = std::max({worst, std::abs(p.rgbRed - q.rgbRed), std::abs(p.rgbGreen - q.rgbGreen),
                                  std::abs(p.rgbBlue - q.rgbBlue)});
            }
        }
        EXPECT_LE(worst, 4) << s.id;
    }

    // One output only; none is refused.
    CPixImage only;
    ASSERT_TRUE(src.SplitRGB(&only, nullptr, nullptr));
    EXPECT_EQ(only.GetPixelIndex(2, 3), src.GetPixelColor(2, 3).rgbRed);
    EXPECT_FALSE(src.SplitRGB(nullptr, nullptr, nullptr));
    // The largest channel is 255, so black is 0 and the others are plain complements: magenta is
    // 255 - 128 = 127 and yellow 255 - 0 = 255.
    CPixImage c, m, y, k;
    ASSERT_TRUE(Uniform(2, 2, Quad(255, 128, 0)).SplitCMYK(&c, &m, &y, &k));
    EXPECT_EQ(k.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(y.GetPixelIndex(0, 0), 255);
    EXPECT_EQ(m.GetPixelIndex(0, 0), 127);

    // A smaller channel is resampled to the first one's size; alpha joins.
    CPixImage small(4, 2, 8), alpha(13, 7, 8);
    small.SetGrayPalette();
    small.Clear(33);
    alpha.SetGrayPalette();
    alpha.Clear(200);
    CPixImage withAlpha;
    ASSERT_TRUE(withAlpha.Combine(&r, &small, &b, &alpha, 0));
    // Combine resizes the channel picture it was given, not a copy, so the caller's 4 x 2 picture
    // is now 13 wide.
    EXPECT_EQ(small.GetWidth(), 13u);
    EXPECT_EQ(withAlpha.GetPixelColor(12, 6).rgbGreen, 33);
    EXPECT_EQ(withAlpha.AlphaGet(5, 5), 200);
    // Alpha may be null, but a missing colour channel makes Combine fail.
    EXPECT_FALSE(withAlpha.Combine(&r, nullptr, &b, nullptr, 0));
}
