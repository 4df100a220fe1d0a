// The BMP decoder on arbitrary bytes.
#include "CodecFuzz.h"

#include "image/codecs/PixImageBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzCodec<CPixImageBMP>(data, size, PIXIMAGE_FORMAT_BMP, true);
}
