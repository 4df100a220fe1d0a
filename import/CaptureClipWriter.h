// CCaptureClipWriter: the clip a camera records where the system's AVI
// writing cannot run. Frames are compressed to Motion-JPEG as they arrive,
// the sound recorded beside them goes in as PCM, and both are written into
// one AVI file in the order they come, so the two streams interleave.
//
// Both are placed by the recording's clock (seconds, any origin) at which
// they arrived:
//  - the clip begins with the first frame; the stream runs at the rate given
//    to Open, so a frame that comes more than an interval late repeats the
//    one before for the slots it missed, and one that comes more than an
//    interval early is left out;
//  - sound is placed from its first block (which ends when it arrives):
//    sound from before the first frame is left out, a start after it is
//    preceded by silence, and a device that hands over more than time allows
//    is held to the clock;
//  - Close evens the two streams out, so frames and sound last as long.
// Frames and sound come on two threads; the calls are safe from both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "image/codecs/AviWriter.h"
#include "image/codecs/MjpegFrameCodec.h"

class CCaptureClipWriter {
public:
    CCaptureClipWriter() = default;
    CCaptureClipWriter(const CCaptureClipWriter&) = delete;
    CCaptureClipWriter& operator=(const CCaptureClipWriter&) = delete;

    // Creates the file for 24-bit bottom-up frames of width x height at one
    // frame per `interval` (100 ns units), with a sound stream of that
    // format when sound is given (8- or 16-bit PCM). False when the sizes
    // are not usable or the file cannot be made.
    bool Open(const std::string& path, int32_t width, int32_t height, int64_t interval, const AviAudioFormat* sound);
    // One frame of width x height 24-bit rows that arrived at `at`.
    bool AddFrame(const uint8_t* bits, size_t size, double at);
    // A block of sound (whole samples) whose end arrived at `at`.
    bool AddSound(const uint8_t* data, size_t size, double at);
    // Evens out the streams and finishes the file; false (the file gone)
    // when any write failed.
    bool Close();

    bool IsOpen() const;
    bool HasSound() const { return m_hasSound; }
    uint32_t FrameCount() const;
    uint64_t SoundBytes() const;

private:
    bool WriteFrameLocked(const uint8_t* data, size_t size);
    bool WriteSoundLocked(const uint8_t* data, size_t size);
    bool WriteSilenceLocked(uint64_t bytes);
    // Sound bytes from the clip's start to a time on the clock.
    uint64_t SoundBytesAt(double seconds) const;

    mutable std::mutex m_lock;
    CAviWriter m_avi;
    CMjpegFrameCodec m_codec;  // used by the frames' thread only
    std::vector<uint8_t> m_packed;
    std::vector<uint8_t> m_last;  // the last frame written, for repeats
    int32_t m_width = 0;
    int32_t m_height = 0;
    double m_interval = 0;  // seconds
    bool m_hasSound = false;
    AviAudioFormat m_sound;
    uint32_t m_blockAlign = 1;
    bool m_started = false;  // the first frame has come
    double m_clipStart = 0;
    bool m_soundPlaced = false;  // the sound's start on the clock is known
    double m_soundStart = 0;
    uint64_t m_soundReceived = 0;         // bytes the device has handed over
    std::vector<uint8_t> m_pendingSound;  // from before the first frame
    uint64_t m_soundWritten = 0;          // bytes in the clip, silence included
};
