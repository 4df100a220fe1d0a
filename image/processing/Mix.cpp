// Mix: combines a source picture into this one pixel by pixel.
#include "image/PixImage.h"

#include <cstdlib>
#include <cstring>

namespace {

// Compares all four bytes, so two equal colours with different reserved bytes do not match.
inline bool SameQuad(const RGBQUAD& a, const RGBQUAD& b) { return memcmp(&a, &b, sizeof(RGBQUAD)) == 0; }

}  // namespace

// Changes this picture in place, combining pixel (x, y) with source pixel (x + lXOffset, y +
// lYOffset). The offset therefore selects where reading starts in the source; in MixFrom it shifts
// the destination instead.
void CPixImage::Mix(CPixImage& imgsrc2, ImageOpType op, int32_t lXOffset, int32_t lYOffset, bool bMixAlpha)
{
    // The range test depends on MixAdd being the first and MixSourceKey the last operation in the
    // enumeration.
    if (!m_pDib || !imgsrc2.IsValid() || op < MixAdd || op > MixSourceKey)
        return;
    // What remains of the source after the offset, clipped to this picture: a source 100 wide with
    // offset 30 leaves 70, cut to 50 if this picture is 50 wide. The subtraction is done in 64
    // bits so that an extreme offset cannot overflow.
    int64_t width = static_cast<int64_t>(imgsrc2.GetWidth()) - lXOffset;
    int64_t height = static_cast<int64_t>(imgsrc2.GetHeight()) - lYOffset;
    if (width > GetWidth())
        width = GetWidth();
    if (height > GetHeight())
        height = GetHeight();
    if (width <= 0 || height <= 0)
        return;

    // Alpha takes part only if the caller asks for it and the source has it. This picture then
    // needs its own alpha channel before the first pixel is written.
    bool mixAlpha = bMixAlpha && imgsrc2.AlphaIsValid();
    if (mixAlpha && !AlphaIsValid())
        AlphaCreate();

    // ct is the transparent colour of this picture, cs that of the source. They are read once,
    // before any pixel changes.
    RGBQUAD ct = GetTransColor();
    RGBQUAD cs = imgsrc2.GetTransColor();
    for (int32_t y = 0; y < height; y++) {
        SetProgress(static_cast<int32_t>(100 * y / height));
        // Stopping here keeps the rows already mixed; nothing is rolled back.
        if (GetEscape())
            break;
        for (int32_t x = 0; x < width; x++) {
            int32_t sx = x + lXOffset, sy = y + lYOffset;
            // A pixel is touched only if it lies in the selection of both pictures, each tested in
            // its own coordinates.
            if (!SelectionIsInside(x, y) || !imgsrc2.SelectionIsInside(sx, sy))
                continue;
            RGBQUAD c1 = GetPixelColor(x, y, true);
            RGBQUAD c2 = imgsrc2.GetPixelColor(sx, sy, true);
            // Starting from the destination pixel preserves whatever an operation does not set,
            // such as the alpha when mixAlpha is false.
            RGBQUAD out = c1;
            switch (op) {
            case MixAdd:
                // The sum is formed as int and limited before the cast, so 200 + 100 gives 255 and
                // not the wrapped 44.
                out.rgbBlue = static_cast<BYTE>(c1.rgbBlue + c2.rgbBlue > 255 ? 255 : c1.rgbBlue + c2.rgbBlue);
                out.rgbGreen = static_cast<BYTE>(c1.rgbGreen + c2.rgbGreen > 255 ? 255 : c1.rgbGreen + c2.rgbGreen);
                out.rgbRed = static_cast<BYTE>(c1.rgbRed + c2.rgbRed > 255 ? 255 : c1.rgbRed + c2.rgbRed);
                if (mixAlpha)
                    out.rgbReserved = static_cast<BYTE>(
                        c1.rgbReserved + c2.rgbReserved > 255 ? 255 : c1.rgbReserved + c2.rgbReserved);
                break;
            case MixAnd:
                out.rgbBlue = c1.rgbBlue & c2.rgbBlue;
                out.rgbGreen = c1.rgbGreen & c2.rgbGreen;
                out.rgbRed = c1.rgbRed & c2.rgbRed;
                if (mixAlpha)
                    out.rgbReserved = c1.rgbReserved & c2.rgbReserved;
                break;
            case MixXor:
                out.rgbBlue = c1.rgbBlue ^ c2.rgbBlue;
                out.rgbGreen = c1.rgbGreen ^ c2.rgbGreen;
                out.rgbRed = c1.rgbRed ^ c2.rgbRed;
                if (mixAlpha)
                    out.rgbReserved = c1.rgbReserved ^ c2.rgbReserved;
                break;
            case MixOr:
                out.rgbBlue = c1.rgbBlue | c2.rgbBlue;
                out.rgbGreen = c1.rgbGreen | c2.rgbGreen;
                out.rgbRed = c1.rgbRed | c2.rgbRed;
                if (mixAlpha)
                    out.rgbReserved = c1.rgbReserved | c2.rgbReserved;
                break;
            case MixMask:
                // Black in the source cuts a hole: the pixel gets this picture's transparent
                // colour. Any other source colour leaves it alone.
                if (c2.rgbBlue == 0 && c2.rgbGreen == 0 && c2.rgbRed == 0)
                    out = ct;
                break;
            case MixFillTransparent:
                if (SameQuad(c1, ct))
                    out = c2;
                break;
            case MixCopyOpaque:
                if (!SameQuad(c2, ct))
                    out = c2;
                break;
            case MixSubtract:
                // Differences stop at 0, since a negative value would wrap to a bright one in the
                // cast.
                out.rgbBlue = static_cast<BYTE>(c1.rgbBlue > c2.rgbBlue ? c1.rgbBlue - c2.rgbBlue : 0);
                out.rgbGreen = static_cast<BYTE>(c1.rgbGreen > c2.rgbGreen ? c1.rgbGreen - c2.rgbGreen : 0);
                out.rgbRed = static_cast<BYTE>(c1.rgbRed > c2.rgbRed ? c1.rgbRed - c2.rgbRed : 0);
                if (mixAlpha)
                    out.rgbReserved = static_cast<BYTE>(
                        c1.rgbReserved > c2.rgbReserved ? c1.rgbReserved - c2.rgbReserved : 0);
                break;
            case MixSourceBlend: {
                // Weighted by how far the source colour lies from the
                // source's transparent colour: the key colour itself adds
                // nothing, colours far from it replace the destination.
                int32_t d = abs(c2.rgbBlue - cs.rgbBlue) + abs(c2.rgbGreen - cs.rgbGreen) +
                            abs(c2.rgbRed - cs.rgbRed);
                // The distance can reach 765 and is capped to serve as a weight out of 255. With
                // channel differences of 40, 50 and 60, a is 150, and mixing 100 with 200 gives
                // (100 * 105 + 200 * 150) / 255 = 158.
                int32_t a = d > 255 ? 255 : d;
                out.rgbBlue = static_cast<BYTE>((c1.rgbBlue * (255 - a) + c2.rgbBlue * a) / 255);
                out.rgbGreen = static_cast<BYTE>((c1.rgbGreen * (255 - a) + c2.rgbGreen * a) / 255);
                out.rgbRed = static_cast<BYTE>((c1.rgbRed * (255 - a) + c2.rgbRed * a) / 255);
                break;
            }
            case MixAlphaBlend: {
                int32_t a;
                // A transparent source pixel has no weight. Otherwise its alpha is scaled by the
                // source's overall maximum: 128 stays 128 with a maximum of 255 and becomes 64
                // with 127. Without an alpha channel the source is opaque.
                if (imgsrc2.IsTransparent(sx, sy))
                    a = 0;
                else if (imgsrc2.AlphaIsValid())
                    a = (c2.rgbReserved * (imgsrc2.AlphaGetMax() + 1)) >> 8;
                else
                    a = 255;
                // Both ends are handled apart so that they copy a colour exactly; the shift by 8
                // used in between would turn 200 at weight 255 into 199.
                if (a == 0) {
                    out = c1;
                } else if (a >= 255) {
                    out = c2;
                    if (!mixAlpha)
                        out.rgbReserved = c1.rgbReserved;
                } else {
                    out.rgbBlue = static_cast<BYTE>((c1.rgbBlue * (255 - a) + c2.rgbBlue * a) >> 8);
                    out.rgbGreen = static_cast<BYTE>((c1.rgbGreen * (255 - a) + c2.rgbGreen * a) >> 8);
                    out.rgbRed = static_cast<BYTE>((c1.rgbRed * (255 - a) + c2.rgbRed * a) >> 8);
                }
                if (mixAlpha)
                    out.rgbReserved = static_cast<BYTE>(((c1.rgbReserved + 1) * a) >> 8);
                break;
            }
            case MixSourceKey:
                // The destination survives where every source channel reaches the key, so colours
                // brighter than the key count as keyed too. One lower channel is enough to copy
                // the source.
                if (c2.rgbBlue >= cs.rgbBlue && c2.rgbGreen >= cs.rgbGreen && c2.rgbRed >= cs.rgbRed) {
                    out = c1;
                } else {
                    out = c2;
                }
                if (mixAlpha)
                    out.rgbReserved = c1.rgbReserved & c2.rgbReserved;
                break;
            }
            SetPixelColor(x, y, out, mixAlpha);
        }
    }
}

