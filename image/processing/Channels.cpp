// Channel split and merge: one 8-bit grey image per component of a colour
// space, and the reverse.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include <initializer_list>

namespace {

// Fills each given output with one byte of every pixel's converted colour
// (red, green, blue byte of the conversion's result, in that order).
bool SplitInto(CPixImage& img, RGBQUAD (*convert)(RGBQUAD), CPixImage* first, CPixImage* second,
               CPixImage* third)
{
    if (!img.IsValid() || (!first && !second && !third))
        return false;
    uint32_t W = img.GetWidth(), H = img.GetHeight();
    CPixImage out[3];
    CPixImage* targets[3] = {first, second, third};
    for (int k = 0; k < 3; k++)
        if (targets[k] && !out[k].Create(W, H, 8, 0))
            return false;
    for (uint32_t y = 0; y < H; y++) {
        BYTE* rows[3];
        for (int k = 0; k < 3; k++)
            rows[k] = targets[k] ? out[k].GetBits(y) : nullptr;
        for (uint32_t x = 0; x < W; x++) {
            RGBQUAD c = img.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), false);
            if (convert)
                c = convert(c);
            if (rows[0]) rows[0][x] = c.rgbRed;
            if (rows[1]) rows[1][x] = c.rgbGreen;
            if (rows[2]) rows[2][x] = c.rgbBlue;
        }
    }
    for (int k = 0; k < 3; k++) {
        if (targets[k]) {
            out[k].SetGrayPalette();
            targets[k]->Transfer(out[k]);
        }
    }
    return true;
}

// The value a channel image holds at a pixel: its index, or the grey level
// of its colour when someone hands in a true-colour picture.
inline BYTE ChannelValue(const CPixImage& ch, int32_t x, int32_t y)
{
    return ch.GetNumColors() ? ch.GetPixelIndex(x, y) : ch.GetPixelGray(x, y);
}

}  // namespace

bool CPixImage::SplitRGB(CPixImage* r, CPixImage* g, CPixImage* b) { return SplitInto(*this, nullptr, r, g, b); }
bool CPixImage::SplitYUV(CPixImage* y, CPixImage* u, CPixImage* v) { return SplitInto(*this, RGBtoYUV, y, u, v); }
bool CPixImage::SplitYIQ(CPixImage* y, CPixImage* i, CPixImage* q) { return SplitInto(*this, RGBtoYIQ, y, i, q); }
bool CPixImage::SplitXYZ(CPixImage* x, CPixImage* y, CPixImage* z) { return SplitInto(*this, RGBtoXYZ, x, y, z); }
bool CPixImage::SplitHSL(CPixImage* h, CPixImage* s, CPixImage* l) { return SplitInto(*this, RGBtoHSL, h, s, l); }

// Cyan, magenta and yellow are the complements of red, green and blue with
// their common part moved into black.
bool CPixImage::SplitCMYK(CPixImage* c, CPixImage* m, CPixImage* y, CPixImage* k)
{
    if (!m_pDib || (!c && !m && !y && !k))
        return false;
    uint32_t W = GetWidth(), H = GetHeight();
    CPixImage out[4];
    CPixImage* targets[4] = {c, m, y, k};
    for (int i = 0; i < 4; i++)
        if (targets[i] && !out[i].Create(W, H, 8, 0))
            return false;
    for (uint32_t row = 0; row < H; row++) {
        for (uint32_t x = 0; x < W; x++) {
            RGBQUAD col = GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(row), false);
            int32_t cc = 255 - col.rgbRed, mm = 255 - col.rgbGreen, yy = 255 - col.rgbBlue;
            int32_t kk = cc < mm ? (cc < yy ? cc : yy) : (mm < yy ? mm : yy);
            const int32_t v[4] = {cc - kk, mm - kk, yy - kk, kk};
            for (int i = 0; i < 4; i++)
                if (targets[i])
                    out[i].GetBits(row)[x] = static_cast<BYTE>(v[i]);
        }
    }
    for (int i = 0; i < 4; i++) {
        if (targets[i]) {
            out[i].SetGrayPalette();
            targets[i]->Transfer(out[i]);
        }
    }
    return true;
}

// The merged picture is built apart and only then moved in, so a failure
// leaves this image as it was and a channel may even be this image.
bool CPixImage::Combine(CPixImage* r, CPixImage* g, CPixImage* b, CPixImage* a, int32_t colorspace)
{
    if (!r || !g || !b || !r->IsValid() || !g->IsValid() || !b->IsValid() || (a && !a->IsValid()))
        return false;
    int32_t W = static_cast<int32_t>(r->GetWidth()), H = static_cast<int32_t>(r->GetHeight());
    CPixImage tmp;
    tmp.CopyInfo(*this);
    if (!tmp.Create(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 24, 0))
        return false;
    for (CPixImage* ch : {g, b, a}) {
        if (ch && (static_cast<int32_t>(ch->GetWidth()) != W || static_cast<int32_t>(ch->GetHeight()) != H))
            if (!ch->Resample(W, H, 1))
                return false;
    }
    if (a && !tmp.AlphaCreate())
        return false;

    for (int32_t y = 0; y < H; y++) {
        SetProgress(pixproc::Percent(y, H));
        if (GetEscape())
            break;
        BYTE* d = tmp.GetBits(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < W; x++, d += 3) {
            RGBQUAD c;
            c.rgbRed = ChannelValue(*r, x, y);
            c.rgbGreen = ChannelValue(*g, x, y);
            c.rgbBlue = ChannelValue(*b, x, y);
            c.rgbReserved = 0;
            switch (colorspace) {
            case 1: c = HSLtoRGB(c); break;
            case 2: c = YUVtoRGB(c); break;
            case 3: c = YIQtoRGB(c); break;
            case 4: c = XYZtoRGB(c); break;
            default: break;
            }
            d[0] = c.rgbBlue;
            d[1] = c.rgbGreen;
            d[2] = c.rgbRed;
            if (a)
                tmp.AlphaSet(x, y, ChannelValue(*a, x, y));
        }
    }
    Transfer(tmp);
    return true;
}
