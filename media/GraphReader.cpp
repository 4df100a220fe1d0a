#include "media/GraphReader.h"

#include "image/codecs/Yuv420Frame.h"
#include "media/GrabberGraph.h"
#include "media/GraphFilters.h"
#include "media/GraphPins.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {
constexpr double kUnits = 10000000.0;  // 100-nanosecond units a second
// Frames the graph may decode ahead of the reader.
constexpr size_t kFramesAhead = 6;
// A jump forward longer than this seeks rather than decoding its way there.
constexpr double kLongestWalk = 3.0;
// How long the sound may take to decode, at most.
constexpr DWORD kSoundTimeoutMs = 120000;
// How long the sound's first samples may come after the first picture's.
constexpr DWORD kSoundProbeMs = 3000;

std::atomic<long> g_soundSamples{0};

// The wave format of a connected sound stream: PCM of 8 or 16 bits.
bool PcmFormat(const AM_MEDIA_TYPE& format, WAVEFORMATEX* wave)
{
    if (format.formattype != FORMAT_WaveFormatEx || format.cbFormat < 16 || !format.pbFormat)
        return false;
    *wave = WAVEFORMATEX{};
    std::memcpy(wave, format.pbFormat, 16);
    if (wave->nChannels == 0 || wave->nSamplesPerSec == 0 || (wave->wBitsPerSample != 8 && wave->wBitsPerSample != 16))
        return false;
    wave->wFormatTag = WAVE_FORMAT_PCM;
    wave->nBlockAlign = static_cast<WORD>(wave->nChannels * wave->wBitsPerSample / 8);
    wave->nAvgBytesPerSec = wave->nSamplesPerSec * wave->nBlockAlign;
    return true;
}

// Notes when the sound's first sample comes, and lets the rest go.
class CSoundProbe : public CGrabberCallback {
public:
    STDMETHODIMP SampleCB(double time, IMediaSample* sample) override
    {
        if (sample->GetActualDataLength() <= 0)
            return S_OK;
        ++g_soundSamples;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_seen) {
            m_seen = true;
            m_first = time;
            m_came.notify_all();
        }
        return S_OK;
    }
    // The first sample's time, waiting up to timeoutMs for it.
    bool First(DWORD timeoutMs, double* time)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_came.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_seen; }))
            return false;
        *time = m_first;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_came;
    bool m_seen = false;
    double m_first = 0.0;
};

// Collects the whole sound stream.
class CSoundSink : public CGrabberCallback {
public:
    STDMETHODIMP SampleCB(double time, IMediaSample* sample) override
    {
        BYTE* data = nullptr;
        const long size = sample->GetActualDataLength();
        if (FAILED(sample->GetPointer(&data)) || size <= 0)
            return S_OK;
        ++g_soundSamples;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bytes.empty())
            m_first = time;
        m_bytes.insert(m_bytes.end(), data, data + size);
        return S_OK;
    }
    std::mutex m_mutex;
    std::vector<uint8_t> m_bytes;
    double m_first = 0.0;
};
}  // namespace

// The picture stream: the graph's streaming thread fills a short queue of
// decoded samples as they come, the reader takes them in order and turns the
// one it shows into pixels. The splitter waits for each sample's delivery to
// end before it decodes the next, so the thread does no more than copy.
struct CGraphReader::VideoStream : public CGrabberCallback {
    struct Frame {
        double start = 0.0;
        std::vector<uint8_t> sample;  // the picture as the decoder gave it
    };

    // The bytes of one picture as it comes.
    size_t SampleBytes() const
    {
        const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
        return layout == kRgb32 ? w * 4 * h : w * h + 2 * (w / 2) * (h / 2);
    }

