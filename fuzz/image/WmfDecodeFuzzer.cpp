// The WMF decoder on arbitrary bytes.
#include "CodecFuzz.h"

#include "image/codecs/PixImageWMF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzCodec<CPixImageWMF>(data, size, PIXIMAGE_FORMAT_WMF);
}
