// The TGA decoder on arbitrary bytes.
#include "CodecFuzz.h"

#include "image/codecs/PixImageTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzCodec<CPixImageTGA>(data, size, PIXIMAGE_FORMAT_TGA);
}
