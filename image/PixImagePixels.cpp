// Pixel, palette, selection and alpha access: the operations the codecs and
// the image operations stand on.
#include "image/PixImage.h"

#include <cstdlib>
#include <cstring>

namespace {

inline int32_t GrayOf(const RGBQUAD& c)
{
    return (117 * c.rgbBlue + 601 * c.rgbGreen + 306 * c.rgbRed) >> 10;
}

}  // namespace

// ---------------------------------------------------------------- palette

uint32_t CPixImage::GetPaletteSize() const { return m_head.biClrUsed * sizeof(RGBQUAD); }

RGBQUAD* CPixImage::GetPalette() const
{
    if (m_pDib && m_head.biClrUsed)
        return reinterpret_cast<RGBQUAD*>(static_cast<BYTE*>(m_pDib) + sizeof(BITMAPINFOHEADER));
    return nullptr;
}

RGBQUAD CPixImage::GetPaletteColor(BYTE idx) const
{
    RGBQUAD rgb = {0, 0, 0, 0};
    RGBQUAD* pal = GetPalette();
    if (pal && idx < m_head.biClrUsed)
        rgb = pal[idx];
    return rgb;
}

bool CPixImage::GetPaletteColor(BYTE idx, BYTE* r, BYTE* g, BYTE* b) const
{
    RGBQUAD* pal = GetPalette();
    if (!pal || idx >= m_head.biClrUsed)
        return false;
    *r = pal[idx].rgbRed;
    *g = pal[idx].rgbGreen;
    *b = pal[idx].rgbBlue;
    return true;
}

void CPixImage::SetPaletteColor(BYTE idx, BYTE r, BYTE g, BYTE b, BYTE alpha)
{
    RGBQUAD c = {b, g, r, alpha};
    SetPaletteColor(idx, c);
}

void CPixImage::SetPaletteColor(BYTE idx, RGBQUAD c)
{
    RGBQUAD* pal = GetPalette();
    if (pal && idx < m_head.biClrUsed) {
        pal[idx] = c;
        m_info.last_c_isvalid = false;
    }
}

void CPixImage::SetPalette(const RGBQUAD* pPal, uint32_t nColors)
{
    RGBQUAD* pal = GetPalette();
    if (!pPal || !pal)
        return;
    uint64_t bytes = static_cast<uint64_t>(nColors) * sizeof(RGBQUAD);
    if (bytes > GetPaletteSize())
        bytes = GetPaletteSize();
    memcpy(pal, pPal, static_cast<size_t>(bytes));
    m_info.last_c_isvalid = false;
}

void CPixImage::SetPalette(uint32_t n, const BYTE* r, const BYTE* g, const BYTE* b)
{
    RGBQUAD* pal = GetPalette();
    if (!r || !pal)
        return;
    if (!g)
        g = r;
    if (!b)
        b = g;
    if (n > m_head.biClrUsed)
        n = m_head.biClrUsed;
    for (uint32_t i = 0; i < n; i++) {
        pal[i].rgbRed = r[i];
        pal[i].rgbGreen = g[i];
        pal[i].rgbBlue = b[i];
    }
    m_info.last_c_isvalid = false;
}

void CPixImage::SetGrayPalette()
{
    RGBQUAD* pal = GetPalette();
    if (!pal || m_head.biClrUsed < 2)
        return;
    uint32_t step = 255 / (m_head.biClrUsed - 1);
    for (uint32_t i = 0; i < m_head.biClrUsed; i++) {
        BYTE v = static_cast<BYTE>(i * step);
        pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = v;
    }
    m_info.last_c_isvalid = false;
}

bool CPixImage::IsGrayScale() const
{
    RGBQUAD* pal = GetPalette();
    if (!pal || !m_head.biClrUsed)
        return false;
    for (uint32_t i = 0; i < m_head.biClrUsed; i++) {
        if (pal[i].rgbBlue != i || pal[i].rgbGreen != i || pal[i].rgbRed != i)
            return false;
    }
    return true;
}

