// Pixel, palette, selection and alpha access: the operations the codecs and
// the image operations stand on.
#include "image/PixImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Weighted brightness in integers: the weights 117, 601 and 306 add up to 1024, so the shift by 10
// divides by their sum and the result stays within 0..255. White gives 255, pure red gives 306 *
// 255 >> 10 = 76.
inline int32_t GrayOf(const RGBQUAD& c)
{
    return (117 * c.rgbBlue + 601 * c.rgbGreen + 306 * c.rgbRed) >> 10;
}

}  // namespace

// ---------------------------------------------------------------- palette

uint32_t CPixImage::GetPaletteSize() const { return m_head.biClrUsed * sizeof(RGBQUAD); }

// The palette lies directly behind the BITMAPINFOHEADER in the m_pDib block. Null means no picture
// or no colour table; the palette methods below rely on that to skip true-colour pictures.
RGBQUAD* CPixImage::GetPalette() const
{
    if (m_pDib && m_head.biClrUsed)
        return reinterpret_cast<RGBQUAD*>(static_cast<BYTE*>(m_pDib) + sizeof(BITMAPINFOHEADER));
    return nullptr;
}

// An index beyond the table, or a picture without a palette, gives black with a zero rgbReserved
// instead of an error. Callers that must tell the two apart use the bool overload.
RGBQUAD CPixImage::GetPaletteColor(BYTE idx) const
{
    RGBQUAD rgb = {0, 0, 0, 0};
    RGBQUAD* pal = GetPalette();
    if (pal && idx < m_head.biClrUsed)
        rgb = pal[idx];
    return rgb;
}

// On false the three outputs keep their old values. On success all three are written, so none of
// the pointers may be null.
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
        // GetNearestIndex remembers its last answer. Code that changes the palette has to clear
        // this flag, or the next search for the same colour could return an index that no longer
        // fits.
        m_info.last_c_isvalid = false;
    }
}

// Copies whole entries, rgbReserved included, and silently cuts the count to the size of the
// present table; it never enlarges it.
void CPixImage::SetPalette(const RGBQUAD* pPal, uint32_t nColors)
{
    RGBQUAD* pal = GetPalette();
    if (!pPal || !pal)
        return;
    // The product is formed in 64 bits because 0x40000000 colours of 4 bytes would wrap to 0 in 32
    // bits and get past the limit below.
    uint64_t bytes = static_cast<uint64_t>(nColors) * sizeof(RGBQUAD);
    if (bytes > GetPaletteSize())
        bytes = GetPaletteSize();
    memcpy(pal, pPal, static_cast<size_t>(bytes));
    m_info.last_c_isvalid = false;
}

