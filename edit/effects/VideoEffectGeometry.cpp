// The one-input effects that move pixels: the basic image's turns and
// mirror, the matrix, motion blur, the two shadows and the wave. Output is
// premultiplied, as for the colour effects.
#include <algorithm>
#include <cmath>

#include "edit/effects/EffectPixels.h"

namespace vfx {
namespace {

// Bilinear sample at pixel-centre coordinates; outside the frame is empty.
void Sample(const CVideoFrameRef& s, double fx, double fy, uint8_t* d)
{
    fx -= 0.5, fy -= 0.5;
    if (!(fx > -1.0 && fy > -1.0 && fx < s.width && fy < s.height)) {
        d[0] = d[1] = d[2] = d[3] = 0;
        return;
    }
    const int32_t x0 = static_cast<int32_t>(std::floor(fx)), y0 = static_cast<int32_t>(std::floor(fy));
    const int wx = static_cast<int>((fx - x0) * 256.0), wy = static_cast<int>((fy - y0) * 256.0);
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < s.width && y0 + 1 < s.height) {
        const uint8_t* p = Row(s, y0) + 4 * x0;
        const uint8_t* q = p + s.stride;
        for (int c = 0; c < 3; ++c) {
            const int top = p[c] * (256 - wx) + p[4 + c] * wx, bottom = q[c] * (256 - wx) + q[4 + c] * wx;
            d[c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
        d[3] = 255;
        return;
    }
    int acc[4] = {0, 0, 0, 0};
    for (int j = 0; j < 2; ++j) {
        const int32_t yy = y0 + j;
        const int wyj = j ? wy : 256 - wy;
        if (yy < 0 || yy >= s.height || wyj == 0)
            continue;
        const uint8_t* row = Row(s, yy);
        for (int i = 0; i < 2; ++i) {
            const int32_t xx = x0 + i;
            const int wgt = (i ? wx : 256 - wx) * wyj;
            if (xx < 0 || xx >= s.width || wgt == 0)
                continue;
            acc[0] += row[4 * xx] * wgt, acc[1] += row[4 * xx + 1] * wgt, acc[2] += row[4 * xx + 2] * wgt;
            acc[3] += 255 * wgt;
        }
    }
    for (int c = 0; c < 4; ++c)
        d[c] = static_cast<uint8_t>((acc[c] + 32768) >> 16);
}

// The picture scaled nearest-pixel into the rectangle [x0, x0 + rw) x
// [y0, y0 + rh) of t; other pixels untouched.
void DrawScaled(const CVideoFrameRef& s, const CVideoFrameRef& t, int32_t x0, int32_t y0, int32_t rw, int32_t rh)
{
    if (rw <= 0 || rh <= 0)
        return;
    for (int32_t y = 0; y < rh; ++y) {
        const uint8_t* p = Row(s, static_cast<int32_t>(static_cast<int64_t>(y) * s.height / rh));
        uint8_t* d = Row(t, y0 + y) + 4 * x0;
        for (int32_t x = 0; x < rw; ++x)
            Opaque(p + 4 * static_cast<int32_t>(static_cast<int64_t>(x) * s.width / rw), d + 4 * x);
    }
}

} // namespace

// Turned by Rotation quarter turns clockwise (a quarter turn shrinks the
// picture to fit the frame), Mirror flips it left to right, then Grayscale,
// XRay (inverted grey), Invert and Opacity (0..1).
bool BasicImage(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const long turns = std::lround(std::fmod(Prop(props, "Rotation", 0.0), 4.0));
    const int rotation = static_cast<int>((turns % 4 + 4) % 4);
    const bool mirror = Prop(props, "Mirror", 0.0) != 0.0;
    const bool grey = Prop(props, "Grayscale", 0.0) != 0.0;
    const bool xray = Prop(props, "XRay", 0.0) != 0.0;
    const bool invert = Prop(props, "Invert", 0.0) != 0.0;
    const int a = Clamp8d(255.0 * Clamp01(Prop(props, "Opacity", 1.0)));
    const int32_t w = t.width, h = t.height;
    if (rotation == 0 && !mirror && a == 255) {
        // Unturned and opaque, each pixel from the same place: rows in one
        // straight pass, the choices made once, so the compiler runs several
        // pixels at a time (the grey of every rendered frame went here).
        const int flip = invert ? 255 : 0;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* p = Row(s, y);
            uint8_t* d = Row(t, y);
            if (grey || xray) {
                const int tone = (xray ? 255 : 0) ^ flip;
                // Whole pixels as words: blue in the low byte.
                const uint32_t* from = reinterpret_cast<const uint32_t*>(p);
                uint32_t* to = reinterpret_cast<uint32_t*>(d);
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t v = from[x];
                    const uint32_t l =
                        ((((v >> 16) & 0xFF) * 77 + ((v >> 8) & 0xFF) * 150 + (v & 0xFF) * 29) >> 8) ^
                        static_cast<uint32_t>(tone);
                    to[x] = 0xFF000000u | l * 0x010101u;
                }
            } else {
                for (int32_t x = 0; x < w; ++x) {
                    d[4 * x] = static_cast<uint8_t>(p[4 * x] ^ flip);
                    d[4 * x + 1] = static_cast<uint8_t>(p[4 * x + 1] ^ flip);
                    d[4 * x + 2] = static_cast<uint8_t>(p[4 * x + 2] ^ flip);
                    d[4 * x + 3] = 255;
                }
            }
        }
        return true;
    }
    const double scale = std::min(static_cast<double>(w) / h, static_cast<double>(h) / w);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < w; ++x) {
            int32_t ox = mirror ? w - 1 - x : x, sx, sy;
            if (rotation == 0) {
                sx = ox, sy = y;
            } else if (rotation == 2) {
                sx = w - 1 - ox, sy = h - 1 - y;
            } else {
                // A quarter turn: the frame's size stays, the turned picture is fitted inside it.
                const double X = (ox + 0.5 - w / 2.0) / scale, Y = (y + 0.5 - h / 2.0) / scale;
                const double fx = rotation == 1 ? Y : -Y, fy = rotation == 1 ? -X : X;
                sx = static_cast<int32_t>(std::floor(fx + w / 2.0));
                sy = static_cast<int32_t>(std::floor(fy + h / 2.0));
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                    d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = d[4 * x + 3] = 0;
                    continue;
                }
            }
            const uint8_t* p = Row(s, sy) + 4 * sx;
            int b = p[0], g = p[1], r = p[2];
            if (grey || xray) {
                const int l = Luma(p);
                b = g = r = xray ? 255 - l : l;
            }
            if (invert)
                b = 255 - b, g = 255 - g, r = 255 - r;
            if (a == 255)
                d[4 * x] = static_cast<uint8_t>(b), d[4 * x + 1] = static_cast<uint8_t>(g),
                d[4 * x + 2] = static_cast<uint8_t>(r), d[4 * x + 3] = 255;
            else
                PutPremultiplied(d + 4 * x, b, g, r, a);
        }
    }
    return true;
}

