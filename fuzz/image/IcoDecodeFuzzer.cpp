// The ICO decoder on arbitrary bytes.
#include "CodecFuzz.h"

#include "image/codecs/PixImageICO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzCodec<CPixImageICO>(data, size, PIXIMAGE_FORMAT_ICO);
}
