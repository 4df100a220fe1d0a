#include "media/GrabberGraph.h"

#include <evcode.h>

#include "media/GraphClock.h"
#include "media/GraphFilters.h"
#include "media/GraphPins.h"

using Microsoft::WRL::ComPtr;

HRESULT CGrabberGraph::Open(const wchar_t* path, const GUID& major, const GUID& subtype, ISampleGrabberCB* callback)
{
    Close();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(m_graph.GetAddressOf()));
    if (FAILED(hr)) {
        m_graph.Reset();
        return hr;
    }
    ComPtr<IBaseFilter> source, grabberFilter, renderer;
    auto fail = [this](HRESULT result) {
        Close();
        return result;
    };
    if (FAILED(hr = m_graph->AddSourceFilter(path, L"Source", source.GetAddressOf())))
        return fail(hr);
    if (FAILED(hr = CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(grabberFilter.GetAddressOf()))) ||
        FAILED(hr = CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(renderer.GetAddressOf()))) ||
        FAILED(hr = grabberFilter.As(&m_grabber)))
        return fail(hr);
    AM_MEDIA_TYPE wanted = {};
    wanted.majortype = major;
    wanted.subtype = subtype;
    m_grabber->SetMediaType(&wanted);
    if (callback) {
        m_grabber->SetBufferSamples(FALSE);
        m_grabber->SetOneShot(FALSE);
        m_grabber->SetCallback(callback, 0);
    } else {
        m_grabber->SetBufferSamples(TRUE);
        m_grabber->SetOneShot(TRUE);
    }
    if (FAILED(hr = m_graph->AddFilter(grabberFilter.Get(), L"Grabber")) ||
        FAILED(hr = m_graph->AddFilter(renderer.Get(), L"Null")))
        return fail(hr);
    ComPtr<IPin> sourceOut = FindPin(source.Get(), PINDIR_OUTPUT, true);
    ComPtr<IPin> grabberIn = FindPin(grabberFilter.Get(), PINDIR_INPUT, true);
    ComPtr<IPin> grabberOut = FindPin(grabberFilter.Get(), PINDIR_OUTPUT, true);
    ComPtr<IPin> rendererIn = FindPin(renderer.Get(), PINDIR_INPUT, true);
    // The graph puts the splitter and the decoder between source and grabber.
    if (!sourceOut || !grabberIn || !grabberOut || !rendererIn ||
        FAILED(m_graph->Connect(sourceOut.Get(), grabberIn.Get())) ||
        FAILED(m_graph->Connect(grabberOut.Get(), rendererIn.Get())))
        return fail(VFW_E_INVALIDMEDIATYPE);
    if (FAILED(hr = m_grabber->GetConnectedMediaType(&m_format)))
        return fail(hr);
    // Seeking through the graph: it passes the position up from the null
    // renderer and starts the graph's end-of-stream count afresh.
    m_graph.As(&m_seeking);
    RunWithoutClock(m_graph.Get());
    if (FAILED(hr = m_graph.As(&m_control)) ||
        FAILED(hr = m_graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(m_events.GetAddressOf()))))
        return fail(hr);
    return S_OK;
}

void CGrabberGraph::Close()
{
    if (m_control)
        m_control->Stop();
    if (m_grabber)
        m_grabber->SetCallback(nullptr, 0);
    FreeMediaType(m_format);
    m_format = AM_MEDIA_TYPE{};
    m_seeking.Reset();
    m_events.Reset();
    m_control.Reset();
    m_grabber.Reset();
    m_graph.Reset();
}

LONGLONG CGrabberGraph::Duration() const
{
    LONGLONG duration = 0;
    if (!m_seeking || FAILED(m_seeking->GetDuration(&duration)) || duration < 0)
        return 0;
    return duration;
}

HRESULT CGrabberGraph::Seek(LONGLONG position)
{
    if (!m_seeking)
        return E_UNEXPECTED;
    return m_seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT CGrabberGraph::SeekRange(LONGLONG position, LONGLONG stop)
{
    if (!m_seeking)
        return E_UNEXPECTED;
    return m_seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
}

HRESULT CGrabberGraph::Run()
{
    if (!m_control)
        return E_UNEXPECTED;
    // The end of an earlier run must not count as this one's.
    long code = 0;
    LONG_PTR first = 0, second = 0;
    while (m_events->GetEvent(&code, &first, &second, 0) == S_OK)
        m_events->FreeEventParams(code, first, second);
    return m_control->Run();
}

void CGrabberGraph::Stop()
{
    if (m_control)
        m_control->Stop();
}

HRESULT CGrabberGraph::WaitForEnd(DWORD timeoutMs, long* code)
{
    if (!m_events)
        return E_UNEXPECTED;
    // The events themselves, not the graph's WaitForCompletion: Wine's
    // keeps an earlier run's end after a seek and reports it at once.
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        long event = 0;
        LONG_PTR first = 0, second = 0;
        if (m_events->GetEvent(&event, &first, &second, static_cast<long>(spent >= timeoutMs ? 0 : timeoutMs - spent)) != S_OK)
            return E_ABORT;
        m_events->FreeEventParams(event, first, second);
        if (event == EC_COMPLETE || event == EC_ERRORABORT || event == EC_USERABORT) {
            *code = event;
            return S_OK;
        }
    }
}

HRESULT CGrabberGraph::KeptSample(long* size, long* bytes)
{
    return m_grabber ? m_grabber->GetCurrentBuffer(size, bytes) : E_UNEXPECTED;
}
