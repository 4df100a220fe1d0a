// The one-input effects that blur or recolour: blur, alpha, chroma, the
// single-input compositor, emboss and engrave, glow, light and the mask.
// The frames they read are opaque video (whatever their fourth byte says);
// what they write is premultiplied: a pixel an effect makes partly
// transparent is darkened by the same amount, so it shows right over the
// black the engine composes on, and its alpha says how much of a lower track
// would show through.
#include <algorithm>
#include <cmath>

#include "edit/effects/EffectPixels.h"

namespace vfx {
namespace {

// ---- blurring --------------------------------------------------------------

// One box pass of radius r along a row of n pixels of C interleaved
// channels, edges repeated. The row is first copied with r repeated pixels
// on each side into `padded`, so the sliding sum needs no edge tests.
template <int C>
void BoxLine(const uint8_t* in, uint8_t* out, int n, int r, std::vector<uint8_t>& padded)
{
    // A sum of 2r + 1 samples times the 24-bit reciprocal of 2r + 1 stays below 2^32.
    const uint32_t inv = (1u << 24) / static_cast<uint32_t>(2 * r + 1);
    padded.resize(static_cast<size_t>(n + 2 * r + 1) * C);
    uint8_t* pad = padded.data();
    for (int i = 0; i < r; ++i) {
        std::memcpy(pad + static_cast<size_t>(i) * C, in, C);
        std::memcpy(pad + static_cast<size_t>(r + n + i) * C, in + static_cast<size_t>(n - 1) * C, C);
    }
    std::memcpy(pad + static_cast<size_t>(r) * C, in, static_cast<size_t>(n) * C);
    std::memcpy(pad + static_cast<size_t>(2 * r + n) * C, in + static_cast<size_t>(n - 1) * C, C);
    uint32_t sum[C];
    for (int c = 0; c < C; ++c) {
        sum[c] = 0;
        for (int i = 0; i <= 2 * r; ++i)
            sum[c] += pad[static_cast<size_t>(i) * C + c];
    }
    const uint8_t* add = pad + static_cast<size_t>(2 * r + 1) * C;
    const uint8_t* sub = pad;
    for (int i = 0; i < n; ++i, add += C, sub += C, out += C) {
        for (int c = 0; c < C; ++c) {
            out[c] = static_cast<uint8_t>((sum[c] * inv + (1u << 23)) >> 24);
            sum[c] += static_cast<uint32_t>(add[c]) - sub[c];
        }
    }
}

// One box pass of radius r down the columns, edges repeated: a running sum
// per column, so each row costs one add and one subtract per channel.
void BoxColumns(uint8_t* plane, int32_t rowBytes, int32_t h, ptrdiff_t stride, int r, std::vector<uint8_t>& out)
{
    const uint32_t inv = (1u << 24) / static_cast<uint32_t>(2 * r + 1);
    std::vector<uint32_t> sum(static_cast<size_t>(rowBytes));
    const uint8_t* first = plane;
    for (int32_t i = 0; i < rowBytes; ++i)
        sum[static_cast<size_t>(i)] = static_cast<uint32_t>(r + 1) * first[i];
    for (int k = 1; k <= r; ++k) {
        const uint8_t* row = plane + std::min(k, h - 1) * stride;
        for (int32_t i = 0; i < rowBytes; ++i)
            sum[static_cast<size_t>(i)] += row[i];
    }
    out.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* o = &out[static_cast<size_t>(y) * static_cast<size_t>(rowBytes)];
        const uint8_t* add = plane + std::min(y + r + 1, h - 1) * stride;
        const uint8_t* sub = plane + std::max(y - r, 0) * stride;
        for (int32_t i = 0; i < rowBytes; ++i) {
            o[i] = static_cast<uint8_t>((sum[static_cast<size_t>(i)] * inv + (1u << 23)) >> 24);
            sum[static_cast<size_t>(i)] += static_cast<uint32_t>(add[i]) - sub[i];
        }
    }
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(plane + y * stride, &out[static_cast<size_t>(y) * static_cast<size_t>(rowBytes)],
                    static_cast<size_t>(rowBytes));
}

// Two box passes each way (close to a Gaussian) over a w x h plane of C
// channels with rows `stride` bytes apart, in place.
template <int C>
void BoxBlur(uint8_t* plane, int32_t w, int32_t h, ptrdiff_t stride, int r)
{
    if (r <= 0)
        return;
    std::vector<uint8_t> line(static_cast<size_t>(w) * C), scratch, padded;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = plane + y * stride;
            BoxLine<C>(row, line.data(), w, r, padded);
            std::memcpy(row, line.data(), static_cast<size_t>(w) * C);
        }
        BoxColumns(plane, w * C, h, stride, r, scratch);
    }
}

