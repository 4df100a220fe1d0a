// Small AVI clips made at test time:
// each frame one flat colour that codes its number, at 10 frames a second,
// optionally with a sine tone as the sound track. A test that sees a colour
// knows which frame is shown.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

const int kClipFramesPerSecond = 10;

// The colour of frame `index`: far apart for neighbouring frames, never
// black or white.
inline COLORREF ClipFrameColour(int index)
{
    return RGB(40 + (index * 67) % 180, 40 + (index * 113 + 60) % 180, 40 + (index * 29 + 120) % 180);
}

// Whether two colours are within `tolerance` in each channel.
inline bool ColoursClose(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The frame whose colour `colour` is closest to, or -1 when none is
// within tolerance.
inline int ClipFrameOfColour(COLORREF colour, int frames, int tolerance)
{
    for (int i = 0; i < frames; ++i)
        if (ColoursClose(colour, ClipFrameColour(i), tolerance))
            return i;
    return -1;
}

// The bottom-up 24-bit rows of frame `index` (with a white 8-pixel
// square in the top-left corner, so the picture is not one flat field).
inline std::vector<BYTE> ClipFrameBits(int index, int width, int height)
{
    const int stride = ((width * 3) + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(stride) * height);
    const COLORREF c = ClipFrameColour(index);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const bool mark = x < 8 && row >= height - 8;
            BYTE* p = &bits[static_cast<size_t>(row) * stride + x * 3];
            p[0] = mark ? 255 : GetBValue(c);
            p[1] = mark ? 255 : GetGValue(c);
            p[2] = mark ? 255 : GetRValue(c);
        }
    return bits;
}

namespace clipfixture {
inline void Put32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
inline void Put16(std::vector<BYTE>& out, uint16_t v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
inline void PutTag(std::vector<BYTE>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
// Opens a list or chunk: its tag, room for the size; returns where the
// size goes.
inline size_t Open(std::vector<BYTE>& out, const char* tag, const char* listType = nullptr)
{
    PutTag(out, tag);
    const size_t at = out.size();
    Put32(out, 0);
    if (listType)
        PutTag(out, listType);
    return at;
}
inline void CloseAt(std::vector<BYTE>& out, size_t at)
{
    if (out.size() % 2)
        out.push_back(0);
    const uint32_t size = static_cast<uint32_t>(out.size() - at - 4);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<BYTE>(size >> (8 * i));
}
inline void StreamHeader(std::vector<BYTE>& out, const char* type, const char* handler, uint32_t scale, uint32_t rate,
                         uint32_t length, uint32_t bufferSize, uint32_t sampleSize, int width, int height)
{
    const size_t at = Open(out, "strh");
    PutTag(out, type);
    PutTag(out, handler);
    Put32(out, 0);  // flags
    Put32(out, 0);  // priority, language
    Put32(out, 0);  // initial frames
    Put32(out, scale);
    Put32(out, rate);
    Put32(out, 0);  // start
    Put32(out, length);
    Put32(out, bufferSize);
    Put32(out, 0xFFFFFFFFu);  // quality
    Put32(out, sampleSize);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(width));
    Put16(out, static_cast<uint16_t>(height));
    CloseAt(out, at);
}
}  // namespace clipfixture

// Writes the clip as a plain RIFF AVI file (the system's AVIFile does not
// write sound reliably): uncompressed 24-bit frames, and with `withSound` a
// 440 Hz tone, 8000 samples a second, 16-bit mono, as long as the pictures,
// interleaved a frame's worth at a time. With `topDown` the rows are stored
// top-down (a negative height), as some tools write them; the pictures are
// the same.
inline bool WriteNumberedClip(const char* path, int width, int height, int frames, bool withSound,
                              bool topDown = false)
{
    using namespace clipfixture;
    const int stride = ((width * 3) + 3) & ~3;
    const uint32_t frameBytes = static_cast<uint32_t>(stride) * static_cast<uint32_t>(height);
    const int rate = 8000;
    const int samplesPerFrame = rate / kClipFramesPerSecond;
    std::vector<BYTE> out;
    const size_t riff = Open(out, "RIFF", "AVI ");
    const size_t hdrl = Open(out, "LIST", "hdrl");
    const size_t avih = Open(out, "avih");
    Put32(out, 1000000 / kClipFramesPerSecond);
    Put32(out, frameBytes * kClipFramesPerSecond);
    Put32(out, 0);
    Put32(out, 0x10);  // has an index
    Put32(out, static_cast<uint32_t>(frames));
    Put32(out, 0);
    Put32(out, withSound ? 2 : 1);
    Put32(out, frameBytes);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    CloseAt(out, avih);
    size_t strl = Open(out, "LIST", "strl");
    StreamHeader(out, "vids", "DIB ", 1, kClipFramesPerSecond, static_cast<uint32_t>(frames), frameBytes, 0, width,
                 height);
    size_t strf = Open(out, "strf");
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(topDown ? -height : height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, BI_RGB);
    Put32(out, frameBytes);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    CloseAt(out, strf);
    CloseAt(out, strl);
    if (withSound) {
        strl = Open(out, "LIST", "strl");
        StreamHeader(out, "auds", "\0\0\0\0", 2, rate * 2, static_cast<uint32_t>(samplesPerFrame * frames),
                     static_cast<uint32_t>(samplesPerFrame * 2), 2, 0, 0);
        strf = Open(out, "strf");
        Put16(out, WAVE_FORMAT_PCM);
        Put16(out, 1);
        Put32(out, static_cast<uint32_t>(rate));
        Put32(out, static_cast<uint32_t>(rate * 2));
        Put16(out, 2);
        Put16(out, 16);
        Put16(out, 0);
        CloseAt(out, strf);
        CloseAt(out, strl);
    }
    CloseAt(out, hdrl);
    const size_t movi = Open(out, "LIST", "movi");
    struct Entry {
        const char* tag;
        uint32_t offset, size;
    };
    std::vector<Entry> index;
    for (int f = 0; f < frames; ++f) {
        std::vector<BYTE> bits = ClipFrameBits(f, width, height);
        if (topDown)
            for (int row = 0; row < height / 2; ++row)
                std::swap_ranges(bits.begin() + static_cast<ptrdiff_t>(row) * stride,
                                 bits.begin() + static_cast<ptrdiff_t>(row + 1) * stride,
                                 bits.begin() + static_cast<ptrdiff_t>(height - 1 - row) * stride);
        index.push_back({"00db", static_cast<uint32_t>(out.size() - movi - 4), frameBytes});
        const size_t chunk = Open(out, "00db");
        out.insert(out.end(), bits.begin(), bits.end());
        CloseAt(out, chunk);
        if (withSound) {
            index.push_back({"01wb", static_cast<uint32_t>(out.size() - movi - 4),
                             static_cast<uint32_t>(samplesPerFrame * 2)});
            const size_t sound = Open(out, "01wb");
            for (int i = 0; i < samplesPerFrame; ++i) {
                const int n = f * samplesPerFrame + i;
                Put16(out, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440 * n / rate))));
            }
            CloseAt(out, sound);
        }
    }
    CloseAt(out, movi);
    const size_t idx1 = Open(out, "idx1");
    for (const Entry& e : index) {
        PutTag(out, e.tag);
        Put32(out, 0x10);  // key frame
        Put32(out, e.offset);
        Put32(out, e.size);
    }
    CloseAt(out, idx1);
    CloseAt(out, riff);
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) &&
                    written == out.size();
    ::CloseHandle(file);
    return ok;
}