// Takes separate channel arrays, each with at least as many elements as are copied. The
// rgbReserved bytes of the table are kept.
void CPixImage::SetPalette(uint32_t n, const BYTE* r, const BYTE* g, const BYTE* b)
{
    RGBQUAD* pal = GetPalette();
    if (!r || !pal)
        return;
    // A missing green array repeats red, and a missing blue array then repeats green. The order
    // matters: with only r given, all three channels are equal and the palette becomes grey.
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

// Spreads the greys evenly with a whole-number step: 2 colours give 0 and 255, 16 colours step by
// 17 from 0 to 255, 256 colours step by 1. Fewer than two entries are refused, since the step
// divides by the count less one.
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

// The test is stricter than having equal channels: entry i must be exactly grey level i, so a
// pixel's index can serve as its brightness. A 16-colour ramp from SetGrayPalette fails, because
// its entry 1 holds 17.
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

// Finds the palette entry with the smallest squared RGB distance. It is not const because it keeps
// the last colour and its answer, which makes runs of equal pixels cheap. Without a palette the
// answer is 0.
BYTE CPixImage::GetNearestIndex(RGBQUAD c)
{
    RGBQUAD* pal = GetPalette();
    if (!m_pDib || !pal)
        return 0;
    // The comparison covers all four bytes, so the same colour with another rgbReserved is
    // searched again, though the distance itself ignores that byte.
    if (m_info.last_c_isvalid && memcmp(&m_info.last_c, &c, sizeof(RGBQUAD)) == 0)
        return m_info.last_c_index;
    m_info.last_c = c;
    m_info.last_c_isvalid = true;
    // A non-zero biClrImportant limits the search to the first entries of the table. It is capped
    // at biClrUsed so that the loop cannot run past the palette.
    uint32_t count = m_head.biClrImportant ? m_head.biClrImportant : m_head.biClrUsed;
    if (count > m_head.biClrUsed)
        count = m_head.biClrUsed;
    // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so the first
    // entry is always accepted. The strict comparison below leaves ties with the lowest index.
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

// A COLORREF holds red in its lowest byte, while RGBQUAD starts with blue, hence the reversed
// order. The fourth byte becomes 0.
RGBQUAD CPixImage::RGBtoRGBQUAD(COLORREF cr)
{
    RGBQUAD c = {GetBValue(cr), GetGValue(cr), GetRValue(cr), 0};
    return c;
}

COLORREF CPixImage::RGBQUADtoRGB(RGBQUAD c) { return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue); }

// Swaps the first and third byte of each pixel in place, for one row at most. Palette pictures are
// left alone, since their row bytes are indices and not channels.
void CPixImage::RGBtoBGR(BYTE* buffer, int length)
{
    if (!buffer || m_head.biClrUsed != 0)
        return;
    // A negative length counts as 0, and a longer one is cut to the row stride dwEffWidth.
    uint32_t n = length < 0 ? 0 : static_cast<uint32_t>(length);
    if (n > m_info.dwEffWidth)
        n = m_info.dwEffWidth;
    // Only complete triples are swapped: with n = 8 the loop handles bytes 0 to 5 and leaves 6 and
    // 7 as they are.
    for (uint32_t i = 0; i + 2 < n; i += 3) {
        BYTE t = buffer[i];
        buffer[i] = buffer[i + 2];
        buffer[i + 2] = t;
    }
}

// ----------------------------------------------------------------- pixels

BYTE CPixImage::GetPixelIndex(int32_t x, int32_t y) const
{
    // Index 0 is also the answer when there is no picture or no palette, so it does not prove that
    // a pixel was read.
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
    // Unlike GetPixelIndex, a bad call here throws an int instead of returning a substitute.
    // Callers have to check the coordinates first.
    if (!m_pDib || !m_head.biClrUsed || !IsInside(x, y))
        throw 0;
    const BYTE* row = m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth;
    if (m_head.biBitCount == 8)
        return row[x];
    // Two pixels share a byte, the even x in the high half: x = 5 reads the low four bits of byte
    // 2.
    if (m_head.biBitCount == 4) {
        BYTE b = row[x >> 1];
        return (x & 1) ? (b & 0x0F) : (b >> 4);
    }
    // Eight pixels share a byte, the leftmost in the top bit: x = 10 reads byte 1 shifted right by
    // 5.
    BYTE b = row[x >> 3];
    return (b >> (7 - (x & 7))) & 1;
}

RGBQUAD CPixImage::GetPixelColor(int32_t x, int32_t y, bool bGetAlpha) const
{
    // Starting from the background colour matters for true-colour pixels: they fill only three
    // channels, so rgbReserved stays that of nBkgndColor unless the alpha plane replaces it.
    // IsTransparent depends on this.
    RGBQUAD rgb = m_info.nBkgndColor;
    if (!m_pDib || !IsInside(x, y)) {
        // Outside the picture the background colour answers if a background index is set, taken
        // from the palette below 24 bits and from nBkgndColor otherwise. Without one, pixel (0, 0)
        // stands in for the outside.
        if (m_info.nBkgndIndex >= 0) {
            if (m_head.biBitCount < 24)
                return GetPaletteColor(static_cast<BYTE>(m_info.nBkgndIndex));
            return m_info.nBkgndColor;
        }
        if (m_pDib)
            return GetPixelColor(0, 0, bGetAlpha);
        return rgb;
    }
    // A non-zero biClrUsed is what marks pixels as indices; otherwise each pixel is three bytes in
    // the order blue, green, red.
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

// Differs from GetPixelColor in two ways: outside coordinates throw, and the alpha plane, when
// there is one, always supplies rgbReserved. For palette pictures without that plane, rgbReserved
// comes from the palette entry.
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

// Calls outside the picture or without a palette are ignored. For packed depths only the low bits
// of i are used, and the other pixels in the byte are preserved.
void CPixImage::SetPixelIndex(int32_t x, int32_t y, BYTE i)
{
    if (!m_pDib || !m_head.biClrUsed || !IsInside(x, y))
        return;
    BYTE* row = m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth;
    if (m_head.biBitCount == 8) {
        row[x] = i;
    } else if (m_head.biBitCount == 4) {
        // One half of the byte is masked out and refilled. Writing 0xA at x = 5 keeps the high
        // half of byte 2 and sets its low half to 0xA.
        BYTE& b = row[x >> 1];
        if (x & 1)
            b = static_cast<BYTE>((b & 0xF0) | (i & 0x0F));
        else
            b = static_cast<BYTE>((b & 0x0F) | ((i & 0x0F) << 4));
    } else {
        BYTE& b = row[x >> 3];
        // The mask selects the same bit that BlindGetPixelIndex reads: x = 10 gives 0x20 in byte
        // 1.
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
        // A palette picture cannot take a new colour, so the pixel gets the closest existing entry
        // and may read back as a different colour.
        SetPixelIndex(x, y, GetNearestIndex(c));
    } else {
        BYTE* p = m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth + static_cast<size_t>(x) * 3;
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
    }
    // This changes an existing alpha plane only; AlphaSet does nothing without one, so the value
    // is dropped rather than a plane created.
    if (bSetAlpha)
        AlphaSet(x, y, c.rgbReserved);
}

void CPixImage::SetPixelColor(int32_t x, int32_t y, COLORREF cr) { SetPixelColor(x, y, RGBtoRGBQUAD(cr), false); }

// The coordinates are not checked here, so the caller must do that, as BlendPixelColor does. Null
// is returned for palette pictures, whose pixels may be smaller than a byte.
BYTE* CPixImage::BlindGetPixelPointer(int32_t x, int32_t y)
{
    if (m_head.biClrUsed)
        return nullptr;
    return m_info.pImage + static_cast<size_t>(y) * m_info.dwEffWidth + static_cast<size_t>(x) * 3;
}

// A pixel is transparent if it matches the background or if its alpha is 0; either one is enough.
// Partial alpha does not count.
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
            // Asked without alpha, GetPixelColor leaves nBkgndColor's own rgbReserved in the
            // result, so the four-byte comparison below is decided by the three colour channels
            // alone.
            RGBQUAD c = GetPixelColor(x, y, false);
            if (memcmp(&c, &ct, sizeof(RGBQUAD)) == 0)
                return true;
        }
    }
    // The plane has to be tested first, because AlphaGet also returns 0 when there is none. With a
    // plane, points outside the picture count as transparent.
    if (m_pAlpha)
        return AlphaGet(x, y) == 0;
    return false;
}

