// Drawing into a memory device context, bitmaps, clipboard handles, icons
// and metafiles, checked at the pixels the drawing rules define.
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/codecs/CodecBytes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

// A 24-bit DIB section in a memory DC, filled with one colour.
struct Target {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    // The bitmap the new DC came with. It has to be selected back before bmp is deleted, because
    // GDI does not delete a bitmap that is still selected into a DC.
    HGDIOBJ old = nullptr;
    // Memory owned by bmp, valid only while bmp exists. At 32 bits a pixel its rows are w * 4
    // bytes with no padding, which At counts on.
    BYTE* bits = nullptr;
    int w, h;
    Target(int width, int height, COLORREF fill) : w(width), h(height)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;  // top-down: row r is device row r
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        old = SelectObject(dc, bmp);
        HBRUSH br = CreateSolidBrush(fill);
        RECT rc = {0, 0, w, h};
        // FillRect leaves out the right and bottom edges, so a rectangle from 0, 0 to w, h covers
        // exactly the whole bitmap.
        FillRect(dc, &rc, br);
        DeleteObject(br);
    }
    ~Target()
    {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y)
    {
        // GDI may hold drawing calls back in a batch; without the flush the direct read below
        // could see the pixels from before the last call.
        GdiFlush();
        // Pixel (3, 2) of a 10-wide target starts at byte (2 * 10 + 3) * 4 = 92. The bytes there
        // run blue, green, red, hence the reversed order in RGB. Coordinates are not checked, so
        // they have to lie inside the target.
        const BYTE* p = bits + (static_cast<size_t>(y) * w + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }
};

// 4 x 3 picture whose pixel (x, row from top) has red = 40 x + 1,
// green = 60 row + 1.
void Pattern(CPixImage& img)
{
    // A failed ASSERT leaves only this helper; the calling test goes on with an image that has no
    // pattern.
    ASSERT_TRUE(img.Create(4, 3, 24, 0));
    // SetPixelColor counts rows from the bottom, so row y from the top is stored in row 2 - y: the
    // top row, y = 0, goes to row 2.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            img.SetPixelColor(x, 2 - y, Quad(static_cast<BYTE>(40 * x + 1), static_cast<BYTE>(60 * y + 1), 7));
}

// The colour expected on the device for the same pixel, y counted from the top. The constant blue
// of 7 keeps it apart from the black background, so an undrawn pixel cannot match.
COLORREF PatternAt(int x, int y) { return RGB(40 * x + 1, 60 * y + 1, 7); }

TEST(Draw, NaturalSizeCopiesOneToOne)
{
    CPixImage img;
    Pattern(img);
    Target t(10, 8, RGB(0, 0, 0));
    EXPECT_EQ(1, img.Draw(t.dc, 3, 2));
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(PatternAt(x, y), t.At(3 + x, 2 + y)) << x << "," << y;
    // The picture covers columns 3 to 6 and rows 2 to 4. These two points lie just outside it,
    // left of its top-left pixel and diagonally past its bottom-right one.
    EXPECT_EQ(RGB(0, 0, 0), t.At(2, 2));
    EXPECT_EQ(RGB(0, 0, 0), t.At(7, 5));
    img.Enable(false);
    EXPECT_EQ(0, img.Draw(t.dc, 0, 0));
}

TEST(Draw, StretchedTwiceTakesEachSourcePixelTwice)
{
    CPixImage img;
    Pattern(img);
    Target t(10, 8, RGB(0, 0, 0));
    EXPECT_EQ(1, img.Draw(t.dc, 1, 1, 8, 6));
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(PatternAt(x / 2, y / 2), t.At(1 + x, 1 + y)) << x << "," << y;
    // The last device row maps to the last picture row, not one past it.
    Target t2(4, 7, RGB(0, 0, 0));
    // Three picture rows spread over seven device rows: the last one takes 6 * 3 / 7 = 2 in whole
    // numbers, while rounding up would ask for row 3, which does not exist.
    EXPECT_EQ(1, img.Draw(t2.dc, 0, 0, 4, 7));
    EXPECT_EQ(PatternAt(0, 2), t2.At(0, 6));
}

