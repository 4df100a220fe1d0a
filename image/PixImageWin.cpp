// Windows drawing and bitmap interop: painting an image into a device
// context, bitmaps, icons, clipboard handles, and text rendered into the
// pixels. The packed-DIB parsing behind CreateFromHANDLE is portable
// (PixImageDIB.cpp).
#include "image/PixImage.h"
#include "image/PixMemFile.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A 24-bit bottom-up DIB section of w x h pixels selected into a memory DC
// compatible with `ref`. Everything is released by the destructor.
struct DibCanvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    // The bitmap the DC held at first; it has to go back in before bmp is deleted, as GDI does not
    // delete a bitmap that is selected into a DC.
    HGDIOBJ old = nullptr;
    // Points into memory owned by bmp, so it is valid only as long as the canvas lives.
    BYTE* bits = nullptr;
    int w = 0, h = 0;
    uint32_t stride = 0;

    // The positive biHeight is what makes the section bottom-up, which Row relies on. A failed
    // call only leaves null members, so users test Ok() before they touch the pixels.
    DibCanvas(HDC ref, int width, int height) : w(width), h(height)
    {
        BITMAPINFO bmi;
        memset(&bmi, 0, sizeof(bmi));
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        dc = CreateCompatibleDC(ref);
        bmp = CreateDIBSection(ref ? ref : dc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        // Rows are rounded up to whole 32-bit words: a width of 5 gives (120 + 31) / 32 = 4 words,
        // 16 bytes for 15 bytes of pixels.
        stride = ((24u * static_cast<uint32_t>(width) + 31) / 32) * 4;
        if (dc && bmp)
            old = SelectObject(dc, bmp);
    }
    ~DibCanvas()
    {
        if (dc && old)
            SelectObject(dc, old);
        if (bmp)
            DeleteObject(bmp);
        if (dc)
            DeleteDC(dc);
    }
    bool Ok() const { return dc && bmp && bits; }
    // Row r counted from the bottom of the section.
    BYTE* Row(int r) { return bits + static_cast<size_t>(r) * stride; }
};

// Compares all four bytes, rgbReserved included, so a caller that cares only for colour must make
// that byte equal first, as Draw does.
inline bool SameQuad(const RGBQUAD& a, const RGBQUAD& b) { return memcmp(&a, &b, sizeof(RGBQUAD)) == 0; }

}  // namespace

// ------------------------------------------------------------- handles

HANDLE CPixImage::CopyToHandle()
{
    if (!m_pDib)
        return nullptr;
    // The clipboard takes movable memory, which GHND requests, zero-filled. The caller owns the
    // returned handle and must free it or hand it over.
    HANDLE h = GlobalAlloc(GHND, static_cast<SIZE_T>(GetSize()));
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    // m_head is the master header and the copy at the start of the block can lag behind it, so it
    // is refreshed before the block is copied. The drawing methods do the same before GDI reads
    // the header.
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    memcpy(p, m_pDib, static_cast<size_t>(GetSize()));
    GlobalUnlock(h);
    return h;
}

// Reads a packed DIB out of global memory. The handle is only locked and unlocked here, so it
// stays the caller's to free.
bool CPixImage::CreateFromHANDLE(HANDLE hMem)
{
    if (m_info.pGhost || !hMem)
        return false;
    // Every count in the block is checked against the block's own size.
    SIZE_T size = GlobalSize(hMem);
    if (size == 0)
        return false;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(hMem));
    if (!p)
        return false;
    bool ok = ReadPackedDIB(p, static_cast<size_t>(size));
    GlobalUnlock(hMem);
    return ok;
}

// With a DC the result is a device-dependent bitmap made for that device; without one it is a DIB
// section in the picture's own format. The caller must release it with DeleteObject.
HBITMAP CPixImage::MakeBitmap(HDC hdc)
{
    if (!m_pDib)
        return nullptr;
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    const BITMAPINFO* bmi = static_cast<const BITMAPINFO*>(m_pDib);
    if (hdc)
        return CreateDIBitmap(hdc, &bmi->bmiHeader, CBM_INIT, m_info.pImage, bmi, DIB_RGB_COLORS);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The section was made from this same header, so its rows have the picture's layout and one
    // copy is enough.
    if (bmp && bits)
        memcpy(bits, m_info.pImage, m_head.biSizeImage);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return bmp;
}