// The affine map M11 M12 / M21 M22 (identity) about the centre, moved by
// Dx, Dy pixels; FilterType 1 picks the nearest pixel instead of blending.
bool Matrix(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const double m11 = Prop(props, "M11", 1.0), m12 = Prop(props, "M12", 0.0);
    const double m21 = Prop(props, "M21", 0.0), m22 = Prop(props, "M22", 1.0);
    const double dx = Prop(props, "Dx", 0.0), dy = Prop(props, "Dy", 0.0);
    const bool nearest = Prop(props, "FilterType", 0.0) == 1.0;
    const double det = m11 * m22 - m12 * m21;
    if (!(std::fabs(det) > 1e-9)) {
        Clear(t);
        return true;
    }
    const double i11 = m22 / det, i12 = -m12 / det, i21 = -m21 / det, i22 = m11 / det;
    const double cx = t.width / 2.0, cy = t.height / 2.0;
    for (int32_t y = 0; y < t.height; ++y) {
        uint8_t* d = Row(t, y);
        const double Y = y + 0.5 - cy - dy, X0 = 0.5 - cx - dx;
        // Along a row the source point moves by a constant step.
        double sx = i11 * X0 + i12 * Y + cx, sy = i21 * X0 + i22 * Y + cy;
        for (int32_t x = 0; x < t.width; ++x, sx += i11, sy += i21) {
            if (nearest) {
                const double fx = std::floor(sx), fy = std::floor(sy);
                if (fx >= 0.0 && fy >= 0.0 && fx < t.width && fy < t.height)
                    Opaque(Row(s, static_cast<int32_t>(fy)) + 4 * static_cast<int32_t>(fx), d + 4 * x);
                else
                    d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = d[4 * x + 3] = 0;
            } else {
                Sample(s, sx, sy, d + 4 * x);
            }
        }
    }
    return true;
}

