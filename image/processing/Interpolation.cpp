// Sampling at fractional positions: the overflow rules for points outside
// the picture and interpolation with a chosen kernel.
#include "image/PixImage.h"
#include "image/processing/PixRect2.h"

#include <cmath>

namespace {

inline int32_t Trunc(float v) { return static_cast<int32_t>(v); }

// Position of a sample's cell: truncation toward zero, one less for
// negative coordinates (so -1.0 gives -2, as the cell rule wants).
inline int32_t CellOf(float v) { return v < 0 ? Trunc(v) - 1 : Trunc(v); }

// The negated test sends NaN to 0 along with zero and negative values. Both limits are handled
// before the cast because converting a float outside the BYTE range is undefined. The cast drops
// the fraction, so 254.9 gives 254.
inline BYTE ToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<BYTE>(v);
}

}  // namespace

// Rewrites the caller's x and y in place. Only wrap, repeat and mirror move a point; for other
// methods it stays outside, so the caller must supply a colour itself.
void CPixImage::OverflowCoordinates(int32_t& x, int32_t& y, OverflowMethod const ofMethod)
{
    int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());
    // The size test also protects the % operations below from dividing by zero.
    if (IsInside(x, y) || W <= 0 || H <= 0)
        return;
    switch (ofMethod) {
    case OverflowWrap:
        // % keeps the sign of its left operand, so a negative remainder needs one more width. With
        // W = 10, x = -3 stays -3 and then becomes 7, while x = 23 gives 3 at once.
        x %= W;
        y %= H;
        if (x < 0) x += W;
        if (y < 0) y += H;
        break;
    case OverflowRepeat:
        x = x < 0 ? 0 : (x >= W ? W - 1 : x);
        y = y < 0 ? 0 : (y >= H ? H - 1 : y);
        break;
    case OverflowMirror:
        // With W = 10, x = -3 gives 3 on the left, and x = 12 gives 10 - (2 + 1) = 7 on the right.
        if (x < 0) x = (-x) % W;
        else if (x >= W) x = W - (x % W + 1);
        if (y < 0) y = (-y) % H;
        else if (y >= H) y = H - (y % H + 1);
        break;
    default:
        break;
    }
}

// Same rules as the integer version, but the fractional part of the position is kept for the
// interpolation that follows.
void CPixImage::OverflowCoordinates(float& x, float& y, OverflowMethod const ofMethod)
{
    float W = static_cast<float>(GetWidth()), H = static_cast<float>(GetHeight());
    if ((x >= 0 && x < W && y >= 0 && y < H) || W <= 0 || H <= 0)
        return;
    switch (ofMethod) {
    case OverflowWrap:
        // fmodf takes the sign of its first argument, as % does: with W = 10, -2.5 stays -2.5 and
        // then becomes 7.5.
        x = fmodf(x, W);
        y = fmodf(y, H);
        if (x < 0) x += W;
        if (y < 0) y += H;
        break;
    case OverflowRepeat:
        x = x < 0 ? 0 : (x > W - 1 ? W - 1 : x);
        y = y < 0 ? 0 : (y > H - 1 ? H - 1 : y);
        break;
    case OverflowMirror:
        if (x < 0) x = fmodf(-x, W);
        else if (x >= W) x = W - (fmodf(x, W) + 1);
        if (y < 0) y = fmodf(-y, H);
        else if (y >= H) y = H - (fmodf(y, H) + 1);
        break;
    default:
        break;
    }
}