TEST(Draw, TransparentIndexKeepsTheBackground)
{
    CPixImage img(3, 1, 8, 0);
    img.SetPaletteColor(0, Quad(255, 0, 0));
    img.SetPaletteColor(1, Quad(0, 255, 0));
    img.SetPixelIndex(0, 0, 0);
    img.SetPixelIndex(1, 0, 1);
    img.SetPixelIndex(2, 0, 0);
    // Index 1 is the green middle pixel. It must not be drawn, so the blue of the target shows
    // there while both red neighbours are painted.
    img.SetTransIndex(1);
    Target t(3, 1, RGB(0, 0, 255));
    EXPECT_EQ(1, img.Draw(t.dc, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), t.At(0, 0));
    EXPECT_EQ(RGB(0, 0, 255), t.At(1, 0));
    Target t2(3, 1, RGB(0, 0, 255));
    // A width and height of -1 ask for the natural size; Draw2 has to honour the transparent index
    // just as Draw does.
    EXPECT_EQ(1, img.Draw2(t2.dc, 0, 0, -1, -1));
    EXPECT_EQ(RGB(255, 0, 0), t2.At(2, 0));
    EXPECT_EQ(RGB(0, 0, 255), t2.At(1, 0));
}

TEST(Draw, AlphaBlendsWithTheDeviceContent)
{
    CPixImage img(2, 1, 24, 0);
    img.SetPixelColor(0, 0, Quad(255, 255, 255));
    img.SetPixelColor(1, 0, Quad(255, 255, 255));
    img.AlphaCreate();
    // Only the left pixel is made transparent. The right one is expected to come out white, so
    // AlphaCreate has to start with opaque pixels.
    img.AlphaSet(0, 0, 0);
    Target t(2, 1, RGB(0, 0, 0));
    EXPECT_EQ(1, img.Draw(t.dc, 0, 0));
    EXPECT_EQ(RGB(0, 0, 0), t.At(0, 0));
    EXPECT_EQ(RGB(255, 255, 255), t.At(1, 0));
}

TEST(Draw, TileStartsEachCopyAtItsOffset)
{
    CPixImage img;
    Pattern(img);
    Target t(10, 7, RGB(0, 0, 0));
    RECT rc = {1, 1, 10, 7};  // 9 x 6: two full columns and a cut one
    EXPECT_EQ(1, img.Tile(t.dc, &rc));
    // Copies start at columns 1, 5 and 9 and at rows 1 and 4. Of the third column only its first
    // pixel fits, seen at (9, 4). Point (8, 6) lies 7 and 5 from the corner, which gives picture
    // pixel 7 % 4 = 3, 5 % 3 = 2.
    EXPECT_EQ(PatternAt(0, 0), t.At(1, 1));
    EXPECT_EQ(PatternAt(0, 0), t.At(5, 1));
    EXPECT_EQ(PatternAt(0, 0), t.At(9, 4));
    EXPECT_EQ(PatternAt(3, 2), t.At(8, 6));
    EXPECT_EQ(RGB(0, 0, 0), t.At(0, 0));
}

TEST(Draw, StretchAndDraw2FillTheTarget)
{
    CPixImage img;
    Pattern(img);
    Target t(8, 6, RGB(0, 0, 0));
    EXPECT_EQ(1, img.Stretch(t.dc, 0, 0, 8, 6));
    // Twice the size each way, so device pixel (7, 5) halves to (3, 2) and (1, 1) to (0, 0).
    EXPECT_EQ(PatternAt(3, 2), t.At(7, 5));
    EXPECT_EQ(PatternAt(0, 0), t.At(1, 1));
    Target t2(4, 3, RGB(0, 0, 0));
    EXPECT_EQ(1, img.Draw2(t2.dc, 0, 0, -1, -1));
    EXPECT_EQ(PatternAt(2, 1), t2.At(2, 1));
}

TEST(Handles, ClipboardBlockRoundTrip)
{
    CPixImage img(3, 2, 8, 0);
    img.SetPaletteColor(5, Quad(9, 8, 7));
    img.SetPixelIndex(2, 1, 5);
    HANDLE h = img.CopyToHandle();
    ASSERT_NE(nullptr, h);
    // 40 bytes of header, 256 palette entries of 4 bytes, and two rows of 3 bytes padded to 4
    // each.
    EXPECT_EQ(40u + 1024 + 8, GlobalSize(h));
    CPixImage back;
    ASSERT_TRUE(back.CreateFromHANDLE(h));
    // The block still belongs to the test after the import. It is freed before back is read, so
    // back has to hold its own copy.
    GlobalFree(h);
    EXPECT_EQ(8, back.GetBpp());
    EXPECT_EQ(9, back.GetPixelColor(2, 1).rgbRed);
}