// A smear of Strength (5) pixels behind the motion towards Direction
// (degrees clockwise from up; 270, to the left); Add (1) lays the sharp
// picture over the smear.
bool MotionBlur(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const int strength = Count(Prop(props, "Strength", 5.0) + 0.5, 0, 256);
    const double angle = Prop(props, "Direction", 270.0) * kPi / 180.0;
    const bool add = Prop(props, "Add", 1.0) != 0.0;
    const int32_t w = t.width, h = t.height;
    const double ux = std::sin(angle), uy = -std::cos(angle);
    // 16-bit sums hold up to 257 samples of 255; the row is summed as whole
    // BGRA quadruples so the loops vectorise, edges repeated.
    std::vector<uint16_t> sum(static_cast<size_t>(w) * 4);
    std::vector<int32_t> ox(static_cast<size_t>(strength) + 1), oy(static_cast<size_t>(strength) + 1);
    for (int k = 0; k <= strength; ++k) {
        ox[static_cast<size_t>(k)] = static_cast<int32_t>(std::lround(k * ux));
        oy[static_cast<size_t>(k)] = static_cast<int32_t>(std::lround(k * uy));
    }
    const uint32_t n = static_cast<uint32_t>(strength) + 1;
    const uint32_t inv = (1u << 24) / n;
    for (int32_t y = 0; y < h; ++y) {
        std::fill(sum.begin(), sum.end(), static_cast<uint16_t>(0));
        for (int k = 0; k <= strength; ++k) {
            const uint8_t* row = Row(s, std::min(h - 1, std::max(0, y - oy[static_cast<size_t>(k)])));
            const int32_t shift = ox[static_cast<size_t>(k)];
            // Columns whose source x - shift lies inside the row.
            const int32_t lo = std::min(w, std::max(0, shift)), hi = std::max(lo, std::min(w, w + shift));
            uint16_t* acc = sum.data();
            for (int32_t x = 0; x < lo; ++x)
                for (int c = 0; c < 4; ++c)
                    acc[4 * x + c] = static_cast<uint16_t>(acc[4 * x + c] + row[c]);
            const uint8_t* src = row + 4 * (lo - shift);
            uint16_t* dst = acc + 4 * lo;
            for (int32_t i = 0; i < 4 * (hi - lo); ++i)
                dst[i] = static_cast<uint16_t>(dst[i] + src[i]);
            const uint8_t* last = row + 4 * (w - 1);
            for (int32_t x = hi; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    acc[4 * x + c] = static_cast<uint16_t>(acc[4 * x + c] + last[c]);
        }
        const uint8_t* p = Row(s, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < w; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t blurred = (sum[static_cast<size_t>(x) * 4 + ch] * inv + (1u << 23)) >> 24;
                d[4 * x + ch] = static_cast<uint8_t>(add ? (blurred + p[4 * x + ch] + 1) / 2 : blurred);
            }
            d[4 * x + 3] = 255;
        }
    }
    return true;
}

// The picture, made smaller by OffX, OffY (5, 5) pixels, over its shadow in
// Color (dark grey) that far away. Positive 0 casts the shadow inwards from
// the edges instead, the picture keeping its size.
bool DropShadow(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const int32_t w = t.width, h = t.height;
    const int32_t offX = static_cast<int32_t>(std::max(-static_cast<double>(w - 1), std::min(Prop(props, "OffX", 5.0),
                                                                                            static_cast<double>(w - 1))));
    const int32_t offY = static_cast<int32_t>(std::max(-static_cast<double>(h - 1), std::min(Prop(props, "OffY", 5.0),
                                                                                            static_cast<double>(h - 1))));
    const Rgb colour = ColorProp(props, "Color", 0x404040);
    if (Prop(props, "Positive", 1.0) == 0.0) {
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* p = Row(s, y);
            uint8_t* d = Row(t, y);
            const bool rowShade = offY >= 0 ? y < offY : y >= h + offY;
            for (int32_t x = 0; x < w; ++x) {
                const bool shade = rowShade || (offX >= 0 ? x < offX : x >= w + offX);
                const uint8_t* q = p + 4 * x;
                if (shade) {
                    d[4 * x] = static_cast<uint8_t>((q[0] + colour.b) / 2);
                    d[4 * x + 1] = static_cast<uint8_t>((q[1] + colour.g) / 2);
                    d[4 * x + 2] = static_cast<uint8_t>((q[2] + colour.r) / 2);
                    d[4 * x + 3] = 255;
                } else {
                    Opaque(q, d + 4 * x);
                }
            }
        }
        return true;
    }
    const int32_t x0 = offX < 0 ? -offX : 0, y0 = offY < 0 ? -offY : 0;
    const int32_t rw = w - std::abs(offX), rh = h - std::abs(offY);
    Clear(t);
    for (int32_t y = y0 + offY; y < y0 + offY + rh; ++y) {
        uint8_t* d = Row(t, y);
        for (int32_t x = x0 + offX; x < x0 + offX + rw; ++x)
            d[4 * x] = colour.b, d[4 * x + 1] = colour.g, d[4 * x + 2] = colour.r, d[4 * x + 3] = 255;
    }
    DrawScaled(s, t, x0, y0, rw, rh);
    return true;
}

