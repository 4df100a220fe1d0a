// The GIF decoder on arbitrary bytes. A 13-byte header may ask for a canvas
// of up to 2^27 pixels, which the decoder fills honestly but slowly, so
// large screens are left out here.
#include "CodecFuzz.h"

#include "image/codecs/PixImageGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 10 && static_cast<uint32_t>(data[6] | (data[7] << 8)) * (data[8] | (data[9] << 8)) > (1u << 20))
        return 0;
    return FuzzCodec<CPixImageGIF>(data, size, PIXIMAGE_FORMAT_GIF);
}
