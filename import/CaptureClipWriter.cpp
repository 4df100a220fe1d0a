/*
 * Turns frames and sound blocks that arrive at uneven times into two steady streams of one AVI
 * file. Each call compares where its data belongs on the clock with what has been written so far,
 * then fills the gap, trims the overlap or leaves the data out. The first frame fixes the clip's
 * start; sound that comes earlier waits in m_pendingSound until then. One mutex guards this state,
 * and the private writing methods expect it to be held already, since a std::mutex cannot be
 * locked twice by one thread.
 */
#include "import/CaptureClipWriter.h"

#include <algorithm>
#include <cmath>

namespace {
// How far ahead of the clock a sound device may be before its blocks are
// left out: a real device is never ahead by more than its buffers.
const double kSoundSlack = 0.5;
// The sound kept from before the first frame.
const double kPendingSeconds = 10.0;
const int kQuality = 85;
}  // namespace

bool CCaptureClipWriter::Open(const std::string& path, int32_t width, int32_t height, int64_t interval,
                              const AviAudioFormat* sound)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_avi.IsOpen() || width <= 0 || height <= 0 || width > 8192 || height > 8192 || interval <= 0)
        return false;
    // A sound format that cannot be handled does not fail the recording: the clip is made without
    // sound.
    if (sound && (sound->channels < 1 || sound->channels > 2 || sound->samplesPerSecond == 0 ||
                  (sound->bitsPerSample != 8 && sound->bitsPerSample != 16)))
        sound = nullptr;
    AviVideoFormat video;
    video.bitmap.width = width;
    video.bitmap.height = height;
    video.bitmap.bitCount = 24;
    video.bitmap.compression = AviFourCC('M', 'J', 'P', 'G');
    video.bitmap.sizeImage = static_cast<uint32_t>(CMjpegFrameCodec::RowBytes(width) * height);
    video.handler = AviFourCC('M', 'J', 'P', 'G');
    // The rate as 10,000,000 / interval, exactly as the camera gave it.
    video.rate = 10000000;
    video.scale = static_cast<uint32_t>(interval);
    if (!m_avi.Open(path, video, sound))
        return false;
    m_codec.SetQuality(kQuality);
    m_packed.resize(CMjpegFrameCodec::MaxCompressedSize(width, height));
    m_last.clear();
    m_width = width;
    m_height = height;
    m_interval = static_cast<double>(interval) / 1e7;
    m_hasSound = sound != nullptr;
    if (sound)
        m_sound = *sound;
    // Bytes of one sample across all channels: 16-bit stereo gives 4.
    m_blockAlign = m_hasSound ? m_sound.channels * (m_sound.bitsPerSample / 8u) : 1;
    m_started = false;
    m_soundPlaced = false;
    m_soundReceived = 0;
    m_soundWritten = 0;
    m_pendingSound.clear();
    return true;
}

bool CCaptureClipWriter::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_avi.IsOpen();
}

uint32_t CCaptureClipWriter::FrameCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_avi.GetVideoFrames();
}

uint64_t CCaptureClipWriter::SoundBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_soundWritten;
}

// Rounds down to whole samples, so that channels and byte pairs stay aligned: half a second of
// 16-bit stereo at 44100 is 22050 * 4 = 88200 bytes. Negative times and NaN fail the test and give
// 0.
uint64_t CCaptureClipWriter::SoundBytesAt(double seconds) const
{
    if (!(seconds > 0))
        return 0;
    const double samples = std::floor(seconds * m_sound.samplesPerSecond);
    return static_cast<uint64_t>(samples) * m_blockAlign;
}

bool CCaptureClipWriter::WriteFrameLocked(const uint8_t* data, size_t size)
{
    return m_avi.WriteVideoFrame(data, size, true);
}

bool CCaptureClipWriter::WriteSoundLocked(const uint8_t* data, size_t size)
{
    if (!size)
        return true;
    if (!m_avi.WriteAudio(data, size))
        return false;
    m_soundWritten += size;
    return true;
}

// Written in pieces of at most 65536 bytes, a multiple of every sample size Open accepts, so no
// piece splits a sample: 150000 bytes go out as 65536, 65536 and 18928.
bool CCaptureClipWriter::WriteSilenceLocked(uint64_t bytes)
{
    // 8-bit PCM is unsigned: its silence is the middle value.
    const std::vector<uint8_t> quiet(static_cast<size_t>(std::min<uint64_t>(bytes, 1u << 16)),
                                     m_sound.bitsPerSample == 8 ? 0x80 : 0);
    while (bytes) {
        const size_t part = static_cast<size_t>(std::min<uint64_t>(bytes, quiet.size()));
        if (!WriteSoundLocked(quiet.data(), part))
            return false;
        bytes -= part;
    }
    return true;
}