    STDMETHODIMP SampleCB(double time, IMediaSample* sample) override
    {
        BYTE* data = nullptr;
        const size_t bytes = SampleBytes();
        if (FAILED(sample->GetPointer(&data)) || static_cast<size_t>(sample->GetActualDataLength()) < bytes)
            return S_OK;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return flushing || queue.size() < kFramesAhead; });
        if (flushing)
            return S_OK;
        Frame frame;
        if (!spare.empty()) {
            frame.sample.swap(spare.back());
            spare.pop_back();
        }
        lock.unlock();
        frame.start = origin + time;
        frame.sample.assign(data, data + bytes);
        lock.lock();
        queue.push_back(std::move(frame));
        changed.notify_all();
        return S_OK;
    }

    // The current frame's pixels, made from its sample the first time.
    const std::vector<uint32_t>& Picture()
    {
        if (pictureMade)
            return picture;
        const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
        const uint8_t* data = current.sample.data();
        picture.resize(w * h);
        if (layout == kRgb32) {
            // 32-bit RGB rows come bottom-up unless the height is negative;
            // the fourth byte is not alpha, so every pixel is made opaque.
            for (size_t row = 0; row < h; ++row) {
                const uint32_t* src = reinterpret_cast<const uint32_t*>(data + w * 4 * (bottomUp ? h - 1 - row : row));
                uint32_t* dst = &picture[row * w];
                for (size_t x = 0; x < w; ++x)
                    dst[x] = src[x] | 0xFF000000u;
            }
        } else {
            // The planes follow each other without padding: the luma, then
            // Cb and Cr (I420) or Cr and Cb (YV12).
            const uint8_t* first = data + w * h;
            const uint8_t* second = first + (w / 2) * (h / 2);
            Yuv420Planes planes;
            planes.y = data;
            planes.u = layout == kI420 ? first : second;
            planes.v = layout == kI420 ? second : first;
            planes.yStride = w;
            planes.chromaStride = w / 2;
            Yuv420ToBgra(planes, width, height, DefaultYuvMatrix(height), picture.data(), w);
        }
        pictureMade = true;
        return picture;
    }

    // Stops the graph (the streaming thread let out of a wait for room
    // first), dropping what was queued.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            flushing = true;
            changed.notify_all();
        }
        graph.Stop();
        std::lock_guard<std::mutex> lock(mutex);
        for (Frame& frame : queue)
            spare.push_back(std::move(frame.sample));
        queue.clear();
        flushing = false;
    }

    // Starts the stream from `time` seconds of its own, dropping what was
    // queued. Samples then carry their times from there.
    bool Restart(double time)
    {
        Stop();
        const double at = std::max(0.0, time);
        origin = at;
        if (FAILED(graph.Seek(static_cast<LONGLONG>(at * kUnits + 0.5))))
            origin = 0.0;  // a stream that cannot seek starts over from its beginning
        running = SUCCEEDED(graph.Run());
        ended = false;
        haveCurrent = false;
        return running;
    }

    // Makes the next frame the current one; false at the stream's end.
    bool Next()
    {
        double start = 0.0;
        if (!PeekStart(&start))
            return false;
        std::lock_guard<std::mutex> lock(mutex);
        if (!current.sample.empty())
            spare.push_back(std::move(current.sample));
        current = std::move(queue.front());
        queue.pop_front();
        changed.notify_all();
        pictureMade = false;
        return true;
    }

    // The start of the next frame (waits for it); false at the stream's end.
    bool PeekStart(double* start)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (queue.empty()) {
            if (ended)
                return false;
            if (!changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return !queue.empty(); })) {
                lock.unlock();
                long code = 0;
                const bool done = graph.WaitForEnd(0, &code) == S_OK;
                lock.lock();
                if (done && queue.empty()) {
                    ended = true;
                    return false;
                }
            }
        }
        *start = queue.front().start;
        return true;
    }

    CGrabberGraph graph;
    enum Layout { kRgb32, kI420, kYv12 } layout = kRgb32;
    int32_t width = 0, height = 0;
    bool bottomUp = true;
    double origin = 0.0;  // where the stream was started; sample times count from it
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Frame> queue;
    std::vector<std::vector<uint8_t>> spare;
    bool flushing = false;
    // Used by the reader's thread only.
    bool running = false, ended = false, haveCurrent = false, pictureMade = false;
    Frame current;
    std::vector<uint32_t> picture;
};

CGraphReader::CGraphReader() = default;

CGraphReader::~CGraphReader()
{
    Close();
}

long CGraphReader::SoundSamplesRead()
{
    return g_soundSamples;
}

bool CGraphReader::HasVideo() const
{
    return m_video != nullptr;
}

double CGraphReader::AudioDuration()
{
    const std::vector<uint8_t>& sound = Sound();
    return m_wave.nAvgBytesPerSec ? static_cast<double>(sound.size()) / m_wave.nAvgBytesPerSec : 0.0;
}

