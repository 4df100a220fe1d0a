// Kernels, overflow rules, interpolated and area sampling, and the float
// point and rectangle types.
#include "image/PixImage.h"
#include "image/processing/PixRect2.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the arithmetic under image sampling from the bottom up: kernel weights against known
// numbers, the folding of coordinates outside a picture, the colours that point and area sampling
// build from both, and the float rectangle and point types. Kernels are called as plain functions
// without a picture, while the sampling tests go through small pictures whose results can be
// worked out by hand. Each test builds its own data, so they share no state and can run in any
// order.
TEST(Kernels, Values)
{
    // Every got is computed while the table is built, so the loop below only compares. The
    // expected values follow from the formulas: the generalized cubic with a = -0.5 at x = 0.5 is
    // (a + 2)x^3 - (a + 3)x^2 + 1 = 0.1875 - 0.625 + 1 = 0.5625.
    struct Case {
        const char* name;
        float got, want;
    } cases[] = {
        {"BSpline(0)", CPixImage::KernelBSpline(0), 0.6666667f},
        {"BSpline(1)", CPixImage::KernelBSpline(1), 0.16666667f},
        {"BSpline(2.5)", CPixImage::KernelBSpline(2.5f), 0},
        {"Linear(0.25)", CPixImage::KernelLinear(0.25f), 0.75f},
        {"Cubic(0)", CPixImage::KernelCubic(0), 1},
        {"Cubic(1)", CPixImage::KernelCubic(1), 0},
        {"Cubic(1.5)", CPixImage::KernelCubic(1.5f), -0.125f},
        {"GeneralizedCubic(0.5,-0.5)", CPixImage::KernelGeneralizedCubic(0.5f, -0.5f), 0.5625f},
        {"Lanczos(0)", CPixImage::KernelLanczosSinc(0, 6), 1},
        {"Lanczos(7)", CPixImage::KernelLanczosSinc(7, 6), 0},
        {"Box(0.49)", CPixImage::KernelBox(0.49f), 1},
        {"Box(0.5)", CPixImage::KernelBox(0.5f), 0},
        {"Hermite(0.5)", CPixImage::KernelHermite(0.5f), 0.5f},
        {"Hamming(0)", CPixImage::KernelHamming(0), 1},
        {"Sinc(0)", CPixImage::KernelSinc(0), 1},
        {"Sinc(1)", CPixImage::KernelSinc(1), 0},
        {"Blackman(0)", CPixImage::KernelBlackman(0), 1},
        {"Bessel(0)", CPixImage::KernelBessel(0), 0.78539819f},
        {"Gaussian(0)", CPixImage::KernelGaussian(0), 0.7978845834732056f},
        {"Quadratic(0)", CPixImage::KernelQuadratic(0), 0.75f},
        {"Quadratic(1)", CPixImage::KernelQuadratic(1), 0.125f},
        {"Mitchell(0)", CPixImage::KernelMitchell(0), 0.8888889f},
        {"Catrom(0)", CPixImage::KernelCatrom(0), 1},
        {"Catrom(1)", CPixImage::KernelCatrom(1), 0},
        {"Catrom(-1.5)", CPixImage::KernelCatrom(-1.5f), -0.0625f},
        // J1 on both sides of the switch to the asymptotic form at 8.
        {"J1(1)", CPixImage::KernelBessel_Order1(1), 0.44005059f},
        {"J1(-3)", CPixImage::KernelBessel_Order1(-3), -0.33905896f},
        {"J1(5)", CPixImage::KernelBessel_Order1(5), -0.32757914f},
        {"J1(7.9)", CPixImage::KernelBessel_Order1(7.9f), 0.21917940f},
        {"J1(8.1)", CPixImage::KernelBessel_Order1(8.1f), 0.24760777f},
        {"J1(10)", CPixImage::KernelBessel_Order1(10), 0.04347275f},
        {"J1(-20)", CPixImage::KernelBessel_Order1(-20), -0.06683312f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, 2e-6) << c.name;
}

// The kernels that interpolate should weigh integer-spaced taps to a sum
// of one at any phase; the sampler normalises the rest.
TEST(Kernels, WeightSums)
{
    float (*kernels[])(float) = {CPixImage::KernelBSpline, CPixImage::KernelLinear, CPixImage::KernelCubic,
                                 CPixImage::KernelQuadratic, CPixImage::KernelMitchell, CPixImage::KernelCatrom,
                                 CPixImage::KernelHermite, CPixImage::KernelBox};
    for (auto k : kernels) {
        // No phase is 0.5, where taps would land exactly on the edge of the box kernel and the sum
        // would hang on which side counts as inside.
        for (float phase : {0.0f, 0.3f, 0.75f}) {
            float sum = 0;
            // Seven taps cover a radius of 2 at each phase: at 0.75 they run from -3.75 to 2.25.
            // For the linear kernel at 0.3 only the taps at -0.3 and 0.7 count, and they weigh 0.7
            // + 0.3 = 1.
            for (int i = -3; i <= 3; i++)
                sum += k(i - phase);
            EXPECT_NEAR(sum, 1.0f, 1e-5) << phase;
        }
    }
}

TEST(Sampling, OverflowRules)
{
    // Only the size matters here, so no pixel is set; unequal sides show up an axis mix-up.
    CPixImage img(5, 3, 24);
    // Wrap must lift negative remainders: -6 % 5 is -1 in C++, and adding 5 gives column 4. Mirror
    // differs by side: on the left it turns about pixel 0, so -1 becomes 1, while on the right it
    // repeats the last pixel, so 5 becomes 4 and 7 becomes 2. The colour rule leaves coordinates
    // outside, as they were.
    struct Case {
        CPixImage::OverflowMethod m;
        int x, y, wx, wy;
    } cases[] = {
        {CPixImage::OverflowWrap, -1, 0, 4, 0},   {CPixImage::OverflowWrap, 5, 3, 0, 0},
        {CPixImage::OverflowWrap, 7, -4, 2, 2},   {CPixImage::OverflowWrap, -6, 1, 4, 1},
        {CPixImage::OverflowRepeat, -1, 9, 0, 2}, {CPixImage::OverflowRepeat, 5, -3, 4, 0},
        {CPixImage::OverflowMirror, -1, 0, 1, 0}, {CPixImage::OverflowMirror, 5, 3, 4, 2},
        {CPixImage::OverflowMirror, 7, -2, 2, 2}, {CPixImage::OverflowColour, -1, 9, -1, 9},
        {CPixImage::OverflowMirror, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        // The call overwrites its arguments, so it works on copies and the table keeps the input
        // for the float round.
        int32_t x = c.x, y = c.y;
        img.OverflowCoordinates(x, y, c.m);
        EXPECT_EQ(x, c.wx) << c.m << " " << c.x;
        EXPECT_EQ(y, c.wy) << c.m << " " << c.y;
        // The float overload starts again from the table and must agree with the integer one on
        // whole numbers.
        float fx = static_cast<float>(c.x), fy = static_cast<float>(c.y);
        img.OverflowCoordinates(fx, fy, c.m);
        EXPECT_FLOAT_EQ(fx, static_cast<float>(c.wx)) << c.m << " " << c.x;
    }
}

TEST(Sampling, Interpolation)
{
    // White stays white through every method, inside and at the edges,
    // on true-colour and indexed pictures.
    CPixImage white = Uniform(8, 8, Quad(255, 255, 255));
    // Clear fills in the index 255, which the grey palette maps to white.
    CPixImage whiteIdx(8, 8, 8);
    whiteIdx.SetGrayPalette();
    whiteIdx.Clear(255);
    // Relies on the methods having consecutive enum values from nearest to Catrom; one added after
    // Catrom would not be covered.
    for (int m = CPixImage::InterpolateNearest; m <= CPixImage::InterpolateCatrom; m++) {
        for (CPixImage* img : {&white, &whiteIdx}) {
            for (float p : {0.0f, 3.3f, 7.0f}) {
                // Samples (0, 7), (3.3, 3.7) and (7, 0). At the corners wide kernels reach
                // outside, where the repeat rule supplies white edge pixels. The match is exact,
                // so weights summing to less than one would show as a darker red.
                RGBQUAD c = img->GetPixelColorInterpolated(p, 7.0f - p, static_cast<CPixImage::InterpolationMethod>(m),
                                                           CPixImage::OverflowRepeat);
                EXPECT_EQ(c.rgbRed, 255) << "method " << m << " at " << p;
            }
        }
    }

    // Reds are 0, 40, 80 and 120, so a result tells which columns it came from. In the first check
    // below, rounding -0.1 down instead of cutting it would give column -1 and, under the colour
    // rule, white's 255 instead of 0.
    CPixImage ramp(4, 1, 24);
    for (int x = 0; x < 4; x++)
        ramp.SetPixelColor(x, 0, Quad(static_cast<BYTE>(x * 40), 0, 0));
    // Nearest at -0.6 reads column trunc(-0.1) = 0.
    for (auto of : {CPixImage::OverflowColour, CPixImage::OverflowRepeat})
        EXPECT_EQ(ramp.GetPixelColorInterpolated(-0.6f, 0, CPixImage::InterpolateNearest, of).rgbRed, 0) << of;
    // Halfway between columns 1 and 2: (40 + 80) / 2 = 60.
    EXPECT_NEAR(ramp.GetPixelColorInterpolated(1.5f, 0, CPixImage::InterpolateBilinear, CPixImage::OverflowRepeat).rgbRed,
                60, 1);
    // Past the last column the right neighbour is the overflow colour:
    // halfway there the red of 120 blends half way to white.
    EXPECT_NEAR(ramp.GetPixelColorInterpolated(3.5f, 0, CPixImage::InterpolateBilinear, CPixImage::OverflowColour).rgbRed,
                (120 + 255) / 2, 1);
    // Far outside, overflow 1, 2 and 3 give the overflow colour for every
    // method without interpolating.
    RGBQUAD blue = Quad(0, 0, 255, 7);
    for (int m = CPixImage::InterpolateNearest; m <= CPixImage::InterpolateCatrom; m++) {
        for (auto of : {CPixImage::OverflowColour, CPixImage::OverflowBackground, CPixImage::OverflowTransparent}) {
            // No ramp pixel has any blue and the default overflow colour is white, so blue can
            // only be the colour passed in.
            RGBQUAD c = ramp.GetPixelColorInterpolated(-50, 80, static_cast<CPixImage::InterpolationMethod>(m), of, &blue);
            EXPECT_TRUE(SameColour(c, blue)) << m << " " << of;
        }
    }

    // Without a colour of its own the overflow colour is white; a position
    // that is not a number reads it too.
    EXPECT_TRUE(SameColour(ramp.GetPixelColorInterpolated(100.0f, 100.0f, CPixImage::InterpolateBicubic,
                                                          CPixImage::OverflowColour),
                           Quad(255, 255, 255)));
    // Wrap folds positions back into the picture and the ramp holds no white, so this result shows
    // that NaN is caught before the rule applies.
    EXPECT_TRUE(SameColour(ramp.GetPixelColorInterpolated(NAN, 0.0f, CPixImage::InterpolateBilinear,
                                                          CPixImage::OverflowWrap),
                           Quad(255, 255, 255)));

    // An area of one pixel is a point sample; a 2 x 2 area over a
    // checkerboard averages it.
    CPixImage board(4, 4, 24);
    // Any 2 x 2 block holds two red and two blue pixels.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            board.SetPixelColor(x, y, ((x + y) & 1) ? Quad(200, 0, 0) : Quad(0, 0, 100));
    // Bilinear here reads columns 1 and 2 and rows 2 and 3, all inside, so the default overflow
    // rule plays no part.
    RGBQUAD a = board.GetAreaColorInterpolated(1.3f, 2.2f, 1, 1, CPixImage::InterpolateBilinear);
    RGBQUAD p = board.GetPixelColorInterpolated(1.3f, 2.2f, CPixImage::InterpolateBilinear);
    EXPECT_TRUE(SameColour(a, p));
    // Pixel centres lie on whole numbers, so the area spans 0.5 to 2.5 and covers four whole
    // pixels: red 400 / 4 = 100, blue 200 / 4 = 50.
    RGBQUAD avg = board.GetAreaColorInterpolated(1.5f, 1.5f, 2, 2, CPixImage::InterpolateBilinear);
    EXPECT_NEAR(avg.rgbRed, 100, 1);
    EXPECT_NEAR(avg.rgbBlue, 50, 1);
    // Less than a pixel high, the area stays within row 1 and takes equal parts of a blue and a
    // red pixel: 200 / 2 = 100.
    RGBQUAD thin = board.GetAreaColorInterpolated(1.5f, 1.0f, 2, 0.5f, CPixImage::InterpolateNearest);
    EXPECT_NEAR(thin.rgbRed, 100, 1);
}

TEST(PointRect, CrossSectionSurfaceDistance)
{
    // Corners are given as left, bottom, right, top. The overlap takes the larger lower-left and
    // the smaller upper-right values, as in the last case: x from 1 to 2, y from 0 to 2.
    // Rectangles that miss each other give all zeros.
    struct Case {
        CPixRect2 a, b, want;
    } cases[] = {
        {CPixRect2(0, 0, 1, 1), CPixRect2(1, 1, 2, 2), CPixRect2(1, 1, 1, 1)},  // touching counts
        {CPixRect2(0, 0, 1, 1), CPixRect2(2, 2, 3, 3), CPixRect2(0, 0, 0, 0)},
        {CPixRect2(0, 0, 4, 2), CPixRect2(1, -1, 2, 5), CPixRect2(1, 0, 2, 2)},
    };
    for (const Case& c : cases) {
        CPixRect2 r = c.a.CrossSection(c.b);
        EXPECT_FLOAT_EQ(r.botLeft.x, c.want.botLeft.x);
        EXPECT_FLOAT_EQ(r.botLeft.y, c.want.botLeft.y);
        EXPECT_FLOAT_EQ(r.topRight.x, c.want.topRight.x);
        EXPECT_FLOAT_EQ(r.topRight.y, c.want.topRight.y);
    }
    // Touching at a corner has no area, so a surface of 0 does not tell touching from missing; the
    // coordinates above do.
    EXPECT_FLOAT_EQ(CPixRect2(0, 0, 1, 1).CrossSection(CPixRect2(1, 1, 2, 2)).Surface(), 0);
    // Corners are kept in the order given, so the width is 0 - 1 = -1. With both sides reversed
    // the surface is still positive and does not reveal it.
    CPixRect2 reversed(1, 1, 0, 0);
    EXPECT_FLOAT_EQ(reversed.Width(), -1);
    EXPECT_FLOAT_EQ(reversed.Surface(), 1);
    CPixPoint2 c = CPixRect2(0, 0, 4, 2).Center();
    EXPECT_FLOAT_EQ(c.x, 2);
    EXPECT_FLOAT_EQ(c.y, 1);
    EXPECT_FLOAT_EQ(CPixPoint2(0, 0).Distance(CPixPoint2(3, 4)), 5);
    CPixPoint2 copy = c;
    EXPECT_FLOAT_EQ(copy.x, 2);
}
