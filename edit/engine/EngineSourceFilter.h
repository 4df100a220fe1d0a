// The source filter of one timeline group: a DirectShow filter with one output pin that delivers the group's
// composed frames (RGB32, bottom-up) or mixed sound (16-bit PCM) for the render range, time-stamped from the
// range's start, on a streaming thread of its own; its pin answers seeking so the graph can position and
// measure the preview.
#pragma once

#include "edit/engine/RenderEngine.h"
#include "media/FilterBase.h"

#include <atomic>
#include <mutex>
#include <thread>

class CEngineSourceFilter;

class CEngineOutputPin : public COutputPinBase, public IMediaSeeking {
public:
    explicit CEngineOutputPin(CEngineSourceFilter& filter);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override;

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

    void BuildMediaType(const CGroupRender& render);

protected:
    void* QueryOther(REFIID iid) override;
    long BufferBytes() const override;
    long BufferCount() const override;

private:
    CEngineSourceFilter& m_source;
};

class CEngineSourceFilter : public CFilterBase {
public:
    CEngineSourceFilter(const CGroupRender& render, const wchar_t* name);
    ~CEngineSourceFilter() override;

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    ULONG PinCount() override { return 1; }
    IPin* PinAt(ULONG index) override { return index == 0 ? &m_pin : nullptr; }

    IPin* Pin() { return &m_pin; }
    const CGroupRender& Render() const { return m_render; }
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

    CGroupRender m_render;
    CEngineOutputPin m_pin;
    std::mutex m_lock;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    double m_position = 0.0, m_stopPosition = 0.0;
    std::vector<uint32_t> m_frame;
};