// -------------------------------------------------------------- selection

bool CPixImage::SelectionCreate()
{
    // The old mask goes first, which also resets the box, so even a failed call leaves no
    // selection behind.
    SelectionDelete();
    if (!m_pDib)
        return false;
    // Zeroed bytes mean that nothing is selected yet, one byte per pixel. The width is widened
    // before multiplying so that the size is not computed in 32 bits where size_t is larger.
    m_pSelection = static_cast<BYTE*>(calloc(static_cast<size_t>(GetWidth()) * GetHeight(), 1));
    return m_pSelection != nullptr;
}

bool CPixImage::SelectionDelete()
{
    free(m_pSelection);
    m_pSelection = nullptr;
    // The empty box is inside out on purpose, with its low edges at the picture size and its high
    // edges at 0. The first rectangle then replaces every edge: at width 100, adding 10..20 gives
    // left = min(100, 10) and right = max(0, 20).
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
    // No mask means no restriction: every pixel of the picture counts as selected.
    if (!m_pSelection)
        return true;
    return m_pSelection[static_cast<size_t>(y) * m_head.biWidth + x] != 0;
}

// Adds to the present selection, creating the mask if needed. Corners may come in either order;
// the low edges are included and the high edges are not.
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
    // The box grows to enclose old and new areas. Here bottom is the smaller y and top the larger
    // one, the reverse of the usual screen rectangle.
    box.top = clamp(box.top > ymax ? box.top : ymax, h);
    box.left = clamp(box.left < xmin ? box.left : xmin, w);
    box.right = clamp(box.right > xmax ? box.right : xmax, w);
    box.bottom = clamp(box.bottom < ymin ? box.bottom : ymin, h);
    // Limits go up to w and h themselves because the high edges are exclusive. At width 100, the
    // range -5..120 becomes 0..100 and fills 100 bytes per row; a range wholly outside shrinks to
    // zero length.
    xmin = clamp(xmin, w);
    xmax = clamp(xmax, w);
    ymin = clamp(ymin, h);
    ymax = clamp(ymax, h);
    for (LONG y = ymin; y < ymax; y++)
        memset(m_pSelection + static_cast<size_t>(y) * w + xmin, 255, static_cast<size_t>(xmax - xmin));
    return true;
}

