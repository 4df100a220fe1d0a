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
    ours->Release();
    return hr;
}
