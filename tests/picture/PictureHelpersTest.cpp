// The picture helpers: thumbnails, JPEG re-save, fitting into a box.
#include "picture/PictureHelpers.h"
#include "image/PixImage.h"
#include "image/codecs/PixImageJPG.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks a thumbnail file: 100 x 100, the picture (of colour `c`) covering
// the centred box of pw x ph, white around it (JPEG tolerances).
void ExpectThumbnail(const std::string& path, int pw, int ph, RGBQUAD c)
{
    // An ASSERT in a helper returns from the helper alone, so after a file that does not load the
    // calling test goes on with its next case.
    CPixImageJPG t;
    ASSERT_TRUE(t.Load(path.c_str()));
    ASSERT_EQ(t.GetWidth(), 100u);
    ASSERT_EQ(t.GetHeight(), 100u);
    // Integer division places the box. A 100 x 75 picture gets left 0 and bottom 12, a 25 x 100
    // one gets left 37 and bottom 0.
    int left = (100 - pw) / 2, bottom = (100 - ph) / 2;
    // Each channel may differ by up to 23, which absorbs JPEG loss and still tells a picture from
    // the white margin: grey 90 and white are 165 apart.
    auto similar = [](RGBQUAD a, RGBQUAD b) {
        return abs(a.rgbRed - b.rgbRed) < 24 && abs(a.rgbGreen - b.rgbGreen) < 24 && abs(a.rgbBlue - b.rgbBlue) < 24;
    };
    const RGBQUAD white = Quad(255, 255, 255);
    EXPECT_TRUE(similar(t.GetPixelColor(50, 50), c));
    // The probes sit two pixels inside opposite corners of the box, because JPEG smears colours
    // across a sharp edge.
    EXPECT_TRUE(similar(t.GetPixelColor(left + 2, bottom + 2), c));
    EXPECT_TRUE(similar(t.GetPixelColor(left + pw - 3, bottom + ph - 3), c));
    // With a margin narrower than three pixels, left - 3 would be a negative coordinate, so a
    // picture as wide as the thumbnail skips the side probes.
    if (left >= 3) {
        EXPECT_TRUE(similar(t.GetPixelColor(left - 3, 50), white));
        EXPECT_TRUE(similar(t.GetPixelColor(left + pw + 2, 50), white));
    }
    if (bottom >= 3) {
        EXPECT_TRUE(similar(t.GetPixelColor(50, bottom - 3), white));
        EXPECT_TRUE(similar(t.GetPixelColor(50, bottom + ph + 2), white));
    }
}

}  // namespace

TEST(MakeThumbnail, CentredOnWhite)
{
    // 50 x 20 already fits and is not enlarged. 4000 x 3000 shrinks by 40 to 100 x 75, and 300 x
    // 1200 by 12 to 25 x 100.
    struct Case {
        uint32_t w, h;
        int pw, ph;
    } cases[] = {{50, 20, 50, 20}, {4000, 3000, 100, 75}, {300, 1200, 25, 100}};
    const RGBQUAD red = Quad(200, 30, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        CPixImage img(c.w, c.h, 24);
        for (uint32_t y = 0; y < c.h; y++) {
            BYTE* row = img.GetBits(y);
            for (uint32_t x = 0; x < c.w; x++) {
                // A 24-bit row holds blue, green, red for each pixel. The loop is needed because
                // Clear takes a single value, which cannot give three different channels.
                row[3 * x] = red.rgbBlue;
                row[3 * x + 1] = red.rgbGreen;
                row[3 * x + 2] = red.rgbRed;
            }
        }
        std::string path = TempPath("thumb.jpg");
        ASSERT_TRUE(MakeThumbnail(&img, path.c_str()));
        ExpectThumbnail(path, c.pw, c.ph, red);
    }
}

