// CGraphReader: a clip of any kind the system's graph decodes (MPEG program
// streams, MP3 sound, AVI with any installed codec), read as the editing
// engine and the compressor read clips: pictures as 32-bit BGRA frames in
// their own size with their exact start times, sound as PCM.
//
// The pictures come from a grabber graph that runs ahead of the reader by a
// few frames and is moved when the reader jumps back or far ahead, in the
// decoder's own planar format where it has one (converted here, in one pass
// into the frame), else as 32-bit RGB. The sound's format is the one its
// decoder's output connects with as the clip opens, which decodes nothing;
// its start is learnt from its first samples beside the first pictures when
// a picture or the sound is first asked for; the sound itself is decoded
// whole, by a second graph on the same file, when it is first asked for, so
// that a clip opened to learn its streams pays for no decoding of its sound,
// and one read for its pictures never pays for the whole of it.
#pragma once

#include <windows.h>

#include <mmreg.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGraphReader {
public:
    CGraphReader();
    ~CGraphReader();
    CGraphReader(const CGraphReader&) = delete;
    CGraphReader& operator=(const CGraphReader&) = delete;

    // Opens `path`; S_OK when a picture or a sound stream decodes, else the
    // graph's reason (VFW_E_INVALIDMEDIATYPE when it found nothing to decode).
    HRESULT Open(const std::wstring& path);
    void Close();

    bool HasVideo() const;
    // A sound stream that a decoder takes to PCM (a sound-only file's
    // decoded when it opened).
    bool HasAudio() const { return m_hasSound; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    double FrameRate() const { return m_fps; }
    double VideoDuration() const { return m_videoDuration; }
    // The sound's length; decodes the sound when it is not yet.
    double AudioDuration();
    // The sound's format (PCM, 8 or 16 bits), and all of its data, placed on
    // the clip's time (silence before a sound that starts late); the data is
    // decoded the first time it is asked for, and is empty when it then does
    // not decode after all.
    const WAVEFORMATEX& SoundFormat() const { return m_wave; }
    const std::vector<uint8_t>& Sound();

    // How many sound samples the graphs of this process's readers have handed
    // over so far: what reading clips' sound has cost.
    static long SoundSamplesRead();

    // The picture showing at `time` seconds (the last frame starting at or
    // before it), BGRA rows top-down, width x height; null without one. The
    // pointer is good until the next call.
    const std::vector<uint32_t>* FrameAt(double time, double* start = nullptr);

private:
    struct VideoStream;
    // Decodes the whole sound into m_sound in the format `wave` (taken as it
    // comes when null); *start gets its first sample's time.
    bool DecodeSound(const WAVEFORMATEX* wave, double* start);
    // Where the clip starts when its pictures have sound beside them: the
    // earlier of the two streams' first samples, learnt once before the
    // first picture or the sound is read.
    void LearnSoundStart();
    // Puts the decoded sound on the clip's time: silence before it when it
    // starts after the clip.
    void PlaceSound(double start);

    std::wstring m_path;
    // The class of the filter that split the file for the pictures, which
    // splits it for the sound too.
    CLSID m_splitter{};
    bool m_haveSplitter = false;
    std::unique_ptr<VideoStream> m_video;
    int32_t m_width = 0, m_height = 0;
    double m_fps = 0.0, m_videoDuration = 0.0;
    // The stream's own time of the first frame, and of the clip's start.
    double m_videoStart = 0.0, m_base = 0.0;
    WAVEFORMATEX m_wave{};
    bool m_hasSound = false, m_soundDecoded = false;
    // Whether m_base counts the sound's start already.
    bool m_baseKnown = true;
    std::vector<uint8_t> m_sound;
    HRESULT m_com = E_FAIL;
};
