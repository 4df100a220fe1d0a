/*
 * Turns the groups of a timeline into something playable or a file. Plan measures the groups and
 * gives each a CGroupRender with its size, rate and range. ConnectFrontEnd makes one source filter
 * per entry and puts them in the DirectShow graph, after which RenderOutputPins or a caller using
 * GetGroupOutputPin connects their pins. RenderToFile takes the same plan straight to the AVI
 * writer without touching the graph. ScrapIt drops the graph and filters, and runs whenever the
 * timeline is replaced or the engine is destroyed.
 */
#include "edit/engine/RenderEngine.h"

#include "edit/engine/EngineSourceFilter.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {
// The first source of the content (earliest track first) that has a picture.
CMediaReader* FirstPicture(const CTimelineNode& node, CMediaCache& media)
{
    // A node's own sources are tried before its layers are descended into, depth first. A source
    // whose medium gives no reader, or a reader without video, is passed over, so the result is
    // null only when nothing below has a picture.
    for (const CTimelineNode* source : node.sources)
        if (CMediaReader* reader = media.Reader(source->mediaName))
            if (reader->HasVideo())
                return reader;
    for (const CTimelineNode* layer : node.layers)
        if (CMediaReader* reader = FirstPicture(*layer, media))
            return reader;
    return nullptr;
}

// Adds every filter downstream of the output pin to `found` (each once, with a reference).
void CollectDownstream(IPin* output, std::vector<IBaseFilter*>& found)
{
    // Works with ConnectFrontEnd, which needs the list before it removes anything, because
    // removing a filter breaks the connections followed here.
    IPin* peer = nullptr;
    if (!output || FAILED(output->ConnectedTo(&peer)) || !peer)
        return;
    PIN_INFO info = {};
    const bool known = SUCCEEDED(peer->QueryPinInfo(&info)) && info.pFilter;
    // The pin is needed no longer; QueryPinInfo has given a reference of its own on the filter,
    // which keeps that filter valid.
    peer->Release();
    if (!known)
        return;
    // A filter reached by two paths is already listed with one reference, so the second is given
    // back. Stopping here also keeps the recursion from walking the same branch twice.
    if (std::find(found.begin(), found.end(), info.pFilter) != found.end()) {
        info.pFilter->Release();
        return;
    }
    // The reference from QueryPinInfo moves into the list, and the caller must release it.
    found.push_back(info.pFilter);
    IEnumPins* pins = nullptr;
    if (FAILED(info.pFilter->EnumPins(&pins)))
        return;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction = PINDIR_INPUT;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT)
            CollectDownstream(pin, found);
        pin->Release();
    }
    pins->Release();
}

std::string NarrowPath(const std::wstring& path)
{
    // With length -1 the terminating null is counted: a path of 8 plain characters gives a size of
    // 9, and the resize below cuts the string back to 8. If the conversion fails, size is 0, and
    // the one null byte reserved becomes an empty string.
    int size = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, &result[0], size, nullptr, nullptr);
    result.resize(strlen(result.c_str()));
    return result;
}
}  // namespace

CRenderEngine::~CRenderEngine()
{
    // The filters go before the timeline, since they render from its nodes.
    ScrapIt();
    if (m_timeline)
        m_timeline->Release();
}

HRESULT CRenderEngine::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown is answered through the IRenderEngine base each time, as COM requires one fixed
    // identity pointer and this class has two bases.
    if (iid == IID_IUnknown || iid == IID_IRenderEngine)
        *object = static_cast<IRenderEngine*>(this);
    else if (iid == IID_IVellumarEngineObject)
        *object = static_cast<CEngineObject*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CRenderEngine::Release()
{
    // The new count is kept in a local because the member is gone once the object deletes itself.
    ULONG refs = --m_refs;
    if (!refs)
        delete this;
    return refs;
}

