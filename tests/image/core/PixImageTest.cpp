// The image object: DIB layout, sizes, copies, transfers, the row iterator.
#include "image/ImageIterator.h"
#include "image/PixImage.h"
#include "image/PixelBufferPool.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cstring>

// Checks the image object in memory, from the layout and limits of a new picture through copying,
// pixel and palette access to the row iterator and the reuse of pixel memory. Most tests build
// small images of their own and compare raw bytes of the bitmap block with what the access methods
// return, with row 0 as the bottom row. The last test works on CPixelBufferPool, which outlives
// the images, so it empties the pool first and again between its stages.
TEST(PixImageCreate, LayoutByDepth)
{
    struct Case {
        uint32_t w, h, bpp;
        // The depth that is kept after rounding up to a supported one: 3 becomes 4, 16 becomes 24;
        // 32 is the exception and is cut to 24.
        uint16_t storedBpp;
        // Bytes in a row, padded to a multiple of 4: 33 pixels at 24 bits need 99 bytes and take
        // 100, 3 pixels at 1 bit need one byte and take 4.
        uint32_t effWidth, colours;
    } cases[] = {
        {10, 10, 16, 24, 32, 0},
        {3, 1, 1, 1, 4, 2},
        {5, 2, 3, 4, 4, 16},
        {7, 3, 8, 8, 8, 256},
        {33, 2, 32, 24, 100, 0},
    };
    EXPECT_FALSE(CPixImage().IsIndexed()) << "no pixels, no palette";
    for (const Case& c : cases) {
        CPixImage img(c.w, c.h, c.bpp);
        ASSERT_TRUE(img.IsValid()) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(img.GetBpp(), c.storedBpp);
        EXPECT_EQ(img.GetEffWidth(), c.effWidth);
        EXPECT_EQ(img.GetNumColors(), c.colours);
        EXPECT_EQ(img.IsIndexed(), c.colours != 0);
        // Header, palette and padded rows lie in one block. For 7 x 3 at 8 bits that is 40 + 1024
        // + 24 = 1088 bytes.
        EXPECT_EQ(img.GetSize(), static_cast<int32_t>(40 + 4 * c.colours + c.effWidth * c.h));
        const BITMAPINFOHEADER* head = static_cast<const BITMAPINFOHEADER*>(img.GetDIB());
        EXPECT_EQ(head->biSize, 40u);
        EXPECT_EQ(head->biSizeImage, c.effWidth * c.h);
        EXPECT_EQ(head->biXPelsPerMeter, 3780);
        EXPECT_EQ(img.GetBits(0), static_cast<BYTE*>(img.GetDIB()) + 40 + 4 * c.colours);
        // The counter is wider than a BYTE because 256 colours would make a BYTE wrap to 0 and
        // never end the loop.
        for (uint32_t i = 0; i < c.colours; i++) {
            RGBQUAD p = img.GetPaletteColor(static_cast<BYTE>(i));
            EXPECT_EQ(p.rgbRed | p.rgbGreen | p.rgbBlue | p.rgbReserved, 0);
        }
    }
}

// Sizes that wrapped in 32-bit arithmetic, negative sizes passed through an
// unsigned parameter, and zero areas are all refused with a message.
TEST(PixImageCreate, RefusesBadSizes)
{
    // In 32 bits -5 arrives as 4294967291, and a row of 0x40000000 pixels at 24 bits is 6 * 2^32
    // bits, which would wrap to 0 and look small.
    struct Case {
        uint32_t w, h, bpp;
        const char* text;
    } cases[] = {
        {0, 10, 24, "CPixImage::Create : width and height must be greater than zero"},
        {10, 0, 24, "CPixImage::Create : width and height must be greater than zero"},
        {static_cast<uint32_t>(-5), 10, 24, "PIXIMAGE_MAX_MEMORY exceeded"},
        {10, static_cast<uint32_t>(-1), 8, "PIXIMAGE_MAX_MEMORY exceeded"},
        {65536, 65536, 24, "PIXIMAGE_MAX_MEMORY exceeded"},
        {0x40000000, 4, 24, "PIXIMAGE_MAX_MEMORY exceeded"},
        {30000, 30000, 24, "PIXIMAGE_MAX_MEMORY exceeded"},
    };
    for (const Case& c : cases) {
        // Starting from a valid picture shows that a refused Create also drops the old pixels
        // instead of leaving them in place.
        CPixImage img(4, 4, 24);
        ASSERT_TRUE(img.IsValid());
        EXPECT_EQ(img.Create(c.w, c.h, c.bpp), nullptr) << c.w << "x" << c.h;
        EXPECT_FALSE(img.IsValid());
        EXPECT_STREQ(img.GetLastError(), c.text);
    }
}

