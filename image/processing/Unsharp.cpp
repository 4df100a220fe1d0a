// UnsharpMask: the picture is blurred with a Gaussian (rows, then
// columns), and each byte is pushed away from its blurred value.
#include "image/ImageIterator.h"
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Beyond this the blur vector (four times the radius long) would outgrow
// any picture the program handles; such a radius is a caller's mistake.
const float kMaxUnsharpRadius = 500.0f;

// The blur vector: each entry integrates the Gaussian over its pixel by
// sampling it every 0.02, and the whole is normalised to sum 1.
std::vector<float> gen_convolve_matrix(float radius)
{
    double stdDev = fabs(static_cast<double>(radius)) + 1.0;
    double r = 2.0 * stdDev;
    int32_t length = 2 * static_cast<int32_t>(ceil(r - 0.5)) + 1;
    if (length < 1)
        length = 1;
    int32_t centre = length / 2;
    std::vector<double> m(static_cast<size_t>(length), 0.0);
    auto gauss = [stdDev](double x) { return exp(-(x * x) / (2.0 * stdDev * stdDev)); };
    for (int32_t i = 0; i < length; i++) {
        double x0 = i - centre;
        double sum = 0;
        if (i == centre) {
            for (int k = 0; k <= 50; k++)
                sum += gauss(-0.5 + 0.02 * k);
        } else {
            double from = fabs(x0) - 0.5;
            for (int k = 1; k <= 50; k++)
                sum += gauss(from + 0.02 * k);
        }
        m[i] = sum;
    }
    double total = 0;
    for (double v : m)
        total += v;
    std::vector<float> out(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; i++)
        out[i] = static_cast<float>(m[i] / total);
    return out;
}

// One line of `len` pixels of `bytes` bytes, `stride` bytes between pixels
// of the line, blurred into dst. Near the ends the vector is cut to the
// pixels that exist and renormalised.
void blur_line(const std::vector<float>& cmatrix, const BYTE* src, BYTE* dst, int32_t len, int32_t bytes,
               std::vector<float>& acc)
{
    int32_t length = static_cast<int32_t>(cmatrix.size());
    int32_t c = length / 2;
    size_t n = static_cast<size_t>(len) * bytes;
    acc.assign(n, 0.0f);
    // The middle, where every tap falls inside the line: one tap at a time
    // across the whole line, which vectorises.
    int32_t lo = c, hi = len - c;  // pixels [lo, hi) see the full vector
    if (hi > lo) {
        for (int32_t t = 0; t < length; t++) {
            float w = cmatrix[t];
            const BYTE* s = src + static_cast<ptrdiff_t>(t - c) * bytes;
            for (size_t q = static_cast<size_t>(lo) * bytes; q < static_cast<size_t>(hi) * bytes; q++)
                acc[q] += w * s[q];
        }
        for (size_t q = static_cast<size_t>(lo) * bytes; q < static_cast<size_t>(hi) * bytes; q++)
            dst[q] = static_cast<BYTE>(acc[q] + 0.5f);
    }
    for (int32_t p = 0; p < len; p++) {
        if (p >= lo && p < hi)
            continue;
        float wsum = 0;
        for (int32_t t = 0; t < length; t++) {
            int32_t sp = p + t - c;
            if (sp >= 0 && sp < len)
                wsum += cmatrix[t];
        }
        for (int32_t ch = 0; ch < bytes; ch++) {
            float sum = 0;
            for (int32_t t = 0; t < length; t++) {
                int32_t sp = p + t - c;
                if (sp >= 0 && sp < len)
                    sum += cmatrix[t] * src[static_cast<size_t>(sp) * bytes + ch];
            }
            float v = sum / wsum + 0.5f;
            dst[static_cast<size_t>(p) * bytes + ch] = v >= 255.0f ? 255 : static_cast<BYTE>(v);
        }
    }
}

}  // namespace

bool CImageIterator::GetColumn(BYTE* col, uint32_t x)
{
    if (!m_ima || !col || !m_ima->IsValid() || m_ima->GetBpp() < 8 || x >= m_ima->GetWidth())
        return false;
    uint32_t bytes = m_ima->GetBpp() >> 3;
    uint32_t h = m_ima->GetHeight();
    for (uint32_t y = 0; y < h; y++)
        memcpy(col + static_cast<size_t>(y) * bytes, m_ima->GetBits(y) + static_cast<size_t>(x) * bytes, bytes);
    return true;
}

bool CImageIterator::SetColumn(BYTE* col, uint32_t x)
{
    if (!m_ima || !col || !m_ima->IsValid() || m_ima->GetBpp() < 8 || x >= m_ima->GetWidth())
        return false;
    uint32_t bytes = m_ima->GetBpp() >> 3;
    uint32_t h = m_ima->GetHeight();
    for (uint32_t y = 0; y < h; y++)
        memcpy(m_ima->GetBits(y) + static_cast<size_t>(x) * bytes, col + static_cast<size_t>(y) * bytes, bytes);
    return true;
}

bool CPixImage::UnsharpMask(float radius, float amount, int threshold)
{
    if (!m_pDib)
        return false;
    if (!(GetBpp() == 24 || (GetBpp() == 8 && IsGrayScale())))
        return false;
    if (!std::isfinite(radius) || !std::isfinite(amount) || fabsf(radius) > kMaxUnsharpRadius)
        return false;
    int32_t bytes = GetBpp() >> 3;
    int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());
    size_t line = static_cast<size_t>(W) * bytes;
    std::vector<float> cmatrix = gen_convolve_matrix(radius);
    int32_t length = static_cast<int32_t>(cmatrix.size());
    int32_t c = length / 2;

    std::vector<BYTE> rowsBlurred(line * H);
    std::vector<float> acc;
    for (int32_t y = 0; y < H; y++) {
        SetProgress(static_cast<int32_t>(33.3 * y / H));
        if (GetEscape())
            return true;
        blur_line(cmatrix, GetBits(static_cast<uint32_t>(y)), &rowsBlurred[line * y], W, bytes, acc);
    }

    // Columns: the same vector down every column, worked a row of output
    // at a time so that memory is read along its rows.
    std::vector<BYTE> blurred(line);
    acc.assign(line, 0.0f);
    for (int32_t y = 0; y < H; y++) {
        SetProgress(static_cast<int32_t>(33.3 + 33.3 * y / H));
        if (GetEscape())
            return true;
        std::fill(acc.begin(), acc.end(), 0.0f);
        float wsum = 0;
        for (int32_t t = 0; t < length; t++) {
            int32_t sy = y + t - c;
            if (sy < 0 || sy >= H)
                continue;
            float w = cmatrix[t];
            wsum += w;
            const BYTE* s = &rowsBlurred[line * sy];
            for (size_t q = 0; q < line; q++)
                acc[q] += w * s[q];
        }
        bool cut = y - c < 0 || y + c >= H;
        // Merge this row at once: the blurred rows above it are still
        // needed by later rows, but the picture's own row is not.
        BYTE* p = GetBits(static_cast<uint32_t>(y));
        for (size_t q = 0; q < line; q++) {
            float b = cut ? acc[q] / wsum : acc[q];
            float bv = b + 0.5f;
            int32_t blur = bv >= 255.0f ? 255 : static_cast<int32_t>(bv);
            int32_t diff = p[q] - blur;
            if (abs(2 * diff) < threshold)
                diff = 0;
            float v = p[q] + amount * diff;
            p[q] = v <= 0.0f ? 0 : (v >= 255.0f ? 255 : static_cast<BYTE>(v));
        }
    }
    SetProgress(100);
    return true;
}
