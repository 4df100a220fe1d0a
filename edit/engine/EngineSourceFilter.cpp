#include "edit/engine/EngineSourceFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// {7A1D5C62-3E94-4B1F-8C05-9D26E4B7F318}: the class id our filters report; never registered.
const CLSID kEngineSourceClsid = {0x7a1d5c62, 0x3e94, 0x4b1f, {0x8c, 0x05, 0x9d, 0x26, 0xe4, 0xb7, 0xf3, 0x18}};

void CopyMediaType(AM_MEDIA_TYPE& to, const AM_MEDIA_TYPE& from)
{
    to = from;
    to.pUnk = nullptr;
    to.pbFormat = nullptr;
    if (from.cbFormat) {
        to.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(from.cbFormat));
        if (to.pbFormat)
            std::memcpy(to.pbFormat, from.pbFormat, from.cbFormat);
        else
            to.cbFormat = 0;
    }
}

// Enumerates one pin or one media type: all either of our lists ever holds.
class CEnumOne : public IEnumPins, public IEnumMediaTypes {
public:
    CEnumOne(IPin* pin, const AM_MEDIA_TYPE* type) : m_pin(pin), m_type(type)
    {
        if (m_pin)
            m_pin->AddRef();
    }
    virtual ~CEnumOne()
    {
        if (m_pin)
            m_pin->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown)
            *object = m_pin ? static_cast<IUnknown*>(static_cast<IEnumPins*>(this))
                            : static_cast<IUnknown*>(static_cast<IEnumMediaTypes*>(this));
        else if (iid == IID_IEnumPins && m_pin)
            *object = static_cast<IEnumPins*>(this);
        else if (iid == IID_IEnumMediaTypes && m_type)
            *object = static_cast<IEnumMediaTypes*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override
    {
        ULONG got = 0;
        if (count && !m_done && pins) {
            pins[0] = m_pin;
            m_pin->AddRef();
            got = 1;
            m_done = true;
        }
        if (fetched)
            *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override
    {
        ULONG got = 0;
        if (count && !m_done && types) {
            types[0] = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
            if (!types[0])
                return E_OUTOFMEMORY;
            CopyMediaType(*types[0], *m_type);
            got = 1;
            m_done = true;
        }
        if (fetched)
            *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        if (count && !m_done) {
            m_done = true;
            return count == 1 ? S_OK : S_FALSE;
        }
        return count ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_done = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins** out) override
    {
        if (!out)
            return E_POINTER;
        CEnumOne* copy = new CEnumOne(m_pin, m_type);
        copy->m_done = m_done;
        *out = copy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes** out) override
    {
        if (!out)
            return E_POINTER;
        CEnumOne* copy = new CEnumOne(m_pin, m_type);
        copy->m_done = m_done;
        *out = copy;
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
    IPin* m_pin;
    const AM_MEDIA_TYPE* m_type;
    bool m_done = false;
};

bool SameKind(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE* b)
{
    if (!b)
        return true;
    if (b->majortype != GUID_NULL && b->majortype != a.majortype)
        return false;
    if (b->subtype != GUID_NULL && b->subtype != a.subtype)
        return false;
    if (b->formattype != GUID_NULL && b->formattype != a.formattype)
        return false;
    return true;
}
}  // namespace

// --- the pin

CEngineOutputPin::~CEngineOutputPin()
{
    Disconnect();
    if (m_type.pbFormat)
        CoTaskMemFree(m_type.pbFormat);
}

void CEngineOutputPin::BuildMediaType(const CGroupRender& render)
{
    if (m_type.pbFormat)
        CoTaskMemFree(m_type.pbFormat);
    m_type = AM_MEDIA_TYPE{};
    if (render.video) {
        VIDEOINFOHEADER* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
        std::memset(info, 0, sizeof(*info));
        info->AvgTimePerFrame = static_cast<REFERENCE_TIME>(1e7 / render.fps);
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = render.width;
        info->bmiHeader.biHeight = render.height;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = 32;
        info->bmiHeader.biCompression = BI_RGB;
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

HRESULT CEngineOutputPin::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IPin)
        *object = static_cast<IPin*>(this);
    else if (iid == IID_IMediaSeeking)
        *object = static_cast<IMediaSeeking*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CEngineOutputPin::AddRef()
{
    return m_filter.AddRef();
}

ULONG CEngineOutputPin::Release()
{
    return m_filter.Release();
}

HRESULT CEngineOutputPin::Connect(IPin* receive, const AM_MEDIA_TYPE* type)
{
    if (!receive)
        return E_POINTER;
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    if (m_filter.State() != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (!SameKind(m_type, type))
        return VFW_E_TYPE_NOT_ACCEPTED;
    HRESULT hr = receive->ReceiveConnection(this, &m_type);
    if (FAILED(hr))
        return VFW_E_NO_ACCEPTABLE_TYPES;
    IMemInputPin* input = nullptr;
    hr = receive->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
    IMemAllocator* allocator = nullptr;
    if (SUCCEEDED(hr) && FAILED(input->GetAllocator(&allocator)))
        hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                              reinterpret_cast<void**>(&allocator));
    if (SUCCEEDED(hr)) {
        ALLOCATOR_PROPERTIES want{}, got{};
        input->GetAllocatorRequirements(&want);
        const CGroupRender& render = m_filter.Render();
        long size = render.video ? render.width * render.height * 4 : render.sampleRate / 10 * render.channels * 2;
        want.cBuffers = std::max<long>(want.cBuffers, render.video ? 3 : 8);
        want.cbBuffer = std::max<long>(want.cbBuffer, size);
        want.cbAlign = std::max<long>(want.cbAlign, 1);
        hr = allocator->SetProperties(&want, &got);
        if (SUCCEEDED(hr) && got.cbBuffer < size)
            hr = VFW_E_SIZENOTSET;
        if (SUCCEEDED(hr))
            hr = input->NotifyAllocator(allocator, FALSE);
    }
    if (FAILED(hr)) {
        if (allocator)
            allocator->Release();
        if (input)
            input->Release();
        receive->Disconnect();
        return hr;
    }
    m_connected = receive;
    m_connected->AddRef();
    m_input = input;
    m_allocator = allocator;
    return S_OK;
}

HRESULT CEngineOutputPin::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*)
{
    return E_UNEXPECTED;  // an output pin connects, it is not connected to
}

HRESULT CEngineOutputPin::Disconnect()
{
    if (!m_connected)
        return S_FALSE;
    if (m_filter.State() != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (m_allocator)
        m_allocator->Release();
    if (m_input)
        m_input->Release();
    m_connected->Release();
    m_allocator = nullptr;
    m_input = nullptr;
    m_connected = nullptr;
    return S_OK;
}

HRESULT CEngineOutputPin::ConnectedTo(IPin** pin)
{
    return GetInterfaceProperty(pin, m_connected, VFW_E_NOT_CONNECTED);
}

HRESULT CEngineOutputPin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    if (!m_connected) {
        std::memset(type, 0, sizeof(*type));
        return VFW_E_NOT_CONNECTED;
    }
    CopyMediaType(*type, m_type);
    return S_OK;
}

HRESULT CEngineOutputPin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    info->pFilter = &m_filter;
    m_filter.AddRef();
    info->dir = PINDIR_OUTPUT;
    lstrcpynW(info->achName, L"Output", MAX_PIN_NAME);
    return S_OK;
}

