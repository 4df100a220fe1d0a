// Milliseconds per 640x480 frame for each of the video effects and
// transitions, with the properties the video editor sets where it sets any
// and the defaults elsewhere, at a progress that moves each frame (so a
// wipe's cached shape is reused, as it is while a transition plays).
//   bench_videofx [frames per entry, default 60]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/effects/VideoEffects.h"

namespace {

// Picks the property list by comparing the effect's program id as text. An id without a branch
// here gets an empty list, and the effect then runs with its defaults.
std::vector<CEffectProperty> EditorProps(const std::string& progId)
{
    if (progId == "DXImageTransform.Microsoft.BasicImage")
        return {{"XRay", 0}, {"Invert", 0}, {"Mirror", 1}, {"Grayscale", 1}, {"Rotation", 2}, {"Opacity", 1.0}};
    if (progId == "DXImageTransform.Microsoft.Blur")
        return {{"PixelRadius", 5}, {"MakeShadow", 0}, {"ShadowOpacity", 1}};
    if (progId == "DXImageTransform.Microsoft.Pixelate")
        return {{"maxsquare", 50}};
    if (progId == "DXImageTransform.Microsoft.MotionBlur")
        return {{"Strength", 10}, {"Direction", 45}, {"Add", 1}};
    if (progId == "DXImageTransform.Microsoft.Wave")
        return {{"LightStrength", 100}, {"Phase", 30}, {"Strength", 5}, {"Freq", 9}, {"Add", 0}};
    if (progId == "qedit.DxtCompositor.1")
        return {{"Width", 110}, {"Height", 100}};
    if (progId == "qedit.DxtJpeg.1")
        return {{"MaskNum", 101}};
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    // A zero, a negative count or text that atoi reads as 0 becomes 1, so the divisions by frames
    // below stay defined.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    // Four bytes per pixel without row padding: 640 * 4 = 2560 bytes a row, 1,228,800 a frame.
    const int32_t w = 640, h = 480, stride = w * 4;
    std::vector<uint8_t> a(static_cast<size_t>(stride) * h), b(a.size()), t(a.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &a[static_cast<size_t>(y) * stride + 4 * x];
            uint8_t* q = &b[static_cast<size_t>(y) * stride + 4 * x];
            // The casts keep the low eight bits, so x = 300 stores 44 in p[2]. The two sources get
            // different patterns, which gives a transition two distinct pictures to mix.
            p[0] = static_cast<uint8_t>(x ^ y), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x), p[3] = 0;
            q[0] = static_cast<uint8_t>(255 - x), q[1] = static_cast<uint8_t>((x * y) >> 6),
            q[2] = static_cast<uint8_t>(y * 2), q[3] = 0;
        }
    // These wrap the vectors' own memory, so the vectors must not be resized while the frames are
    // in use.
    const CVideoFrameRef fa{a.data(), w, h, stride}, fb{b.data(), w, h, stride}, ft{t.data(), w, h, stride};
    double total = 0.0;
    std::printf("%-44s %8s\n", "entry (640x480)", "ms/frame");
    for (size_t i = 0; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& e = VideoEffectAt(i);
        const std::vector<CEffectProperty> props = EditorProps(e.progId);
        // The clock starts after the properties are built, so only the apply calls and the loop
        // count.
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            // Progress is taken at the middle of each step. With 60 frames it runs from 0.5 / 60 =
            // 0.008 to 59.5 / 60 = 0.992 and never reaches 0 or 1.
            const double progress = (f + 0.5) / frames;
            // A transition reads both sources, an effect only the first. The target is not cleared
            // between frames.
            const bool ok = e.transition ? ApplyVideoTransition(e, props, progress, fa, fb, ft)
                                         : ApplyVideoEffect(e, props, progress, fa, ft);
            // One refused frame ends the whole run with status 1, before any mean is printed.
            if (!ok) {
                std::fprintf(stderr, "%s refused the frame\n", e.progId);
                return 1;
            }
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
        total += ms;
        std::printf("%-44s %8.2f\n", e.progId, ms);
    }
    // Each entry weighs the same in the mean, since all ran the same number of frames.
    std::printf("%-44s %8.2f\n", "mean", total / static_cast<double>(VideoEffectCount()));
    return 0;
}
