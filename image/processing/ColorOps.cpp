// Point operations: light, contrast, gamma and look-up tables, tints, grey
// scale, negative, threshold, red-eye, colourise, hue palette and mean.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include <cmath>
#include <cstring>

namespace {
// The weights add up to 1024, so the shift by 10 divides by their sum: white stays 255, and pure
// red gives 306 * 255 >> 10 = 76. Arguments come in blue, green, red order, the order of the bytes
// of a true-colour pixel.
inline BYTE GrayOf(BYTE b, BYTE g, BYTE r) { return static_cast<BYTE>((117 * b + 601 * g + 306 * r) >> 10); }
}  // namespace

// Indexed images keep their depth and pixel indices (the icon decoder's
// masks rely on that): only the palette turns grey. True-colour images
// become 8-bit grey images.
bool CPixImage::GrayScale()
{
    // Without a bitmap there is nothing to convert, and the depth test below would have no
    // meaning.
    if (!m_pDib)
        return false;
    if (GetBpp() <= 8) {
        RGBQUAD* pal = GetPalette();
        if (pal) {
            for (uint32_t i = 0; i < GetNumColors(); i++) {
                BYTE v = GrayOf(pal[i].rgbBlue, pal[i].rgbGreen, pal[i].rgbRed);
                pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = v;
            }
            // The entries were written directly through the pointer, so this flag has to be
            // cleared by hand. The other methods here that edit the palette in place do the same.
            m_info.last_c_isvalid = false;
        }
        return true;
    }

    // The grey picture is built apart and moved in at the end, so a failed Create leaves this
    // image untouched.
    CPixImage ima;
    ima.CopyInfo(*this);
    if (!ima.Create(GetWidth(), GetHeight(), 8, GetType()))
        return false;
    // The loop below writes grey levels straight into the pixels as indices, which shows the right
    // picture only with this grey ramp as the palette.
    ima.SetGrayPalette();
    if (m_pSelection)
        ima.SelectionCopy(*this);
    // Selection and alpha are copied while this image still owns them; Transfer at the end
    // replaces this image's contents.
    if (m_pAlpha)
        ima.AlphaCopy(*this);
    uint32_t w = GetWidth();
    for (uint32_t y = 0; y < GetHeight(); y++) {
        // Row pointers are fetched anew for each line because rows may end in padding. The source
        // moves three bytes per pixel, the target one.
        const BYTE* s = GetBits(y);
        BYTE* d = ima.GetBits(y);
        for (uint32_t x = 0; x < w; x++, s += 3)
            d[x] = GrayOf(s[0], s[1], s[2]);
    }
    Transfer(ima);
    return true;
}