// Needs a source mask and equal dimensions; otherwise the present selection stays as it was. An
// existing buffer is reused, and the new one needs no clearing because the copy fills all of it.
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
    // An existing plane is kept with its values and reported as success, so calling this again
    // does not reset the alpha.
    if (m_pAlpha)
        return true;
    if (!m_pDib)
        return false;
    size_t n = static_cast<size_t>(GetWidth()) * GetHeight();
    m_pAlpha = static_cast<BYTE*>(malloc(n));
    if (!m_pAlpha)
        return false;
    // A new plane starts fully opaque, so creating it does not change how the picture looks.
    memset(m_pAlpha, 255, n);
    return true;
}

void CPixImage::AlphaDelete()
{
    free(m_pAlpha);
    // The null pointer is how other methods know that there is no alpha plane, and it lets
    // AlphaCreate allocate again.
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

// The pointer goes stale as soon as the plane is replaced or freed, which AlphaFlip, AlphaMirror
// and AlphaDelete all do.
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
    // The overall nAlphaMax travels with the plane, so both settings match those of the source.
    m_info.nAlphaMax = from.m_info.nAlphaMax;
    return true;
}

// Reverses the row order into a second buffer. The old plane is freed only after the copy, so a
// failed allocation leaves the alpha intact.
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

// Reverses each row from left to right, again through a second buffer, so a failure changes
// nothing. It touches alpha only; the pixels have to be mirrored separately.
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

// Reports whether the palette carries alpha at all: a single non-zero rgbReserved is enough. A
// palette fresh from SetStdPalette, with all of them 0, does not.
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

// ------------------------------------------------- palette, the remaining calls

