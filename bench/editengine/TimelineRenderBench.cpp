// Renders 60 s of 640x480 at 25 frames a second into a Motion-JPEG AVI: clip A for 30 s, clip B from 29 s with
// a 1 s fade from A, the whole picture grey. The clips are drawn on the fly (a moving test pattern, as ffmpeg's
// test source), so the time is the engine's: composition, the fade, the grey and the JPEG coding.
//   bench_timeline_render OUTPUT.avi [RUNS]  -> prints the best wall time in ms
#include "edit/engine/TimelineRender.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
class Pattern : public IMediaProvider {
public:
    bool VideoFrame(const std::wstring& media, double mediaTime, const CVideoFrameRef& target) override
    {
        const int shift = static_cast<int>(mediaTime * 25) * 4;
        const uint32_t tint = media == L"a" ? 0x00300000u : 0x00003000u;
        for (int32_t y = 0; y < target.height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(target.bits + static_cast<ptrdiff_t>(y) * target.stride);
            for (int32_t x = 0; x < target.width; ++x) {
                uint32_t v = static_cast<uint32_t>(((x + shift) ^ y) & 0xFF);
                row[x] = 0xFF000000u | tint | (v << 16) | ((255 - v) << 8) | ((x + y + shift) & 0xFF);
            }
        }
        return true;
    }
    bool AudioSamples(const std::wstring&, double, int, int, size_t, int16_t*) override { return false; }
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.avi [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    CTimelineNode group(kTimelineGroup), one(kTimelineTrack), two(kTimelineTrack), a(kTimelineSource),
        b(kTimelineSource), fade(kTimelineTransition), grey(kTimelineEffect);
    TimelineInsertLayer(group, one, -1);
    TimelineInsertLayer(group, two, -1);
    a.mediaName = L"a";
    a.stop = a.mediaStop = 30.0;
    b.mediaName = L"b";
    b.start = 29.0;
    b.stop = 60.0;
    b.mediaStop = 31.0;
    TimelineAddSource(one, a);
    TimelineAddSource(two, b);
    fade.start = 29.0;
    fade.stop = 30.0;
    fade.classId = "{16B280C5-EE70-11D1-9066-00C04FD9189D}";
    TimelineAddTransition(two, fade);
    grey.stop = 60.0;
    grey.classId = "{16B280C8-EE70-11D1-9066-00C04FD9189D}";
    grey.properties = {{"Grayscale", 1.0, 0.0}};
    TimelineInsertEffect(group, grey, -1);

    CRenderSettings settings;
    settings.stop = 60.0;
    settings.fps = 25.0;
    settings.width = 640;
    settings.height = 480;
    settings.motionJpeg = true;
    settings.jpegQuality = 85;
    Pattern media;
    long long best = -1;
    for (int run = 0; run < runs; ++run) {
        std::string error;
        auto start = std::chrono::steady_clock::now();
        if (!RenderTimelineToAvi(&group, nullptr, settings, media, argv[1], error)) {
            std::fprintf(stderr, "render failed: %s\n", error.c_str());
            return 1;
        }
        long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                           .count();
        if (best < 0 || ms < best)
            best = ms;
    }
    std::printf("%lld\n", best);
    return 0;
}
