// A script engine as a page's host runs it: JScript through IActiveScript,
// with the named items the test gives (window, a request document, ...).
// Statements run with Run; globals are read back with Global.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <string>

class CScriptHost {
public:
    CScriptHost();
    ~CScriptHost();
    CScriptHost(const CScriptHost&) = delete;
    CScriptHost& operator=(const CScriptHost&) = delete;

    bool IsReady() const { return m_pParse != nullptr; }
    // A global object of the scripts (the host keeps a reference).
    void AddItem(const char* name, IDispatch* object);
    // Runs the statements; false with the engine's error text in Error().
    bool Run(const std::string& code);
    // A global variable's value as text ("undefined" when it has none).
    std::string Global(const char* name);
    const std::string& Error() const { return m_error; }

    class CSite;

private:
    struct IActiveScript* m_pScript = nullptr;
    struct IActiveScriptParse64* m_pParse = nullptr;
    CSite* m_pSite = nullptr;
    std::map<std::wstring, IDispatch*> m_items;
    std::string m_error;
    friend class CSite;
};

// The object a page sees as window: its one property "external".
class CWindowObject : public IDispatch {
public:
    explicit CWindowObject(IDispatch* external) : m_pExternal(external) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRef; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_nRef; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                     UINT*) override;

private:
    IDispatch* m_pExternal;
    ULONG m_nRef = 1;
};
