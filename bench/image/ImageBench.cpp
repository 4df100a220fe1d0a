// bench_image decode|decode-reuse|encode|thumb QUALITY OUTDIR FILE...
// Prints the best-of-three wall time in milliseconds of one pass over the
// files: decode into the image object, encode at QUALITY, or the import's
// thumbnail path (file on disk to a 100 x 100 JPEG file). decode-reuse is
// decode with freed picture memory kept by the C library for the next
// picture (glibc only), so the pixels land in pages touched before, as in a
// decoder that writes into a buffer it keeps.
#include "picture/PictureHelpers.h"
#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/codecs/PixImageJPG.h"

#include <chrono>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: bench_image decode|decode-reuse|encode|thumb QUALITY OUTDIR FILE...\n");
        return 2;
    }
    std::string mode = argv[1];
    int quality = atoi(argv[2]);
    std::string outdir = argv[3];
    std::vector<CPixImage*> decoded;
    if (mode == "decode-reuse") {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mode = "decode";
#else
        fprintf(stderr, "decode-reuse needs the GNU C library\n");
        return 2;
#endif
    }
    if (mode == "encode") {
        for (int i = 4; i < argc; i++) {
            CPixImage* img = new CPixImage(argv[i], PIXIMAGE_FORMAT_JPG);
            img->SetJpegQuality(static_cast<BYTE>(quality));
            decoded.push_back(img);
        }
    }
    double best = 1e30;
    for (int round = 0; round < 3; round++) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 4; i < argc; i++) {
            bool ok = true;
            if (mode == "decode") {
                CPixImageJPG img;
                ok = img.Load(argv[i]);
            } else if (mode == "encode") {
                std::string out = outdir + "/enc" + std::to_string(i) + ".jpg";
                ok = decoded[static_cast<size_t>(i - 4)]->Save(out.c_str(), PIXIMAGE_FORMAT_JPG);
            } else {
                std::string out = outdir + "/th" + std::to_string(i) + ".jpg";
                ok = MakeThumbnailFromJpegFile(argv[i], out.c_str(), nullptr, nullptr);
            }
            if (!ok) {
                fprintf(stderr, "failed on %s\n", argv[i]);
                return 1;
            }
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms < best)
            best = ms;
    }
    printf("%.1f\n", best);
    for (CPixImage* img : decoded)
        delete img;
    return 0;
}
