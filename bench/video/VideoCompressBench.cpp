// Compressing a clip to Motion-JPEG AVI the way the compression run does
// (one frame coder for the clip, every frame a key frame, the AVI writer),
// timed on frames read from a raw file, so ffmpeg can take the same bytes.
//   bench_video_compress make RAW WIDTH HEIGHT FRAMES   writes test frames
//   bench_video_compress ours RAW WIDTH HEIGHT LOOPS FPS QUALITY OUT.avi
// "ours" prints the seconds it took and the output's size.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/codecs/AviWriter.h"
#include "image/codecs/MjpegFrameCodec.h"

namespace {

// Frames with the entropy of video: smooth gradients, texture and a moving
// object, each frame different from the one before.
int Make(const char* path, int width, int height, int frames)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    uint32_t seed = 7;
    std::vector<uint8_t> noise(static_cast<size_t>(width) * 3 + 4096);
    for (uint8_t& n : noise) {
        seed = seed * 1103515245u + 12345u;
        n = static_cast<uint8_t>((seed >> 16) % 20);
    }
    for (int f = 0; f < frames; ++f) {
        const int cx = width / 2 + static_cast<int>(width / 3 * std::sin(f / 15.0));
        const int cy = height / 2 + static_cast<int>(height / 3 * std::cos(f / 20.0));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int dx = x - cx, dy = y - cy;
                const bool ball = dx * dx + dy * dy < 60 * 60;
                uint8_t* p = &row[static_cast<size_t>(x) * 3];
                const uint8_t* n = &noise[(static_cast<size_t>(y) * 37 + f * 11) % 4096 + x * 3];
                // Grain in brightness only, as a camera's is mostly.
                p[0] = static_cast<uint8_t>(ball ? 40 + n[0] : (x * 200 / width + f) % 256 / 2 + n[0]);
                p[1] = static_cast<uint8_t>(ball ? 200 + n[0] / 2 : (y * 180 / height) + n[0]);
                p[2] = static_cast<uint8_t>(ball ? 230 : ((x + y + f * 3) % 256) / 2 + 60 + n[0]);
            }
            std::fwrite(row.data(), 1, row.size(), out);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

int Ours(const char* rawPath, int width, int height, int loops, int fps, int quality, const char* outPath)
{
    const auto start = std::chrono::steady_clock::now();
    const size_t frameBytes = static_cast<size_t>(width) * 3 * height;
    // The raw frames are top-down rows without padding (as ffmpeg takes
    // them): widths that are multiples of 4 have no row padding either.
    if ((width * 3) % 4 != 0) {
        std::fprintf(stderr, "the width must give rows of a multiple of 4 bytes\n");
        return 1;
    }
    CMjpegFrameCodec codec;
    codec.SetQuality(quality);
    AviVideoFormat format;
    format.bitmap.width = width;
    format.bitmap.height = height;
    format.bitmap.compression = format.handler = AviFourCC('M', 'J', 'P', 'G');
    format.bitmap.sizeImage = static_cast<uint32_t>(frameBytes);
    format.rate = static_cast<uint32_t>(fps);
    CAviWriter writer;
    if (!writer.Open(outPath, format, nullptr)) {
        std::fprintf(stderr, "%s\n", writer.GetLastError().c_str());
        return 1;
    }
    std::vector<uint8_t> frame(frameBytes), packed(CMjpegFrameCodec::MaxCompressedSize(width, height));
    for (int loop = 0; loop < loops; ++loop) {
        FILE* in = std::fopen(rawPath, "rb");
        if (!in)
            return 1;
        while (std::fread(frame.data(), 1, frameBytes, in) == frameBytes) {
            const size_t size = codec.Compress(frame.data(), width, height, false, packed.data(), packed.size());
            if (!size || !writer.WriteVideoFrame(packed.data(), size, true)) {
                std::fclose(in);
                std::fprintf(stderr, "compressing failed: %s\n", codec.GetLastError().c_str());
                return 1;
            }
        }
        std::fclose(in);
    }
    if (!writer.Close()) {
        std::fprintf(stderr, "%s\n", writer.GetLastError().c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %u\n", seconds, writer.GetVideoFrames());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc == 9 && std::strcmp(argv[1], "ours") == 0)
        return Ours(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                    std::atoi(argv[7]), argv[8]);
    std::fprintf(stderr, "usage: %s make RAW W H FRAMES | ours RAW W H LOOPS FPS QUALITY OUT.avi\n", argv[0]);
    return 2;
}
