// CPageCallback: the object the pages of the embedded browser reach as
// window.external. The application makes it at start-up and keeps it for
// the program's lifetime.
#pragma once

#include <windows.h>
#include <oaidl.h>

class CPageCallback : public IDispatch {
public:
    CPageCallback() = default;
    virtual ~CPageCallback() = default;

    // IUnknown: the application owns the object; references do not end it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IDispatch: one method, VLCallBack (an XML element in, an XML element
    // or nothing out).
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;

    enum { DISPID_VLCALLBACK = 1 };
};