BYTE CPixImage::GetNearestIndex(RGBQUAD c)
{
    RGBQUAD* pal = GetPalette();
    if (!m_pDib || !pal)
        return 0;
    if (m_info.last_c_isvalid && memcmp(&m_info.last_c, &c, sizeof(RGBQUAD)) == 0)
        return m_info.last_c_index;
    m_info.last_c = c;
    m_info.last_c_isvalid = true;
    uint32_t count = m_head.biClrImportant ? m_head.biClrImportant : m_head.biClrUsed;
    if (count > m_head.biClrUsed)
        count = m_head.biClrUsed;
    int32_t best = 200000;
    BYTE bestIndex = 0;
    for (uint32_t i = 0; i < count; i++) {
        int32_t db = pal[i].rgbBlue - c.rgbBlue;
        int32_t dg = pal[i].rgbGreen - c.rgbGreen;
        int32_t dr = pal[i].rgbRed - c.rgbRed;
        int32_t d = db * db + dg * dg + dr * dr;
        if (d == 0) {
            bestIndex = static_cast<BYTE>(i);
            break;
        }
        if (d < best) {
            best = d;
            bestIndex = static_cast<BYTE>(i);
        }
    }
    m_info.last_c_index = bestIndex;
    return bestIndex;
}

RGBQUAD CPixImage::RGBtoRGBQUAD(COLORREF cr)
{
    RGBQUAD c = {GetBValue(cr), GetGValue(cr), GetRValue(cr), 0};
    return c;
}

COLORREF CPixImage::RGBQUADtoRGB(RGBQUAD c) { return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue); }

void CPixImage::RGBtoBGR(BYTE* buffer, int length)
{
    if (!buffer || m_head.biClrUsed != 0)
        return;
    uint32_t n = length < 0 ? 0 : static_cast<uint32_t>(length);
    if (n > m_info.dwEffWidth)
        n = m_info.dwEffWidth;
    for (uint32_t i = 0; i + 2 < n; i += 3) {
        BYTE t = buffer[i];
        buffer[i] = buffer[i + 2];
        buffer[i + 2] = t;
    }
}

// ----------------------------------------------------------------- pixels

BYTE CPixImage::GetPixelIndex(int32_t x, int32_t y) const
{
    if (!m_pDib || !m_head.biClrUsed)
        return 0;
    if (!IsInside(x, y)) {
        if (m_info.nBkgndIndex >= 0)
            return static_cast<BYTE>(m_info.nBkgndIndex);
        return *m_info.pImage;
    }
    return BlindGetPixelIndex(x, y);
}

BYTE CPixImage::BlindGetPixelIndex(int32_t x, int32_t y) const
{
    if (!m_pDib || !m_head.biClrUsed || !IsInside(x, y))
        throw 0;
    const BYTE* row = m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth;
    if (m_head.biBitCount == 8)
        return row[x];
    if (m_head.biBitCount == 4) {
        BYTE b = row[x >> 1];
        return (x & 1) ? (b & 0x0F) : (b >> 4);
    }
    BYTE b = row[x >> 3];
    return (b >> (7 - (x & 7))) & 1;
}

RGBQUAD CPixImage::GetPixelColor(int32_t x, int32_t y, bool bGetAlpha) const
{
    RGBQUAD rgb = m_info.nBkgndColor;
    if (!m_pDib || !IsInside(x, y)) {
        if (m_info.nBkgndIndex >= 0) {
            if (m_head.biBitCount < 24)
                return GetPaletteColor(static_cast<BYTE>(m_info.nBkgndIndex));
            return m_info.nBkgndColor;
        }
        if (m_pDib)
            return GetPixelColor(0, 0, bGetAlpha);
        return rgb;
    }
    if (m_head.biClrUsed) {
        rgb = GetPaletteColor(BlindGetPixelIndex(x, y));
    } else {
        const BYTE* p = m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth + static_cast<size_t>(x) * 3;
        rgb.rgbBlue = p[0];
        rgb.rgbGreen = p[1];
        rgb.rgbRed = p[2];
    }
    if (bGetAlpha && m_pAlpha)
        rgb.rgbReserved = BlindAlphaGet(x, y);
    return rgb;
}

RGBQUAD CPixImage::BlindGetPixelColor(int32_t x, int32_t y) const
{
    if (!m_pDib || !IsInside(x, y))
        throw 0;
    RGBQUAD rgb;
    if (m_head.biClrUsed) {
        rgb = GetPaletteColor(BlindGetPixelIndex(x, y));
    } else {
        const BYTE* p = m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth + static_cast<size_t>(x) * 3;
        rgb.rgbBlue = p[0];
        rgb.rgbGreen = p[1];
        rgb.rgbRed = p[2];
        // Opaque unless an alpha plane says otherwise, so RGBA exports of
        // plain pictures are not fully transparent.
        rgb.rgbReserved = 255;
    }
    if (m_pAlpha)
        rgb.rgbReserved = m_pAlpha[static_cast<size_t>(y) * m_head.biWidth + x];
    return rgb;
}

