#include "media/GraphReader.h"

#include "media/GrabberGraph.h"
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

// Collects the whole sound stream.
class CSoundSink : public CGrabberCallback {
public:
    STDMETHODIMP SampleCB(double time, IMediaSample* sample) override
    {
        BYTE* data = nullptr;
        const long size = sample->GetActualDataLength();
        if (FAILED(sample->GetPointer(&data)) || size <= 0)
            return S_OK;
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
// decoded frames, the reader takes them in order.
struct CGraphReader::VideoStream : public CGrabberCallback {
    struct Frame {
        double start = 0.0;
        std::vector<uint32_t> pixels;
    };

    STDMETHODIMP SampleCB(double time, IMediaSample* sample) override
    {
        BYTE* data = nullptr;
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        if (FAILED(sample->GetPointer(&data)) ||
            static_cast<size_t>(sample->GetActualDataLength()) < rowBytes * static_cast<size_t>(height))
            return S_OK;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return flushing || queue.size() < kFramesAhead; });
        if (flushing)
            return S_OK;
        Frame frame;
        if (!spare.empty()) {
            frame.pixels.swap(spare.back());
            spare.pop_back();
        }
        lock.unlock();
        frame.start = origin + time;
        frame.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // 32-bit RGB rows come bottom-up unless the height is negative; the
        // fourth byte is not alpha, so every pixel is made opaque.
        for (int32_t row = 0; row < height; ++row) {
            const uint32_t* src =
                reinterpret_cast<const uint32_t*>(data + rowBytes * static_cast<size_t>(bottomUp ? height - 1 - row : row));
            uint32_t* dst = &frame.pixels[static_cast<size_t>(row) * width];
            for (int32_t x = 0; x < width; ++x)
                dst[x] = src[x] | 0xFF000000u;
        }
        lock.lock();
        queue.push_back(std::move(frame));
        changed.notify_all();
        return S_OK;
    }

    // Starts the stream from `time` seconds of its own, dropping what was
    // queued. Samples then carry their times from there.
    bool Restart(double time)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            flushing = true;
            changed.notify_all();
        }
        graph.Stop();
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (Frame& frame : queue)
                spare.push_back(std::move(frame.pixels));
            queue.clear();
            flushing = false;
        }
        const double at = std::max(0.0, time);
        origin = at;
        if (FAILED(graph.Seek(static_cast<LONGLONG>(at * kUnits + 0.5))))
            origin = 0.0;  // a stream that cannot seek starts over from its beginning
        running = SUCCEEDED(graph.Run());
        ended = false;
        haveCurrent = false;
        return running;
    }

    // Takes the next frame into `out`; false at the stream's end.
    bool Next(Frame* out)
    {
        double start = 0.0;
        if (!PeekStart(&start))
            return false;
        std::lock_guard<std::mutex> lock(mutex);
        if (!out->pixels.empty())
            spare.push_back(std::move(out->pixels));
        *out = std::move(queue.front());
        queue.pop_front();
        changed.notify_all();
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
    int32_t width = 0, height = 0;
    bool bottomUp = true;
    double origin = 0.0;  // where the stream was started; sample times count from it
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Frame> queue;
    std::vector<std::vector<uint32_t>> spare;
    bool flushing = false;
    // Used by the reader's thread only.
    bool running = false, ended = false, haveCurrent = false;
    Frame current;
};

CGraphReader::CGraphReader() = default;

CGraphReader::~CGraphReader()
{
    Close();
}

bool CGraphReader::HasVideo() const
{
    return m_video != nullptr;
}

double CGraphReader::AudioDuration() const
{
    return m_wave.nAvgBytesPerSec ? static_cast<double>(m_sound.size()) / m_wave.nAvgBytesPerSec : 0.0;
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
        // The first frame tells where the stream's times start (an MPEG
        // program stream's are seldom 0); a stream that gives none has no
        // picture to read.
        double first = 0.0;
        if (video->width > 0 && video->height > 0 && video->width <= 16384 && video->height <= 16384 &&
            video->Restart(0.0) && video->PeekStart(&first)) {
            m_width = video->width;
            m_height = video->height;
            m_videoStart = first;
            // The graph's length counts from the clip's start already.
            m_videoDuration = static_cast<double>(video->graph.Duration()) / kUnits;
            m_video = std::move(video);
        } else {
            hr = VFW_E_INVALIDMEDIATYPE;
        }
    }
    double soundStart = 0.0;
    const bool sound = OpenSound(path, &soundStart);
    // The clip starts with whichever stream starts first.
    m_base = m_video && sound ? std::min(m_videoStart, soundStart) : m_video ? m_videoStart : soundStart;
    if (sound) {
        // A stream that starts late starts with silence.
        const size_t lead = static_cast<size_t>((soundStart - m_base) * m_wave.nSamplesPerSec + 0.5) * m_wave.nBlockAlign;
        m_sound.insert(m_sound.begin(), lead, m_wave.wBitsPerSample == 8 ? 0x80 : 0);
    }
    if (!m_video && !sound) {
        Close();
        return FAILED(hr) ? hr : VFW_E_INVALIDMEDIATYPE;
    }
    return S_OK;
}

bool CGraphReader::OpenSound(const std::wstring& path, double* start)
{
    CSoundSink sink;
    CGrabberGraph graph;
    if (FAILED(graph.Open(path.c_str(), MEDIATYPE_Audio, MEDIASUBTYPE_PCM, &sink)))
        return false;
    const AM_MEDIA_TYPE& format = graph.Format();
    if (format.formattype != FORMAT_WaveFormatEx || format.cbFormat < 16 || !format.pbFormat)
        return false;
    WAVEFORMATEX wave{};
    std::memcpy(&wave, format.pbFormat, 16);
    if (wave.nChannels == 0 || wave.nSamplesPerSec == 0 || (wave.wBitsPerSample != 8 && wave.wBitsPerSample != 16))
        return false;
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nBlockAlign = static_cast<WORD>(wave.nChannels * wave.wBitsPerSample / 8);
    wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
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

const std::vector<uint32_t>* CGraphReader::FrameAt(double time, double* start)
{
    if (!m_video)
        return nullptr;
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
        if (!v.Next(&v.current))
            break;
        v.haveCurrent = true;
    }
    if (!v.haveCurrent)
        return nullptr;
    if (start)
        *start = v.current.start - m_base;
    return &v.current.pixels;
}
