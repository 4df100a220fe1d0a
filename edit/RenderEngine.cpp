/*
 * Wraps a render engine and a media detector, turning their COM results into plain true or false.
 * For the engine, Create comes first, then SetTimelineObject with the same timeline, then the
 * connecting and rendering calls; without an object the calls return false. Run, Pause, Stop and
 * the waiting calls do not go to the engine itself but to the filter graph it hands out, fetched
 * afresh through OnGraph each time.
 */
#include "edit/RenderEngine.h"

#include <vector>

#include "edit/TimelineObjects.h"
#include "edit/engine/EditingEngine.h"

// A timeline that reports IsOurs skips the system's engine and goes straight to
// CreateEditingObject. For other timelines that is the fallback when the system's engine cannot be
// created.
bool CRenderEngine::Create(CTimeline& timeline)
{
    Release();
    if (!timeline.IsOurs() &&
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

void CRenderEngine::Release()
{
    if (m_p)
        m_p->Release();
    m_p = nullptr;
}

bool CRenderEngine::SetTimelineObject(CTimeline& timeline)
{
    return m_p && timeline.Get() && SUCCEEDED(m_p->SetTimelineObject(timeline.Get()));
}

bool CRenderEngine::ConnectFrontEnd() { return m_p && SUCCEEDED(m_p->ConnectFrontEnd()); }

bool CRenderEngine::RenderOutputPins() { return m_p && SUCCEEDED(m_p->RenderOutputPins()); }

// On true the caller owns a reference to the pin and must release it. A success code with a null
// pin counts as failure.
bool CRenderEngine::GetGroupOutputPin(long group, IPin** pin)
{
    *pin = nullptr;
    return m_p && SUCCEEDED(m_p->GetGroupOutputPin(group, pin)) && *pin;
}

bool CRenderEngine::ScrapIt() { return m_p && SUCCEEDED(m_p->ScrapIt()); }

bool CRenderEngine::GetFilterGraph(IGraphBuilder** graph)
{
    *graph = nullptr;
    return m_p && SUCCEEDED(m_p->GetFilterGraph(graph)) && *graph;
}

bool CRenderEngine::SetRenderRange(double start, double stop)
{
    return m_p && SUCCEEDED(m_p->SetRenderRange2(start, stop));
}

namespace {

// Calls fn on the engine graph's interface I (iid).
template <class I, class F>
bool OnGraph(CRenderEngine& engine, REFIID iid, F fn)
{
    // GetFilterGraph hands over a reference, so the graph is released on both paths below, and the
    // interface right after fn. The pointer given to fn must not be kept beyond the call.
    IGraphBuilder* graph = nullptr;
    if (!engine.GetFilterGraph(&graph))
        return false;
    I* p = nullptr;
    bool ok = false;
    if (SUCCEEDED(graph->QueryInterface(iid, reinterpret_cast<void**>(&p))) && p) {
        ok = fn(p);
        p->Release();
    }
    graph->Release();
    return ok;
}

}  // namespace

bool CRenderEngine::Run()
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [](IMediaControl* c) { return SUCCEEDED(c->Run()); });
}

bool CRenderEngine::Pause()
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [](IMediaControl* c) { return SUCCEEDED(c->Pause()); });
}

bool CRenderEngine::Stop()
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [](IMediaControl* c) { return SUCCEEDED(c->Stop()); });
}

bool CRenderEngine::WaitForCompletion(long timeoutMs, long* eventCode)
{
    return OnGraph<IMediaEvent>(*this, IID_IMediaEvent, [&](IMediaEvent* e) {
        long code = 0;
        const HRESULT hr = e->WaitForCompletion(timeoutMs, &code);
        if (eventCode)
            *eventCode = code;
        // The wait also returns S_OK when playback ended through an error or a user abort, so the
        // event code must be EC_COMPLETE too. A timeout gives false.
        return hr == S_OK && code == EC_COMPLETE;
    });
}

bool CRenderEngine::IsRunning()
{
    return OnGraph<IMediaControl>(*this, IID_IMediaControl, [](IMediaControl* c) {
        OAFilterState state = State_Stopped;
        // GetState waits up to 15 milliseconds for a pending state change to finish.
        return SUCCEEDED(c->GetState(15, &state)) && state == State_Running;
    });
}

// Unlike CRenderEngine::Create, this keeps an object that already exists, so repeated calls do no
// harm to a file already set.
bool CMediaDet::Create()
{
    if (m_p)
        return true;
    if (SUCCEEDED(::CoCreateInstance(CLSID_MediaDet, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaDet,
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

// The caller's variable is written only on success and keeps its old value otherwise.
bool CMediaDet::GetStreamLength(double& seconds)
{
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
