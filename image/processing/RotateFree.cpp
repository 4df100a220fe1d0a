// Free rotation: nearest pixel on a canvas that grows to hold the turned
// picture (Rotate), or any interpolation with a chosen overflow rule
// (Rotate2). Angles are degrees, positive turning clockwise on screen.
#include "image/PixImage.h"
#include "image/processing/PixRect2.h"

#include <cmath>

// Walks the canvas and turns each point back into the source, so no holes appear as they would if
// source pixels were thrown forward. It copies single pixels without blending. A cancel still
// hands over the partly filled canvas and returns true.
bool CPixImage::Rotate(float angle, CPixImage* iDst)
{
    if (!m_pDib || !std::isfinite(angle))
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    // acos(0.0) / 90 is one degree in radians. The minus sign makes positive angles turn
    // clockwise.
    double ang = -angle * acos(0.0) / 90.0;
    double cosA = cos(ang), sinA = sin(ang);

    const double cx[4] = {0, static_cast<double>(W), 0, static_cast<double>(W - 1)};
    const double cy[4] = {0, 0, static_cast<double>(H), static_cast<double>(H)};
    int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; i++) {
        int64_t px = static_cast<int64_t>(floor(cx[i] * cosA - cy[i] * sinA));
        int64_t py = static_cast<int64_t>(floor(cx[i] * sinA + cy[i] * cosA));
        if (i == 0 || px < minX) minX = px;
        if (i == 0 || px > maxX) maxX = px;
        if (i == 0 || py < minY) minY = py;
        if (i == 0 || py > maxY) maxY = py;
    }
    // The canvas is the span of the turned corners plus 2: a 4 x 3 picture at angle 0 gets 6 x 5.
    // The size stays in 64 bits until it has been checked against the 32-bit limit.
    int64_t newW = maxX + 2 - minX, newH = maxY + 2 - minY;

    CPixImage imgDest;
    imgDest.CopyInfo(*this);
    if (newW > 0x7FFFFFFF || newH > 0x7FFFFFFF ||
        !imgDest.Create(static_cast<uint32_t>(newW), static_cast<uint32_t>(newH), GetBpp(), GetType()))
        return false;
    imgDest.SetPalette(GetPalette(), 256);
    if (m_pAlpha) {
        if (!imgDest.AlphaCreate())
            return false;
        // Rows that a cancel leaves unvisited keep alpha 0.
        imgDest.AlphaSet(static_cast<BYTE>(0));
    }

    bool indexed = GetNumColors() != 0;
    for (int64_t y = minY; y <= maxY + 2; y++) {
        SetProgress(static_cast<int32_t>(100 * (y - minY) / newH));
        if (GetEscape())
            break;
        int32_t dy = static_cast<int32_t>(y - minY);
        for (int64_t x = minX; x <= maxX + 2; x++) {
            int32_t dx = static_cast<int32_t>(x - minX);
            // The inverse rotation. x and y count from the turned picture's own origin and can be
            // negative; only dx and dy are canvas positions.
            int32_t oldX = static_cast<int32_t>(x * cosA + y * sinA - 0.5);
            int32_t oldY = static_cast<int32_t>(y * cosA - x * sinA - 0.5);
            // Source and canvas share a palette, so the index is copied and no colour has to be
            // matched.
            if (indexed)
                imgDest.SetPixelIndex(dx, dy, GetPixelIndex(oldX, oldY));
            else
                imgDest.SetPixelColor(dx, dy, GetPixelColor(oldX, oldY, false), false);
            if (m_pAlpha)
                imgDest.AlphaSet(dx, dy, AlphaGet(oldX, oldY));
        }
    }
    if (iDst)
        iDst->Transfer(imgDest);
    else
        Transfer(imgDest);
    return true;
}

