// Right-angle turns. The destination is walked in 64 x 64 tiles so reads
// and writes both stay within a small working set on large photos.
#include "image/PixImage.h"

namespace {
const int32_t kTile = 64;
}

bool CPixImage::RotateLeft(CPixImage* iDst)
{
    if (!m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    CPixImage imgDest;
    imgDest.CopyInfo(*this);
    if (!imgDest.Create(static_cast<uint32_t>(H), static_cast<uint32_t>(W), GetBpp(), GetType()))
        return false;
    imgDest.SetPalette(GetPalette(), 256);
    if (AlphaIsValid())
        imgDest.AlphaCreate();

    // new(x, y) = old(y, H - 1 - x)
    for (int32_t xs = 0; xs < H; xs += kTile) {
        for (int32_t ys = 0; ys < W; ys += kTile) {
            int32_t xe = xs + kTile < H ? xs + kTile : H;
            int32_t ye = ys + kTile < W ? ys + kTile : W;
            for (int32_t y = ys; y < ye; y++) {
                for (int32_t x = xs; x < xe; x++) {
                    int32_t ox = y, oy = H - 1 - x;
                    if (GetBpp() == 24) {
                        const BYTE* s = BlindGetPixelPointer(ox, oy);
                        BYTE* d = imgDest.BlindGetPixelPointer(x, y);
                        d[0] = s[0];
                        d[1] = s[1];
                        d[2] = s[2];
                    } else {
                        imgDest.SetPixelIndex(x, y, BlindGetPixelIndex(ox, oy));
                    }
                    if (m_pAlpha)
                        imgDest.AlphaSet(x, y, BlindAlphaGet(ox, oy));
                }
            }
        }
    }
    if (iDst)
        iDst->Transfer(imgDest);
    else
        Transfer(imgDest);
    return true;
}

bool CPixImage::RotateRight(CPixImage* iDst)
{
    if (!m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    CPixImage imgDest;
    imgDest.CopyInfo(*this);
    if (!imgDest.Create(static_cast<uint32_t>(H), static_cast<uint32_t>(W), GetBpp(), GetType()))
        return false;
    imgDest.SetPalette(GetPalette(), 256);
    if (AlphaIsValid())
        imgDest.AlphaCreate();

    // new(x, y) = old(W - 1 - y, x)
    for (int32_t xs = 0; xs < H; xs += kTile) {
        for (int32_t ys = 0; ys < W; ys += kTile) {
            int32_t xe = xs + kTile < H ? xs + kTile : H;
            int32_t ye = ys + kTile < W ? ys + kTile : W;
            for (int32_t y = ys; y < ye; y++) {
                for (int32_t x = xs; x < xe; x++) {
                    int32_t ox = W - 1 - y, oy = x;
                    if (GetBpp() == 24) {
                        const BYTE* s = BlindGetPixelPointer(ox, oy);
                        BYTE* d = imgDest.BlindGetPixelPointer(x, y);
                        d[0] = s[0];
                        d[1] = s[1];
                        d[2] = s[2];
                    } else {
                        imgDest.SetPixelIndex(x, y, BlindGetPixelIndex(ox, oy));
                    }
                    if (m_pAlpha)
                        imgDest.AlphaSet(x, y, BlindAlphaGet(ox, oy));
                }
            }
        }
    }
    if (iDst)
        iDst->Transfer(imgDest);
    else
        Transfer(imgDest);
    return true;
}
