// A clip read frame by frame through the graph reader, or rendered through the editing engine: the clip for
// 30 s, then the clip again from 29 s with a 1 s fade from the first, the whole picture grey, to Motion-JPEG at
// the clip's size, 25 frames a second.
//   bench_media read CLIP            -> prints the frames read, the wall time and the time to the first frame
//                                       (the reader open, the system's decoders started) in ms
//   bench_media render CLIP OUT.avi  -> prints the wall time in ms
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "edit/engine/MediaCache.h"
#include "edit/engine/TimelineRender.h"
#include "media/GraphReader.h"

namespace {
std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

long long Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "render") == 0 && argc < 4)) {
        std::fprintf(stderr, "usage: %s read CLIP | render CLIP OUT.avi\n", argv[0]);
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring clip = Wide(argv[2]);
    if (std::strcmp(argv[1], "read") == 0) {
        const auto start = std::chrono::steady_clock::now();
        CGraphReader reader;
        if (FAILED(reader.Open(clip)) || !reader.HasVideo()) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        const long long opened = Since(start);
        const double fps = reader.FrameRate();
        long frames = 0;
        double shown = -1.0, at = 0.0;
        for (long i = 0;; ++i) {
            if (!reader.FrameAt(i / fps, &at) || (i > 0 && at <= shown))
                break;  // past the last frame the last one stays
            shown = at;
            ++frames;
        }
        std::printf("%ld %lld %lld\n", frames, Since(start), opened);
        return 0;
    }
    CTimelineNode group(kTimelineGroup), one(kTimelineTrack), two(kTimelineTrack), a(kTimelineSource),
        b(kTimelineSource), fade(kTimelineTransition), grey(kTimelineEffect);
    TimelineInsertLayer(group, one, -1);
    TimelineInsertLayer(group, two, -1);
    a.mediaName = clip;
    a.stop = a.mediaStop = 30.0;
    b.mediaName = clip;
    b.start = b.mediaStart = 29.0;
    b.stop = b.mediaStop = 60.0;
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
    const auto start = std::chrono::steady_clock::now();
    CMediaCache media;
    CMediaReader* reader = media.Reader(clip);
    if (!reader || !reader->HasVideo()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    CRenderSettings settings;
    settings.stop = 60.0;
    settings.fps = 25.0;
    settings.width = reader->Width();
    settings.height = reader->Height();
    settings.motionJpeg = true;
    settings.jpegQuality = 85;
    std::string error;
    if (!RenderTimelineToAvi(&group, nullptr, settings, media, argv[3], error)) {
        std::fprintf(stderr, "render failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("%lld\n", Since(start));
    return 0;
}
