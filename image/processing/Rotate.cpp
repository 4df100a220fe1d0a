// Right-angle turns. The quarter turns walk the destination in 64 x 64
// tiles so that reads (down a source column) and writes (along a
// destination row) both stay within a small working set on large photos;
// 1-bit pictures are turned bit by bit through whole source bytes.
#include "image/PixImage.h"

#include <cstring>

namespace {

const int32_t kTile = 64;

// Turns a plane of N-byte pixels (W x H, rows `srcStride` apart) into the
// H x W destination. Left: new(x, y) = old(y, H - 1 - x); right:
// new(x, y) = old(W - 1 - y, x).
template <int N>
void TurnPlane(const BYTE* src, size_t srcStride, BYTE* dst, size_t dstStride, int32_t W, int32_t H, bool right)
{
    // Destination width is H, height W.
    for (int32_t xs = 0; xs < H; xs += kTile) {
        int32_t xe = xs + kTile < H ? xs + kTile : H;
        for (int32_t ys = 0; ys < W; ys += kTile) {
            int32_t ye = ys + kTile < W ? ys + kTile : W;
            for (int32_t y = ys; y < ye; y++) {
                BYTE* d = dst + static_cast<size_t>(y) * dstStride + static_cast<size_t>(xs) * N;
                const BYTE* s;
                ptrdiff_t step;
                if (right) {
                    s = src + static_cast<size_t>(xs) * srcStride + static_cast<size_t>(W - 1 - y) * N;
                    step = static_cast<ptrdiff_t>(srcStride);
                } else {
                    s = src + static_cast<size_t>(H - 1 - xs) * srcStride + static_cast<size_t>(y) * N;
                    step = -static_cast<ptrdiff_t>(srcStride);
                }
                for (int32_t x = xs; x < xe; x++, d += N, s += step) {
                    for (int k = 0; k < N; k++)
                        d[k] = s[k];
                }
            }
        }
    }
}

// 1-bit turn: the destination starts cleared and each set source bit is
// set at its turned place (bit 7 is the leftmost pixel of a byte).
void TurnBits(CPixImage& src, CPixImage& dst, bool right)
{
    int32_t W = static_cast<int32_t>(src.GetWidth()), H = static_cast<int32_t>(src.GetHeight());
    for (int32_t y = 0; y < W; y++)
        memset(dst.GetBits(static_cast<uint32_t>(y)), 0, dst.GetEffWidth());
    for (int32_t sy = 0; sy < H; sy++) {
        const BYTE* s = src.GetBits(static_cast<uint32_t>(sy));
        int32_t dx = right ? sy : H - 1 - sy;
        BYTE mask = static_cast<BYTE>(0x80 >> (dx & 7));
        size_t dbyte = static_cast<size_t>(dx >> 3);
        for (int32_t j = 0; 8 * j < W; j++) {
            BYTE b = s[j];
            if (!b)
                continue;
            for (int bit = 0; bit < 8; bit++) {
                int32_t sx = 8 * j + bit;
                if (sx >= W)
                    break;
                if (b & (0x80 >> bit)) {
                    int32_t dy = right ? W - 1 - sx : sx;
                    dst.GetBits(static_cast<uint32_t>(dy))[dbyte] |= mask;
                }
            }
        }
    }
}

}  // namespace

bool CPixImage::QuarterTurn(bool right, CPixImage* iDst)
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
    if (m_pAlpha && !imgDest.AlphaCreate())
        return false;

    switch (GetBpp()) {
    case 24:
        TurnPlane<3>(GetBits(0), GetEffWidth(), imgDest.GetBits(0), imgDest.GetEffWidth(), W, H, right);
        break;
    case 8:
        TurnPlane<1>(GetBits(0), GetEffWidth(), imgDest.GetBits(0), imgDest.GetEffWidth(), W, H, right);
        break;
    case 1:
        TurnBits(*this, imgDest, right);
        break;
    default:
        for (int32_t y = 0; y < W; y++)
            for (int32_t x = 0; x < H; x++)
                imgDest.SetPixelIndex(x, y,
                                      right ? BlindGetPixelIndex(W - 1 - y, x) : BlindGetPixelIndex(y, H - 1 - x));
        break;
    }
    if (m_pAlpha)
        TurnPlane<1>(m_pAlpha, static_cast<size_t>(W), imgDest.m_pAlpha, static_cast<size_t>(H), W, H, right);
    if (iDst)
        iDst->Transfer(imgDest);
    else
        Transfer(imgDest);
    return true;
}

