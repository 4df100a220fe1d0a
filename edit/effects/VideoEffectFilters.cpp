// The one-input effects.
#include <cmath>

#include "edit/effects/EffectPixels.h"

namespace vfx {
namespace {

bool NotYet(const std::vector<CEffectProperty>&, double, const CVideoFrameRef&, const CVideoFrameRef&)
{
    return false;
}

} // namespace

EffectFn EffectAt(size_t index)
{
    static const EffectFn kFns[] = {
        NotYet, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet,
        NotYet, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet, NotYet,
    };
    // The table holds 16 entries, so index 16 and above gets NotYet instead of a null pointer, and
    // ApplyVideoEffect can call whatever comes back without a test.
    return index < sizeof(kFns) / sizeof(kFns[0]) ? kFns[index] : NotYet;
}

} // namespace vfx