// How much of a box-blurred edge of an opaque run of n pixels stays at each
// position when the outside is empty (0..1), for the same two passes.
std::vector<double> EdgeProfile(int n, int r)
{
    std::vector<double> v(static_cast<size_t>(n), 1.0), next(static_cast<size_t>(n));
    for (int pass = 0; pass < 2 && r > 0; ++pass) {
        for (int i = 0; i < n; ++i) {
            double sum = 0.0;
            for (int k = -r; k <= r; ++k) {
                int j = i + k;
                if (j >= 0 && j < n)
                    sum += v[static_cast<size_t>(j)];
            }
            next[static_cast<size_t>(i)] = sum / (2 * r + 1);
        }
        v.swap(next);
    }
    return v;
}

// PixelRadius (2) of blur; MakeShadow draws instead the soft grey shadow the
// frame would cast, ShadowOpacity (0.75) dark.
bool Blur(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const int r = Count(Prop(props, "PixelRadius", 2.0) + 0.5, 0, 100);
    if (Prop(props, "MakeShadow", 0.0) != 0.0) {
        const double opacity = Clamp01(Prop(props, "ShadowOpacity", 0.75));
        std::vector<double> px = EdgeProfile(t.width, r), py = EdgeProfile(t.height, r);
        for (int32_t y = 0; y < t.height; ++y) {
            uint8_t* d = Row(t, y);
            for (int32_t x = 0; x < t.width; ++x) {
                d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = 0;
                d[4 * x + 3] = Clamp8d(255.0 * opacity * px[static_cast<size_t>(x)] * py[static_cast<size_t>(y)]);
            }
        }
        return true;
    }
    for (int32_t y = 0; y < t.height; ++y) {
        std::memcpy(Row(t, y), Row(s, y), static_cast<size_t>(t.width) * 4);
        for (int32_t x = 0; x < t.width; ++x)
            Row(t, y)[4 * x + 3] = 255;
    }
    BoxBlur<4>(t.bits, t.width, t.height, t.stride, std::min(r, static_cast<int>(std::max(t.width, t.height))));
    return true;
}

// ---- colour ----------------------------------------------------------------

// Opacity (100) to FinishOpacity (0), in percent: the same everywhere
// (Style 0), along the line from StartX/Y to FinishX/Y (1, percent of the
// frame; left to right when the two points meet), from the centre out (2)
// or from the centre to the edges of the frame's rectangle (3).
bool Alpha(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const double from = Clamp01(Prop(props, "Opacity", 100.0) / 100.0);
    const double to = Clamp01(Prop(props, "FinishOpacity", 0.0) / 100.0);
    const int style = Count(Prop(props, "Style", 0.0), 0, 3);
    double sx = Prop(props, "StartX", 0.0) / 100.0, sy = Prop(props, "StartY", 0.0) / 100.0;
    double fx = Prop(props, "FinishX", 0.0) / 100.0, fy = Prop(props, "FinishY", 0.0) / 100.0;
    if (sx == fx && sy == fy)
        sx = 0.0, sy = 0.5, fx = 1.0, fy = 0.5;
    const double lx = fx - sx, ly = fy - sy, len2 = lx * lx + ly * ly;
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* p = Row(s, y);
        uint8_t* d = Row(t, y);
        const double v = (y + 0.5) / t.height;
        for (int32_t x = 0; x < t.width; ++x) {
            const double u = (x + 0.5) / t.width;
            double k = 0.0;
            if (style == 1)
                k = Clamp01(((u - sx) * lx + (v - sy) * ly) / len2);
            else if (style == 2)
                k = Clamp01(std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) / std::sqrt(0.5));
            else if (style == 3)
                k = std::max(std::fabs(2.0 * u - 1.0), std::fabs(2.0 * v - 1.0));
            const int a = Clamp8d(255.0 * (from + (to - from) * k));
            PutPremultiplied(d + 4 * x, p[4 * x], p[4 * x + 1], p[4 * x + 2], a);
        }
    }
    return true;
}

