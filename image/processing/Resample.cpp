// Resample: nearest sample (mode 1), bicubic B-spline (mode 2), and for any
// other mode a box-averaging shrink of 24-bit pictures or bilinear sampling.
#include "image/PixImage.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

// Saturates instead of wrapping: a sum of 256 cast straight to BYTE would become 0 and turn a
// white pixel black.
inline BYTE ClampByte(int64_t v) { return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The colour of a source pixel as blue, green, red bytes, through the
// palette for indexed images.
inline void SourceBGR(CPixImage& img, int32_t x, int32_t y, BYTE* bgr)
{
    // Callers blend the colours returned here, not palette indices, because neighbouring indices
    // can stand for unrelated colours. Without a palette, three bytes per pixel are assumed.
    if (img.GetNumColors()) {
        RGBQUAD c = img.GetPaletteColor(img.GetPixelIndex(x, y));
        bgr[0] = c.rgbBlue;
        bgr[1] = c.rgbGreen;
        bgr[2] = c.rgbRed;
    } else {
        const BYTE* p = img.GetBits(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(x);
        bgr[0] = p[0];
        bgr[1] = p[1];
        bgr[2] = p[2];
    }
}

// Fixed-point box average of a 24-bit picture into newx x newy. The sums
// are 64-bit: a large photo shrunk to a thumbnail adds thousands of source
// pixels into one cell, which passes 2^31 and would wrap in a 32-bit
// accumulator (and Windows' long is 32-bit).
//
// Where a destination column ends depends on x only, so the boundary
// pixels and their weights are found once; between two boundaries every
// source pixel falls wholly into one cell and its bytes are summed first
// and weighted once (the same integers as weighting each pixel).
void BoxShrink24(CPixImage& src, CPixImage& dst, int32_t newx, int32_t newy, float xScale, float yScale)
{
    // Weights are whole thousandths. A fully covered pixel adds 1000 times its value, and nScale
    // is 1000 times the cell's area, so the quotient is the mean: at 2 x 2 four white pixels give
    // 4 * 255 * 1000 / 4000 = 255.
    const int64_t ACCURACY = 1000;
    int32_t W = static_cast<int32_t>(src.GetWidth());
    int32_t H = static_cast<int32_t>(src.GetHeight());
    // One cell more than there are columns: the boundary pixel of the last column puts its
    // remainder into cell newx, as does a span after that boundary. emit drops that cell.
    std::vector<int64_t> rowA(3 * static_cast<size_t>(newx) + 3, 0);
    std::vector<int64_t> rowB(3 * static_cast<size_t>(newx) + 3, 0);
    int64_t* accu = rowA.data();
    int64_t* carry = rowB.data();
    int64_t nScale = static_cast<int64_t>(ACCURACY * xScale * yScale);
    if (nScale < 1)
        nScale = 1;

    // Boundary pixel k closes destination column k.
    std::vector<int32_t> bound;
    std::vector<int64_t> weightX;
    // endX is the position at which the current column is full, moved on by xScale each time. With
    // xScale 2.5 it starts at 1.5, so pixel 2 is the first boundary with weight 500: half of it
    // stays in column 0 and half goes to column 1. The next boundary is pixel 4 with weight 0,
    // which belongs wholly to column 1.
    float endX = xScale - 1.0f;
    for (int32_t x = 0; x < W; x++) {
        if (!(static_cast<float>(x) < endX)) {
            bound.push_back(x);
            weightX.push_back(static_cast<int64_t>((x - endX) * ACCURACY));
            endX += xScale;
        }
    }
    // Normally equal to newx, but float rounding can put the last endX just past the final pixel
    // and leave one boundary fewer. The loops therefore run to k == nb, where the span ends at W
    // instead of at a boundary.
    int32_t nb = static_cast<int32_t>(bound.size());

    auto emit = [&](int32_t row, int32_t col, const int64_t* cell) {
        if (row >= newy || col >= newx)
            return;
        BYTE* d = dst.GetBits(static_cast<uint32_t>(row)) + 3 * static_cast<size_t>(col);
        // Truncated scale factors can push a full-white cell just past 255.
        d[0] = ClampByte(cell[0] / nScale);
        d[1] = ClampByte(cell[1] / nScale);
        d[2] = ClampByte(cell[2] / nScale);
    };
    // The 32-bit sums cover one span of one row, which holds for up to about 16.8 million pixels
    // at 255. They are widened to 64 bits before any weight is applied.
    auto spanSum = [](const BYTE* s, int32_t from, int32_t to, uint32_t* sum) {
        uint32_t b = 0, g = 0, r = 0;
        const BYTE* p = s + 3 * static_cast<size_t>(from);
        for (int32_t x = from; x < to; x++, p += 3) {
            b += p[0];
            g += p[1];
            r += p[2];
        }
        sum[0] = b;
        sum[1] = g;
        sum[2] = r;
    };

    int32_t dy = 0;
    float endY = yScale - 1.0f;
    for (int32_t y = 0; y < H; y++) {
        src.SetProgress(static_cast<int32_t>(100 * static_cast<int64_t>(y) / H));
        if (src.GetEscape())
            break;
        const BYTE* s = src.GetBits(static_cast<uint32_t>(y));
        uint32_t sum[3];
        int32_t start = 0;
        // The whole source row lies inside the current destination row, so only the horizontal
        // split matters and nothing goes to carry.
        if (static_cast<float>(y) < endY) {
            for (int32_t k = 0; k <= nb; k++) {
                int32_t end = k < nb ? bound[k] : W;
                if (k <= newx && end > start) {
                    spanSum(s, start, end, sum);
                    int64_t* cur = accu + 3 * static_cast<size_t>(k);
                    for (int c = 0; c < 3; c++)
                        cur[c] += static_cast<int64_t>(sum[c]) * ACCURACY;
                }
                if (k == nb)
                    break;
                if (k < newx) {
                    const BYTE* p = s + 3 * static_cast<size_t>(end);
                    // wX is the share in thousandths that passes to the next column; the rest
                    // stays in column k. Both parts add up to 1000, so no brightness is lost at
                    // the seam.
                    int64_t wX = weightX[k];
                    int64_t* cur = accu + 3 * static_cast<size_t>(k);
                    for (int c = 0; c < 3; c++) {
                        cur[c] += (ACCURACY - wX) * p[c];
                        cur[3 + c] += wX * p[c];
                    }
                }
                // The boundary pixel has just been divided between two cells, so the next span
                // begins after it.
                start = end + 1;
            }
        } else {
            // This source row finishes the destination row. wY is the share that belongs to the
            // next one: accu takes 1000 - wY and carry takes wY, with the columns split as above.
            int64_t wY = static_cast<int64_t>((y - endY) * ACCURACY);
            for (int32_t k = 0; k <= nb; k++) {
                int32_t end = k < nb ? bound[k] : W;
                if (k <= newx && end > start) {
                    spanSum(s, start, end, sum);
                    int64_t* cur = accu + 3 * static_cast<size_t>(k);
                    int64_t* car = carry + 3 * static_cast<size_t>(k);
                    for (int c = 0; c < 3; c++) {
                        cur[c] += (ACCURACY - wY) * sum[c];
                        car[c] += wY * sum[c];
                    }
                }
                if (k == nb)
                    break;
                if (k < newx) {
                    const BYTE* p = s + 3 * static_cast<size_t>(end);
                    int64_t wX = weightX[k];
                    int64_t* cur = accu + 3 * static_cast<size_t>(k);
                    int64_t* car = carry + 3 * static_cast<size_t>(k);
                    for (int c = 0; c < 3; c++) {
                        int64_t v = p[c];
                        // Two weights in thousandths are multiplied here, so one division by
                        // ACCURACY brings the product back to the scale of the other sums.
                        cur[c] += (ACCURACY - wY) * (ACCURACY - wX) * v / ACCURACY;
                        car[c] += wY * (ACCURACY - wX) * v / ACCURACY;
                        cur[3 + c] += (ACCURACY - wY) * wX * v / ACCURACY;
                        // An assignment, not a sum: after the swap below, carry still holds the
                        // finished row's totals, and this first write to cell k + 1 replaces them.
                        // The next span then adds to the fresh value, so this must come before k
                        // advances.
                        car[3 + c] = wY * wX * v / ACCURACY;
                    }
                    // Cell k has received its last share in this row and can be written out now.
                    emit(dy, k, cur);
                }
                start = end + 1;
            }
            // Writes the last column when rounding left it without a boundary of its own.
            if (nb < newx)
                emit(dy, nb, accu + 3 * static_cast<size_t>(nb));
            // The carried shares become the starting sums of the next destination row. Cell 0 is
            // the only one that no boundary assigns, so it is cleared by hand in the new carry;
            // the other cells are overwritten as the columns are walked.
            int64_t* t = accu;
            accu = carry;
            carry = t;
            carry[0] = carry[1] = carry[2] = 0;
            dy++;
            endY += yScale;
        }
    }
    // Rounding in endY can keep the last destination row from closing, and its sums are then still
    // in accu. A cancel also ends here and writes the row in progress as far as it was summed.
    if (dy < newy) {
        for (int32_t x = 0; x < newx; x++)
            emit(dy, x, accu + 3 * x);
    }
}

}  // namespace

// Builds the result in newImage, because every mode reads this picture until the end, then hands
// it to iDst or puts it in place of this one. The bit depth and palette are kept. An unchanged
// size is only copied to iDst, or left alone without one. A cancel in mode 2 or in the box shrink
// still returns true, with the later rows not computed.
bool CPixImage::Resample(int32_t newx, int32_t newy, int mode, CPixImage* iDst)
{
    if (newx <= 0 || newy <= 0 || !m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    if (newx == W && newy == H) {
        if (iDst)
            iDst->Copy(*this);
        return true;
    }

    // Source pixels per destination pixel: 300 columns shrunk to 100 give 3, and values below 1
    // mean enlarging.
    float xScale = static_cast<float>(W) / static_cast<float>(newx);
    float yScale = static_cast<float>(H) / static_cast<float>(newy);

    CPixImage newImage;
    newImage.CopyInfo(*this);
    if (!newImage.Create(static_cast<uint32_t>(newx), static_cast<uint32_t>(newy), GetBpp(), GetType()))
        return false;
    newImage.SetPalette(GetPalette(), 256);

    if (mode == 1) {
        for (int32_t y = 0; y < newy; y++) {
            // Truncation picks the source row. Going from 10 rows to 4, the scale is 2.5 and rows
            // 0, 2, 5 and 7 are taken.
            int32_t sy = static_cast<int32_t>(y * yScale);
            for (int32_t x = 0; x < newx; x++)
                newImage.SetPixelColor(x, y, GetPixelColor(static_cast<int32_t>(x * xScale), sy), false);
        }
    } else if (mode == 2) {
        // The B-spline weights of a destination column depend on x only and
        // those of a row on y only: work them out once.
        std::vector<int32_t> colIdx(4 * static_cast<size_t>(newx));
        std::vector<float> colW(4 * static_cast<size_t>(newx));
        for (int32_t x = 0; x < newx; x++) {
            float fx = x * xScale - 0.5f;
            // floorf is needed because fx is negative at the left edge, where a plain cast would
            // round towards zero. For x = 0 and xScale 1, fx is -0.5, ix is -1 and b is 0.5; the
            // four taps -2, -1, 0 and 1 are clamped to 0, 0, 0 and 1, so the edge column is
            // repeated.
            int32_t ix = static_cast<int32_t>(floorf(fx));
            float b = fx - floorf(fx);
            for (int n = -1; n < 3; n++) {
                int32_t sx = ix + n;
                colIdx[4 * x + n + 1] = sx < 0 ? 0 : (sx >= W ? W - 1 : sx);
                colW[4 * x + n + 1] = KernelBSpline(b - static_cast<float>(n));
            }
        }
        bool indexed = GetNumColors() != 0;
        RGBQUAD* pal = GetPalette();
        for (int32_t y = 0; y < newy; y++) {
            SetProgress(static_cast<int32_t>(100 * static_cast<int64_t>(y) / newy));
            if (GetEscape())
                break;
            float fy = y * yScale - 0.5f;
            int32_t iy = static_cast<int32_t>(floorf(fy));
            float a = fy - floorf(fy);
            const BYTE* rows[4];
            float rowW[4];
            for (int m = -1; m < 3; m++) {
                int32_t sy = iy + m;
                sy = sy < 0 ? 0 : (sy >= H ? H - 1 : sy);
                // Rows are clamped like the columns, and their pointers are fetched once per
                // destination row instead of once per sample.
                rows[m + 1] = GetBits(static_cast<uint32_t>(sy));
                rowW[m + 1] = KernelBSpline(static_cast<float>(m) - a);
            }
            BYTE* d = newImage.GetBits(static_cast<uint32_t>(y));
            for (int32_t x = 0; x < newx; x++) {
                const int32_t* ci = &colIdx[4 * static_cast<size_t>(x)];
                const float* cw = &colW[4 * static_cast<size_t>(x)];
                float rr = 0, gg = 0, bb = 0;
                for (int m = 0; m < 4; m++) {
                    float r1 = rowW[m];
                    if (!indexed) {
                        const BYTE* row = rows[m];
                        for (int n = 0; n < 4; n++) {
                            float r2 = r1 * cw[n];
                            const BYTE* p = row + 3 * static_cast<size_t>(ci[n]);
                            bb += p[0] * r2;
                            gg += p[1] * r2;
                            rr += p[2] * r2;
                        }
                    } else {
                        // Only row pointers were kept, while GetPixelIndex wants a row number. The
                        // distance from row 0 divided by the row stride gives back the clamped
                        // number.
                        int32_t sy = static_cast<int32_t>((rows[m] - GetBits(0)) / GetEffWidth());
                        for (int n = 0; n < 4; n++) {
                            float r2 = r1 * cw[n];
                            RGBQUAD c = pal[GetPixelIndex(ci[n], sy)];
                            bb += c.rgbBlue * r2;
                            gg += c.rgbGreen * r2;
                            rr += c.rgbRed * r2;
                        }
                    }
                }
                // A blended colour need not be in the palette, so it goes through SetPixelColor.
                // Other pictures are written directly, in blue, green, red order.
                if (indexed) {
                    newImage.SetPixelColor(x, y, RGB(ClampByte(static_cast<int64_t>(rr)),
                                                     ClampByte(static_cast<int64_t>(gg)),
                                                     ClampByte(static_cast<int64_t>(bb))));
                } else {
                    d[0] = ClampByte(static_cast<int64_t>(bb));
                    d[1] = ClampByte(static_cast<int64_t>(gg));
                    d[2] = ClampByte(static_cast<int64_t>(rr));
                    d += 3;
                }
            }
        }
    } else if (W > newx && H > newy && GetBpp() == 24) {
        BoxShrink24(*this, newImage, newx, newy, xScale, yScale);
    } else {
        int32_t xmax = W - 1, ymax = H - 1;
        for (int32_t y = 0; y < newy; y++) {
            float fy = y * yScale;
            int32_t iy = static_cast<int32_t>(fy);
            // The second sample stops at the last row, so the bottom edge blends with itself and
            // no row past the picture is read. ix1 does the same at the right edge.
            int32_t iy1 = iy + 1 < ymax ? iy + 1 : ymax;
            float dy = fy - iy;
            for (int32_t x = 0; x < newx; x++) {
                float fx = x * xScale;
                int32_t ix = static_cast<int32_t>(fx);
                int32_t ix1 = ix + 1 < xmax ? ix + 1 : xmax;
                float dx = fx - ix;
                BYTE c1[3], c2[3], c3[3], c4[3];
                SourceBGR(*this, ix, iy, c1);
                SourceBGR(*this, ix1, iy, c2);
                SourceBGR(*this, ix, iy1, c3);
                SourceBGR(*this, ix1, iy1, c4);
                BYTE v[3];
                for (int c = 0; c < 3; c++) {
                    // c1 and c3 lie in column ix, c2 and c4 in column ix1. Each column is blended
                    // by dy first, then the two results by dx: at fx = 2.25, column 2 counts for
                    // three quarters and column 3 for one quarter.
                    float l = c1[c] * (1 - dy) + c3[c] * dy;
                    float r = c2[c] * (1 - dy) + c4[c] * dy;
                    v[c] = ClampByte(static_cast<int64_t>(l * (1 - dx) + r * dx));
                }
                newImage.SetPixelColor(x, y, RGB(v[2], v[1], v[0]));
            }
        }
    }

    // Alpha is taken from the nearest sample in every mode, even where the colours are averaged.
    if (m_pAlpha) {
        newImage.AlphaCreate();
        for (int32_t y = 0; y < newy; y++) {
            int32_t sy = static_cast<int32_t>(y * yScale);
            for (int32_t x = 0; x < newx; x++)
                newImage.AlphaSet(x, y, AlphaGet(static_cast<int32_t>(x * xScale), sy));
        }
    }

    if (iDst)
        iDst->Transfer(newImage);
    else
        Transfer(newImage);
    return true;
}

// Maps each destination pixel centre back to the source and asks the interpolation methods for its
// colour, with alpha travelling in rgbReserved. The result replaces this picture or goes to iDst,
// and a cancel still returns true with the rows done so far.
bool CPixImage::Resample2(int32_t newx, int32_t newy, InterpolationMethod const inMethod,
                          OverflowMethod const ofMethod, CPixImage* const iDst, bool const disableAveraging)
{
    if (newx < 1 || newy < 1 || !m_pDib)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    if (newx == W && newy == H) {
        if (iDst)
            iDst->Copy(*this);
        return true;
    }
    float xScale = static_cast<float>(W) / static_cast<float>(newx);
    float yScale = static_cast<float>(H) / static_cast<float>(newy);

    CPixImage newImage;
    newImage.CopyInfo(*this);
    if (!newImage.Create(static_cast<uint32_t>(newx), static_cast<uint32_t>(newy), GetBpp(), GetType()))
        return false;
    newImage.SetPalette(GetPalette(), 256);
    if (m_pAlpha && !newImage.AlphaCreate())
        return false;

    // Shrinking in just one direction is enough to select the area average, which gets both
    // scales. Enlarging, or disableAveraging, samples a single point.
    bool averaging = (xScale > 1 || yScale > 1) && !disableAveraging;
    // Bytes can be stored straight into the row only without a palette; d is advanced in this case
    // alone.
    bool direct = !averaging && GetNumColors() == 0;
    for (int32_t y = 0; y < newy; y++) {
        SetProgress(static_cast<int32_t>(100 * static_cast<int64_t>(y) / newy));
        if (GetEscape())
            break;
        // The half-pixel shifts line up pixel centres. Halving a picture puts destination row 0 at
        // 0.5, midway between source rows 0 and 1; doubling puts it at -0.25, just outside, where
        // ofMethod applies.
        float sY = (y + 0.5f) * yScale - 0.5f;
        BYTE* d = newImage.GetBits(static_cast<uint32_t>(y));
        BYTE* da = newImage.m_pAlpha ? newImage.AlphaGetPointer(0, y) : nullptr;
        for (int32_t x = 0; x < newx; x++) {
            float sX = (x + 0.5f) * xScale - 0.5f;
            RGBQUAD c = averaging ? GetAreaColorInterpolated(sX, sY, xScale, yScale, inMethod, ofMethod, nullptr)
                                  : GetPixelColorInterpolated(sX, sY, inMethod, ofMethod, nullptr);
            if (direct) {
                d[0] = c.rgbBlue;
                d[1] = c.rgbGreen;
                d[2] = c.rgbRed;
                d += 3;
                if (da)
                    da[x] = c.rgbReserved;
            } else {
                newImage.SetPixelColor(x, y, c, newImage.m_pAlpha != nullptr);
            }
        }
    }
    if (iDst)
        iDst->Transfer(newImage);
    else
        Transfer(newImage);
    return true;
}

// Integer box shrink: every source pixel lands in exactly one destination
// cell, and each cell is the plain mean of its pixels.
bool CPixImage::QIShrink(int32_t newx, int32_t newy, CPixImage* const iDst)
{
    if (!m_pDib || newx < 1 || newy < 1)
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    // With no more cells than pixels, each source pixel closes at most one cell and every cell
    // receives at least one. Enlarging would break both, because xstep is reduced only once per
    // pixel.
    if (newx > W || newy > H) {
        SetLastError("QIShrink can't enlarge image");
        return false;
    }
    if (newx == W && newy == H) {
        if (iDst)
            iDst->Copy(*this);
        return true;
    }
    CPixImage newImage;
    newImage.CopyInfo(*this);
    if (!newImage.Create(static_cast<uint32_t>(newx), static_cast<uint32_t>(newy), GetBpp(), GetType()))
        return false;
    newImage.SetPalette(GetPalette(), 256);
    bool alpha = m_pAlpha != nullptr;
    if (alpha && !newImage.AlphaCreate())
        return false;

    // Blue, green, red, count, alpha per cell; 64-bit because a cell of a
    // big shrink sums millions of bytes.
    std::vector<int64_t> cells(5 * static_cast<size_t>(newx), 0);
    bool direct = GetNumColors() == 0;
    int64_t ystep = 0;
    int32_t dy = 0;
    for (int32_t y = 0; y < H && dy < newy; y++) {
        SetProgress(static_cast<int32_t>(100 * static_cast<int64_t>(y) / H));
        if (GetEscape())
            break;
        ystep += newy;
        int64_t xstep = 0;
        int64_t* cell = cells.data();
        const BYTE* p = GetBits(static_cast<uint32_t>(y));
        const BYTE* a = alpha ? AlphaGetPointer(0, y) : nullptr;
        for (int32_t x = 0; x < W; x++) {
            xstep += newx;
            if (direct) {
                cell[0] += p[0];
                cell[1] += p[1];
                cell[2] += p[2];
                p += 3;
            } else {
                RGBQUAD c = GetPixelColor(x, y, false);
                cell[0] += c.rgbBlue;
                cell[1] += c.rgbGreen;
                cell[2] += c.rgbRed;
            }
            cell[3]++;
            if (a)
                cell[4] += a[x];
            // An integer step counter decides where a cell ends, without rounding drift. For 5
            // pixels into 2 cells, xstep runs 2, 4, 6 and closes cell 0 after three pixels, then
            // from 1 runs 3, 5 and closes cell 1 after two. The pointer passes the last cell only
            // after the last pixel.
            if (xstep >= W) {
                xstep -= W;
                cell += 5;
            }
        }
        // The same counter for rows: ystep reaching H means that the cells hold everything for
        // destination row dy.
        if (ystep >= H) {
            ystep -= H;
            BYTE* d = newImage.GetBits(static_cast<uint32_t>(dy));
            for (int32_t x = 0; x < newx; x++) {
                int64_t* c = &cells[5 * static_cast<size_t>(x)];
                // Cells can differ by a pixel in width or height, so each is divided by its own
                // count and not by a common area.
                int64_t n = c[3] ? c[3] : 1;
                RGBQUAD q;
                q.rgbBlue = static_cast<BYTE>(c[0] / n);
                q.rgbGreen = static_cast<BYTE>(c[1] / n);
                q.rgbRed = static_cast<BYTE>(c[2] / n);
                q.rgbReserved = static_cast<BYTE>(c[4] / n);
                if (direct) {
                    d[0] = q.rgbBlue;
                    d[1] = q.rgbGreen;
                    d[2] = q.rgbRed;
                    d += 3;
                    if (alpha)
                        newImage.AlphaSet(x, dy, q.rgbReserved);
                } else {
                    newImage.SetPixelColor(x, dy, q, alpha);
                }
            }
            dy++;
            std::fill(cells.begin(), cells.end(), 0);
        }
    }
    if (iDst)
        iDst->Transfer(newImage);
    else
        Transfer(newImage);
    return true;
}
