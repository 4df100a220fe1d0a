#include "image/codecs/JpegDataCheck.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const size_t kWalkBlockSize = 65536;
// Coded data of a real picture never holds this many zero bytes in a row
// (each would need the same all-zero codes over and over, and an end of
// block breaks that up); a sector a card lost reads as one.
const int kLongestZeroRun = 64;

// Bytes of a file read in large blocks; -1 at its end.
class CByteReader {
public:
    explicit CByteReader(FILE* file) : m_file(file), m_buffer(kWalkBlockSize) {}
    int Next()
    {
        if (m_pos == m_size) {
            m_size = fread(m_buffer.data(), 1, m_buffer.size(), m_file);
            m_pos = 0;
            if (m_size == 0)
                return -1;
        }
        return m_buffer[m_pos++];
    }

private:
    FILE* m_file;
    std::vector<unsigned char> m_buffer;
    size_t m_size = 0;
    size_t m_pos = 0;
};

// What the frame header and the restart interval say the data must hold.
struct FrameFacts {
    bool sequential = false;  // baseline or extended Huffman: one scan may hold all blocks
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 0;
    int hMax = 1;
    int vMax = 1;
    uint32_t restartInterval = 0;
};

// The restart markers a sequential scan of all the frame's components
// holds: one between every `restartInterval` blocks groups (MCUs).
int64_t ExpectedRestarts(const FrameFacts& frame, int scanComponents)
{
    if (!frame.sequential || frame.restartInterval == 0 || frame.width == 0 || frame.height == 0)
        return -1;
    uint64_t mcus = 0;
    if (frame.components == 1 && scanComponents == 1)
        mcus = static_cast<uint64_t>((frame.width + 7) / 8) * ((frame.height + 7) / 8);
    else if (scanComponents == frame.components)
        mcus = static_cast<uint64_t>((frame.width + 8 * frame.hMax - 1) / (8 * frame.hMax)) *
               ((frame.height + 8 * frame.vMax - 1) / (8 * frame.vMax));
    else
        return -1;
    return static_cast<int64_t>((mcus + frame.restartInterval - 1) / frame.restartInterval) - 1;
}

// Reads a segment's length and its body (length - 2 bytes); false at the
// file's end or for a length shorter than itself.
bool ReadSegment(CByteReader& in, std::vector<unsigned char>& body)
{
    const int hi = in.Next(), lo = in.Next();
    if (hi < 0 || lo < 0)
        return false;
    const int length = (hi << 8) | lo;
    if (length < 2)
        return false;
    body.resize(static_cast<size_t>(length - 2));
    for (unsigned char& byte : body) {
        const int c = in.Next();
        if (c < 0)
            return false;
        byte = static_cast<unsigned char>(c);
    }
    return true;
}

void ReadFrame(const std::vector<unsigned char>& body, int marker, FrameFacts* frame)
{
    if (body.size() < 6)
        return;
    frame->sequential = marker == 0xC0 || marker == 0xC1;
    frame->height = (static_cast<uint32_t>(body[1]) << 8) | body[2];
    frame->width = (static_cast<uint32_t>(body[3]) << 8) | body[4];
    frame->components = body[5];
    frame->hMax = frame->vMax = 1;
    for (int i = 0; i < frame->components && 6 + 3 * static_cast<size_t>(i) + 2 < body.size(); ++i) {
        const int sampling = body[7 + 3 * static_cast<size_t>(i)];
        if ((sampling >> 4) > frame->hMax)
            frame->hMax = sampling >> 4;
        if ((sampling & 15) > frame->vMax)
            frame->vMax = sampling & 15;
    }
}

// Walks one scan's coded data; returns the marker that ends it (after the
// restart markers, which are checked here), or -1 for damage.
int WalkScan(CByteReader& in, const FrameFacts& frame, int scanComponents)
{
    int64_t restarts = 0;
    int zeros = 0;
    for (;;) {
        int c = in.Next();
        if (c < 0)
            return -1;
        if (c != 0xFF) {
            zeros = c == 0 ? zeros + 1 : 0;
            if (zeros >= kLongestZeroRun)
                return -1;
            continue;
        }
        zeros = 0;
        do
            c = in.Next();
        while (c == 0xFF);
        if (c < 0)
            return -1;
        if (c == 0x00)
            continue;
        if (c >= 0xD0 && c <= 0xD7) {
            if (c != 0xD0 + static_cast<int>(restarts % 8))
                return -1;
            ++restarts;
            continue;
        }
        const int64_t expected = ExpectedRestarts(frame, scanComponents);
        if (expected >= 0 && restarts != expected)
            return -1;
        return c;
    }
}

// After the end marker: nothing, padding, or the start of a further
// picture (some cameras store a larger preview behind the photo).
bool RestIsPadding(CByteReader& in)
{
    for (int c = in.Next(); c >= 0; c = in.Next()) {
        if (c == 0xFF) {
            const int next = in.Next();
            if (next == 0xD8 || next < 0)
                return true;
            if (next != 0xFF && next != 0x00)
                return false;
            continue;
        }
        if (c != 0x00)
            return false;
    }
    return true;
}

bool WalkFile(CByteReader& in)
{
    if (in.Next() != 0xFF || in.Next() != 0xD8)
        return false;
    FrameFacts frame;
    std::vector<unsigned char> body;
    bool scanned = false;
    int marker = -1;
    for (;;) {
        if (marker < 0) {
            int c = in.Next();
            if (c != 0xFF)
                return false;
            do
                c = in.Next();
            while (c == 0xFF);
            marker = c;
        }
        if (marker < 0 || marker == 0x00 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            return false;
        if (marker == 0xD9)
            return scanned && RestIsPadding(in);
        if (marker == 0x01) {  // a marker without a segment
            marker = -1;
            continue;
        }
        if (!ReadSegment(in, body))
            return false;
        if ((marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            ReadFrame(body, marker, &frame);
        } else if (marker == 0xDD && body.size() >= 2) {
            frame.restartInterval = (static_cast<uint32_t>(body[0]) << 8) | body[1];
        } else if (marker == 0xDA) {
            if (body.empty() || frame.components == 0)
                return false;
            scanned = true;
            marker = WalkScan(in, frame, body[0]);
            if (marker < 0)
                return false;
            continue;
        }
        marker = -1;
    }
}

}  // namespace

bool IsJpegDataWhole(const char* path)
{
    if (!path)
        return false;
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    CByteReader in(file);
    const bool whole = WalkFile(in);
    fclose(file);
    return whole;
}
