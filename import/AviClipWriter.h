// CAviClipWriter: writes an AVI file of uncompressed 24-bit frames, one at
// a time as they come, with the index players seek by. Used where the
// system's own AVI writing cannot run: the frames the camera delivers are
// written here as they arrive, and Close makes the file whole, so a clip
// cut short (the camera gone) is still a clip that plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

class CAviClipWriter {
public:
    CAviClipWriter() = default;
    ~CAviClipWriter();
    CAviClipWriter(const CAviClipWriter&) = delete;
    CAviClipWriter& operator=(const CAviClipWriter&) = delete;

    // Creates the file for frames of width x height (bottom-up rows, each
    // padded to 4 bytes) at one frame per `interval` (100 ns units).
    bool Open(const char* path, int32_t width, int32_t height, int64_t interval);
    // Appends one frame of FrameBytes() bytes; false when the file cannot
    // take it (the clip so far stays good). Safe from any one thread at a
    // time alongside Close.
    bool AddFrame(const uint8_t* bits, size_t size);
    // Writes the index and the counts; the file is then a complete clip.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }
    uint32_t FrameCount() const { return m_frames; }
    size_t FrameBytes() const { return m_frameBytes; }

private:
    std::mutex m_lock;
    FILE* m_file = nullptr;
    size_t m_frameBytes = 0;
    uint32_t m_frames = 0;
    bool m_failed = false;
    long m_moviStart = 0;  // position of the "movi" tag
    std::vector<uint32_t> m_offsets;
};