// Works on one of three things: the colour bytes of a true-colour picture, the palette of a
// coloured indexed one, or the pixel indices of a grey one. The selection limits the first and the
// last. A palette entry is shared by all pixels that use it, so the palette route changes the
// whole picture.
bool CPixImage::Negative()
{
    if (!m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    if (GetBpp() > 8) {
        if (m_pSelection) {
            // Rows count from the bottom, so the box runs from bottom up to top, with top and
            // right excluded. The box bounds the loops; SelectionIsInside then decides for each
            // pixel in it.
            RECT box = m_info.rSelectionBox;
            for (int32_t y = box.bottom; y < box.top; y++) {
                for (int32_t x = box.left; x < box.right; x++) {
                    if (!SelectionIsInside(x, y))
                        continue;
                    BYTE* p = BlindGetPixelPointer(x, y);
                    p[0] = static_cast<BYTE>(255 - p[0]);
                    p[1] = static_cast<BYTE>(255 - p[1]);
                    p[2] = static_cast<BYTE>(255 - p[2]);
                }
            }
        } else {
            // For a byte, ~v equals 255 - v (10 becomes 245), so the block can be inverted in one
            // run without regard to rows or pixels. Row padding is inverted along with the rest.
            BYTE* p = GetBits(0);
            for (size_t i = 0; i < m_head.biSizeImage; i++)
                p[i] = static_cast<BYTE>(~p[i]);
        }
        // The background colour follows on the true-colour route, with or without a selection. Its
        // reserved byte is kept because the whole entry is copied first.
        RGBQUAD c = m_info.nBkgndColor;
        c.rgbBlue = static_cast<BYTE>(255 - c.rgbBlue);
        c.rgbGreen = static_cast<BYTE>(255 - c.rgbGreen);
        c.rgbRed = static_cast<BYTE>(255 - c.rgbRed);
        m_info.nBkgndColor = c;
        return true;
    }

    // A coloured palette has no order in its indices, so inverting an index would pick an
    // unrelated colour; the entries are inverted instead.
    if (!IsGrayScale()) {
        RGBQUAD* pal = GetPalette();
        if (pal) {
            for (uint32_t i = 0; i < GetNumColors(); i++) {
                pal[i].rgbBlue = static_cast<BYTE>(255 - pal[i].rgbBlue);
                pal[i].rgbGreen = static_cast<BYTE>(255 - pal[i].rgbGreen);
                pal[i].rgbRed = static_cast<BYTE>(255 - pal[i].rgbRed);
            }
            m_info.last_c_isvalid = false;
        }
        return true;
    }

    // A grey picture keeps its palette and has its indices mirrored: on a 0 to 255 ramp, 40
    // becomes 215. This allows a selection to be honoured. Without one, the bounds cover the whole
    // picture and the loop counts on SelectionIsInside accepting every pixel.
    int32_t xmin = 0, xmax = W, ymin = 0, ymax = H;
    if (m_pSelection) {
        xmin = m_info.rSelectionBox.left;
        xmax = m_info.rSelectionBox.right;
        ymin = m_info.rSelectionBox.bottom;
        ymax = m_info.rSelectionBox.top;
    }
    for (int32_t y = ymin; y < ymax; y++) {
        for (int32_t x = xmin; x < xmax; x++) {
            if (SelectionIsInside(x, y))
                SetPixelIndex(x, y, static_cast<BYTE>(255 - GetPixelIndex(x, y)));
        }
    }
    return true;
}

// Contrast is a percentage that stretches values around the middle level 128, and brightness is
// added afterwards, unscaled. Contrast 50 and brightness 10 take 200 to 72 * 1.5 + 10 + 128 = 246.
// Contrast 0 leaves the spread alone, and -100 flattens every level to 128 plus brightness.
bool CPixImage::Light(int32_t brightness, int32_t contrast)
{
    if (!m_pDib)
        return false;
    float k = (static_cast<float>(contrast) + 100.0f) / 100.0f;
    BYTE table[256];
    for (int i = 0; i < 256; i++) {
        float v = (i - 128) * k + static_cast<float>(brightness) + 128.0f;
        // Clamped as a float first: a huge brightness must not overflow the
        // conversion.
        table[i] = v <= 0.0f ? 0 : (v >= 255.0f ? 255 : static_cast<BYTE>(v));
    }
    // Lut decides whether the table goes over the palette, the selection or all the pixels.
    return Lut(table);
}

// Gamma <= 0 (or not a number) has no table: refused instead of filling it
// with NaN. Entries are computed from i / 255 so that 0 and 255 map to
// themselves exactly for every gamma (1 / dMax lost the last bit and sent
// 255 to 254 for some).
bool CPixImage::Gamma(float gamma)
{
    // The negated comparison also catches NaN, for which every comparison is false. Infinity is
    // refused because the exponent would become 0 and send every level, even 0, to 255.
    if (!m_pDib || !(gamma > 0.0f) || !std::isfinite(gamma))
        return false;
    // The exponent is the inverse, so a gamma above 1 brightens: with gamma 2, level 64 becomes
    // 255 * sqrt(64 / 255) = 127.7, stored as 127.
    double inv = 1.0 / static_cast<double>(gamma);
    BYTE table[256];
    for (int i = 0; i < 256; i++) {
        // The cast cuts off the fraction, so a result that should be whole but lands a hair below
        // would lose a level. The small addition lifts it back over.
        double v = 255.0 * pow(i / 255.0, inv) + 1e-6;
        table[i] = v >= 255.0 ? 255 : static_cast<BYTE>(v);
    }
    table[255] = 255;
    return Lut(table);
}

// Applies one table to all three colour components, either through the palette or on the pixel
// bytes. The table must hold 256 entries, since any byte value can be used to index it.
bool CPixImage::Lut(BYTE* pLut)
{
    if (!m_pDib || !pLut)
        return false;
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    if (GetNumColors()) {
        // Remapping the palette would change pixels outside the selection too. An 8-bit grey
        // picture avoids this by treating its indices as levels and remapping those inside the
        // selection; other indexed pictures have the palette remapped as a whole.
        if (m_pSelection && GetBpp() == 8 && IsGrayScale()) {
            for (int32_t y = area.ymin; y < area.ymax; y++) {
                SetProgress(pixproc::Percent(y, area.ymax));
                BYTE* row = GetBits(static_cast<uint32_t>(y));
                for (int32_t x = area.xmin; x < area.xmax; x++)
                    if (SelectionIsInside(x, y))
                        row[x] = pLut[row[x]];
            }
        } else {
            RGBQUAD* pal = GetPalette();
            for (uint32_t i = 0; i < GetNumColors(); i++) {
                pal[i].rgbBlue = pLut[pal[i].rgbBlue];
                pal[i].rgbGreen = pLut[pal[i].rgbGreen];
                pal[i].rgbRed = pLut[pal[i].rgbRed];
            }
            m_info.last_c_isvalid = false;
        }
        return true;
    }
    if (m_pSelection) {
        for (int32_t y = area.ymin; y < area.ymax; y++) {
            SetProgress(pixproc::Percent(y, area.ymax));
            BYTE* p = GetBits(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(area.xmin);
            // The pointer advances in the loop header, so it stays in step with x when an
            // unselected pixel is skipped by continue.
            for (int32_t x = area.xmin; x < area.xmax; x++, p += 3) {
                if (!SelectionIsInside(x, y))
                    continue;
                p[0] = pLut[p[0]];
                p[1] = pLut[p[1]];
                p[2] = pLut[p[2]];
            }
        }
        return true;
    }
    // Every byte of the block, row padding included.
    BYTE* p = GetBits(0);
    size_t n = m_head.biSizeImage;
    for (size_t i = 0; i < n; i++)
        p[i] = pLut[p[i]];
    return true;
}

// Takes a separate table for each component. The alpha table is optional: alpha changes where the
// picture has an alpha channel and a table was given. The palette route leaves alpha and the
// selection out of account.
bool CPixImage::Lut(BYTE* pLutR, BYTE* pLutG, BYTE* pLutB, BYTE* pLutAlpha)
{
    if (!m_pDib || !pLutR || !pLutG || !pLutB)
        return false;
    if (GetNumColors()) {
        RGBQUAD* pal = GetPalette();
        for (uint32_t i = 0; i < GetNumColors(); i++) {
            pal[i].rgbBlue = pLutB[pal[i].rgbBlue];
            pal[i].rgbGreen = pLutG[pal[i].rgbGreen];
            pal[i].rgbRed = pLutR[pal[i].rgbRed];
        }
        m_info.last_c_isvalid = false;
        return true;
    }
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        SetProgress(pixproc::Percent(y, area.ymax));
        BYTE* p = GetBits(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(area.xmin);
        // This points at the alpha byte of the first column worked on, not of column 0, so the
        // offset below is x - area.xmin.
        BYTE* a = m_pAlpha ? AlphaGetPointer(area.xmin, y) : nullptr;
        for (int32_t x = area.xmin; x < area.xmax; x++, p += 3) {
            BYTE* ax = a ? a + (x - area.xmin) : nullptr;
            if (!SelectionIsInside(x, y))
                continue;
            // Pixel bytes lie in blue, green, red order, the reverse of the parameter order.
            p[0] = pLutB[p[0]];
            p[1] = pLutG[p[1]];
            p[2] = pLutR[p[2]];
            if (ax && pLutAlpha)
                *ax = pLutAlpha[*ax];
        }
    }
    return true;
}

// Adds a signed offset to each component. Indexed pictures are shifted in the palette, so there
// the selection has no effect.
bool CPixImage::ShiftRGB(int32_t r, int32_t g, int32_t b)
{
    if (!m_pDib)
        return false;
    // The sum is formed in 64 bits, since a byte plus an offset near the int32_t limit would
    // overflow. The result is then held to a byte: 200 + 100 gives 255 and 10 - 30 gives 0.
    auto shift = [](BYTE v, int32_t d) { return pixproc::ClampByte(static_cast<int64_t>(v) + d); };
    if (GetNumColors()) {
        RGBQUAD* pal = GetPalette();
        for (uint32_t i = 0; i < GetNumColors(); i++) {
            pal[i].rgbRed = shift(pal[i].rgbRed, r);
            pal[i].rgbGreen = shift(pal[i].rgbGreen, g);
            pal[i].rgbBlue = shift(pal[i].rgbBlue, b);
        }
        m_info.last_c_isvalid = false;
        return true;
    }
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        SetProgress(pixproc::Percent(y, area.ymax));
        BYTE* p = GetBits(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(area.xmin);
        for (int32_t x = area.xmin; x < area.xmax; x++, p += 3) {
            if (!SelectionIsInside(x, y))
                continue;
            p[0] = shift(p[0], b);
            p[1] = shift(p[1], g);
            p[2] = shift(p[2], r);
        }
    }
    return true;
}

bool CPixImage::Threshold(BYTE level)
{
    if (!m_pDib)
        return false;
    // A one-bit picture already has two levels and is left as it is, whatever its palette or the
    // level asked for.
    if (GetBpp() == 1)
        return true;
    // From here on the pixels are palette indices, which the index reads below depend on.
    if (!GrayScale())
        return false;
    int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());
    CPixImage tmp(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 1, 0);
    if (!tmp.IsValid())
        return false;
    tmp.SetPaletteColor(0, 0, 0, 0, 0);
    tmp.SetPaletteColor(1, 255, 255, 255, 0);
    // After the grey conversion every palette entry is grey, so an entry's
    // blue byte is its grey level (indexed pictures keep their indices).
    BYTE grey[256];
    // The table spans every byte value, so any index read from a pixel has an entry and the
    // palette is not consulted once per pixel.
    for (int i = 0; i < 256; i++)
        grey[i] = GetPaletteColor(static_cast<BYTE>(i)).rgbBlue;
    for (int32_t y = 0; y < H; y++) {
        SetProgress(pixproc::Percent(y, H));
        if (GetEscape())
            break;
        // The comparison is strict: with level 127, grey 127 turns black and 128 white. Level 255
        // makes the whole picture black.
        for (int32_t x = 0; x < W; x++)
            tmp.SetPixelIndex(x, y, grey[BlindGetPixelIndex(x, y)] > level ? 1 : 0);
    }
    Transfer(tmp);
    return true;
}

// Nothing here tests whether a pixel is red. Every pixel in the selection is changed, or in the
// whole picture if there is none, so the caller confines the effect by selecting the eye.
bool CPixImage::RedEyeRemove()
{
    if (!m_pDib)
        return false;
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        SetProgress(pixproc::Percent(y, area.ymax));
        for (int32_t x = area.xmin; x < area.xmax; x++) {
            if (!SelectionIsInside(x, y))
                continue;
            RGBQUAD c = GetPixelColor(x, y, false);
            // Red drops to the smaller of green and blue, which takes the red cast away: (200, 60,
            // 50) becomes (50, 60, 50). Green and blue stay as they are.
            c.rgbRed = c.rgbGreen < c.rgbBlue ? c.rgbGreen : c.rgbBlue;
            SetPixelColor(x, y, c, false);
        }
    }
    return true;
}

