// The source filter of one timeline group: a DirectShow filter with one output pin that delivers the group's
// composed frames (RGB32, bottom-up) or mixed sound (16-bit PCM) for the render range, time-stamped from the
// range's start, on a streaming thread of its own; its pin answers seeking so the graph can position and
// measure the preview.
#pragma once

#include "edit/engine/RenderEngine.h"

#include <atomic>
#include <mutex>
#include <thread>

class CEngineSourceFilter;

class CEngineOutputPin : public IPin, public IMediaSeeking {
public:
    explicit CEngineOutputPin(CEngineSourceFilter& filter) : m_filter(filter) {}
    ~CEngineOutputPin();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IPin
    HRESULT STDMETHODCALLTYPE Connect(IPin* receive, const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override;
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override;
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* id) override;
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** pins, ULONG* count) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // IMediaSeeking (media time only, 100-ns units from the range's start)
    HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* capabilities) override;
    HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD* capabilities) override;
    HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID* format) override;
    HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID* format) override;
    HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID* format) override;
    HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID* format) override;
    HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID* format) override;
    HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* duration) override;
    HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG* stop) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* current) override;
    HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                                const GUID* sourceFormat) override;
    HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                           DWORD stopFlags) override;
    HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT STDMETHODCALLTYPE SetRate(double rate) override;
    HRESULT STDMETHODCALLTYPE GetRate(double* rate) override;
    HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG* preroll) override;

    const AM_MEDIA_TYPE& MediaType() const { return m_type; }
    void BuildMediaType(const CGroupRender& render);
    IPin* Connected() const { return m_connected; }
    IMemInputPin* Input() const { return m_input; }
    IMemAllocator* Allocator() const { return m_allocator; }

private:
    CEngineSourceFilter& m_filter;
    AM_MEDIA_TYPE m_type{};
    IPin* m_connected = nullptr;
    IMemInputPin* m_input = nullptr;
    IMemAllocator* m_allocator = nullptr;
};

class CEngineSourceFilter : public IBaseFilter {
public:
    CEngineSourceFilter(const CGroupRender& render, const wchar_t* name);
    virtual ~CEngineSourceFilter();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE* state) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override;
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* info) override;

    IPin* Pin() { return &m_pin; }
    const CGroupRender& Render() const { return m_render; }
    FILTER_STATE State() const { return m_state; }
    // Length of the range and the position the stream starts from, seconds.
    double Length() const { return m_render.stop - m_render.start; }
    double Position() const { return m_position; }
    double StopPosition() const { return m_stopPosition; }
    // Moves the stream (seconds from the range's start), flushing what is on its way when it runs.
    HRESULT Seek(double position, double stop);
    // The frame the stream starts with when it starts at `position` (seconds from the range's start; the last
    // frame at the range's end), composed here and now: top-down rows of 0x00RRGGBB. False for a sound group.
    bool ComposeStill(double position, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const;

private:
    void StartStreaming();
    void StopStreaming(bool flush);
    void Stream();
    HRESULT DeliverVideo(int64_t index, double from);
    HRESULT DeliverAudio(int64_t first, size_t count, double from);

    std::atomic<ULONG> m_refs{1};
    CGroupRender m_render;
    std::wstring m_name;
    CEngineOutputPin m_pin;
    IFilterGraph* m_graph = nullptr;  // not held: the graph holds us
    IReferenceClock* m_clock = nullptr;
    FILTER_STATE m_state = State_Stopped;
    std::mutex m_lock;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    double m_position = 0.0, m_stopPosition = 0.0;
    std::vector<uint32_t> m_frame;
};
