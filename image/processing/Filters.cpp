// Window filters: integer convolution, erode, dilate, edge, contour and
// median, plus the noise and jitter effects. Window filters read this
// picture and write a copy that then replaces it, so every output pixel
// sees the original neighbours.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Larger windows are refused: a window of thousands of pixels per side is
// a mistake, and its cost (and the median's buffer) grows with the square.
const int32_t kMaxKernel = 255;

thread_local uint32_t g_random = 1;

// Pixels in a window; 0 for a size that WindowFilter refuses anyway.
inline int32_t WindowCount(int32_t Ksize) { return Ksize >= 1 && Ksize <= kMaxKernel ? Ksize * Ksize : 0; }

}  // namespace

namespace pixproc {

int32_t Random15()
{
    g_random = g_random * 1103515245u + 12345u;
    return static_cast<int32_t>((g_random >> 16) & 0x7FFF);
}

void SeedRandom15(uint32_t seed) { g_random = seed; }

}  // namespace pixproc

namespace {

// Walks the pixels a window filter changes and hands each one's window to
// `op`, which returns the new colour. Pixels whose window lies inside a
// 24-bit picture read their neighbours straight from the rows; the others
// go through GetPixelColor, which answers for points outside too.
// op(const RGBQUAD* window) gets the Ksize x Ksize colours, lowest row
// first, lowest x first.
template <class Op>
bool WindowFilter(CPixImage& img, int32_t Ksize, Op op)
{
    if (!img.IsValid() || Ksize < 1 || Ksize > kMaxKernel)
        return false;
    CPixImage tmp(img, img.SelectionIsValid(), true, true);
    if (!tmp.IsValid())
        return false;
    int32_t k2 = Ksize / 2, kmax = Ksize - k2;
    int32_t W = static_cast<int32_t>(img.GetWidth()), H = static_cast<int32_t>(img.GetHeight());
    pixproc::WorkArea area = pixproc::AreaOf(img);
    bool direct = img.GetNumColors() == 0;
    std::vector<RGBQUAD> window(static_cast<size_t>(Ksize) * Ksize);
    std::vector<const BYTE*> rows(static_cast<size_t>(Ksize));
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        img.SetProgress(pixproc::Percent(y, H));
        if (img.GetEscape())
            break;
        bool rowInside = y - k2 >= 0 && y + kmax - 1 < H;
        if (rowInside && direct)
            for (int32_t j = 0; j < Ksize; j++)
                rows[j] = img.GetBits(static_cast<uint32_t>(y - k2 + j));
        BYTE* d = tmp.GetBits(static_cast<uint32_t>(y));
        for (int32_t x = area.xmin; x < area.xmax; x++) {
            if (!img.SelectionIsInside(x, y))
                continue;
            RGBQUAD* w = window.data();
            if (direct && rowInside && x - k2 >= 0 && x + kmax - 1 < W) {
                for (int32_t j = 0; j < Ksize; j++) {
                    const BYTE* p = rows[j] + 3 * static_cast<size_t>(x - k2);
                    for (int32_t i = 0; i < Ksize; i++, p += 3, w++) {
                        w->rgbBlue = p[0];
                        w->rgbGreen = p[1];
                        w->rgbRed = p[2];
                        w->rgbReserved = 0;
                    }
                }
            } else {
                for (int32_t j = -k2; j < kmax; j++)
                    for (int32_t i = -k2; i < kmax; i++)
                        *w++ = img.GetPixelColor(x + i, y + j, false);
            }
            RGBQUAD c = op(window.data());
            if (direct) {
                BYTE* q = d + 3 * static_cast<size_t>(x);
                q[0] = c.rgbBlue;
                q[1] = c.rgbGreen;
                q[2] = c.rgbRed;
            } else {
                tmp.SetPixelColor(x, y, c, false);
            }
        }
    }
    img.Transfer(tmp);
    return true;
}

}  // namespace

