// Window filters, noise, unsharp mask, repair and the Fourier transforms.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

int32_t* Relievo()
{
    static int32_t k[9] = {0, 0, -1, 0, 0, 0, 1, 0, 0};
    return k;
}

// One white pixel at (4, 4) of a black 9 x 9 picture.
CPixImage Dot()
{
    CPixImage img = Uniform(9, 9, Quad(0, 0, 0));
    img.SetPixelColor(4, 4, Quad(255, 255, 255));
    return img;
}

uint32_t Checksum(CPixImage& img)
{
    uint32_t h = 2166136261u;
    for (uint32_t y = 0; y < img.GetHeight(); y++)
        for (uint32_t x = 0; x < img.GetEffWidth(); x++)
            h = (h ^ img.GetBits(y)[x]) * 16777619u;
    return h;
}

}  // namespace

TEST(Filter, ReliefKernel)
{
    CPixImage flat = Uniform(7, 5, Quad(30, 140, 220));
    ASSERT_TRUE(flat.Filter(Relievo(), 3, 0, 127));
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            EXPECT_TRUE(SameColour(flat.GetPixelColor(x, y), Quad(127, 127, 127))) << x << "," << y;

    // value = P(x - 1, y + 1) - P(x + 1, y - 1) + 127 on a ramp.
    CPixImage ramp(8, 8, 24);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ramp.SetPixelColor(x, y, Quad(static_cast<BYTE>(10 * x + 3 * y), 0, 0));
    CPixImage f(ramp);
    ASSERT_TRUE(f.Filter(Relievo(), 3, 0, 127));
    EXPECT_EQ(f.GetPixelColor(3, 3).rgbRed, (10 * 2 + 3 * 4) - (10 * 4 + 3 * 2) + 127);

    for (int32_t bad : {0, -3, 100000})
        EXPECT_FALSE(f.Filter(Relievo(), bad, 0, 0)) << bad;
    EXPECT_FALSE(f.Filter(nullptr, 3, 0, 0));
}

// On a grey picture the border as deep as the window reaches out stays as
// it was, the same on every side; the inside is filtered.
TEST(Filter, GreyBorder)
{
    CPixImage grey(6, 6, 8);
    grey.SetGrayPalette();
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++)
            grey.SetPixelIndex(x, y, static_cast<BYTE>(20 * x + 7 * y));
    CPixImage f(grey);
    ASSERT_TRUE(f.Filter(Relievo(), 3, 0, 127));
    for (int y = 0; y < 6; y++) {
        for (int x = 0; x < 6; x++) {
            bool border = x == 0 || y == 0 || x == 5 || y == 5;
            int want = border ? grey.GetPixelIndex(x, y)
                              : grey.GetPixelIndex(x - 1, y + 1) - grey.GetPixelIndex(x + 1, y - 1) + 127;
            EXPECT_EQ(f.GetPixelIndex(x, y), want) << x << "," << y;
        }
    }
}

TEST(Filter, MorphologyOnOneDot)
{
    struct Case {
        const char* name;
        bool (*op)(CPixImage&);
        int centre, neighbour, distant;  // red at (4,4), (5,5), (0,8)
    } cases[] = {
        {"median", [](CPixImage& i) { return i.Median(3); }, 0, 0, 0},
        {"erode", [](CPixImage& i) { return i.Erode(3); }, 0, 0, 0},
        {"dilate", [](CPixImage& i) { return i.Dilate(3); }, 255, 255, 0},
        {"edge", [](CPixImage& i) { return i.Edge(3); }, 0, 0, 255},
        {"contour", [](CPixImage& i) { return i.Contour(); }, 255, 0, 255},
    };
    for (const Case& c : cases) {
        CPixImage img = Dot();
        ASSERT_TRUE(c.op(img)) << c.name;
        EXPECT_EQ(img.GetPixelColor(4, 4).rgbRed, c.centre) << c.name;
        EXPECT_EQ(img.GetPixelColor(5, 5).rgbRed, c.neighbour) << c.name;
        EXPECT_EQ(img.GetPixelColor(0, 8).rgbRed, c.distant) << c.name;
    }
    CPixImage img = Dot();
    EXPECT_FALSE(img.Median(0));
    EXPECT_FALSE(img.Erode(-1));
    EXPECT_FALSE(img.Dilate(1 << 20));

    // The median orders whole colours by grey: the middle grey's colour
    // comes out, not a mix of channels.
    CPixImage mix(3, 3, 24);
    RGBQUAD cols[9] = {Quad(255, 0, 0), Quad(0, 255, 0), Quad(0, 0, 255), Quad(10, 10, 10), Quad(250, 250, 250),
                       Quad(90, 90, 90), Quad(200, 0, 200), Quad(0, 120, 0), Quad(40, 40, 40)};
    for (int i = 0; i < 9; i++)
        mix.SetPixelColor(i % 3, i / 3, cols[i]);
    ASSERT_TRUE(mix.Median(3));
    EXPECT_TRUE(SameColour(mix.GetPixelColor(1, 1), Quad(255, 0, 0)));  // grey 76 is the fifth of nine
}

