/*
 * Builds one video frame or one block of sound from a timeline group. For a picture, the target
 * starts black and the tracks are laid onto it in list order, so each one sees the result of those
 * before it; nested compositions recurse with a copy of that result as their canvas. A track's
 * picture goes through its source's effects, then the track's, and reaches the target by a
 * transition, a placed rectangle or a plain copy. For sound, the buffer is zeroed first and the
 * sources that overlap the block are added into it. Times are in seconds, pixels are 32-bit.
 */
#include "edit/engine/FrameComposer.h"

#include "edit/effects/FrameBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

// Compared without regard to case but as a whole string, so a node's class id needs the braces
// too. The extern declaration in the header is what lets other files link to this const.
const char* const kCompositorClassId = "{BB44391D-6ABD-422F-9E2E-385C9DFF51FC}";

namespace {
// Works row by row because the stride may be larger than the visible width; the bytes between rows
// stay untouched.
void FillBlack(const CVideoFrameRef& frame)
{
    for (int32_t y = 0; y < frame.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(frame.bits + static_cast<ptrdiff_t>(y) * frame.stride);
        std::fill(row, row + frame.width, 0xFF000000u);
    }
}

// The size comes from dst, so src must be at least as large, and memcpy requires that the two do
// not overlap.
void CopyFrame(const CVideoFrameRef& src, const CVideoFrameRef& dst)
{
    for (int32_t y = 0; y < dst.height; ++y)
        std::memcpy(dst.bits + static_cast<ptrdiff_t>(y) * dst.stride,
                    src.bits + static_cast<ptrdiff_t>(y) * src.stride, static_cast<size_t>(dst.width) * 4);
}

// The span is half open, with both edges moved 1e-7 earlier. Of two nodes that meet at 2.0, a time
// of 1.99999995 already belongs to the second, so rounding neither shows both nor leaves a gap.
bool Covers(const CTimelineNode& node, double time)
{
    return node.start <= time + 1e-7 && time < node.stop - 1e-7;
}

// Position within the span, held to 0..1: a node from 2 to 6 gives 0.25 at time 3. An empty or
// reversed span gives 0 instead of a division by zero.
double Progress(const CTimelineNode& node, double time)
{
    double span = node.stop - node.start;
    if (span <= 0.0)
        return 0.0;
    return std::min(1.0, std::max(0.0, (time - node.start) / span));
}

bool IsCompositor(const CTimelineNode& node)
{
    return strcasecmp(node.classId.c_str(), kCompositorClassId) == 0;
}

// Property times count from the node's start, not from the timeline's. A name whose first entry
// still lies ahead is left out of the result altogether.
std::vector<CEffectProperty> PropertiesAt(const CTimelineNode& node, double time)
{
    // The value of each name in force at this moment: the latest one set at or before it.
    std::vector<CEffectProperty> result;
    double local = time - node.start;
    for (const CTimelineProperty& property : node.properties) {
        if (property.time > local + 1e-7)
            continue;
        // Names match without regard to case, and a name with several entries ends up in the
        // result once.
        bool seen = false;
        for (CEffectProperty& known : result)
            if (strcasecmp(known.name.c_str(), property.name.c_str()) == 0) {
                seen = true;
                known.value = TimelineProperty(node, property.name.c_str(), local, known.value);
            }
        if (!seen)
            result.push_back({property.name, TimelineProperty(node, property.name.c_str(), local, property.value)});
    }
    return result;
}

// Runs the effects in list order on the same frame, each taking the output of the one before, so
// the order changes the picture. Compositors are passed over here because ComposeLayers handles
// them when it places the track; transitions need two pictures and are passed over too.
void ApplyEffects(const std::vector<CTimelineNode*>& effects, double time, const CVideoFrameRef& frame)
{
    for (const CTimelineNode* effect : effects) {
        if (effect->muted || !Covers(*effect, time) || IsCompositor(*effect))
            continue;
        const CVideoEffectInfo* info = FindVideoEffect(effect->classId.c_str());
        if (info && !info->transition)
            ApplyVideoEffect(*info, PropertiesAt(*effect, time), Progress(*effect, time), frame, frame);
    }
}

const CTimelineNode* CompositorAt(const CTimelineNode& track, double time)
{
    for (const CTimelineNode* effect : track.effects)
        if (!effect->muted && IsCompositor(*effect) && Covers(*effect, time))
            return effect;
    return nullptr;
}

// Expects target to hold the picture below already, since tracks are laid over it and may leave
// parts of it visible.
void ComposeLayers(const CTimelineNode& composition, double time, IMediaProvider& media,
                   const CVideoFrameRef& target)
{
    // One buffer serves all tracks of this level and keeps the last track's pixels, so it may be
    // used only after something has been drawn into it for the current track.
    CFrameBuffer layer(target.width, target.height);
    for (const CTimelineNode* track : composition.layers) {
        if (track->muted)
            continue;
        bool hasPicture = false;
        if (track->type == kTimelineComposite) {
            // A composition is a layer of its own: its tracks stack over what lies below it.
            CopyFrame(target, layer.ref);
            ComposeLayers(*track, time, media, layer.ref);
            hasPicture = true;
        } else if (const CTimelineNode* source = TimelineSourceAt(*track, time, kSearchBounding)) {
            if (!source->muted && media.VideoFrame(source->mediaName, TimelineMediaTime(*source, time), layer.ref)) {
                ApplyEffects(source->effects, time, layer.ref);
                hasPicture = true;
            }
        }
        if (hasPicture)
            ApplyEffects(track->effects, time, layer.ref);

        // Looked up even when the track has no picture, so a transition can run to or from a blank
        // stretch.
        const CTimelineNode* transition = TimelineTransitionAt(*track, time, kSearchBounding);
        const CVideoEffectInfo* info = transition && !transition->muted
                                           ? FindVideoEffect(transition->classId.c_str())
                                           : nullptr;
        if (info && info->transition) {
            // From what lies below to this track's picture (a blank track is what lies below).
            if (!hasPicture)
                CopyFrame(target, layer.ref);
            // The transition writes into target, so the picture below has to be copied out first
            // or it would be overwritten while still being read.
            CFrameBuffer below(target.width, target.height);
            CopyFrame(target, below.ref);
            double progress = Progress(*transition, time);
            // A cut has no in-between: with start 4 and cutPoint 0.5, time 4.4 gives 0 and time
            // 4.6 gives 1.
            if (transition->cutsOnly)
                progress = time - transition->start >= transition->cutPoint ? 1.0 : 0.0;
            const CVideoFrameRef& from = transition->swapInputs ? layer.ref : below.ref;
            const CVideoFrameRef& to = transition->swapInputs ? below.ref : layer.ref;
            // When the transition cannot be drawn, it becomes a hard cut at its halfway point.
            if (!ApplyVideoTransition(*info, PropertiesAt(*transition, time), progress, from, to, target))
                CopyFrame(progress < 0.5 ? from : to, target);
        } else if (const CTimelineNode* compositor = hasPicture ? CompositorAt(*track, time) : nullptr) {
            // Reached only when no usable transition is in force, so a transition takes precedence
            // over the compositor. Pixels outside the rectangle keep the picture below.
            double local = time - compositor->start;
            int32_t x = static_cast<int32_t>(TimelineProperty(*compositor, "OffsetX", local, 0.0));
            int32_t y = static_cast<int32_t>(TimelineProperty(*compositor, "OffsetY", local, 0.0));
            int32_t width = static_cast<int32_t>(TimelineProperty(*compositor, "Width", local, target.width));
            int32_t height = static_cast<int32_t>(TimelineProperty(*compositor, "Height", local, target.height));
            // A negative size means the full target size, while zero is passed on and makes
            // PlaceFrame draw nothing.
            if (width < 0)
                width = target.width;
            if (height < 0)
                height = target.height;
            PlaceFrame(layer.ref, target, x, y, width, height);
        } else if (hasPicture) {
            CopyFrame(layer.ref, target);
        }
    }
    ApplyEffects(composition.effects, time, target);
}

// Four bytes a pixel must fit in the stride, which also rules out negative strides.
bool ValidFrame(const CVideoFrameRef& frame)
{
    return frame.bits && frame.width > 0 && frame.height > 0 && frame.stride >= frame.width * 4;
}
}  // namespace