// Alpha (0..1) for the whole frame when given, else AlphaRamp (1) of the
// frame's own full opacity.
bool AlphaSetter(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const double alpha = Prop(props, "Alpha", -1.0);
    const int a = Clamp8d(255.0 * Clamp01(alpha >= 0.0 ? alpha : Prop(props, "AlphaRamp", 1.0)));
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* p = Row(s, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < t.width; ++x)
            PutPremultiplied(d + 4 * x, p[4 * x], p[4 * x + 1], p[4 * x + 2], a);
    }
    return true;
}

// Pixels near Color (0xRRGGBB) become see-through; video is never exact, so
// each channel may be a little off.
bool Chroma(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const Rgb key = ColorProp(props, "Color", 0);
    const int tolerance = 12;
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* p = Row(s, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < t.width; ++x) {
            const uint8_t* q = p + 4 * x;
            if (std::abs(q[2] - key.r) <= tolerance && std::abs(q[1] - key.g) <= tolerance &&
                std::abs(q[0] - key.b) <= tolerance)
                d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = d[4 * x + 3] = 0;
            else
                Opaque(q, d + 4 * x);
        }
    }
    return true;
}

// With a single input the compositing Function (4, A over B) leaves the
// frame as it is, except the functions that keep only what lies inside the
// missing second input, or only that input: they leave nothing.
bool Compositor(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const int function = Count(Prop(props, "Function", 4.0), 0, 100);
    const bool empty = function == 0 || function == 5 || function == 7 || function == 20 || function == 22 ||
                       function == 23;
    if (empty) {
        Clear(t);
        return true;
    }
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* p = Row(s, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < t.width; ++x)
            Opaque(p + 4 * x, d + 4 * x);
    }
    return true;
}

// A grey relief lit from the top left (Emboss) or from the bottom right
// (Engrave); Bias (0.7) brightens it, mid-grey at the default.
bool Relief(const Props& props, const CVideoFrameRef& s, const CVideoFrameRef& t, int sign)
{
    const int bias = static_cast<int>((Prop(props, "Bias", 0.7) - 0.7) * 255.0);
    const int32_t w = t.width, h = t.height;
    std::vector<int16_t> luma(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = Row(s, y);
        int16_t* l = &luma[static_cast<size_t>(y) * static_cast<size_t>(w)];
        for (int32_t x = 0; x < w; ++x)
            l[x] = static_cast<int16_t>(Luma(p + 4 * x));
    }
    for (int32_t y = 0; y < h; ++y) {
        const int16_t* up = &luma[static_cast<size_t>(std::max(0, y - 1)) * static_cast<size_t>(w)];
        const int16_t* down = &luma[static_cast<size_t>(std::min(h - 1, y + 1)) * static_cast<size_t>(w)];
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < w; ++x) {
            const int diff = up[x > 0 ? x - 1 : 0] - down[x + 1 < w ? x + 1 : w - 1];
            const uint8_t g = Clamp8(128 + sign * 2 * diff + bias);
            d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = g;
            d[4 * x + 3] = 255;
        }
    }
    return true;
}

bool Emboss(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    return Relief(props, s, t, 1);
}

