// Grey scale and negative.
#include "image/PixImage.h"

#include <cstring>

namespace {
inline BYTE GrayOf(BYTE b, BYTE g, BYTE r) { return static_cast<BYTE>((117 * b + 601 * g + 306 * r) >> 10); }
}  // namespace

// Indexed images keep their depth and pixel indices (the icon decoder's
// masks rely on that): only the palette turns grey. True-colour images
// become 8-bit grey images.
bool CPixImage::GrayScale()
{
    if (!m_pDib)
        return false;
    if (GetBpp() <= 8) {
        RGBQUAD* pal = GetPalette();
        if (pal) {
            for (uint32_t i = 0; i < GetNumColors(); i++) {
                BYTE v = GrayOf(pal[i].rgbBlue, pal[i].rgbGreen, pal[i].rgbRed);
                pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = v;
            }
            m_info.last_c_isvalid = false;
        }
        return true;
    }

    CPixImage ima;
    ima.CopyInfo(*this);
    if (!ima.Create(GetWidth(), GetHeight(), 8, GetType()))
        return false;
    ima.SetGrayPalette();
    if (m_pSelection)
        ima.SelectionCopy(*this);
    if (m_pAlpha)
        ima.AlphaCopy(*this);
    uint32_t w = GetWidth();
    for (uint32_t y = 0; y < GetHeight(); y++) {
        const BYTE* s = GetBits(y);
        BYTE* d = ima.GetBits(y);
        for (uint32_t x = 0; x < w; x++, s += 3)
            d[x] = GrayOf(s[0], s[1], s[2]);
    }
    Transfer(ima);
    return true;
}

bool CPixImage::Negative()
{
    if (!m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    if (GetBpp() > 8) {
        if (m_pSelection) {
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
            BYTE* p = GetBits(0);
            for (size_t i = 0; i < m_head.biSizeImage; i++)
                p[i] = static_cast<BYTE>(~p[i]);
        }
        RGBQUAD c = m_info.nBkgndColor;
        c.rgbBlue = static_cast<BYTE>(255 - c.rgbBlue);
        c.rgbGreen = static_cast<BYTE>(255 - c.rgbGreen);
        c.rgbRed = static_cast<BYTE>(255 - c.rgbRed);
        m_info.nBkgndColor = c;
        return true;
    }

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
