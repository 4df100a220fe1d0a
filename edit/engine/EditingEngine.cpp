#include "edit/engine/EditingEngine.h"

HRESULT CreateEditingObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    (void)clsid;
    (void)iid;
    return REGDB_E_CLASSNOTREG;
}