HRESULT CRenderEngine::SetTimelineObject(IAMTimeline* timeline)
{
    // Only our own timeline: the render reads its nodes directly.
    CEngineTimeline* ours = EngineObjectFrom<CEngineTimeline>(timeline);
    if (!ours)
        return E_INVALIDARG;
    // The old graph and filters were built from the previous timeline's nodes, so they are
    // scrapped before that timeline is released. A caller must run ConnectFrontEnd again
    // afterwards.
    ScrapIt();
    if (m_timeline)
        m_timeline->Release();
    m_timeline = ours;
    return S_OK;
}

HRESULT CRenderEngine::GetTimelineObject(IAMTimeline** timeline)
{
    return GetInterfaceProperty(timeline, m_timeline, S_FALSE);
}

HRESULT CRenderEngine::GetFilterGraph(IGraphBuilder** graph)
{
    return GetInterfaceProperty(graph, m_graph, S_FALSE);
}

HRESULT CRenderEngine::SetFilterGraph(IGraphBuilder* graph)
{
    // ScrapIt clears m_graph, so another graph can be given after it.
    if (m_graph)
        return E_UNEXPECTED;  // a graph is only given before the front end is built
    m_graph = graph;
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}

HRESULT CRenderEngine::SetInterestRange(REFERENCE_TIME, REFERENCE_TIME)
{
    return S_OK;  // media are opened as a render needs them and closed with it
}

HRESULT CRenderEngine::SetInterestRange2(REFTIME, REFTIME)
{
    return S_OK;
}

HRESULT CRenderEngine::SetRenderRange(REFERENCE_TIME start, REFERENCE_TIME stop)
{
    return SetRenderRange2(SecondsFromUnits(start), SecondsFromUnits(stop));
}

HRESULT CRenderEngine::SetRenderRange2(REFTIME start, REFTIME stop)
{
    if (start < 0)
        return E_INVALIDARG;
    // The range is only stored here; it takes effect at the next Plan, and filters already
    // connected keep the range they were made with. A stop at or before the start is accepted and
    // selects the whole timeline.
    m_start = start;
    m_stop = stop;
    return S_OK;
}

std::vector<CGroupRender> CRenderEngine::Plan()
{
    std::vector<CGroupRender> plan;
    if (!m_timeline)
        return plan;
    // One cache serves all groups of the plan, and each entry shares its ownership, so it lives as
    // long as any copy of an entry does.
    std::shared_ptr<CMediaCache> media = std::make_shared<CMediaCache>();
    double duration = 0;
    m_timeline->GetDuration2(&duration);
    // With the initial values 0 and -1 the range runs from 0 to the timeline's duration; after
    // SetRenderRange2(2, 5) it is 2 to 5.
    double start = m_stop > m_start ? m_start : 0.0;
    double stop = m_stop > m_start ? m_stop : duration;
    for (CEngineTimelineObj* group : m_timeline->Groups()) {
        const CTimelineNode& node = group->Node();
        CGroupRender render;
        render.group = &node;
        render.video = node.video;
        render.start = start;
        render.stop = stop;
        render.media = media;
        render.keepAlive = static_cast<IAMTimeline*>(m_timeline);
        // The first picture supplies whatever the group leaves unset: each of width, height and
        // rate is chosen separately, from the group, then the picture, then a default. Audio
        // groups open no medium here.
        CMediaReader* picture = node.video ? FirstPicture(node, *media) : nullptr;
        render.width = node.width > 0 ? node.width : picture ? picture->Width() : 320;
        render.height = node.height > 0 ? node.height : picture ? picture->Height() : 240;
        // Whole pixels in pairs, as most codecs want them.
        render.width = std::max(2, render.width & ~1);
        // Clearing the lowest bit rounds down, so 241 becomes 240, and the minimum of 2 catches a
        // height of 1, which would become 0.
        render.height = std::max(2, render.height & ~1);
        render.fps = node.outputFps > 0                          ? node.outputFps
                     : picture && picture->FrameRate() > 0       ? picture->FrameRate()
                                                                 : m_timeline->DefaultFps();
        plan.push_back(render);
    }
    return plan;
}