TEST(PixImage, ClearFillsByDepth)
{
    CPixImage one(9, 2, 1);
    one.Clear(1);
    CPixImage four(3, 2, 4);
    // A 4-bit picture uses only the low half of the value, 3, and writes it to both pixels of a
    // byte, giving 0x33.
    four.Clear(0x23);
    // Both pictures have two rows padded to 4 bytes, so 8 bytes are all their pixel memory,
    // padding included.
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(one.GetBits(0)[i], 0xFF);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(four.GetBits(0)[i], 0x33);
}

TEST(PixImage, GetBitsRowsAndHeight)
{
    CPixImage img(5, 3, 24);
    EXPECT_EQ(img.GetBits(1), img.GetBits(0) + img.GetEffWidth());
    // A row equal to the height gives null, not a pointer just past the last row.
    EXPECT_EQ(img.GetBits(3), nullptr);
    CPixImage empty;
    EXPECT_EQ(empty.GetBits(0), nullptr);
}

TEST(PixImage, TransferEmptiesTheDonor)
{
    CPixImage donor(6, 4, 24, PIXIMAGE_FORMAT_JPG);
    donor.SetJpegQuality(55);
    donor.SetXDPI(300);
    void* dib = donor.GetDIB();
    CPixImage taker;
    ASSERT_TRUE(taker.Transfer(donor));
    // The same address means the pixel block changed hands without being copied.
    EXPECT_EQ(taker.GetDIB(), dib);
    EXPECT_EQ(taker.GetJpegQuality(), 55);
    EXPECT_EQ(taker.GetXDPI(), 300);
    EXPECT_FALSE(donor.IsValid());
    // The donor loses its settings along with its pixels: type, quality and resolution all read 0
    // afterwards.
    EXPECT_EQ(donor.GetType(), 0u);
    EXPECT_EQ(donor.GetJpegQuality(), 0);
    EXPECT_EQ(donor.GetXDPI(), 0);
    // Transferring an image into itself keeps it.
    EXPECT_TRUE(taker.Transfer(taker));
    EXPECT_EQ(taker.GetDIB(), dib);
}

TEST(PixImage, CopyIntoSelfKeepsPixels)
{
    CPixImage img(4, 4, 24);
    Fill24(img, [](int x, int y) { return Quad(static_cast<BYTE>(x * 10), static_cast<BYTE>(y * 10), 7); });
    img.AlphaCreate();
    img.AlphaSet(2, 2, 9);
    CPixImage& self = img;
    // Here and in Copy the image is both source and target. Freeing the target's pixels before
    // reading the source would destroy the only copy.
    img = self;
    img.Copy(img);
    ASSERT_TRUE(img.IsValid());
    EXPECT_TRUE(SameColour(img.GetPixelColor(3, 2), Quad(30, 20, 7)));
    EXPECT_EQ(img.AlphaGet(2, 2), 9);

    CPixImage copy(img);
    EXPECT_NE(copy.GetDIB(), img.GetDIB());
    // The size covers header, palette and rows but not the alpha levels, so those are compared on
    // their own below.
    EXPECT_EQ(0, memcmp(copy.GetDIB(), img.GetDIB(), static_cast<size_t>(img.GetSize())));
    EXPECT_EQ(copy.AlphaGet(2, 2), 9);
}

TEST(PixImage, DpiToPixelsPerMetre)
{
    CPixImage img(2, 2, 24);
    struct Case {
        // A dpi of 0 or less falls back to 96. The header value is dpi / 0.0254 rounded to the
        // nearest whole: 72 gives 2834.6, stored as 2835.
        int32_t dpi, stored, ppm;
    } cases[] = {{0, 96, 3780}, {96, 96, 3780}, {300, 300, 11811}, {-4, 96, 3780}, {72, 72, 2835}};
    for (const Case& c : cases) {
        img.SetXDPI(c.dpi);
        EXPECT_EQ(img.GetXDPI(), c.stored);
        EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(img.GetDIB())->biXPelsPerMeter, c.ppm);
    }
}

