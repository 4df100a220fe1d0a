/*
 * Builds a filter graph that decodes a media file into a sample grabber ended by a null renderer,
 * so that samples reach a callback or a kept buffer instead of a screen or speaker. Open wires
 * source, optional splitter, decoder and grabber; Seek, Run and WaitForEnd then drive it, and
 * Close takes it all down. A second grabber can be hung on another output of the same graph with
 * AddStream. Run and WaitForEnd share the graph's event queue: Run empties it, so that WaitForEnd
 * sees only the events of the latest run. The connected formats are owned by the object and freed
 * when their stream goes.
 */
#include "media/GrabberGraph.h"

#include <evcode.h>

#include <vector>

#include "media/GraphClock.h"
#include "media/GraphFilters.h"
#include "media/GraphPins.h"

using Microsoft::WRL::ComPtr;

namespace {
// A sample grabber and the null renderer after it, both added to a graph.
struct GrabberPair {
    ComPtr<IBaseFilter> grabber, renderer;
    ComPtr<ISampleGrabber> control;
};

// On failure the graph may already hold the grabber; the caller clears up, Open through Close and
// AddStream through RemoveStream.
HRESULT AddGrabber(IGraphBuilder* graph, const GUID& major, const GUID& subtype, ISampleGrabberCB* callback,
                   const wchar_t* grabberName, const wchar_t* rendererName, GrabberPair* pair)
{
    HRESULT hr;
    if (FAILED(hr = CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(pair->grabber.GetAddressOf()))) ||
        FAILED(hr = CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(pair->renderer.GetAddressOf()))) ||
        FAILED(hr = pair->grabber.As(&pair->control)))
        return hr;
    // Only the major type and subtype are set, so any format type is accepted. This has to happen
    // before connecting, since it is what makes the graph look for a decoder with that output.
    AM_MEDIA_TYPE wanted = {};
    wanted.majortype = major;
    wanted.subtype = subtype;
    pair->control->SetMediaType(&wanted);
    if (callback) {
        // With a callback, every sample is passed on as it comes (method 0 is SampleCB) and no
        // copy is kept.
        pair->control->SetBufferSamples(FALSE);
        pair->control->SetOneShot(FALSE);
        pair->control->SetCallback(callback, 0);
    } else {
        // Without one, the grabber keeps a copy of the sample and ends the run after the first,
        // which KeptSample then reads.
        pair->control->SetBufferSamples(TRUE);
        pair->control->SetOneShot(TRUE);
    }
    if (FAILED(hr = graph->AddFilter(pair->grabber.Get(), grabberName)) ||
        FAILED(hr = graph->AddFilter(pair->renderer.Get(), rendererName)))
        return hr;
    return S_OK;
}

// Connects `from` to the grabber (through whatever decoder the graph puts
// between) and the grabber to its renderer.
bool ConnectGrabber(IGraphBuilder* graph, IPin* from, const GrabberPair& pair)
{
    ComPtr<IPin> grabberIn = FindPin(pair.grabber.Get(), PINDIR_INPUT, true);
    ComPtr<IPin> grabberOut = FindPin(pair.grabber.Get(), PINDIR_OUTPUT, true);
    ComPtr<IPin> rendererIn = FindPin(pair.renderer.Get(), PINDIR_INPUT, true);
    // Connect, unlike ConnectDirect, may insert filters of its own choice. The grabber's input
    // goes first, because its output type follows from what arrived there.
    return from && grabberIn && grabberOut && rendererIn && SUCCEEDED(graph->Connect(from, grabberIn.Get())) &&
           SUCCEEDED(graph->Connect(grabberOut.Get(), rendererIn.Get()));
}

// The source's output into a new filter of class `splitter`, and that
// filter's output of `major` into the grabber; false, with the filter gone
// again, when any of it fails.
bool ConnectThrough(IGraphBuilder* graph, IPin* sourceOut, const CLSID& splitter, const GUID& major,
                    const GrabberPair& pair)
{
    ComPtr<IBaseFilter> filter;
    if (FAILED(CoCreateInstance(splitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(filter.GetAddressOf()))) ||
        FAILED(graph->AddFilter(filter.Get(), L"Splitter")))
        return false;
    ComPtr<IPin> in = FindPin(filter.Get(), PINDIR_INPUT, true);
    // ConnectDirect allows no filter in between, so the source feeds the requested splitter itself
    // or the attempt fails.
    if (in && SUCCEEDED(graph->ConnectDirect(sourceOut, in.Get(), nullptr)))
        if (ComPtr<IPin> out = FindPin(filter.Get(), PINDIR_OUTPUT, true, &major))
            if (ConnectGrabber(graph, out.Get(), pair))
                return true;
    graph->RemoveFilter(filter.Get());  // disconnects it too
    return false;
}

