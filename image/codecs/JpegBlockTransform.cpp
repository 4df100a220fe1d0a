#include "image/codecs/JpegBlockTransform.h"

#include <cmath>

namespace JpegBlockTransform {

namespace {

// The DCT as a matrix: row u holds C(u)/2 cos((2x+1)u pi/16), so that the
// two-dimensional transform is M f M^T.
struct DctMatrix {
    float m[8][8];
    // The left halves of the even and the odd rows, one column of x each:
    // even[x][k] = m[2k][x], odd[x][k] = m[2k+1][x].
    float even[4][4], odd[4][4];
    DctMatrix()
    {
        const double pi = 3.14159265358979323846;
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                m[u][x] = static_cast<float>((u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * pi / 16));
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < 4; ++k) {
                even[x][k] = m[2 * k][x];
                odd[x][k] = m[2 * k + 1][x];
            }
    }
};

const DctMatrix kDct;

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
        for (int x = 0; x < width; ++x, p += 3) {
            const float b = p[0], g = p[1], r = p[2];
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
    // Columns first, g = M f, then rows, out = g M^T. Row u of M is even
    // about its middle for even u and odd for odd u, so each half of the
    // sums needs only the sums (or differences) of mirrored samples: half
    // the multiplications. The column pass runs on whole rows of eight,
    // which the compiler does several lanes at a time.
    float sums[4][8], differences[4][8];
    for (int y = 0; y < 4; ++y) {
        const float* top = at + static_cast<size_t>(y) * stride;
        const float* bottom = at + static_cast<size_t>(7 - y) * stride;
        for (int x = 0; x < 8; ++x) {
            sums[y][x] = top[x] + bottom[x];
            differences[y][x] = top[x] - bottom[x];
        }
    }
    float g[8][8];
    for (int v = 0; v < 8; ++v) {
        const float(*half)[8] = v % 2 ? differences : sums;
        float sum[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int y = 0; y < 4; ++y) {
            const float w = kDct.m[v][y];
            for (int x = 0; x < 8; ++x)
                sum[x] += w * half[y][x];
        }
        for (int x = 0; x < 8; ++x)
            g[v][x] = sum[x];
    }
    for (int v = 0; v < 8; ++v) {
        float even[4] = {0, 0, 0, 0}, odd[4] = {0, 0, 0, 0};
        for (int x = 0; x < 4; ++x) {
            const float sum = g[v][x] + g[v][7 - x];
            const float difference = g[v][x] - g[v][7 - x];
            for (int k = 0; k < 4; ++k) {
                even[k] += sum * kDct.even[x][k];
                odd[k] += difference * kDct.odd[x][k];
            }
        }
        for (int k = 0; k < 4; ++k) {
            out[v * 8 + 2 * k] = even[k];
            out[v * 8 + 2 * k + 1] = odd[k];
        }
    }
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
