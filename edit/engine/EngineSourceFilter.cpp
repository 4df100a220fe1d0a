/*
 * Streams one timeline group to the pin connected downstream. Pause, or Run by way of Pause,
 * commits the allocator and starts a thread; that thread walks the frames or sound blocks of the
 * range, and for each one takes a buffer, fills it, stamps it and passes it to Receive. The pin
 * answers seeking calls in 100-ns units and forwards them in seconds to the filter, whose Seek
 * stops the thread, moves the range and starts it again. The positions are written only while no
 * streaming thread runs, which is why the thread reads them without the lock.
 */
#include "edit/engine/EngineSourceFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// {7A1D5C62-3E94-4B1F-8C05-9D26E4B7F318}: the class id our filters report; never registered.
const CLSID kEngineSourceClsid = {0x7a1d5c62, 0x3e94, 0x4b1f, {0x8c, 0x05, 0x9d, 0x26, 0xe4, 0xb7, 0xf3, 0x18}};
}  // namespace

// --- the pin

CEngineOutputPin::CEngineOutputPin(CEngineSourceFilter& filter) : COutputPinBase(filter, L"Output"), m_source(filter)
{
}

// Describes exactly what DeliverVideo and DeliverAudio write into the samples, so a change of
// layout has to be made in both places. The format block comes from CoTaskMemAlloc, as media types
// require of the memory they own.
void CEngineOutputPin::BuildMediaType(const CGroupRender& render)
{
    // The old format block has to go before the structure is overwritten, or its only pointer
    // would be lost.
    FreeMediaType(m_type);
    m_type = AM_MEDIA_TYPE{};
    if (render.video) {
        VIDEOINFOHEADER* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
        std::memset(info, 0, sizeof(*info));
        // Frame time in 100-ns units, cut to a whole number: 25 fps gives 400000 and 30 fps gives
        // 333333.
        info->AvgTimePerFrame = static_cast<REFERENCE_TIME>(1e7 / render.fps);
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = render.width;
        info->bmiHeader.biHeight = render.height;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = 32;
        info->bmiHeader.biCompression = BI_RGB;
        // Four bytes per pixel keep rows aligned without padding, so the size is a plain product:
        // 640 x 480 gives 1228800 bytes.
        info->bmiHeader.biSizeImage = static_cast<DWORD>(render.width * render.height * 4);
        m_type.majortype = MEDIATYPE_Video;
        m_type.subtype = MEDIASUBTYPE_RGB32;
        m_type.formattype = FORMAT_VideoInfo;
        m_type.bFixedSizeSamples = TRUE;
        m_type.lSampleSize = info->bmiHeader.biSizeImage;
        m_type.cbFormat = sizeof(VIDEOINFOHEADER);
        m_type.pbFormat = reinterpret_cast<BYTE*>(info);
    } else {
        WAVEFORMATEX* wave = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
        std::memset(wave, 0, sizeof(*wave));
        wave->wFormatTag = WAVE_FORMAT_PCM;
        wave->nChannels = static_cast<WORD>(render.channels);
        wave->nSamplesPerSec = static_cast<DWORD>(render.sampleRate);
        wave->wBitsPerSample = 16;
        // Two bytes per channel: stereo at 44100 Hz gives a block of 4 bytes and 176400 bytes per
        // second.
        wave->nBlockAlign = static_cast<WORD>(render.channels * 2);
        wave->nAvgBytesPerSec = wave->nSamplesPerSec * wave->nBlockAlign;
        m_type.majortype = MEDIATYPE_Audio;
        m_type.subtype = MEDIASUBTYPE_PCM;
        m_type.formattype = FORMAT_WaveFormatEx;
        m_type.bFixedSizeSamples = TRUE;
        m_type.lSampleSize = wave->nBlockAlign;
        m_type.cbFormat = sizeof(WAVEFORMATEX);
        m_type.pbFormat = reinterpret_cast<BYTE*>(wave);
    }
}

