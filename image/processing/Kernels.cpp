// The interpolation kernels: weight of a sample at distance t.
#include "image/PixImage.h"

#include <cmath>

namespace {
const float kPi = 3.1415927f;
}

float CPixImage::KernelBSpline(const float x)
{
    if (x > 2.0f)
        return 0.0f;
    auto p = [](float v) { return v > 0.0f ? v * v * v : 0.0f; };
    return (p(x + 2) - 4 * p(x + 1) + 6 * p(x) - 4 * p(x - 1)) * 0.16666667f;
}

float CPixImage::KernelLinear(const float t)
{
    if (t < -1.0f) return 0.0f;
    if (t < 0.0f) return 1.0f + t;
    if (t < 1.0f) return 1.0f - t;
    return 0.0f;
}

float CPixImage::KernelCubic(const float t)
{
    float u = fabsf(t);
    if (u < 1.0f) return 1 - 2 * u * u + u * u * u;
    if (u < 2.0f) return 4 - 8 * u + 5 * u * u - u * u * u;
    return 0.0f;
}

float CPixImage::KernelGeneralizedCubic(const float t, const float a)
{
    float u = fabsf(t);
    if (u < 1.0f) return (a + 2) * u * u * u - (a + 3) * u * u + 1;
    if (u < 2.0f) return a * u * u * u - 5 * a * u * u + 8 * a * u - 4 * a;
    return 0.0f;
}

float CPixImage::KernelLanczosSinc(const float t, const float r)
{
    if (fabsf(t) > r) return 0.0f;
    if (t == 0.0f) return 1.0f;
    float pt = kPi * t;
    float ptr = pt / r;
    return (sinf(pt) / pt) * (sinf(ptr) / ptr);
}

float CPixImage::KernelBox(const float x)
{
    if (x < -0.5f) return 0.0f;
    if (x < 0.5f) return 1.0f;
    return 0.0f;
}

float CPixImage::KernelHermite(const float x)
{
    if (x < -1.0f) return 0.0f;
    if (x < 0.0f) return (-2.0f * x - 3.0f) * x * x + 1.0f;
    if (x < 1.0f) return (2.0f * x - 3.0f) * x * x + 1.0f;
    return 0.0f;
}

float CPixImage::KernelHamming(const float x)
{
    if (x < -1.0f) return 0.0f;
    if (x < 0.0f) return 0.92f * (-2.0f * x - 3.0f) * x * x + 1.0f;
    if (x < 1.0f) return 0.92f * (2.0f * x - 3.0f) * x * x + 1.0f;
    return 0.0f;
}

float CPixImage::KernelSinc(const float x)
{
    if (x == 0.0f) return 1.0f;
    return sinf(kPi * x) / (kPi * x);
}

float CPixImage::KernelBlackman(const float x)
{
    return 0.42f + 0.5f * cosf(kPi * x) + 0.08f * cosf(2.0f * kPi * x);
}

// J1(x) / x for |x| < 8, by its power series in (x/2)^2: the terms peak
// near 23 at x = 8 and the sum stays well inside double precision.
float CPixImage::KernelBessel_J1(const float x)
{
    double q = static_cast<double>(x) * x / 4.0;
    double term = 0.5;  // k = 0: 1 / (0! 1! 2)
    double sum = term;
    for (int k = 1; k < 60; k++) {
        term *= -q / (static_cast<double>(k) * (k + 1));
        sum += term;
        if (fabs(term) < 1e-17 * fabs(sum))
            break;
    }
    return static_cast<float>(sum);
}

