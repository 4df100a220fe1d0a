// The video effects and transitions the editing engine applies to frames,
// by the ProgIDs and class ids under which the editor knows them: pixel
// arithmetic over 32-bit BGRA frames, portable, so every effect is tested and
// timed natively. The Windows side registers the same table in the editing
// services' two filter categories where the system has no such filters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A frame in the image library's layout: 32-bit BGRA, top-down rows, `stride`
// bytes from one row to the next (at least width * 4). The caller owns bits.
struct CVideoFrameRef {
    uint8_t* bits;
    int32_t width;
    int32_t height;
    int32_t stride;
};

// One property as the property setter passes it; names are compared without
// regard to case, and a property not given takes its documented default.
struct CEffectProperty {
    std::string name;
    double value;
};

// One entry of the table: the ProgID, its class id as "{XXXXXXXX-...}" and
// whether it takes two inputs (a transition) or one (an effect).
struct CVideoEffectInfo {
    const char* progId;
    const char* classId;
    bool transition;
};

// The entry for a ProgID or a class id (either compared without regard to
// case; a class id with or without its braces), or null when neither is ours.
const CVideoEffectInfo* FindVideoEffect(const char* progIdOrClassId);

// Applies a one-input effect to `source`, writing `target` (same width and
// height; it may be the source frame itself). `progress` is 0..1 across the
// effect's span. False, with target untouched, for a transition's entry, a
// missing or malformed frame, frames of different sizes or a progress
// outside 0..1.
bool ApplyVideoEffect(const CVideoEffectInfo&, const std::vector<CEffectProperty>&, double progress,
                      const CVideoFrameRef& source, const CVideoFrameRef& target);

// Applies a transition from `from` (all of it at progress 0) to `to` (all of
// it at progress 1), writing `target`; the three frames have one size and
// target may be either input. False as for ApplyVideoEffect, and for an
// effect's entry.
bool ApplyVideoTransition(const CVideoEffectInfo&, const std::vector<CEffectProperty>&, double progress,
                          const CVideoFrameRef& from, const CVideoFrameRef& to, const CVideoFrameRef& target);

// The table in its fixed order: the 16 effects, then the 20 transitions.
size_t VideoEffectCount();
const CVideoEffectInfo& VideoEffectAt(size_t index);

// The name the filter categories show for an entry ("Barn", "SMPTE Wipe").
const char* VideoEffectFriendlyName(const CVideoEffectInfo&);
