// The PCX decoder on arbitrary bytes.
#include "CodecFuzz.h"

#include "image/codecs/PixImagePCX.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzCodec<CPixImagePCX>(data, size, PIXIMAGE_FORMAT_PCX);
}