// A colour-mapped picture (such as a GIF) cannot go into a JPEG as it is:
// it is raised to 24 bits first instead of failing.
TEST(MakeThumbnail, ColourMappedPicture)
{
    // Clear(0) sets the pixels to palette index 0, so the thumbnail shows green only if the
    // palette is looked up during the conversion.
    CPixImage img(40, 40, 8);
    img.SetPaletteColor(0, 10, 200, 30);
    img.Clear(0);
    std::string path = TempPath("thumb8.jpg");
    ASSERT_TRUE(MakeThumbnail(&img, path.c_str()));
    ExpectThumbnail(path, 40, 40, Quad(10, 200, 30));

    // An image without pixels has nothing to scale and must be refused.
    CPixImage empty;
    EXPECT_FALSE(MakeThumbnail(&empty, path.c_str()));
}

TEST(MakeThumbnail, FromJpegFileUsesScaledDecode)
{
    CPixImage big(1600, 1200, 24);
    big.Clear(90);
    std::string photo = TempPath("big.jpg");
    ASSERT_TRUE(big.Save(photo.c_str(), PIXIMAGE_FORMAT_JPG));
    std::string thumb = TempPath("big_thumb.jpg");
    int32_t w = 0, h = 0;
    // The sizes handed back are those of the photo, 1600 x 1200, even if it is decoded at a
    // smaller scale. The thumbnail is a sixteenth of that, 100 x 75.
    ASSERT_TRUE(MakeThumbnailFromJpegFile(photo.c_str(), thumb.c_str(), &w, &h));
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    ExpectThumbnail(thumb, 100, 75, Quad(90, 90, 90));
    EXPECT_FALSE(MakeThumbnailFromJpegFile(JpegFixture("notjpeg.jpg").c_str(), thumb.c_str(), &w, &h));
}

TEST(ResaveJpeg, OverItsOwnSource)
{
    std::string path = TempPath("resave.jpg");
    WriteFileBytes(path, ReadFileBytes(JpegFixture("s444.jpg")));
    // A null target means the source is replaced. The width must survive, and the low third
    // argument must give a smaller file than the fixture.
    ASSERT_TRUE(ResaveJpeg(path.c_str(), nullptr, 30));
    CPixImageJPG img;
    ASSERT_TRUE(img.Load(path.c_str()));
    EXPECT_EQ(img.GetWidth(), 97u);
    EXPECT_LT(ReadFileBytes(path).size(), ReadFileBytes(JpegFixture("s444.jpg")).size());
    // The new file goes through a temporary name beside the source; an empty read stands for its
    // absence.
    EXPECT_TRUE(ReadFileBytes(path + ".resave.tmp").empty());

    // A failed load leaves the source alone.
    std::string bad = TempPath("bad.jpg");
    WriteFileBytes(bad, ReadFileBytes(JpegFixture("notjpeg.jpg")));
    EXPECT_FALSE(ResaveJpeg(bad.c_str(), nullptr, 50));
    EXPECT_EQ(ReadFileBytes(bad), ReadFileBytes(JpegFixture("notjpeg.jpg")));

    std::string other = TempPath("resave_target.jpg");
    ASSERT_TRUE(ResaveJpeg(JpegFixture("s444.jpg").c_str(), other.c_str(), 80));
    EXPECT_FALSE(ReadFileBytes(other).empty());
}

TEST(FitImageSize, Table)
{
    // The smaller of the two ratios wins and never exceeds 1. For 3000 x 4000 in 1024 x 768 it is
    // 768 / 4000 = 0.192, giving 576 x 768; 1000 x 10 in 100 x 100 gives 100 x 1.
    struct Case {
        uint32_t w, h;
        int32_t bw, bh, cx, cy;
    } cases[] = {
        {4000, 3000, 1024, 768, 1024, 768},
        {3000, 4000, 1024, 768, 576, 768},
        {640, 480, 1024, 768, 640, 480},
        {1000, 10, 100, 100, 100, 1},
        {10, 1000, 100, 100, 1, 100},
        {50, 50, 100, 40, 40, 40},
    };
    for (const Case& c : cases) {
        CPixImage img(c.w, c.h, 8);
        PixSize s = FitImageSize(&img, c.bw, c.bh);
        EXPECT_EQ(s.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(s.cy, c.cy) << c.w << "x" << c.h;
    }
    // A picture of no width used to divide by zero.
    CPixImage empty;
    PixSize s = FitImageSize(&empty, 1024, 768);
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
}
