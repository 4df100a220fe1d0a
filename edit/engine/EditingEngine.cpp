#include "edit/engine/EditingEngine.h"

#include "edit/engine/EngineObjects.h"
#include "edit/engine/MediaDetector.h"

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