HRESULT CEngineOutputPin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = PINDIR_OUTPUT;
    return S_OK;
}

HRESULT CEngineOutputPin::QueryId(LPWSTR* id)
{
    if (!id)
        return E_POINTER;
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof(L"Output")));
    if (!*id)
        return E_OUTOFMEMORY;
    std::memcpy(*id, L"Output", sizeof(L"Output"));
    return S_OK;
}

HRESULT CEngineOutputPin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    return SameKind(m_type, type) && type->majortype != GUID_NULL ? S_OK : S_FALSE;
}

HRESULT CEngineOutputPin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (!types)
        return E_POINTER;
    *types = new CEnumOne(nullptr, &m_type);
    return S_OK;
}

HRESULT CEngineOutputPin::QueryInternalConnections(IPin**, ULONG*)
{
    return E_NOTIMPL;
}

HRESULT CEngineOutputPin::EndOfStream()
{
    return E_UNEXPECTED;
}

HRESULT CEngineOutputPin::BeginFlush()
{
    return E_UNEXPECTED;
}

HRESULT CEngineOutputPin::EndFlush()
{
    return E_UNEXPECTED;
}

HRESULT CEngineOutputPin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double)
{
    return E_UNEXPECTED;
}

HRESULT CEngineOutputPin::GetCapabilities(DWORD* capabilities)
{
    if (!capabilities)
        return E_POINTER;
    *capabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                    AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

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
    *duration = UnitsFromSeconds(m_filter.Length());
    return S_OK;
}

HRESULT CEngineOutputPin::GetStopPosition(LONGLONG* stop)
{
    if (!stop)
        return E_POINTER;
    *stop = UnitsFromSeconds(m_filter.StopPosition());
    return S_OK;
}

HRESULT CEngineOutputPin::GetCurrentPosition(LONGLONG* current)
{
    if (!current)
        return E_POINTER;
    *current = UnitsFromSeconds(m_filter.Position());
    return S_OK;
}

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
    double position = m_filter.Position(), end = m_filter.StopPosition();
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
    if (how == AM_SEEKING_NoPositioning && stopHow == AM_SEEKING_NoPositioning)
        return S_OK;
    return m_filter.Seek(position, end);
}

HRESULT CEngineOutputPin::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    if (current)
        *current = UnitsFromSeconds(m_filter.Position());
    if (stop)
        *stop = UnitsFromSeconds(m_filter.StopPosition());
    return S_OK;
}