// Points inside the picture go straight to the read at the end. Outside, the method either answers
// with a colour at once or first moves the point inside. The fallback colour is the caller's
// *rplColor, or white with a zero reserved byte if the pointer is null.
RGBQUAD CPixImage::GetPixelColorWithOverflow(int32_t x, int32_t y, OverflowMethod const ofMethod,
                                             RGBQUAD* const rplColor)
{
    RGBQUAD color;
    if (rplColor) {
        color = *rplColor;
    } else {
        color.rgbRed = color.rgbGreen = color.rgbBlue = 255;
        color.rgbReserved = 0;
    }
    if (!m_pDib)
        return color;
    if (!IsInside(x, y)) {
        switch (ofMethod) {
        case OverflowBackground:
            // A negative index means no background is set, and the fallback colour is used. Below
            // 24 bits per pixel the index selects a palette entry; otherwise the colour is stored
            // directly.
            if (m_info.nBkgndIndex >= 0) {
                if (GetBpp() < 24)
                    return GetPaletteColor(static_cast<BYTE>(m_info.nBkgndIndex));
                return m_info.nBkgndColor;
            }
            return color;
        case OverflowTransparent:
            // With a valid alpha channel the fallback colour is kept but its alpha is forced to 0,
            // even if the caller's colour had another value.
            if (AlphaIsValid()) {
                color.rgbReserved = 0;
                return color;
            }
            if (m_info.nBkgndIndex >= 0)
                return GetTransColor();
            return color;
        case OverflowWrap:
        case OverflowRepeat:
        case OverflowMirror:
            OverflowCoordinates(x, y, ofMethod);
            break;
        // OverflowColour has no case of its own and ends here, as does any unknown value.
        default:
            return color;
        }
    }
    return BlindGetPixelColor(x, y);
}