bool Engrave(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    return Relief(props, s, t, -1);
}

// The bright parts shine in Color (white) over Strength (5) pixels around them.
bool Glow(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const Rgb colour = ColorProp(props, "Color", 0xFFFFFF);
    const int r = Count(Prop(props, "Strength", 5.0) + 0.5, 0, 255);
    const int32_t w = t.width, h = t.height;
    std::vector<uint8_t> bright(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = Row(s, y);
        for (int32_t x = 0; x < w; ++x) {
            // Only what is clearly bright shines, so a light background does not.
            const int l = Luma(p + 4 * x);
            bright[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(l > 160 ? (l - 160) * 255 / 95 : 0);
        }
    }
    BoxBlur<1>(bright.data(), w, h, w, std::min(r, static_cast<int>(std::max(w, h))));
    const int gain = r > 0 ? 320 : 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = Row(s, y);
        const uint8_t* g = &bright[static_cast<size_t>(y) * static_cast<size_t>(w)];
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < w; ++x) {
            const int k = g[x] * gain; // 0..255*320
            d[4 * x] = Clamp8(p[4 * x] + colour.b * k / (255 * 256));
            d[4 * x + 1] = Clamp8(p[4 * x + 1] + colour.g * k / (255 * 256));
            d[4 * x + 2] = Clamp8(p[4 * x + 2] + colour.r * k / (255 * 256));
            d[4 * x + 3] = 255;
        }
    }
    return true;
}

// A spot of light at X, Y (percent of the frame; the centre) of Strength
// (100) percent, fading to the Ambient (30) percent at the far corners.
bool Light(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const double lx = Prop(props, "X", 50.0) / 100.0 * t.width, ly = Prop(props, "Y", 50.0) / 100.0 * t.height;
    const double strength = std::max(0.0, std::min(Prop(props, "Strength", 100.0), 1000.0)) / 100.0;
    const double ambient = std::max(0.0, std::min(Prop(props, "Ambient", 30.0), 1000.0)) / 100.0;
    const double reach = std::sqrt(static_cast<double>(t.width) * t.width + static_cast<double>(t.height) * t.height);
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* p = Row(s, y);
        uint8_t* d = Row(t, y);
        const float dy = static_cast<float>(y + 0.5 - ly), dy2 = dy * dy;
        const float fall = static_cast<float>(1.5 / reach), amb = static_cast<float>(ambient * 256.0);
        const float str = static_cast<float>(strength * 256.0);
        for (int32_t x = 0; x < t.width; ++x) {
            const float dx = static_cast<float>(x + 0.5 - lx);
            const int k = static_cast<int>(amb + str * std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy2) * fall));
            d[4 * x] = Clamp8((p[4 * x] * k) >> 8);
            d[4 * x + 1] = Clamp8((p[4 * x + 1] * k) >> 8);
            d[4 * x + 2] = Clamp8((p[4 * x + 2] * k) >> 8);
            d[4 * x + 3] = 255;
        }
    }
    return true;
}

// The dark (see-through) parts of the picture become a mask in Color
// (black), the bright parts see-through.
bool MaskFilter(const Props& props, double, const CVideoFrameRef& s, const CVideoFrameRef& t)
{
    const Rgb colour = ColorProp(props, "Color", 0);
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* p = Row(s, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < t.width; ++x)
            PutPremultiplied(d + 4 * x, colour.b, colour.g, colour.r, 255 - Luma(p + 4 * x));
    }
    return true;
}

} // namespace

EffectFn EffectAt(size_t index)
{
    static const EffectFn kFns[] = {
        Alpha, BasicImage, Blur, Chroma, Compositor, DropShadow, Emboss, Engrave,
        Glow, Light, MaskFilter, Matrix, MotionBlur, Shadow, Wave, AlphaSetter,
    };
    static_assert(sizeof(kFns) / sizeof(kFns[0]) == 16, "one function per effect");
    return kFns[index < 16 ? index : 0];
}

} // namespace vfx