HRESULT CRenderEngine::ConnectFrontEnd()
{
    if (!m_timeline)
        return E_UNEXPECTED;
    // A new front end replaces the old one's filters; the graph itself stays.
    if (m_graph) {
        // The graph is stopped before its filters are disconnected and removed.
        IMediaControl* control = nullptr;
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
            control->Stop();
            control->Release();
        }
        // What the old filters fed goes with them: a renderer left behind would keep the graph's video window,
        // and the new renderer's picture would open in a window of its own instead of the caller's.
        std::vector<IBaseFilter*> downstream;
        // All chains are collected while the source filters are still connected; the removals come
        // after.
        for (CEngineSourceFilter* filter : m_filters)
            CollectDownstream(filter->Pin(), downstream);
        for (IBaseFilter* filter : downstream) {
            m_graph->RemoveFilter(filter);
            filter->Release();
        }
        for (CEngineSourceFilter* filter : m_filters) {
            m_graph->RemoveFilter(filter);
            // This gives back the engine's own reference; the graph drops its own in RemoveFilter.
            filter->Release();
        }
        m_filters.clear();
    } else {
        HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      reinterpret_cast<void**>(&m_graph));
        if (FAILED(hr)) {
            m_graph = nullptr;
            return hr;
        }
    }
    std::vector<CGroupRender> plan = Plan();
    for (size_t i = 0; i < plan.size(); ++i) {
        wchar_t name[64];
        // The number is the position in the whole plan, not per kind: a video group followed by an
        // audio group gives "Video group 0" and "Audio group 1".
        swprintf(name, 64, plan[i].video ? L"Video group %u" : L"Audio group %u", static_cast<unsigned>(i));
        CEngineSourceFilter* filter = new CEngineSourceFilter(plan[i], name);
        HRESULT hr = m_graph->AddFilter(filter, name);
        // The failed filter never reaches m_filters, so its reference is released here. Filters
        // added before it stay listed, and the next ConnectFrontEnd or ScrapIt removes them.
        if (FAILED(hr)) {
            filter->Release();
            return hr;
        }
        m_filters.push_back(filter);
    }
    return plan.empty() ? S_FALSE : S_OK;
}

HRESULT CRenderEngine::ComposeStill(double position, std::vector<uint32_t>& pixels, int32_t& width,
                                    int32_t& height)
{
    // Only the first video filter is asked, even if it fails; a later video group is not tried in
    // its place.
    for (CEngineSourceFilter* filter : m_filters)
        if (filter->Render().video)
            return filter->ComposeStill(position, pixels, width, height) ? S_OK : E_FAIL;
    return E_UNEXPECTED;
}

HRESULT CRenderEngine::GetGroupOutputPin(long group, IPin** pin)
{
    if (!pin)
        return E_POINTER;
    *pin = nullptr;
    // The index follows the timeline's group order, because Plan adds one entry per group. Before
    // ConnectFrontEnd the list is empty and every index is refused.
    if (group < 0 || static_cast<size_t>(group) >= m_filters.size())
        return E_INVALIDARG;
    *pin = m_filters[group]->Pin();
    (*pin)->AddRef();
    return S_OK;
}

HRESULT CRenderEngine::RenderOutputPins()
{
    if (!m_graph || m_filters.empty())
        return E_UNEXPECTED;
    HRESULT result = S_OK;
    for (CEngineSourceFilter* filter : m_filters) {
        IPin* peer = nullptr;
        if (SUCCEEDED(filter->Pin()->ConnectedTo(&peer))) {
            peer->Release();
            continue;  // already rendered, into a file or before
        }
        if (filter->Render().video) {
            // The system's plain video renderer draws with GDI into the owner's window; the default one may want
            // a 3-D device the display lacks.
            IBaseFilter* renderer = nullptr;
            if (SUCCEEDED(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                           reinterpret_cast<void**>(&renderer)))) {
                // The graph takes its own reference, so ours can go at once. Render tries filters
                // already in the graph before it looks for others, which is why adding this one
                // first is enough.
                m_graph->AddFilter(renderer, L"Video Renderer");
                renderer->Release();
            }
        }
        HRESULT hr = m_graph->Render(filter->Pin());
        // One failing group does not stop the others from being rendered; the last failure is what
        // the caller gets.
        if (FAILED(hr))
            result = hr;
    }
    return result;
}

