// The Motion-JPEG frame decoder on arbitrary bytes: the size read, the frame
// decoded at that size both ways up, and at a size the picture does not have
// (which must be refused, not written past).
#include "image/codecs/MjpegFrameCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CMjpegFrameCodec codec;
    int width = 0, height = 0;
    if (!codec.ReadSize(data, size, &width, &height))
        return 0;
    // A header may promise a picture of gigabytes, decoded honestly but slowly.
    if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > (1u << 22))
        return 0;
    std::vector<uint8_t> bits(CMjpegFrameCodec::RowBytes(width) * static_cast<size_t>(height));
    codec.Decompress(data, size, width, height, true, bits.data());
    codec.Decompress(data, size, width, height, false, bits.data());
    // A smaller frame than the picture: the decoder must refuse it within the buffer.
    if (width > 1 && height > 1) {
        std::vector<uint8_t> small(CMjpegFrameCodec::RowBytes(width - 1) * static_cast<size_t>(height - 1));
        codec.Decompress(data, size, width - 1, height - 1, true, small.data());
    }
    return 0;
}
