// An AVI file read back stream by stream, as a test checks what a writer
// made: the video stream's format and its frames (chunk by chunk, in the
// order the index lists them), the sound stream's format and its bytes, and
// the order in which the two kinds of chunk were written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct AviContents {
    uint32_t videoHandler = 0;  // the stream header's codec FOURCC
    uint32_t compression = 0;   // the bitmap header's FOURCC (0: uncompressed)
    int32_t width = 0;
    int32_t height = 0;
    uint32_t rate = 0;  // frames a second as rate / scale
    uint32_t scale = 1;
    std::vector<std::vector<uint8_t>> frames;
    bool hasSound = false;
    uint16_t soundFormat = 0;  // 1: PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> sound;
    std::string order;  // 'v' for each frame chunk, 's' for each sound chunk

    double VideoSeconds() const { return rate ? static_cast<double>(frames.size()) * scale / rate : 0; }
    double SoundSeconds() const
    {
        const uint32_t bytesPerSecond = samplesPerSecond * channels * (bitsPerSample / 8u);
        return bytesPerSecond ? static_cast<double>(sound.size()) / bytesPerSecond : 0;
    }
};

namespace avicontents {
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t Get16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
inline bool Is(const std::vector<uint8_t>& b, size_t at, const char* tag)
{
    return b[at] == tag[0] && b[at + 1] == tag[1] && b[at + 2] == tag[2] && b[at + 3] == tag[3];
}
}  // namespace avicontents

// Reads the file; false when it is not a whole AVI file (a chunk runs past
// its list, or the index points outside the movi list).
inline bool ReadAviContents(const std::string& path, AviContents* out)
{
    using namespace avicontents;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> b;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        b.insert(b.end(), block, block + got);
    std::fclose(file);
    if (b.size() < 12 || !Is(b, 0, "RIFF") || !Is(b, 8, "AVI ") || Get32(b, 4) + 8 != b.size())
        return false;
    *out = AviContents();
    size_t movi = 0, index = 0, indexBytes = 0;
    char stream = 0;
    // Walks the lists; the headers tell the streams' formats.
    std::vector<std::pair<size_t, size_t>> lists = {{12, b.size()}};
    while (!lists.empty()) {
        const std::pair<size_t, size_t> range = lists.back();
        lists.pop_back();
        for (size_t at = range.first; at < range.second;) {
            if (at + 8 > range.second)
                return false;
            const uint32_t size = Get32(b, at + 4);
            if (at + 8 + size > range.second)
                return false;
            if (Is(b, at, "LIST")) {
                if (Is(b, at + 8, "movi"))
                    movi = at + 8;
                else
                    lists.push_back({at + 12, at + 8 + size});
            } else if (Is(b, at, "strh") && size >= 56) {
                stream = Is(b, at + 8, "vids") ? 'v' : Is(b, at + 8, "auds") ? 's' : 0;
                if (stream == 'v') {
                    out->videoHandler = Get32(b, at + 12);
                    out->scale = Get32(b, at + 28);
                    out->rate = Get32(b, at + 32);
                }
            } else if (Is(b, at, "strf") && stream == 'v' && size >= 40) {
                out->width = static_cast<int32_t>(Get32(b, at + 12));
                out->height = static_cast<int32_t>(Get32(b, at + 16));
                out->compression = Get32(b, at + 24);
            } else if (Is(b, at, "strf") && stream == 's' && size >= 16) {
                out->hasSound = true;
                out->soundFormat = Get16(b, at + 8);
                out->channels = Get16(b, at + 10);
                out->samplesPerSecond = Get32(b, at + 12);
                out->bitsPerSample = Get16(b, at + 22);
            } else if (Is(b, at, "idx1")) {
                index = at + 8;
                indexBytes = size;
            }
            at += 8 + ((size + 1) & ~static_cast<size_t>(1));
        }
    }
    if (!movi || !index)
        return false;
    // The chunks in the index's order, as a player finds them.
    for (size_t at = index; at + 16 <= index + indexBytes; at += 16) {
        const size_t chunk = movi + Get32(b, at + 8);
        const uint32_t size = Get32(b, at + 12);
        if (chunk + 8 + size > b.size() || Get32(b, chunk + 4) != size || Get32(b, chunk) != Get32(b, at))
            return false;
        const uint8_t* data = &b[chunk + 8];
        if (Is(b, at, "00dc") || Is(b, at, "00db")) {
            out->frames.emplace_back(data, data + size);
            out->order += 'v';
        } else if (Is(b, at, "01wb")) {
            out->sound.insert(out->sound.end(), data, data + size);
            out->order += 's';
        }
    }
    return true;
}
