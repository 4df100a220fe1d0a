// Colour-space conversions. HSL travels in an RGBQUAD as hue in red,
// saturation in green and lightness in blue, each 0..255; YUV, YIQ and XYZ
// as their first, second and third component in red, green and blue.
#include "image/PixImage.h"
#include "image/processing/ProcessingUtil.h"

namespace {

const int32_t HSLMAX = 255;
const int32_t RGBMAX = 255;

// Written as a negated test so that NaN also ends up as 0 and never reaches the cast.
inline BYTE Comp(float v)
{
    // Conversion toward zero after clamping, so -0.7 gives 0 and 255.9 255.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<BYTE>(v);
}

inline RGBQUAD Triple(float red, float green, float blue)
{
    RGBQUAD q;
    q.rgbRed = Comp(red);
    q.rgbGreen = Comp(green);
    q.rgbBlue = Comp(blue);
    q.rgbReserved = 0;
    return q;
}

}  // namespace

// Works in integers, with hue on a circle of 255 steps rather than 360 degrees. HSLtoRGB expects
// the same scale.
RGBQUAD CPixImage::RGBtoHSL(RGBQUAD lRGBColor)
{
    int32_t R = lRGBColor.rgbRed, G = lRGBColor.rgbGreen, B = lRGBColor.rgbBlue;
    int32_t cMax = R > G ? (R > B ? R : B) : (G > B ? G : B);
    int32_t cMin = R < G ? (R < B ? R : B) : (G < B ? G : B);
    int32_t L = ((cMax + cMin) * HSLMAX + RGBMAX) / (2 * RGBMAX);
    int32_t H, S;
    // Greys must leave here: the range is a divisor below, and for black or white so is one of the
    // saturation denominators, which would then be zero.
    if (cMax == cMin) {
        S = 0;
        H = 2 * HSLMAX / 3;  // hue undefined for greys
    } else {
        // The range is compared with the widest one possible at this lightness: the distance from
        // black in the dark half, from white in the light half. Half the divisor is added to round
        // to nearest.
        if (L <= HSLMAX / 2)
            S = ((cMax - cMin) * HSLMAX + (cMax + cMin) / 2) / (cMax + cMin);
        else
            S = ((cMax - cMin) * HSLMAX + (2 * RGBMAX - cMax - cMin) / 2) / (2 * RGBMAX - cMax - cMin);
        int32_t span = cMax - cMin;
        // Each value tells how far a channel lies below the largest, from 0 to 42, a sixth of the
        // circle. For (200, 150, 100), Gd is 21 and Bd is 42, so the hue is 21, about 30 degrees.
        int32_t Rd = ((cMax - R) * (HSLMAX / 6) + span / 2) / span;
        int32_t Gd = ((cMax - G) * (HSLMAX / 6) + span / 2) / span;
        int32_t Bd = ((cMax - B) * (HSLMAX / 6) + span / 2) / span;
        if (R == cMax)
            H = Bd - Gd;
        else if (G == cMax)
            H = HSLMAX / 3 + Rd - Bd;
        else
            H = 2 * HSLMAX / 3 + Gd - Rd;
        // With red largest and blue above green the difference is negative: (200, 100, 150) gives
        // -21, which wraps to 234.
        if (H < 0)
            H += HSLMAX;
        if (H > HSLMAX)
            H -= HSLMAX;
    }
    RGBQUAD hsl;
    hsl.rgbRed = static_cast<BYTE>(H);
    hsl.rgbGreen = static_cast<BYTE>(S > 255 ? 255 : S);
    hsl.rgbBlue = static_cast<BYTE>(L > 255 ? 255 : L);
    hsl.rgbReserved = 0;
    return hsl;
}

// Reads one channel off a curve over the hue circle: up from n1 to n2 by 60 degrees, level to 180,
// down to n1 by 240. A single wrap is enough, as HSLtoRGB passes -120 to 480.
float CPixImage::HueToRGB(float n1, float n2, float hue)
{
    if (hue > 360)
        hue -= 360;
    if (hue < 0)
        hue += 360;
    if (hue < 60)
        return n1 + (n2 - n1) * hue / 60;
    if (hue < 180)
        return n2;
    if (hue < 240)
        return n1 + (n2 - n1) * (240 - hue) / 60;
    return n1;
}