// The picture, made smaller by Strength (5) pixels, with a shadow in Color
// (dark grey) fading out over that distance towards Direction (225, the
// bottom left; degrees clockwise from up).
bool Shadow(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const int32_t w = t.width, h = t.height;
    const int strength = Count(Prop(props, "Strength", 5.0) + 0.5, 0, std::min(200, static_cast<int>(std::min(w, h)) - 1));
    const double angle = Prop(props, "Direction", 225.0) * kPi / 180.0;
    const double ux = std::sin(angle), uy = -std::cos(angle);
    const Rgb colour = ColorProp(props, "Color", 0x404040);
    const int32_t ex = static_cast<int32_t>(std::lround(strength * ux)), ey = static_cast<int32_t>(std::lround(strength * uy));
    const int32_t x0 = ex < 0 ? -ex : 0, y0 = ey < 0 ? -ey : 0;
    const int32_t rw = w - std::abs(ex), rh = h - std::abs(ey);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = Row(t, y);
        const bool rowInside = y >= y0 && y < y0 + rh;
        for (int32_t x = 0; x < w; ++x) {
            if (rowInside && x >= x0 && x < x0 + rw)
                continue; // the picture covers it
            int a = 0;
            for (int k = 1; k <= strength; ++k) {
                const int32_t px = x - static_cast<int32_t>(std::lround(k * ux));
                const int32_t py = y - static_cast<int32_t>(std::lround(k * uy));
                if (px >= x0 && px < x0 + rw && py >= y0 && py < y0 + rh) {
                    a = 255 * (strength - k + 1) / strength;
                    break;
                }
            }
            PutPremultiplied(d + 4 * x, colour.b, colour.g, colour.r, a);
        }
    }
    DrawScaled(s, t, x0, y0, rw, rh);
    return true;
}

// Rows shifted sideways along a sine of Freq (3) waves down the frame,
// Strength (1) pixels high, starting Phase (0) percent into a wave; the
// slopes lit and shaded by LightStrength (100) percent; Add (0) lays the
// straight picture over it.
bool Wave(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const double freq = std::max(0.0, std::min(Prop(props, "Freq", 3.0), 10000.0));
    const double strength = std::max(-10000.0, std::min(Prop(props, "Strength", 1.0), 10000.0));
    const double phase = Prop(props, "Phase", 0.0) / 100.0;
    const double light = std::max(0.0, std::min(Prop(props, "LightStrength", 100.0), 100.0)) / 100.0;
    const bool add = Prop(props, "Add", 0.0) != 0.0;
    const int32_t w = t.width;
    for (int32_t y = 0; y < t.height; ++y) {
        const double a = 2.0 * kPi * (freq * (y + 0.5) / t.height + phase);
        const double shift = strength * std::sin(a);
        const int k = static_cast<int>((1.0 + 0.25 * light * std::cos(a)) * 256.0);
        const int32_t whole = static_cast<int32_t>(std::floor(shift));
        const int frac = static_cast<int>((shift - whole) * 256.0);
        const uint8_t* p = Row(s, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x0 = std::min(w - 1, std::max(0, x - whole - 1));
            const int32_t x1 = std::min(w - 1, std::max(0, x - whole));
            for (int c = 0; c < 3; ++c) {
                const int v = (p[4 * x0 + c] * frac + p[4 * x1 + c] * (256 - frac)) >> 8;
                const int lit = Clamp8((v * k) >> 8);
                d[4 * x + c] = static_cast<uint8_t>(add ? (lit + p[4 * x + c] + 1) / 2 : lit);
            }
            d[4 * x + 3] = 255;
        }
    }
    return true;
}

} // namespace vfx
