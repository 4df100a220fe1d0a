// Point operations and colour spaces.
#include "image/PixImage.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Runs `op` on a 256 x 1 picture whose pixel i is grey i and returns the
// resulting table.
template <class Op>
std::vector<int> TableOf(Op op)
{
    CPixImage img(256, 1, 24);
    for (int i = 0; i < 256; i++)
        img.SetPixelColor(i, 0, Quad(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i)));
    EXPECT_TRUE(op(img));
    std::vector<int> t(256);
    for (int i = 0; i < 256; i++)
        t[i] = img.GetPixelColor(i, 0).rgbGreen;
    return t;
}

}  // namespace

TEST(Light, Tables)
{
    auto same = TableOf([](CPixImage& i) { return i.Light(0, 0); });
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(same[i], i);
    auto contrast = TableOf([](CPixImage& i) { return i.Light(0, 10); });
    EXPECT_EQ(contrast[0], 0);
    EXPECT_EQ(contrast[128], 128);
    EXPECT_EQ(contrast[255], 255);
    EXPECT_EQ(contrast[100], 97);  // trunc(-28 * 1.1 + 128) = trunc(97.2)
    auto bright = TableOf([](CPixImage& i) { return i.Light(10, 0); });
    EXPECT_EQ(bright[0], 10);
    EXPECT_EQ(bright[250], 255);
    auto huge = TableOf([](CPixImage& i) { return i.Light(2000000000, 0); });
    EXPECT_EQ(huge[0], 255);

    // Without a selection the whole block goes through the table, row
    // padding included (one pixel a row leaves one padding byte).
    CPixImage narrow(1, 2, 24);
    narrow.Clear(0);
    ASSERT_TRUE(narrow.Light(10, 0));
    EXPECT_EQ(narrow.GetBits(0)[3], 10);
    CPixImage empty;
    EXPECT_FALSE(empty.Light(1, 1));
}

// Gamma 1 is the identity; every gamma maps 0 to 0 and 255 to 255 and
// rises monotonically; gamma <= 0 has no table.
TEST(Light, GammaTables)
{
    auto id = TableOf([](CPixImage& i) { return i.Gamma(1.0f); });
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(id[i], i);
    for (float g : {0.1f, 0.45f, 0.9f, 1.01f, 1.1f, 1.7f, 2.2f, 3.3f, 7.0f}) {
        auto t = TableOf([g](CPixImage& i) { return i.Gamma(g); });
        EXPECT_EQ(t[0], 0) << g;
        EXPECT_EQ(t[255], 255) << g;
        for (int i = 1; i < 256; i++)
            EXPECT_GE(t[i], t[i - 1]) << g;
        EXPECT_NEAR(t[128], 255.0 * pow(128 / 255.0, 1.0 / g), 1.0) << g;
    }
    CPixImage img = Uniform(2, 2, Quad(10, 20, 30));
    for (float bad : {0.0f, -1.0f, NAN, INFINITY})
        EXPECT_FALSE(img.Gamma(bad)) << bad;
    EXPECT_TRUE(SameColour(img.GetPixelColor(1, 1), Quad(10, 20, 30)));
}

TEST(Light, LutShiftAndSelection)
{
    CPixImage img = Uniform(4, 4, Quad(240, 100, 10));
    EXPECT_FALSE(img.Lut(nullptr));
    EXPECT_FALSE(img.Lut(nullptr, nullptr, nullptr));
    ASSERT_TRUE(img.ShiftRGB(30, 0, -20));
    EXPECT_TRUE(SameColour(img.GetPixelColor(0, 0), Quad(255, 100, 0)));

    RECT r = {1, 1, 3, 3};  // columns 1..2, rows 1..2
    ASSERT_TRUE(img.SelectionAddRect(r));
    BYTE inv[256];
    for (int i = 0; i < 256; i++)
        inv[i] = static_cast<BYTE>(255 - i);
    ASSERT_TRUE(img.Lut(inv));
    EXPECT_TRUE(SameColour(img.GetPixelColor(1, 1), Quad(0, 155, 255)));
    EXPECT_TRUE(SameColour(img.GetPixelColor(0, 0), Quad(255, 100, 0)));
    EXPECT_TRUE(SameColour(img.GetPixelColor(3, 2), Quad(255, 100, 0)));

    // Indexed pictures change their palette, not their pixels.
    CPixImage pal(2, 1, 4);
    pal.SetPaletteColor(3, 250, 5, 5);
    pal.SetPixelIndex(1, 0, 3);
    ASSERT_TRUE(pal.ShiftRGB(10, 10, -10));
    EXPECT_EQ(pal.GetPixelIndex(1, 0), 3);
    EXPECT_TRUE(SameColour(pal.GetPaletteColor(3), Quad(255, 15, 0)));
}