RGBQUAD CPixImage::HSLtoRGB(RGBQUAD lHSLColor)
{
    float h = lHSLColor.rgbRed * 360.0f / 255.0f;
    float s = lHSLColor.rgbGreen / 255.0f;
    float l = lHSLColor.rgbBlue / 255.0f;
    // m2 is the largest channel and m1 the smallest; lightness lies midway between them.
    float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
    float m1 = 2 * l - m2;
    RGBQUAD rgb;
    if (s == 0) {
        rgb.rgbRed = rgb.rgbGreen = rgb.rgbBlue = static_cast<BYTE>(l * 255.0f);
    } else {
        // The three channels share one curve, read a third of the circle apart.
        rgb.rgbRed = Comp(HueToRGB(m1, m2, h + 120) * 255.0f);
        rgb.rgbGreen = Comp(HueToRGB(m1, m2, h) * 255.0f);
        rgb.rgbBlue = Comp(HueToRGB(m1, m2, h - 120) * 255.0f);
    }
    rgb.rgbReserved = 0;
    return rgb;
}

RGBQUAD CPixImage::HSLtoRGB(COLORREF cHSLColor) { return HSLtoRGB(RGBtoRGBQUAD(cHSLColor)); }

RGBQUAD CPixImage::RGBtoYUV(RGBQUAD c)
{
    float R = c.rgbRed, G = c.rgbGreen, B = c.rgbBlue;
    float Y = 0.299f * R + 0.587f * G + 0.114f * B;
    // The differences are signed, so they are centred on 128 to fit a byte; a grey gives about 128
    // in both.
    float U = (B - Y) * 0.565f + 128;
    float V = (R - Y) * 0.713f + 128;
    return Triple(Y, U, V);
}

RGBQUAD CPixImage::YUVtoRGB(RGBQUAD c)
{
    float Y = c.rgbRed, U = c.rgbGreen - 128.0f, V = c.rgbBlue - 128.0f;
    return Triple(Y + 1.403f * V, Y - 0.344f * U - 0.714f * V, Y + 1.770f * U);
}

RGBQUAD CPixImage::RGBtoYIQ(RGBQUAD c)
{
    float R = c.rgbRed, G = c.rgbGreen, B = c.rgbBlue;
    float Y = 0.2992f * R + 0.5868f * G + 0.114f * B;
    // Strong colours can leave the byte range and are clamped, so they do not come back exactly:
    // pure red gives about 280, stored as 255.
    float I = 0.596f * R - 0.2742f * G - 0.3219f * B + 128;
    float Q = 0.2109f * R - 0.5229f * G + 0.312f * B + 128;
    return Triple(Y, I, Q);
}

RGBQUAD CPixImage::YIQtoRGB(RGBQUAD c)
{
    float Y = c.rgbRed, I = c.rgbGreen - 128.0f, Q = c.rgbBlue - 128.0f;
    return Triple(Y + 0.956f * I + 0.621f * Q, Y - 0.273f * I - 0.647f * Q, Y - 1.104f * I + 1.701f * Q);
}

RGBQUAD CPixImage::RGBtoXYZ(RGBQUAD c)
{
    float R = c.rgbRed, G = c.rgbGreen, B = c.rgbBlue;
    float X = 0.412453f * R + 0.35758f * G + 0.180423f * B;
    float Y = 0.212671f * R + 0.71516f * G + 0.072169f * B;
    // The factor scales Z so that white comes to about 255 instead of 278; XYZtoRGB multiplies by
    // its reciprocal.
    float Z = (0.019334f * R + 0.119193f * G + 0.950227f * B) * 0.918483657f;
    return Triple(X, Y, Z);
}

RGBQUAD CPixImage::XYZtoRGB(RGBQUAD c)
{
    float X = c.rgbRed, Y = c.rgbGreen, Z = c.rgbBlue * 1.088751f;
    return Triple(3.240479f * X - 1.53715f * Y - 0.498535f * Z, -0.969256f * X + 1.875992f * Y + 0.041556f * Z,
                  0.055648f * X - 0.204043f * Y + 1.057311f * Z);
}