bool ComposeVideoFrame(const CTimelineNode& group, double time, IMediaProvider& media, const CVideoFrameRef& target)
{
    if (group.type != kTimelineGroup || !group.video || !ValidFrame(target))
        return false;
    // Must come before the layers, which build on what target holds. A muted group therefore
    // yields a black frame and still counts as success.
    FillBlack(target);
    if (!group.muted)
        ComposeLayers(group, time, media, target);
    return true;
}

namespace {
// Adds to out without clearing it, which lets nested compositions sum into the same block. The
// scratch buffer can be shared through the recursion because no call below happens while its
// contents are in use.
void MixComposition(const CTimelineNode& composition, double time, int rate, int channels, size_t count,
                    IMediaProvider& media, int16_t* out, std::vector<int16_t>& scratch)
{
    double end = time + static_cast<double>(count) / rate;
    for (const CTimelineNode* track : composition.layers) {
        if (track->muted)
            continue;
        if (track->type == kTimelineComposite) {
            MixComposition(*track, time, rate, channels, count, media, out, scratch);
            continue;
        }
        for (const CTimelineNode* source : track->sources) {
            if (source->muted || source->stop <= time || source->start >= end)
                continue;
            // The samples of this block the source covers, first and past-the-last.
            double from = std::max(source->start, time);
            double to = std::min(source->stop, end);
            // Offsets count from the block's start. For a block at 10 s with 4800 sample frames at
            // 48000, a source from 10.05 to 10.075 fills frames 2400 up to 3600.
            size_t first = static_cast<size_t>(std::llround((from - time) * rate));
            size_t last = std::min(count, static_cast<size_t>(std::llround((to - time) * rate)));
            if (last <= first)
                continue;
            size_t n = last - first;
            // Cleared for each source, as the buffer still holds the previous one's samples.
            scratch.assign(n * channels, 0);
            if (media.AudioSamples(source->mediaName, TimelineMediaTime(*source, from), rate, channels, n,
                                   scratch.data()))
                MixSamples(out + first * channels, scratch.data(), n * channels);
        }
    }
}
}  // namespace