BYTE CPixImage::GetPixelGray(int32_t x, int32_t y) const
{
    return static_cast<BYTE>(GrayOf(GetPixelColor(x, y)));
}

void CPixImage::SetPixelIndex(int32_t x, int32_t y, BYTE i)
{
    if (!m_pDib || !m_head.biClrUsed || !IsInside(x, y))
        return;
    BYTE* row = m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth;
    if (m_head.biBitCount == 8) {
        row[x] = i;
    } else if (m_head.biBitCount == 4) {
        BYTE& b = row[x >> 1];
        if (x & 1)
            b = static_cast<BYTE>((b & 0xF0) | (i & 0x0F));
        else
            b = static_cast<BYTE>((b & 0x0F) | ((i & 0x0F) << 4));
    } else {
        BYTE& b = row[x >> 3];
        BYTE mask = static_cast<BYTE>(1 << (7 - (x & 7)));
        if (i & 1)
            b |= mask;
        else
            b &= static_cast<BYTE>(~mask);
    }
}

void CPixImage::SetPixelColor(int32_t x, int32_t y, RGBQUAD c, bool bSetAlpha)
{
    if (!m_pDib || !IsInside(x, y))
        return;
    if (m_head.biClrUsed) {
        SetPixelIndex(x, y, GetNearestIndex(c));
    } else {
        BYTE* p = m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth + static_cast<size_t>(x) * 3;
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
    }
    if (bSetAlpha)
        AlphaSet(x, y, c.rgbReserved);
}

void CPixImage::SetPixelColor(int32_t x, int32_t y, COLORREF cr) { SetPixelColor(x, y, RGBtoRGBQUAD(cr), false); }

BYTE* CPixImage::BlindGetPixelPointer(int32_t x, int32_t y)
{
    if (m_head.biClrUsed)
        return nullptr;
    return m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth + static_cast<size_t>(x) * 3;
}

bool CPixImage::IsTransparent(int32_t x, int32_t y) const
{
    if (!m_pDib)
        return false;
    if (m_info.nBkgndIndex >= 0) {
        if (m_head.biClrUsed) {
            if (GetPixelIndex(x, y) == m_info.nBkgndIndex)
                return true;
        } else {
            RGBQUAD ct = m_info.nBkgndColor;
            RGBQUAD c = GetPixelColor(x, y, false);
            if (memcmp(&c, &ct, sizeof(RGBQUAD)) == 0)
                return true;
        }
    }
    if (m_pAlpha)
        return AlphaGet(x, y) == 0;
    return false;
}

// -------------------------------------------------------------- selection

bool CPixImage::SelectionCreate()
{
    SelectionDelete();
    if (!m_pDib)
        return false;
    m_pSelection = static_cast<BYTE*>(calloc(static_cast<size_t>(GetWidth()) * GetHeight(), 1));
    return m_pSelection != nullptr;
}

bool CPixImage::SelectionDelete()
{
    free(m_pSelection);
    m_pSelection = nullptr;
    m_info.rSelectionBox.left = m_head.biWidth;
    m_info.rSelectionBox.bottom = m_head.biHeight;
    m_info.rSelectionBox.right = 0;
    m_info.rSelectionBox.top = 0;
    return true;
}

bool CPixImage::SelectionIsInside(int32_t x, int32_t y) const
{
    if (!IsInside(x, y))
        return false;
    if (!m_pSelection)
        return true;
    return m_pSelection[static_cast<size_t>(y) * m_head.biWidth + x] != 0;
}