// The pin inherits IUnknown twice, through COutputPinBase and through IMediaSeeking. These three
// overrides send both to the base class, so there is a single reference count.
HRESULT CEngineOutputPin::QueryInterface(REFIID iid, void** object)
{
    return COutputPinBase::QueryInterface(iid, object);
}

ULONG CEngineOutputPin::AddRef()
{
    return COutputPinBase::AddRef();
}

ULONG CEngineOutputPin::Release()
{
    return COutputPinBase::Release();
}

// The cast is needed because IMediaSeeking is the second base and lies at a different address from
// the pin itself; a bare this turned into void* would point at the wrong function table.
void* CEngineOutputPin::QueryOther(REFIID iid)
{
    return iid == IID_IMediaSeeking ? static_cast<IMediaSeeking*>(this) : nullptr;
}

// Sound buffers hold a tenth of a second, the same block that Stream cuts: 44100 Hz stereo gives
// 4410 x 2 x 2 = 17640 bytes. If one of the two changes, the other must follow.
long CEngineOutputPin::BufferBytes() const
{
    const CGroupRender& render = m_source.Render();
    return render.video ? render.width * render.height * 4 : render.sampleRate / 10 * render.channels * 2;
}

// Eight sound buffers of a tenth of a second allow about 0.8 s of sound to be on its way.
long CEngineOutputPin::BufferCount() const
{
    return m_source.Render().video ? 3 : 8;
}

HRESULT CEngineOutputPin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    // A type without a major type is turned down even if Accepts lets it through, because it names
    // no concrete format.
    return Accepts(type) && type->majortype != GUID_NULL ? S_OK : S_FALSE;
}