// On 8-bit grey pictures only pixels whose whole window lies inside the
// picture change; the border as deep as the window reaches out stays as it
// was, the same depth on all four sides.
bool CPixImage::Filter(int32_t* kernel, int32_t Ksize, int32_t Kfactor, int32_t Koffset)
{
    if (!m_pDib || !kernel || Ksize < 1 || Ksize > kMaxKernel)
        return false;
    int32_t k2 = Ksize / 2, kmax = Ksize - k2;
    int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());

    // Only the non-zero taps cost anything; an emboss kernel has two.
    struct Tap {
        int32_t dx, dy;
        int64_t k;
    };
    std::vector<Tap> taps;
    for (int32_t j = 0; j < Ksize; j++)
        for (int32_t i = 0; i < Ksize; i++)
            if (kernel[j * Ksize + i])
                taps.push_back({i - k2, j - k2, kernel[j * Ksize + i]});

    if (GetBpp() == 8 && IsGrayScale()) {
        int64_t factor = Kfactor ? Kfactor : 1;
        CPixImage tmp(*this, true, true, true);
        if (!tmp.IsValid())
            return false;
        pixproc::WorkArea area = pixproc::AreaOf(*this);
        int32_t ylo = area.ymin > k2 ? area.ymin : k2;
        int32_t yhi = area.ymax < H - kmax + 1 ? area.ymax : H - kmax + 1;
        int32_t xlo = area.xmin > k2 ? area.xmin : k2;
        int32_t xhi = area.xmax < W - kmax + 1 ? area.xmax : W - kmax + 1;
        ptrdiff_t eff = static_cast<ptrdiff_t>(GetEffWidth());
        for (int32_t y = ylo; y < yhi; y++) {
            SetProgress(pixproc::Percent(y, H));
            if (GetEscape())
                break;
            const BYTE* s = GetBits(static_cast<uint32_t>(y));
            BYTE* d = tmp.GetBits(static_cast<uint32_t>(y));
            for (int32_t x = xlo; x < xhi; x++) {
                if (m_pSelection && !SelectionIsInside(x, y))
                    continue;
                int64_t sum = 0;
                for (const Tap& t : taps)
                    sum += t.k * s[x + t.dx + t.dy * eff];
                d[x] = pixproc::ClampByte(sum / factor + Koffset);
            }
        }
        Transfer(tmp);
        return true;
    }

    return WindowFilter(*this, Ksize, [&](const RGBQUAD* w) {
        int64_t r = 0, g = 0, b = 0;
        for (const Tap& t : taps) {
            const RGBQUAD& c = w[(t.dy + k2) * Ksize + (t.dx + k2)];
            r += t.k * c.rgbRed;
            g += t.k * c.rgbGreen;
            b += t.k * c.rgbBlue;
        }
        if (Kfactor) {
            r /= Kfactor;
            g /= Kfactor;
            b /= Kfactor;
        }
        RGBQUAD out;
        out.rgbRed = pixproc::ClampByte(r + Koffset);
        out.rgbGreen = pixproc::ClampByte(g + Koffset);
        out.rgbBlue = pixproc::ClampByte(b + Koffset);
        out.rgbReserved = 0;
        return out;
    });
}

bool CPixImage::Erode(int32_t Ksize)
{
    int32_t n = WindowCount(Ksize);
    return WindowFilter(*this, Ksize, [n](const RGBQUAD* w) {
        RGBQUAD m = {255, 255, 255, 0};
        for (int32_t i = 0; i < n; i++) {
            if (w[i].rgbBlue < m.rgbBlue) m.rgbBlue = w[i].rgbBlue;
            if (w[i].rgbGreen < m.rgbGreen) m.rgbGreen = w[i].rgbGreen;
            if (w[i].rgbRed < m.rgbRed) m.rgbRed = w[i].rgbRed;
        }
        return m;
    });
}

bool CPixImage::Dilate(int32_t Ksize)
{
    int32_t n = WindowCount(Ksize);
    return WindowFilter(*this, Ksize, [n](const RGBQUAD* w) {
        RGBQUAD m = {0, 0, 0, 0};
        for (int32_t i = 0; i < n; i++) {
            if (w[i].rgbBlue > m.rgbBlue) m.rgbBlue = w[i].rgbBlue;
            if (w[i].rgbGreen > m.rgbGreen) m.rgbGreen = w[i].rgbGreen;
            if (w[i].rgbRed > m.rgbRed) m.rgbRed = w[i].rgbRed;
        }
        return m;
    });
}

bool CPixImage::Edge(int32_t Ksize)
{
    int32_t n = WindowCount(Ksize);
    return WindowFilter(*this, Ksize, [n](const RGBQUAD* w) {
        RGBQUAD lo = {255, 255, 255, 0}, hi = {0, 0, 0, 0};
        for (int32_t i = 0; i < n; i++) {
            lo.rgbBlue = std::min(lo.rgbBlue, w[i].rgbBlue);
            lo.rgbGreen = std::min(lo.rgbGreen, w[i].rgbGreen);
            lo.rgbRed = std::min(lo.rgbRed, w[i].rgbRed);
            hi.rgbBlue = std::max(hi.rgbBlue, w[i].rgbBlue);
            hi.rgbGreen = std::max(hi.rgbGreen, w[i].rgbGreen);
            hi.rgbRed = std::max(hi.rgbRed, w[i].rgbRed);
        }
        RGBQUAD out;
        out.rgbBlue = static_cast<BYTE>(255 - (hi.rgbBlue - lo.rgbBlue));
        out.rgbGreen = static_cast<BYTE>(255 - (hi.rgbGreen - lo.rgbGreen));
        out.rgbRed = static_cast<BYTE>(255 - (hi.rgbRed - lo.rgbRed));
        out.rgbReserved = 0;
        return out;
    });
}