namespace {

// The asymptotic series of J1 for large x: J1(x) = sqrt(2/(pi x))
// (P cos(x - 3pi/4) - Q sin(x - 3pi/4)), with term k of the sum
// prod_{j<=k} (4 - (2j-1)^2) / (k! (8x)^k), even k for P, odd k for Q,
// alternating in sign. Summed until the terms stop shrinking.
void BesselAsymptotic(double x, double& P, double& Q)
{
    P = 1.0;
    Q = 0.0;
    double term = 1.0, last = 1e300;
    for (int k = 1; k < 40; k++) {
        double odd = 2.0 * k - 1.0;
        term *= (4.0 - odd * odd) / (8.0 * k * x);
        if (fabs(term) >= last || fabs(term) < 1e-18)
            break;
        last = fabs(term);
        // Term k enters with the sign (-1)^(k/2) for even k and
        // (-1)^((k-1)/2) for odd k.
        double signed_term = ((k / 2) % 2 == 0) ? term : -term;
        if (k % 2 == 0)
            P += signed_term;
        else
            Q += signed_term;
    }
}

}  // namespace

float CPixImage::KernelBessel_P1(const float x)
{
    double P, Q;
    BesselAsymptotic(fabs(static_cast<double>(x)), P, Q);
    return static_cast<float>(P);
}

// Q scaled by x / 8, so that the caller's (8 / x) Q1 is Q itself.
float CPixImage::KernelBessel_Q1(const float x)
{
    double ax = fabs(static_cast<double>(x));
    double P, Q;
    BesselAsymptotic(ax, P, Q);
    return static_cast<float>(Q * ax / 8.0);
}

float CPixImage::KernelBessel_Order1(float x)
{
    if (x == 0.0f)
        return 0.0f;
    if (fabsf(x) < 8.0f)
        return x * KernelBessel_J1(x);
    double ax = fabs(static_cast<double>(x));
    double s = sin(ax), c = cos(ax);
    const double r2 = 0.70710678118654752;  // 1 / sqrt(2)
    double v = sqrt(2.0 / (3.14159265358979324 * ax)) *
               (KernelBessel_P1(x) * r2 * (s - c) - (8.0 / ax) * KernelBessel_Q1(x) * (-r2) * (s + c));
    return static_cast<float>(x < 0 ? -v : v);
}

float CPixImage::KernelBessel(const float x)
{
    if (x == 0.0f) return 0.78539819f;
    return KernelBessel_Order1(kPi * x) / (2.0f * x);
}

float CPixImage::KernelGaussian(const float x) { return expf(-2.0f * x * x) * 0.79788458f; }

float CPixImage::KernelQuadratic(const float x)
{
    if (x < -1.5f) return 0.0f;
    if (x < -0.5f) return 0.5f * (x + 1.5f) * (x + 1.5f);
    if (x < 0.5f) return 0.75f - x * x;
    if (x < 1.5f) return 0.5f * (x - 1.5f) * (x - 1.5f);
    return 0.0f;
}

float CPixImage::KernelMitchell(const float x)
{
    const float P0 = 0.8888889f, P2 = -2.0f, P3 = 1.1666666f;
    const float Q0 = 1.7777778f, Q1 = -3.3333333f, Q2 = 2.0f, Q3 = -0.3888889f;
    if (x < -2.0f) return 0.0f;
    if (x < -1.0f) return Q0 - x * (Q1 - x * (Q2 - x * Q3));
    if (x < 0.0f) return P0 + x * x * (P2 - x * P3);
    if (x < 1.0f) return P0 + x * x * (P2 + x * P3);
    if (x < 2.0f) return Q0 + x * (Q1 + x * (Q2 + x * Q3));
    return 0.0f;
}

float CPixImage::KernelCatrom(const float x)
{
    if (x < -2.0f) return 0.0f;
    if (x < -1.0f) return 0.5f * (4.0f + x * (8.0f + x * (5.0f + x)));
    if (x < 0.0f) return 0.5f * (2.0f + x * x * (-5.0f - 3.0f * x));
    if (x < 1.0f) return 0.5f * (2.0f + x * x * (-5.0f + 3.0f * x));
    if (x < 2.0f) return 0.5f * (4.0f + x * (-8.0f + x * (5.0f - x)));
    return 0.0f;
}
