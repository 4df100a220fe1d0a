// What the effect and transition functions share: the property lookup with
// defaults, pixel access and the frame rules. Internal to edit/effects.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "edit/effects/FrameBuffer.h"
#include "edit/effects/VideoEffects.h"

namespace vfx {

typedef std::vector<CEffectProperty> Props;

const double kPi = 3.14159265358979323846;

// A count-like property as an int in lo..hi (below lo, or not a number: lo).
inline int Count(double v, int lo, int hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : static_cast<int>(v);
}

// The value of `name` among the properties (case-insensitive; the last one
// given wins), else `fallback`. Non-finite values count as not given.
double Prop(const std::vector<CEffectProperty>& props, const char* name, double fallback);

inline uint8_t* Row(const CVideoFrameRef& f, int32_t y)
{
    return f.bits + static_cast<ptrdiff_t>(y) * f.stride;
}

inline uint8_t Clamp8(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Both clamps take a value that is not a number as 0: overflowing property
// arithmetic must not reach a conversion to int.
inline uint8_t Clamp8d(double v)
{
    return static_cast<uint8_t>(!(v > 0.0) ? 0 : (v >= 255.0 ? 255 : static_cast<int>(v + 0.5)));
}

inline double Clamp01(double v)
{
    return !(v > 0.0) ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// A colour property given as 0xRRGGBB (as the filters' Color properties are).
struct Rgb {
    uint8_t r, g, b;
};
Rgb ColorProp(const std::vector<CEffectProperty>& props, const char* name, uint32_t fallback);

// A frame-sized copy owned by the caller, used when the target is also an
// input, so no effect reads pixels it has already written.
void CopyFrame(const CVideoFrameRef& from, CFrameBuffer& copy);
bool SameBits(const CVideoFrameRef& a, const CVideoFrameRef& b);

// The pixel as it is, made opaque.
inline void Opaque(const uint8_t* s, uint8_t* d)
{
    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
}

// Every pixel see-through (and black).
inline void Clear(const CVideoFrameRef& t)
{
    for (int32_t y = 0; y < t.height; ++y)
        std::memset(Row(t, y), 0, static_cast<size_t>(t.width) * 4);
}

// Luma of a BGRA pixel, 0..255 (Rec. 601 weights in 8.8 fixed point).
inline int Luma(const uint8_t* p)
{
    return (p[2] * 77 + p[1] * 150 + p[0] * 29) >> 8;
}

// Writes `colour` scaled by coverage a (0..255) with alpha a: the pixel as
// it shows over the black the engine composes on.
inline void PutPremultiplied(uint8_t* d, int b, int g, int r, int a)
{
    d[0] = static_cast<uint8_t>((b * a + 127) / 255);
    d[1] = static_cast<uint8_t>((g * a + 127) / 255);
    d[2] = static_cast<uint8_t>((r * a + 127) / 255);
    d[3] = static_cast<uint8_t>(a);
}

typedef bool (*EffectFn)(const std::vector<CEffectProperty>&, double, const CVideoFrameRef&, const CVideoFrameRef&);
typedef bool (*TransitionFn)(const std::vector<CEffectProperty>&, double, const CVideoFrameRef&,
                             const CVideoFrameRef&, const CVideoFrameRef&);

// The effects that move pixels (their own file); the table in EffectAt
// puts them in place.
bool BasicImage(const Props&, double, const CVideoFrameRef&, const CVideoFrameRef&);
bool Matrix(const Props&, double, const CVideoFrameRef&, const CVideoFrameRef&);
bool MotionBlur(const Props&, double, const CVideoFrameRef&, const CVideoFrameRef&);
bool DropShadow(const Props&, double, const CVideoFrameRef&, const CVideoFrameRef&);
bool Shadow(const Props&, double, const CVideoFrameRef&, const CVideoFrameRef&);
bool Wave(const Props&, double, const CVideoFrameRef&, const CVideoFrameRef&);

// The effects by table position (0..15) and the transitions (0..19). Each
// gets valid frames of one size, a target that is not an input, and a
// progress within 0..1.
EffectFn EffectAt(size_t index);
TransitionFn TransitionAt(size_t index);

} // namespace vfx
