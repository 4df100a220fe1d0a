// Decode and encode of one picture file, best of n runs each:
//   bench_imagecodecs FILE FORMAT-ID OUTPUT [RUNS]
// prints "decode_ms encode_ms width height bpp".
#include "image/PixImage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Milliseconds on a clock that never runs backwards. Its starting point is arbitrary, so only the
// difference of two readings means anything.
double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s FILE FORMAT-ID OUTPUT [RUNS]\n", argv[0]);
        return 2;
    }
    uint32_t type = static_cast<uint32_t>(atoi(argv[2]));
    int runs = argc > 4 ? atoi(argv[4]) : 3;
    double bestDecode = 1e30, bestEncode = 1e30;
    CPixImage img;
    for (int i = 0; i < runs; i++) {
        // A new object for each run, so no decode starts with the pixels of the one before.
        CPixImage probe;
        double t0 = Now();
        if (!probe.Load(argv[1], type)) {
            fprintf(stderr, "decode failed: %s\n", probe.GetLastError());
            return 1;
        }
        double t1 = Now();
        if (t1 - t0 < bestDecode)
            bestDecode = t1 - t0;
        // The last decoded picture is kept for the encode loop. The handover comes after t1 is
        // read, so it does not count as decode time.
        if (i == runs - 1)
            img.Transfer(probe);
    }
    for (int i = 0; i < runs; i++) {
        double t0 = Now();
        // Encodes with the same format id as the decode, overwriting one output path each run, so
        // the time includes writing the file.
        if (!img.Save(argv[3], type)) {
            fprintf(stderr, "encode failed: %s\n", img.GetLastError());
            return 1;
        }
        double t1 = Now();
        if (t1 - t0 < bestEncode)
            bestEncode = t1 - t0;
    }
    printf("%.0f %.0f %u %u %u\n", bestDecode, bestEncode, img.GetWidth(), img.GetHeight(), img.GetBpp());
    return 0;
}
