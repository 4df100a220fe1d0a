// Shared body of the codec fuzz targets: decode through the codec object,
// encode what was decoded in the same format, and decode again through
// format detection.
#pragma once

#include "image/PixFile.h"
#include "image/PixImage.h"
#include "image/PixMemFile.h"

#include <cstdio>

#include <cstddef>
#include <cstdint>
#include <vector>

// A stream that takes every write and keeps nothing: encoders run in full
// without a growing buffer being copied on every reallocation.
class CFuzzNullFile : public CPixFile {
public:
    bool Close() override { return true; }
    size_t Read(void*, size_t, size_t) override { return 0; }
    size_t Write(const void*, size_t size, size_t count) override
    {
        m_pos += static_cast<int32_t>(size * count);
        if (m_pos > m_size)
            m_size = m_pos;
        return count;
    }
    bool Seek(int32_t offset, int origin) override
    {
        m_pos = origin == SEEK_SET ? offset : origin == SEEK_CUR ? m_pos + offset : m_size + offset;
        return true;
    }
    int32_t Tell() override { return m_pos; }
    int32_t Size() override { return m_size; }
    bool Flush() override { return true; }
    bool Eof() override { return true; }
    int32_t Error() override { return 0; }
    int32_t GetC() override { return -1; }

private:
    int32_t m_pos = 0;
    int32_t m_size = 0;
};

// Detection tries the GIF reader on every input; a large logical screen
// with many frames is honest but slow work, left out here.
inline bool FuzzLargeGifScreen(const uint8_t* data, size_t size)
{
    return size >= 10 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8' &&
           static_cast<uint32_t>(data[6] | (data[7] << 8)) * (data[8] | (data[9] << 8)) > (1u << 16);
}

// probeSize: the codec answers the picture size alone for the escape value
// -1; pictures beyond a few megapixels are then left out, since a few bytes
// of run-length data may honestly stand for gigabytes of blank picture.
template <class Codec>
int FuzzCodec(const uint8_t* data, size_t size, uint32_t type, bool probeSize = false)
{
    if (size > (1u << 20) || FuzzLargeGifScreen(data, size))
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
        CFuzzNullFile out;
        static_cast<CPixImage&>(img).Encode(&out, type);
    }
    CPixImage any;
    any.Decode(bytes.data(), n, PIXIMAGE_FORMAT_UNKNOWN);
    return 0;
}
