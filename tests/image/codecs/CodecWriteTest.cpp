// Save then load round trips for every format and depth the codecs write,
// and the header details the writers must get right.
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/codecs/CodecBytes.h"
#include "image/codecs/PixImageGIF.h"
#include "image/codecs/PixImageJPG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A picture of the given depth whose colours all differ from their
// neighbours; odd sizes exercise row padding.
void MakePicture(CPixImage& img, uint32_t bpp, bool alpha, uint32_t w = 41, uint32_t h = 29)
{
    // A fatal assertion here returns from this helper only, so a calling test carries on with
    // whatever image it has and fails further down as well.
    ASSERT_TRUE(img.Create(w, h, bpp, 0));
    if (bpp == 1) {
        img.SetPaletteColor(0, Quad(0, 0, 0));
        img.SetPaletteColor(1, Quad(255, 255, 255));
    } else if (bpp <= 8) {
        // The cast wraps the products to a byte. Because 37 is odd, i * 37 gives a different red
        // for each of 256 indices, so a wrong index always shows as a wrong colour. Entry 7, for
        // example, has red 259 - 256 = 3, green 178 and blue 38.
        for (uint32_t i = 0; i < img.GetNumColors(); i++)
            img.SetPaletteColor(static_cast<BYTE>(i), Quad(static_cast<BYTE>(i * 37), static_cast<BYTE>(255 - i * 11),
                                                          static_cast<BYTE>(i * 5 + 3)));
    }
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            // Neighbours in a row are 7 indices apart, modulo the palette size; with two colours
            // that makes a checkerboard. In 24-bit pictures of the default size red reaches 240
            // and green 224 without wrapping, so x and y can be told from the colour. That gives
            // 41 * 29 = 1189 colours, more than one 256-entry palette holds.
            int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
            if (bpp <= 8)
                img.SetPixelIndex(xi, yi, static_cast<BYTE>((x * 7 + y * 3) % img.GetNumColors()));
            else
                img.SetPixelColor(xi, yi, Quad(static_cast<BYTE>(x * 6), static_cast<BYTE>(y * 8),
                                              static_cast<BYTE>((x * y) % 251)));
        }
    // Every fifth diagonal is fully transparent and the rest has varied values. The colours
    // beneath alpha 0 are kept, so a writer that drops the colour of invisible pixels fails the
    // comparison.
    if (alpha) {
        ASSERT_TRUE(img.AlphaCreate());
        for (uint32_t y = 0; y < h; y++)
            for (uint32_t x = 0; x < w; x++)
                img.AlphaSet(static_cast<int32_t>(x), static_cast<int32_t>(y),
                             static_cast<BYTE>((x + y) % 5 == 0 ? 0 : (x * 13 + y) % 256));
    }
}

// One row of the round trip table. All four fields go into the test's name, so two equal rows
// would produce a duplicate name, which GoogleTest rejects.
struct RoundTrip {
    uint32_t type;
    uint32_t bpp;
    bool alpha;
    // Selects the GIF coder: 0 is LZW, 1 plain codes and 2 runs. Rows for other formats leave it
    // at 0.
    uint32_t gifOption;
};

// Only combinations that come back exactly belong here, since the test allows no colour tolerance.
// JPEG is lossy and therefore has no row.
const RoundTrip kRoundTrips[] = {
    {PIXIMAGE_FORMAT_BMP, 1, false, 0},  {PIXIMAGE_FORMAT_BMP, 4, false, 0},  {PIXIMAGE_FORMAT_BMP, 8, false, 0},
    {PIXIMAGE_FORMAT_BMP, 24, false, 0}, {PIXIMAGE_FORMAT_GIF, 1, false, 0},  {PIXIMAGE_FORMAT_GIF, 4, false, 0},
    {PIXIMAGE_FORMAT_GIF, 8, false, 0},  {PIXIMAGE_FORMAT_GIF, 24, false, 0}, {PIXIMAGE_FORMAT_GIF, 8, false, 1},
    {PIXIMAGE_FORMAT_GIF, 8, false, 2},  {PIXIMAGE_FORMAT_GIF, 1, false, 2},  {PIXIMAGE_FORMAT_GIF, 4, false, 1},
    {PIXIMAGE_FORMAT_GIF, 24, false, 2}, {PIXIMAGE_FORMAT_ICO, 1, false, 0},  {PIXIMAGE_FORMAT_ICO, 4, false, 0},
    {PIXIMAGE_FORMAT_ICO, 8, false, 0},  {PIXIMAGE_FORMAT_ICO, 24, false, 0}, {PIXIMAGE_FORMAT_ICO, 24, true, 0},
    {PIXIMAGE_FORMAT_TGA, 8, false, 0},  {PIXIMAGE_FORMAT_TGA, 24, false, 0}, {PIXIMAGE_FORMAT_TGA, 24, true, 0},
    {PIXIMAGE_FORMAT_PCX, 1, false, 0},  {PIXIMAGE_FORMAT_PCX, 4, false, 0},  {PIXIMAGE_FORMAT_PCX, 8, false, 0},
    {PIXIMAGE_FORMAT_PCX, 24, false, 0}, {PIXIMAGE_FORMAT_PCX, 24, true, 0},  {PIXIMAGE_FORMAT_WBMP, 1, false, 0},
};