bool CPixImage::SelectionAddRect(RECT r)
{
    if (!m_pSelection && !SelectionCreate())
        return false;
    auto clamp = [](LONG v, LONG hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    LONG w = m_head.biWidth, h = m_head.biHeight;
    LONG xmin = r.left < r.right ? r.left : r.right;
    LONG xmax = r.left < r.right ? r.right : r.left;
    LONG ymin = r.top < r.bottom ? r.top : r.bottom;
    LONG ymax = r.top < r.bottom ? r.bottom : r.top;
    RECT& box = m_info.rSelectionBox;
    box.top = clamp(box.top > ymax ? box.top : ymax, h);
    box.left = clamp(box.left < xmin ? box.left : xmin, w);
    box.right = clamp(box.right > xmax ? box.right : xmax, w);
    box.bottom = clamp(box.bottom < ymin ? box.bottom : ymin, h);
    xmin = clamp(xmin, w);
    xmax = clamp(xmax, w);
    ymin = clamp(ymin, h);
    ymax = clamp(ymax, h);
    for (LONG y = ymin; y < ymax; y++)
        memset(m_pSelection + static_cast<size_t>(y) * w + xmin, 255, static_cast<size_t>(xmax - xmin));
    return true;
}

bool CPixImage::SelectionCopy(const CPixImage& from)
{
    if (!from.m_pSelection || from.GetWidth() != GetWidth() || from.GetHeight() != GetHeight())
        return false;
    size_t n = static_cast<size_t>(GetWidth()) * GetHeight();
    if (!m_pSelection)
        m_pSelection = static_cast<BYTE*>(malloc(n));
    if (!m_pSelection)
        return false;
    memcpy(m_pSelection, from.m_pSelection, n);
    m_info.rSelectionBox = from.m_info.rSelectionBox;
    return true;
}

// ------------------------------------------------------------------ alpha

bool CPixImage::AlphaCreate()
{
    if (m_pAlpha)
        return true;
    if (!m_pDib)
        return false;
    size_t n = static_cast<size_t>(GetWidth()) * GetHeight();
    m_pAlpha = static_cast<BYTE*>(malloc(n));
    if (!m_pAlpha)
        return false;
    memset(m_pAlpha, 255, n);
    return true;
}

void CPixImage::AlphaDelete()
{
    free(m_pAlpha);
    m_pAlpha = nullptr;
}

void CPixImage::AlphaSet(BYTE level)
{
    if (m_pAlpha)
        memset(m_pAlpha, level, static_cast<size_t>(GetWidth()) * GetHeight());
}

void CPixImage::AlphaSet(int32_t x, int32_t y, BYTE level)
{
    if (m_pAlpha && IsInside(x, y))
        m_pAlpha[static_cast<size_t>(y) * m_head.biWidth + x] = level;
}

BYTE CPixImage::AlphaGet(int32_t x, int32_t y) const
{
    if (m_pAlpha && IsInside(x, y))
        return m_pAlpha[static_cast<size_t>(y) * m_head.biWidth + x];
    return 0;
}

BYTE CPixImage::BlindAlphaGet(int32_t x, int32_t y) const
{
    if (!m_pAlpha || !IsInside(x, y))
        throw 0;
    return m_pAlpha[static_cast<size_t>(y) * m_head.biWidth + x];
}

BYTE* CPixImage::AlphaGetPointer(int32_t x, int32_t y) const
{
    if (m_pAlpha && IsInside(x, y))
        return m_pAlpha + static_cast<size_t>(y) * m_head.biWidth + x;
    return nullptr;
}

bool CPixImage::AlphaCopy(const CPixImage& from)
{
    if (!from.m_pAlpha || from.GetWidth() != GetWidth() || from.GetHeight() != GetHeight())
        return false;
    size_t n = static_cast<size_t>(GetWidth()) * GetHeight();
    if (!m_pAlpha)
        m_pAlpha = static_cast<BYTE*>(malloc(n));
    if (!m_pAlpha)
        return false;
    memcpy(m_pAlpha, from.m_pAlpha, n);
    m_info.nAlphaMax = from.m_info.nAlphaMax;
    return true;
}

bool CPixImage::AlphaFlip()
{
    if (!m_pAlpha)
        return false;
    size_t w = GetWidth(), h = GetHeight();
    BYTE* flipped = static_cast<BYTE*>(malloc(w * h));
    if (!flipped)
        return false;
    for (size_t y = 0; y < h; y++)
        memcpy(flipped + (h - 1 - y) * w, m_pAlpha + y * w, w);
    free(m_pAlpha);
    m_pAlpha = flipped;
    return true;
}

bool CPixImage::AlphaMirror()
{
    if (!m_pAlpha)
        return false;
    size_t w = GetWidth(), h = GetHeight();
    BYTE* mirrored = static_cast<BYTE*>(malloc(w * h));
    if (!mirrored)
        return false;
    for (size_t y = 0; y < h; y++) {
        const BYTE* src = m_pAlpha + y * w;
        BYTE* dst = mirrored + y * w;
        for (size_t x = 0; x < w; x++)
            dst[w - 1 - x] = src[x];
    }
    free(m_pAlpha);
    m_pAlpha = mirrored;
    return true;
}

bool CPixImage::AlphaPaletteIsValid() const
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return false;
    for (uint32_t i = 0; i < m_head.biClrUsed; i++) {
        if (pal[i].rgbReserved)
            return true;
    }
    return false;
}