// Takes one of three routes: a single rounded lookup, a weighted sum over 4 x 4 or 12 x 12
// samples, or, by default, a bilinear mix of four neighbours. Samples that may lie outside the
// picture are fetched through GetPixelColorWithOverflow, so borders follow ofMethod.
RGBQUAD CPixImage::GetPixelColorInterpolated(float x, float y, InterpolationMethod const inMethod,
                                             OverflowMethod const ofMethod, RGBQUAD* const rplColor)
{
    int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());
    bool hasAlpha = AlphaIsValid();
    // Non-finite positions cannot be placed anywhere in the picture.
    if (!std::isfinite(x) || !std::isfinite(y) || !m_pDib)
        return GetPixelColorWithOverflow(-999, -999, OverflowColour, rplColor);
    // Far outside the integer range every sample is outside the picture.
    if (fabsf(x) > 1e9f || fabsf(y) > 1e9f) {
        // Relies on the order of the enumerators: only the methods after OverflowTransparent, up
        // to OverflowMirror, can move a point. For the rest, (-999, -999) is simply a position
        // outside the picture that makes the lookup return its overflow colour.
        if (ofMethod <= OverflowTransparent || ofMethod > OverflowMirror)
            return GetPixelColorWithOverflow(-999, -999, ofMethod, rplColor);
        // The position must shrink before CellOf casts it, since converting a float beyond the
        // int32_t range is undefined.
        OverflowCoordinates(x, y, ofMethod);
    }
    int32_t xi = CellOf(x), yi = CellOf(y);

    // True if the whole block of samples, from xi - lo to xi + hi, misses the picture on either
    // axis. With W = 10, lo = 1 and hi = 2, xi = 11 starts at column 10 and misses, while xi = 10
    // still reaches column 9.
    auto farOutside = [&](int32_t lo, int32_t hi) {
        return xi + hi < 0 || xi - lo >= W || yi + hi < 0 || yi - lo >= H;
    };
    // Returns true when the caller should answer with the plain overflow colour. Otherwise it may
    // change x, y, xi and yi, which are captured by reference, so it has to run before any weight
    // or fraction is derived from them.
    auto moveInside = [&](int32_t lo, int32_t hi) -> bool {
        if (!farOutside(lo, hi))
            return false;
        if (ofMethod == OverflowColour || ofMethod == OverflowBackground || ofMethod == OverflowTransparent ||
            ofMethod < OverflowColour || ofMethod > OverflowMirror)
            return true;
        OverflowCoordinates(x, y, ofMethod);
        // The cells must follow the moved position, or the distances computed from x - xi would no
        // longer match the samples read.
        xi = CellOf(x);
        yi = CellOf(y);
        return false;
    };

    switch (inMethod) {
    case InterpolateNearest:
        // Adding a half before truncating rounds to the nearest pixel: 2.4 gives 2 and 2.6 gives
        // 3.
        return GetPixelColorWithOverflow(Trunc(x + 0.5f), Trunc(y + 0.5f), ofMethod, rplColor);

    case InterpolateBSpline: case InterpolateBicubic: case InterpolateBicubic2: case InterpolateBox:
    case InterpolateHermite: case InterpolateHamming: case InterpolateSinc: case InterpolateBlackman:
    case InterpolateBessel: case InterpolateGaussian: case InterpolateQuadratic: case InterpolateMitchell:
    case InterpolateCatrom: case InterpolateLanczos: {
        bool lanczos = inMethod == InterpolateLanczos;
        // Samples taken before and after the cell: 1 + 2 + 1 = 4 taps per axis, or 5 + 6 + 1 = 12
        // for Lanczos, which is the size of the weight arrays. Raising either number for Lanczos
        // needs larger arrays.
        int32_t lo = lanczos ? 5 : 1, hi = lanczos ? 6 : 2;
        if (moveInside(lo, hi))
            return GetPixelColorWithOverflow(-999, -999, ofMethod, rplColor);
        int32_t taps = lo + hi + 1;
        float kx[12], ky[12];
        for (int32_t i = 0; i < taps; i++) {
            // Signed distance from the sample to the position. For x = 3.25 and lo = 1 the samples
            // 2, 3, 4 and 5 lie at -1.25, -0.25, 0.75 and 1.75.
            float dxv = static_cast<float>(xi + i - lo) - x;
            float dyv = static_cast<float>(yi + i - lo) - y;
            switch (inMethod) {
            case InterpolateBSpline: kx[i] = KernelBSpline(dxv); ky[i] = KernelBSpline(dyv); break;
            case InterpolateBicubic: kx[i] = KernelCubic(dxv); ky[i] = KernelCubic(dyv); break;
            // With a = -0.5 the generalized cubic is the same curve as KernelCatrom.
            case InterpolateBicubic2:
                kx[i] = KernelGeneralizedCubic(dxv, -0.5f);
                ky[i] = KernelGeneralizedCubic(dyv, -0.5f);
                break;
            // Radius 6 matches the 12 taps, whose distances run from about -6 to 6.
            case InterpolateLanczos: kx[i] = KernelLanczosSinc(dxv, 6); ky[i] = KernelLanczosSinc(dyv, 6); break;
            case InterpolateBox: kx[i] = KernelBox(dxv); ky[i] = KernelBox(dyv); break;
            case InterpolateHermite: kx[i] = KernelHermite(dxv); ky[i] = KernelHermite(dyv); break;
            case InterpolateHamming: kx[i] = KernelHamming(dxv); ky[i] = KernelHamming(dyv); break;
            case InterpolateSinc: kx[i] = KernelSinc(dxv); ky[i] = KernelSinc(dyv); break;
            case InterpolateBlackman: kx[i] = KernelBlackman(dxv); ky[i] = KernelBlackman(dyv); break;
            case InterpolateBessel: kx[i] = KernelBessel(dxv); ky[i] = KernelBessel(dyv); break;
            case InterpolateGaussian: kx[i] = KernelGaussian(dxv); ky[i] = KernelGaussian(dyv); break;
            case InterpolateQuadratic: kx[i] = KernelQuadratic(dxv); ky[i] = KernelQuadratic(dyv); break;
            case InterpolateMitchell: kx[i] = KernelMitchell(dxv); ky[i] = KernelMitchell(dyv); break;
            // Only InterpolateCatrom gets here, because the outer case list admits no other method
            // that is missing above.
            default: kx[i] = KernelCatrom(dxv); ky[i] = KernelCatrom(dyv); break;
            }
        }
        // The raw kernels do not all sum to one over their taps (Blackman
        // doubles the brightness, Sinc darkens): normalise here.
        float sx = 0, sy = 0;
        for (int32_t i = 0; i < taps; i++) {
            sx += kx[i];
            sy += ky[i];
        }
        // A zero sum cannot be scaled to one, so such weights are left as they are.
        if (sx != 0)
            for (int32_t i = 0; i < taps; i++) kx[i] /= sx;
        if (sy != 0)
            for (int32_t i = 0; i < taps; i++) ky[i] /= sy;

        float rr = 0, gg = 0, bb = 0, aa = 0;
        for (int32_t j = 0; j < taps; j++) {
            for (int32_t i = 0; i < taps; i++) {
                RGBQUAD c = GetPixelColorWithOverflow(xi + i - lo, yi + j - lo, ofMethod, rplColor);
                // The kernel is separable: the weight in the plane is the product of the two axis
                // weights, so 2 * taps kernel values serve taps * taps samples.
                float w = kx[i] * ky[j];
                rr += c.rgbRed * w;
                gg += c.rgbGreen * w;
                bb += c.rgbBlue * w;
                aa += c.rgbReserved * w;
            }
        }
        // Normalised weights sum to one only within float rounding: a
        // white area must not come out as 254.
        const float eps = 1e-3f;
        RGBQUAD out;
        // Kernels with negative lobes can push a sum below 0 or above 255 next to sharp edges;
        // ToByte clamps it.
        out.rgbRed = ToByte(rr + eps);
        out.rgbGreen = ToByte(gg + eps);
        out.rgbBlue = ToByte(bb + eps);
        out.rgbReserved = hasAlpha ? ToByte(aa + eps) : 0;
        return out;
    }

    // Bilinear mix of the 2 x 2 pixels from (xi, yi) to (xi + 1, yi + 1), used for every method
    // without a case above.
    default: {
        if (moveInside(0, 1))
            return GetPixelColorWithOverflow(-999, -999, ofMethod, rplColor);
        // Position within the cell. At x = -1.0 the cell is -2 and t1 is 1, so the full weight
        // falls on xi + 1 = -1, the right pixel.
        float t1 = x - xi, t2 = y - yi;
        RGBQUAD out;
        // The direct read needs all four neighbours inside the picture and pixels without a
        // palette, stored as three bytes each.
        if (xi >= 0 && xi + 1 < W && yi >= 0 && yi + 1 < H && GetNumColors() == 0) {
            // Weights in 256ths. For t1 = 0.5 and t2 = 0.25, f1 = 128 and f2 = 64, giving wd = 32,
            // wb = 96, wc = 32 and wa = 96. Deriving the others from wd keeps the total at exactly
            // 256, so the final shift by 8 leaves a flat area unchanged.
            uint32_t f1 = static_cast<uint32_t>(t1 * 256), f2 = static_cast<uint32_t>(t2 * 256);
            uint32_t wd = (f1 * f2) >> 8;
            uint32_t wb = f1 - wd, wc = f2 - wd, wa = 256 - f1 - wc;
            const BYTE* p0 = GetBits(static_cast<uint32_t>(yi)) + 3 * static_cast<size_t>(xi);
            const BYTE* p1 = GetBits(static_cast<uint32_t>(yi + 1)) + 3 * static_cast<size_t>(xi);
            BYTE v[3];
            for (int c = 0; c < 3; c++)
                v[c] = static_cast<BYTE>((wa * p0[c] + wb * p0[3 + c] + wc * p1[c] + wd * p1[3 + c]) >> 8);
            out.rgbBlue = v[0];
            out.rgbGreen = v[1];
            out.rgbRed = v[2];
            if (hasAlpha) {
                const BYTE* a0 = AlphaGetPointer(xi, yi);
                const BYTE* a1 = AlphaGetPointer(xi, yi + 1);
                out.rgbReserved = static_cast<BYTE>((wa * a0[0] + wb * a0[1] + wc * a1[0] + wd * a1[1]) >> 8);
            } else {
                out.rgbReserved = 0;
            }
            return out;
        }
        // The same weights as floats with a total of 1: wa equals (1 - t1) * (1 - t2).
        float wd = t1 * t2, wb = t1 - wd, wc = t2 - wd, wa = 1 - t1 - wc;
        RGBQUAD a = GetPixelColorWithOverflow(xi, yi, ofMethod, rplColor);
        RGBQUAD b = GetPixelColorWithOverflow(xi + 1, yi, ofMethod, rplColor);
        RGBQUAD c = GetPixelColorWithOverflow(xi, yi + 1, ofMethod, rplColor);
        RGBQUAD d = GetPixelColorWithOverflow(xi + 1, yi + 1, ofMethod, rplColor);
        out.rgbRed = ToByte(wa * a.rgbRed + wb * b.rgbRed + wc * c.rgbRed + wd * d.rgbRed);
        out.rgbGreen = ToByte(wa * a.rgbGreen + wb * b.rgbGreen + wc * c.rgbGreen + wd * d.rgbGreen);
        out.rgbBlue = ToByte(wa * a.rgbBlue + wb * b.rgbBlue + wc * c.rgbBlue + wd * d.rgbBlue);
        out.rgbReserved = hasAlpha
            ? ToByte(wa * a.rgbReserved + wb * b.rgbReserved + wc * c.rgbReserved + wd * d.rgbReserved)
            : 0;
        return out;
    }
    }
}