// The filter at the other end of `pin`, or null.
ComPtr<IBaseFilter> FilterAfter(IPin* pin)
{
    ComPtr<IPin> peer;
    PIN_INFO info = {};
    if (!pin || FAILED(pin->ConnectedTo(peer.GetAddressOf())) || !peer || FAILED(peer->QueryPinInfo(&info)))
        return nullptr;
    ComPtr<IBaseFilter> filter;
    // QueryPinInfo returns the filter with a reference already added. Attach takes that one over;
    // a plain assignment would add a second that nobody releases.
    filter.Attach(info.pFilter);
    return filter;
}
}  // namespace

HRESULT CGrabberGraph::Open(const wchar_t* path, const GUID& major, const GUID& subtype, ISampleGrabberCB* callback,
                            const CLSID* splitter)
{
    // Reopening starts from an empty object, and each failure below goes through Close too, so a
    // failed Open leaves nothing half built.
    Close();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(m_graph.GetAddressOf()));
    if (FAILED(hr)) {
        m_graph.Reset();
        return hr;
    }
    ComPtr<IBaseFilter> source;
    GrabberPair pair;
    auto fail = [this](HRESULT result) {
        Close();
        return result;
    };
    if (FAILED(hr = m_graph->AddSourceFilter(path, L"Source", source.GetAddressOf())))
        return fail(hr);
    if (FAILED(hr = AddGrabber(m_graph.Get(), major, subtype, callback, L"Grabber", L"Null", &pair)))
        return fail(hr);
    m_grabber = pair.control;
    ComPtr<IPin> sourceOut = FindPin(source.Get(), PINDIR_OUTPUT, true);
    if (!sourceOut)
        return fail(VFW_E_INVALIDMEDIATYPE);
    // Otherwise the graph finds the splitter and the decoder between source
    // and grabber itself.
    if (!(splitter && ConnectThrough(m_graph.Get(), sourceOut.Get(), *splitter, major, pair)) &&
        !ConnectGrabber(m_graph.Get(), sourceOut.Get(), pair))
        return fail(VFW_E_INVALIDMEDIATYPE);
    // The format block returned here belongs to m_format until Close or Reconnect frees it.
    if (FAILED(hr = m_grabber->GetConnectedMediaType(&m_format)))
        return fail(hr);
    // This is whatever filter ended up behind the source. If the graph needed no separate
    // splitter, it can be a decoder or the grabber itself.
    m_splitter = FilterAfter(sourceOut.Get());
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
    // The graph is stopped first so that no sample is on its way while callbacks are cleared and
    // filters removed. RemoveStream still needs m_graph, so the graph is let go last. Each step
    // checks for null, so Close also works on an object never opened or only partly built.
    if (m_control)
        m_control->Stop();
    RemoveStream();
    if (m_grabber)
        m_grabber->SetCallback(nullptr, 0);
    FreeMediaType(m_format);
    m_format = AM_MEDIA_TYPE{};
    m_splitter.Reset();
    m_seeking.Reset();
    m_events.Reset();
    m_control.Reset();
    m_grabber.Reset();
    m_graph.Reset();
}

bool CGrabberGraph::SplitterClass(CLSID* clsid) const
{
    return m_splitter && SUCCEEDED(m_splitter->GetClassID(clsid));
}