class SaveLoad : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SaveLoad, GivesBackTheSamePixels)
{
    const RoundTrip& c = GetParam();
    CPixImage src;
    MakePicture(src, c.bpp, c.alpha);
    // The option has to be set before Encode, which takes no coder argument of its own.
    src.SetCodecOption(c.gifOption, PIXIMAGE_FORMAT_GIF);
    BYTE* buf = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(src.Encode(buf, size, c.type)) << src.GetLastError();
    CPixImage back;
    bool ok = back.Decode(buf, static_cast<uint32_t>(size), c.type);
    // The buffer is released before the result is checked, so a failed decode does not leak it.
    // The pixels are compared after this point, so the decoded image cannot depend on the buffer.
    CPixImage::FreeMemory(buf);
    ASSERT_TRUE(ok) << back.GetLastError();
    ASSERT_EQ(src.GetWidth(), back.GetWidth());
    ASSERT_EQ(src.GetHeight(), back.GetHeight());
    // Checked in both directions: alpha must survive, and a picture without alpha must not gain
    // any.
    EXPECT_EQ(c.alpha, back.AlphaIsValid());
    for (int32_t y = 0; y < static_cast<int32_t>(src.GetHeight()); y++)
        for (int32_t x = 0; x < static_cast<int32_t>(src.GetWidth()); x++) {
            // Colours are compared, not indices, so a codec may return another depth or palette
            // order and still pass. The reserved byte is left out; alpha has its own check below.
            RGBQUAD a = src.GetPixelColor(x, y, false), b = back.GetPixelColor(x, y, false);
            ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue)
                << "pixel " << x << "," << y;
            if (c.alpha) {
                ASSERT_EQ(src.AlphaGet(x, y), back.AlphaGet(x, y)) << "alpha " << x << "," << y;
            }
        }
}

// Builds names such as ico_24_alpha_opt0, using only the letters, digits and underscores that
// GoogleTest accepts.
std::string RoundTripName(const ::testing::TestParamInfo<RoundTrip>& info)
{
    // Indexed by the numeric format value, so the order must follow the format constants. A format
    // beyond the last entry needs a name here before it gets a row in the table.
    static const char* names[] = {"x", "bmp", "gif", "jpg", "ico", "tga", "pcx", "wbmp"};
    return std::string(names[info.param.type]) + "_" + std::to_string(info.param.bpp) +
           (info.param.alpha ? "_alpha" : "") + "_opt" + std::to_string(info.param.gifOption);
}

INSTANTIATE_TEST_SUITE_P(Codecs, SaveLoad, ::testing::ValuesIn(kRoundTrips), RoundTripName);

// Encodes to memory and hands back a copy that frees itself. A failed encode gives an empty
// vector, and the reason stays in the image's last error for the caller to read.
std::vector<BYTE> EncodeToBytes(CPixImage& img, uint32_t type)
{
    BYTE* buf = nullptr;
    int32_t size = 0;
    std::vector<BYTE> out;
    if (img.Encode(buf, size, type))
        out.assign(buf, buf + size);
    // Reached on success and on failure alike; the bytes have been copied by now.
    CPixImage::FreeMemory(buf);
    return out;
}