// Adds one colour, weighted by the covered area, to the running sums. The caller starts them at
// zero and divides by the total area at the end.
void CPixImage::AddAveragingCont(const RGBQUAD& color, float const surf, float& rr, float& gg, float& bb, float& aa)
{
    rr += color.rgbRed * surf;
    gg += color.rgbGreen * surf;
    bb += color.rgbBlue * surf;
    aa += color.rgbReserved * surf;
}

// The average colour over a w x h area centred on (xc, yc), each pixel
// weighted by the part of its unit square that the area covers.
RGBQUAD CPixImage::GetAreaColorInterpolated(float const xc, float const yc, float const w, float const h,
                                            InterpolationMethod const inMethod, OverflowMethod const ofMethod,
                                            RGBQUAD* const rplColor)
{
    // An area of at most one pixel each way is just a point sample. Written as negations, the
    // tests also send a pair of NaN sizes here.
    if (!(w > 1) && !(h > 1))
        return GetPixelColorInterpolated(xc, yc, inMethod, ofMethod, rplColor);
    // An area that cannot be placed, or one so wide that walking it would
    // never end, averages to nothing sensible.
    if (!std::isfinite(xc) || !std::isfinite(yc) || !std::isfinite(w) || !std::isfinite(h) || fabsf(xc) > 1e7f ||
        fabsf(yc) > 1e7f || w > 1e5f || h > 1e5f)
        return GetPixelColorWithOverflow(-999, -999, OverflowColour, rplColor);

    CPixRect2 area(xc - w / 2.0f, yc - h / 2.0f, xc + w / 2.0f, yc + h / 2.0f);
    // Pixel n covers n - 0.5 to n + 0.5, so adding a half finds the pixel holding each corner. For
    // xc = 5 and w = 2.5 the area runs from 3.75 to 6.25, giving pixels 4 to 6.
    int32_t xi1 = static_cast<int32_t>(area.botLeft.x + 0.5f);
    int32_t yi1 = static_cast<int32_t>(area.botLeft.y + 0.5f);
    int32_t xi2 = static_cast<int32_t>(area.topRight.x + 0.5f);
    int32_t yi2 = static_cast<int32_t>(area.topRight.y + 0.5f);
    float rr = 0, gg = 0, bb = 0, aa = 0;

    if (w > 1 && h > 1) {
        CPixRect2 first = area.CrossSection(CPixRect2(xi1 - 0.5f, yi1 - 0.5f, xi1 + 0.5f, yi1 + 0.5f));
        CPixRect2 last = area.CrossSection(CPixRect2(xi2 - 0.5f, yi2 - 0.5f, xi2 + 0.5f, yi2 + 0.5f));
        // Two corner overlaps are enough, as the rectangle is axis-aligned and each column or row
        // shares one coverage. In the example above wL and wR are 0.75, and with the full pixel
        // between them they add up to 2.5.
        float wL = first.Width(), hB = first.Height(), wR = last.Width(), hT = last.Height();
        AddAveragingCont(GetPixelColorWithOverflow(xi1, yi1, ofMethod, rplColor), wL * hB, rr, gg, bb, aa);
        AddAveragingCont(GetPixelColorWithOverflow(xi2, yi1, ofMethod, rplColor), wR * hB, rr, gg, bb, aa);
        AddAveragingCont(GetPixelColorWithOverflow(xi1, yi2, ofMethod, rplColor), wL * hT, rr, gg, bb, aa);
        AddAveragingCont(GetPixelColorWithOverflow(xi2, yi2, ofMethod, rplColor), wR * hT, rr, gg, bb, aa);
        // Between the corners, edge pixels are fully covered in one direction, so their weight is
        // the partial coverage in the other.
        for (int32_t x = xi1 + 1; x < xi2; x++) {
            AddAveragingCont(GetPixelColorWithOverflow(x, yi1, ofMethod, rplColor), hB, rr, gg, bb, aa);
            AddAveragingCont(GetPixelColorWithOverflow(x, yi2, ofMethod, rplColor), hT, rr, gg, bb, aa);
        }
        for (int32_t y = yi1 + 1; y < yi2; y++) {
            AddAveragingCont(GetPixelColorWithOverflow(xi1, y, ofMethod, rplColor), wL, rr, gg, bb, aa);
            AddAveragingCont(GetPixelColorWithOverflow(xi2, y, ofMethod, rplColor), wR, rr, gg, bb, aa);
        }
        // Only the pixels strictly between the edges are read directly, so xi2 and yi2 may equal
        // the width and height.
        bool fast = m_pDib && GetNumColors() == 0 && xi1 + 1 >= 0 && yi1 + 1 >= 0 &&
                    xi2 <= static_cast<int32_t>(GetWidth()) && yi2 <= static_cast<int32_t>(GetHeight());
        for (int32_t y = yi1 + 1; y < yi2; y++) {
            if (fast) {
                // Inner pixels lie inside the picture: read the row directly.
                const BYTE* p = GetBits(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(xi1 + 1);
                const BYTE* a = m_pAlpha ? AlphaGetPointer(xi1 + 1, y) : nullptr;
                // Integer sums keep a row exact. The width limit of 1e5 above holds them near 25.5
                // million, far below the uint32_t limit.
                uint32_t sr = 0, sg = 0, sb = 0, sa = 0;
                for (int32_t x = xi1 + 1; x < xi2; x++, p += 3) {
                    sb += p[0];
                    sg += p[1];
                    sr += p[2];
                    sa += a ? *a++ : 255;
                }
                rr += static_cast<float>(sr);
                gg += static_cast<float>(sg);
                bb += static_cast<float>(sb);
                aa += static_cast<float>(sa);
            } else {
                for (int32_t x = xi1 + 1; x < xi2; x++)
                    AddAveragingCont(GetPixelColorWithOverflow(x, y, ofMethod, rplColor), 1.0f, rr, gg, bb, aa);
            }
        }
    } else {
        // One side is at most a pixel here, so whole-pixel reads would lose the fractional
        // position. Each overlap is instead sampled with inMethod at its own centre.
        for (int32_t y = yi1; y <= yi2; y++) {
            for (int32_t x = xi1; x <= xi2; x++) {
                CPixRect2 cell = area.CrossSection(CPixRect2(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f));
                float surf = cell.Surface();
                if (surf <= 0)
                    continue;
                CPixPoint2 c = cell.Center();
                AddAveragingCont(GetPixelColorInterpolated(c.x, c.y, inMethod, ofMethod, rplColor), surf, rr, gg, bb,
                                 aa);
            }
        }
    }

    // The weights add up to the area, so dividing by it gives the average. With a height of 0
    // nothing is added, 0 / 0 is NaN, and ToByte turns that into 0.
    float s = area.Surface();
    RGBQUAD out;
    out.rgbRed = ToByte(rr / s);
    out.rgbGreen = ToByte(gg / s);
    out.rgbBlue = ToByte(bb / s);
    out.rgbReserved = AlphaIsValid() ? ToByte(aa / s) : 0;
    return out;
}
