// Shared body of the codec fuzz targets: decode through the codec object,
// encode what was decoded in the same format, and decode again through
// format detection.
#pragma once

#include "image/PixImage.h"
#include "image/PixMemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// probeSize: the codec answers the picture size alone for the escape value
// -1; pictures beyond a few megapixels are then left out, since a few bytes
// of run-length data may honestly stand for gigabytes of blank picture.
template <class Codec>
int FuzzCodec(const uint8_t* data, size_t size, uint32_t type, bool probeSize = false)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    uint32_t n = static_cast<uint32_t>(size);
    if (probeSize) {
        Codec probe;
        probe.SetEscape(-1);
        CPixMemFile sizeFile(bytes.data(), n);
        if (probe.Decode(&sizeFile) && static_cast<uint64_t>(probe.GetWidth()) * probe.GetHeight() > (1u << 22))
            return 0;
    }

    Codec img;
    // Multi-frame formats: the last byte picks the frame.
    img.SetFrame(size ? data[size - 1] % 4 : 0);
    // The first byte picks the GIF writer, so all three run.
    img.SetCodecOption(size ? data[0] % 3 : 0, PIXIMAGE_FORMAT_GIF);
    CPixMemFile file(bytes.data(), n);
    if (img.Decode(&file)) {
        CPixMemFile out;
        out.Open();
        static_cast<CPixImage&>(img).Encode(&out, type);
    }
    CPixImage any;
    any.Decode(bytes.data(), n, PIXIMAGE_FORMAT_UNKNOWN);
    return 0;
}