bool CPixImage::Contour()
{
    return WindowFilter(*this, 3, [](const RGBQUAD* w) {
        const RGBQUAD& c = w[4];
        int32_t mb = 0, mg = 0, mr = 0;
        for (int32_t i = 0; i < 9; i++) {
            mb = std::max(mb, w[i].rgbBlue - c.rgbBlue);
            mg = std::max(mg, w[i].rgbGreen - c.rgbGreen);
            mr = std::max(mr, w[i].rgbRed - c.rgbRed);
        }
        RGBQUAD out;
        out.rgbBlue = static_cast<BYTE>(255 - mb);
        out.rgbGreen = static_cast<BYTE>(255 - mg);
        out.rgbRed = static_cast<BYTE>(255 - mr);
        out.rgbReserved = 0;
        return out;
    });
}

// The window's colours ordered by grey level; the middle one wins. The
// colour rides in the low 24 bits of the sort key, so equal greys order
// the same way on every platform.
bool CPixImage::Median(int32_t Ksize)
{
    int32_t n = WindowCount(Ksize);
    if (n == 0)
        return false;
    std::vector<uint32_t> keys(static_cast<size_t>(n));
    return WindowFilter(*this, Ksize, [n, &keys](const RGBQUAD* w) {
        for (int32_t i = 0; i < n; i++)
            keys[i] = (static_cast<uint32_t>(pixproc::GrayOf(w[i])) << 24) |
                      (static_cast<uint32_t>(w[i].rgbRed) << 16) | (static_cast<uint32_t>(w[i].rgbGreen) << 8) |
                      w[i].rgbBlue;
        std::nth_element(keys.begin(), keys.begin() + n / 2, keys.end());
        uint32_t k = keys[n / 2];
        RGBQUAD out;
        out.rgbRed = static_cast<BYTE>(k >> 16);
        out.rgbGreen = static_cast<BYTE>(k >> 8);
        out.rgbBlue = static_cast<BYTE>(k);
        out.rgbReserved = 0;
        return out;
    });
}

bool CPixImage::Noise(int32_t level)
{
    if (!m_pDib)
        return false;
    auto draw = [level]() {
        double v = (pixproc::Random15() / 32767.0 - 0.5) * level;
        return static_cast<int64_t>(v);
    };
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    int32_t H = static_cast<int32_t>(GetHeight());
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        SetProgress(pixproc::Percent(y, H));
        if (GetEscape())
            break;
        for (int32_t x = area.xmin; x < area.xmax; x++) {
            if (!SelectionIsInside(x, y))
                continue;
            RGBQUAD c = GetPixelColor(x, y, false);
            c.rgbRed = pixproc::ClampByte(c.rgbRed + draw());
            c.rgbGreen = pixproc::ClampByte(c.rgbGreen + draw());
            c.rgbBlue = pixproc::ClampByte(c.rgbBlue + draw());
            SetPixelColor(x, y, c, false);
        }
    }
    return true;
}

bool CPixImage::Jitter(int32_t radius)
{
    if (!m_pDib)
        return false;
    // A full copy: a pixel whose draw lands outside the picture keeps its
    // own value, so the copy must hold it.
    CPixImage tmp(*this, true, true, true);
    if (!tmp.IsValid())
        return false;
    auto draw = [radius]() {
        double v = (pixproc::Random15() / 32767.0 - 0.5) * 2.0 * radius;
        return static_cast<int64_t>(v);
    };
    bool indexed = GetNumColors() != 0;
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    int32_t H = static_cast<int32_t>(GetHeight());
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        SetProgress(pixproc::Percent(y, H));
        if (GetEscape())
            break;
        for (int32_t x = area.xmin; x < area.xmax; x++) {
            if (!SelectionIsInside(x, y))
                continue;
            int64_t nx = x + draw();
            int64_t ny = y + draw();
            if (nx < 0 || ny < 0 || nx >= GetWidth() || ny >= H) {
                continue;
            }
            int32_t sx = static_cast<int32_t>(nx), sy = static_cast<int32_t>(ny);
            if (indexed)
                tmp.SetPixelIndex(x, y, BlindGetPixelIndex(sx, sy));
            else
                tmp.SetPixelColor(x, y, GetPixelColor(sx, sy, false), false);
            if (m_pAlpha)
                tmp.AlphaSet(x, y, AlphaGet(sx, sy));
        }
    }
    Transfer(tmp);
    return true;
}
