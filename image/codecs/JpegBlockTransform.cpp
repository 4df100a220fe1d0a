#include "image/codecs/JpegBlockTransform.h"

#include <cmath>

namespace JpegBlockTransform {

namespace {

// The DCT is done in Arai, Agui and Nakajima's factorisation: five
// multiplications for eight points, whose outputs come out scaled by
// 8 s(u) s(v), s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16); one table takes
// the scale back out, so the coefficients are JPEG's.
struct DctScale {
    float unscale[64];
    DctScale()
    {
        const double pi = 3.14159265358979323846;
        double s[8];
        for (int k = 0; k < 8; ++k)
            s[k] = k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * pi / 16);
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u)
                unscale[v * 8 + u] = static_cast<float>(1.0 / (8.0 * s[v] * s[u]));
    }
};

const DctScale kDct;

// The eight-point transform of eight lanes at once: lane x of row k of `in`
// is sample k of lane x, and so for `out` (which may be `in`).
void DctLanes(const float in[8][8], float out[8][8])
{
    for (int x = 0; x < 8; ++x) {
        const float t0 = in[0][x] + in[7][x], t7 = in[0][x] - in[7][x];
        const float t1 = in[1][x] + in[6][x], t6 = in[1][x] - in[6][x];
        const float t2 = in[2][x] + in[5][x], t5 = in[2][x] - in[5][x];
        const float t3 = in[3][x] + in[4][x], t4 = in[3][x] - in[4][x];
        // Even part.
        const float e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
        const float z1 = (e12 + e13) * 0.707106781f;
        // Odd part.
        const float o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
        const float z5 = (o10 - o12) * 0.382683433f;
        const float z2 = 0.541196100f * o10 + z5;
        const float z4 = 1.306562965f * o12 + z5;
        const float z3 = o11 * 0.707106781f;
        const float z11 = t7 + z3, z13 = t7 - z3;
        out[0][x] = e10 + e11;
        out[4][x] = e10 - e11;
        out[2][x] = e13 + z1;
        out[6][x] = e13 - z1;
        out[5][x] = z13 + z2;
        out[3][x] = z13 - z2;
        out[1][x] = z11 + z4;
        out[7][x] = z11 - z4;
    }
}

// Repeats the last real sample of each row into the padding, then the last
// real row into the rows below it.
void PadPlane(float* plane, int width, int height, int paddedWidth, int paddedHeight)
{
    for (int y = 0; y < height; ++y) {
        float* row = plane + static_cast<size_t>(y) * paddedWidth;
        for (int x = width; x < paddedWidth; ++x)
            row[x] = row[width - 1];
    }
    for (int y = height; y < paddedHeight; ++y)
        for (int x = 0; x < paddedWidth; ++x)
            plane[static_cast<size_t>(y) * paddedWidth + x] = plane[static_cast<size_t>(height - 1) * paddedWidth + x];
}

}  // namespace

void ToPlanes(const uint8_t* bits, size_t stride, int width, int height, bool bottomUp, int paddedWidth,
              int paddedHeight, Planes* planes)
{
    const size_t area = static_cast<size_t>(paddedWidth) * static_cast<size_t>(paddedHeight);
    planes->y.resize(area);
    planes->cb.resize(area);
    planes->cr.resize(area);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
        const size_t at = static_cast<size_t>(y) * paddedWidth;
        float* py = &planes->y[at];
        float* pb = &planes->cb[at];
        float* pr = &planes->cr[at];
        // The row's blue, green and red into the three planes first, then
        // the colours turned in place: the second loop reads no interleaved
        // bytes, so the compiler runs it several pixels at a time.
        for (int x = 0; x < width; ++x, p += 3) {
            py[x] = p[0];
            pb[x] = p[1];
            pr[x] = p[2];
        }
        for (int x = 0; x < width; ++x) {
            const float b = py[x], g = pb[x], r = pr[x];
            py[x] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
            pb[x] = -0.168736f * r - 0.331264f * g + 0.5f * b;
            pr[x] = 0.5f * r - 0.418688f * g - 0.081312f * b;
        }
    }
    PadPlane(planes->y.data(), width, height, paddedWidth, paddedHeight);
    PadPlane(planes->cb.data(), width, height, paddedWidth, paddedHeight);
    PadPlane(planes->cr.data(), width, height, paddedWidth, paddedHeight);
}

void ForwardDct(const float* at, size_t stride, float out[64])
{
    // Columns first, all eight side by side, then the rows the same way on
    // the transposed block; each pass runs several lanes at a time.
    float block[8][8], columns[8][8], rows[8][8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            block[y][x] = at[static_cast<size_t>(y) * stride + x];
    DctLanes(block, columns);
    for (int v = 0; v < 8; ++v)
        for (int x = 0; x < 8; ++x)
            block[x][v] = columns[v][x];
    DctLanes(block, rows);
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u)
            out[v * 8 + u] = rows[u][v] * kDct.unscale[v * 8 + u];
}

void MakeQuantizer(const uint16_t table[64], float acRounding, Quantizer* quantizer)
{
    for (int k = 0; k < 64; ++k) {
        quantizer->reciprocal[k] = 1.0f / static_cast<float>(table[k]);
        quantizer->rounding[k] = k == 0 ? 0.5f : acRounding;
    }
}

void Quantize(const float coefficients[64], const Quantizer& quantizer, int16_t out[64])
{
    // Written without branches so the compiler runs it several
    // coefficients at a time; truncating a non-negative value is its floor.
    for (int k = 0; k < 64; ++k) {
        const float level = coefficients[k] * quantizer.reciprocal[k];
        const int magnitude = static_cast<int>(std::fabs(level) + quantizer.rounding[k]);
        out[k] = static_cast<int16_t>(level < 0 ? -magnitude : magnitude);
    }
}

}  // namespace JpegBlockTransform
