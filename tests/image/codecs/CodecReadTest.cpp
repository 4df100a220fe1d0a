// Files written by ImageMagick (and a few hand-made layouts) decode to the
// pixels ImageMagick itself reads back, through detection and by format id.
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include "image/PixImage.h"
#include "image/codecs/PixImageGIF.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Decodes picture fixtures and compares the result with raw RGBA dumps kept beside them under the
// same name plus ".rgba". A table drives one parameterized test, which reads each file twice, by
// format id from its path and by detection from memory, and holds both results to the same dump.
// The remaining tests cover what one still picture cannot show: choosing a frame or icon entry,
// GIF composition and disposal, transparency, and a load that yields only the size. Frame numbers
// start at 0 and are set before the load, because the load decodes the chosen frame.
struct ReadCase {
    const char* file;
    // Used twice: as the id handed to Load, and as the type that detection must arrive at by
    // itself.
    uint32_t type;
    // The 8 used for b565.bmp and b555.bmp is one step of a 5-bit channel: 256 / 32 levels = 8.
    int tolerance;  // 16-bit pixels keep 5 bits a channel
    bool alpha;
};

// A new row needs two fixtures, the picture and its dump; without the dump the case stops at its
// first assertion.
const ReadCase kReadCases[] = {
    {"b24.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"b8.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"b4.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"b1.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"b8rle.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"b565.bmp", PIXIMAGE_FORMAT_BMP, 8, false},
    {"b555.bmp", PIXIMAGE_FORMAT_BMP, 8, false},
    {"b32.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"b8v5.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"btopdown.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"bcore.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"brle4.bmp", PIXIMAGE_FORMAT_BMP, 0, false},
    {"g256.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"g16.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"g2.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"ginter.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"gi1.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"gi2.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"gi3.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"gi4.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"gi5.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"gi9.gif", PIXIMAGE_FORMAT_GIF, 0, false},
    {"i32.ico", PIXIMAGE_FORMAT_ICO, 0, true},
    {"t24.tga", PIXIMAGE_FORMAT_TGA, 0, false},
    {"t24rle.tga", PIXIMAGE_FORMAT_TGA, 0, false},
    {"t32.tga", PIXIMAGE_FORMAT_TGA, 0, true},
    {"t32rle.tga", PIXIMAGE_FORMAT_TGA, 0, true},
    {"tmap.tga", PIXIMAGE_FORMAT_TGA, 0, false},
    {"tmaprle.tga", PIXIMAGE_FORMAT_TGA, 0, false},
    {"tgray.tga", PIXIMAGE_FORMAT_TGA, 0, false},
    {"tgrayrle.tga", PIXIMAGE_FORMAT_TGA, 0, false},
    {"tcm16.tga", PIXIMAGE_FORMAT_TGA, 0, false},
    {"tcm32.tga", PIXIMAGE_FORMAT_TGA, 0, false},
    {"x24.pcx", PIXIMAGE_FORMAT_PCX, 0, false},
    {"x8.pcx", PIXIMAGE_FORMAT_PCX, 0, false},
    {"x1.pcx", PIXIMAGE_FORMAT_PCX, 0, false},
    {"x32.pcx", PIXIMAGE_FORMAT_PCX, 0, true},
    {"w.wbmp", PIXIMAGE_FORMAT_WBMP, 0, false},
    {"wbig.wbmp", PIXIMAGE_FORMAT_WBMP, 0, false},
};

class ImageMagickFiles : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ImageMagickFiles, DecodeToImageMagicksPixels)
{
    const ReadCase& c = GetParam();
    std::vector<unsigned char> ref = ReadFileBytes(CodecFixture(std::string(c.file) + ".rgba"));
    ASSERT_FALSE(ref.empty()) << c.file;

    // The two decodes use separate objects, so nothing left by the first can help detection in the
    // second.
    CPixImage byId;
    ASSERT_TRUE(byId.Load(CodecFixture(c.file).c_str(), c.type)) << c.file << ": " << byId.GetLastError();
    EXPECT_EQ(c.type, byId.GetType());
    // An empty string means the pixels match; any other text ends up in the failure message.
    EXPECT_EQ("", CompareWithRgba(byId, ref, c.tolerance, c.alpha)) << c.file;

    // Detection finds the same codec, from a memory buffer as well.
    std::vector<unsigned char> bytes = ReadFileBytes(CodecFixture(c.file));
    CPixImage detected;
    ASSERT_TRUE(detected.Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), PIXIMAGE_FORMAT_UNKNOWN))
        << c.file << ": " << detected.GetLastError();
    EXPECT_EQ(c.type, detected.GetType()) << c.file;
    EXPECT_EQ("", CompareWithRgba(detected, ref, c.tolerance, c.alpha)) << c.file;
}

// Test names may hold only letters, digits and underscores, so "b24.bmp" becomes "b24_bmp". They
// must also be unique: two files differing only in punctuation would clash.
std::string CaseName(const ::testing::TestParamInfo<ReadCase>& info)
{
    std::string n = info.param.file;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Codecs, ImageMagickFiles, ::testing::ValuesIn(kReadCases), CaseName);