namespace {

// The standard 8-bit palette as 0xRRGGBB: the Windows system colours at both
// ends, 18 hue families of 12 entries and a grey ramp between them.
const uint32_t kStdPalette256[256] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
    0xc0dcc0, 0xa6caf0, 0xfff0d4, 0xffe2b1, 0xffd48e, 0xffc66b, 0xffb848, 0xffaa25,
    0xffaa00, 0xdc9200, 0xb97a00, 0x966200, 0x734a00, 0x503200, 0xffe3d4, 0xffc7b1,
    0xffab8e, 0xff8f6b, 0xff7348, 0xff5725, 0xff5500, 0xdc4900, 0xb93d00, 0x963100,
    0x732500, 0x501900, 0xffd4d4, 0xffb1b1, 0xff8e8e, 0xff6b6b, 0xff4848, 0xff2525,
    0xfe0000, 0xdc0000, 0xb90000, 0x960000, 0x730000, 0x500000, 0xffd4e3, 0xffb1c7,
    0xff8eab, 0xff6b8f, 0xff4873, 0xff2557, 0xff0055, 0xdc0049, 0xb9003d, 0x960031,
    0x730025, 0x500019, 0xffd4f0, 0xffb1e2, 0xff8ed4, 0xff6bc6, 0xff48b8, 0xff25aa,
    0xff00aa, 0xdc0092, 0xb9007a, 0x960062, 0x73004a, 0x500032, 0xffd4ff, 0xffb1ff,
    0xff8eff, 0xff6bff, 0xff48ff, 0xff25ff, 0xfe00fe, 0xdc00dc, 0xb900b9, 0x960096,
    0x730073, 0x500050, 0xf0d4ff, 0xe2b1ff, 0xd48eff, 0xc66bff, 0xb848ff, 0xaa25ff,
    0xaa00ff, 0x9200dc, 0x7a00b9, 0x620096, 0x4a0073, 0x320050, 0xe3d4ff, 0xc7b1ff,
    0xab8eff, 0x8f6bff, 0x7348ff, 0x5725ff, 0x5500ff, 0x4900dc, 0x3d00b9, 0x310096,
    0x250073, 0x190050, 0xd4d4ff, 0xb1b1ff, 0x8e8eff, 0x6b6bff, 0x4848ff, 0x2525ff,
    0x0000fe, 0x0000dc, 0x0000b9, 0x000096, 0x000073, 0x000050, 0xd4e3ff, 0xb1c7ff,
    0x8eabff, 0x6b8fff, 0x4873ff, 0x2557ff, 0x0055ff, 0x0049dc, 0x003db9, 0x003196,
    0x002573, 0x001950, 0xd4f0ff, 0xb1e2ff, 0x8ed4ff, 0x6bc6ff, 0x48b8ff, 0x25aaff,
    0x00aaff, 0x0092dc, 0x007ab9, 0x006296, 0x004a73, 0x003250, 0xd4ffff, 0xb1ffff,
    0x8effff, 0x6bffff, 0x48ffff, 0x25ffff, 0x00fefe, 0x00dcdc, 0x00b9b9, 0x009696,
    0x007373, 0x005050, 0xd4fff0, 0xb1ffe2, 0x8effd4, 0x6bffc6, 0x48ffb8, 0x25ffaa,
    0x00ffaa, 0x00dc92, 0x00b97a, 0x009662, 0x00734a, 0x005032, 0xd4ffe3, 0xb1ffc7,
    0x8effab, 0x6bff8f, 0x48ff73, 0x25ff57, 0x00ff55, 0x00dc49, 0x00b93d, 0x009631,
    0x007325, 0x005019, 0xd4ffd4, 0xb1ffb1, 0x8eff8e, 0x6bff6b, 0x48ff48, 0x25ff25,
    0x00fe00, 0x00dc00, 0x00b900, 0x009600, 0x007300, 0x005000, 0xe3ffd4, 0xc7ffb1,
    0xabff8e, 0x8fff6b, 0x73ff48, 0x57ff25, 0x55ff00, 0x49dc00, 0x3db900, 0x319600,
    0x257300, 0x195000, 0xf0ffd4, 0xe2ffb1, 0xd4ff8e, 0xc6ff6b, 0xb8ff48, 0xaaff25,
    0xaaff00, 0x92dc00, 0x7ab900, 0x629600, 0x4a7300, 0x325000, 0xffffd4, 0xffffb1,
    0xffff8e, 0xffff6b, 0xffff48, 0xffff25, 0xfefe00, 0xdcdc00, 0xb9b900, 0x969600,
    0x737300, 0x505000, 0xf2f2f2, 0xe6e6e6, 0xdadada, 0xcecece, 0xc2c2c2, 0xb6b6b6,
    0xaaaaaa, 0x9e9e9e, 0x929292, 0x868686, 0x7a7a7a, 0x6e6e6e, 0x626262, 0x565656,
    0x4a4a4a, 0x3e3e3e, 0x323232, 0x262626, 0x1a1a1a, 0x0e0e0e, 0xfffbf0, 0xa0a0a4,
    0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
};

