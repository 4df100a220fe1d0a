// Composes the picture and mixes the sound of a timeline group at a moment: the sources in force on each
// track (later tracks above earlier ones), each source's and track's effects over their spans, a track's
// transition from what lies below to the track's own picture, the picture-in-picture compositor placing a
// track's picture into a rectangle over the picture below, and the sound of every audio track added together.
// Portable; the media themselves come through IMediaProvider.
#pragma once

#include "edit/effects/VideoEffects.h"
#include "edit/engine/TimelineModel.h"

#include <cstddef>
#include <cstdint>
#include <string>

class IMediaProvider {
public:
    virtual ~IMediaProvider() = default;
    // Draws the picture `media` shows at `mediaTime` seconds, scaled to the target's size. A still picture
    // shows at every time. False when the medium has no picture there.
    virtual bool VideoFrame(const std::wstring& media, double mediaTime, const CVideoFrameRef& target) = 0;
    // Writes `count` sample frames of the medium's sound from `mediaTime` seconds on as interleaved 16-bit
    // samples of `channels` at `rate`; samples past its end are silence. False when it has no sound.
    virtual bool AudioSamples(const std::wstring& media, double mediaTime, int rate, int channels, size_t count,
                              int16_t* out) = 0;
};

// The class id of the compositor that places a track's picture into a rectangle of the picture below.
extern const char* const kCompositorClassId;

// Draws the group's picture at `time` into target (opaque black where nothing is). False when the group is no
// video group or the target is malformed.
bool ComposeVideoFrame(const CTimelineNode& group, double time, IMediaProvider& media, const CVideoFrameRef& target);

// Mixes the group's sound for `count` sample frames from `time` on into out (interleaved 16-bit, `channels` at
// `rate`), silence where nothing sounds. False when the group is a video group or the arguments are bad.
bool MixAudio(const CTimelineNode& group, double time, int rate, int channels, size_t count, IMediaProvider& media,
              int16_t* out);

// Adds `count` samples of src into dst, clipping at the limits of 16 bits.
void MixSamples(int16_t* dst, const int16_t* src, size_t count);

// Draws src scaled (nearest pixel) into the rectangle (x, y, width, height) of dst, clipped to dst.
void PlaceFrame(const CVideoFrameRef& src, const CVideoFrameRef& dst, int32_t x, int32_t y, int32_t width,
                int32_t height);

// The index of the frame shown at `time` at `fps` frames a second (a frame shows from its own start on).
int64_t FrameIndexAt(double time, double fps);