TEST(WbmpWriter, SizesFrom128UseTheMultiByteForm)
{
    CPixImage img;
    MakePicture(img, 1, false, 200, 130);
    std::vector<BYTE> file = EncodeToBytes(img, PIXIMAGE_FORMAT_WBMP);
    // The comparison below reads six bytes, so a shorter file has to stop the test here.
    ASSERT_GE(file.size(), 6u);
    // After two zero bytes come width and height, seven bits to a byte, with the high bit set when
    // another byte follows. 0x81 0x48 is 1 * 128 + 72 = 200, and 0x81 0x02 is 128 + 2 = 130.
    const BYTE head[] = {0, 0, 0x81, 0x48, 0x81, 0x02};
    EXPECT_EQ(0, memcmp(file.data(), head, sizeof(head)));
    // A row of 200 one-bit pixels packs into 25 bytes with no further padding, so the file is 6 +
    // 3250 = 3256 bytes.
    EXPECT_EQ(sizeof(head) + 25u * 130, file.size());
    CPixImage back;
    ASSERT_TRUE(back.Decode(file.data(), static_cast<uint32_t>(file.size()), PIXIMAGE_FORMAT_WBMP));
    EXPECT_EQ(200u, back.GetWidth());
    EXPECT_EQ(130u, back.GetHeight());
}

TEST(BmpWriter, FileSizeFieldIsTheFileLength)
{
    CPixImage img;
    MakePicture(img, 8, false);
    std::vector<BYTE> file = EncodeToBytes(img, PIXIMAGE_FORMAT_BMP);
    // The BMP file header is 14 bytes long, and the last field read below ends at byte 13.
    ASSERT_GE(file.size(), 14u);
    EXPECT_EQ(file.size(), GetLE32(file.data() + 2));
    // The pixel data offset at byte 10 covers the file header, the 40-byte info header and 256
    // palette entries of 4 bytes: 1078 in all.
    EXPECT_EQ(14u + 40 + 1024, GetLE32(file.data() + 10));
}

TEST(WritersRefuse, WhatTheirFormatCannotHold)
{
    // Each row breaks one limit of its format, either depth, size or having no writer at all. The
    // second WBMP row has the right depth and fails on its width of 256, while the test above
    // saves a width of 200.
    struct Refusal {
        uint32_t type, bpp, w, h;
        const char* text;
    } cases[] = {
        {PIXIMAGE_FORMAT_ICO, 24, 256, 256, "Can't save this image as icon"},
        {PIXIMAGE_FORMAT_TGA, 4, 8, 8, "Bit depth must be 8 or 24"},
        {PIXIMAGE_FORMAT_WBMP, 8, 8, 8, "Can't save this image as WBMP"},
        {PIXIMAGE_FORMAT_WBMP, 1, 256, 8, "Can't save this image as WBMP"},
        {PIXIMAGE_FORMAT_WMF, 24, 8, 8, "Save WMF not supported"},
    };
    for (const Refusal& r : cases) {
        CPixImage img(r.w, r.h, r.bpp, 0);
        // The encode has to run before the error text is read, as the text is left on the same
        // image object.
        EXPECT_TRUE(EncodeToBytes(img, r.type).empty()) << r.text;
        EXPECT_STREQ(r.text, img.GetLastError());
    }
}

#ifndef _WIN32
// A disk that fills up takes the writer's last buffered bytes at the close:
// the save must fail, not leave a cut-short file counted as saved.
// (/dev/full accepts the open and fails every write that reaches it.)
TEST(WritersReport, AFullDiskAtTheClose)
{
    // At 16 by 16 the BMP is just 54 + 16 * 48 = 822 bytes, small enough to wait in a stream
    // buffer, so the write error may not appear before the close.
    for (uint32_t type : {PIXIMAGE_FORMAT_JPG, PIXIMAGE_FORMAT_BMP}) {
        CPixImage img;
        MakePicture(img, 24, false, 16, 16);
        EXPECT_FALSE(img.Save("/dev/full", type)) << type;
    }
    // The JPEG class has a Save of its own that takes no format, so this path needs its own check.
    CPixImageJPG jpg;
    MakePicture(jpg, 24, false, 16, 16);
    EXPECT_FALSE(jpg.Save("/dev/full"));
}
#endif

