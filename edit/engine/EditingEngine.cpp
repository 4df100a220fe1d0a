/*
 * Creates editing objects by class id, either through the system's COM registration or from the
 * engine's own classes, and gives callers direct ways to render a timeline to a file or compose
 * one frame. One probe, run once per process, decides which source CreateEditingServicesObject
 * uses. The two render calls need an engine that EngineObjectFrom recognises as a CRenderEngine
 * and answer E_INVALIDARG otherwise. Running out of memory in the engine's code comes back as
 * E_OUTOFMEMORY instead of an exception crossing the call.
 */
#include "edit/engine/EditingEngine.h"

#include "edit/engine/EngineObjects.h"
#include "edit/engine/MediaDetector.h"
#include "edit/engine/RenderEngine.h"

HRESULT CreateEditingObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IUnknown* created = nullptr;
    try {
        if (clsid == CLSID_AMTimeline)
            created = static_cast<IAMTimeline*>(new CEngineTimeline);
        else if (clsid == CLSID_PropertySetter)
            created = static_cast<IPropertySetter*>(new CEnginePropertySetter);
        else if (clsid == CLSID_RenderEngine)
            created = static_cast<IRenderEngine*>(new CRenderEngine);
        else if (clsid == CLSID_MediaDet)
            created = static_cast<IMediaDet*>(new CMediaDetector);
        else
            return REGDB_E_CLASSNOTREG;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The query takes the caller's reference before the creating one is dropped; the other order
    // could destroy the object first. When iid is not supported, the query's error is what the
    // caller gets.
    HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

HRESULT RenderEditingTimelineToFile(IRenderEngine* engine, const wchar_t* path, bool motionJpeg)
{
    if (!path || !*path)
        return E_POINTER;
    CRenderEngine* ours = EngineObjectFrom<CRenderEngine>(engine);
    if (!ours)
        return E_INVALIDARG;
    std::string error;
    HRESULT hr;
    try {
        hr = ours->RenderToFile(path, motionJpeg, error);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    // Gives back the reference held through EngineObjectFrom, also after a caught bad_alloc, which
    // is why the catch sets hr instead of returning.
    ours->Release();
    return hr;
}

HRESULT ComposeEditingPreviewFrame(IRenderEngine* engine, double position, std::vector<uint32_t>& pixels,
                                   int32_t& width, int32_t& height)
{
    CRenderEngine* ours = EngineObjectFrom<CRenderEngine>(engine);
    if (!ours)
        return E_INVALIDARG;
    HRESULT hr;
    try {
        hr = ours->ComposeStill(position, pixels, width, height);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    ours->Release();
    return hr;
}

namespace {
// Goes beyond creating the class: a video group must be accepted by the timeline, and a render
// engine must then be creatable, before the answer is true.
bool ProbeSystemEditingServices()
{
    IAMTimeline* timeline = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_IAMTimeline,
                                reinterpret_cast<void**>(&timeline))) ||
        !timeline)
        return false;
    bool works = false;
    IAMTimelineObj* node = nullptr;
    if (SUCCEEDED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_GROUP)) && node) {
        IAMTimelineGroup* group = nullptr;
        if (SUCCEEDED(node->QueryInterface(IID_IAMTimelineGroup, reinterpret_cast<void**>(&group))) && group) {
            AM_MEDIA_TYPE type{};
            type.majortype = MEDIATYPE_Video;
            works = SUCCEEDED(group->SetMediaType(&type)) && SUCCEEDED(timeline->AddGroup(node));
            group->Release();
        }
        node->Release();
    }
    // Emptied before the release because a timeline and its groups can hold references to each
    // other, which Release alone would not undo.
    timeline->ClearAllGroups();
    timeline->Release();
    IRenderEngine* engine = nullptr;
    if (works && SUCCEEDED(CoCreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER, IID_IRenderEngine,
                                            reinterpret_cast<void**>(&engine))) &&
        engine) {
        engine->Release();
        return true;
    }
    return false;
}
}  // namespace

bool SystemEditingServicesWork()
{
    // The first call's answer is kept, so COM must already be initialised on that thread;
    // otherwise creation fails and false stays for the whole process.
    static const bool works = ProbeSystemEditingServices();
    return works;
}

HRESULT CreateEditingServicesObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // No fallback per class: a system failure here is returned as it is, so timeline and renderer
    // come from the same implementation.
    if (SystemEditingServicesWork())
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
    return CreateEditingObject(clsid, iid, object);
}
