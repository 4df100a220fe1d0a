// The JPEG decoder on arbitrary bytes: through the codec object directly,
// at a reduced scale, and through format detection.
#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/codecs/PixImageJPG.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    uint32_t n = static_cast<uint32_t>(size);

    // Read the size first: a header may promise a picture of gigabytes,
    // which the decoder would fill honestly but slowly.
    CPixImageJPG probe;
    probe.SetEscape(-1);
    CPixMemFile sizeFile(bytes.data(), n);
    if (!probe.Decode(&sizeFile))
        return 0;
    if (static_cast<uint64_t>(probe.GetWidth()) * probe.GetHeight() > (1u << 22))
        return 0;

    CPixImageJPG img;
    CPixMemFile file(bytes.data(), n);
    if (img.Decode(&file)) {
        // What was decoded must encode again.
        CPixMemFile out;
        out.Open();
        img.Encode(&out);
    }

    CPixImage scaled;
    scaled.SetJpegScale(static_cast<uint8_t>(1u << (size % 4)));
    scaled.Decode(bytes.data(), n, PIXIMAGE_FORMAT_UNKNOWN);
    return 0;
}
