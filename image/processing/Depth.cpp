// Raising the colour depth.
#include "image/PixImage.h"

bool CPixImage::IncreaseBpp(uint32_t nbit)
{
    if (!m_pDib)
        return false;
    uint32_t bpp = GetBpp();
    if (nbit == bpp)
        return true;
    if (nbit < bpp)
        return false;
    if (nbit != 4 && nbit != 8 && nbit != 24)
        return false;

    CPixImage tmp;
    tmp.CopyInfo(*this);
    if (!tmp.Create(GetWidth(), GetHeight(), nbit, GetType()))
        return false;
    if (nbit < 24)
        tmp.SetPalette(GetPalette(), GetNumColors());
    if (m_pSelection)
        tmp.SelectionCopy(*this);
    if (m_pAlpha)
        tmp.AlphaCopy(*this);

    // Palette alpha becomes real alpha in a true-colour image.
    bool paletteAlpha = nbit == 24 && AlphaPaletteIsValid() && !m_pAlpha;
    if (paletteAlpha)
        tmp.AlphaCreate();

    int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());
    for (int32_t y = 0; y < H; y++) {
        for (int32_t x = 0; x < W; x++) {
            if (nbit < 24) {
                tmp.SetPixelIndex(x, y, GetPixelIndex(x, y));
            } else {
                RGBQUAD c = GetPaletteColor(GetPixelIndex(x, y));
                tmp.SetPixelColor(x, y, c, paletteAlpha);
            }
        }
    }
    Transfer(tmp);
    return true;
}
