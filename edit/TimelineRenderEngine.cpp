/*
 * Drives a timeline's playback, preview and output through a render engine, and measures media
 * files through CMediaDet. Create comes first; SetTimelineObject, ConnectFrontEnd and
 * RenderOutputPins then build the graph from the timeline. The playback methods hold no graph
 * interface between calls: they go through OnGraph, which fetches the graph, asks it for a control
 * or event interface and releases both. Before Create has worked, the operations answer false.
 */
#include "edit/TimelineRenderEngine.h"

#include <vector>

#include "edit/TimelineObjects.h"
#include "edit/engine/EditingEngine.h"

// Starts afresh on each call, unlike CTimeline::Create, since the engine has to match the side the
// given timeline came from. The timeline must have been created already, because IsOurs is false
// until then.
bool CTimelineRenderEngine::Create(CTimeline& timeline)
{
    Release();
    if (!timeline.IsOurs() && SystemEditingServicesWork() &&
        SUCCEEDED(::CoCreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER, IID_IRenderEngine,
                                     reinterpret_cast<void**>(&m_p))) &&
        m_p)
        return true;
    m_p = nullptr;
    if (SUCCEEDED(CreateEditingObject(CLSID_RenderEngine, IID_IRenderEngine, reinterpret_cast<void**>(&m_p))) && m_p)
        return true;
    m_p = nullptr;
    return false;
}

void CTimelineRenderEngine::Release()
{
    if (m_p)
        m_p->Release();
    m_p = nullptr;
}

bool CTimelineRenderEngine::SetTimelineObject(CTimeline& timeline)
{
    return m_p && timeline.Get() && SUCCEEDED(m_p->SetTimelineObject(timeline.Get()));
}

bool CTimelineRenderEngine::ConnectFrontEnd() { return m_p && SUCCEEDED(m_p->ConnectFrontEnd()); }

bool CTimelineRenderEngine::RenderOutputPins() { return m_p && SUCCEEDED(m_p->RenderOutputPins()); }

bool CTimelineRenderEngine::GetGroupOutputPin(long group, IPin** pin)
{
    *pin = nullptr;
    return m_p && SUCCEEDED(m_p->GetGroupOutputPin(group, pin)) && *pin;
}

bool CTimelineRenderEngine::ScrapIt() { return m_p && SUCCEEDED(m_p->ScrapIt()); }

bool CTimelineRenderEngine::GetFilterGraph(IGraphBuilder** graph)
{
    *graph = nullptr;
    return m_p && SUCCEEDED(m_p->GetFilterGraph(graph)) && *graph;
}

bool CTimelineRenderEngine::RenderToFileDirectly(const char* path, bool motionJpeg)
{
    if (!m_p || !path)
        return false;
    const int n = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    std::vector<wchar_t> wide(n > 0 ? n : 1);
    ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n);
    return SUCCEEDED(RenderEditingTimelineToFile(m_p, wide.data(), motionJpeg));
}

bool CTimelineRenderEngine::ComposePreviewFrame(double position, std::vector<uint32_t>& pixels, int32_t& width,
                                                int32_t& height)
{
    width = height = 0;
    // A success code is not enough: the buffer must hold exactly one value per pixel, so a 320 by
    // 240 frame needs 76800.
    return m_p && SUCCEEDED(ComposeEditingPreviewFrame(m_p, position, pixels, width, height)) && width > 0 &&
           height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

bool CTimelineRenderEngine::SetRenderRange(double start, double stop)
{
    return m_p && SUCCEEDED(m_p->SetRenderRange2(start, stop));
}

namespace {

// Calls fn on the engine graph's interface I (iid).
template <class I, class F>
bool OnGraph(CTimelineRenderEngine& engine, REFIID iid, F fn)
{
    IGraphBuilder* graph = nullptr;
    if (!engine.GetFilterGraph(&graph))
        return false;
    I* p = nullptr;
    // Stays false when the graph lacks the interface, so the caller cannot tell that from a failed
    // fn. The pointer is lent to fn for the call alone and must not be kept.
    bool ok = false;
    if (SUCCEEDED(graph->QueryInterface(iid, reinterpret_cast<void**>(&p))) && p) {
        ok = fn(p);
        p->Release();
    }
    graph->Release();
    return ok;
}

}  // namespace

bool CTimelineRenderEngine::Run()
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [](IMediaControl* c) { return SUCCEEDED(c->Run()); });
}