HRESULT CEngineOutputPin::GetCapabilities(DWORD* capabilities)
{
    if (!capabilities)
        return E_POINTER;
    *capabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                    AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

// Leaves in the caller's mask only what is supported. The result is S_OK if everything asked for
// is there, S_FALSE if some of it is and E_FAIL if none is; asking for nothing counts as S_OK.
HRESULT CEngineOutputPin::CheckCapabilities(DWORD* capabilities)
{
    if (!capabilities)
        return E_POINTER;
    DWORD ours = 0;
    GetCapabilities(&ours);
    DWORD asked = *capabilities;
    *capabilities &= ours;
    return *capabilities == asked ? S_OK : (*capabilities ? S_FALSE : E_FAIL);
}

HRESULT CEngineOutputPin::IsFormatSupported(const GUID* format)
{
    if (!format)
        return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT CEngineOutputPin::QueryPreferredFormat(GUID* format)
{
    if (!format)
        return E_POINTER;
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

HRESULT CEngineOutputPin::GetTimeFormat(GUID* format)
{
    return QueryPreferredFormat(format);
}

HRESULT CEngineOutputPin::IsUsingTimeFormat(const GUID* format)
{
    return IsFormatSupported(format);
}

HRESULT CEngineOutputPin::SetTimeFormat(const GUID* format)
{
    if (!format)
        return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

HRESULT CEngineOutputPin::GetDuration(LONGLONG* duration)
{
    if (!duration)
        return E_POINTER;
    *duration = UnitsFromSeconds(m_source.Length());
    return S_OK;
}

HRESULT CEngineOutputPin::GetStopPosition(LONGLONG* stop)
{
    if (!stop)
        return E_POINTER;
    *stop = UnitsFromSeconds(m_source.StopPosition());
    return S_OK;
}

HRESULT CEngineOutputPin::GetCurrentPosition(LONGLONG* current)
{
    if (!current)
        return E_POINTER;
    *current = UnitsFromSeconds(m_source.Position());
    return S_OK;
}

// A null format stands for the current one, which is media time here, so a conversion that is
// accepted is a plain copy.
HRESULT CEngineOutputPin::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                            const GUID* sourceFormat)
{
    if (!target)
        return E_POINTER;
    if ((targetFormat && *targetFormat != TIME_FORMAT_MEDIA_TIME) ||
        (sourceFormat && *sourceFormat != TIME_FORMAT_MEDIA_TIME))
        return E_INVALIDARG;
    *target = source;
    return S_OK;
}

HRESULT CEngineOutputPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
{
    // Starts from the present values, so an end that the caller does not move keeps its place.
    // Position is where the stream last started, not the sample now being delivered, and a
    // relative move counts from there: from 4 s, a move of 20000000 units leads to 6 s.
    double position = m_source.Position(), end = m_source.StopPosition();
    // The mask strips modifier flags, leaving only the kind of positioning to compare.
    DWORD how = currentFlags & AM_SEEKING_PositioningBitsMask;
    if (current && how == AM_SEEKING_AbsolutePositioning)
        position = SecondsFromUnits(*current);
    else if (current && how == AM_SEEKING_RelativePositioning)
        position += SecondsFromUnits(*current);
    DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
    if (stop && stopHow == AM_SEEKING_AbsolutePositioning)
        end = SecondsFromUnits(*stop);
    else if (stop && stopHow == AM_SEEKING_RelativePositioning)
        end += SecondsFromUnits(*stop);
    // With nothing to move, return before Seek, which would flush and restart a running stream.
    if (how == AM_SEEKING_NoPositioning && stopHow == AM_SEEKING_NoPositioning)
        return S_OK;
    return m_source.Seek(position, end);
}

HRESULT CEngineOutputPin::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    if (current)
        *current = UnitsFromSeconds(m_source.Position());
    if (stop)
        *stop = UnitsFromSeconds(m_source.StopPosition());
    return S_OK;
}

HRESULT CEngineOutputPin::GetAvailable(LONGLONG* earliest, LONGLONG* latest)
{
    if (earliest)
        *earliest = 0;
    if (latest)
        *latest = UnitsFromSeconds(m_source.Length());
    return S_OK;
}

HRESULT CEngineOutputPin::SetRate(double rate)
{
    return rate == 1.0 ? S_OK : E_INVALIDARG;  // frames are composed for real time only
}

HRESULT CEngineOutputPin::GetRate(double* rate)
{
    if (!rate)
        return E_POINTER;
    *rate = 1.0;
    return S_OK;
}

HRESULT CEngineOutputPin::GetPreroll(LONGLONG* preroll)
{
    if (!preroll)
        return E_POINTER;
    *preroll = 0;
    return S_OK;
}

// --- the filter

CEngineSourceFilter::CEngineSourceFilter(const CGroupRender& render, const wchar_t* name)
    : CFilterBase(kEngineSourceClsid, name), m_render(render), m_pin(*this)
{
    // The filter holds its own reference for as long as it lives and gives it back in the
    // destructor, after the thread that uses the group and the media has ended.
    if (m_render.keepAlive)
        m_render.keepAlive->AddRef();
    m_stopPosition = Length();
    m_pin.BuildMediaType(m_render);
}

CEngineSourceFilter::~CEngineSourceFilter()
{
    // The thread must be joined before the members go: it uses them, and destroying a std::thread
    // that is still joinable terminates the process.
    StopStreaming(false);
    if (m_render.keepAlive)
        m_render.keepAlive->Release();
}

HRESULT CEngineSourceFilter::Stop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_pin.Allocator())
        m_pin.Allocator()->Decommit();  // a thread waiting for a buffer wakes with an error
    StopStreaming(false);
    m_state = State_Stopped;
    return S_OK;
}

