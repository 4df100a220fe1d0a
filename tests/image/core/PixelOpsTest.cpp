// Pixel, palette, selection and alpha access.
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include "image/PixImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// A read outside the picture does not fail. With no transparent index set it returns 9 here, the
// value stored in the first byte of the bits; once index 5 is made transparent it returns 5.
// Column 4 is the first one past the right edge, so it tests the upper bound exactly.
TEST(Pixels, IndexOutsideThePicture)
{
    CPixImage img(4, 4, 8, 0);
    img.GetBits()[0] = 9;
    EXPECT_EQ(9, img.GetPixelIndex(-1, 0));
    img.SetTransIndex(5);
    EXPECT_EQ(5, img.GetPixelIndex(-1, 0));
    EXPECT_EQ(5, img.GetPixelIndex(4, 0));
}

// The left pixel of a 4-bit pair lives in the high nibble, and a value too wide for the depth is
// masked: 0x1F becomes 0x0F and turns byte 0x0A into 0xFA. At 1 bit, pixel 9 is bit 6 of byte 1,
// hence 0x40, and 3 is cut to 1.
TEST(Pixels, NibblesAndBits)
{
    CPixImage four(4, 2, 4, 0);
    four.GetBits()[0] = 0x0A;
    four.SetPixelIndex(0, 0, 0x1F);
    EXPECT_EQ(0xFA, four.GetBits()[0]);
    EXPECT_EQ(0x0F, four.GetPixelIndex(0, 0));
    EXPECT_EQ(0x0A, four.GetPixelIndex(1, 0));
    CPixImage one(10, 1, 1, 0);
    one.SetPixelIndex(9, 0, 3);
    EXPECT_EQ(0x40, one.GetBits()[1]);
    EXPECT_EQ(1, one.GetPixelIndex(9, 0));
}

// The Blind accessors throw an int instead of falling back as GetPixelIndex does. The three probes
// cover an index read on a 24-bit picture, a column equal to the width, and an alpha read where no
// alpha layer was created.
TEST(Pixels, BlindAccessorsThrowOutside)
{
    struct Probe : CPixImage {
        Probe() : CPixImage(2, 2, 24, 0) {}
        void Index() { BlindGetPixelIndex(0, 0); }
        void Colour() { BlindGetPixelColor(2, 0); }
        void Alpha() { BlindAlphaGet(0, 0); }
    } p;
    EXPECT_THROW(p.Index(), int);
    EXPECT_THROW(p.Colour(), int);
    EXPECT_THROW(p.Alpha(), int);
}

// The share belongs to the new colour: red is 100 * 0.5 + 200 * 0.5 = 150. A share of 3.0 counts
// as 1 and gives exactly the new colour, where an unclamped red would reach 400.
TEST(Pixels, BlendIsClampedToZeroAndOne)
{
    CPixImage img(2, 1, 24, 0);
    img.SetPixelColor(0, 0, Quad(100, 100, 100));
    img.SetPixelColor(1, 0, Quad(100, 100, 100));
    img.BlendPixelColor(0, 0, Quad(200, 0, 50), 0.5f);
    RGBQUAD c = img.GetPixelColor(0, 0);
    EXPECT_EQ(150, c.rgbRed);
    EXPECT_EQ(50, c.rgbGreen);
    EXPECT_EQ(75, c.rgbBlue);
    img.BlendPixelColor(1, 0, Quad(200, 0, 50), 3.0f);
    c = img.GetPixelColor(1, 0);
    EXPECT_EQ(200, c.rgbRed);
    EXPECT_EQ(0, c.rgbGreen);
}

TEST(Pixels, DrawLineTakesBothXThenBothY)
{
    CPixImage img(5, 5, 24, 0);
    img.Clear(0);
    // The arguments are x0, x1, y0, y1. Read as two (x, y) points, the same numbers would describe
    // the single pixel (0, 4) instead of the diagonal.
    img.DrawLine(0, 4, 0, 4, RGB(255, 0, 0));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(255, img.GetPixelColor(i, i).rgbRed) << i;
    EXPECT_EQ(0, img.GetPixelColor(4, 0).rgbRed);
    // Far outside: only the part inside is drawn, and nothing overflows.
    img.DrawLine(-2000000000, 2000000000, 2, 2, RGB(0, 255, 0));
    EXPECT_EQ(255, img.GetPixelColor(3, 2).rgbGreen);
}

