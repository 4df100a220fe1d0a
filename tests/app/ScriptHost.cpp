/*
 * Runs script text in the system's JScript engine, hands it named COM objects and reads its global
 * variables back as text. The constructor creates the engine, gives it a CSite and connects it, so
 * COM must already be initialised on the thread. AddItem stores an object in m_items and announces
 * its name; the engine then fetches the object through CSite::GetItemInfo. Script errors arrive in
 * CSite::OnScriptError, which leaves their text in m_error for Run to judge. CWindowObject is a
 * small dispatch object whose one readable property is "external".
 */
#include "tests/app/ScriptHost.h"

#include <activscp.h>

namespace {
// JScript's class and the script engine interfaces.
const CLSID kClsidJScript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
const IID kIidActiveScript = {0xbb1a2ae1, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
const IID kIidActiveScriptSite = {0xdb01a1e3, 0xa42b, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
// The 64-bit parse interface takes pointer-sized cookies; 32-bit engines use a different interface
// ID.
const IID kIidActiveScriptParse64 = {0xc7ef7658, 0xe1ee, 0x480e, {0x97, 0xea, 0xd5, 0x2c, 0xb4, 0xd7, 0x6d, 0x17}};

std::wstring Wide(const std::string& text)
{
    std::wstring out(text.size() + 1, L'\0');
    // The length -1 includes the terminator in the count: "abc" returns 4 and the string is cut to
    // 3.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &out[0], static_cast<int>(out.size()));
    out.resize(length > 0 ? length - 1 : 0);
    return out;
}

std::string Narrow(const wchar_t* text)
{
    if (!text)
        return std::string();
    char buffer[4096] = {0};
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
    return buffer;
}
}  // namespace

class CScriptHost::CSite : public IActiveScriptSite {
public:
    explicit CSite(CScriptHost* host) : m_host(host) {}
    virtual ~CSite() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidActiveScriptSite)) {
            *ppv = static_cast<IActiveScriptSite*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the host owns the site and deletes it; the engine's Release
    // must not free it, and QueryInterface needs no AddRef.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetLCID(LCID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        if (item)
            *item = nullptr;
        auto found = m_host->m_items.find(name);
        if (found == m_host->m_items.end())
            return TYPE_E_ELEMENTNOTFOUND;
        if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
            *item = found->second;
            // The engine releases what it receives, so it gets a reference beside the one m_items
            // holds.
            found->second->AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override
    {
        EXCEPINFO info = {};
        error->GetExceptionInfo(&info);
        DWORD context = 0;
        ULONG line = 0;
        LONG column = 0;
        error->GetSourcePosition(&context, &line, &column);
        m_host->m_error = "line " + std::to_string(line + 1) + ": " + Narrow(info.bstrDescription);
        ::SysFreeString(info.bstrSource);
        ::SysFreeString(info.bstrDescription);
        ::SysFreeString(info.bstrHelpFile);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

private:
    CScriptHost* m_host;
};

CScriptHost::CScriptHost() : m_pSite(new CSite(this))
{
    // If this or the next call fails, the host exists without a parser and Run returns false with
    // an empty error text.
    if (FAILED(::CoCreateInstance(kClsidJScript, nullptr, CLSCTX_INPROC_SERVER, kIidActiveScript,
                                  reinterpret_cast<void**>(&m_pScript))))
        return;
    if (FAILED(m_pScript->QueryInterface(kIidActiveScriptParse64, reinterpret_cast<void**>(&m_pParse))))
        return;
    // The engine needs its site first; connecting waits until InitNew has prepared it for code.
    m_pScript->SetScriptSite(m_pSite);
    m_pParse->InitNew();
    m_pScript->SetScriptState(SCRIPTSTATE_CONNECTED);
}

CScriptHost::~CScriptHost()
{
    if (m_pParse)
        m_pParse->Release();
    if (m_pScript) {
        // Close makes the engine let go of the site and the named objects, so it comes before the
        // items are released and the uncounted site is deleted.
        m_pScript->Close();
        m_pScript->Release();
    }
    for (auto& item : m_items)
        item.second->Release();
    delete m_pSite;
}

void CScriptHost::AddItem(const char* name, IDispatch* object)
{
    const std::wstring wide = Wide(name);
    object->AddRef();
    // Stored before the name is announced, so GetItemInfo can find the object as soon as the
    // engine asks. The reference taken above is given back in the destructor.
    m_items[wide] = object;
    if (m_pScript)
        m_pScript->AddNamedItem(wide.c_str(), SCRIPTITEM_ISVISIBLE);
}

bool CScriptHost::Run(const std::string& code)
{
    m_error.clear();
    if (!m_pParse)
        return false;
    EXCEPINFO info = {};
    const std::wstring wide = Wide(code);
    const HRESULT hr = m_pParse->ParseScriptText(wide.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &info);
    // The bare code is used only when OnScriptError left no text of its own.
    if (FAILED(hr) && m_error.empty())
        m_error = "ParseScriptText failed " + std::to_string(static_cast<unsigned long>(hr));
    // An error reported to the site fails the run whatever hr says.
    return SUCCEEDED(hr) && m_error.empty();
}

std::string CScriptHost::Global(const char* name)
{
    IDispatch* globals = nullptr;
    // A null item name asks for the global object, whose properties are the script's top-level
    // variables.
    if (!m_pScript || FAILED(m_pScript->GetScriptDispatch(nullptr, &globals)) || !globals)
        return "undefined";
    std::wstring wide = Wide(name);
    LPOLESTR names = &wide[0];
    DISPID id = DISPID_UNKNOWN;
    std::string value = "undefined";
    if (SUCCEEDED(globals->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id))) {
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        // Numbers are converted too, so 3 comes back as "3"; a failed read or conversion leaves
        // "undefined".
        if (SUCCEEDED(globals->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                      nullptr)) &&
            SUCCEEDED(VariantChangeType(&result, &result, 0, VT_BSTR)))
            value = Narrow(result.bstrVal);
        VariantClear(&result);
    }
    globals->Release();
    return value;
}

HRESULT CWindowObject::QueryInterface(REFIID riid, void** ppv)
{
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CWindowObject::GetTypeInfoCount(UINT* count)
{
    if (count)
        *count = 0;
    return S_OK;
}

HRESULT CWindowObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    // Only the first name is looked up, and its case matters.
    if (count >= 1 && lstrcmpW(names[0], L"external") == 0) {
        ids[0] = 1;
        return S_OK;
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT CWindowObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    // Id 1 is the one GetIDsOfNames gives for "external"; an assignment to it is refused.
    if (id != 1 || !(flags & DISPATCH_PROPERTYGET))
        return DISP_E_MEMBERNOTFOUND;
    if (result) {
        result->vt = VT_DISPATCH;
        result->pdispVal = m_pExternal;
        // The caller releases the object when it clears the VARIANT, so it needs its own
        // reference.
        m_pExternal->AddRef();
    }
    return S_OK;
}
