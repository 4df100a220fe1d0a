// Repair: curvature-driven smoothing of each channel in a chosen colour
// space, which evens out noise while keeping edges.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include <cmath>
#include <cstring>
#include <vector>

// Splits the picture into three 8-bit-style planes, runs RepairChannel over each plane once per
// iteration, then merges them back with Combine. The work happens on the separate planes, so a
// failure before Combine leaves this picture as it was. A cancel stops the passes but still merges
// what they have done so far and returns true.
bool CPixImage::Repair(float radius, int32_t niterations, int32_t colorspace)
{
    if (!m_pDib || !std::isfinite(radius))
        return false;
    CPixImage r, g, b;
    bool split;
    switch (colorspace) {
    case 1: split = SplitHSL(&r, &g, &b); break;
    case 2: split = SplitYUV(&r, &g, &b); break;
    case 3: split = SplitYIQ(&r, &g, &b); break;
    case 4: split = SplitXYZ(&r, &g, &b); break;
    default: split = SplitRGB(&r, &g, &b); break;
    }
    if (!split)
        return false;
    for (int32_t i = 0; i < niterations; i++) {
        if (GetEscape())
            break;
        if (!RepairChannel(&r, radius) || !RepairChannel(&g, radius) || !RepairChannel(&b, radius))
            return false;
    }
    // The alpha plane rides along as a fourth channel, untouched.
    CPixImage alpha;
    bool hasAlpha = false;
    if (m_pAlpha) {
        if (!alpha.Create(GetWidth(), GetHeight(), 8, 0))
            return false;
        alpha.SetGrayPalette();
        for (uint32_t y = 0; y < GetHeight(); y++)
            memcpy(alpha.GetBits(y), AlphaGetPointer(0, static_cast<int32_t>(y)), GetWidth());
        hasAlpha = true;
    }
    // The merged picture keeps this one's format id: a repaired JPEG photo
    // is still a JPEG photo to whoever saves it.
    uint32_t type = GetType();
    if (!Combine(&r, &g, &b, hasAlpha ? &alpha : nullptr, colorspace))
        return false;
    SetType(type);
    return true;
}

bool CPixImage::RepairChannel(CPixImage* ch, float radius)
{
    // A NaN radius would fail both comparisons of the clamp below and reach the cast to BYTE,
    // which is undefined, hence the finite test.
    if (!ch || !ch->IsValid() || !std::isfinite(radius))
        return false;
    // Each pass reads ch and writes tmp, so no pixel sees a neighbour already smoothed in the same
    // pass. The copy also supplies the outermost rows and columns, which the loops skip; a plane
    // under 3 pixels wide or high comes out unchanged.
    CPixImage tmp(*ch, true, true, true);
    if (!tmp.IsValid())
        return false;
    int32_t W = static_cast<int32_t>(ch->GetWidth()), H = static_cast<int32_t>(ch->GetHeight());
    bool bytes = ch->GetBpp() == 8;
    auto p = [&](int32_t x, int32_t y) -> double {
        return bytes ? ch->GetBits(static_cast<uint32_t>(y))[x] : ch->GetPixelIndex(x, y);
    };
    for (int32_t y = 1; y < H - 1; y++) {
        for (int32_t x = 1; x < W - 1; x++) {
            double c = p(x, y);
            double ix = (p(x + 1, y) - p(x - 1, y)) / 2.0;
            double iy = (p(x, y + 1) - p(x, y - 1)) / 2.0;
            double ixx = p(x + 1, y) - 2.0 * c + p(x - 1, y);
            double iyy = p(x, y + 1) - 2.0 * c + p(x, y - 1);
            double ixy = (p(x + 1, y + 1) + p(x - 1, y - 1) - p(x - 1, y + 1) - p(x + 1, y - 1)) / 4.0;
            double num = (1.0 + iy * iy) * ixx - ix * iy * ixy + (1.0 + ix * ix) * iyy;
            double den = 1.0 + ix * ix + iy * iy;
            // A lone 120 among 100s has ix = iy = 0 and num = -80, so radius 0.1 gives 112; above
            // 0.25 it overshoots 100. At a step from 0 to 200, ix = 100 and the change is about
            // radius * 200 / 10001, so the edge stays.
            double v = c + radius * num / den;
            BYTE out = static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
            if (bytes)
                tmp.GetBits(static_cast<uint32_t>(y))[x] = out;
            else
                tmp.SetPixelIndex(x, y, out);
        }
    }
    ch->Transfer(tmp);
    return true;
}