// Gives every colour the same hue and saturation while its own lightness survives, then mixes the
// result with the old colour by blend, from 0 (old) to 1 (new).
bool CPixImage::Colorize(BYTE hue, BYTE sat, float blend)
{
    // NaN would pass both range checks below unchanged and reach the integer conversion.
    if (!m_pDib || std::isnan(blend))
        return false;
    if (blend < 0.0f)
        blend = 0.0f;
    if (blend > 1.0f)
        blend = 1.0f;
    // The pixel loop mixes in integers with weights that add up to 256. A blend of 0.5 gives 128
    // and 128, so new 200 and old 100 make (25600 + 12800) >> 8 = 150.
    int32_t a = static_cast<int32_t>(256 * blend);
    int32_t a1 = 256 - a;
    bool full = blend > 0.999f;
    auto recolour = [&](RGBQUAD col) {
        RGBQUAD hsl = RGBtoHSL(col);
        hsl.rgbRed = hue;
        hsl.rgbGreen = sat;
        return HSLtoRGB(hsl);
    };
    if (GetNumColors()) {
        RGBQUAD* pal = GetPalette();
        for (uint32_t i = 0; i < GetNumColors(); i++) {
            RGBQUAD col = pal[i];
            RGBQUAD col2 = recolour(col);
            if (full) {
                // HSLtoRGB returns a reserved byte of 0, so the entry's own is carried over before
                // the entry is replaced. The mixing branch writes the colour fields alone and
                // needs no such step.
                col2.rgbReserved = col.rgbReserved;
                pal[i] = col2;
            } else {
                pal[i].rgbRed = static_cast<BYTE>(col2.rgbRed * blend + col.rgbRed * (1.0f - blend));
                pal[i].rgbGreen = static_cast<BYTE>(col2.rgbGreen * blend + col.rgbGreen * (1.0f - blend));
                pal[i].rgbBlue = static_cast<BYTE>(col2.rgbBlue * blend + col.rgbBlue * (1.0f - blend));
            }
        }
        m_info.last_c_isvalid = false;
        return true;
    }
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        SetProgress(pixproc::Percent(y, area.ymax));
        if (GetEscape())
            break;
        BYTE* p = GetBits(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(area.xmin);
        for (int32_t x = area.xmin; x < area.xmax; x++, p += 3) {
            if (!SelectionIsInside(x, y))
                continue;
            // RGBQUAD lists blue, green, red, reserved, which matches the byte order of the pixel.
            RGBQUAD col = {p[0], p[1], p[2], 0};
            RGBQUAD col2 = recolour(col);
            if (full) {
                p[0] = col2.rgbBlue;
                p[1] = col2.rgbGreen;
                p[2] = col2.rgbRed;
            } else {
                p[0] = static_cast<BYTE>((col2.rgbBlue * a + col.rgbBlue * a1) >> 8);
                p[1] = static_cast<BYTE>((col2.rgbGreen * a + col.rgbGreen * a1) >> 8);
                p[2] = static_cast<BYTE>((col2.rgbRed * a + col.rgbRed * a1) >> 8);
            }
        }
    }
    return true;
}