// Destroy runs before the handle is tested, so the old picture is gone even when hbmp is null.
bool CPixImage::CreateFromHBITMAP(HBITMAP hbmp, HPALETTE hpal)
{
    if (!Destroy() || !hbmp)
        return false;
    BITMAP bm;
    if (!GetObject(hbmp, sizeof(bm), &bm))
        return false;
    if (!Create(static_cast<uint32_t>(bm.bmWidth), static_cast<uint32_t>(bm.bmHeight), bm.bmBitsPixel, 0))
        return false;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return false;
    HPALETTE oldPal = nullptr;
    // The palette has to be selected and realised before GetDIBits, which uses the DC's palette to
    // turn a device-dependent palette bitmap into colours.
    if (hpal) {
        oldPal = SelectPalette(dc, hpal, FALSE);
        RealizePalette(dc);
    }
    // GetDIBits reads the wanted format from this header and writes any colour table right behind
    // it, which is why it gets the block and not m_head.
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    int rows = GetDIBits(dc, hbmp, 0, static_cast<UINT>(m_head.biHeight), m_info.pImage,
                         static_cast<BITMAPINFO*>(m_pDib), DIB_RGB_COLORS);
    // GetDIBits may rewrite the block's header; the master copy is the truth.
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    if (oldPal)
        SelectPalette(dc, oldPal, FALSE);
    ReleaseDC(nullptr, dc);
    // Zero rows means failure; the picture created above is left in place, so callers must go by
    // the return value.
    if (rows == 0) {
        SetLastError("GetDIBits failed");
        return false;
    }
    m_info.last_c_isvalid = false;
    return true;
}

// Takes the colours from the icon's colour bitmap and an alpha plane from its mask. An icon
// without a colour bitmap gives false, with the old picture already destroyed.
bool CPixImage::CreateFromHICON(HICON hico)
{
    if (!Destroy() || !hico)
        return false;
    ICONINFO ii;
    if (!GetIconInfo(hico, &ii))
        return false;
    bool ok = ii.hbmColor && CreateFromHBITMAP(ii.hbmColor, nullptr);
    if (ok) {
        // ok is not lowered when the mask cannot be used; the icon then simply loads without this
        // alpha.
        CPixImage mask;
        // The mask's set bits are the transparent pixels: alpha 0 there and
        // 255 elsewhere, read straight from the mask's bits (its own depth
        // after a grey conversion is no concern of the alpha plane).
        if (mask.CreateFromHBITMAP(ii.hbmMask, nullptr) && mask.GetWidth() == GetWidth() &&
            mask.GetHeight() >= GetHeight() && AlphaCreate()) {
            for (int32_t y = 0; y < m_head.biHeight; y++)
                for (int32_t x = 0; x < m_head.biWidth; x++) {
                    // A mask taller than the picture is read from its upper part. Rows are stored
                    // bottom first, so with 64 mask rows and 32 picture rows, y = 0 reads mask row
                    // 32.
                    RGBQUAD c = mask.GetPixelColor(x, y + (mask.m_head.biHeight - m_head.biHeight), false);
                    bool set = (c.rgbRed | c.rgbGreen | c.rgbBlue) != 0;
                    AlphaSet(x, y, set ? 0 : 255);
                }
        }
    }
    // GetIconInfo creates both bitmaps for the caller, so they are deleted here whatever the
    // outcome.
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        DeleteObject(ii.hbmMask);
    return ok;
}

// Adds the selection to a region the caller has already created; what that region held is kept.
// Each horizontal run of 255 becomes a rectangle one row high.
bool CPixImage::SelectionToHRGN(HRGN region)
{
    if (!m_pSelection || !region)
        return false;
    int32_t w = m_head.biWidth;
    for (int32_t y = 0; y < m_head.biHeight; y++) {
        const BYTE* row = m_pSelection + static_cast<size_t>(y) * w;
        int32_t x = 0;
        while (x < w) {
            if (row[x] != 255) {
                x++;
                continue;
            }
            int32_t x0 = x;
            while (x < w && row[x] == 255)
                x++;
            // Right and bottom are exclusive in a region: a run over columns 3 to 6 leaves x at 7
            // and gives the rectangle 3 to 7.
            HRGN r = CreateRectRgn(x0, y, x, y + 1);
            CombineRgn(region, region, r, RGN_OR);
            DeleteObject(r);
        }
    }
    return true;
}

