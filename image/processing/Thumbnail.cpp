// Thumbnail and Expand: a picture fitted into a frame and centred on a
// canvas colour.
#include "image/PixImage.h"

#include <cstring>

// A picture larger than the frame on either side is resampled down into tmp with its proportions
// kept; any other is copied at its own size, not enlarged. Expand then adds the margins to tmp, so
// a failure on the way leaves this picture as it was.
bool CPixImage::Thumbnail(int32_t newx, int32_t newy, RGBQUAD canvascolor, CPixImage* iDst)
{
    if (!m_pDib || newx <= 0 || newy <= 0)
        return false;
    CPixImage tmp;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    if (W > newx || H > newy) {
        float fScale;
        float fAspect = static_cast<float>(newx) / static_cast<float>(newy);
        // The side that fills its frame first sets the scale. For 400x200 in 100x80, 400 >= 200 *
        // 1.25, so the scale is 0.25 and the result 100x50; the height's scale of 0.4 would give a
        // width of 160, which Expand refuses.
        if (static_cast<float>(W) >= static_cast<float>(H) * fAspect)
            fScale = static_cast<float>(newx) / static_cast<float>(W);
        else
            fScale = static_cast<float>(newy) / static_cast<float>(H);
        // A very long, thin picture must keep at least one pixel across.
        int32_t sx = static_cast<int32_t>(fScale * W);
        int32_t sy = static_cast<int32_t>(fScale * H);
        if (sx < 1)
            sx = 1;
        if (sy < 1)
            sy = 1;
        // Straight from this picture: a copy to shrink would be a second
        // picture of the full size, fresh memory for every thumbnail.
        if (!Resample(sx, sy, 0, &tmp) || !tmp.IsValid())
            return false;
    } else {
        tmp.Copy(*this, true, true, true);
        if (!tmp.IsValid())
            return false;
    }

    if (!tmp.Expand(newx, newy, canvascolor))
        return false;
    if (iDst)
        iDst->Transfer(tmp);
    else
        Transfer(tmp);
    return true;
}

bool CPixImage::Expand(int32_t newx, int32_t newy, RGBQUAD canvascolor, CPixImage* iDst)
{
    if (!m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    if (newx < W || newy < H)
        return false;
    // The halves round down and the opposite side takes the remainder, so the sum is exact: a
    // width of 75 in 100 gets 12 on the left and 13 on the right.
    int32_t nAddLeft = (newx - W) / 2;
    int32_t nAddBottom = (newy - H) / 2;
    int32_t nAddRight = newx - (W + nAddLeft);
    int32_t nAddTop = newy - (H + nAddBottom);
    return Expand(nAddLeft, nAddTop, nAddRight, nAddBottom, canvascolor, iDst);
}

bool CPixImage::Expand(int32_t left, int32_t top, int32_t right, int32_t bottom, RGBQUAD canvascolor,
                       CPixImage* iDst)
{
    if (!m_pDib || left < 0 || right < 0 || bottom < 0 || top < 0)
        return false;
    // The sums are made in 64 bits, so that large margins reach the range check below instead of
    // wrapping round.
    int64_t W = GetWidth(), H = GetHeight();
    int64_t newW = W + left + right;
    int64_t newH = H + top + bottom;
    if (newW > 0x7FFFFFFF || newH > 0x7FFFFFFF)
        return false;

    CPixImage tmp;
    tmp.CopyInfo(*this);
    if (!tmp.Create(static_cast<uint32_t>(newW), static_cast<uint32_t>(newH), GetBpp(), GetType()))
        return false;
    // The palette has to be in place before GetNearestIndex is asked for the canvas colour. Pixel
    // indexes are copied unchanged, so palette and transparent index must match the source.
    tmp.SetPalette(GetPalette(), GetNumColors());
    tmp.SetTransIndex(GetTransIndex());
    tmp.m_info.nBkgndColor = m_info.nBkgndColor;

    switch (GetBpp()) {
    case 1:
    // Several pixels share a byte here, and the left margin need not end on a byte boundary, so
    // pixels are placed singly.
    case 4: {
        BYTE pixel = tmp.GetNearestIndex(canvascolor);
        for (int32_t y = 0; y < newH; y++) {
            for (int32_t x = 0; x < newW; x++) {
                bool inside = y >= bottom && y < bottom + H && x >= left && x < left + W;
                tmp.SetPixelIndex(x, y, inside ? GetPixelIndex(x - left, y - bottom) : pixel);
            }
        }
        break;
    }
    case 8:
    case 24: {
        if (GetBpp() == 8) {
            tmp.Clear(tmp.GetNearestIndex(canvascolor));
        } else {
            // The whole canvas is painted first; the row copy below then covers the picture's
            // area.
            for (int32_t y = 0; y < newH; y++) {
                BYTE* d = tmp.GetBits(static_cast<uint32_t>(y));
                for (int32_t x = 0; x < newW; x++, d += 3) {
                    d[0] = canvascolor.rgbBlue;
                    d[1] = canvascolor.rgbGreen;
                    d[2] = canvascolor.rgbRed;
                }
            }
        }
        size_t rowBytes = static_cast<size_t>(W) * (GetBpp() >> 3);
        size_t offset = static_cast<size_t>(left) * (GetBpp() >> 3);
        // Row 0 is the lowest, so the bottom margin is what shifts the rows.
        for (int64_t y = 0; y < H; y++)
            memcpy(tmp.GetBits(static_cast<uint32_t>(y + bottom)) + offset, GetBits(static_cast<uint32_t>(y)), rowBytes);
        break;
    }
    default:
        break;
    }

    if (iDst)
        iDst->Transfer(tmp);
    else
        Transfer(tmp);
    return true;
}