TEST(GifWriter, AnimationKeepsEachFramesColoursOnADeeperCanvas)
{
    // Frame 0 has two colours, frame 1 a 256-entry local table: the canvas
    // set up by frame 0 must not cut frame 1's indices down to one bit.
    CPixImage f0, f1;
    // The shallow frame comes first on purpose. Frame 1 uses indices up to 19 * 7 + 9 * 3 = 160,
    // so cutting them to one bit would leave just entries 0 and 1.
    MakePicture(f0, 1, false, 20, 10);
    MakePicture(f1, 8, false, 20, 10);
    CPixImage* frames[] = {&f0, &f1};
    CPixImageGIF gif;
    gif.SetLoops(3);
    CPixMemFile out;
    out.Open();
    ASSERT_TRUE(gif.Encode(&out, frames, 2, true)) << gif.GetLastError();
    int32_t n = out.Size();
    std::vector<BYTE> file(out.GetBuffer(false), out.GetBuffer(false) + n);

    // The loop extension holds the count minus one.
    const char key[] = "NETSCAPE2.0";
    // The length of 11 leaves out the string's terminating zero, which is not part of the
    // identifier in the file.
    auto it = std::search(file.begin(), file.end(), key, key + 11);
    ASSERT_NE(file.end(), it);
    // The data block after the identifier has length 3, the id 1 and a little-endian 16-bit count.
    // Three loops are therefore stored as 2, 0.
    EXPECT_EQ(3, it[11]);
    EXPECT_EQ(1, it[12]);
    EXPECT_EQ(2, it[13] | (it[14] << 8));

    CPixImage back;
    // Frames count from zero and the choice must precede Decode, so this picks the 256-colour
    // frame. The frame count still reports both.
    back.SetFrame(1);
    ASSERT_TRUE(back.Decode(file.data(), static_cast<uint32_t>(file.size()), PIXIMAGE_FORMAT_GIF))
        << back.GetLastError();
    EXPECT_EQ(2, back.GetNumFrames());
    for (int32_t y = 0; y < 10; y++)
        for (int32_t x = 0; x < 20; x++) {
            RGBQUAD a = f1.GetPixelColor(x, y, false), b = back.GetPixelColor(x, y, false);
            ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue)
                << x << "," << y;
        }
}

// Sets the coder anew on each call, because the option stays with the image; the size test encodes
// one picture with two coders in turn.
std::vector<BYTE> EncodeGif(CPixImage& img, uint32_t option)
{
    img.SetCodecOption(option, PIXIMAGE_FORMAT_GIF);
    return EncodeToBytes(img, PIXIMAGE_FORMAT_GIF);
}

// The run-length coder writes codes a standard decoder must follow code for
// code: short and long runs, runs that end exactly where the decoder's table
// is full, and runs that outlast it.
TEST(GifRunLength, RunsComeBackExactlyAtEveryDepth)
{
    struct Case {
        uint32_t bpp, w, h;
        int kind;
    } cases[] = {
        {1, 256, 200, 0}, {4, 256, 200, 0}, {8, 256, 200, 0}, {8, 64, 40, 0},
        {8, 1024, 1024, 1}, {4, 1024, 1024, 1}, {1, 2904, 2900, 2}, {8, 16, 1, 2},
    };
    for (const Case& c : cases) {
        CPixImage src;
        // The last argument changes with width and depth, so the cases do not all share one value.
        MakeRunPicture(src, c.bpp, c.w, c.h, c.kind, c.w + c.bpp);
        std::vector<BYTE> file = EncodeGif(src, 2);
        ASSERT_FALSE(file.empty()) << src.GetLastError();
        CPixImage back;
        ASSERT_TRUE(back.Decode(file.data(), static_cast<uint32_t>(file.size()), PIXIMAGE_FORMAT_GIF))
            << back.GetLastError();
        // Indices are compared here, which is stricter than colours: two palette entries of equal
        // colour cannot hide a wrong code. The palette is checked separately.
        EXPECT_TRUE(SameIndices(src, back)) << c.bpp << " bits, " << c.w << "x" << c.h << ", kind " << c.kind;
        EXPECT_TRUE(src.IsSamePalette(back, false));
    }
}