// The pixels every step of the line would set, walked one by one from its
// start: what a line must draw wherever its ends lie.
std::set<std::pair<int64_t, int64_t>> LineWalkedStepByStep(int64_t x, int64_t y, int64_t endX, int64_t endY, int size)
{
    std::set<std::pair<int64_t, int64_t>> pixels;
    int64_t dx = endX - x, dy = endY - y;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    // The error term starts at half the longer side, positive when x leads and negative when y
    // does. From (0,0) to (4,2) it starts at 2 and the walk gives (0,0), (1,0), (2,1), (3,1),
    // (4,2).
    int64_t err = (dx > dy ? dx : -dy) / 2;
    // One pixel is set per step along the longer side, both ends included, so a line whose ends
    // coincide still takes one step.
    for (int64_t i = 0, n = (dx > dy ? dx : dy) + 1; i < n; i++) {
        // Steps outside the picture are not recorded but still advance the error term, which
        // decides where the line enters the picture.
        if (x >= 0 && y >= 0 && x < size && y < size)
            pixels.insert({x, y});
        // Both tests must see the error from before this step. With dx 4, dy 2 and err 2, the x
        // step lowers err to 0, and testing that for y would move up one pixel too early.
        const int64_t e2 = err;
        if (e2 > -dx) {
            err -= dy;
            x += sx;
        }
        if (e2 < dy) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

// Lines that start or end outside the picture (up to far outside, where
// walking every step would take seconds) draw exactly the pixels the walk
// from their start would, in every direction.
TEST(Pixels, DrawLineOutsideThePictureDrawsWhatTheWalkWould)
{
    const int size = 7;
    // The fixed seed repeats the same lines on each run, so a failing line can be reproduced.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> around(-12, 18);
    // The fields follow the argument order of DrawLine. LineWalkedStepByStep takes x, y, endX,
    // endY instead, so the two calls below pass them differently.
    struct Line {
        int x0, x1, y0, y1;
    };
    // The fixed cases include a horizontal and a vertical line, the full int range on both axes
    // and a single point. The lowest int is written as -2147483647 - 1 because 2147483648 does not
    // fit an int before the minus sign applies.
    std::vector<Line> lines = {{-1000000, 1000006, 3, 3},     {3, 3, 1000006, -1000000}, {-999999, 6, -999994, 1},
                               {2000000000, -2000000000, 0, 6}, {-2147483647 - 1, 2147483647, -2147483647 - 1, 2147483647},
                               {-700, 40, 3, -30},            {5, 5, 5, 5}};
    for (int i = 0; i < 3000; i++)
        lines.push_back({around(random), around(random), around(random), around(random)});
    for (const Line& line : lines) {
        CPixImage img(size, size, 24, 0);
        img.Clear(0);
        img.DrawLine(line.x0, line.x1, line.y0, line.y1, RGB(255, 0, 0));
        std::set<std::pair<int64_t, int64_t>> drawn;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++)
                if (img.GetPixelColor(x, y).rgbRed == 255)
                    drawn.insert({x, y});
        // Widening to 64 bits before subtracting keeps the full-range line from overflowing. Only
        // the x extent is tested: a line added here that is long in y alone would still be walked
        // step by step. Lines too wide to walk only have to hit some pixel.
        if (std::llabs(static_cast<int64_t>(line.x1) - line.x0) < 100000000)
            ASSERT_EQ(LineWalkedStepByStep(line.x0, line.y0, line.x1, line.y1, size), drawn)
                << "(" << line.x0 << "," << line.y0 << ") to (" << line.x1 << "," << line.y1 << ")";
        else
            EXPECT_FALSE(drawn.empty()) << "(" << line.x0 << "," << line.y0 << ") to (" << line.x1 << "," << line.y1 << ")";
    }
}

// Entries 3 and 7 are the same red, and the lower index wins. The repeated query must give the
// same answer, and changing entry 1 to an exact match must displace it: a result remembered from
// before the palette change would still say 3.
TEST(Palette, NearestIndexCacheAndTies)
{
    CPixImage img(2, 2, 4, 0);
    img.SetPaletteColor(3, Quad(255, 0, 0));
    img.SetPaletteColor(7, Quad(255, 0, 0));
    EXPECT_EQ(3, img.GetNearestIndex(Quad(250, 0, 0)));
    EXPECT_EQ(3, img.GetNearestIndex(Quad(250, 0, 0)));
    img.SetPaletteColor(1, Quad(250, 0, 0));
    EXPECT_EQ(1, img.GetNearestIndex(Quad(250, 0, 0)));
}

// The ramp spreads 0 to 255 over the palette, so 4-bit entries are 17 apart and entry 3 is 51.
// IsGrayScale accepts only the 8-bit picture here, although the other two hold grey ramps as well.
TEST(Palette, GreyRampsAndGreyTest)
{
    CPixImage one(2, 2, 1, 0), four(2, 2, 4, 0), eight(2, 2, 8, 0);
    one.SetGrayPalette();
    four.SetGrayPalette();
    eight.SetGrayPalette();
    EXPECT_EQ(255, one.GetPaletteColor(1).rgbRed);
    EXPECT_EQ(17 * 3, four.GetPaletteColor(3).rgbGreen);
    EXPECT_FALSE(one.IsGrayScale());
    EXPECT_FALSE(four.IsGrayScale());
    EXPECT_TRUE(eight.IsGrayScale());
}

TEST(Palette, ColoursImportantAndStandardPalette)
{
    // Counts beyond the palette are cut to its size at 1 and 4 bits, 5 to 2 and 20 to 16, while
    // 300 at 8 bits is stored as 0 rather than 256.
    struct Case {
        uint32_t bpp, asked, stored;
    } cases[] = {{8, 300, 0}, {4, 20, 16}, {1, 5, 2}, {8, 77, 77}, {8, 0, 0}};
    for (const Case& c : cases) {
        CPixImage img(2, 2, c.bpp, 0);
        img.SetClrImportant(c.asked);
        EXPECT_EQ(c.stored, img.GetClrImportant()) << c.bpp << " bits, " << c.asked;
    }
    CPixImage img(2, 2, 8, 0);
    img.SetStdPalette();
    RGBQUAD c = img.GetPaletteColor(40);
    EXPECT_TRUE(c.rgbRed == 0xfe && c.rgbGreen == 0 && c.rgbBlue == 0);
    c = img.GetPaletteColor(246);
    EXPECT_TRUE(c.rgbRed == 0xff && c.rgbGreen == 0xfb && c.rgbBlue == 0xf0);
    CPixImage four(2, 2, 4, 0);
    four.SetStdPalette();
    c = four.GetPaletteColor(8);
    EXPECT_TRUE(c.rgbRed == 0x80 && c.rgbGreen == 0x80 && c.rgbBlue == 0x80);
}

// The share is a percentage held between 0 and 100. At 150 the red of entry 0 becomes 200, not
// 250; at -50 nothing changes. The blue of entry 1 is 0 because the first call already replaced
// it.
TEST(Palette, BlendShareIsClamped)
{
    CPixImage img(2, 2, 1, 0);
    img.SetPaletteColor(0, Quad(100, 100, 100));
    img.SetPaletteColor(1, Quad(0, 200, 255));
    img.BlendPalette(RGB(200, 0, 0), 150);
    EXPECT_EQ(200, img.GetPaletteColor(0).rgbRed);
    img.BlendPalette(RGB(0, 0, 0), -50);
    EXPECT_EQ(200, img.GetPaletteColor(0).rgbRed);
    EXPECT_EQ(0, img.GetPaletteColor(1).rgbBlue);
}

// Swapping exchanges the two palette entries and renumbers the pixels that use them, so the
// picture looks the same: pixel 0 goes from index 1 to 2 and still shows red 10.
TEST(Palette, SwapIndexMovesPixelsWithTheirColours)
{
    CPixImage img(3, 1, 8, 0);
    img.SetPaletteColor(1, Quad(10, 0, 0));
    img.SetPaletteColor(2, Quad(20, 0, 0));
    img.SetPixelIndex(0, 0, 1);
    img.SetPixelIndex(1, 0, 2);
    img.SwapIndex(1, 2);
    EXPECT_EQ(2, img.GetPixelIndex(0, 0));
    EXPECT_EQ(10, img.GetPixelColor(0, 0).rgbRed);
    EXPECT_EQ(20, img.GetPixelColor(1, 0).rgbRed);
}

TEST(Selection, RectanglesAnyWayRound)
{
    CPixImage img(12, 8, 24, 0);
    // RECT holds left, top, right, bottom, so both pairs may come in either order. This one
    // selects columns 2 to 9 and rows 1 to 4; the larger edge is excluded.
    RECT r = {10, 1, 2, 5};
    ASSERT_TRUE(img.SelectionAddRect(r));
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 12; x++)
            EXPECT_EQ(x >= 2 && x < 10 && y >= 1 && y < 5, img.SelectionIsInside(x, y)) << x << "," << y;
    RECT box;
    // In the returned box bottom is the smaller y and top the larger, and right and top lie one
    // past the last selected pixel.
    img.SelectionGetBox(box);
    EXPECT_EQ(2, box.left);
    EXPECT_EQ(10, box.right);
    EXPECT_EQ(1, box.bottom);
    EXPECT_EQ(5, box.top);
    ASSERT_TRUE(img.SelectionInvert());
    EXPECT_FALSE(img.SelectionIsInside(2, 1));
    EXPECT_TRUE(img.SelectionIsInside(0, 0));
}

