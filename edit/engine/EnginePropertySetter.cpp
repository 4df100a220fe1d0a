/*
 * Keeps a list of named numeric values, each with a time in seconds, and converts between it and
 * the parameter and value arrays of DirectShow Editing Services. AddProp validates and appends,
 * GetProps hands out freshly allocated copies that FreeProps takes back, and CloneProps copies a
 * window of time into a new setter. Storage as XML or as a blob is refused with E_NOTIMPL.
 */
#include "edit/engine/EngineObjects.h"

#include <cstring>

HRESULT CEnginePropertySetter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IPropertySetter)
        *object = static_cast<IPropertySetter*>(this);
    else if (iid == IID_IVellumarEngineObject)
        *object = static_cast<CEngineObject*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CEnginePropertySetter::Release()
{
    ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CEnginePropertySetter::LoadXML(IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT CEnginePropertySetter::PrintXML(char*, int, int*, int)
{
    return E_NOTIMPL;
}

// Both ends of the window are inclusive, and times are rebased to its start: with a window of 2 s
// to 5 s, a value at 3 s lands at 1 s in the clone and one at 6 s is dropped. No AddRef follows,
// so the caller takes over the count the clone is created with.
HRESULT CEnginePropertySetter::CloneProps(IPropertySetter** setter, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    if (!setter)
        return E_POINTER;
    CEnginePropertySetter* clone = new CEnginePropertySetter;
    double from = SecondsFromUnits(start), to = SecondsFromUnits(stop);
    for (const CTimelineProperty& property : m_properties)
        if (property.time >= from && property.time <= to)
            clone->m_properties.push_back({property.name, property.value, property.time - from});
    *setter = clone;
    return S_OK;
}

HRESULT CEnginePropertySetter::AddProp(DEXTER_PARAM param, DEXTER_VALUE* values)
{
    if (!param.name || param.nValues <= 0 || !values)
        return E_INVALIDARG;
    std::string name;
    // Names are stored as plain ASCII with '?' for anything else, so two names that differ only in
    // other letters become the same.
    for (const wchar_t* c = param.name; *c; ++c)
        name += static_cast<char>(*c < 128 ? *c : '?');
    // Gathered apart from m_properties, so a bad value halfway through the array leaves the setter
    // as it was.
    std::vector<CTimelineProperty> added;
    for (LONG i = 0; i < param.nValues; ++i) {
        // The conversion uses a fixed US English locale, so the text "110.0" is read with a
        // decimal point whatever the user's regional settings are.
        VARIANT number;
        VariantInit(&number);
        // Values arrive as numbers or as their text ("110.0"); anything else is refused.
        if (FAILED(VariantChangeTypeEx(&number, &values[i].v, MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                                                       SORT_DEFAULT),
                                       0, VT_R8)))
            return DISP_E_TYPEMISMATCH;
        added.push_back({name, number.dblVal, SecondsFromUnits(values[i].rt)});
    }
    m_properties.insert(m_properties.end(), added.begin(), added.end());
    return S_OK;
}

// Three values added under one name come back as three parameters with one value each. The caller
// owns both arrays and the name strings.
HRESULT CEnginePropertySetter::GetProps(LONG* count, DEXTER_PARAM** params, DEXTER_VALUE** values)
{
    if (!count || !params || !values)
        return E_POINTER;
    *count = static_cast<LONG>(m_properties.size());
    *params = static_cast<DEXTER_PARAM*>(CoTaskMemAlloc(sizeof(DEXTER_PARAM) * (m_properties.size() + 1)));
    *values = static_cast<DEXTER_VALUE*>(CoTaskMemAlloc(sizeof(DEXTER_VALUE) * (m_properties.size() + 1)));
    // Each array has room for one entry more than needed, so even an empty list asks for memory
    // and null means the allocation failed.
    if (!*params || !*values) {
        CoTaskMemFree(*params);
        CoTaskMemFree(*values);
        *params = nullptr;
        *values = nullptr;
        return E_OUTOFMEMORY;
    }
    // One parameter entry per value keeps the two arrays in step.
    for (size_t i = 0; i < m_properties.size(); ++i) {
        std::wstring name(m_properties[i].name.begin(), m_properties[i].name.end());
        (*params)[i].name = SysAllocString(name.c_str());
        (*params)[i].dispID = 0;
        (*params)[i].nValues = 1;
        VariantInit(&(*values)[i].v);
        (*values)[i].v.vt = VT_R8;
        (*values)[i].v.dblVal = m_properties[i].value;
        (*values)[i].rt = UnitsFromSeconds(m_properties[i].time);
        (*values)[i].dwInterp = 0;
    }
    return S_OK;
}

HRESULT CEnginePropertySetter::FreeProps(LONG count, DEXTER_PARAM* params, DEXTER_VALUE* values)
{
    if (params) {
        // The values form one flat array shared by the parameters in order: with nValues of 2 and
        // then 1, the first owns values 0 and 1 and the second owns value 2. The index therefore
        // runs on across parameters.
        LONG valueIndex = 0;
        for (LONG i = 0; i < count; ++i) {
            SysFreeString(params[i].name);
            for (LONG v = 0; values && v < params[i].nValues; ++v)
                VariantClear(&values[valueIndex++].v);
        }
    }
    CoTaskMemFree(params);
    CoTaskMemFree(values);
    return S_OK;
}

HRESULT CEnginePropertySetter::ClearProps()
{
    m_properties.clear();
    return S_OK;
}

HRESULT CEnginePropertySetter::SaveToBlob(LONG*, BYTE**)
{
    return E_NOTIMPL;
}

HRESULT CEnginePropertySetter::LoadFromBlob(LONG, BYTE*)
{
    return E_NOTIMPL;
}

HRESULT CEnginePropertySetter::SetProps(IUnknown*, REFERENCE_TIME)
{
    // Our effects read their values from the setter when a frame is composed; no object takes them by dispatch.
    return E_NOTIMPL;
}