// These are also the first eight and the last eight entries of kStdPalette256, in the same order.
const uint32_t kStdPalette16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
    0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
};

}  // namespace

void CPixImage::SetPaletteColor(BYTE idx, COLORREF cr)
{
    RGBQUAD c = {GetBValue(cr), GetGValue(cr), GetRValue(cr), 0};
    SetPaletteColor(idx, c);
}

// Only the three colour channels are replaced; each entry keeps its rgbReserved. Surplus colours
// are ignored.
void CPixImage::SetPalette(const rgb_color* rgb, uint32_t nColors)
{
    RGBQUAD* pal = GetPalette();
    if (!rgb || !pal)
        return;
    if (nColors > m_head.biClrUsed)
        nColors = m_head.biClrUsed;
    for (uint32_t i = 0; i < nColors; i++) {
        pal[i].rgbRed = rgb[i].r;
        pal[i].rgbGreen = rgb[i].g;
        pal[i].rgbBlue = rgb[i].b;
    }
    m_info.last_c_isvalid = false;
}

void CPixImage::BlendPalette(COLORREF cr, int32_t perc)
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return;
    // A negative share would push channels outside 0..255.
    if (perc > 100)
        perc = 100;
    if (perc < 0)
        perc = 0;
    // Each channel becomes a whole-number weighted mean, rounded down: 200 blended by 25 percent
    // towards 100 gives (200 * 75 + 100 * 25) / 100 = 175. At 0 the palette is unchanged, at 100
    // every entry becomes cr.
    int32_t r = GetRValue(cr), g = GetGValue(cr), b = GetBValue(cr);
    for (uint32_t i = 0; i < m_head.biClrUsed; i++) {
        pal[i].rgbBlue = static_cast<BYTE>((pal[i].rgbBlue * (100 - perc) + b * perc) / 100);
        pal[i].rgbGreen = static_cast<BYTE>((pal[i].rgbGreen * (100 - perc) + g * perc) / 100);
        pal[i].rgbRed = static_cast<BYTE>((pal[i].rgbRed * (100 - perc) + r * perc) / 100);
    }
    m_info.last_c_isvalid = false;
}

void CPixImage::SetStdPalette()
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return;
    const uint32_t* table;
    uint32_t n;
    if (m_head.biBitCount == 8) {
        table = kStdPalette256;
        n = 256;
    } else if (m_head.biBitCount == 4) {
        table = kStdPalette16;
        n = 16;
    } else {
        // Other depths have no standard table here, so their palette is left unchanged.
        return;
    }
    // The palette may hold fewer colours than the table, so both limits are needed. The casts keep
    // the low byte after each shift: 0xffaa25 splits into 0xff, 0xaa and 0x25.
    for (uint32_t i = 0; i < n && i < m_head.biClrUsed; i++) {
        pal[i].rgbRed = static_cast<BYTE>(table[i] >> 16);
        pal[i].rgbGreen = static_cast<BYTE>(table[i] >> 8);
        pal[i].rgbBlue = static_cast<BYTE>(table[i]);
        pal[i].rgbReserved = 0;
    }
    m_info.last_c_isvalid = false;
}

bool CPixImage::IsSamePalette(const CPixImage& img, bool bCheckAlpha) const
{
    // Two pictures without palettes are not considered the same; true needs two equal, non-empty
    // tables.
    if (m_head.biClrUsed != img.m_head.biClrUsed || m_head.biClrUsed == 0)
        return false;
    const RGBQUAD* a = GetPalette();
    const RGBQUAD* b = img.GetPalette();
    if (!a || !b)
        return false;
    for (uint32_t i = 0; i < m_head.biClrUsed; i++) {
        if (a[i].rgbRed != b[i].rgbRed || a[i].rgbGreen != b[i].rgbGreen || a[i].rgbBlue != b[i].rgbBlue)
            return false;
        if (bCheckAlpha && a[i].rgbReserved != b[i].rgbReserved)
            return false;
    }
    return true;
}

