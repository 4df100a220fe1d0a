// The walk of a JPEG file's coded data on arbitrary bytes, which it reads
// from a file as the import does.
#include "image/codecs/JpegDataCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/vl-fuzz-jpeg-check-" + std::to_string(getpid()) + ".jpg";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    IsJpegDataWhole(path.c_str());
    remove(path.c_str());
    return 0;
}