// A one-entry palette has no ramp to spread over: its entry takes hue 0
// instead of dividing by zero.
void CPixImage::HuePalette(float correction)
{
    RGBQUAD* pal = GetPalette();
    uint32_t n = GetNumColors();
    if (!m_pDib || !pal || n == 0 || !std::isfinite(correction))
        return;
    // Integer division spreads the entries over the hue circle: 16 entries step by 17 and end at
    // 255, while 100 entries step by 2 and end at 198.
    int32_t step = n > 1 ? 255 / static_cast<int32_t>(n - 1) : 0;
    for (uint32_t j = 0; j < n; j++) {
        // A large correction can take this far beyond integer range. The remainder by 65536, a
        // multiple of 256, brings it back without changing the low eight bits. Negative hues wrap
        // as well: -17 gives 239.
        double h = static_cast<double>(j) * correction * step;
        // Conversion to a byte keeps the low eight bits, as a ramp that
        // wraps round the colour circle should.
        int64_t hv = static_cast<int64_t>(fmod(h, 65536.0));
        // The initialiser runs blue, green, red, so these are lightness 120, saturation 240 and
        // then the hue.
        RGBQUAD hsl = {120, 240, static_cast<BYTE>(hv & 0xFF), 0};
        RGBQUAD rgb = HSLtoRGB(hsl);
        pal[j].rgbBlue = rgb.rgbBlue;
        pal[j].rgbGreen = rgb.rgbGreen;
        pal[j].rgbRed = rgb.rgbRed;
    }
    m_info.last_c_isvalid = false;
}