TEST(Selection, EllipseNeedsWidthAndHeight)
{
    CPixImage img(20, 20, 24, 0);
    // Left equals right, so the ellipse has no width and is refused, yet a selection exists
    // afterwards.
    RECT flat = {5, 5, 5, 15};
    EXPECT_FALSE(img.SelectionAddEllipse(flat));
    EXPECT_TRUE(img.SelectionIsValid());
    // The ellipse has radius 10 about (10, 10). Both corners fall outside it: (19, 19) is at
    // squared distance 81 + 81 = 162, beyond 100.
    RECT r = {0, 20, 20, 0};
    ASSERT_TRUE(img.SelectionAddEllipse(r));
    EXPECT_TRUE(img.SelectionIsInside(10, 10));
    EXPECT_FALSE(img.SelectionIsInside(0, 0));
    EXPECT_FALSE(img.SelectionIsInside(19, 19));
}

TEST(Selection, PolygonsWithOutlineAndSeparatedOutlines)
{
    CPixImage img(30, 20, 24, 0);
    // The point with x = -1 ends the first outline and starts a second, and it counts towards the
    // 9 points passed. Outline pixels belong to the selection, so (8, 8) is inside, unlike the far
    // edge of a rectangle. (10, 5) lies between the two squares and stays out.
    POINT pts[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {-1, 0}, {15, 10}, {20, 10}, {20, 15}, {15, 15}};
    ASSERT_TRUE(img.SelectionAddPolygon(pts, 9));
    EXPECT_TRUE(img.SelectionIsInside(2, 2));
    EXPECT_TRUE(img.SelectionIsInside(8, 8));
    EXPECT_TRUE(img.SelectionIsInside(5, 5));
    EXPECT_TRUE(img.SelectionIsInside(17, 12));
    EXPECT_FALSE(img.SelectionIsInside(1, 1));
    EXPECT_FALSE(img.SelectionIsInside(10, 5));
    EXPECT_FALSE(img.SelectionIsInside(25, 18));
    // Outlines far outside the picture are clipped, not walked point by point.
    POINT distant[] = {{-100000000, -5}, {100000000, -5}, {0, 100000000}};
    EXPECT_TRUE(img.SelectionAddPolygon(distant, 3));
}