// Exchanges two palette entries and renumbers the pixels to match, so the picture looks the same
// afterwards. An index outside the palette cancels the whole call before anything changes.
void CPixImage::SwapIndex(BYTE idx1, BYTE idx2)
{
    RGBQUAD* pal = GetPalette();
    if (!pal || idx1 >= m_head.biClrUsed || idx2 >= m_head.biClrUsed)
        return;
    RGBQUAD t = pal[idx1];
    pal[idx1] = pal[idx2];
    pal[idx2] = t;
    m_info.last_c_isvalid = false;
    for (int32_t y = 0; y < m_head.biHeight; y++) {
        for (int32_t x = 0; x < m_head.biWidth; x++) {
            // The index is read once and tested with else, so a pixel just changed to idx2 is not
            // turned back.
            BYTE i = BlindGetPixelIndex(x, y);
            if (i == idx1)
                SetPixelIndex(x, y, idx2);
            else if (i == idx2)
                SetPixelIndex(x, y, idx1);
        }
    }
}

// Sets how many leading entries GetNearestIndex may choose from. 0 or more than 256 removes the
// limit; other counts are capped by the depth, so 20 becomes 16 at 4 bits, and other depths keep
// their old value.
void CPixImage::SetClrImportant(uint32_t ncolors)
{
    if (ncolors == 0 || ncolors > 256) {
        m_head.biClrImportant = 0;
    } else {
        switch (m_head.biBitCount) {
        case 1: m_head.biClrImportant = ncolors < 2 ? ncolors : 2; break;
        case 4: m_head.biClrImportant = ncolors < 16 ? ncolors : 16; break;
        case 8: m_head.biClrImportant = ncolors; break;
        default: return;
        }
    }
    // m_head is a separate copy of the header inside the m_pDib block, so both have to be updated.
    if (m_pDib)
        static_cast<BITMAPINFOHEADER*>(m_pDib)->biClrImportant = m_head.biClrImportant;
    // The palette is unchanged, but the search range is not, so the remembered answer may now lie
    // outside it.
    m_info.last_c_isvalid = false;
}

// Has the signature that qsort expects and orders RGBQUADs from dark to light. Different colours
// of equal brightness compare as equal, so 0 does not mean identical.
int CPixImage::CompareColors(const void* elem1, const void* elem2)
{
    return GrayOf(*static_cast<const RGBQUAD*>(elem1)) - GrayOf(*static_cast<const RGBQUAD*>(elem2));
}

// ------------------------------------------------- pixels, the remaining calls

void CPixImage::BlendPixelColor(int32_t x, int32_t y, RGBQUAD c, float blend, bool bSetAlpha)
{
    if (!m_pDib || !IsInside(x, y))
        return;
    // Outside 0..1 the weights would overflow a channel.
    if (!(blend >= 0.0f))
        blend = 0.0f;
    if (blend > 1.0f)
        blend = 1.0f;
    // The weights are in 256ths and add up to 256, so the shift by 8 restores the range. A blend
    // of 0.25 gives 64 and 192, turning 100 towards 200 into 125. NaN was already turned into 0 by
    // the negated test above.
    int32_t a1 = static_cast<int32_t>(256 * blend);
    int32_t a0 = 256 - a1;
    RGBQUAD cur = BlindGetPixelColor(x, y);
    RGBQUAD out = cur;
    out.rgbBlue = static_cast<BYTE>((c.rgbBlue * a1 + cur.rgbBlue * a0) >> 8);
    out.rgbGreen = static_cast<BYTE>((c.rgbGreen * a1 + cur.rgbGreen * a0) >> 8);
    out.rgbRed = static_cast<BYTE>((c.rgbRed * a1 + cur.rgbRed * a0) >> 8);
    if (m_head.biClrUsed) {
        // The mixed colour is rounded to the nearest palette entry, so a small blend may leave the
        // pixel as it was.
        SetPixelIndex(x, y, GetNearestIndex(out));
    } else {
        BYTE* p = BlindGetPixelPointer(x, y);
        p[0] = out.rgbBlue;
        p[1] = out.rgbGreen;
        p[2] = out.rgbRed;
    }
    if (bSetAlpha)
        AlphaSet(x, y, c.rgbReserved);
}

