// Flip and Mirror: the picture turned upside down or left to right through a
// working copy that then replaces the image (the selection is dropped).
#include "image/PixImage.h"

#include <cstring>

bool CPixImage::Flip()
{
    if (!m_pDib)
        return false;
    CPixImage flipped(*this, false, false, true);
    if (!flipped.IsValid())
        return false;
    uint32_t h = GetHeight();
    size_t eff = GetEffWidth();
    for (uint32_t y = 0; y < h; y++)
        memcpy(flipped.GetBits(h - 1 - y), GetBits(y), eff);
    flipped.AlphaFlip();
    Transfer(flipped);
    return true;
}

bool CPixImage::Mirror()
{
    if (!m_pDib)
        return false;
    CPixImage mirrored(*this, false, false, true);
    if (!mirrored.IsValid())
        return false;
    int32_t w = static_cast<int32_t>(GetWidth());
    int32_t h = static_cast<int32_t>(GetHeight());
    for (int32_t y = 0; y < h; y++) {
        const BYTE* src = GetBits(static_cast<uint32_t>(y));
        BYTE* dst = mirrored.GetBits(static_cast<uint32_t>(y));
        if (GetBpp() == 8) {
            for (int32_t x = 0; x < w; x++)
                dst[w - 1 - x] = src[x];
        } else if (GetBpp() == 24) {
            for (int32_t x = 0; x < w; x++) {
                const BYTE* s = src + 3 * x;
                BYTE* d = dst + 3 * (w - 1 - x);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        } else {
            for (int32_t x = 0; x < w; x++)
                mirrored.SetPixelIndex(w - 1 - x, y, GetPixelIndex(x, y));
        }
    }
    mirrored.AlphaMirror();
    Transfer(mirrored);
    return true;
}
