// Reading a clip back through a DirectShow graph as the tests of the
// video codec and the compressor do: the source, the graph's splitter and
// decompressor, an RGB24 sample grabber and a null renderer, run without a
// clock; the colour at the centre of every frame it delivers.
#pragma once

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace graphframes {
// Constants at namespace scope have internal linkage in C++, so several test files can include
// this header without clashing definitions.
const CLSID kClsidSampleGrabber = {0xc1f400a0, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
const CLSID kClsidNullRenderer = {0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

// The colour at the centre of a bottom-up 24-bit frame.
inline COLORREF CentreOf(const BYTE* bits, int width, int height)
{
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const BYTE* p = bits + static_cast<size_t>(height / 2) * stride + static_cast<size_t>(width / 2) * 3;
    // The bytes of a pixel lie in the order blue, green, red, so they are reversed for RGB.
    return RGB(p[2], p[1], p[0]);
}

// Counts the frames a DirectShow graph delivers and keeps their centres.
class FrameCounter : public ISampleGrabberCB {
public:
    FrameCounter(int width, int height) : m_width(width), m_height(height) {}
    std::vector<COLORREF> centres;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_ISampleGrabberCB) {
            *out = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object lives on the stack of ReadThroughGraph and must not
    // delete itself. It therefore has to outlive the graph that calls it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SampleCB(double, IMediaSample*) override { return S_OK; }
    STDMETHODIMP BufferCB(double, BYTE* buffer, long length) override
    {
        // A buffer too short for the expected size adds no centre, but the call still succeeds so
        // that the graph keeps running.
        if (length >= m_width * 3 * m_height)
            centres.push_back(CentreOf(buffer, m_width, m_height));
        return S_OK;
    }

private:
    int m_width, m_height;
};

// Returns the first pin of the wanted direction, or null if there is none. The caller owns the
// reference and has to release it.
inline IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)))
        return nullptr;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted)
            break;
        pin->Release();
        // Reset so that null is returned if the enumeration ends without a match; a matching pin
        // leaves the loop with its reference intact.
        pin = nullptr;
    }
    pins->Release();
    return pin;
}

// Returns one colour for each frame received, in order of delivery. COM must already be
// initialised on the calling thread. If a step of the setup fails the result is empty, which looks
// the same as a clip that delivered no frames.
inline std::vector<COLORREF> ReadThroughGraph(const std::wstring& path, int width, int height)
{
    // Declared outside the block that runs the graph, so it is still alive when the last filter is
    // released.
    FrameCounter counter(width, height);
    IGraphBuilder* graph = nullptr;
    IBaseFilter *source = nullptr, *grabberFilter = nullptr, *renderer = nullptr;
    ISampleGrabber* grabber = nullptr;
    ICaptureGraphBuilder2* builder = nullptr;
    // The chain stops at the first failure and the remaining pointers stay null, which the
    // clean-up at the end allows for.
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph))) &&
        SUCCEEDED(graph->AddSourceFilter(path.c_str(), L"Source", &source)) &&
        SUCCEEDED(CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&grabberFilter))) &&
        SUCCEEDED(grabberFilter->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&grabber))) &&
        SUCCEEDED(CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&renderer))) &&
        SUCCEEDED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(&builder)))) {
        AM_MEDIA_TYPE type = {};
        type.majortype = MEDIATYPE_Video;
        type.subtype = MEDIASUBTYPE_RGB24;
        // Has to come before the connection, because this type is what makes the graph look for a
        // decompressor that ends in RGB24. The size is left open.
        grabber->SetMediaType(&type);
        // The 1 selects BufferCB; with 0 the grabber would call SampleCB, which does nothing here.
        grabber->SetCallback(&counter, 1);
        graph->AddFilter(grabberFilter, L"Grabber");
        graph->AddFilter(renderer, L"Null");
        builder->SetFiltergraph(graph);
        // The graph finds the splitter and the decompressor between the
        // file and the grabber.
        IPin* sourceOut = PinOf(source, PINDIR_OUTPUT);
        IPin* grabberIn = PinOf(grabberFilter, PINDIR_INPUT);
        IPin* grabberOut = PinOf(grabberFilter, PINDIR_OUTPUT);
        IPin* rendererIn = PinOf(renderer, PINDIR_INPUT);
        const bool connected = sourceOut && grabberIn && grabberOut && rendererIn &&
                               SUCCEEDED(graph->Connect(sourceOut, grabberIn)) &&
                               SUCCEEDED(graph->Connect(grabberOut, rendererIn));
        // The local references go back whether or not the connection succeeded, as the filters
        // keep their own pins.
        for (IPin* pin : {sourceOut, grabberIn, grabberOut, rendererIn})
            if (pin)
                pin->Release();
        if (connected) {
            IMediaFilter* filter = nullptr;
            if (SUCCEEDED(graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter)))) {
                // Without a clock the frames arrive as fast as they can be decoded instead of at
                // playing speed. It is set before the graph runs.
                filter->SetSyncSource(nullptr);
                filter->Release();
            }
            IMediaControl* control = nullptr;
            IMediaEvent* events = nullptr;
            graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
            graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
            if (control && events && SUCCEEDED(control->Run())) {
                long code = 0;
                // Waits at most ten seconds. The outcome is not examined, so after a timeout the
                // frames gathered so far are returned.
                events->WaitForCompletion(10000, &code);
                // Stopping ends the streaming, so no callback is still adding centres when they
                // are copied for the caller.
                control->Stop();
            }
            if (control)
                control->Release();
            if (events)
                events->Release();
        }
    }
    // The list type is spelled out because the pointers are of different interfaces and share only
    // IUnknown. The graph is released last, after our references to its filters.
    for (IUnknown* u : std::initializer_list<IUnknown*>{builder, grabber, renderer, grabberFilter, source, graph})
        if (u)
            u->Release();
    return counter.centres;
}
}  // namespace graphframes

using graphframes::CentreOf;
using graphframes::ReadThroughGraph;