// Noise and jitter come from our own generator: the same seed gives the
// same picture on every platform (the checksums were taken natively and
// must hold under Wine too).
TEST(Filter, NoiseAndJitterPortable)
{
    CPixImage noisy = Uniform(32, 16, Quad(128, 128, 128));
    pixproc::SeedRandom15(7);
    ASSERT_TRUE(noisy.Noise(50));
    int changed = 0;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 32; x++) {
            RGBQUAD c = noisy.GetPixelColor(x, y);
            EXPECT_LE(std::abs(c.rgbRed - 128), 25);
            changed += c.rgbRed != 128;
        }
    }
    EXPECT_GT(changed, 400);
    EXPECT_EQ(Checksum(noisy), 2108361548u);

    CPixImage src = Patterned(32, 16, 24, false);
    CPixImage jit(src);
    pixproc::SeedRandom15(11);
    ASSERT_TRUE(jit.Jitter(3));
    EXPECT_EQ(Checksum(jit), 854777241u);
    // Every pixel comes from within the radius, and pixels whose draw
    // left the picture keep their own value (never black).
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 32; x++) {
            bool found = false;
            for (int dy = -3; dy <= 3 && !found; dy++)
                for (int dx = -3; dx <= 3 && !found; dx++)
                    found = src.IsInside(x + dx, y + dy) &&
                            SameColour(jit.GetPixelColor(x, y), src.GetPixelColor(x + dx, y + dy));
            EXPECT_TRUE(found) << x << "," << y;
        }
    }
    CPixImage still(src);
    ASSERT_TRUE(still.Jitter(0));
    ASSERT_TRUE(still.Noise(0));
    EXPECT_EQ(Checksum(still), Checksum(src));
}

TEST(Filter, UnsharpMask)
{
    CPixImage four(4, 4, 4);
    EXPECT_FALSE(four.UnsharpMask(5, 0.5f, 0));
    CPixImage flat = Uniform(20, 20, Quad(77, 77, 77));
    ASSERT_TRUE(flat.UnsharpMask(3, 1.0f, 0));
    EXPECT_TRUE(SameColour(flat.GetPixelColor(0, 0), Quad(77, 77, 77)));
    EXPECT_TRUE(SameColour(flat.GetPixelColor(10, 19), Quad(77, 77, 77)));
    // An edge is sharpened: the dark side gets darker, the bright side
    // brighter, and far from it nothing moves.
    CPixImage edge(40, 4, 24);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 40; x++)
            edge.SetPixelColor(x, y, x < 20 ? Quad(100, 100, 100) : Quad(150, 150, 150));
    CPixImage sharp(edge);
    ASSERT_TRUE(sharp.UnsharpMask(2, 1.0f, 0));
    EXPECT_LT(sharp.GetPixelColor(19, 1).rgbRed, 100);
    EXPECT_GT(sharp.GetPixelColor(20, 1).rgbRed, 150);
    EXPECT_EQ(sharp.GetPixelColor(0, 1).rgbRed, 100);
    // A threshold above the edge's contrast leaves it alone.
    CPixImage kept(edge);
    ASSERT_TRUE(kept.UnsharpMask(2, 1.0f, 255));
    EXPECT_EQ(Checksum(kept), Checksum(edge));
    EXPECT_FALSE(kept.UnsharpMask(NAN, 1, 0));
    EXPECT_FALSE(kept.UnsharpMask(1e9f, 1, 0));
}

