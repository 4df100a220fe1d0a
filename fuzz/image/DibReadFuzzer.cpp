// The packed-DIB reader behind CreateFromHANDLE, on a block of arbitrary
// bytes of exactly the input's size.
#include "image/PixImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
struct DibReader : CPixImage {
    bool Read(const uint8_t* p, size_t n) { return ReadPackedDIB(p, n); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Width and height beyond a few megapixels only make the run slow: the
    // reader fills what the block lacks with black.
    if (size >= 12) {
        int64_t w = static_cast<int32_t>(data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<uint32_t>(data[7]) << 24));
        int64_t h = static_cast<int32_t>(data[8] | (data[9] << 8) | (data[10] << 16) | (static_cast<uint32_t>(data[11]) << 24));
        if (w > 0 && h > 0 && w * h > (1 << 22))
            return 0;
    }
    std::vector<uint8_t> block(data, data + size);
    DibReader d;
    d.Read(block.data(), block.size());
    return 0;
}