bool MixAudio(const CTimelineNode& group, double time, int rate, int channels, size_t count, IMediaProvider& media,
              int16_t* out)
{
    if (group.type != kTimelineGroup || group.video || rate <= 0 || channels <= 0 || !out)
        return false;
    // MixSamples adds to what is there, so the block has to begin as silence.
    std::fill(out, out + count * channels, int16_t(0));
    std::vector<int16_t> scratch;
    if (!group.muted)
        MixComposition(group, time, rate, channels, count, media, out, scratch);
    return true;
}

void MixSamples(int16_t* dst, const int16_t* src, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Summed in 32 bits so the addition cannot wrap: 30000 + 10000 is 40000 and is then held
        // at 32767.
        int32_t sum = int32_t(dst[i]) + int32_t(src[i]);
        dst[i] = static_cast<int16_t>(std::min<int32_t>(32767, std::max<int32_t>(-32768, sum)));
    }
}

void PlaceFrame(const CVideoFrameRef& src, const CVideoFrameRef& dst, int32_t x, int32_t y, int32_t width,
                int32_t height)
{
    if (width <= 0 || height <= 0 || !ValidFrame(src) || !ValidFrame(dst))
        return;
    // Only the visible part is walked, while source positions still count from the unclipped x and
    // y: with x at -10, the first column drawn is source column 10.
    int32_t y0 = std::max(0, y), y1 = std::min(dst.height, y + height);
    int32_t x0 = std::max(0, x), x1 = std::min(dst.width, x + width);
    if (width == src.width && height == src.height) {
        // Unscaled (every clip in a timeline of its own size): rows as they are.
        for (int32_t dy = y0; dy < y1 && x0 < x1; ++dy)
            std::memcpy(dst.bits + static_cast<ptrdiff_t>(dy) * dst.stride + static_cast<ptrdiff_t>(x0) * 4,
                        src.bits + static_cast<ptrdiff_t>(dy - y) * src.stride + static_cast<ptrdiff_t>(x0 - x) * 4,
                        static_cast<size_t>(x1 - x0) * 4);
        return;
    }
    for (int32_t dy = y0; dy < y1; ++dy) {
        // The offset is below height, so the result stays below src.height: enlarging 50 rows to
        // 100, row 99 reads row 49. The product is taken in 64 bits to keep it from overflowing.
        int32_t sy = static_cast<int32_t>(static_cast<int64_t>(dy - y) * src.height / height);
        const uint32_t* srow = reinterpret_cast<const uint32_t*>(src.bits + static_cast<ptrdiff_t>(sy) * src.stride);
        uint32_t* drow = reinterpret_cast<uint32_t*>(dst.bits + static_cast<ptrdiff_t>(dy) * dst.stride);
        for (int32_t dx = x0; dx < x1; ++dx)
            drow[dx] = srow[static_cast<int64_t>(dx - x) * src.width / width];
    }
}

// There is no upper limit here; a caller that knows the clip's length must cap the index, as
// CMediaReader::NativeFrame does.
int64_t FrameIndexAt(double time, double fps)
{
    if (fps <= 0.0 || time <= 0.0)
        return 0;
    // A hair of tolerance: 1/30 * 30 lands on frame 1, not frame 0.999.
    return static_cast<int64_t>(std::floor(time * fps + 1e-6));
}
