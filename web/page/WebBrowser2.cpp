/*
 * Drives a hosted browser control through IDispatch::Invoke with numeric member ids, and passes on
 * its document-complete event. Each call fetches the control's dispatch interface anew and
 * releases it when done. Events take the other direction: AdviseDocumentComplete connects a
 * CEventSink to the control's connection point, and the sink hands frame and address to the stored
 * callback. Unadvise undoes this, and runs before a new connection, before the window is destroyed
 * and in the destructor.
 */
#include "web/page/WebBrowser2.h"

#include <ocidl.h>

#include <string>

const CLSID CWebBrowser2::kClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

namespace {
// DWebBrowserEvents2, the control's event interface.
const IID kDiidWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

std::wstring Wide(const char* text)
{
    // With -1 as the source length the count includes the terminating null: "abc" gives 4, and the
    // resize below cuts the string back to 3. A failed conversion gives 0, which ends as an empty
    // string.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(length > 0 ? length : 1, L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], length);
    out.resize(out.empty() ? 0 : out.size() - 1);
    return out;
}
}  // namespace

// The event sink: only DocumentComplete is of interest; every other event
// is accepted and ignored.
class CWebBrowser2::CEventSink : public IDispatch {
public:
    explicit CEventSink(DocumentComplete onComplete) : m_onComplete(std::move(onComplete)) {}
    virtual ~CEventSink() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, kDiidWebBrowserEvents2)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRef; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because m_nRef is gone once the object has deleted itself.
        const ULONG count = --m_nRef;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        // Arguments arrive last first: (frame, URL) is rgvarg[1], rgvarg[0].
        if (id == kDispDocumentComplete && m_onComplete && params && params->cArgs >= 2) {
            // The frame is passed without an added reference, so a callback that keeps it beyond
            // the call must add its own.
            IDispatch* frame = params->rgvarg[1].vt == VT_DISPATCH ? params->rgvarg[1].pdispVal : nullptr;
            // The address may come as a reference to another VARIANT or directly in the argument;
            // either way the callback gets a pointer to the VARIANT that holds it, valid only
            // during the event.
            VARIANT* url = params->rgvarg[0].vt == (VT_VARIANT | VT_BYREF) ? params->rgvarg[0].pvarVal
                                                                           : &params->rgvarg[0];
            m_onComplete(frame, url);
        }
        return S_OK;
    }
    // Unadvise calls this before its Release, so that a sink the control still references ignores
    // late events instead of calling into an owner that may be gone.
    void Detach() { m_onComplete = nullptr; }

private:
    // Starts at 1 for the creator; that reference is given back in Unadvise, or at once when the
    // connection fails.
    ULONG m_nRef = 1;
    DocumentComplete m_onComplete;
};

CWebBrowser2::CWebBrowser2() = default;

CWebBrowser2::~CWebBrowser2()
{
    Unadvise();
}

BOOL CWebBrowser2::Create(CWnd* pParent, const RECT& rect, UINT nID)
{
    return CreateControl(kClsid, nullptr, WS_CHILD | WS_VISIBLE, rect, pParent, nID);
}

BOOL CWebBrowser2::DestroyWindow()
{
    // The event connection is ended while the control still exists.
    Unadvise();
    return CWnd::DestroyWindow();
}

// The interface returned carries a reference that the caller must release; null means there is no
// control or it has no IDispatch.
IDispatch* CWebBrowser2::ControlDispatch()
{
    IUnknown* control = GetControlUnknown();
    IDispatch* dispatch = nullptr;
    if (!control || FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return nullptr;
    return dispatch;
}

bool CWebBrowser2::Navigate2(const char* url)
{
    IDispatch* browser = ControlDispatch();
    if (!browser)
        return false;
    // Arguments last first: headers, post data, target frame, flags, URL.
    VARIANT args[5];
    for (VARIANT& arg : args)
        VariantInit(&arg);
    args[4].vt = VT_BSTR;
    args[4].bstrVal = ::SysAllocString(Wide(url).c_str());
    DISPPARAMS params = {args, nullptr, 5, 0};
    const HRESULT hr =
        browser->Invoke(kDispNavigate2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                        nullptr);
    // Only the address string owns memory; the other four arguments stay VT_EMPTY and need no
    // clearing.
    VariantClear(&args[4]);
    browser->Release();
    return SUCCEEDED(hr);
}

IDispatch* CWebBrowser2::GetDocument()
{
    IDispatch* browser = ControlDispatch();
    if (!browser)
        return nullptr;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    IDispatch* document = nullptr;
    if (SUCCEEDED(browser->Invoke(kDispDocument, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                                  nullptr, nullptr)) &&
        result.vt == VT_DISPATCH && result.pdispVal) {
        document = result.pdispVal;
        // The caller needs a reference of its own, because VariantClear below releases the one
        // held by the result.
        document->AddRef();
    }
    VariantClear(&result);
    browser->Release();
    return document;
}

HRESULT CWebBrowser2::PutBool(DISPID id, bool value)
{
    IDispatch* browser = ControlDispatch();
    if (!browser)
        return E_NOINTERFACE;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BOOL;
    arg.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    // Automation requires the new value of a property put to be passed as a named argument with
    // this id, hence one argument and one name in params.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&arg, &named, 1, 1};
    const HRESULT hr =
        browser->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    browser->Release();
    return hr;
}

void CWebBrowser2::SetSilent(bool silent)
{
    PutBool(kDispSilent, silent);
}

void CWebBrowser2::SetRegisterAsDropTarget(bool on)
{
    PutBool(kDispRegisterAsDropTarget, on);
}

bool CWebBrowser2::AdviseDocumentComplete(DocumentComplete onComplete)
{
    // Ends any earlier connection first, so at most one sink is connected; if the new connection
    // then fails, none is.
    Unadvise();
    IUnknown* control = GetControlUnknown();
    IConnectionPointContainer* container = nullptr;
    if (!control ||
        FAILED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
        return false;
    IConnectionPoint* point = nullptr;
    const HRESULT found = container->FindConnectionPoint(kDiidWebBrowserEvents2, &point);
    container->Release();
    if (FAILED(found) || !point)
        return false;
    auto* sink = new CEventSink(std::move(onComplete));
    DWORD cookie = 0;
    if (FAILED(point->Advise(sink, &cookie))) {
        sink->Release();
        point->Release();
        return false;
    }
    m_pSink = sink;
    m_pConnection = point;
    m_dwCookie = cookie;
    return true;
}

void CWebBrowser2::Unadvise()
{
    // The members are nulled as they are released, so repeated calls, such as DestroyWindow
    // followed by the destructor, do nothing more.
    if (m_pConnection) {
        m_pConnection->Unadvise(m_dwCookie);
        m_pConnection->Release();
        m_pConnection = nullptr;
    }
    if (m_pSink) {
        m_pSink->Detach();
        m_pSink->Release();
        m_pSink = nullptr;
    }
    m_dwCookie = 0;
}