bool CCaptureClipWriter::AddFrame(const uint8_t* bits, size_t size, double at)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_avi.IsOpen() || !bits || size < CMjpegFrameCodec::RowBytes(m_width) * m_height)
        return false;
    if (m_started) {
        // Where the frame's time falls in the stream, in frames; up to about
        // one frame either way is the scheduler's jitter, not a missed or an
        // extra frame.
        const double slot = (at - m_clipStart) / m_interval;
        // The stream may lead the clock by half a frame and lag it by one and a half. With 3
        // frames written, one for slot 2 is left out, as 3 > 2.5, which still counts as success.
        // One for slot 7 first has the last frame repeated three times, until 6 are written, and
        // then follows as the seventh.
        double written = m_avi.GetVideoFrames();
        if (written > slot + 0.5)
            return true;
        for (; written < slot - 1.5; ++written)
            if (!WriteFrameLocked(m_last.data(), m_last.size()))
                return false;
    }
    const size_t packed = m_codec.Compress(bits, m_width, m_height, true, m_packed.data(), m_packed.size());
    if (!packed || !WriteFrameLocked(m_packed.data(), packed))
        return false;
    // Kept only once written, so a repeat is always a frame that is already in the clip.
    m_last.assign(m_packed.begin(), m_packed.begin() + static_cast<ptrdiff_t>(packed));
    if (!m_started) {
        m_started = true;
        m_clipStart = at;
        if (m_hasSound && m_soundPlaced && !m_pendingSound.empty()) {
            // The waiting sound, from where the clip begins.
            const uint64_t pendingFrom = m_soundReceived - m_pendingSound.size();
            const double pendingStart = m_soundStart + static_cast<double>(pendingFrom) / m_sound.samplesPerSecond /
                                                           m_blockAlign;
            // With 16000 bytes a second, 32000 waiting bytes that start at 5.0 and a clip that
            // starts at 6.5, 24000 are skipped and 8000 written. The limit covers sound that ended
            // before the clip began.
            const uint64_t skip = std::min<uint64_t>(SoundBytesAt(m_clipStart - pendingStart), m_pendingSound.size());
            const bool ok = WriteSoundLocked(m_pendingSound.data() + skip, m_pendingSound.size() - skip);
            m_pendingSound.clear();
            return ok;
        }
    }
    return true;
}

bool CCaptureClipWriter::AddSound(const uint8_t* data, size_t size, double at)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_avi.IsOpen() || !m_hasSound || !data)
        return false;
    size -= size % m_blockAlign;
    if (!size)
        return true;
    const double rate = static_cast<double>(m_sound.samplesPerSecond) * m_blockAlign;  // bytes a second
    if (!m_soundPlaced) {
        m_soundPlaced = true;
        // The time given is that of the block's end, so its length is taken off: 16000 bytes at
        // 16000 a second arriving at 6.0 began at 5.0.
        m_soundStart = at - size / rate;
    }
    // Held to the clock: what would end past now and the slack is dropped.
    if (m_soundStart + (m_soundReceived + size) / rate > at + kSoundSlack)
        return true;
    // Blocks dropped above are not counted, so the next one accepted follows directly on the last.
    // Positions come from this count and not from each arrival time, which keeps jitter from
    // opening gaps.
    const uint64_t receivedBefore = m_soundReceived;
    m_soundReceived += size;
    if (!m_started) {
        m_pendingSound.insert(m_pendingSound.end(), data, data + size);
        // Only the newest ten seconds are kept, which bounds the memory while no frame comes.
        const size_t keep = static_cast<size_t>(SoundBytesAt(kPendingSeconds));
        if (m_pendingSound.size() > keep)
            m_pendingSound.erase(m_pendingSound.begin(),
                                 m_pendingSound.begin() + static_cast<ptrdiff_t>(m_pendingSound.size() - keep));
        return true;
    }
    // Where the block belongs in the clip's sound, in bytes (before the
    // clip's start when negative).
    const double blockStart = m_soundStart + receivedBefore / rate - m_clipStart;
    // SoundBytesAt gives 0 for negative times, so a block from before the clip's start is measured
    // by its distance and the sign put back.
    const int64_t position = blockStart >= 0 ? static_cast<int64_t>(SoundBytesAt(blockStart))
                                             : -static_cast<int64_t>(SoundBytesAt(-blockStart));
    const int64_t written = static_cast<int64_t>(m_soundWritten);
    if (position + static_cast<int64_t>(size) <= written)
        return true;
    if (position > written && !WriteSilenceLocked(static_cast<uint64_t>(position - written)))
        return false;
    // A block that straddles the clip's start loses its early part: at position -4000 with nothing
    // written, 16000 bytes are cut to the last 12000.
    const size_t skip = position < written ? static_cast<size_t>(written - position) : 0;
    return WriteSoundLocked(data + skip, size - skip);
}

bool CCaptureClipWriter::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_avi.IsOpen())
        return false;
    bool ok = true;
    if (m_hasSound && m_avi.GetVideoFrames() > 0) {
        // A frame is repeated only if its whole interval fits within the sound; the 1e-9 absorbs
        // rounding. At 0.04 seconds a frame, 50 frames beside 2.1 seconds of sound grow to 52, as
        // a 53rd would end at 2.12.
        const double rate = static_cast<double>(m_sound.samplesPerSecond) * m_blockAlign;
        // Frames up to the sound's end, then silence up to the frames' end.
        while (ok && (m_avi.GetVideoFrames() + 1) * m_interval <= m_soundWritten / rate + 1e-9)
            ok = WriteFrameLocked(m_last.data(), m_last.size());
        // Counted after the repeats above. 50 frames of 0.04 seconds beside 1.5 seconds of sound
        // at 16000 bytes a second need 8000 bytes of silence.
        const uint64_t wanted = SoundBytesAt(m_avi.GetVideoFrames() * m_interval);
        if (ok && m_soundWritten < wanted)
            ok = WriteSilenceLocked(wanted - m_soundWritten);
    }
    m_pendingSound.clear();
    // The file is closed whether or not the evening out succeeded, hence the order of the two
    // operands.
    return m_avi.Close() && ok;
}