void CGraphReader::Close()
{
    if (m_video) {
        {
            std::lock_guard<std::mutex> lock(m_video->mutex);
            m_video->flushing = true;
            m_video->changed.notify_all();
        }
        m_video->graph.Close();
        m_video.reset();
    }
    m_path.clear();
    m_haveSplitter = false;
    m_hasSound = m_soundDecoded = false;
    m_baseKnown = true;
    m_sound.clear();
    m_wave = WAVEFORMATEX{};
    m_width = m_height = 0;
    m_fps = m_videoDuration = m_videoStart = m_base = 0.0;
    if (SUCCEEDED(m_com))
        CoUninitialize();
    m_com = E_FAIL;
}

HRESULT CGraphReader::Open(const std::wstring& path)
{
    Close();
    m_com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    m_path = path;
    auto video = std::make_unique<VideoStream>();
    HRESULT hr = video->graph.Open(path.c_str(), MEDIATYPE_Video, MEDIASUBTYPE_RGB32, video.get());
    if (SUCCEEDED(hr)) {
        const AM_MEDIA_TYPE& format = video->graph.Format();
        if (format.formattype == FORMAT_VideoInfo && format.cbFormat >= sizeof(VIDEOINFOHEADER) && format.pbFormat) {
            const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(format.pbFormat);
            video->width = info->bmiHeader.biWidth;
            video->height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
            video->bottomUp = info->bmiHeader.biHeight > 0;
            m_fps = info->AvgTimePerFrame > 0 ? kUnits / static_cast<double>(info->AvgTimePerFrame) : 25.0;
        }
        const bool sized =
            video->width > 0 && video->height > 0 && video->width <= 16384 && video->height <= 16384;
        // The decoder's planar pictures where their rows and planes follow
        // each other unpadded (any stride convention gives that layout for
        // such sizes).
        if (sized && video->width % 8 == 0 && video->height % 2 == 0) {
            const GUID planar[] = {kMediaSubtypeI420, MEDIASUBTYPE_YV12};
            if (video->graph.Reconnect(planar, 2) == S_OK) {
                const GUID& subtype = video->graph.Format().subtype;
                video->layout = IsEqualGUID(subtype, kMediaSubtypeI420) ? VideoStream::kI420
                                : IsEqualGUID(subtype, MEDIASUBTYPE_YV12) ? VideoStream::kYv12
                                                                          : VideoStream::kRgb32;
            }
        }
        // The sound's format is the one its decoder's output was connected
        // with: connecting decodes nothing. Its start waits for the first
        // picture or sound asked for (LearnSoundStart).
        const bool soundConnects = sized &&
                                   SUCCEEDED(video->graph.AddStream(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, nullptr)) &&
                                   PcmFormat(video->graph.StreamFormat(), &m_wave);
        video->graph.RemoveStream();
        // The first frame tells where the stream's times start (an MPEG
        // program stream's are seldom 0); a stream that gives none has no
        // picture to read.
        double first = 0.0;
        if (sized && video->Restart(0.0) && video->PeekStart(&first)) {
            m_width = video->width;
            m_height = video->height;
            m_videoStart = first;
            // The graph's length counts from the clip's start already.
            m_videoDuration = static_cast<double>(video->graph.Duration()) / kUnits;
            m_haveSplitter = video->graph.SplitterClass(&m_splitter);
            m_video = std::move(video);
            // A splitter without a sound stream, or whose sound no decoder
            // takes, has none to decode later either.
            m_hasSound = soundConnects;
        } else {
            hr = VFW_E_INVALIDMEDIATYPE;
            video->graph.Close();
        }
    }
    // Until the sound's start is known the clip starts with its pictures.
    m_base = m_videoStart;
    m_baseKnown = !m_hasSound;
    if (!m_video) {
        // Sound alone: decoded whole now, which tells where it starts.
        double soundStart = 0.0;
        m_wave = WAVEFORMATEX{};
        m_hasSound = DecodeSound(nullptr, &soundStart);
        m_soundDecoded = m_baseKnown = true;
        m_base = soundStart;
        if (m_hasSound)
            PlaceSound(soundStart);
    }
    if (!m_video && !m_hasSound) {
        Close();
        return FAILED(hr) ? hr : VFW_E_INVALIDMEDIATYPE;
    }
    return S_OK;
}

void CGraphReader::LearnSoundStart()
{
    if (m_baseKnown || !m_video)
        return;
    m_baseKnown = true;
    // The sound's first samples beside the pictures' first, in the pictures'
    // graph; the pictures then run on alone from the start again.
    VideoStream& v = *m_video;
    v.Stop();
    CSoundProbe probe;
    double first = 0.0, soundStart = 0.0;
    if (SUCCEEDED(v.graph.AddStream(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, &probe)) && v.Restart(0.0) &&
        v.PeekStart(&first) && probe.First(kSoundProbeMs, &soundStart))
        m_base = std::min(m_videoStart, soundStart);
    // A sound that did not tell in time is placed by its own start when it
    // is decoded; the clip then starts with its pictures.
    v.Stop();
    v.graph.RemoveStream();
    v.running = false;
    v.haveCurrent = false;
}