HRESULT CRenderEngine::ScrapIt()
{
    if (m_graph) {
        IMediaControl* control = nullptr;
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
            control->Stop();
            control->Release();
        }
        // Every filter goes, so no other filter keeps a reference to ours through a connection.
        IEnumFilters* filters = nullptr;
        // The filters are gathered first and removed afterwards, since changing the graph puts its
        // enumerator out of step.
        std::vector<IBaseFilter*> all;
        if (SUCCEEDED(m_graph->EnumFilters(&filters))) {
            IBaseFilter* filter = nullptr;
            while (filters->Next(1, &filter, nullptr) == S_OK)
                all.push_back(filter);
            filters->Release();
        }
        for (IBaseFilter* filter : all) {
            m_graph->RemoveFilter(filter);
            filter->Release();
        }
        m_graph->Release();
        m_graph = nullptr;
    }
    // The graph's references are gone by now; these are the engine's own, one per filter.
    for (CEngineSourceFilter* filter : m_filters)
        filter->Release();
    m_filters.clear();
    return S_OK;
}

HRESULT CRenderEngine::GetVendorString(BSTR* vendor)
{
    // The caller owns the returned string and frees it with SysFreeString.
    if (!vendor)
        return E_POINTER;
    *vendor = SysAllocString(L"Vellumar");
    return *vendor ? S_OK : E_OUTOFMEMORY;
}

// This method and those after it through GetCaps have to exist for the class to be created, but
// they ignore their arguments and change no state.
HRESULT CRenderEngine::SetSourceConnectCallback(IUnknown*, LONG_PTR)
{
    return E_NOTIMPL;
}

HRESULT CRenderEngine::SetDynamicReconnectLevel(long)
{
    return E_NOTIMPL;
}

HRESULT CRenderEngine::DoSmartRecompression()
{
    return E_NOTIMPL;
}

HRESULT CRenderEngine::UseInSmartRecompressionGraph()
{
    return E_NOTIMPL;
}

HRESULT CRenderEngine::SetSourceNameValidation(BSTR, IMediaLocator*, LONG)
{
    return E_NOTIMPL;
}

HRESULT CRenderEngine::Commit()
{
    return E_NOTIMPL;
}

HRESULT CRenderEngine::Decommit()
{
    return E_NOTIMPL;
}

HRESULT CRenderEngine::GetCaps(long, long*)
{
    return E_NOTIMPL;
}

HRESULT CRenderEngine::RenderToFile(const std::wstring& path, bool motionJpeg, std::string& error)
{
    std::vector<CGroupRender> plan = Plan();
    const CGroupRender* video = nullptr;
    const CGroupRender* audio = nullptr;
    // The first video and the first audio group are written; further groups of either kind are
    // left out. The pointers lead into plan, which must stay unchanged until the writing is done.
    for (const CGroupRender& render : plan) {
        if (render.video && !video)
            video = &render;
        else if (!render.video && !audio)
            audio = &render;
    }
    if (!video && !audio) {
        error = "the timeline has no group";
        return E_UNEXPECTED;
    }
    CRenderSettings settings;
    // Every entry of a plan has the same range and cache, so either one can supply them.
    const CGroupRender& first = video ? *video : *audio;
    settings.start = first.start;
    settings.stop = first.stop;
    if (video) {
        settings.width = video->width;
        settings.height = video->height;
        settings.fps = video->fps;
    }
    settings.motionJpeg = motionJpeg;
    if (audio) {
        settings.sampleRate = audio->sampleRate;
        settings.channels = audio->channels;
    }
    bool ok = RenderTimelineToAvi(video ? video->group : nullptr, audio ? audio->group : nullptr, settings,
                                  *first.media, NarrowPath(path), error);
    return ok ? S_OK : E_FAIL;
}
