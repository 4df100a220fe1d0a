// Fourier transforms of grey pictures: radix-2 FFT when both sides are
// powers of two, the direct transform otherwise.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include <cmath>
#include <vector>

namespace {

const double kTwoPi = 6.283185307179586;

// The grey level of every pixel of an input, as doubles, row after row.
void GreyPlane(CPixImage& img, std::vector<double>& out)
{
    uint32_t W = img.GetWidth(), H = img.GetHeight();
    out.resize(static_cast<size_t>(W) * H);
    for (uint32_t y = 0; y < H; y++)
        for (uint32_t x = 0; x < W; x++)
            out[static_cast<size_t>(y) * W + x] = img.GetPixelGray(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Smallest m with 2^m >= n, exact for the powers of two that FFT2 passes: 1 gives 0, 512 gives 9.
// n must not exceed 2^30, or the shift leaves the range of int.
int32_t Log2Of(int32_t n)
{
    int32_t m = 0;
    while ((1 << m) < n)
        m++;
    return m;
}

// A power of two comes back unchanged, 300 becomes 512, and anything below 1 gives 1. The cap at
// 2^30 keeps the shift from overflowing.
int32_t NextPowerOf2(int32_t n)
{
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

}  // namespace

// x & (x - 1) clears the lowest set bit, so nothing remains when there was just one: 8 & 7 is 0,
// but 12 & 11 is 8.
bool CPixImage::IsPowerof2(int32_t x) { return x > 0 && (x & (x - 1)) == 0; }

// In-place radix-2 transform of 2^m points. Twiddle factors come from the
// half-angle recurrence, so no sine is evaluated inside the loops.
bool CPixImage::FFT(int dir, int m, double* x, double* y)
{
    // The limit of 30 keeps 1 << m within int32_t; m = 0 is a single point, which passes through
    // unchanged.
    if (!x || !y || m < 0 || m > 30)
        return false;
    int32_t n = 1 << m;
    // Bit-reversal permutation.
    int32_t j = 0;
    // j is i with its m bits reversed; for 8 points, 1 (001) pairs with 4 (100). Swapping only
    // when i < j exchanges each pair once instead of undoing it. The last index is its own
    // reverse, so the loop stops before it.
    for (int32_t i = 0; i < n - 1; i++) {
        if (i < j) {
            double t = x[i];
            x[i] = x[j];
            x[j] = t;
            t = y[i];
            y[i] = y[j];
            y[j] = t;
        }
        int32_t k = n >> 1;
        // Adds one to the reversed counter, with the carry running from the top bit down: for 8
        // points, j = 4 drops to 0 and then becomes 2.
        while (k && k <= j) {
            j -= k;
            k >>= 1;
        }
        j += k;
    }
    // Butterflies; (c1, c2) is the cosine and sine of the stage's angle.
    double c1 = -1.0, c2 = 0.0;
    int32_t l2 = 1;
    for (int l = 0; l < m; l++) {
        int32_t l1 = l2;
        l2 <<= 1;
        double u1 = 1.0, u2 = 0.0;
        // One twiddle factor (u1, u2) serves all pairs that start at offset jj; the two members of
        // a pair lie l1 apart.
        for (int32_t jj = 0; jj < l1; jj++) {
            for (int32_t i = jj; i < n; i += l2) {
                int32_t i1 = i + l1;
                double t1 = u1 * x[i1] - u2 * y[i1];
                double t2 = u1 * y[i1] + u2 * x[i1];
                x[i1] = x[i] - t1;
                y[i1] = y[i] - t2;
                x[i] += t1;
                y[i] += t2;
            }
            double z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        // Halves the stage angle: 180 degrees, then 90, then 45. c2 must be computed first because
        // it needs the old c1. The root is never negative, so the direction is put in as the sign
        // of the sine.
        c2 = sqrt((1.0 - c1) / 2.0);
        if (dir == 1)
            c2 = -c2;
        c1 = sqrt((1.0 + c1) / 2.0);
    }
    if (dir == 1) {
        for (int32_t i = 0; i < n; i++) {
            x[i] /= n;
            y[i] /= n;
        }
    }
    return true;
}

// Every output sums over all inputs, so the cost grows with m squared, and x2 and y2 must not
// overlap x1 and y1. dir scales the angle here and has to be 1 or -1, whereas FFT treats any value
// but 1 as inverse.
bool CPixImage::DFT(int dir, int32_t m, double* x1, double* y1, double* x2, double* y2)
{
    if (!x1 || !y1 || !x2 || !y2 || m < 1)
        return false;
    for (int32_t i = 0; i < m; i++) {
        double sx = 0, sy = 0;
        for (int32_t k = 0; k < m; k++) {
            // The product is formed in double because i * k can exceed int32_t for long rows.
            double arg = -dir * kTwoPi * (static_cast<double>(i) * k) / m;
            double c = cos(arg), s = sin(arg);
            sx += x1[k] * c - y1[k] * s;
            sy += x1[k] * s + y1[k] * c;
        }
        x2[i] = sx;
        y2[i] = sy;
    }
    // Same convention as FFT: the forward transform carries the 1 / n.
    if (dir == 1) {
        for (int32_t i = 0; i < m; i++) {
            x2[i] /= m;
            y2[i] /= m;
        }
    }
    return true;
}

// Output scaling: the forward transform is normalised, so components lie
// within -255..255. Real and imaginary parts are written as 128 + part / 2
// after a forward transform and as the part itself (clamped) after an
// inverse one; the magnitude as 255 log(1 + |z|) / log(256).
bool CPixImage::FFT2(CPixImage* srcReal, CPixImage* srcImag, CPixImage* dstReal, CPixImage* dstImag,
                     int32_t direction, bool bForceFFT, bool bMagnitude)
{
    bool hasReal = srcReal && srcReal->IsValid(), hasImag = srcImag && srcImag->IsValid();
    if ((!hasReal && !hasImag) || (!dstReal && !dstImag))
        return false;
    // Greying and resampling happen on these copies, so the sources keep their pixels, and a
    // destination may be the same object as a source.
    CPixImage tmpReal, tmpImag;
    if (hasReal)
        tmpReal.Copy(*srcReal);
    if (hasImag)
        tmpImag.Copy(*srcImag);
    CPixImage& ref = hasReal ? tmpReal : tmpImag;
    int32_t W = static_cast<int32_t>(ref.GetWidth()), H = static_cast<int32_t>(ref.GetHeight());
    if (hasReal && hasImag && (tmpImag.GetWidth() != ref.GetWidth() || tmpImag.GetHeight() != ref.GetHeight()))
        return false;
    if (hasReal && !tmpReal.GrayScale())
        return false;
    if (hasImag && !tmpImag.GrayScale())
        return false;

    bool pow2 = IsPowerof2(W) && IsPowerof2(H);
    // Forcing the FFT changes the output size: 300 x 200 is resampled to 512 x 256. W and H must
    // follow, since all plane indexing below relies on them.
    if (!pow2 && bForceFFT) {
        int32_t nw = NextPowerOf2(W), nh = NextPowerOf2(H);
        if (hasReal && !tmpReal.Resample(nw, nh, 0))
            return false;
        if (hasImag && !tmpImag.Resample(nw, nh, 0))
            return false;
        W = nw;
        H = nh;
        pow2 = true;
    }

    size_t n = static_cast<size_t>(W) * H;
    std::vector<double> re, im;
    if (hasReal)
        GreyPlane(tmpReal, re);
    else
        re.assign(n, 0.0);
    if (hasImag)
        GreyPlane(tmpImag, im);
    else
        im.assign(n, 0.0);

    // The same buffers hold first rows and then columns, so they take the longer side.
    int32_t longest = W > H ? W : H;
    std::vector<double> xr(static_cast<size_t>(longest)), xi(static_cast<size_t>(longest));
    std::vector<double> yr(static_cast<size_t>(longest)), yi(static_cast<size_t>(longest));
    // Both paths leave their result in xr and xi: FFT works in place, and DFT's separate output is
    // copied back.
    auto transform = [&](int32_t len) {
        if (pow2)
            return FFT(direction, Log2Of(len), xr.data(), xi.data());
        if (!DFT(direction, len, xr.data(), xi.data(), yr.data(), yi.data()))
            return false;
        for (int32_t i = 0; i < len; i++) {
            xr[i] = yr[i];
            xi[i] = yi[i];
        }
        return true;
    };
    // The 2D transform is done as all rows, then all columns of the row results. A forward run
    // divides by W here and by H below, W * H in total.
    for (int32_t y = 0; y < H; y++) {
        SetProgress(static_cast<int32_t>(50 * static_cast<int64_t>(y) / H));
        for (int32_t x = 0; x < W; x++) {
            xr[x] = re[static_cast<size_t>(y) * W + x];
            xi[x] = im[static_cast<size_t>(y) * W + x];
        }
        if (!transform(W))
            return false;
        for (int32_t x = 0; x < W; x++) {
            re[static_cast<size_t>(y) * W + x] = xr[x];
            im[static_cast<size_t>(y) * W + x] = xi[x];
        }
    }
    for (int32_t x = 0; x < W; x++) {
        SetProgress(static_cast<int32_t>(50 + 50 * static_cast<int64_t>(x) / W));
        for (int32_t y = 0; y < H; y++) {
            xr[y] = re[static_cast<size_t>(y) * W + x];
            xi[y] = im[static_cast<size_t>(y) * W + x];
        }
        if (!transform(H))
            return false;
        for (int32_t y = 0; y < H; y++) {
            re[static_cast<size_t>(y) * W + x] = xr[y];
            im[static_cast<size_t>(y) * W + x] = xi[y];
        }
    }

    // After a forward run 0 maps to 128 and -255 to 1, while 255 gives 256 and is clamped to 255.
    // floor(s + 0.5) rounds negative values to the nearest integer too, which a plain cast would
    // not.
    auto part = [direction](double v) {
        double s = direction == 1 ? 128.0 + v / 2.0 : v;
        return pixproc::ClampByte(static_cast<int64_t>(floor(s + 0.5)));
    };
    // Scaled so that a magnitude of 255 maps to 255; a magnitude of 15 lands halfway, at about
    // 127.5.
    const double logScale = 255.0 / log(256.0);
    CPixImage outReal, outImag;
    // Both outputs are created before either destination is replaced, so a failure here leaves the
    // destinations as they were.
    if (dstReal && (!outReal.Create(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 8, 0)))
        return false;
    if (dstImag && (!outImag.Create(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 8, 0)))
        return false;
    for (int32_t y = 0; y < H; y++) {
        for (int32_t x = 0; x < W; x++) {
            size_t i = static_cast<size_t>(y) * W + x;
            if (dstReal) {
                BYTE v;
                // The magnitude goes to the real output only; the imaginary output gets its part
                // either way.
                if (bMagnitude) {
                    double mag = sqrt(re[i] * re[i] + im[i] * im[i]);
                    v = pixproc::ClampByte(static_cast<int64_t>(logScale * log(1.0 + mag) + 0.5));
                } else {
                    v = part(re[i]);
                }
                outReal.GetBits(static_cast<uint32_t>(y))[x] = v;
            }
            if (dstImag)
                outImag.GetBits(static_cast<uint32_t>(y))[x] = part(im[i]);
        }
    }
    if (dstReal) {
        // The bytes written above are palette indexes, and the grey palette makes them show as
        // grey levels.
        outReal.SetGrayPalette();
        dstReal->Transfer(outReal);
    }
    if (dstImag) {
        outImag.SetGrayPalette();
        dstImag->Transfer(outImag);
    }
    return true;
}