// Only the step out of the stopped state starts a thread. Going from running to paused leaves it
// alive, and it is then held back by a downstream Receive that blocks or by a lack of free
// buffers.
HRESULT CEngineSourceFilter::Pause()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_state == State_Stopped && m_pin.Connected()) {
        // Commit comes before the thread starts, since GetBuffer fails on an allocator that is not
        // committed and the stream would end at once.
        HRESULT hr = m_pin.Allocator()->Commit();
        if (FAILED(hr))
            return hr;
        m_state = State_Paused;
        StartStreaming();
        return S_OK;
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT CEngineSourceFilter::Run(REFERENCE_TIME)
{
    // Pause takes m_lock itself and std::mutex is not recursive, so the lock may be taken here
    // only after Pause has returned.
    if (m_state == State_Stopped) {
        HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_state = State_Running;
    return S_OK;
}

// Both values are clamped to the range, and the stop never precedes the position: in a 10 s range,
// 12 and 5 become 10 and 10. The allocator stays committed throughout, so streaming can resume
// without another Pause.
HRESULT CEngineSourceFilter::Seek(double position, double stop)
{
    position = std::max(0.0, std::min(position, Length()));
    stop = std::max(position, std::min(stop, Length()));
    std::lock_guard<std::mutex> hold(m_lock);
    // A thread that has run to the end stays joinable until it is joined, so a seek after the last
    // sample also flushes and starts the stream anew.
    bool streaming = m_thread.joinable();
    if (streaming)
        StopStreaming(true);
    m_position = position;
    m_stopPosition = stop;
    if (streaming || (m_state != State_Stopped && m_pin.Connected()))
        StartStreaming();
    return S_OK;
}

bool CEngineSourceFilter::ComposeStill(double position, std::vector<uint32_t>& pixels, int32_t& width,
                                       int32_t& height) const
{
    if (!m_render.video || !m_render.group || !m_render.media || m_render.fps <= 0.0)
        return false;
    // The position is clamped as in Seek. The end of the range would fall one frame past the last,
    // so the index is pulled back: 2 s at 25 fps has frames 0 to 49, and position 2.0 shows frame
    // 49.
    position = std::max(0.0, std::min(position, Length()));
    int64_t index = FrameIndexAt(position, m_render.fps);
    const int64_t end = RenderFrameCount(0, Length(), m_render.fps);
    if (end > 0 && index >= end)
        index = end - 1;
    width = m_render.width;
    height = m_render.height;
    // Draws into the caller's buffer and not into m_frame, which the streaming thread may be
    // filling at the same moment.
    pixels.assign(static_cast<size_t>(width) * height, 0);
    CVideoFrameRef ref{reinterpret_cast<uint8_t*>(pixels.data()), width, height, width * 4};
    return ComposeVideoFrame(*m_render.group, m_render.start + static_cast<double>(index) / m_render.fps,
                             *m_render.media, ref);
}

// Called with m_lock held, from Pause and Seek. Does nothing when the pin is unconnected or a
// thread has not been joined yet.
void CEngineSourceFilter::StartStreaming()
{
    if (!m_pin.Connected() || m_thread.joinable())
        return;
    // Must be cleared before the thread exists, or its loop could see the old request and end
    // without delivering anything.
    m_stop = false;
    IPin* peer = m_pin.Connected();
    // Samples are stamped from the start position, so the segment begins at 0: playing from 4 s to
    // 10 s announces 0 to 6 s. It has to reach the peer before the first sample does.
    peer->NewSegment(0, UnitsFromSeconds(m_stopPosition - m_position), 1.0);
    m_thread = std::thread([this] { Stream(); });
}

void CEngineSourceFilter::StopStreaming(bool flush)
{
    // The order matters: the request to stop first, then the flush that frees a blocked Receive,
    // then the join. EndFlush comes only after the join, so no stale sample can arrive once the
    // peer accepts data again.
    m_stop = true;
    IPin* peer = m_pin.Connected();
    // A flush frees a thread held in the downstream filter's Receive; Decommit (at Stop) one held in GetBuffer.
    if (flush && peer)
        peer->BeginFlush();
    if (m_thread.joinable())
        m_thread.join();
    if (flush && peer)
        peer->EndFlush();
}

// The index counts frames from the start of the range, while from is where this stream began. At
// 25 fps with from at 2 s, frame 51 is composed at the range's start plus 2.04 s and stamped
// 400000 to 800000.
HRESULT CEngineSourceFilter::DeliverVideo(int64_t index, double from)
{
    IMediaSample* sample = nullptr;
    HRESULT hr = m_pin.Allocator()->GetBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    const int32_t width = m_render.width, height = m_render.height;
    // The buffer is kept between frames, so the resize allocates only for the first one. Frames
    // are composed here top-down and copied in reverse row order below.
    m_frame.resize(static_cast<size_t>(width) * height);
    CVideoFrameRef ref{reinterpret_cast<uint8_t*>(m_frame.data()), width, height, width * 4};
    double time = m_render.start + static_cast<double>(index) / m_render.fps;
    ComposeVideoFrame(*m_render.group, time, *m_render.media, ref);
    BYTE* bits = nullptr;
    sample->GetPointer(&bits);
    // RGB32 with a positive height is bottom-up.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(bits + static_cast<size_t>(row) * width * 4,
                    &m_frame[static_cast<size_t>(height - 1 - row) * width], static_cast<size_t>(width) * 4);
    sample->SetActualDataLength(width * height * 4);
    REFERENCE_TIME start = UnitsFromSeconds(static_cast<double>(index) / m_render.fps - from);
    REFERENCE_TIME stop = UnitsFromSeconds(static_cast<double>(index + 1) / m_render.fps - from);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    sample->SetDiscontinuity(FALSE);
    hr = m_pin.Input()->Receive(sample);
    // Gives up this thread's reference; a downstream filter that queues the sample holds one of
    // its own.
    sample->Release();
    return hr;
}

HRESULT CEngineSourceFilter::DeliverAudio(int64_t first, size_t count, double from)
{
    IMediaSample* sample = nullptr;
    HRESULT hr = m_pin.Allocator()->GetBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* bits = nullptr;
    sample->GetPointer(&bits);
    // Never mixes more than the buffer holds: 17640 bytes of stereo take 4410 sample frames.
    count = std::min<size_t>(count, static_cast<size_t>(sample->GetSize()) / (m_render.channels * 2));
    MixAudio(*m_render.group, m_render.start + static_cast<double>(first) / m_render.sampleRate, m_render.sampleRate,
             m_render.channels, count, *m_render.media, reinterpret_cast<int16_t*>(bits));
    sample->SetActualDataLength(static_cast<long>(count * m_render.channels * 2));
    REFERENCE_TIME start = UnitsFromSeconds(static_cast<double>(first) / m_render.sampleRate - from);
    REFERENCE_TIME stop = UnitsFromSeconds(static_cast<double>(first + count) / m_render.sampleRate - from);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    hr = m_pin.Input()->Receive(sample);
    sample->Release();
    return hr;
}

// Runs on the streaming thread and must not take m_lock, because Stop and Seek hold it while they
// wait for this thread to end. Any result but S_OK ends the loop, including the S_FALSE with which
// a downstream filter says it wants no more data.
void CEngineSourceFilter::Stream()
{
    const double from = m_position, to = m_stopPosition;
    HRESULT hr = S_OK;
    if (m_render.video) {
        int64_t first = FrameIndexAt(from, m_render.fps);
        // Counted from the start of the range and not from the start position, because the frame
        // index has the same origin.
        int64_t end = RenderFrameCount(0, to, m_render.fps);
        for (int64_t i = first; i < end && !m_stop && hr == S_OK; ++i)
            hr = DeliverVideo(i, from);
    } else {
        int64_t first = static_cast<int64_t>(std::llround(from * m_render.sampleRate));
        int64_t end = static_cast<int64_t>(std::llround(to * m_render.sampleRate));
        // A tenth of a second per block, the last one shorter: 0.25 s at 44100 Hz is 11025 sample
        // frames, sent as 4410, 4410 and 2205.
        const int64_t block = m_render.sampleRate / 10;
        for (int64_t i = first; i < end && !m_stop && hr == S_OK; i += block)
            hr = DeliverAudio(i, static_cast<size_t>(std::min(block, end - i)), from);
    }
    // The end of the range, not an interruption, ends the stream for whoever waits for completion.
    if (!m_stop && hr == S_OK)
        m_pin.Connected()->EndOfStream();
}