TEST(PixImage, FlagsAndCodecOptions)
{
    CPixImage img(PIXIMAGE_FORMAT_JPG);
    // With true the upper 16 bits are kept from changing, so only 0x1234 gets through; with false
    // the whole value is stored.
    img.SetFlags(0xABCD1234, true);
    EXPECT_EQ(img.GetFlags(), 0x1234u);
    img.SetFlags(0xABCD1234, false);
    EXPECT_EQ(img.GetFlags(), 0xABCD1234u);
    // Without a type the option goes to the image's current one, JPG here, as the next read shows.
    EXPECT_TRUE(img.SetCodecOption(0x80));
    EXPECT_EQ(img.GetCodecOption(PIXIMAGE_FORMAT_JPG), 0x80u);
    EXPECT_FALSE(img.SetCodecOption(1, 9));
    EXPECT_EQ(img.GetCodecOption(9), 0u);
    EXPECT_STREQ(CPixImage::GetVersion(), "CPixImage 5.99c");
}

TEST(PixImage, CreateFromArray32KeepsAlphaOnItsRow)
{
    // Two rows of one pixel: (1,2,3,alpha 10) on top, (4,5,6,alpha 20) below.
    BYTE src[] = {1, 2, 3, 10, 4, 5, 6, 20};
    CPixImage img;
    // The last argument says that the first source row is the top one. It lands on row 1, and its
    // alpha of 10 has to move there with it.
    ASSERT_TRUE(img.CreateFromArray(src, 1, 2, 32, 4, true));
    EXPECT_EQ(img.GetBpp(), 24);
    EXPECT_EQ(img.GetBits(1)[0], 1);
    EXPECT_EQ(img.AlphaGet(0, 1), 10);
    EXPECT_EQ(img.GetBits(0)[0], 4);
    EXPECT_EQ(img.AlphaGet(0, 0), 20);
    EXPECT_FALSE(img.CreateFromArray(src, 1, 2, 16, 4, true));
}

// 32-bit rows are four bytes a pixel: a stride that cannot hold a row is
// refused instead of reading past the caller's rows (each row here is a
// block of its own, so a read past it is caught).
TEST(PixImage, CreateFromRowsRefusesAStrideShorterThanA32BitRow)
{
    const uint32_t width = 4, height = 3, stride = 8;  // a row needs 16 bytes
    std::vector<BYTE> array(static_cast<size_t>(stride) * height, 7);
    std::vector<std::vector<BYTE>> rows(height, std::vector<BYTE>(stride, 7));
    // Holds bare pointers into rows, so they stop being valid once a row is resized.
    std::vector<BYTE*> matrix;
    for (auto& row : rows)
        matrix.push_back(row.data());
    CPixImage img;
    EXPECT_FALSE(img.CreateFromArray(array.data(), width, height, 32, stride, false));
    EXPECT_FALSE(img.IsValid());
    EXPECT_FALSE(img.CreateFromMatrix(matrix.data(), width, height, 32, stride, false));
    EXPECT_FALSE(img.IsValid());
    EXPECT_STREQ(img.GetLastError(), "row stride shorter than a row");
    // Other depths copy what the stride holds, as before.
    EXPECT_TRUE(img.CreateFromArray(array.data(), width, height, 24, stride, false));
    for (auto& row : rows)
        row.resize(16, 9);
    // Growing a row from 8 to 16 bytes may move its memory, so the pointers are gathered again.
    matrix.clear();
    for (auto& row : rows)
        matrix.push_back(row.data());
    EXPECT_TRUE(img.CreateFromMatrix(matrix.data(), width, height, 32, 16, false));
    // The resize kept the first 8 bytes at 7 and filled the new ones with 9. Pixel 3 is bytes 12
    // to 15, so its alpha is 9.
    EXPECT_EQ(img.AlphaGet(3, 0), 9);
}

