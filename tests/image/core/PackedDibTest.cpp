// The packed-DIB reader behind CreateFromHANDLE: every count and offset in
// the block is bounded by the block's own size.
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include "image/PixImage.h"
#include "image/codecs/CodecBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds bitmap blocks byte by byte and passes them to ReadPackedDIB, with the vector's length as
// the block size. Header writes the 40-byte header, then the tests append palette or masks and
// pixels in that order, since each part is found by counting on from the one before. Accepted
// blocks are checked by their pixels, row 0 being the bottom one; refused blocks by the false
// result and, in places, the error text.
struct DibReader : CPixImage {
    bool Read(const std::vector<BYTE>& b) { return ReadPackedDIB(b.data(), b.size()); }
};

std::vector<BYTE> Header(int32_t w, int32_t h, uint16_t bpp, uint32_t compression, uint32_t clrUsed)
{
    std::vector<BYTE> b(40, 0);
    PutLE32(&b[0], 40);
    PutLE32(&b[4], static_cast<uint32_t>(w));
    PutLE32(&b[8], static_cast<uint32_t>(h));
    PutLE16(&b[12], 1);
    PutLE16(&b[14], bpp);
    PutLE32(&b[16], compression);
    // Pixels per metre: 3780 * 0.0254 is about 96 dpi across and 2835 * 0.0254 about 72 down. They
    // differ so that swapped axes would show.
    PutLE32(&b[24], 3780);
    PutLE32(&b[28], 2835);
    PutLE32(&b[32], clrUsed);
    return b;
}

TEST(PackedDib, ShortPaletteMovesThePixelsUp)
{
    // Two palette entries in an 8-bit block: the pixels follow them, not a
    // 256-entry table.
    std::vector<BYTE> b = Header(3, 2, 8, 0, 2);
    // Entries are stored blue, green, red, unused, which makes index 0 red and index 1 green.
    const BYTE pal[] = {0, 0, 255, 0, 0, 255, 0, 0};
    b.insert(b.end(), pal, pal + 8);
    // Rows of 3 bytes are padded to 4, bottom row first: 1, 0, 1 and a pad byte, then 0, 1, 0 and
    // a pad byte.
    const BYTE px[] = {1, 0, 1, 0, 0, 1, 0, 0};
    b.insert(b.end(), px, px + 8);
    DibReader d;
    ASSERT_TRUE(d.Read(b)) << d.GetLastError();
    EXPECT_EQ(96, d.GetXDPI());
    EXPECT_EQ(72, d.GetYDPI());
    EXPECT_EQ(255, d.GetPixelColor(0, 0).rgbGreen);
    EXPECT_EQ(255, d.GetPixelColor(1, 0).rgbRed);
    EXPECT_EQ(255, d.GetPixelColor(1, 1).rgbGreen);
}

TEST(PackedDib, CountsBeyondTheBlockAreRefused)
{
    struct Case {
        const char* what;
        std::vector<BYTE> block;
    };
    std::vector<BYTE> manyColours = Header(2, 2, 4, 0, 4000000);
    std::vector<BYTE> paletteCut = Header(2, 2, 8, 0, 0);
    // A colour count of 0 at 8 bits means 256 entries, 1024 bytes, but only 100 follow the header.
    paletteCut.resize(40 + 100);
    std::vector<BYTE> twoBits = Header(2, 2, 2, 0, 0);
    // Long enough for the rows of a 2 x 2 picture, so the depth is the reason for the refusal, not
    // the length.
    twoBits.resize(200);
    std::vector<BYTE> rle24 = Header(2, 2, 24, 1, 0);
    rle24.resize(100);
    Case cases[] = {{"colour count above the depth", manyColours},
                    {"palette past the block", paletteCut},
                    {"two bits a pixel", twoBits},
                    {"compressed 24 bits", rle24},
                    {"header cut", std::vector<BYTE>(39, 0)}};
    for (const Case& c : cases) {
        DibReader d;
        EXPECT_FALSE(d.Read(c.block)) << c.what;
        EXPECT_FALSE(d.IsValid()) << c.what;
    }
}

TEST(PackedDib, ShortPixelDataLeavesTheRestBlack)
{
    std::vector<BYTE> b = Header(4, 4, 24, 0, 0);
    // A row takes 4 * 3 = 12 bytes, so 16 bytes fill row 0 and 4 bytes of row 1; rows 2 and 3 get
    // nothing.
    b.insert(b.end(), 16, 0xFF);  // the bottom row and a bit
    DibReader d;
    ASSERT_TRUE(d.Read(b));
    EXPECT_EQ(255, d.GetPixelColor(3, 0).rgbRed);
    EXPECT_EQ(0, d.GetPixelColor(0, 3).rgbRed);
}

