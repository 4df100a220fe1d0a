// Alpha plane and palette alpha: the calls beyond the ones the codecs and
// image operations rely on (those sit in PixImagePixels.cpp).
#include "image/PixImage.h"

#include <cstdlib>
#include <cstring>

// Edits an image's alpha plane (one byte per pixel, rows packed without padding) and the alpha
// held in the rgbReserved bytes of its palette. Some calls clear, fill or invert that data in
// place, others blend it into the colours or copy it out as a grey image. Results that need
// another pixel buffer are built in a local image and handed over with Transfer, so a failed
// allocation leaves the target as it was.
void CPixImage::AlphaClear()
{
    if (m_pAlpha)
        memset(m_pAlpha, 0, static_cast<size_t>(GetWidth()) * GetHeight());
}

// Takes the grey indices as alpha values. The plane is allocated only if there is none yet, and a
// false return leaves an existing plane untouched.
bool CPixImage::AlphaSet(const CPixImage& from)
{
    // The pixel indices are read one byte each: a 1- or 4-bit source would
    // be read past its rows.
    if (from.GetBpp() != 8 || !from.IsGrayScale() || from.GetWidth() != GetWidth() ||
        from.GetHeight() != GetHeight() || !m_pDib)
        return false;
    size_t w = GetWidth(), h = GetHeight();
    if (!m_pAlpha)
        m_pAlpha = static_cast<BYTE*>(malloc(w * h));
    if (!m_pAlpha)
        return false;
    const BYTE* src = from.m_info.pImage;
    // Source rows lie dwEffWidth bytes apart but plane rows only w, so one big copy would shift
    // every row after the first by the padding.
    for (size_t y = 0; y < h; y++)
        memcpy(m_pAlpha + y * w, src + y * from.m_info.dwEffWidth, w);
    return true;
}

void CPixImage::AlphaInvert()
{
    if (!m_pAlpha)
        return;
    size_t n = static_cast<size_t>(GetWidth()) * GetHeight();
    for (size_t i = 0; i < n; i++)
        m_pAlpha[i] = static_cast<BYTE>(255 - m_pAlpha[i]);
}

void CPixImage::AlphaPaletteClear()
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return;
    for (uint32_t i = 0; i < m_head.biClrUsed; i++)
        pal[i].rgbReserved = 0;
    // The palette entries have just changed, so a colour remembered from before must not be
    // reused.
    m_info.last_c_isvalid = false;
}

// Flattens the image onto nBkgndColor. 24-bit pixels are rewritten in place, other depths go
// through a new 24-bit image; with neither kind of alpha nothing happens.
void CPixImage::AlphaStrip()
{
    bool palAlpha = m_info.bAlphaPaletteEnabled && GetPalette();
    if (!m_pDib || (!m_pAlpha && !palAlpha))
        return;
    RGBQUAD bg = m_info.nBkgndColor;
    int32_t w = m_head.biWidth, h = m_head.biHeight;
    auto blend = [&](int32_t x, int32_t y) {
        RGBQUAD c = GetPixelColor(x, y, true);
        // nAlphaMax scales the pixel's alpha, or stands alone if there is no plane: alpha 128 with
        // a maximum of 128 gives 128 * 128 / 255 = 64.
        int32_t a = m_pAlpha ? c.rgbReserved * m_info.nAlphaMax / 255 : m_info.nAlphaMax;
        if (m_head.biBitCount != 24 && palAlpha)
            a = GetPaletteColor(BlindGetPixelIndex(x, y)).rgbReserved * a / 255;
        RGBQUAD o;
        // With a = 128, a channel of 200 over a background of 100 gives (25600 + 12700) / 255 =
        // 150.
        o.rgbBlue = static_cast<BYTE>((c.rgbBlue * a + (255 - a) * bg.rgbBlue) / 255);
        o.rgbGreen = static_cast<BYTE>((c.rgbGreen * a + (255 - a) * bg.rgbGreen) / 255);
        o.rgbRed = static_cast<BYTE>((c.rgbRed * a + (255 - a) * bg.rgbRed) / 255);
        o.rgbReserved = 0;
        return o;
    };
    if (m_head.biBitCount == 24) {
        for (int32_t y = 0; y < h; y++) {
            for (int32_t x = 0; x < w; x++) {
                RGBQUAD o = blend(x, y);
                BYTE* p = BlindGetPixelPointer(x, y);
                p[0] = o.rgbBlue;
                p[1] = o.rgbGreen;
                p[2] = o.rgbRed;
            }
        }
        // The plane goes last, since blend reads it for each pixel.
        AlphaDelete();
        return;
    }
    CPixImage out(GetWidth(), GetHeight(), 24, 0);
    if (!out.IsValid())
        return;
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            RGBQUAD o = blend(x, y);
            BYTE* p = out.BlindGetPixelPointer(x, y);
            p[0] = o.rgbBlue;
            p[1] = o.rgbGreen;
            p[2] = o.rgbRed;
        }
    }
    Transfer(out);
}

bool CPixImage::AlphaSplit(CPixImage* dest)
{
    if (!m_pAlpha || !dest)
        return false;
    CPixImage grey(GetWidth(), GetHeight(), 8, 0);
    if (!grey.IsValid())
        return false;
    grey.SetGrayPalette();
    for (uint32_t y = 0; y < GetHeight(); y++)
        memcpy(grey.GetBits(y), m_pAlpha + static_cast<size_t>(y) * GetWidth(), GetWidth());
    dest->Transfer(grey);
    return true;
}

// Looks up each pixel's index in the palette and writes that entry's alpha as the grey value. On
// false, dest is not touched.
bool CPixImage::AlphaPaletteSplit(CPixImage* dest)
{
    if (!m_info.bAlphaPaletteEnabled || !GetPalette() || !dest)
        return false;
    CPixImage grey(GetWidth(), GetHeight(), 8, 0);
    if (!grey.IsValid())
        return false;
    grey.SetGrayPalette();
    for (int32_t y = 0; y < m_head.biHeight; y++) {
        BYTE* row = grey.GetBits(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < m_head.biWidth; x++)
            row[x] = GetPaletteColor(BlindGetPixelIndex(x, y)).rgbReserved;
    }
    dest->Transfer(grey);
    return true;
}
