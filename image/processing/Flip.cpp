// Flip and Mirror: the picture turned upside down or left to right, in
// place (rows swapped, or pixels swapped within a row). The selection no
// longer matches the pixels afterwards, so it is dropped.
#include "image/PixImage.h"

#include <cstring>
#include <vector>

bool CPixImage::Flip()
{
    if (!m_pDib)
        return false;
    const uint32_t h = GetHeight();
    const size_t eff = GetEffWidth();
    std::vector<BYTE> row(eff);
    for (uint32_t y = 0; y < h / 2; y++) {
        BYTE* top = GetBits(y);
        BYTE* bottom = GetBits(h - 1 - y);
        memcpy(row.data(), top, eff);
        memcpy(top, bottom, eff);
        memcpy(bottom, row.data(), eff);
    }
    AlphaFlip();
    SelectionDelete();
    return true;
}

bool CPixImage::Mirror()
{
    if (!m_pDib)
        return false;
    const int32_t w = static_cast<int32_t>(GetWidth());
    const int32_t h = static_cast<int32_t>(GetHeight());
    const uint16_t bpp = GetBpp();
    for (int32_t y = 0; y < h; y++) {
        BYTE* bits = GetBits(static_cast<uint32_t>(y));
        if (bpp == 8 || bpp == 24) {
            const int size = bpp / 8;
            for (int32_t x = 0; x < w / 2; x++) {
                BYTE* p = bits + static_cast<size_t>(x) * size;
                BYTE* q = bits + static_cast<size_t>(w - 1 - x) * size;
                for (int i = 0; i < size; i++) {
                    const BYTE t = p[i];
                    p[i] = q[i];
                    q[i] = t;
                }
            }
        } else {
            for (int32_t x = 0; x < w / 2; x++) {
                const BYTE left = GetPixelIndex(x, y);
                SetPixelIndex(x, y, GetPixelIndex(w - 1 - x, y));
                SetPixelIndex(w - 1 - x, y, left);
            }
        }
    }
    AlphaMirror();
    SelectionDelete();
    return true;
}