// A header that claims far more than its block can hold is refused before
// any memory is set aside for it.
TEST(PackedDib, SizesTheBlockCannotHoldAreRefused)
{
    const struct {
        int32_t w, h;
        uint16_t bpp;
        uint32_t compression;
        const char* text;
    } cases[] = {
        {40000, 40000, 8, 1, "PIXIMAGE_MAX_MEMORY exceeded"},
        {12000, 12000, 8, 1, "DIB block too small"},
        {12000, 12000, 24, 0, "DIB block too small"},
    };
    for (const auto& c : cases) {
        // At 8 bits one palette entry uses 4 of the 8 bytes added below, which leaves 4 for
        // pixels.
        std::vector<BYTE> block = Header(c.w, c.h, c.bpp, c.compression, c.bpp <= 8 ? 1 : 0);
        block.resize(block.size() + 8, 0);
        DibReader img;
        EXPECT_FALSE(img.Read(block)) << c.w;
        EXPECT_STREQ(img.GetLastError(), c.text) << c.w;
        EXPECT_FALSE(img.IsValid());
    }
}

TEST(PackedDib, RunsStayInsideThePicture)
{
    std::vector<BYTE> b = Header(4, 2, 8, 1, 2);
    const BYTE pal[] = {0, 0, 0, 0, 255, 255, 255, 0};
    b.insert(b.end(), pal, pal + 8);
    // A run of 200, a delta far up, literals past the row, no end code.
    const BYTE rle[] = {3, 1, 0, 0, 0, 2, 100, 100, 200, 1, 0, 5, 1, 1, 1, 1, 1, 0};
    b.insert(b.end(), rle, rle + sizeof(rle));
    DibReader d;
    ASSERT_TRUE(d.Read(b));
    // The first run paints columns 0 to 2 white. After the row end, the delta jumps from (0, 1) to
    // (100, 101), so the run of 200 and the five literals fall outside 4 x 2 and column 3 stays at
    // index 0, black.
    EXPECT_EQ(255, d.GetPixelColor(2, 0).rgbRed);
    EXPECT_EQ(0, d.GetPixelColor(3, 0).rgbRed);
}

TEST(PackedDib, BitFieldsAndThirtyTwoBits)
{
    std::vector<BYTE> b = Header(2, 1, 16, 3, 0);
    // Compression 3 places three 32-bit masks after the header, here 0xF800, 0x07E0 and 0x001F.
    const BYTE masks[] = {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    b.insert(b.end(), masks, masks + sizeof(masks));
    const BYTE px[] = {0x00, 0xF8, 0x1F, 0x00};  // pure red, pure blue in 5-6-5
    b.insert(b.end(), px, px + sizeof(px));
    DibReader d;
    ASSERT_TRUE(d.Read(b));
    // A full 5-bit value of 31 is shifted up by 3 to 248; the low bits are not filled, so it is
    // not 255.
    EXPECT_EQ(248, d.GetPixelColor(0, 0).rgbRed);
    EXPECT_EQ(0, d.GetPixelColor(0, 0).rgbBlue);
    EXPECT_EQ(248, d.GetPixelColor(1, 0).rgbBlue);

    std::vector<BYTE> rgb = Header(2, 1, 16, 0, 0);
    const BYTE px555[] = {0xE0, 0x03, 0, 0};  // green in 5-5-5
    rgb.insert(rgb.end(), px555, px555 + sizeof(px555));
    ASSERT_TRUE(d.Read(rgb));
    EXPECT_EQ(248, d.GetPixelColor(0, 0).rgbGreen);

    std::vector<BYTE> q = Header(1, 2, 32, 0, 0);
    const BYTE px32[] = {1, 2, 3, 4, 5, 6, 7, 8};
    q.insert(q.end(), px32, px32 + sizeof(px32));
    ASSERT_TRUE(d.Read(q));
    // The fourth byte of each 32-bit pixel is dropped. The second group, 5, 6, 7, 8, is the upper
    // row, hence red 7 at row 1.
    EXPECT_EQ(24, d.GetBpp());
    EXPECT_EQ(7, d.GetPixelColor(0, 1).rgbRed);
    EXPECT_EQ(1, d.GetPixelColor(0, 0).rgbBlue);
    std::vector<BYTE> bad = Header(1, 1, 32, 2, 0);
    bad.resize(60);
    EXPECT_FALSE(d.Read(bad));
    EXPECT_STREQ("unknown compression", d.GetLastError());
}

}  // namespace