TEST(Colour, GreyThresholdRedEyeMean)
{
    // The grey formula on pure red, green and blue, and on white.
    struct Case {
        RGBQUAD c;
        int grey;
    } cases[] = {{Quad(255, 0, 0), 76}, {Quad(0, 255, 0), 149}, {Quad(0, 0, 255), 29}, {Quad(255, 255, 255), 255}};
    for (const Case& c : cases) {
        CPixImage img = Uniform(1, 1, c.c);
        ASSERT_TRUE(img.GrayScale());
        EXPECT_EQ(img.GetBpp(), 8);
        EXPECT_TRUE(img.IsGrayScale());
        EXPECT_EQ(img.GetPixelIndex(0, 0), c.grey);
        CPixImage m = Uniform(3, 2, c.c);
        EXPECT_FLOAT_EQ(m.Mean(), static_cast<float>(c.grey));
    }

    // Threshold: 24-bit, indexed (grey read through the palette) and 1-bit.
    CPixImage ramp(256, 1, 24);
    for (int i = 0; i < 256; i++)
        ramp.SetPixelColor(i, 0, Quad(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i)));
    ASSERT_TRUE(ramp.Threshold(100));
    EXPECT_EQ(ramp.GetBpp(), 1);
    EXPECT_EQ(ramp.GetPixelIndex(100, 0), 0);
    EXPECT_EQ(ramp.GetPixelIndex(101, 0), 1);
    EXPECT_TRUE(SameColour(ramp.GetPaletteColor(1), Quad(255, 255, 255)));
    CPixImage four(2, 1, 4);
    four.SetPaletteColor(0, 255, 255, 255);  // index 0 is white here
    four.SetPaletteColor(1, 0, 0, 0);
    four.SetPixelIndex(1, 0, 1);
    ASSERT_TRUE(four.Threshold(128));
    EXPECT_EQ(four.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(four.GetPixelIndex(1, 0), 0);
    ASSERT_TRUE(four.Threshold(1));  // already 1-bit: unchanged
    EXPECT_EQ(four.GetPixelIndex(0, 0), 1);

    CPixImage eye = Uniform(3, 1, Quad(200, 60, 40));
    RECT r = {1, 0, 3, 1};
    eye.SelectionAddRect(r);
    ASSERT_TRUE(eye.RedEyeRemove());
    EXPECT_TRUE(SameColour(eye.GetPixelColor(1, 0), Quad(40, 60, 40)));
    EXPECT_TRUE(SameColour(eye.GetPixelColor(0, 0), Quad(200, 60, 40)));
    // Mean honours the selection box.
    CPixImage half = Uniform(4, 1, Quad(0, 0, 0));
    half.SetPixelColor(3, 0, Quad(255, 255, 255));
    RECT right = {2, 0, 4, 1};
    half.SelectionAddRect(right);
    EXPECT_FLOAT_EQ(half.Mean(), 127.5f);
    CPixImage empty;
    EXPECT_FLOAT_EQ(empty.Mean(), 0);
}

// Grey scale of an indexed picture keeps its depth and indices (the icon
// decoder relies on it); only the palette turns grey.
TEST(Colour, GreyScaleKeepsIndexedDepth)
{
    for (int bpp : {1, 4, 8}) {
        CPixImage img(3, 1, static_cast<uint32_t>(bpp));
        img.SetPaletteColor(1, 255, 0, 0);
        img.SetPixelIndex(2, 0, 1);
        ASSERT_TRUE(img.GrayScale());
        EXPECT_EQ(img.GetBpp(), bpp);
        EXPECT_EQ(img.GetPixelIndex(2, 0), 1);
        EXPECT_TRUE(SameColour(img.GetPaletteColor(1), Quad(76, 76, 76)));
    }
    CPixImage empty;
    EXPECT_FALSE(empty.GrayScale());
}

