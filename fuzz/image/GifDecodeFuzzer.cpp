// The GIF decoder on arbitrary bytes (large logical screens are left out by
// the shared body).
#include "CodecFuzz.h"

#include "image/codecs/PixImageGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzCodec<CPixImageGIF>(data, size, PIXIMAGE_FORMAT_GIF);
}
