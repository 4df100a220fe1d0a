// The WBMP decoder on arbitrary bytes.
#include "CodecFuzz.h"

#include "image/codecs/PixImageWBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzCodec<CPixImageWBMP>(data, size, PIXIMAGE_FORMAT_WBMP);
}
