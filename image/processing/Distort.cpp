// Skew and CircleTransform: distortions inside the selection, read from
// the picture as it was and written into a copy that then replaces it.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

#include <cmath>

namespace {

// Truncation toward zero that cannot overflow: far-away points simply stay
// far outside the picture.
inline int32_t TruncClamp(double v)
{
    // The negated test also catches NaN, which fails every comparison and could not be cast; it
    // comes out as -2000000000.
    if (!(v > -2e9))
        return -2000000000;
    if (v > 2e9)
        return 2000000000;
    return static_cast<int32_t>(v);
}

}  // namespace

// Works backwards: each selected pixel computes the source point it reads, so the result has no
// holes. Row ypivot is not shifted in x, nor column xpivot in y. With xgain 0.5, a pixel at y =
// ypivot + 10 reads from x + 5.
bool CPixImage::Skew(float xgain, float ygain, int32_t xpivot, int32_t ypivot, bool bEnableInterpolation)
{
    if (!m_pDib || !std::isfinite(xgain) || !std::isfinite(ygain))
        return false;
    // Pixels outside the selection are skipped below, so with a selection the copy must already
    // hold their old values.
    CPixImage tmp(*this, m_pSelection != nullptr, true, true);
    if (!tmp.IsValid())
        return false;
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    bool indexed = GetNumColors() != 0;
    for (int32_t y = area.ymin; y < area.ymax; y++) {
        SetProgress(pixproc::Percent(y - area.ymin, area.ymax - area.ymin));
        if (GetEscape())
            break;
        for (int32_t x = area.xmin; x < area.xmax; x++) {
            if (!SelectionIsInside(x, y))
                continue;
            float nx = x + xgain * static_cast<float>(y - ypivot);
            float ny = y + ygain * static_cast<float>(x - xpivot);
            if (bEnableInterpolation) {
                tmp.SetPixelColor(x, y, GetPixelColorInterpolated(nx, ny, InterpolateBilinear, OverflowBackground, nullptr),
                                  true);
            } else {
                // Truncation goes toward zero: a source of -0.5 still reads column 0, while -1.2
                // becomes -1 and lies outside.
                int32_t sx = TruncClamp(nx), sy = TruncClamp(ny);
                if (indexed)
                    tmp.SetPixelIndex(x, y, GetPixelIndex(sx, sy));
                else
                    tmp.SetPixelColor(x, y, GetPixelColor(sx, sy, false), false);
                tmp.AlphaSet(x, y, AlphaGet(sx, sy));
            }
        }
    }
    Transfer(tmp);
    return true;
}

bool CPixImage::CircleTransform(int type, int32_t rmax, float Koeff)
{
    if (!m_pDib || !std::isfinite(Koeff))
        return false;
    CPixImage tmp(*this, m_pSelection != nullptr, true, true);
    if (!tmp.IsValid())
        return false;
    pixproc::WorkArea area = pixproc::AreaOf(*this);
    int32_t xmid = static_cast<int32_t>(tmp.GetWidth() / 2);
    int32_t ymid = static_cast<int32_t>(tmp.GetHeight() / 2);
    // The default radius reaches from the picture's centre to the area's lowest corner: a whole
    // 200 x 100 picture gives sqrt(100² + 50²), cut to 111.
    if (rmax == 0) {
        double dx = xmid - area.xmin, dy = ymid - area.ymin;
        rmax = static_cast<int32_t>(sqrt(dx * dx + dy * dy));
    }
    if (Koeff == 0.0f)
        Koeff = 1.0f;
    bool indexed = GetNumColors() != 0;
    const double xmaxEdge = area.xmax, ymaxEdge = area.ymax;

    for (int32_t y = area.ymin; y < area.ymax; y++) {
        SetProgress(pixproc::Percent(y - area.ymin, area.ymax - area.ymin));
        if (GetEscape())
            break;
        for (int32_t x = area.xmin; x < area.xmax; x++) {
            if (!SelectionIsInside(x, y))
                continue;
            double nx = xmid - x, ny = ymid - y;
            double r = sqrt(nx * nx + ny * ny);
            int32_t sx = -1, sy = -1;
            // Passing this test implies rmax > 0, so the divisions by rmax below cannot hit zero.
            // Pixels beyond the radius keep the source (-1, -1), outside the picture.
            if (r < rmax) {
                double angle = atan2(ny, nx);
                switch (type) {
                case 0:
                    // Reads nearer the centre, which magnifies the middle: with rmax 100, r = 50
                    // reads from 25.
                    r = r * r / rmax;
                    break;
                case 1:
                    // Reads farther out, which shrinks the middle: with rmax 100, r = 25 reads
                    // from 50.
                    r = sqrt(r * rmax);
                    break;
                case 2:
                    // The turn grows with the distance: Koeff 50 gives 2 radians at r = 100.
                    angle += r / Koeff;
                    break;
                default:
                    break;
                }
                if (type >= 0 && type <= 2) {
                    // (nx, ny) points from the pixel to the centre, so the
                    // pixel lies at centre minus the turned vector in both
                    // directions; adding it in x would mirror the circle.
                    sx = xmid - TruncClamp(r * cos(angle));
                    sy = ymid - TruncClamp(r * sin(angle));
                } else if (type == 3) {
                    // Angle picks the column and radius the row. fabs folds negative angles onto
                    // positive ones, so an angle of a quarter turn either way reads column 100
                    // when xmaxEdge is 400.
                    sx = TruncClamp(fabs(angle * xmaxEdge / 6.2831852));
                    sy = TruncClamp(fabs(r * ymaxEdge / rmax));
                } else {
                    // Within each band of 32 columns the source advances two columns per pixel: x
                    // = 32 reads 16 and x = 40 reads 32.
                    sx = x + (x % 32) - 16;
                    sy = y;
                }
            }
            if (indexed)
                tmp.SetPixelIndex(x, y, GetPixelIndex(sx, sy));
            else
                tmp.SetPixelColor(x, y, GetPixelColor(sx, sy, false), false);
            tmp.AlphaSet(x, y, AlphaGet(sx, sy));
        }
    }
    Transfer(tmp);
    return true;
}