// Samples like Rotate but at fractional positions, through GetPixelColorInterpolated. With
// keepOriginalSize the canvas stays W x H and the picture turns about its middle; otherwise the
// canvas fits the turned corners.
bool CPixImage::Rotate2(float angle, CPixImage* iDst, InterpolationMethod inMethod, OverflowMethod ofMethod,
                        RGBQUAD* replColor, bool optimizeRightAngles, bool keepOriginalSize)
{
    if (!m_pDib || !std::isfinite(angle))
        return false;
    int32_t W = static_cast<int32_t>(GetWidth());
    int32_t H = static_cast<int32_t>(GetHeight());
    double ang = -angle * acos(0.0) / 90.0;
    float cosA = static_cast<float>(cos(ang)), sinA = static_cast<float>(sin(ang));

    // Pixel centres lie on whole numbers, so the picture's outline runs from -0.5 to W - 0.5 and H
    // - 0.5.
    CPixPoint2 p[4] = {CPixPoint2(-0.5f, -0.5f), CPixPoint2(W - 0.5f, -0.5f), CPixPoint2(-0.5f, H - 0.5f),
                       CPixPoint2(W - 0.5f, H - 0.5f)};
    CPixPoint2 lastCorner = p[3];
    if (!keepOriginalSize) {
        for (CPixPoint2& q : p) {
            float nx = q.x * cosA - q.y * sinA;
            float ny = q.x * sinA + q.y * cosA;
            q = CPixPoint2(nx, ny);
        }
        if (optimizeRightAngles) {
            // The turned far corner reveals a right angle. For 4 x 3 at 90 degrees, (3.5, 2.5)
            // lands on (2.5, -3.5), which is (H - 0.5, 0.5 - W). Within a quarter pixel the exact
            // turns take over, and inMethod, ofMethod and replColor play no part.
            if (p[3].Distance(CPixPoint2(H - 0.5f, 0.5f - W)) < 0.25f)
                return RotateRight(iDst);
            if (p[3].Distance(CPixPoint2(0.5f - H, W - 0.5f)) < 0.25f)
                return RotateLeft(iDst);
            if (p[3].Distance(CPixPoint2(0.5f - W, 0.5f - H)) < 0.25f)
                return Rotate180(iDst);
            if (p[3].Distance(lastCorner) < 0.25f) {
                if (iDst)
                    iDst->Copy(*this);
                return true;
            }
        }
    }

    float minx = p[0].x, maxx = p[0].x, miny = p[0].y, maxy = p[0].y;
    for (const CPixPoint2& q : p) {
        if (q.x < minx) minx = q.x;
        if (q.x > maxx) maxx = q.x;
        if (q.y < miny) miny = q.y;
        if (q.y > maxy) maxy = q.y;
    }
    int32_t newWidth = static_cast<int32_t>(floorf(maxx - minx + 0.5f));
    int32_t newHeight = static_cast<int32_t>(floorf(maxy - miny + 0.5f));
    // Centres the sample grid on the turned outline when its size is not whole. An outline from
    // -0.5 to 3.9 gets 4 columns starting at 0.2, so samples 0.2 to 3.2 share its middle, 1.7.
    float ssx = ((maxx + minx) - (static_cast<float>(newWidth) - 1)) / 2.0f;
    float ssy = ((maxy + miny) - (static_cast<float>(newHeight) - 1)) / 2.0f;
    float offx = 0, offy = 0;
    if (keepOriginalSize) {
        // The corners were not turned in this case, so ssx was 0. Starting at -W / 2 and adding
        // offx = W / 2 after the rotation makes the middle the pivot; both steps are needed
        // together.
        ssx -= 0.5f * W;
        ssy -= 0.5f * H;
        offx = 0.5f * newWidth;
        offy = 0.5f * newHeight;
    }

    CPixImage imgDest;
    imgDest.CopyInfo(*this);
    if (newWidth < 1 || newHeight < 1 ||
        !imgDest.Create(static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight), GetBpp(), GetType()))
        return false;
    imgDest.SetPalette(GetPalette(), 256);
    if (m_pAlpha && !imgDest.AlphaCreate())
        return false;

    RGBQUAD rc;
    if (replColor) {
        rc = *replColor;
    } else {
        // Without a caller's colour, the replacement is white with alpha 0.
        rc.rgbRed = rc.rgbGreen = rc.rgbBlue = 255;
        rc.rgbReserved = 0;
    }

    bool direct = GetNumColors() == 0;
    float y = ssy;
    for (int32_t dy = 0; dy < newHeight; dy++, y += 1.0f) {
        SetProgress(static_cast<int32_t>(100 * static_cast<int64_t>(dy) / newHeight));
        if (GetEscape())
            break;
        BYTE* d = imgDest.GetBits(static_cast<uint32_t>(dy));
        BYTE* a = imgDest.m_pAlpha ? imgDest.AlphaGetPointer(0, dy) : nullptr;
        float x = ssx;
        for (int32_t dx = 0; dx < newWidth; dx++, x += 1.0f) {
            float origx = cosA * x + sinA * y + offx;
            float origy = cosA * y - sinA * x + offy;
            RGBQUAD c = GetPixelColorInterpolated(origx, origy, inMethod, ofMethod, &rc);
            if (direct) {
                d[0] = c.rgbBlue;
                d[1] = c.rgbGreen;
                d[2] = c.rgbRed;
                d += 3;
            } else {
                imgDest.SetPixelColor(dx, dy, c, false);
            }
            // Alpha is stored here for both kinds of picture, since the calls above write colour
            // only.
            if (a)
                a[dx] = c.rgbReserved;
        }
    }
    if (iDst)
        iDst->Transfer(imgDest);
    else
        Transfer(imgDest);
    return true;
}
