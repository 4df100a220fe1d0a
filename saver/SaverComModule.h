// CSaverComModule: the saver's COM module. It registers and unregisters
// the module from its registry script (resource IDR_SAVER_REGISTRY), and
// offers its table of class objects to COM while the program runs.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <string>
#include <vector>

// One creatable class of the module.
struct SaverClassEntry {
    CLSID clsid;
    // Makes a new object and returns the asked interface.
    HRESULT (*create)(REFIID riid, void** ppv);
};

// A class object that makes instances through an entry's create function.
class CSaverClassFactory : public IClassFactory {
public:
    explicit CSaverClassFactory(const SaverClassEntry& entry) : m_entry(entry) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    // Outstanding locks of every factory (the module stays while any).
    static LONG GetLockCount();

private:
    virtual ~CSaverClassFactory() = default;
    SaverClassEntry m_entry;
    LONG m_nRef = 1;
};

class CSaverComModule {
public:
    struct ScriptLine {
        std::string key;    // under HKEY_CLASSES_ROOT
        std::string value;  // empty: the key's default value
        std::string text;
    };
    // The script's lines: "key|value|text"; blank lines and ";" comments
    // are skipped, a line without two bars is an error (empty result).
    static std::vector<ScriptLine> ParseScript(const std::string& script, bool* ok);
    // The script resource of the module.
    static std::string LoadScript(HMODULE module);

    // Writes (register) or removes (unregister) what the script names
    // under root; S_OK or the first failure.
    static HRESULT ApplyScript(HKEY root, const std::vector<ScriptLine>& lines);
    static HRESULT RemoveScript(HKEY root, const std::vector<ScriptLine>& lines);

    // COM's class table for the entries (CoRegisterClassObject, multiple
    // use); Revoke takes them back.
    HRESULT RegisterClassObjects(const SaverClassEntry* entries, size_t count);
    void RevokeClassObjects();

private:
    std::vector<DWORD> m_cookies;
};