TEST(Handles, ClipboardBlockSmallerThanItsHeaderSays)
{
    // A header promising 256 colours and 100 x 100 pixels in a 60-byte block.
    HGLOBAL h = GlobalAlloc(GHND, 60);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    // GHND memory is zeroed, so the colour count written nowhere reads as 0, which stands for all
    // 256 entries at 8 bits: 1024 bytes of palette where only 20 bytes follow the header.
    PutLE32(p, 40);
    PutLE32(p + 4, 100);
    PutLE32(p + 8, 100);
    PutLE16(p + 12, 1);
    PutLE16(p + 14, 8);
    GlobalUnlock(h);
    CPixImage img;
    EXPECT_FALSE(img.CreateFromHANDLE(h));
    GlobalFree(h);
}

TEST(Handles, BitmapRoundTrip)
{
    CPixImage img;
    Pattern(img);
    // Both a null DC and the screen DC have to give a bitmap with the same colours; only the
    // second is released at the end of its round.
    for (HDC dc : {static_cast<HDC>(nullptr), GetDC(nullptr)}) {
        HBITMAP bmp = img.MakeBitmap(dc);
        ASSERT_NE(nullptr, bmp);
        CPixImage back;
        ASSERT_TRUE(back.CreateFromHBITMAP(bmp));
        // Deleted before the comparison, so the pixels checked below are the image's own and not
        // the bitmap's.
        DeleteObject(bmp);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(PatternAt(x, y), CPixImage::RGBQUADtoRGB(TopDownColour(back, x, y))) << x << "," << y;
        if (dc)
            ReleaseDC(nullptr, dc);
    }
}

TEST(Handles, IconMaskBecomesAlpha)
{
    BYTE andBits[8 * 2] = {};  // 8 x 8 mask, rows of 2 bytes (word aligned)
    // The highest bit of a mask byte is its leftmost pixel, and CreateBitmap takes the top row
    // first.
    andBits[0] = 0x80;         // top-left pixel transparent
    BYTE xorBits[8 * 8 * 4];
    // The fourth byte of each pixel is 0x40 as well, so the 0 and 255 expected below can only come
    // from the mask.
    memset(xorBits, 0x40, sizeof(xorBits));
    HBITMAP mask = CreateBitmap(8, 8, 1, 1, andBits);
    HBITMAP colour = CreateBitmap(8, 8, 1, 32, xorBits);
    ICONINFO ii = {TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they can go as soon as the icon is made.
    DeleteObject(mask);
    DeleteObject(colour);
    ASSERT_NE(nullptr, icon);
    CPixImage img;
    ASSERT_TRUE(img.CreateFromHICON(icon));
    DestroyIcon(icon);
    ASSERT_TRUE(img.AlphaIsValid());
    // Row 7 is the top row, since AlphaGet counts from the bottom. The set mask bit gives 0 there;
    // clear bits give 255.
    EXPECT_EQ(0, img.AlphaGet(0, 7));
    EXPECT_EQ(255, img.AlphaGet(1, 7));
    EXPECT_EQ(255, img.AlphaGet(0, 0));
}

TEST(Text, DrawStringMarksPixelsInTheColour)
{
    CPixImage img(120, 40, 24, 0);
    img.Clear(0);
    EXPECT_EQ(1, img.DrawString(nullptr, 2, 35, "Hi", Quad(255, 0, 0), "Arial", -30, 700));
    int red = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 120; x++)
            red += img.GetPixelColor(x, y).rgbRed == 255;
    // Only pixels of full red are counted, and the limit is loose because the number depends on
    // the font and its smoothing.
    EXPECT_GT(red, 20);
    CPixImage::tagPixTextInfo info;
    // info is declared without an initialiser, so this has to come before single fields are
    // overwritten.
    img.InitTextInfo(&info);
    info.align = 7;
    info.b_round = 60;
    info.b_opacity = 1.5f;
    EXPECT_EQ(1, img.DrawStringEx(nullptr, 60, 38, &info));
    CPixImage empty;
    EXPECT_EQ(-1, empty.DrawStringEx(nullptr, 0, 0, &info));
}

