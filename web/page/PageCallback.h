// CPageCallback: the object the pages of the embedded browser reach as
// window.external. The application makes it at start-up and keeps it for
// the program's lifetime; the main window answers the requests.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>

struct IXMLDOMElement;

class CPageCallback : public IDispatch {
public:
    // Answers one request element; returns the answer with one reference
    // that the caller takes over, or null for no answer.
    using Handler = std::function<IXMLDOMElement*(IXMLDOMElement* request)>;

    CPageCallback() = default;
    virtual ~CPageCallback() = default;

    // Who answers the pages' requests (the main window); without one the
    // pages get no answer.
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    // IUnknown: the application owns the object; the count is only counted
    // and never ends it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRef; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_nRef; }

    // IDispatch: one method, VLCallBack (an XML element in, an XML element
    // or nothing out).
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;

    enum { DISPID_VLCALLBACK = 1 };

    // The ways a page can call wrongly; each is refused without an answer.
    enum class Refusal {
        NotMethod,   // VLCallBack read or written as a property
        NotElement,  // the argument is no XML element
        Empty,       // no element at all (none given, null, undefined)
    };

protected:
    // Told of every refused call (the screen saver writes it to its debug
    // log); nothing by default.
    virtual void OnRefused(Refusal) {}

private:
    ULONG m_nRef = 0;
    Handler m_handler;
};

// Sends one request to a page callback object as a page script does:
// VLCallBack(element). The answer element with a reference for the caller,
// or null.
IXMLDOMElement* CallPageCallback(IDispatch* external, IXMLDOMElement* request);