// The mean grey level over the selection box (or the whole picture). The
// grey of a pixel is what GrayScale would give it, read through the
// palette for indexed pictures, so no grey copy is needed.
float CPixImage::Mean()
{
    if (!m_pDib)
        return 0;
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    // An empty area has no mean; returning 0 here also keeps the divisions at the end from
    // dividing by zero.
    if (area.xmax <= area.xmin || area.ymax <= area.ymin)
        return 0;
    // At 255 per pixel, a 32-bit sum would overflow after about 16.8 million pixels.
    uint64_t sum = 0;
    // Every pixel of the box counts, including those a selection of irregular shape leaves out.
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        if (GetNumColors()) {
            for (int32_t x = area.xmin; x < area.xmax; x++)
                sum += pixproc::GrayOf(GetPaletteColor(BlindGetPixelIndex(x, y)));
        } else {
            const BYTE* p = GetBits(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(area.xmin);
            for (int32_t x = area.xmin; x < area.xmax; x++, p += 3)
                sum += pixproc::GrayOf(p[0], p[1], p[2]);
        }
    }
    // Dividing by width and then by height avoids their product, which could overflow an int32_t.
    return static_cast<float>(static_cast<double>(sum) / (area.xmax - area.xmin) / (area.ymax - area.ymin));
}
