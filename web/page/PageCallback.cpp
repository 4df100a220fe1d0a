/*
 * Carries XML requests from page scripts to the application, and its answers back, over late-bound
 * COM. A script engine looks the method name up through GetIDsOfNames and passes the id to Invoke,
 * which checks the call, lends the request element to the handler and gives the answer's reference
 * to the caller. CallPageCallback makes the same two calls from native code, so a native caller of
 * this object meets the same checks.
 */
#include "web/page/PageCallback.h"

#include <msxml.h>

#include <cstring>

HRESULT CPageCallback::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CPageCallback::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT CPageCallback::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT CPageCallback::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    char name[64] = {0};
    // A name too long for the 64 bytes fails to convert, gives length 0 and counts as unknown.
    const int length = ::WideCharToMultiByte(CP_ACP, 0, names[0], -1, name, sizeof(name), nullptr, nullptr);
    // Exact case: the pages are ours and spell it one way.
    const bool known = length > 0 && std::strcmp(name, "VLCallBack") == 0;
    ids[0] = known ? DISPID_VLCALLBACK : DISPID_UNKNOWN;
    for (UINT i = 1; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    // Names after the first would be argument names; the method has none, so asking for one fails
    // the lookup even though ids[0] is filled in.
    return known && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CPageCallback::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                              UINT*)
{
    if (result)
        VariantInit(result);
    // Script engines call methods with the property-get bit set as well;
    // a plain property read gets nothing.
    if (id != DISPID_VLCALLBACK)
        return S_OK;
    // Method plus property-get (1 | 2 = 3) passes; a plain get (2) is refused, yet with S_OK, so
    // the script sees an empty value instead of an error.
    if (!(flags & DISPATCH_METHOD)) {
        OnRefused(Refusal::NotMethod);
        return S_OK;
    }
    // One element, nothing more: a page that passes more or fewer arguments
    // is wrong and hears so, rather than having one of them guessed.
    if (!params || params->cArgs != 1 || params->cNamedArgs != 0) {
        OnRefused(params && params->cArgs > 1 ? Refusal::NotElement : Refusal::Empty);
        return DISP_E_BADPARAMCOUNT;
    }
    const VARIANT& argument = params->rgvarg[0];
    IDispatch* object = nullptr;
    if (argument.vt == VT_DISPATCH)
        object = argument.pdispVal;
    else if (argument.vt == (VT_DISPATCH | VT_BYREF) && argument.ppdispVal)
        object = *argument.ppdispVal;
    // A null object counts as no element, by value or by reference; a string or a number is
    // refused as NotElement instead.
    const bool nothing = argument.vt == VT_EMPTY || argument.vt == VT_NULL ||
                         ((argument.vt & ~VT_BYREF) == VT_DISPATCH && !object);
    if (!object) {
        OnRefused(nothing ? Refusal::Empty : Refusal::NotElement);
        return S_OK;
    }
    IXMLDOMElement* request = nullptr;
    if (FAILED(object->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&request))) || !request) {
        OnRefused(Refusal::NotElement);
        return S_OK;
    }
    IXMLDOMElement* answer = nullptr;
    try {
        if (m_handler)
            answer = m_handler(request);
    } catch (...) {
        // The handler reports its own failures; nothing crosses into the
        // script engine.
        answer = nullptr;
    }
    request->Release();
    if (!answer)
        return S_OK;
    // Without a place for the result nobody would take the reference over, so it is released here.
    if (result) {
        result->vt = VT_DISPATCH;
        result->pdispVal = answer;  // the handler's reference goes to the caller
    } else {
        answer->Release();
    }
    return S_OK;
}

IXMLDOMElement* CallPageCallback(IDispatch* external, IXMLDOMElement* request)
{
    if (!external || !request)
        return nullptr;
    LPOLESTR name = const_cast<LPOLESTR>(L"VLCallBack");
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(external->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)))
        return nullptr;
    VARIANT argument;
    VariantInit(&argument);
    // The variant only borrows the request and takes no reference, so it must not be cleared
    // afterwards.
    argument.vt = VT_DISPATCH;
    argument.pdispVal = request;
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    if (FAILED(external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                                nullptr)))
        return nullptr;
    IXMLDOMElement* answer = nullptr;
    if (result.vt == VT_DISPATCH && result.pdispVal)
        result.pdispVal->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&answer));
    // Drops the result's own reference; the answer keeps the one from QueryInterface.
    VariantClear(&result);
    return answer;
}