// The negative of a true-colour picture inverts each channel; of a grey
// picture, each index; an empty picture has none.
TEST(Colour, Negative)
{
    CPixImage red = Uniform(3, 1, Quad(255, 0, 0));
    ASSERT_TRUE(red.Negative());
    EXPECT_TRUE(SameColour(red.GetPixelColor(0, 0), Quad(0, 255, 255)));

    CPixImage grey(2, 1, 8);
    grey.SetGrayPalette();
    grey.SetPixelIndex(0, 0, 10);
    ASSERT_TRUE(grey.Negative());
    EXPECT_EQ(grey.GetPixelIndex(0, 0), 245);
    CPixImage empty;
    EXPECT_FALSE(empty.Negative());
}

TEST(ColourSpace, KnownColoursAndRoundTrips)
{
    struct Hsl {
        RGBQUAD rgb;
        int h, s, l;
    } hsl[] = {
        {Quad(255, 0, 0), 0, 255, 128},   {Quad(0, 255, 0), 85, 255, 128}, {Quad(0, 0, 255), 170, 255, 128},
        {Quad(255, 255, 255), 170, 0, 255}, {Quad(0, 0, 0), 170, 0, 0},   {Quad(128, 128, 128), 170, 0, 128},
        {Quad(255, 255, 0), 42, 255, 128},
    };
    for (const Hsl& c : hsl) {
        RGBQUAD q = CPixImage::RGBtoHSL(c.rgb);
        EXPECT_EQ(q.rgbRed, c.h);
        EXPECT_EQ(q.rgbGreen, c.s);
        EXPECT_EQ(q.rgbBlue, c.l);
        RGBQUAD back = CPixImage::HSLtoRGB(q);
        EXPECT_NEAR(back.rgbRed, c.rgb.rgbRed, 3);
        EXPECT_NEAR(back.rgbGreen, c.rgb.rgbGreen, 3);
        EXPECT_NEAR(back.rgbBlue, c.rgb.rgbBlue, 3);
    }
    EXPECT_TRUE(SameColour(CPixImage::HSLtoRGB(RGB(0, 255, 128)), CPixImage::HSLtoRGB(Quad(0, 255, 128))));

    RGBQUAD (*to[])(RGBQUAD) = {CPixImage::RGBtoYUV, CPixImage::RGBtoYIQ, CPixImage::RGBtoXYZ};
    RGBQUAD (*from[])(RGBQUAD) = {CPixImage::YUVtoRGB, CPixImage::YIQtoRGB, CPixImage::XYZtoRGB};
    for (int k = 0; k < 3; k++) {
        for (RGBQUAD c : {Quad(120, 130, 140), Quad(200, 50, 100), Quad(30, 200, 60), Quad(250, 250, 250)}) {
            RGBQUAD back = from[k](to[k](c));
            EXPECT_NEAR(back.rgbRed, c.rgbRed, 3) << k;
            EXPECT_NEAR(back.rgbGreen, c.rgbGreen, 3) << k;
            EXPECT_NEAR(back.rgbBlue, c.rgbBlue, 3) << k;
        }
    }
    RGBQUAD y = CPixImage::RGBtoYUV(Quad(255, 255, 255));
    EXPECT_EQ(y.rgbRed, 255);
    EXPECT_NEAR(y.rgbGreen, 128, 1);
}

TEST(ColourSpace, ColorizeAndHuePalette)
{
    CPixImage img = Uniform(2, 1, Quad(100, 100, 100));
    ASSERT_TRUE(img.Colorize(0, 255, 1.0f));  // full red hue at the grey's lightness
    RGBQUAD c = img.GetPixelColor(0, 0);
    EXPECT_GT(c.rgbRed, 150);
    EXPECT_LT(c.rgbGreen, 50);
    CPixImage half = Uniform(2, 1, Quad(100, 100, 100));
    ASSERT_TRUE(half.Colorize(0, 255, 0.5f));
    RGBQUAD h = half.GetPixelColor(0, 0);
    EXPECT_NEAR(h.rgbRed, (c.rgbRed + 100) / 2, 2);
    EXPECT_FALSE(half.Colorize(0, 0, NAN));

    CPixImage pal(1, 1, 8);
    pal.HuePalette(1);
    RGBQUAD first = pal.GetPaletteColor(0), last = pal.GetPaletteColor(255);
    EXPECT_GT(first.rgbRed, 200);  // hue 0 is red
    EXPECT_GT(last.rgbRed, 200);   // and the ramp comes back round to it
    CPixImage two(1, 1, 1);
    two.HuePalette(1);
    EXPECT_GT(two.GetPaletteColor(0).rgbRed, 200);
}