TEST(GifAnimation, FramesComposeOverTheFramesBefore)
{
    // Frames 0 and 1 as ImageMagick composes them: the transparent pixel of
    // frame 1 shows frame 0 beneath.
    for (int frame = 0; frame < 2; frame++) {
        CPixImage img;
        img.SetFrame(frame);
        ASSERT_TRUE(img.Load(CodecFixture("anim.gif").c_str(), PIXIMAGE_FORMAT_GIF)) << img.GetLastError();
        // The count covers the whole file, whichever frame was selected.
        EXPECT_EQ(3, img.GetNumFrames());
        ASSERT_EQ(24u, img.GetWidth());
        ASSERT_EQ(16u, img.GetHeight());
        std::vector<unsigned char> ref = ReadFileBytes(CodecFixture("anim.gif." + std::to_string(frame) + ".rgba"));
        EXPECT_EQ("", CompareWithRgba(img, ref, 0, false)) << "frame " << frame;
    }
}

TEST(GifAnimation, DisposalTwoClearsTheWholeCanvas)
{
    // Frame 1 asks to be disposed to the background: before frame 2 the
    // whole canvas is cleared with the first frame's transparent index
    // (none here, so index 255), not only frame 1's patch.
    CPixImage img;
    img.SetFrame(2);
    ASSERT_TRUE(img.Load(CodecFixture("anim.gif").c_str(), PIXIMAGE_FORMAT_GIF)) << img.GetLastError();
    // The corner lies outside the patch, so it serves as the sample that all other cleared pixels
    // are compared with.
    RGBQUAD cleared = TopDownColour(img, 0, 0);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 24; x++) {
            RGBQUAD c = TopDownColour(img, x, y);
            // Half-open bounds: columns 12 to 19 and rows 6 to 13, an 8 x 8 square that must be
            // pure green 128.
            bool patch = x >= 12 && x < 20 && y >= 6 && y < 14;
            if (patch) {
                EXPECT_EQ(0, c.rgbRed) << x << "," << y;
                EXPECT_EQ(128, c.rgbGreen) << x << "," << y;
                EXPECT_EQ(0, c.rgbBlue) << x << "," << y;
            } else {
                EXPECT_EQ(cleared.rgbRed, c.rgbRed) << x << "," << y;
                EXPECT_EQ(cleared.rgbGreen, c.rgbGreen) << x << "," << y;
                EXPECT_EQ(cleared.rgbBlue, c.rgbBlue) << x << "," << y;
            }
        }
    }
    // The loop proves only that the area around the patch is uniform. This also rules out a canvas
    // left uniformly at 20 40 80 hex; a colour sharing just one or two of those channels still
    // passes.
    EXPECT_FALSE(cleared.rgbRed == 0x20 && cleared.rgbGreen == 0x40 && cleared.rgbBlue == 0x80);
}

TEST(GifAnimation, FrameOutsideTheFileFails)
{
    CPixImage img;
    // The file has frames 0 to 2, so 3 is the first number past the end.
    img.SetFrame(3);
    EXPECT_FALSE(img.Load(CodecFixture("anim.gif").c_str(), PIXIMAGE_FORMAT_GIF));
    img.SetFrame(-1);
    EXPECT_FALSE(img.Load(CodecFixture("anim.gif").c_str(), PIXIMAGE_FORMAT_GIF));
}

TEST(GifTransparency, TwoColourTableWithTransparentIndex)
{
    // The transparent index fills the palette up to 256 entries; in a 1-bit
    // image only its two entries may be written.
    CPixImage img;
    ASSERT_TRUE(img.Load(CodecFixture("gtrans2.gif").c_str(), PIXIMAGE_FORMAT_GIF)) << img.GetLastError();
    // A negative index would mean no transparent colour, leaving the pixel checks below without
    // meaning.
    ASSERT_GE(img.GetTransIndex(), 0);
    std::vector<unsigned char> ref = ReadFileBytes(CodecFixture("gtrans2.gif.rgba"));
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            // Four bytes a pixel with alpha last: x = 2, y = 1 gives (16 + 2) * 4 + 3 = byte 75.
            // Alpha 0 counts as transparent.
            bool clear = ref[(y * 16 + x) * 4 + 3] == 0;
            // The dump starts with the top row while IsTransparent counts rows from the bottom, so
            // row 0 of 8 is asked for as 7.
            EXPECT_EQ(clear, img.IsTransparent(x, 7 - y)) << x << "," << y;
        }
}

TEST(GifScreen, SizeOnlyWithEscapeMinusOne)
{
    CPixImageGIF gif;
    // Must precede Load, which then succeeds with the dimensions filled in but leaves no valid
    // picture, as the last check confirms.
    gif.SetEscape(-1);
    ASSERT_TRUE(gif.Load(CodecFixture("anim.gif").c_str(), PIXIMAGE_FORMAT_GIF));
    EXPECT_EQ(24u, gif.GetWidth());
    EXPECT_EQ(16u, gif.GetHeight());
    EXPECT_FALSE(gif.IsValid());
}

TEST(IconDirectory, EachEntryByFrameNumber)
{
    // For icons the frame number selects a directory entry, and each entry has its own numbered
    // dump.
    for (int frame = 0; frame < 2; frame++) {
        CPixImage img;
        img.SetFrame(frame);
        ASSERT_TRUE(img.Load(CodecFixture("i2.ico").c_str(), PIXIMAGE_FORMAT_ICO)) << img.GetLastError();
        EXPECT_EQ(2, img.GetNumFrames());
        std::vector<unsigned char> ref = ReadFileBytes(CodecFixture("i2.ico." + std::to_string(frame) + ".rgba"));
        EXPECT_EQ("", CompareWithRgba(img, ref, 0, true)) << "entry " << frame;
    }
    CPixImage img;
    // One past the last entry has to fail rather than fall back to another icon.
    img.SetFrame(2);
    EXPECT_FALSE(img.Load(CodecFixture("i2.ico").c_str(), PIXIMAGE_FORMAT_ICO));
}

}  // namespace
