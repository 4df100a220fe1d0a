// CAviWriter: writes an AVI file of one video stream (frames of any
// FOURCC, each of its own size, each marked key frame or not) and,
// optionally, one PCM sound stream whose chunks the caller interleaves with
// the frames in the order it writes them. The headers are written once at
// Open with empty counts and again at Close with the real ones, followed by
// the idx1 index, so a reader that trusts either the headers or the index
// sees the same file. A file that cannot be finished (a write fails, the
// file would pass what a RIFF file can hold, or the writer is destroyed
// without Close) is removed: a caller finds the whole file or none.
//
// Portable: byte order and structure sizes are fixed here, not taken from
// the system's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A FOURCC from four characters, as AVI stores it (the first character in
// the lowest byte).
constexpr uint32_t AviFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// The video stream's format, laid out as the 40-byte bitmap header that AVI
// files carry in the stream's format chunk.
struct AviBitmapHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;  // positive: uncompressed rows bottom-up
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;  // the FOURCC of the frames; 0 for uncompressed rows
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

struct AviVideoFormat {
    AviBitmapHeader bitmap;
    uint32_t handler = 0;  // the codec's FOURCC in the stream header ("MJPG"); 0 for none
    // Frames per second as rate / scale (30000 / 1001 for NTSC).
    uint32_t rate = 25;
    uint32_t scale = 1;
};

struct AviAudioFormat {
    uint16_t channels = 2;
    uint32_t samplesPerSecond = 44100;
    uint16_t bitsPerSample = 16;  // 8 or 16
};

class CAviWriter {
public:
    // The most a RIFF file's 32-bit size fields can describe.
    static constexpr uint64_t kRiffLimit = 0xFFFFFFFFull;

    CAviWriter() = default;
    ~CAviWriter();
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    // Creates (or overwrites) the file at path with the stream headers;
    // audio null for a silent file. False, with GetLastError, when the
    // formats are not usable or the file cannot be made.
    bool Open(const std::string& path, const AviVideoFormat& video, const AviAudioFormat* audio);
    // Appends one frame (size 0 is a frame that repeats the one before).
    bool WriteVideoFrame(const void* data, size_t size, bool keyFrame);
    // Appends one chunk of sound: whole sample frames of the Open format.
    bool WriteAudio(const void* data, size_t size);
    // Writes the index and the final headers and closes the file; false
    // (the file removed) when any write of the file failed.
    bool Close();
    // Closes and removes the file.
    void Abort();

    // Lower than the RIFF limit for callers (or tests) that must stay
    // under a smaller one; a write that would pass it fails.
    void SetMaxFileSize(uint64_t bytes) { m_maxFileSize = bytes < kRiffLimit ? bytes : kRiffLimit; }

    bool IsOpen() const { return m_file != nullptr; }
    uint32_t GetVideoFrames() const { return m_videoFrames; }
    uint64_t GetAudioBytes() const { return m_audioBytes; }
    const std::string& GetLastError() const { return m_lastError; }

private:
    struct IndexEntry {
        uint32_t id;
        uint32_t flags;
        uint32_t offset;
        uint32_t size;
    };
    std::vector<uint8_t> BuildHeaders() const;
    bool WriteChunk(uint32_t id, const void* data, size_t size, uint32_t flags);
    bool WriteBytes(const void* data, size_t size);
    bool Fail(const std::string& message);

    FILE* m_file = nullptr;
    std::string m_path;
    AviVideoFormat m_video;
    AviAudioFormat m_audio;
    bool m_hasAudio = false;
    bool m_failed = false;
    uint64_t m_written = 0;       // bytes of the file so far
    uint64_t m_moviStart = 0;     // offset of the movi list's type FOURCC
    uint32_t m_videoFrames = 0;
    uint64_t m_audioBytes = 0;
    uint32_t m_largestChunk = 0;
    uint64_t m_maxFileSize = kRiffLimit;
    std::vector<IndexEntry> m_index;
    std::string m_lastError;
};
