// Crop and CropRotatedRectangle: a rectangle of the picture cut out, the
// second one turned back upright.
#include "image/PixImage.h"

#include <cmath>
#include <cstring>

// left and right are columns; top and bottom count rows from the top edge
// of the picture, as a rectangle on screen does.
bool CPixImage::Crop(int32_t left, int32_t top, int32_t right, int32_t bottom, CPixImage* iDst)
{
    if (!m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    // Holds a coordinate to 0..hi inclusive, since the end of a range may equal the picture's
    // width or height.
    auto clamp = [](int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    int32_t startx = clamp(left, W), endx = clamp(right, W);
    // Rows are stored bottom up, so the distances from the top are turned round. With H = 100, top
    // 10 and bottom 40 give 90 and 60, and the swap below makes that rows 60 to 89.
    int32_t starty = H - clamp(top, H), endy = H - clamp(bottom, H);
    // Also true for a rectangle wholly outside the picture, whose edges clamp to the same value.
    if (startx == endx || starty == endy)
        return false;
    // Corners may come in either order; CropRotatedRectangle relies on this for its last cut.
    if (startx > endx) {
        int32_t t = startx;
        startx = endx;
        endx = t;
    }
    if (starty > endy) {
        int32_t t = starty;
        starty = endy;
        endy = t;
    }
    int32_t newW = endx - startx, newH = endy - starty;

    CPixImage tmp;
    tmp.CopyInfo(*this);
    if (!tmp.Create(static_cast<uint32_t>(newW), static_cast<uint32_t>(newH), GetBpp(), GetType()))
        return false;
    tmp.SetPalette(GetPalette(), GetNumColors());
    tmp.SetTransIndex(GetTransIndex());
    tmp.m_info.nBkgndColor = m_info.nBkgndColor;

    uint32_t bpp = GetBpp();
    for (int32_t y = starty; y < endy; y++) {
        SetProgress(static_cast<int32_t>(100 * static_cast<int64_t>(y) / endy));
        // From 8 bits up a pixel starts on a byte boundary and rows can be copied whole. Below
        // that, startx may fall inside a byte, so pixels are moved one at a time by index.
        if (bpp >= 8) {
            size_t bytes = static_cast<size_t>(newW) * (bpp >> 3);
            memcpy(tmp.GetBits(static_cast<uint32_t>(y - starty)),
                   GetBits(static_cast<uint32_t>(y)) + static_cast<size_t>(startx) * (bpp >> 3), bytes);
        } else {
            for (int32_t x = startx; x < endx; x++)
                tmp.SetPixelIndex(x - startx, y - starty, BlindGetPixelIndex(x, y));
        }
    }
    if (m_pAlpha) {
        if (!tmp.AlphaCreate())
            return false;
        for (int32_t y = starty; y < endy; y++)
            memcpy(tmp.AlphaGetPointer(0, y - starty), AlphaGetPointer(startx, y), static_cast<size_t>(newW));
    }
    // With a destination given, this image keeps its contents.
    if (iDst)
        iDst->Transfer(tmp);
    else
        Transfer(tmp);
    return true;
}

bool CPixImage::Crop(const RECT& rect, CPixImage* iDst)
{
    return Crop(rect.left, rect.top, rect.right, rect.bottom, iDst);
}

// The angle is in radians. The box around the tilted rectangle is cut out first, so that less has
// to be rotated, then turned upright and trimmed to width by height.
bool CPixImage::CropRotatedRectangle(int32_t topx, int32_t topy, int32_t width, int32_t height, float angle,
                                     CPixImage* iDst)
{
    if (!m_pDib || !std::isfinite(angle) || width <= 0 || height <= 0)
        return false;
    if (fabs(angle) < 0.0002)
        return Crop(topx, topy, topx + width, topy + height, iDst);

    double s = sin(static_cast<double>(angle)), c = cos(static_cast<double>(angle));
    int64_t shift = static_cast<int64_t>(s * height);
    // With corner (300, 50), size 200 x 100 and angle 0.1, shift is 9 and the box runs from column
    // 291 to 499 and row 50 to 169.
    int64_t startx64 = topx < topx - shift ? topx : topx - shift;
    int64_t endx64 = topx + static_cast<int64_t>(c * width);
    int64_t endy64 = topy + static_cast<int64_t>(c * height + s * width);
    // The sums are made in 64 bits and checked before they are narrowed.
    if (startx64 < INT32_MIN || endx64 > INT32_MAX || endy64 > INT32_MAX)
        return false;
    int32_t startx = static_cast<int32_t>(startx64), endx = static_cast<int32_t>(endx64);
    int32_t endy = static_cast<int32_t>(endy64);
    if (!IsInside(startx, topy) || !IsInside(endx, endy))
        return false;

    // All steps work on a copy, so a failure midway leaves this image and iDst as they were.
    CPixImage tmp(*this, true, false, true);
    if (!tmp.IsValid())
        return false;
    if (!tmp.Crop(startx, topy, endx, endy))
        return false;
    if (!tmp.Rotate(static_cast<float>(-angle * 57.29577951308232)))
        return false;
    int32_t RW = static_cast<int32_t>(tmp.GetWidth()), RH = static_cast<int32_t>(tmp.GetHeight());
    // The size is read again after the turn, and the wanted rectangle is taken from the centre: a
    // result 240 wide and a width of 200 give columns 20 to 219.
    if (!tmp.Crop((RW - width) / 2, (RH + height) / 2, (RW + width) / 2, (RH - height) / 2))
        return false;
    if (iDst)
        iDst->Transfer(tmp);
    else
        Transfer(tmp);
    return true;
}