TEST(Selection, ColourPixelAndSplit)
{
    CPixImage img(4, 3, 24, 0);
    img.Clear(0);
    img.SetPixelColor(3, 2, Quad(1, 2, 3));
    // Each Add call extends the existing selection, so the split plane shows 255 at both the
    // matching pixel and the one added by position, and 0 elsewhere.
    ASSERT_TRUE(img.SelectionAddColor(Quad(1, 2, 3)));
    ASSERT_TRUE(img.SelectionAddPixel(0, 0));
    EXPECT_FALSE(img.SelectionAddPixel(4, 0));
    CPixImage plane;
    ASSERT_TRUE(img.SelectionSplit(&plane));
    EXPECT_EQ(8, plane.GetBpp());
    EXPECT_EQ(255, plane.GetPixelIndex(3, 2));
    EXPECT_EQ(255, plane.GetPixelIndex(0, 0));
    EXPECT_EQ(0, plane.GetPixelIndex(1, 1));
}

// A grey palette is not enough for an alpha source: the 1-bit and 4-bit pictures are refused,
// matching what IsGrayScale says of them. The 8-bit indices are taken as alpha levels, so 77
// inverts to 178.
TEST(Alpha, SetFromAnImageNeedsEightBitGrey)
{
    CPixImage img(16, 4, 24, 0);
    CPixImage one(16, 4, 1, 0), four(16, 4, 4, 0), grey(16, 4, 8, 0);
    one.SetGrayPalette();
    four.SetGrayPalette();
    grey.SetGrayPalette();
    grey.Clear(77);
    EXPECT_FALSE(img.AlphaSet(one));
    EXPECT_FALSE(img.AlphaSet(four));
    ASSERT_TRUE(img.AlphaSet(grey));
    EXPECT_EQ(77, img.AlphaGet(15, 3));
    img.AlphaInvert();
    EXPECT_EQ(255 - 77, img.AlphaGet(0, 0));
    CPixImage split;
    ASSERT_TRUE(img.AlphaSplit(&split));
    EXPECT_EQ(255 - 77, split.GetPixelIndex(5, 2));
}