bool CTimelineRenderEngine::Pause()
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [](IMediaControl* c) { return SUCCEEDED(c->Pause()); });
}

bool CTimelineRenderEngine::Stop()
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [](IMediaControl* c) { return SUCCEEDED(c->Stop()); });
}

bool CTimelineRenderEngine::ShowStillFrame(long timeoutMs)
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [timeoutMs](IMediaControl* c) {
        if (FAILED(c->Pause()))
            return false;
        OAFilterState state = State_Stopped;
        // A graph pauses once its renderer holds the frame; on a busy machine
        // that takes a while, and stopping before it would show none.
        c->GetState(timeoutMs, &state);
        // The result of GetState is ignored, so running out of time still leads to the stop. True
        // here means that pausing and stopping worked.
        return SUCCEEDED(c->Stop());
    });
}

bool CTimelineRenderEngine::WaitForCompletion(long timeoutMs, long* eventCode)
{
    return OnGraph<IMediaEvent>(*this, IID_IMediaEvent, [&](IMediaEvent* e) {
        long code = 0;
        // A timeout returns E_ABORT with the code still 0, which gives false. S_OK alone is not
        // enough either, as playback may also end through an error or a user's abort; eventCode
        // tells the caller which.
        const HRESULT hr = e->WaitForCompletion(timeoutMs, &code);
        if (eventCode)
            *eventCode = code;
        return hr == S_OK && code == EC_COMPLETE;
    });
}

bool CTimelineRenderEngine::IsRunning()
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [](IMediaControl* c) {
        OAFilterState state = State_Stopped;
        // Waits up to 15 milliseconds for a change of state to settle. A missing graph counts as
        // not running.
        return SUCCEEDED(c->GetState(15, &state)) && state == State_Running;
    });
}

// An existing detector is kept. No timeline has to be matched here, so the system's detector is
// tried first and the editing engine's serves when that fails.
bool CMediaDet::Create()
{
    if (m_p)
        return true;
    if (SystemEditingServicesWork() && SUCCEEDED(::CoCreateInstance(CLSID_MediaDet, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaDet,
                                     reinterpret_cast<void**>(&m_p))) &&
        m_p)
        return true;
    m_p = nullptr;
    if (SUCCEEDED(CreateEditingObject(CLSID_MediaDet, IID_IMediaDet, reinterpret_cast<void**>(&m_p))) && m_p)
        return true;
    m_p = nullptr;
    return false;
}

void CMediaDet::Release()
{
    if (m_p)
        m_p->Release();
    m_p = nullptr;
}

bool CMediaDet::SetFilename(const char* path)
{
    // Needs Create first; the stream queries below refer to the file set here.
    if (!m_p || !path)
        return false;
    const int n = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    std::vector<wchar_t> wide(n > 0 ? n : 1);
    ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n);
    BSTR name = ::SysAllocString(wide.data());
    const HRESULT hr = m_p->put_Filename(name);
    ::SysFreeString(name);
    return SUCCEEDED(hr);
}

bool CMediaDet::GetStreamLength(double& seconds)
{
    // Read into a local, so seconds keeps its value when the call fails.
    double length = 0;
    if (!m_p || FAILED(m_p->get_StreamLength(&length)))
        return false;
    seconds = length;
    return true;
}

bool CMediaDet::GetOutputStreams(long& count)
{
    long n = 0;
    if (!m_p || FAILED(m_p->get_OutputStreams(&n)))
        return false;
    count = n;
    return true;
}