// ------------------------------------------------------------- painting

long CPixImage::Draw(HDC hdc, const RECT& rect, RECT* pClipRect, bool bSmooth)
{
    // A rectangle with its edges reversed yields a negative size, which the other overload takes
    // as a request for the picture's own size.
    return Draw(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pClipRect, bSmooth);
}

// Paints only the visible part of the target. An opaque picture at natural size goes straight to
// the device; anything else is composed pixel by pixel in a DibCanvas and blitted. A zero size or
// a disabled picture returns 0, while a target clipped away entirely still returns 1.
long CPixImage::Draw(HDC hdc, int32_t x, int32_t y, int32_t cx, int32_t cy, RECT* pClipRect, bool bSmooth)
{
    if (!m_pDib || !hdc || cx == 0 || cy == 0 || !m_info.bEnabled)
        return 0;
    const int32_t W = m_head.biWidth, H = m_head.biHeight;
    if (cx < 0)
        cx = W;
    if (cy < 0)
        cy = H;
    // An nBkgndIndex of -1 stands for no transparent colour; any other value turns the test on,
    // also in true-colour pictures, where nBkgndColor is then compared.
    const bool transparent = m_info.nBkgndIndex != -1;
    const bool palAlpha = m_info.bAlphaPaletteEnabled && m_head.biClrUsed;
    const bool alpha = m_pAlpha != nullptr;

    RECT oldClip;
    bool clipped = false;
    if (pClipRect) {
        GetClipBox(hdc, &oldClip);
        HRGN rgn = CreateRectRgnIndirect(pClipRect);
        ExtSelectClipRgn(hdc, rgn, RGN_AND);
        DeleteObject(rgn);
        clipped = true;
    }
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    const BITMAPINFO* bmi = static_cast<const BITMAPINFO*>(m_pDib);

    RECT target = {x, y, x + cx, y + cy};
    RECT clipBox, pb;
    GetClipBox(hdc, &clipBox);
    // pb bounds the work: a target 4000 wide with 300 columns showing costs 300 columns.
    if (IntersectRect(&pb, &target, &clipBox)) {
        const int pw = pb.right - pb.left, ph = pb.bottom - pb.top;
        const bool natural = cx == W && cy == H;
        if (!transparent && !alpha && !palAlpha && natural) {
            SetStretchBltMode(hdc, COLORONCOLOR);
            SetDIBitsToDevice(hdc, x, y, static_cast<DWORD>(W), static_cast<DWORD>(H), 0, 0, 0,
                              static_cast<UINT>(H), m_info.pImage, bmi, DIB_RGB_COLORS);
        } else {
            DibCanvas canvas(hdc, pw, ph);
            if (canvas.Ok()) {
                // Skipped and half-transparent pixels need what is already on the device, so it is
                // fetched first. Without blending each canvas pixel is overwritten and the fetch
                // can be left out.
                const bool blend = transparent || alpha || palAlpha;
                if (blend)
                    BitBlt(canvas.dc, 0, 0, pw, ph, hdc, pb.left, pb.top, SRCCOPY);
                RGBQUAD transColour = m_info.nBkgndColor;
                for (int r = 0; r < ph; r++) {
                    BYTE* dst = canvas.Row(r);
                    // Section row r is device row pb.bottom - 1 - r.
                    int32_t dy = pb.bottom - 1 - r - y;
                    // Source rows and columns are kept inside the picture:
                    // the last device row must not map one row past it.
                    int32_t sy = natural ? dy : static_cast<int32_t>((static_cast<int64_t>(dy) * H) / cy);
                    if (sy < 0) sy = 0;
                    if (sy > H - 1) sy = H - 1;
                    // sy counts from the top and stored rows from the bottom. With H = 100, y =
                    // 10, cy = 50 and pb.bottom = 60, r = 0 gives dy = 49, sy = 98 and srow = 1.
                    int32_t srow = H - 1 - sy;
                    for (int c = 0; c < pw; c++) {
                        int32_t dx = pb.left + c - x;
                        // The product is taken in 64 bits, because 50000 * 50000 already exceeds a
                        // 32-bit integer.
                        int32_t sx = natural ? dx : static_cast<int32_t>((static_cast<int64_t>(dx) * W) / cx);
                        if (sx < 0) sx = 0;
                        if (sx > W - 1) sx = W - 1;
                        RGBQUAD src;
                        BYTE index = 0;
                        // A non-zero biClrUsed marks a palette picture. Otherwise the pixel is
                        // read as three bytes, blue first, and index stays 0.
                        if (m_head.biClrUsed) {
                            index = BlindGetPixelIndex(sx, srow);
                            src = GetPaletteColor(index);
                        } else {
                            const BYTE* p = BlindGetPixelPointer(sx, srow);
                            src.rgbBlue = p[0];
                            src.rgbGreen = p[1];
                            src.rgbRed = p[2];
                            src.rgbReserved = 0;
                        }
                        // Only the colour is interpolated; index and the alpha lookup below stay
                        // with the nearest pixel. The half-pixel shifts align pixel centres: W =
                        // 100, cx = 200 and dx = 1 give fx = 0.25. fy is turned over because
                        // stored rows run upwards.
                        if (bSmooth && !natural) {
                            float fx = (dx + 0.5f) * W / cx - 0.5f;
                            float fy = (H - 1) - ((dy + 0.5f) * H / cy - 0.5f);
                            src = GetPixelColorInterpolated(fx, fy, InterpolateBilinear, OverflowRepeat, nullptr);
                        }
                        BYTE* d = dst + 3 * c;
                        if (!blend) {
                            d[0] = src.rgbBlue;
                            d[1] = src.rgbGreen;
                            d[2] = src.rgbRed;
                            continue;
                        }
                        // Adding 1 before the shift keeps full opacity exact: 255 * 256 >> 8 is
                        // 255, and with nAlphaMax at 127 it becomes 127.
                        int32_t a = ((alpha ? m_pAlpha[static_cast<size_t>(srow) * W + sx] : 255) *
                                     (m_info.nAlphaMax + 1)) >> 8;
                        // Here the palette entry's rgbReserved is an opacity of its own,
                        // multiplied into the rest.
                        if (palAlpha)
                            a = (a * (GetPaletteColor(index).rgbReserved + 1)) >> 8;
                        if (transparent) {
                            if (m_head.biClrUsed) {
                                if (index == m_info.nBkgndIndex)
                                    continue;
                            } else {
                                RGBQUAD s = src;
                                // Copying the reserved byte across leaves SameQuad to decide on
                                // the three colours alone.
                                s.rgbReserved = transColour.rgbReserved;
                                if (SameQuad(s, transColour))
                                    continue;
                            }
                        }
                        if (a == 0)
                            continue;
                        // Full opacity is copied, not mixed, since the shift below would darken
                        // it: 255 * 255 >> 8 is 254.
                        if (a >= 255) {
                            d[0] = src.rgbBlue;
                            d[1] = src.rgbGreen;
                            d[2] = src.rgbRed;
                        } else {
                            // With 100 on the device, 200 in the picture and a = 128 this gives
                            // (12700 + 25600) >> 8 = 149.
                            d[0] = static_cast<BYTE>((d[0] * (255 - a) + a * src.rgbBlue) >> 8);
                            d[1] = static_cast<BYTE>((d[1] * (255 - a) + a * src.rgbGreen) >> 8);
                            d[2] = static_cast<BYTE>((d[2] * (255 - a) + a * src.rgbRed) >> 8);
                        }
                    }
                }
                GdiFlush();
                BitBlt(hdc, pb.left, pb.top, pw, ph, canvas.dc, 0, 0, SRCCOPY);
            }
        }
    }
    // Puts back the rectangle saved before pClipRect narrowed the clip. It is reached for an empty
    // intersection too, so the DC does not stay narrowed.
    if (clipped) {
        HRGN rgn = CreateRectRgnIndirect(&oldClip);
        ExtSelectClipRgn(hdc, rgn, RGN_OR);
        DeleteObject(rgn);
    }
    return 1;
}