TEST(Alpha, StripBlendsOverTheTransparentColour)
{
    CPixImage img(3, 2, 24, 0);
    img.Clear(10);
    img.AlphaCreate();
    // The cast picks the overload taking one level, beside those taking an image or a position.
    // Level 0 is fully transparent, so stripping leaves only the transparent colour.
    img.AlphaSet(static_cast<BYTE>(0));
    img.SetTransColor(Quad(255, 255, 255));
    img.AlphaStrip();
    EXPECT_FALSE(img.AlphaIsValid());
    EXPECT_EQ(255, img.GetPixelColor(2, 1).rgbGreen);

    CPixImage pal(3, 2, 8, 0);
    // Quality is moved off 90 to show that stripping palette alpha, which turns the picture into
    // 24 bits, also puts type and quality back to 0 and 90.
    pal.SetJpegQuality(50);
    pal.SetPaletteColor(0, Quad(200, 100, 0, 255));
    pal.AlphaPaletteEnable();
    pal.Clear(0);
    pal.AlphaStrip();
    EXPECT_EQ(24, pal.GetBpp());
    EXPECT_EQ(0u, pal.GetType());
    EXPECT_EQ(90, pal.GetJpegQuality());
    EXPECT_EQ(200, pal.GetPixelColor(1, 1).rgbRed);
}

TEST(Alpha, FlipMirrorAndPaletteSplit)
{
    CPixImage img(2, 2, 8, 0);
    // One marked level is followed through both moves: flipping takes it from (0, 0) to (0, 1),
    // mirroring on to (1, 1).
    img.AlphaCreate();
    img.AlphaSet(0, 0, 1);
    ASSERT_TRUE(img.AlphaFlip());
    EXPECT_EQ(1, img.AlphaGet(0, 1));
    ASSERT_TRUE(img.AlphaMirror());
    EXPECT_EQ(1, img.AlphaGet(1, 1));
    // Storing 99 in the entry has no effect on the split until palette alpha is enabled. The split
    // then gives each pixel the alpha of its entry; pixel (0, 0) still has index 0.
    img.SetPaletteColor(0, Quad(0, 0, 0, 99));
    CPixImage split;
    EXPECT_FALSE(img.AlphaPaletteSplit(&split));
    img.AlphaPaletteEnable();
    ASSERT_TRUE(img.AlphaPaletteSplit(&split));
    EXPECT_EQ(99, split.GetPixelIndex(0, 0));
    img.AlphaPaletteClear();
    EXPECT_FALSE(img.AlphaPaletteIsValid());
}

}  // namespace