bool CPixImage::RotateLeft(CPixImage* iDst) { return QuarterTurn(false, iDst); }

bool CPixImage::RotateRight(CPixImage* iDst) { return QuarterTurn(true, iDst); }

namespace {
// Swaps row a with row b reversed (pixels of `size` bytes); when a and b are
// the same row it is reversed in place.
void SwapReversed(BYTE* a, BYTE* b, int32_t width, int size)
{
    const int32_t count = (a == b) ? width / 2 : width;
    for (int32_t x = 0; x < count; x++) {
        BYTE* p = a + static_cast<size_t>(x) * size;
        BYTE* q = b + static_cast<size_t>(width - 1 - x) * size;
        for (int i = 0; i < size; i++) {
            const BYTE t = p[i];
            p[i] = q[i];
            q[i] = t;
        }
    }
}
}  // namespace

// A half turn of the image itself swaps pixels pairwise: no second picture
// to allocate and fill, which is most of the cost on large photos.
bool CPixImage::Rotate180InPlace()
{
    const int32_t W = static_cast<int32_t>(GetWidth());
    const int32_t H = static_cast<int32_t>(GetHeight());
    const int size = GetBpp() / 8;
    for (int32_t y = 0; y < (H + 1) / 2; y++) {
        SwapReversed(GetBits(static_cast<uint32_t>(y)), GetBits(static_cast<uint32_t>(H - 1 - y)), W, size);
        if (m_pAlpha)
            SwapReversed(m_pAlpha + static_cast<size_t>(y) * W, m_pAlpha + static_cast<size_t>(H - 1 - y) * W, W, 1);
    }
    return true;
}

bool CPixImage::Rotate180(CPixImage* iDst)
{
    if (!m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    if (!iDst && (GetBpp() == 24 || GetBpp() == 8))
        return Rotate180InPlace();
    CPixImage imgDest;
    imgDest.CopyInfo(*this);
    if (!imgDest.Create(static_cast<uint32_t>(W), static_cast<uint32_t>(H), GetBpp(), GetType()))
        return false;
    imgDest.SetPalette(GetPalette(), 256);
    if (m_pAlpha && !imgDest.AlphaCreate())
        return false;

    for (int32_t y = 0; y < H; y++) {
        const BYTE* s = GetBits(static_cast<uint32_t>(y));
        BYTE* d = imgDest.GetBits(static_cast<uint32_t>(H - 1 - y));
        if (GetBpp() == 24) {
            for (int32_t x = 0; x < W; x++) {
                const BYTE* p = s + 3 * static_cast<size_t>(x);
                BYTE* q = d + 3 * static_cast<size_t>(W - 1 - x);
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
            }
        } else if (GetBpp() == 8) {
            for (int32_t x = 0; x < W; x++)
                d[W - 1 - x] = s[x];
        } else {
            for (int32_t x = 0; x < W; x++)
                imgDest.SetPixelIndex(W - 1 - x, H - 1 - y, BlindGetPixelIndex(x, y));
        }
        if (m_pAlpha) {
            const BYTE* a = m_pAlpha + static_cast<size_t>(y) * W;
            BYTE* b = imgDest.m_pAlpha + static_cast<size_t>(H - 1 - y) * W;
            for (int32_t x = 0; x < W; x++)
                b[W - 1 - x] = a[x];
        }
    }
    if (iDst)
        iDst->Transfer(imgDest);
    else
        Transfer(imgDest);
    return true;
}