long CPixImage::Draw2(HDC hdc, const RECT& rect)
{
    return Draw2(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Lets GDI do the scaling and handles a transparent colour with a one-bit mask and raster
// operations. Unlike Draw it uses no alpha, neither the plane nor the palette's.
long CPixImage::Draw2(HDC hdc, int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    if (!m_pDib || !hdc || cx == 0 || cy == 0 || !m_info.bEnabled)
        return 0;
    const int32_t W = m_head.biWidth, H = m_head.biHeight;
    if (cx < 0)
        cx = W;
    if (cy < 0)
        cy = H;
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    const BITMAPINFO* bmi = static_cast<const BITMAPINFO*>(m_pDib);
    if (m_info.nBkgndIndex == -1) {
        SetStretchBltMode(hdc, COLORONCOLOR);
        StretchDIBits(hdc, x, y, cx, cy, 0, 0, W, H, m_info.pImage, bmi, DIB_RGB_COLORS, SRCCOPY);
        return 1;
    }
    RECT target = {x, y, x + cx, y + cy};
    if (!RectVisible(hdc, &target))
        return 1;
    HDC dcA = CreateCompatibleDC(hdc);
    HBITMAP bmA = CreateCompatibleBitmap(hdc, W, H);
    HGDIOBJ oldA = SelectObject(dcA, bmA);
    SetStretchBltMode(dcA, COLORONCOLOR);
    StretchDIBits(dcA, 0, 0, W, H, 0, 0, W, H, m_info.pImage, bmi, DIB_RGB_COLORS, SRCCOPY);
    RGBQUAD tc = m_head.biBitCount == 24 ? m_info.nBkgndColor : GetPaletteColor(static_cast<BYTE>(m_info.nBkgndIndex));
    // Must come before the blit into dcB: when GDI copies colour to monochrome, pixels equal to
    // the source DC's background colour become 1 and the others 0. That makes the mask.
    SetBkColor(dcA, RGB(tc.rgbRed, tc.rgbGreen, tc.rgbBlue));
    HDC dcB = CreateCompatibleDC(hdc);
    HBITMAP bmB = CreateBitmap(W, H, 1, 1, nullptr);
    HGDIOBJ oldB = SelectObject(dcB, bmB);
    BitBlt(dcB, 0, 0, W, H, dcA, 0, 0, SRCCOPY);
    // Where the mask is set the two inversions cancel out; elsewhere the
    // mask's zero clears the target before the second inversion.
    COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
    // Going back from monochrome to colour, GDI paints 1 bits in the background colour and 0 bits
    // in the text colour. White and black turn the mask into all ones and all zeros.
    COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
    SetStretchBltMode(hdc, COLORONCOLOR);
    // With F0 on the target and 3C in the picture, the first inversion gives CC. Under a set mask
    // bit CC stays and the last step returns F0; under a clear one it becomes 0 and the last step
    // leaves 3C.
    StretchBlt(hdc, x, y, cx, cy, dcA, 0, 0, W, H, SRCINVERT);
    StretchBlt(hdc, x, y, cx, cy, dcB, 0, 0, W, H, SRCAND);
    StretchBlt(hdc, x, y, cx, cy, dcA, 0, 0, W, H, SRCINVERT);
    SetBkColor(hdc, oldBk);
    SetTextColor(hdc, oldText);
    // The original bitmaps go back in first, so that the created ones are free to be deleted.
    SelectObject(dcB, oldB);
    DeleteObject(bmB);
    DeleteDC(dcB);
    SelectObject(dcA, oldA);
    DeleteObject(bmA);
    DeleteDC(dcA);
    return 1;
}

long CPixImage::Stretch(HDC hdc, const RECT& rect, uint32_t dwRop)
{
    return Stretch(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dwRop);
}

// Passes size and raster operation on as given. There is no substitution for negative sizes, as
// Draw has, and bEnabled, transparency and alpha play no part.
long CPixImage::Stretch(HDC hdc, int32_t xoffset, int32_t yoffset, int32_t xsize, int32_t ysize, uint32_t dwRop)
{
    if (!m_pDib || !hdc)
        return 0;
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    SetStretchBltMode(hdc, COLORONCOLOR);
    StretchDIBits(hdc, xoffset, yoffset, xsize, ysize, 0, 0, m_head.biWidth, m_head.biHeight, m_info.pImage,
                  static_cast<const BITMAPINFO*>(m_pDib), DIB_RGB_COLORS, dwRop);
    return 1;
}

long CPixImage::Tile(HDC hdc, RECT* rc)
{
    if (!m_pDib || !hdc || !rc)
        return 0;
    const int32_t W = m_head.biWidth, H = m_head.biHeight;
    // Both steps must be positive for these loops to end, so the picture needs a width and a
    // height.
    for (int32_t ty = rc->top; ty < rc->bottom; ty += H) {
        for (int32_t tx = rc->left; tx < rc->right; tx += W) {
            // The clip cuts the last tiles at the rectangle's edge: with W = 40 and a range of 0
            // to 100, tiles start at 0, 40 and 80, and the last shows only 80 to 100. The -1 sizes
            // passed to Draw ask for natural size.
            RECT clip = {tx, ty, tx + W < rc->right ? tx + W : rc->right, ty + H < rc->bottom ? ty + H : rc->bottom};
            Draw(hdc, tx, ty, -1, -1, &clip, false);
        }
    }
    return 1;
}

// ------------------------------------------------------------- text

void CPixImage::InitTextInfo(tagPixTextInfo* txt)
{
    if (!txt)
        return;
    // Fields not set below stay zero, including the rest of the font description.
    memset(txt, 0, sizeof(*txt));
    strcpy(txt->text, "Sample Text 01234");
    txt->lfont.lfHeight = -36;
    txt->lfont.lfWeight = 400;
    txt->lfont.lfCharSet = 238;
    txt->lfont.lfQuality = 2;
    strcpy(txt->lfont.lfFaceName, "Arial");
    txt->fcolor = RGB(255, 255, 160);
    txt->align = 1;
    txt->opaque = 1;
    txt->bcolor = RGB(32, 96, 0);
    // This value is the picture's share in the box colour, so 0 gives a solid box. b_round is a
    // percentage of the line height.
    txt->b_opacity = 0.0f;
    txt->b_outline = 0;
    txt->b_round = 20;
}

// GDI draws the text white on black into a canvas, and each canvas pixel that is not black is then
// set to color in the picture. It returns 1 even when there is no picture or no text.
long CPixImage::DrawString(HDC hdc, int32_t x, int32_t y, const char* text, RGBQUAD color, const char* font,
                           int32_t lSize, int32_t lWeight, BYTE bItalic, BYTE bUnderline, bool bSetAlpha)
{
    if (!m_pDib || !text)
        return 1;
    HDC mem = CreateCompatibleDC(hdc);
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = lSize;
    lf.lfWeight = lWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    // Stops at 31 characters so that the zeroed last byte of the face name remains as its
    // terminator.
    if (font)
        strncpy(lf.lfFaceName, font, 31);
    HFONT hfont = CreateFontIndirectA(&lf);
    // The stock font is only a fallback and is not ours to delete, which is why the end of the
    // method deletes hfont alone.
    HGDIOBJ fontObj = hfont ? static_cast<HGDIOBJ>(hfont) : GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ oldFont = SelectObject(mem, fontObj);
    SetTextColor(mem, RGB(255, 255, 255));
    SetBkColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, OPAQUE);
    RECT pos = {0, 0, 0, 0};
    DrawTextA(mem, text, -1, &pos, DT_CALCRECT);
    // Widens the measured box by its own height, 120 x 20 becoming 140 x 20, which leaves room for
    // glyphs that lean past the measured width.
    pos.right += pos.bottom;
    int w = pos.right, h = pos.bottom;
    SelectObject(mem, oldFont);
    DeleteDC(mem);
    if (w > 0 && h > 0) {
        DibCanvas canvas(hdc, w, h);
        if (canvas.Ok()) {
            memset(canvas.bits, 0, static_cast<size_t>(canvas.stride) * h);
            HGDIOBJ of = SelectObject(canvas.dc, fontObj);
            SetTextColor(canvas.dc, RGB(255, 255, 255));
            SetBkColor(canvas.dc, RGB(0, 0, 0));
            SetBkMode(canvas.dc, OPAQUE);
            // Without DT_NOPREFIX an ampersand underlines the next character instead of being
            // printed; DrawStringEx passes that flag.
            DrawTextA(canvas.dc, text, -1, &pos, 0);
            // GDI may batch its calls, so the drawing has to be finished before the section's
            // bytes are read.
            GdiFlush();
            SelectObject(canvas.dc, of);
            // Text rows bottom first; its bottom row lands on device row y.
            int32_t base = m_head.biHeight - y - 1;
            // With a height of 100 and y = 30, base is 69: canvas row 0, the text's lowest, goes
            // to stored row 69 and later rows go above it.
            for (int r = 0; r < h; r++) {
                const BYTE* row = canvas.Row(r);
                // One byte tells text from background. A softened edge pixel is non-zero too and
                // gets the full colour, not a mix.
                for (int c = 0; c < w; c++)
                    if (row[3 * c])
                        SetPixelColor(x + c, base + r, color, bSetAlpha);
            }
        }
    }
    if (hfont)
        DeleteObject(hfont);
    return 1;
}

// Measures the text, paints an optional rounded box into the picture and then lays the text over
// it the way DrawString does. x is the left edge, centre or right edge of the box according to
// align, and y is its bottom row counted from the top.
long CPixImage::DrawStringEx(HDC hdc, int32_t x, int32_t y, tagPixTextInfo* pTextType, bool bSetAlpha)
{
    if (!m_pDib)
        return -1;
    if (!pTextType)
        return 1;
    bool ownDc = false;
    if (!hdc) {
        hdc = GetDC(nullptr);
        ownDc = true;
    }
    int32_t align = pTextType->align;
    if (align != 0 && align != 1 && align != 2)
        align = 1;
    float opacity = pTextType->b_opacity;
    // Out-of-range opacity falls back to 0, a solid box. Rounding above 50 falls back to 10 and is
    // not capped at 50.
    if (opacity > 1.0f || opacity < 0.0f)
        opacity = 0.0f;
    int32_t rounding = pTextType->b_round > 50 ? 10 : pTextType->b_round;
    UINT alignFlag = align == 0 ? DT_LEFT : align == 2 ? DT_RIGHT : DT_CENTER;

    HFONT hfont = CreateFontIndirectA(&pTextType->lfont);
    HGDIOBJ fontObj = hfont ? static_cast<HGDIOBJ>(hfont) : GetStockObject(DEFAULT_GUI_FONT);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ oldFont = SelectObject(mem, fontObj);
    // Starts at 1 and counts carriage returns, so the divisions by lines below cannot divide by
    // zero. Text broken by line feeds alone counts as one line.
    int lines = 1;
    for (const char* p = pTextType->text; *p; p++)
        if (*p == '\r')
            lines++;
    RECT pos = {0, 0, 0, 0};
    DrawTextA(mem, pTextType->text, -1, &pos, DT_CALCRECT | DT_NOPREFIX);
    int32_t width = pos.right, height = pos.bottom;
    // Half a line height more for the slant: 80 high in 2 lines adds 20.
    if (pTextType->lfont.lfItalic)
        width += height / 2 / lines;
    int32_t radius = 0, frame = 0;
    if (pTextType->opaque) {
        // For 80 high in 2 lines and rounding 20, radius is 40 * 20 / 100 = 8, frame is 2 and
        // width grows by 13. The factor is 1 - 1/sqrt(2), the inset at which a corner arc crosses
        // the diagonal.
        radius = (height / lines) * rounding / 100;
        frame = static_cast<int32_t>(radius * 0.29289);
        width += height / lines / 3;
    }
    SelectObject(mem, oldFont);
    DeleteDC(mem);
    int32_t boxW = width + 2 * frame, boxH = height + 2 * frame;
    if (boxW > 0 && boxH > 0) {
        // With boxW = 100 and x = 200 the box starts at 200, 150 or 100 for left, centre and
        // right. A start left of the picture is moved to column 0.
        int32_t left = x;
        if (align == 1)
            left -= boxW / 2;
        else if (align == 2)
            left -= boxW;
        if (left < 0)
            left = 0;
        int32_t base = m_head.biHeight - y - 1;  // stored row of the box's bottom edge
        if (pTextType->opaque) {
            RGBQUAD bg = RGBtoRGBQUAD(pTextType->bcolor);
            for (int32_t c = 0; c < boxW; c++) {
                // cut is how many rows the rounded corners take from both ends of this column.
                // With radius 8 the outermost column has d = 8 and loses 8 rows, while the column
                // with d = 1 loses none; between the corners d stays -1.
                int32_t cut = 0;
                int32_t d = -1;
                if (c < radius)
                    d = radius - c;
                else if (c >= boxW - radius)
                    d = c - (boxW - radius - 1);
                if (d >= 0 && d <= radius)
                    cut = static_cast<int32_t>(radius + 0.5 - sqrt(static_cast<double>(radius) * radius -
                                                                    static_cast<double>(d) * d));
                for (int32_t r = cut; r < boxH - cut; r++) {
                    int32_t px = left + c, py = base + r;
                    if (!IsInside(px, py))
                        continue;
                    RGBQUAD out = bg;
                    // Opacity 0.25 over a picture value of 200 with a box value of 100 gives 50 +
                    // 75 = 125.
                    if (opacity > 0.0f && opacity < 1.0f) {
                        RGBQUAD pic = GetPixelColor(px, py, false);
                        out.rgbRed = static_cast<BYTE>(pic.rgbRed * opacity + bg.rgbRed * (1 - opacity));
                        out.rgbGreen = static_cast<BYTE>(pic.rgbGreen * opacity + bg.rgbGreen * (1 - opacity));
                        out.rgbBlue = static_cast<BYTE>(pic.rgbBlue * opacity + bg.rgbBlue * (1 - opacity));
                        out.rgbReserved = 0;
                    }
                    SetPixelColor(px, py, out, bSetAlpha);
                }
            }
        }
        DibCanvas canvas(hdc, boxW, boxH);
        if (canvas.Ok()) {
            memset(canvas.bits, 0, static_cast<size_t>(canvas.stride) * boxH);
            HGDIOBJ of = SelectObject(canvas.dc, fontObj);
            SetTextColor(canvas.dc, RGB(255, 255, 255));
            SetBkColor(canvas.dc, RGB(0, 0, 0));
            SetBkMode(canvas.dc, OPAQUE);
            RECT box = {0, 0, boxW, boxH};
            DrawTextA(canvas.dc, pTextType->text, -1, &box, alignFlag | DT_NOPREFIX);
            GdiFlush();
            SelectObject(canvas.dc, of);
            RGBQUAD fc = RGBtoRGBQUAD(pTextType->fcolor);
            for (int r = 0; r < boxH; r++) {
                const BYTE* row = canvas.Row(r);
                // DrawText fills the canvas from the top, so moving the text down by frame leaves
                // the same margin above and below it. It is also moved right by frame.
                for (int c = 0; c < boxW; c++)
                    if (row[3 * c])
                        SetPixelColor(left + c + frame, base + r - frame, fc, bSetAlpha);
            }
        }
    }
    if (hfont)
        DeleteObject(hfont);
    // Only the screen DC fetched here is released; a DC passed in stays with the caller.
    if (ownDc)
        ReleaseDC(nullptr, hdc);
    return 1;
}

// Decodes an image straight from a module's resource data. The leading :: is needed on the system
// calls because this method shares a name with one of them.
bool CPixImage::LoadResource(HRSRC hRes, uint32_t imagetype, HMODULE hModule)
{
    const DWORD size = ::SizeofResource(hModule, hRes);
    HGLOBAL loaded = ::LoadResource(hModule, hRes);
    if (!loaded) {
        SetLastError("Unable to load resource!");
        return false;
    }
    // Resource memory belongs to the loaded module, so there is nothing to unlock or free
    // afterwards.
    BYTE* bytes = static_cast<BYTE*>(::LockResource(loaded));
    if (!bytes)
        return false;
    CPixMemFile file(bytes, size);
    return Decode(&file, imagetype);
}
