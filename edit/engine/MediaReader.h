// Reads one medium for the editing engine: an AVI clip through the system's AVI functions (its pictures
// decoded by the installed codecs, its PCM sound), a still picture through our image library, a WAV file of
// PCM sound, or any other clip or sound the system's graph decodes (MPEG, MP3, AVI of other codecs). Pictures come out as 32-bit BGRA frames scaled to the size asked for; sound as 16-bit samples at
// the rate and channel count asked for.
#pragma once

#include "edit/effects/VideoEffects.h"
#include "media/GraphReader.h"

#include <windows.h>
#include <vfw.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMediaReader {
public:
    CMediaReader() = default;
    ~CMediaReader();
    CMediaReader(const CMediaReader&) = delete;
    CMediaReader& operator=(const CMediaReader&) = delete;

    // Opens the file; false when it is missing or nothing decodes it.
    bool Open(const std::wstring& path);
    void Close();

    bool HasVideo() const { return m_still || m_frames != nullptr || (m_graph && m_graph->HasVideo()); }
    bool HasAudio() const { return !m_samples.empty() || m_audio != nullptr || (m_graph && m_graph->HasAudio()); }
    bool IsStill() const { return m_still; }
    // Seconds of the longest stream (0 for a still picture, which lasts as long as it is shown). A clip read
    // through the system's graph has its sound decoded when its length or samples are first asked for.
    double Duration();
    double VideoDuration() const { return m_videoDuration; }
    double AudioDuration();
    double FrameRate() const { return m_fps; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int SampleRate() const { return static_cast<int>(m_wave.nSamplesPerSec); }
    int Channels() const { return m_wave.nChannels; }

    // The picture at `time` seconds scaled to the target; false without a picture.
    bool Frame(double time, const CVideoFrameRef& target);
    // The picture at `time` in its own size (BGRA, top-down), or null.
    const std::vector<uint32_t>* NativeFrame(double time);
    // `count` sample frames from `time` on, converted to `rate` and `channels`; silence past the end.
    bool Audio(double time, int rate, int channels, size_t count, int16_t* out);

private:
    bool OpenPicture(const std::wstring& path);
    bool OpenWave(const std::wstring& path);
    bool OpenAvi(const std::wstring& path);
    bool OpenThroughGraph(const std::wstring& path);
    // All PCM data (a graph's decoded on first use).
    const std::vector<uint8_t>& Pcm();
    // One sample of `pcm` (channel `channel`) as 16 bits, 0 past the end.
    int16_t Sample(const std::vector<uint8_t>& pcm, int64_t index, int channel) const;

    bool m_still = false;
    PAVIFILE m_file = nullptr;
    PAVISTREAM m_video = nullptr;
    PAVISTREAM m_audio = nullptr;
    PGETFRAME m_frames = nullptr;
    LONG m_firstFrame = 0, m_frameCount = 0;
    double m_fps = 0.0, m_videoDuration = 0.0, m_audioDuration = 0.0;
    int32_t m_width = 0, m_height = 0;
    std::vector<uint32_t> m_picture;  // the current frame in its own size
    LONG m_pictureIndex = -1;
    WAVEFORMATEX m_wave{};
    std::vector<uint8_t> m_samples;  // all PCM data of a WAV or AVI file, read once
    std::unique_ptr<CGraphReader> m_graph;  // a clip the AVI functions do not read
};