// A placeable metafile of a filled rectangle, made with GDI itself.
std::vector<BYTE> PlaceableMetafile(int16_t right, int16_t bottom, uint16_t inch)
{
    HDC mdc = CreateMetaFileA(nullptr);
    SetWindowOrgEx(mdc, 0, 0, nullptr);
    SetWindowExtEx(mdc, right, bottom, nullptr);
    HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(mdc, br);
    // Half of each extent, so the red covers the top-left quarter. The outline is drawn with the
    // default pen, which is why the test reads a pixel a little inside the edge.
    Rectangle(mdc, 0, 0, right / 2, bottom / 2);
    SelectObject(mdc, old);
    HMETAFILE hmf = CloseMetaFile(mdc);
    DeleteObject(br);
    // The first call, without a buffer, returns the size; the second copies the bytes, after which
    // the metafile itself can be deleted.
    UINT n = GetMetaFileBitsEx(hmf, 0, nullptr);
    std::vector<BYTE> bits(n);
    GetMetaFileBitsEx(hmf, n, bits.data());
    DeleteMetaFile(hmf);
    // The 22-byte header goes in front of the metafile's own bytes. Fields not written below stay
    // 0, among them the left and top of the frame.
    std::vector<BYTE> f(22 + bits.size(), 0);
    PutLE32(&f[0], 0x9AC6CDD7);
    PutLE16(&f[10], static_cast<uint16_t>(right));
    PutLE16(&f[12], static_cast<uint16_t>(bottom));
    PutLE16(&f[14], inch);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, so it has to be worked out after
    // all of them are written.
    for (int i = 0; i < 20; i += 2)
        sum ^= GetLE16(&f[i]);
    PutLE16(&f[20], sum);
    std::copy(bits.begin(), bits.end(), f.begin() + 22);
    return f;
}

TEST(Metafile, PlaceableSizeFollowsUnitsPerInch)
{
    // 2880 by 1440 units at 1440 an inch is 2 by 1 inches, or 192 x 96 pixels on a 96 dpi screen.
    // The screen's value is read below because the result follows it.
    std::vector<BYTE> f = PlaceableMetafile(2880, 1440, 1440);
    CPixImage img;
    ASSERT_TRUE(img.Decode(f.data(), static_cast<uint32_t>(f.size()), PIXIMAGE_FORMAT_WMF)) << img.GetLastError();
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(static_cast<uint32_t>(2 * dpi), img.GetWidth());
    EXPECT_EQ(static_cast<uint32_t>(dpi), img.GetHeight());
    EXPECT_EQ(PIXIMAGE_FORMAT_WMF, img.GetType());
    // The rectangle covers the top-left quarter; undrawn areas keep the
    // window colour.
    EXPECT_EQ(RGB(255, 0, 0), CPixImage::RGBQUADtoRGB(TopDownColour(img, 2, 2)));
    COLORREF win = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(win, CPixImage::RGBQUADtoRGB(TopDownColour(img, static_cast<int>(img.GetWidth()) - 1,
                                                         static_cast<int>(img.GetHeight()) - 1)));
    // Detection reaches it last.
    CPixImage any;
    ASSERT_TRUE(any.Decode(f.data(), static_cast<uint32_t>(f.size()), PIXIMAGE_FORMAT_UNKNOWN));
    EXPECT_EQ(PIXIMAGE_FORMAT_WMF, any.GetType());
}

TEST(Metafile, LargeMetafilesAreCappedAt4000)
{
    std::vector<BYTE> f = PlaceableMetafile(8000, 2000, 96);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // At 96 dpi the 96 units an inch cancel out and the natural size is 8000 x 2000. Capping the
    // width at 4000 halves both sides, so the height becomes 1000 and the shape is kept.
    if (dpi != 96)
        GTEST_SKIP() << "screen is not 96 dpi";
    CPixImage img;
    ASSERT_TRUE(img.Decode(f.data(), static_cast<uint32_t>(f.size()), PIXIMAGE_FORMAT_WMF)) << img.GetLastError();
    EXPECT_EQ(4000u, img.GetWidth());
    EXPECT_EQ(1000u, img.GetHeight());
}

}  // namespace

TEST(Resource, DecodesTheModulesOwnBytes)
{
    HMODULE self = GetModuleHandleA(nullptr);
    // The test executable has to be linked with this resource, a picture of one red and one blue
    // pixel.
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(10));  // RT_RCDATA
    ASSERT_NE(nullptr, found);
    CPixImage image;
    // A resource handle has meaning only together with the module it was found in, so both are
    // handed over.
    ASSERT_TRUE(image.LoadResource(found, PIXIMAGE_FORMAT_BMP, self)) << image.GetLastError();
    EXPECT_EQ(2u, image.GetWidth());
    EXPECT_EQ(1u, image.GetHeight());
    const RGBQUAD left = image.GetPixelColor(0, 0);
    const RGBQUAD right = image.GetPixelColor(1, 0);
    EXPECT_EQ(255, left.rgbRed);
    EXPECT_EQ(0, left.rgbBlue);
    EXPECT_EQ(255, right.rgbBlue);
    EXPECT_EQ(0, right.rgbRed);

    // The resource is a BMP, not a GIF: the codec refuses it and says so.
    CPixImage wrong;
    EXPECT_FALSE(wrong.LoadResource(found, PIXIMAGE_FORMAT_GIF, self));
    EXPECT_FALSE(wrong.IsValid());
}
