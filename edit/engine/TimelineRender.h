// Renders the groups of a timeline over a range into an AVI file: the video group's composed frames
// (uncompressed 24-bit or Motion-JPEG) and the audio group's mixed sound (16-bit PCM), interleaved a frame's
// worth at a time, with the index. The file is whole or absent: a failed or cancelled render removes it.
// Portable; the media come through IMediaProvider.
#pragma once

#include "edit/engine/FrameComposer.h"

#include <cstdint>
#include <functional>
#include <string>

struct CRenderSettings {
    double start = 0.0;
    double stop = 0.0;          // seconds of the timeline; stop > start
    double fps = 15.0;          // frames a second of the output
    int32_t width = 320;
    int32_t height = 240;
    bool motionJpeg = false;    // else uncompressed rows
    int jpegQuality = 85;
    int sampleRate = 44100;
    int channels = 2;
};

// Progress 0..1 after each frame; returning false cancels the render.
using RenderProgress = std::function<bool(double)>;

// The number of frames a range holds at a rate (a last partial frame counts).
int64_t RenderFrameCount(double start, double stop, double fps);

// Writes `path` (in the system's narrow encoding). `videoGroup` or `audioGroup` may be null (no such stream),
// not both. False with a reason in `error` when nothing usable was written; the file is then removed.
bool RenderTimelineToAvi(const CTimelineNode* videoGroup, const CTimelineNode* audioGroup,
                         const CRenderSettings& settings, IMediaProvider& media, const std::string& path,
                         std::string& error, const RenderProgress& progress = RenderProgress());