// Changes the grabber's input to the best subtype in the caller's list, where earlier means
// better. S_OK means it is in use, S_FALSE that none is offered and nothing changed,
// VFW_E_INVALIDMEDIATYPE that the old format was restored, and VFW_E_NOT_CONNECTED that neither
// would connect. The graph must be stopped, as pins cannot be reconnected while it runs.
HRESULT CGrabberGraph::Reconnect(const GUID* subtypes, size_t count)
{
    ComPtr<IBaseFilter> grabber;
    if (!m_grabber || FAILED(m_grabber.As(&grabber)))
        return E_UNEXPECTED;
    ComPtr<IPin> in = FindPin(grabber.Get(), PINDIR_INPUT, false);
    ComPtr<IPin> out = FindPin(grabber.Get(), PINDIR_OUTPUT, false);
    ComPtr<IPin> upstream, downstream;
    if (!in || !out || FAILED(in->ConnectedTo(upstream.GetAddressOf())) ||
        FAILED(out->ConnectedTo(downstream.GetAddressOf())))
        return E_UNEXPECTED;
    // The first wanted subtype among the types the filter before offers.
    AM_MEDIA_TYPE* chosen = nullptr;
    // `rank` is the place of the best match so far, and only better places are searched. With
    // wanted {A, B} and offers B, A, the first sets rank to 1 and the second to 0, which ends the
    // loop. An empty list leaves rank 0 and gives S_FALSE.
    size_t rank = count;
    ComPtr<IEnumMediaTypes> types;
    if (SUCCEEDED(upstream->EnumMediaTypes(types.GetAddressOf()))) {
        AM_MEDIA_TYPE* type = nullptr;
        while (rank > 0 && types->Next(1, &type, nullptr) == S_OK) {
            size_t at = 0;
            while (at < rank && !IsEqualGUID(type->subtype, subtypes[at]))
                ++at;
            // Only the subtype may differ: the major type and format type must stay those of the
            // current connection. A type that wins is kept in `chosen`; the one it replaces, or a
            // loser, is freed.
            if (at < rank && IsEqualGUID(type->majortype, m_format.majortype) &&
                IsEqualGUID(type->formattype, m_format.formattype)) {
                DeleteMediaType(chosen);
                chosen = type;
                rank = at;
            } else {
                DeleteMediaType(type);
            }
        }
    }
    if (!chosen)
        return S_FALSE;
    if (IsEqualGUID(chosen->subtype, m_format.subtype)) {
        DeleteMediaType(chosen);
        return S_OK;
    }
    // The format block moves to `before`, and m_format is emptied so that it has one owner. It
    // must outlive the first attempt, since falling back needs the complete old type.
    AM_MEDIA_TYPE before = m_format;
    m_format = AM_MEDIA_TYPE{};
    auto connect = [&](const AM_MEDIA_TYPE& type) {
        AM_MEDIA_TYPE wanted = {};
        wanted.majortype = type.majortype;
        wanted.subtype = type.subtype;
        m_grabber->SetMediaType(&wanted);
        // The graph's Disconnect acts on a single pin, so both ends of both links are named. The
        // renderer link is remade as well, because the grabber's output type follows its input.
        m_graph->Disconnect(upstream.Get());
        m_graph->Disconnect(in.Get());
        m_graph->Disconnect(out.Get());
        m_graph->Disconnect(downstream.Get());
        return SUCCEEDED(m_graph->ConnectDirect(upstream.Get(), in.Get(), &type)) &&
               SUCCEEDED(m_graph->ConnectDirect(out.Get(), downstream.Get(), nullptr));
    };
    HRESULT hr = connect(*chosen) ? S_OK : VFW_E_INVALIDMEDIATYPE;
    if (FAILED(hr) && !connect(before))
        hr = VFW_E_NOT_CONNECTED;  // not even the old format: the graph cannot run
    DeleteMediaType(chosen);
    FreeMediaType(before);
    // Read back from the grabber, since either the new or the old type may now be in place.
    if (FAILED(m_grabber->GetConnectedMediaType(&m_format)))
        m_format = AM_MEDIA_TYPE{};
    return hr;
}

HRESULT CGrabberGraph::AddStream(const GUID& major, const GUID& subtype, ISampleGrabberCB* callback)
{
    // There is room for one extra stream; RemoveStream must run before another can be added.
    if (!m_graph || m_streamGrabber)
        return E_UNEXPECTED;
    ComPtr<IPin> pin = FindUnconnectedOutput(m_graph.Get(), major);
    if (!pin)
        return VFW_E_INVALIDMEDIATYPE;
    GrabberPair pair;
    HRESULT hr = AddGrabber(m_graph.Get(), major, subtype, callback, L"Second grabber", L"Second null", &pair);
    // Stored before the result is looked at, so that RemoveStream finds everything AddGrabber
    // managed to add, even after a failure.
    m_streamPin = pin;
    m_streamGrabber = pair.control;
    m_streamFilters[0] = pair.grabber;
    m_streamFilters[1] = pair.renderer;
    if (SUCCEEDED(hr) && !ConnectGrabber(m_graph.Get(), pin.Get(), pair))
        hr = VFW_E_INVALIDMEDIATYPE;
    if (SUCCEEDED(hr))
        hr = m_streamGrabber->GetConnectedMediaType(&m_streamFormat);
    if (FAILED(hr))
        RemoveStream();
    return hr;
}

