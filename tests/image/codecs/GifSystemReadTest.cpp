// GIF files from our coders read back by the system's own picture loader,
// which knows nothing of how they were written: each code stream must be one
// any decoder follows, not only ours.
#include "tests/support/TestPixels.h"

#include "image/PixImage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ole2.h>
#include <olectl.h>

#include <cstring>
#include <vector>

namespace {

// The picture as the system decodes it: 32-bit blue-green-red-x, top row
// first. False when the loader refuses the file.
bool SystemDecode(const std::vector<BYTE>& file, int& w, int& h, std::vector<BYTE>& pixels)
{
    // CreateStreamOnHGlobal needs a movable block, which is why the memory must be locked before
    // the copy and unlocked after it.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, file.size());
    if (!mem)
        return false;
    memcpy(GlobalLock(mem), file.data(), file.size());
    GlobalUnlock(mem);
    IStream* stream = nullptr;
    // TRUE makes the stream the owner of the block, so a later Release of the stream frees it.
    // Only when no stream was made must it be freed by hand.
    if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
        GlobalFree(mem);
        return false;
    }
    IPicture* pic = nullptr;
    HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(file.size()), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(&pic));
    // Released before the result is looked at, so success and failure both give up the stream and
    // the file's memory.
    stream->Release();
    if (FAILED(hr) || !pic)
        return false;
    OLE_HANDLE handle = 0;
    // The bitmap handle still belongs to the picture: it must not be deleted here and is good only
    // until the picture is released.
    bool ok = SUCCEEDED(pic->get_Handle(&handle)) && handle;
    if (ok) {
        HBITMAP bmp = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
        BITMAP bm = {};
        GetObject(bmp, sizeof(bm), &bm);
        w = bm.bmWidth;
        h = bm.bmHeight;
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // A negative height asks for the top row first; a positive one would deliver the rows
        // bottom up.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        // Rows of 32-bit pixels need no padding, so width * height * 4 is the exact size: 204800
        // bytes for 256 by 200.
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        HDC dc = GetDC(nullptr);
        // GetDIBits returns the number of rows copied, so anything but the full height counts as
        // failure.
        ok = GetDIBits(dc, bmp, 0, static_cast<UINT>(h), pixels.data(), &bmi, DIB_RGB_COLORS) == h;
        ReleaseDC(nullptr, dc);
    }
    // Comes after the pixels are copied, since releasing the picture also ends the life of its
    // bitmap.
    pic->Release();
    return ok;
}

TEST(GifSystemRead, EveryCoderIsReadByTheSystemLoader)
{
    // Must precede the OLE calls. A thread that is already initialised returns S_FALSE, which
    // still counts as success and still needs the matching CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    struct Case {
        uint32_t bpp, w, h;
        int kind;
        uint32_t option;  // 0 LZW, 1 plain codes, 2 runs
    } cases[] = {
        {1, 256, 200, 0, 2}, {4, 256, 200, 0, 2}, {8, 256, 200, 0, 2}, {8, 1024, 1024, 1, 2},
        {8, 256, 200, 0, 0}, {8, 256, 200, 0, 1}, {4, 1024, 1024, 1, 2},
    };
    for (const Case& c : cases) {
        CPixImage src;
        MakeRunPicture(src, c.bpp, c.w, c.h, c.kind, c.w + c.bpp);
        src.SetCodecOption(c.option, PIXIMAGE_FORMAT_GIF);
        BYTE* buf = nullptr;
        int32_t size = 0;
        ASSERT_TRUE(src.Encode(buf, size, PIXIMAGE_FORMAT_GIF)) << src.GetLastError();
        std::vector<BYTE> file(buf, buf + size);
        CPixImage::FreeMemory(buf);
        int w = 0, h = 0;
        std::vector<BYTE> px;
        ASSERT_TRUE(SystemDecode(file, w, h, px)) << c.bpp << " bits, option " << c.option;
        // The sizes must agree before the loop, which uses the decoded width and height to address
        // both pictures.
        ASSERT_EQ(static_cast<int>(c.w), w);
        ASSERT_EQ(static_cast<int>(c.h), h);
        // Mismatches do not stop the test at once, but five per case are enough to show a pattern
        // without flooding the log.
        int wrong = 0;
        for (int y = 0; y < h && wrong < 5; y++)
            for (int x = 0; x < w && wrong < 5; x++) {
                // The system's rows run from the top and ours from the bottom, so row 0 here is
                // row h - 1 in the source.
                RGBQUAD want = src.GetPixelColor(x, h - 1 - y, false);
                // Four bytes a pixel, with the offset computed in size_t: the last pixel of a 1024
                // by 1024 picture starts at 4194300.
                const BYTE* got = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
                // The fourth byte is unused in this layout and is not compared.
                if (got[0] != want.rgbBlue || got[1] != want.rgbGreen || got[2] != want.rgbRed) {
                    ADD_FAILURE() << c.bpp << " bits, option " << c.option << ", kind " << c.kind << ": pixel " << x
                                  << "," << y << " is " << int(got[2]) << "," << int(got[1]) << "," << int(got[0])
                                  << ", not " << int(want.rgbRed) << "," << int(want.rgbGreen) << ","
                                  << int(want.rgbBlue);
                    wrong++;
                }
            }
    }
    CoUninitialize();
}

}  // namespace
