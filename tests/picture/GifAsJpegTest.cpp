// The signature picture path: a GIF becomes a JPEG-decoded image.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "picture/PictureHelpers.h"
#include "image/PixImage.h"

namespace {

// Writes small GIFs with known pixels and checks what LoadGifAsJpeg makes of them: a 24-bit image
// from both 8-bit colour and 1-bit input, or null when the file is missing or holds no picture.
// WriteGif leaves its file in the test temp folder and returns the path, which the tests load
// before sampling one pixel.
std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name;
}

// A 40 x 30 GIF: index 1 (red) everywhere, index 0 (transparent) in a corner.
std::string WriteGif(int bpp, bool grey)
{
    CPixImage image;
    image.Create(40, 30, bpp, PIXIMAGE_FORMAT_GIF);
    if (grey) {
        image.SetPaletteColor(0, 0, 0, 0);
        image.SetPaletteColor(1, 255, 255, 255);
    } else {
        image.SetPaletteColor(0, 0, 0, 255);
        image.SetPaletteColor(1, 255, 0, 0);
    }
    // The corner is 5 x 5 pixels, so the pixel the tests read, (20, 15), has index 1.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.SetPixelIndex(x, y, (x < 5 && y < 5) ? 0 : 1);
    image.SetTransIndex(0);
    const std::string path = TempPath(grey ? "grey.gif" : "colour.gif");
    EXPECT_TRUE(image.Save(path.c_str(), PIXIMAGE_FORMAT_GIF));
    return path;
}

TEST(LoadGifAsJpeg, ColourBecomesTrueColourJpeg)
{
    CPixImage* image = LoadGifAsJpeg(WriteGif(8, false).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBpp(), 24);
    EXPECT_EQ(image->GetType(), static_cast<uint32_t>(PIXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image->GetWidth(), 40u);
    EXPECT_EQ(image->GetHeight(), 30u);
    const RGBQUAD c = image->GetPixelColor(20, 15);
    // JPEG is lossy, so pure red (255, 0, 0) is checked with a margin.
    EXPECT_GT(c.rgbRed, 230);
    EXPECT_LT(c.rgbGreen, 30);
    // The returned image belongs to the caller.
    delete image;
}

TEST(LoadGifAsJpeg, OneBitPictureStillEncodes)
{
    CPixImage* image = LoadGifAsJpeg(WriteGif(1, true).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBpp(), 24);
    const RGBQUAD c = image->GetPixelColor(20, 15);
    EXPECT_GT(c.rgbRed, 240);
    EXPECT_GT(c.rgbBlue, 240);
    delete image;
}

TEST(LoadGifAsJpeg, NotAGifGivesNull)
{
    const std::string path = TempPath("not.gif");
    FILE* f = std::fopen(path.c_str(), "wb");
    // The signature is right but no picture follows, so matching the first bytes is not enough to
    // succeed.
    std::fputs("GIF89a but nothing else", f);
    std::fclose(f);
    EXPECT_EQ(LoadGifAsJpeg(path.c_str()), nullptr);
    EXPECT_EQ(LoadGifAsJpeg(TempPath("missing.gif").c_str()), nullptr);
}

}  // namespace
