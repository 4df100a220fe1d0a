// bench_imageproc picture PATH     writes the benchmark picture as a PPM
// bench_imageproc run [OP...]      times each operation on it in memory
// bench_imageproc job OP IN OUT    the whole job the other tools do: reads
//                                  the PPM, runs the operation, writes a PPM
//
// The picture is a 6000 x 4000 24-bit photo stand-in (smooth gradients with
// texture), built the same way every time so the script can hand the very
// same pixels to ImageMagick and libvips. Each time is the best of three
// runs of the operation alone; the copy it works on is made outside the
// clock.
#include "image/PixImage.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kW = 6000, kH = 4000;

void MakePicture(CPixImage& img)
{
    img.Create(kW, kH, 24);
    uint32_t seed = 12345;
    for (int y = 0; y < kH; y++) {
        BYTE* p = img.GetBits(static_cast<uint32_t>(y));
        for (int x = 0; x < kW; x++, p += 3) {
            seed = seed * 1103515245u + 12345u;
            int noise = static_cast<int>((seed >> 16) % 24);
            p[0] = static_cast<BYTE>((x * 255 / kW + y / 20 + noise) & 255);
            p[1] = static_cast<BYTE>((y * 255 / kH + x / 30 + noise) & 255);
            p[2] = static_cast<BYTE>((255 - x * 255 / kW + noise) & 255);
        }
    }
}

bool WritePpm(CPixImage& img, const char* path)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    const int w = static_cast<int>(img.GetWidth()), h = static_cast<int>(img.GetHeight());
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<BYTE> row(static_cast<size_t>(w) * 3);
    bool ok = true;
    for (int r = 0; r < h && ok; r++) {
        const BYTE* s = img.GetBits(static_cast<uint32_t>(h - 1 - r));
        for (int x = 0; x < w; x++) {
            row[3 * x] = s[3 * x + 2];
            row[3 * x + 1] = s[3 * x + 1];
            row[3 * x + 2] = s[3 * x];
        }
        ok = fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return fclose(f) == 0 && ok;
}

// A binary 8-bit PPM as WritePpm writes it.
bool ReadPpm(CPixImage& img, const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    int w = 0, h = 0, depth = 0;
    const bool header = fscanf(f, "P6 %d %d %d", &w, &h, &depth) == 3 && fgetc(f) != EOF && depth == 255 &&
                        w > 0 && h > 0 && w <= 65535 && h <= 65535;
    bool ok = header && img.Create(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 24);
    std::vector<BYTE> row(static_cast<size_t>(w > 0 ? w : 0) * 3);
    for (int r = 0; r < h && ok; r++) {
        ok = fread(row.data(), 1, row.size(), f) == row.size();
        BYTE* d = img.GetBits(static_cast<uint32_t>(h - 1 - r));
        for (int x = 0; ok && x < w; x++) {
            d[3 * x] = row[3 * x + 2];
            d[3 * x + 1] = row[3 * x + 1];
            d[3 * x + 2] = row[3 * x];
        }
    }
    fclose(f);
    return ok;
}

int32_t g_relief[9] = {0, 0, -1, 0, 0, 0, 1, 0, 0};

struct Op {
    const char* name;
    std::function<bool(CPixImage&)> run;
};

const Op kOps[] = {
    {"boxshrink", [](CPixImage& i) { return i.Resample(kW / 8, kH / 8, 0); }},
    {"bicubic", [](CPixImage& i) { return i.Resample(kW / 2, kH / 2, 2); }},
    {"rotate90", [](CPixImage& i) { return i.RotateRight(); }},
    {"rotate270", [](CPixImage& i) { return i.RotateLeft(); }},
    {"rotate180", [](CPixImage& i) { return i.Rotate180(); }},
    {"flip", [](CPixImage& i) { return i.Flip(); }},
    {"mirror", [](CPixImage& i) { return i.Mirror(); }},
    {"light", [](CPixImage& i) { return i.Light(20, 10); }},
    {"gamma", [](CPixImage& i) { return i.Gamma(1.2f); }},
    {"negate", [](CPixImage& i) { return i.Negative(); }},
    {"relief", [](CPixImage& i) { return i.Filter(g_relief, 3, 0, 127); }},
    {"median", [](CPixImage& i) { return i.Median(3); }},
    {"unsharp", [](CPixImage& i) { return i.UnsharpMask(5.0f, 0.5f, 0); }},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_imageproc picture PATH | run [OP...]\n");
        return 2;
    }
    if (!strcmp(argv[1], "job")) {
        if (argc != 5)
            return 2;
        for (const Op& op : kOps) {
            if (strcmp(argv[2], op.name) != 0)
                continue;
            CPixImage work;
            return ReadPpm(work, argv[3]) && op.run(work) && WritePpm(work, argv[4]) ? 0 : 1;
        }
        fprintf(stderr, "unknown operation %s\n", argv[2]);
        return 2;
    }
    CPixImage src;
    MakePicture(src);
    if (!src.IsValid())
        return 1;
    if (!strcmp(argv[1], "picture"))
        return argc > 2 && WritePpm(src, argv[2]) ? 0 : 1;

    for (const Op& op : kOps) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; i++)
            wanted = wanted || !strcmp(argv[i], op.name);
        if (!wanted)
            continue;
        double best = 1e30;
        for (int round = 0; round < 3; round++) {
            CPixImage work(src);
            auto t0 = std::chrono::steady_clock::now();
            if (!op.run(work)) {
                fprintf(stderr, "%s failed\n", op.name);
                return 1;
            }
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (ms < best)
                best = ms;
        }
        printf("%s %.1f\n", op.name, best);
        fflush(stdout);
    }
    return 0;
}