HRESULT CEngineOutputPin::GetAvailable(LONGLONG* earliest, LONGLONG* latest)
{
    if (earliest)
        *earliest = 0;
    if (latest)
        *latest = UnitsFromSeconds(m_filter.Length());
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
    : m_render(render), m_name(name), m_pin(*this)
{
    if (m_render.keepAlive)
        m_render.keepAlive->AddRef();
    m_stopPosition = Length();
    m_pin.BuildMediaType(m_render);
}

CEngineSourceFilter::~CEngineSourceFilter()
{
    StopStreaming(false);
    if (m_clock)
        m_clock->Release();
    if (m_render.keepAlive)
        m_render.keepAlive->Release();
}

HRESULT CEngineSourceFilter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter)
        *object = static_cast<IBaseFilter*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CEngineSourceFilter::Release()
{
    ULONG refs = --m_refs;
    if (!refs)
        delete this;
    return refs;
}

HRESULT CEngineSourceFilter::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = kEngineSourceClsid;
    return S_OK;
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

HRESULT CEngineSourceFilter::Pause()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_state == State_Stopped && m_pin.Connected()) {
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
    if (m_state == State_Stopped) {
        HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_state = State_Running;
    return S_OK;
}

HRESULT CEngineSourceFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT CEngineSourceFilter::SetSyncSource(IReferenceClock* clock)
{
    if (clock)
        clock->AddRef();
    if (m_clock)
        m_clock->Release();
    m_clock = clock;
    return S_OK;
}

HRESULT CEngineSourceFilter::GetSyncSource(IReferenceClock** clock)
{
    if (!clock)
        return E_POINTER;
    *clock = m_clock;
    if (m_clock)
        m_clock->AddRef();
    return S_OK;
}

HRESULT CEngineSourceFilter::EnumPins(IEnumPins** pins)
{
    if (!pins)
        return E_POINTER;
    *pins = new CEnumOne(&m_pin, nullptr);
    return S_OK;
}

HRESULT CEngineSourceFilter::FindPin(LPCWSTR id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    *pin = nullptr;
    if (lstrcmpW(id, L"Output") != 0)
        return VFW_E_NOT_FOUND;
    *pin = &m_pin;
    m_pin.AddRef();
    return S_OK;
}

HRESULT CEngineSourceFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    lstrcpynW(info->achName, m_name.c_str(), MAX_FILTER_NAME);
    info->pGraph = m_graph;
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}

HRESULT CEngineSourceFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    m_graph = graph;
    if (name)
        m_name = name;
    return S_OK;
}

HRESULT CEngineSourceFilter::QueryVendorInfo(LPWSTR*)
{
    return E_NOTIMPL;
}

HRESULT CEngineSourceFilter::Seek(double position, double stop)
{
    position = std::max(0.0, std::min(position, Length()));
    stop = std::max(position, std::min(stop, Length()));
    std::lock_guard<std::mutex> hold(m_lock);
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
    position = std::max(0.0, std::min(position, Length()));
    int64_t index = FrameIndexAt(position, m_render.fps);
    const int64_t end = RenderFrameCount(0, Length(), m_render.fps);
    if (end > 0 && index >= end)
        index = end - 1;
    width = m_render.width;
    height = m_render.height;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    CVideoFrameRef ref{reinterpret_cast<uint8_t*>(pixels.data()), width, height, width * 4};
    return ComposeVideoFrame(*m_render.group, m_render.start + static_cast<double>(index) / m_render.fps,
                             *m_render.media, ref);
}

void CEngineSourceFilter::StartStreaming()
{
    if (!m_pin.Connected() || m_thread.joinable())
        return;
    m_stop = false;
    IPin* peer = m_pin.Connected();
    peer->NewSegment(0, UnitsFromSeconds(m_stopPosition - m_position), 1.0);
    m_thread = std::thread([this] { Stream(); });
}

void CEngineSourceFilter::StopStreaming(bool flush)
{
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

HRESULT CEngineSourceFilter::DeliverVideo(int64_t index, double from)
{
    IMediaSample* sample = nullptr;
    HRESULT hr = m_pin.Allocator()->GetBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    const int32_t width = m_render.width, height = m_render.height;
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

void CEngineSourceFilter::Stream()
{
    const double from = m_position, to = m_stopPosition;
    HRESULT hr = S_OK;
    if (m_render.video) {
        int64_t first = FrameIndexAt(from, m_render.fps);
        int64_t end = RenderFrameCount(0, to, m_render.fps);
        for (int64_t i = first; i < end && !m_stop && hr == S_OK; ++i)
            hr = DeliverVideo(i, from);
    } else {
        int64_t first = static_cast<int64_t>(std::llround(from * m_render.sampleRate));
        int64_t end = static_cast<int64_t>(std::llround(to * m_render.sampleRate));
        const int64_t block = m_render.sampleRate / 10;
        for (int64_t i = first; i < end && !m_stop && hr == S_OK; i += block)
            hr = DeliverAudio(i, static_cast<size_t>(std::min(block, end - i)), from);
    }
    // The end of the range, not an interruption, ends the stream for whoever waits for completion.
    if (!m_stop && hr == S_OK)
        m_pin.Connected()->EndOfStream();
}