const std::vector<uint8_t>& CGraphReader::Sound()
{
    if (m_hasSound && !m_soundDecoded) {
        m_soundDecoded = true;
        // Asked for on any thread: the graphs need COM there.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        LearnSoundStart();
        const WAVEFORMATEX wave = m_wave;
        double start = 0.0;
        if (DecodeSound(&wave, &start))
            PlaceSound(start);
        else
            m_sound.clear();
        if (SUCCEEDED(com))
            CoUninitialize();
    }
    return m_sound;
}

bool CGraphReader::DecodeSound(const WAVEFORMATEX* expected, double* start)
{
    CSoundSink sink;
    CGrabberGraph graph;
    if (FAILED(graph.Open(m_path.c_str(), MEDIATYPE_Audio, MEDIASUBTYPE_PCM, &sink,
                          m_haveSplitter ? &m_splitter : nullptr)))
        return false;
    WAVEFORMATEX wave{};
    // The format told when the clip opened is the one its readers expect.
    if (!PcmFormat(graph.Format(), &wave) || (expected && std::memcmp(&wave, expected, 16) != 0))
        return false;
    long code = 0;
    if (FAILED(graph.Run()) || graph.WaitForEnd(kSoundTimeoutMs, &code) != S_OK || code != EC_COMPLETE) {
        graph.Close();
        return false;
    }
    graph.Close();
    if (sink.m_bytes.empty())
        return false;
    *start = sink.m_first;
    m_sound.swap(sink.m_bytes);
    m_sound.resize(m_sound.size() - m_sound.size() % wave.nBlockAlign);
    m_wave = wave;
    return !m_sound.empty();
}

void CGraphReader::PlaceSound(double start)
{
    // A stream that starts late starts with silence; one that starts earlier
    // than the clip (which a sound decoded apart from the pictures might)
    // loses its head.
    const double lead = (start - m_base) * m_wave.nSamplesPerSec;
    if (lead >= 0) {
        const size_t bytes = static_cast<size_t>(lead + 0.5) * m_wave.nBlockAlign;
        m_sound.insert(m_sound.begin(), bytes, m_wave.wBitsPerSample == 8 ? 0x80 : 0);
    } else {
        const size_t bytes = std::min(m_sound.size(), static_cast<size_t>(-lead + 0.5) * m_wave.nBlockAlign);
        m_sound.erase(m_sound.begin(), m_sound.begin() + static_cast<std::ptrdiff_t>(bytes));
    }
}

const std::vector<uint32_t>* CGraphReader::FrameAt(double time, double* start)
{
    if (!m_video)
        return nullptr;
    LearnSoundStart();
    VideoStream& v = *m_video;
    // Half a frame of slack: times that land on a frame's start count as it.
    const double slack = m_fps > 0 ? 0.5 / m_fps : 0.02;
    // The stream's own time of the frame asked for.
    const double wanted = time + m_base + slack;
    const bool behind = v.haveCurrent && wanted < v.current.start;
    // Past the stream's end the last frame stays: a stream that has ended is
    // not sought again for times beyond it.
    const bool farAhead = v.haveCurrent && !v.ended && wanted > v.current.start + kLongestWalk;
    if (!v.running || behind || farAhead || (!v.haveCurrent && v.ended)) {
        // The decoder starts at a key frame at or after the place sought,
        // so the place is moved back until the first frame comes before
        // the one asked for; the stream's start always does.
        for (double back = 1.0;; back *= 3.0) {
            const double from = wanted - back > 0.0 ? wanted - back : 0.0;
            if (!v.Restart(from))
                return nullptr;
            double first = 0.0;
            if (from == 0.0 || (v.PeekStart(&first) && first <= wanted))
                break;
        }
    }
    double next = 0.0;
    while (!v.haveCurrent || (v.PeekStart(&next) && next <= wanted)) {
        if (!v.Next())
            break;
        v.haveCurrent = true;
    }
    if (!v.haveCurrent)
        return nullptr;
    if (start)
        *start = v.current.start - m_base;
    return &v.Picture();
}
