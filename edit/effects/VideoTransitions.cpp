// The two-input transitions: from `from` at progress 0 to `to` at 1.
#include <cmath>

#include "edit/effects/EffectPixels.h"

namespace vfx {
namespace {

bool NotYet(const std::vector<CEffectProperty>&, double, const CVideoFrameRef&, const CVideoFrameRef&,
            const CVideoFrameRef&)
{
    return false;
}

// A cross-fade; Overlap 0 fades out to black before the second input fades
// in, 1 (the default) blends the two all the way.
bool Fade(const std::vector<CEffectProperty>& props, double p, const CVideoFrameRef& a, const CVideoFrameRef& b,
          const CVideoFrameRef& t)
{
    const double overlap = Clamp01(Prop(props, "Overlap", 1.0));
    const double s = (1.0 - overlap) / 2.0;
    const int wa = static_cast<int>(Clamp01(1.0 - p / (1.0 - s)) * 256.0 + 0.5);
    const int wb = static_cast<int>(Clamp01((p - s) / (1.0 - s)) * 256.0 + 0.5);
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* pa = Row(a, y);
        const uint8_t* pb = Row(b, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < t.width * 4; x += 4) {
            d[x] = static_cast<uint8_t>((pa[x] * wa + pb[x] * wb + 128) >> 8);
            d[x + 1] = static_cast<uint8_t>((pa[x + 1] * wa + pb[x + 1] * wb + 128) >> 8);
            d[x + 2] = static_cast<uint8_t>((pa[x + 2] * wa + pb[x + 2] * wb + 128) >> 8);
            d[x + 3] = 255;
        }
    }
    return true;
}

} // namespace

TransitionFn TransitionAt(size_t index)
{
    static const TransitionFn kFns[] = {
        NotYet, NotYet, NotYet, Fade, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet,
        NotYet, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet,
    };
    return index < sizeof(kFns) / sizeof(kFns[0]) ? kFns[index] : NotYet;
}

} // namespace vfx