// Mind the parameter order: both x values come first, then both y values. Both end points are
// drawn, and parts outside the picture are skipped.
void CPixImage::DrawLine(int StartX, int EndX, int StartY, int EndY, RGBQUAD color, bool bSetAlpha)
{
    if (!m_pDib)
        return;
    // Bresenham's line: the major axis advances one pixel a step, the minor
    // one whenever the error term wraps below zero. 64-bit terms: far-away
    // end points must not overflow them.
    const int64_t dx = static_cast<int64_t>(EndX) - StartX, dy = static_cast<int64_t>(EndY) - StartY;
    // The axis with the longer distance is stepped; on a tie it is y. This ensures that across
    // never exceeds along, so one step moves the minor axis by one pixel at most.
    const bool xMajor = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy);
    int64_t major = xMajor ? StartX : StartY, minor = xMajor ? StartY : StartX;
    const int64_t majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
    const int64_t majorStep = majorDelta < 0 ? -1 : 1, minorStep = minorDelta < 0 ? -1 : 1;
    const int64_t along = majorDelta < 0 ? -majorDelta : majorDelta;
    const int64_t across = minorDelta < 0 ? -minorDelta : minorDelta;
    const int64_t majorSize = xMajor ? m_head.biWidth : m_head.biHeight;
    // Only the steps whose major coordinate lies inside the picture can
    // draw: a line from far outside starts at its first such step, with the
    // minor coordinate and error term it has there, instead of walking up
    // to billions of steps outside.
    int64_t first = 0, last = along;
    // Step i has the major coordinate major + i. Starting at -10 in a picture 100 wide, the first
    // useful step is 10 and the last is 109, or the line's end if that comes sooner.
    if (majorStep > 0) {
        first = (std::max)(first, -major);
        last = (std::min)(last, majorSize - 1 - major);
    } else {
        // Going down, the coordinate is major - i. Starting at 250 with size 100, step 151 is the
        // first to reach 99, and step 250 reaches 0.
        first = (std::max)(first, major - (majorSize - 1));
        last = (std::min)(last, major);
    }
    if (first > last)
        return;
    // Starting at half the length centres the minor steps along the line. For a single point it is
    // 0, and the loop draws once.
    int64_t error = along / 2;
    if (first > 0) {
        // After k steps the error term has lost k * across and gained along
        // once per minor step, staying within [0, along). Unsigned: k and
        // across are below 2^32 each, so their product fits.
        const uint64_t lost = static_cast<uint64_t>(first) * static_cast<uint64_t>(across);
        const uint64_t start = static_cast<uint64_t>(error), span = static_cast<uint64_t>(along);
        // Rounds up to the number of minor steps already taken. With along = 10, across = 4 and
        // first = 5, the error starts at 5 and loses 20: wraps is 24 / 10 = 2 and the error
        // returns to 5, as stepping one by one would give. The divisor cannot be 0, since first is
        // above 0 and no larger than along.
        const uint64_t wraps = lost > start ? (lost - start + span - 1) / span : 0;
        error = static_cast<int64_t>(start + wraps * span - lost);
        major += first * majorStep;
        minor += static_cast<int64_t>(wraps) * minorStep;
    }
    for (int64_t i = first; i <= last; i++) {
        const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        // The limits above cover the major axis only, so the minor one can still be outside.
        // Testing in 64 bits also keeps the casts below from cutting off a distant coordinate.
        if (x >= 0 && y >= 0 && x < m_head.biWidth && y < m_head.biHeight)
            SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), color, bSetAlpha);
        major += majorStep;
        error -= across;
        if (error < 0) {
            error += along;
            minor += minorStep;
        }
    }
}

// The COLORREF form carries no alpha, so an existing alpha plane is left unchanged along the line.
void CPixImage::DrawLine(int StartX, int EndX, int StartY, int EndY, COLORREF cr)
{
    DrawLine(StartX, EndX, StartY, EndY, RGBtoRGBQUAD(cr), false);
}