// A photo reduced to 256 colours has few runs: the coder then writes plain
// codes of the minimum width, with a clear code before the table would make
// them wider, so it stays below one code per pixel of the widening plain
// coder. Where runs are long it is a fraction of that.
TEST(GifRunLength, SizeStaysNearOneNarrowCodePerPixel)
{
    const uint32_t W = 320, H = 240;
    CPixImage photo(W, H, 24, 0);
    // A fixed starting value makes the picture, and so the sizes, the same on every run. The
    // unsigned multiplication below wraps by definition.
    uint32_t seed = 7;
    for (uint32_t y = 0; y < H; y++)
        for (uint32_t x = 0; x < W; x++) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so the noise of 0 to 23
            // is taken from bit 16 upwards.
            int noise = static_cast<int>((seed >> 16) % 24);
            photo.SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                Quad(static_cast<BYTE>((x * 255 / W + noise) & 255),
                                    static_cast<BYTE>((y * 255 / H + noise) & 255),
                                    static_cast<BYTE>(255 - x * 255 / W)));
        }
    ASSERT_TRUE(photo.DecreaseBpp(8, true));
    // Both files hold the same indices, so any difference in size comes from the coder alone.
    std::vector<BYTE> runs = EncodeGif(photo, 2), plain = EncodeGif(photo, 1);
    ASSERT_FALSE(runs.empty());
    const size_t pixels = static_cast<size_t>(W) * H;
    // Nine bits a pixel, a clear code every 254 codes, a length byte every
    // 255 bytes, and the headers with the 256-entry palette.
    size_t bound = pixels * 9 / 8 * 255 / 254 * 256 / 255 + 900;
    EXPECT_LE(runs.size(), bound);
    // GIF codes may widen to 12 bits and 9 / 12 is 75 percent, so 85 percent leaves some room.
    EXPECT_LT(runs.size(), plain.size() * 85 / 100);
    CPixImage back;
    ASSERT_TRUE(back.Decode(runs.data(), static_cast<uint32_t>(runs.size()), PIXIMAGE_FORMAT_GIF));
    EXPECT_TRUE(SameIndices(photo, back));

    CPixImage banded;
    MakeRunPicture(banded, 8, W, H, 0);
    // With long runs the run coder must take less than an eighth of the plain coder's size.
    EXPECT_LT(EncodeGif(banded, 2).size() * 8, EncodeGif(banded, 1).size());
}

TEST(GifWriter, LoopCountOfOneWritesNoLoopExtensionAndCommentsAreCut)
{
    CPixImage f0;
    MakePicture(f0, 8, false, 4, 4);
    CPixImage* frames[] = {&f0};
    CPixImageGIF gif;
    gif.SetLoops(1);
    std::string longText(300, 'c');
    gif.SetComment(longText.c_str());
    // Room for the 255 characters that are kept plus the terminator. A GIF sub-block states its
    // length in one byte, so 255 is the most a single block holds.
    char back[256];
    gif.GetComment(back);
    EXPECT_EQ(255u, strlen(back));
    CPixMemFile out;
    out.Open();
    ASSERT_TRUE(gif.Encode(&out, frames, 1, false));
    std::vector<BYTE> file(out.GetBuffer(false), out.GetBuffer(false) + out.Size());
    const char key[] = "NETSCAPE2.0";
    EXPECT_EQ(file.end(), std::search(file.begin(), file.end(), key, key + 11));
    // The comment block: introducer, label, length 255.
    const BYTE com[] = {0x21, 0xFE, 0xFF};
    EXPECT_NE(file.end(), std::search(file.begin(), file.end(), com, com + 3));
}

TEST(GifWriter, SeveralImagesNeedGifAndPaletteImages)
{
    // The 8-bit image comes first and the 24-bit one second, so the GIF encode has to look beyond
    // the first frame to refuse the list.
    CPixImage a(8, 8, 24, 0), b(8, 8, 8, 0);
    CPixImage* frames[] = {&b, &a};
    CPixMemFile out;
    out.Open();
    EXPECT_FALSE(b.Encode(&out, frames, 2, PIXIMAGE_FORMAT_BMP));
    EXPECT_STREQ("Multipage Encode, Unsupported operation for this format", b.GetLastError());
    EXPECT_FALSE(b.Encode(&out, frames, 2, PIXIMAGE_FORMAT_GIF));
    // A list whose sole entry is null counts as having no images, and gets an error rather than an
    // empty file.
    CPixImage* none[] = {nullptr};
    EXPECT_FALSE(b.Encode(&out, none, 1, PIXIMAGE_FORMAT_GIF));
    EXPECT_STREQ("multipage GIF, no images!", b.GetLastError());
}

}  // namespace