TEST(Filter, Repair)
{
    CPixImage ch(8, 8, 8);
    ch.SetGrayPalette();
    ch.Clear(90);
    CPixImage img;
    ASSERT_TRUE(img.RepairChannel(&ch, 0.25f));
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(ch.GetPixelIndex(x, y), 90);
    // Border pixels never change; a spike inside is smoothed.
    CPixImage spiky(ch);
    spiky.SetPixelIndex(0, 3, 250);
    spiky.SetPixelIndex(4, 4, 250);
    ASSERT_TRUE(img.RepairChannel(&spiky, 0.25f));
    EXPECT_EQ(spiky.GetPixelIndex(0, 3), 250);
    EXPECT_LT(spiky.GetPixelIndex(4, 4), 250);
    EXPECT_FALSE(img.RepairChannel(nullptr, 0.25f));

    // A uniform photo comes through Repair unchanged, in every colour
    // space, and stays what it was (format, alpha).
    for (int space : {0, 1, 2, 3, 4}) {
        CPixImage photo = Uniform(10, 6, Quad(120, 140, 160));
        photo.SetType(PIXIMAGE_FORMAT_JPG);
        photo.AlphaCreate();
        photo.AlphaSet(3, 3, 7);
        ASSERT_TRUE(photo.Repair(0.25f, 2, space));
        EXPECT_EQ(photo.GetType(), static_cast<uint32_t>(PIXIMAGE_FORMAT_JPG));
        EXPECT_EQ(photo.AlphaGet(3, 3), 7);
        RGBQUAD c = photo.GetPixelColor(5, 2);
        EXPECT_NEAR(c.rgbRed, 120, 3) << space;
        EXPECT_NEAR(c.rgbBlue, 160, 3) << space;
    }
}

TEST(Fourier, TransformsAgree)
{
    CPixImage img;
    for (int32_t v : {1, 2, 64, 1 << 20})
        EXPECT_TRUE(img.IsPowerof2(v)) << v;
    for (int32_t v : {0, -4, 3, 6, 100})
        EXPECT_FALSE(img.IsPowerof2(v)) << v;

    // An impulse transforms to a flat 1/n; the inverse gives it back; the
    // direct transform agrees with the fast one.
    const int n = 8;
    double x[n] = {1, 0, 0, 0, 0, 0, 0, 0}, y[n] = {0};
    ASSERT_TRUE(img.FFT(1, 3, x, y));
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(x[i], 1.0 / n, 1e-12);
        EXPECT_NEAR(y[i], 0, 1e-12);
    }
    ASSERT_TRUE(img.FFT(-1, 3, x, y));
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[5], 0, 1e-12);
    // 1 + cos(2 pi k / 8) + 2 sin(2 pi 2k / 8): a DC of 1, half of the
    // cosine at each of frequencies 1 and 7, and the sine as -i at 2 and +i
    // at 6; the fast transform and the direct one give both the same.
    const double wantRe[n] = {1, 0.5, 0, 0, 0, 0, 0, 0.5};
    const double wantIm[n] = {0, 0, -1, 0, 0, 0, 1, 0};
    const double pi = 3.14159265358979323846;
    double a[n], b[n], c[n], d[n], fa[n], fb[n];
    for (int i = 0; i < n; i++) {
        fa[i] = a[i] = 1 + cos(2 * pi * i / n) + 2 * sin(2 * pi * 2 * i / n);
        fb[i] = b[i] = 0;
    }
    ASSERT_TRUE(img.FFT(1, 3, fa, fb));
    ASSERT_TRUE(img.DFT(1, n, a, b, c, d));
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(fa[i], wantRe[i], 1e-12) << i;
        EXPECT_NEAR(fb[i], wantIm[i], 1e-12) << i;
        EXPECT_NEAR(c[i], wantRe[i], 1e-12) << i;
        EXPECT_NEAR(d[i], wantIm[i], 1e-12) << i;
    }

    // A uniform picture has only a DC term: its magnitude of 100 is written
    // as 255 log(101) / log(256) = 212.2.
    for (int side : {8, 6}) {
        CPixImage flat = Uniform(side, side, Quad(100, 100, 100));
        CPixImage re, im;
        ASSERT_TRUE(img.FFT2(&flat, nullptr, &re, &im, 1, false, true));
        EXPECT_EQ(re.GetBpp(), 8);
        EXPECT_EQ(re.GetPixelIndex(0, 0), 212);
        EXPECT_EQ(re.GetPixelIndex(1, 2), 0);
        EXPECT_EQ(im.GetPixelIndex(3, 1), 128);
    }
    CPixImage re;
    EXPECT_FALSE(img.FFT2(nullptr, nullptr, &re, nullptr));
}