void CGrabberGraph::RemoveStream()
{
    if (m_streamGrabber)
        m_streamGrabber->SetCallback(nullptr, 0);
    // Every filter after the splitter's pin (a decoder the graph put there
    // too), then the grabber and renderer in case they were never connected.
    std::vector<ComPtr<IBaseFilter>> chain;
    // The chain is collected before anything is removed, because removing a filter breaks the
    // links this walk follows. It ends at the null renderer, which has no output pin.
    for (ComPtr<IPin> at = m_streamPin; ComPtr<IBaseFilter> next = FilterAfter(at.Get());) {
        at = FindPin(next.Get(), PINDIR_OUTPUT, false);
        chain.push_back(next);
    }
    chain.push_back(m_streamFilters[0]);
    chain.push_back(m_streamFilters[1]);
    // A connected grabber and renderer are listed twice; the result of the second removal is
    // ignored.
    for (ComPtr<IBaseFilter>& filter : chain)
        if (filter && m_graph)
            m_graph->RemoveFilter(filter.Get());
    m_streamFilters[0].Reset();
    m_streamFilters[1].Reset();
    m_streamPin.Reset();
    m_streamGrabber.Reset();
    FreeMediaType(m_streamFormat);
    m_streamFormat = AM_MEDIA_TYPE{};
}

LONGLONG CGrabberGraph::Duration() const
{
    LONGLONG duration = 0;
    // An unknown length, a failed query and a negative value all come out as 0, so 0 does not
    // prove that the clip is empty.
    if (!m_seeking || FAILED(m_seeking->GetDuration(&duration)) || duration < 0)
        return 0;
    return duration;
}

HRESULT CGrabberGraph::Seek(LONGLONG position)
{
    if (!m_seeking)
        return E_UNEXPECTED;
    // The stop position is left as it is, so one set earlier by SeekRange still applies.
    return m_seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT CGrabberGraph::SeekRange(LONGLONG position, LONGLONG stop)
{
    if (!m_seeking)
        return E_UNEXPECTED;
    // Both positions are absolute, in the default 100-nanosecond units: 10000000 to 20000000
    // covers the clip's second second.
    return m_seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
}

HRESULT CGrabberGraph::Run()
{
    if (!m_control)
        return E_UNEXPECTED;
    // The end of an earlier run must not count as this one's.
    long code = 0;
    LONG_PTR first = 0, second = 0;
    // A zero timeout takes only what is already queued. m_events needs no check here, because Open
    // never leaves m_control set without it.
    while (m_events->GetEvent(&code, &first, &second, 0) == S_OK)
        m_events->FreeEventParams(code, first, second);
    return m_control->Run();
}

void CGrabberGraph::Stop()
{
    if (m_control)
        m_control->Stop();
}

// S_OK means only that the run ended: *code tells a normal end from an error or a user abort. On a
// timeout E_ABORT is returned and *code is left untouched.
HRESULT CGrabberGraph::WaitForEnd(DWORD timeoutMs, long* code)
{
    if (!m_events)
        return E_UNEXPECTED;
    // The events themselves, not the graph's WaitForCompletion: Wine's
    // keeps an earlier run's end after a seek and reports it at once.
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const DWORD spent = GetTickCount() - start;
        long event = 0;
        LONG_PTR first = 0, second = 0;
        // Other events also wake this call, so each pass waits only for what is left: 700 ms after
        // 300 of 1000. Once the time is up, events already queued are still taken, without
        // waiting.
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
    // Useful only after an Open without a callback, since the grabber otherwise keeps no copy. A
    // null `bytes` asks for the size alone.
    return m_grabber ? m_grabber->GetCurrentBuffer(size, bytes) : E_UNEXPECTED;
}
