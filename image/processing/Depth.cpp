// Colour depth: raising it, lowering it onto a palette (optionally with
// error diffusion), and dithering to black and white.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include <cstring>
#include <vector>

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

// Every pixel goes to its nearest palette colour; with error diffusion the
// part of the colour the palette could not give is passed on to the
// neighbours not yet mapped (Floyd-Steinberg weights, rows bottom up).
bool CPixImage::DecreaseBpp(uint32_t nbit, bool bErrorDiffusion, RGBQUAD* ppal, uint32_t clrimportant)
{
    if (!m_pDib || nbit >= GetBpp())
        return false;
    if (nbit != 1 && nbit != 4 && nbit != 8)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());
    CPixImage tmp;
    tmp.CopyInfo(*this);
    if (!tmp.Create(static_cast<uint32_t>(W), static_cast<uint32_t>(H), nbit, GetType()))
        return false;
    if (m_pSelection)
        tmp.SelectionCopy(*this);
    if (m_pAlpha)
        tmp.AlphaCopy(*this);
    if (ppal) {
        tmp.SetPalette(ppal, 1u << nbit);
    } else if (nbit == 1) {
        tmp.SetPaletteColor(0, 0, 0, 0);
        tmp.SetPaletteColor(1, 255, 255, 255);
    } else {
        tmp.SetStdPalette();
    }
    // The nearest-colour search looks at the first clrimportant entries
    // only (0: all of them).
    tmp.SetClrImportant(clrimportant);
    if (tmp.GetTransIndex() >= static_cast<int32_t>(tmp.GetNumColors()))
        tmp.SetTransIndex(-1);

    // Error rows: this row and the next, three channels, one pixel of
    // margin on each side.
    size_t rowLen = 3 * (static_cast<size_t>(W) + 2);
    std::vector<int32_t> errCur(rowLen, 0), errNext(rowLen, 0);
    for (int32_t y = 0; y < H; y++) {
        SetProgress(pixproc::Percent(y, H));
        if (GetEscape())
            break;
        for (int32_t x = 0; x < W; x++) {
            RGBQUAD c = GetPixelColor(x, y, false);
            if (!bErrorDiffusion) {
                tmp.SetPixelColor(x, y, c, false);
                continue;
            }
            int32_t* e = &errCur[3 * (static_cast<size_t>(x) + 1)];
            int32_t want[3] = {c.rgbBlue + e[0] / 16, c.rgbGreen + e[1] / 16, c.rgbRed + e[2] / 16};
            RGBQUAD q;
            q.rgbBlue = pixproc::ClampByte(want[0]);
            q.rgbGreen = pixproc::ClampByte(want[1]);
            q.rgbRed = pixproc::ClampByte(want[2]);
            q.rgbReserved = 0;
            BYTE idx = tmp.GetNearestIndex(q);
            tmp.SetPixelIndex(x, y, idx);
            RGBQUAD got = tmp.GetPaletteColor(idx);
            int32_t err[3] = {want[0] - got.rgbBlue, want[1] - got.rgbGreen, want[2] - got.rgbRed};
            for (int k = 0; k < 3; k++) {
                e[3 + k] += 7 * err[k];
                int32_t* n = &errNext[3 * static_cast<size_t>(x) + k];
                n[0] += 3 * err[k];
                n[3] += 5 * err[k];
                n[6] += 1 * err[k];
            }
        }
        errCur.swap(errNext);
        std::fill(errNext.begin(), errNext.end(), 0);
    }
    Transfer(tmp);
    return true;
}

namespace {

// Error-diffusion kernels: weights for the pixels after the current one in
// its row, then for the rows that follow, centred on the current column.
struct DiffusionKernel {
    int32_t divisor;
    int32_t rows;          // rows below the current one that take error
    int32_t ahead[2];      // x + 1, x + 2 in the current row
    int32_t below[2][5];   // x - 2 .. x + 2 in the next two rows
};

const DiffusionKernel kKernels[] = {
    {16, 1, {7, 0}, {{0, 3, 5, 1, 0}, {0, 0, 0, 0, 0}}},    // 0 Floyd-Steinberg
    {42, 2, {8, 4}, {{2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}},    // 1 Stucki
    {48, 2, {7, 5}, {{3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}},    // 2 Jarvis, Judice and Ninke
    {32, 2, {5, 3}, {{2, 4, 5, 4, 2}, {0, 2, 3, 2, 0}}},    // 3 Sierra
    {32, 1, {8, 4}, {{2, 4, 8, 4, 2}, {0, 0, 0, 0, 0}}},    // 4 Burkes
};
const int32_t kKernelCount = sizeof(kKernels) / sizeof(kKernels[0]);

// Method 5: an ordered 4 x 4 threshold matrix instead of diffusion.
const BYTE kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

// The picture turned grey, then into black and white: method 0 is
// Floyd-Steinberg, 1 Stucki, 2 Jarvis-Judice-Ninke, 3 Sierra, 4 Burkes, 5
// an ordered 4 x 4 matrix; other values use Floyd-Steinberg. Grey levels
// from 128 up start out white.
bool CPixImage::Dither(int32_t method)
{
    if (!m_pDib)
        return false;
    if (!GrayScale())
        return false;
    int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());
    CPixImage tmp;
    tmp.CopyInfo(*this);
    if (!tmp.Create(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 1, GetType()))
        return false;
    tmp.SetPaletteColor(0, 0, 0, 0);
    tmp.SetPaletteColor(1, 255, 255, 255);
    if (tmp.GetTransIndex() > 1)
        tmp.SetTransIndex(-1);
    // Indexed pictures keep their indices through GrayScale; the grey level
    // is the palette entry's.
    BYTE grey[256];
    for (int i = 0; i < 256; i++)
        grey[i] = GetPaletteColor(static_cast<BYTE>(i)).rgbBlue;

    if (method == 5) {
        for (int32_t y = 0; y < H; y++) {
            SetProgress(pixproc::Percent(y, H));
            if (GetEscape())
                break;
            for (int32_t x = 0; x < W; x++) {
                int32_t level = 16 * kBayer4[y & 3][x & 3] + 8;
                tmp.SetPixelIndex(x, y, grey[BlindGetPixelIndex(x, y)] >= level ? 1 : 0);
            }
        }
        Transfer(tmp);
        return true;
    }

    const DiffusionKernel& k = kKernels[method >= 0 && method < kKernelCount ? method : 0];
    // Three error rows (this one and two below), two pixels of margin.
    size_t rowLen = static_cast<size_t>(W) + 4;
    std::vector<int32_t> err[3];
    for (auto& e : err)
        e.assign(rowLen, 0);
    // Walk from the top of the picture down, as the eye reads it.
    for (int32_t y = H - 1; y >= 0; y--) {
        SetProgress(pixproc::Percent(H - 1 - y, H));
        if (GetEscape())
            break;
        for (int32_t x = 0; x < W; x++) {
            int32_t v = grey[BlindGetPixelIndex(x, y)] + err[0][x + 2] / k.divisor;
            int32_t out = v >= 128 ? 255 : 0;
            tmp.SetPixelIndex(x, y, out ? 1 : 0);
            int32_t e = v - out;
            err[0][x + 3] += k.ahead[0] * e;
            err[0][x + 4] += k.ahead[1] * e;
            for (int32_t r = 0; r < k.rows; r++)
                for (int32_t i = 0; i < 5; i++)
                    err[r + 1][x + i] += k.below[r][i] * e;
        }
        err[0].swap(err[1]);
        err[1].swap(err[2]);
        std::fill(err[2].begin(), err[2].end(), 0);
    }
    Transfer(tmp);
    return true;
}