TEST(PixImagePixels, IndexedAccessAndNearestColour)
{
    CPixImage img(4, 2, 4);
    img.SetPixelIndex(0, 0, 0x1F);
    // The index is cut to 4 bits, 0x1F to 0xF, and the left pixel of a byte sits in its upper
    // half.
    EXPECT_EQ(img.GetBits(0)[0] >> 4, 0xF);
    EXPECT_EQ(img.GetPixelIndex(0, 0), 0xF);
    img.SetPaletteColor(3, 255, 0, 0);
    img.SetPaletteColor(5, 255, 0, 0);
    // Entries 3 and 5 are equally near; the lower index wins.
    EXPECT_EQ(img.GetNearestIndex(Quad(250, 0, 0)), 3);
    img.SetPaletteColor(3, 0, 0, 255);
    // The same colour is asked for again after the palette changed, so a remembered answer of 3
    // would be wrong.
    EXPECT_EQ(img.GetNearestIndex(Quad(250, 0, 0)), 5);

    CPixImage grey(3, 3, 8);
    grey.SetGrayPalette();
    EXPECT_TRUE(grey.IsGrayScale());
    grey.SetTransIndex(5);
    // A position outside the picture returns the transparent index.
    EXPECT_EQ(grey.GetPixelIndex(-1, 0), 5);
    CPixImage bw(3, 3, 1);
    bw.SetGrayPalette();
    // A grey palette on a 1-bit picture is black and white, and it does not count as grey scale.
    EXPECT_FALSE(bw.IsGrayScale());
    EXPECT_EQ(bw.GetPaletteColor(1).rgbRed, 255);
}

TEST(ImageIterator, RowsAndLimits)
{
    CPixImage one(3, 1, 24);
    CImageIterator it(&one);
    it.MoveToTopRow();
    BYTE* row = one.GetBits(0);
    EXPECT_FALSE(it.StepDownRow());
    EXPECT_EQ(it.GetRow(), -1);
    BYTE src[100];
    memset(src, 0xAB, sizeof(src));
    memset(row, 0, one.GetEffWidth());
    // A length of -1 writes the full row: 9 bytes of pixels padded to 12, so byte 11 is the last.
    // The write still lands in row 0 although the row number is now -1.
    it.WriteRow(src, -1);
    EXPECT_EQ(row[11], 0xAB);
    memset(row, 0, one.GetEffWidth());
    it.WriteRow(src, 100);  // limited to the 12-byte row
    EXPECT_EQ(row[11], 0xAB);
    BYTE dst[4] = {1, 1, 1, 1};
    // A length of 0 copies nothing, so dst keeps its old values.
    it.ReadRow(dst, 0);
    EXPECT_EQ(dst[0], 1);

    CPixImage img(2, 4, 8);
    CImageIterator it2(&img);
    EXPECT_EQ(it2.GetRowPointer(3), img.GetBits(3));
    // The height itself is not a row: the iterator stays on row 3.
    EXPECT_EQ(it2.GetRowPointer(4), img.GetBits(3));
    EXPECT_EQ(it2.GetRowPointer(-1), img.GetBits(3));
}

TEST(PixImage, ColorTypeByDepthAndAlpha)
{
    struct Case {
        uint16_t bpp;
        bool alpha;
        // 1 for pictures with a palette, 2 for 24-bit ones, and 4 as soon as there is alpha,
        // whatever the depth.
        int type;
    };
    const Case cases[] = {{1, false, 1}, {4, false, 1}, {8, false, 1}, {24, false, 2}, {24, true, 4}, {8, true, 4}};
    for (const Case& c : cases) {
        CPixImage img;
        ASSERT_NE(img.Create(4, 3, c.bpp), nullptr);
        if (c.alpha) {
            ASSERT_TRUE(img.AlphaCreate());
        }
        EXPECT_EQ(c.type, img.GetColorType()) << c.bpp << " bits, alpha " << c.alpha;
    }
}