// Copies the source's pixels into this picture at (x + xoffset, y +
// yoffset), alpha aside. Pixels of the source's transparent colour are left
// out only when the source has one: a picture without transparency has no
// colour to leave out, and its black is as real as any other.
void CPixImage::MixFrom(CPixImage& imagesrc2, int32_t lXOffset, int32_t lYOffset)
{
    if (!m_pDib || !imagesrc2.IsValid())
        return;
    bool keyed = imagesrc2.GetTransIndex() >= 0;
    RGBQUAD key = imagesrc2.GetTransColor();
    int32_t W = static_cast<int32_t>(imagesrc2.GetWidth()), H = static_cast<int32_t>(imagesrc2.GetHeight());
    for (int32_t y = 0; y < H; y++) {
        // The sum is made in 64 bits and tested before it is narrowed again, so negative or very
        // large offsets merely skip pixels that land outside this picture.
        int64_t dy = static_cast<int64_t>(y) + lYOffset;
        if (dy < 0 || dy >= GetHeight())
            continue;
        for (int32_t x = 0; x < W; x++) {
            int64_t dx = static_cast<int64_t>(x) + lXOffset;
            if (dx < 0 || dx >= GetWidth())
                continue;
            RGBQUAD c = imagesrc2.GetPixelColor(x, y, false);
            // Only the three colour channels are compared, unlike SameQuad, so a differing
            // reserved byte does not stop a pixel from being left out.
            if (keyed && c.rgbBlue == key.rgbBlue && c.rgbGreen == key.rgbGreen && c.rgbRed == key.rgbRed)
                continue;
            SetPixelColor(static_cast<int32_t>(dx), static_cast<int32_t>(dy), c, false);
        }
    }
}