// Large pictures reuse the pixel memory of pictures freed before them: the
// same block comes back for a picture of the size, zeroed like a fresh one
// (a truncated file's undecoded rows and the row padding must never show
// the previous picture), and the pool keeps only a few recent blocks.
TEST(PixImage, PixelMemoryIsReusedZeroedAndBounded)
{
    // Blocks left by images of earlier tests would upset the addresses and byte counts below.
    CPixelBufferPool::Trim();
    const BYTE* first = nullptr;
    {
        CPixImage image;
        ASSERT_TRUE(image.Create(1001, 700, 24));  // rows padded to 3004 bytes
        first = image.GetBits(0);
        // The block is filled with a value other than 0, so that memory handed out again without
        // clearing would be noticed. The end of the scope then destroys the image and gives the
        // block back.
        memset(image.GetBits(0), 0xAB, static_cast<size_t>(image.GetEffWidth()) * image.GetHeight());
    }
    EXPECT_GE(CPixelBufferPool::KeptBytes(), static_cast<size_t>(3004) * 700);
    {
        CPixImage image;
        ASSERT_TRUE(image.Create(1001, 700, 24));
        EXPECT_EQ(first, image.GetBits(0)) << "the freed block was not reused";
        const BYTE* bits = image.GetBits(0);
        const size_t size = static_cast<size_t>(image.GetEffWidth()) * image.GetHeight();
        // The number of zero bytes has to equal the size, which proves that each byte, row padding
        // included, was cleared.
        EXPECT_EQ(size, static_cast<size_t>(std::count(bits, bits + size, 0))) << "stale pixels of the last picture";
    }
    // A small picture neither takes the large block nor is kept.
    const size_t kept = CPixelBufferPool::KeptBytes();
    {
        CPixImage small;
        ASSERT_TRUE(small.Create(100, 100, 24));
        EXPECT_NE(first, small.GetBits(0));
    }
    EXPECT_EQ(kept, CPixelBufferPool::KeptBytes());
    // Many pictures freed at once: only the most recent few stay.
    {
        std::vector<CPixImage> many(CPixelBufferPool::kMaxKeptBlocks + 3);
        for (CPixImage& image : many)
            ASSERT_TRUE(image.Create(1200, 1000, 24));
    }
    // A row of 1200 pixels is 3600 bytes; the extra 1024 bytes a block leave room for what is
    // stored besides the pixels, such as the header.
    EXPECT_LE(CPixelBufferPool::KeptBytes(), CPixelBufferPool::kMaxKeptBlocks * (static_cast<size_t>(3600) * 1000 + 1024));
    EXPECT_GT(CPixelBufferPool::KeptBytes(), 0u);
    CPixelBufferPool::Trim();
    EXPECT_EQ(0u, CPixelBufferPool::KeptBytes());

    // Medium pictures (a thumbnail, a scaled check) have their own shelf:
    // reused zeroed, many kept for the workers of a download, but bounded,
    // and a large picture never takes one of them.
    const BYTE* medium = nullptr;
    {
        CPixImage image;
        ASSERT_TRUE(image.Create(375, 250, 24));
        medium = image.GetBits(0);
        memset(image.GetBits(0), 0xCD, static_cast<size_t>(image.GetEffWidth()) * image.GetHeight());
    }
    {
        CPixImage large;
        // The large picture is created while the medium block is still free. Only then can the
        // test tell that it was passed over and remains available to the next medium picture.
        ASSERT_TRUE(large.Create(1200, 1000, 24));
        EXPECT_NE(medium, large.GetBits(0));
        CPixImage image;
        ASSERT_TRUE(image.Create(375, 250, 24));
        EXPECT_EQ(medium, image.GetBits(0)) << "the freed medium block was not reused";
        const BYTE* bits = image.GetBits(0);
        const size_t size = static_cast<size_t>(image.GetEffWidth()) * image.GetHeight();
        EXPECT_EQ(size, static_cast<size_t>(std::count(bits, bits + size, 0))) << "stale pixels of the last picture";
    }
    // Empties the pool so that the totals below count nothing but the blocks freed by the next
    // scope.
    CPixelBufferPool::Trim();
    {
        std::vector<CPixImage> many(CPixelBufferPool::kMaxKeptMediumBlocks + 5);
        for (CPixImage& image : many)
            ASSERT_TRUE(image.Create(375, 250, 24));
    }
    // A row of 375 pixels is 1125 bytes padded to 1128. Five pictures more than the limit are
    // freed, so the upper bound shows that the surplus is let go, and the lower bound that the
    // limit is made use of.
    EXPECT_LE(CPixelBufferPool::KeptBytes(), CPixelBufferPool::kMaxKeptMediumBlocks * (static_cast<size_t>(1128) * 250 + 1024));
    EXPECT_GE(CPixelBufferPool::KeptBytes(), CPixelBufferPool::kMaxKeptMediumBlocks * static_cast<size_t>(1125) * 250);
    CPixelBufferPool::Trim();
    EXPECT_EQ(0u, CPixelBufferPool::KeptBytes());
}
