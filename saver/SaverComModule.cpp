/*
 * Registers the COM module from a text script and offers class objects to COM while the program
 * runs. LoadScript fetches the text, ParseScript splits it into lines, and ApplyScript or
 * RemoveScript carries them out under a given root key. Separately, RegisterClassObjects wraps
 * each entry in a CSaverClassFactory and keeps the cookie COM returns, which RevokeClassObjects
 * needs to withdraw it. The lock count is shared by all factories.
 */
#include "saver/SaverComModule.h"

#include "resources/VLSaverResource.h"

namespace {
LONG g_factoryLocks = 0;

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Deletes the key and everything under it.
LONG DeleteKeyTree(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    // A key that is already gone counts as deleted, so removal can be repeated and several script
    // lines may name the same key.
    LONG result = ::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &key);
    if (result == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS)
        return result;
    // Registry key names have at most 255 characters, so 256 leaves room for the terminating null.
    char name[256];
    // The subkeys go first, because RegDeleteKeyA refuses a key that still has any. The index
    // stays 0: each pass deletes the subkey just read and the next one takes its place, whereas
    // counting up would skip some. The length is set anew each time because the call overwrites
    // it.
    for (;;) {
        DWORD length = sizeof(name);
        if (::RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        result = DeleteKeyTree(key, name);
        if (result != ERROR_SUCCESS) {
            ::RegCloseKey(key);
            return result;
        }
    }
    ::RegCloseKey(key);
    result = ::RegDeleteKeyA(root, path.c_str());
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}
}  // namespace

HRESULT CSaverClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        // The caller receives its own reference and must release it.
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CSaverClassFactory::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_nRef));
}

ULONG CSaverClassFactory::Release()
{
    // The result is kept in a local because m_nRef no longer exists after delete this.
    const LONG count = ::InterlockedDecrement(&m_nRef);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT CSaverClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Aggregation is refused; the result pointer is already null by then, so the caller is not
    // left with an old value.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_entry.create ? m_entry.create(riid, ppv) : E_UNEXPECTED;
}

HRESULT CSaverClassFactory::LockServer(BOOL lock)
{
    if (lock)
        ::InterlockedIncrement(&g_factoryLocks);
    else
        ::InterlockedDecrement(&g_factoryLocks);
    return S_OK;
}

LONG CSaverClassFactory::GetLockCount()
{
    return g_factoryLocks;
}

// Only the first two bars split a line, so "Key | | a|b" gives key "Key", an empty value name and
// text "a|b". One bad line discards the whole result, so a script is not applied in part because
// of a syntax error.
std::vector<CSaverComModule::ScriptLine> CSaverComModule::ParseScript(const std::string& script, bool* ok)
{
    std::vector<ScriptLine> lines;
    if (ok)
        *ok = true;
    size_t start = 0;
    // When the text ends in a newline, start equals the size for one last, empty line, which is
    // skipped; start then passes the size and the loop ends.
    while (start <= script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size();
        const std::string line = Trimmed(script.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        const size_t bar1 = line.find('|');
        const size_t bar2 = bar1 == std::string::npos ? std::string::npos : line.find('|', bar1 + 1);
        const std::string key = bar1 == std::string::npos ? std::string() : Trimmed(line.substr(0, bar1));
        if (bar2 == std::string::npos || key.empty()) {
            if (ok)
                *ok = false;
            return {};
        }
        lines.push_back({key, Trimmed(line.substr(bar1 + 1, bar2 - bar1 - 1)), Trimmed(line.substr(bar2 + 1))});
    }
    return lines;
}

std::string CSaverComModule::LoadScript(HMODULE module)
{
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(IDR_SAVER_REGISTRY), "REGISTRY");
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
    if (!bytes)
        return std::string();
    // Resource data has no terminating null, so the length comes from the resource's size.
    return std::string(bytes, ::SizeofResource(module, found));
}

// Stops at the first failure and leaves the lines written before it in place.
HRESULT CSaverComModule::ApplyScript(HKEY root, const std::vector<ScriptLine>& lines)
{
    for (const ScriptLine& line : lines) {
        HKEY key = nullptr;
        LONG result = ::RegCreateKeyExA(root, line.key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        if (result != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(result);
        // A null name sets the key's default value. The size includes the terminating null, as
        // REG_SZ data requires.
        result = ::RegSetValueExA(key, line.value.empty() ? nullptr : line.value.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(line.text.c_str()),
                                  static_cast<DWORD>(line.text.size() + 1));
        ::RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(result);
    }
    return S_OK;
}

// Goes on after a failure so that as much as possible is removed, and reports the first one. Each
// line removes its whole key with everything below it, not just the value it names.
HRESULT CSaverComModule::RemoveScript(HKEY root, const std::vector<ScriptLine>& lines)
{
    HRESULT first = S_OK;
    for (const ScriptLine& line : lines) {
        const LONG result = DeleteKeyTree(root, line.key);
        if (result != ERROR_SUCCESS && first == S_OK)
            first = HRESULT_FROM_WIN32(result);
    }
    return first;
}

// With a count of 0 the entries are not touched and may be null, which is how the application
// calls it.
HRESULT CSaverComModule::RegisterClassObjects(const SaverClassEntry* entries, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        CSaverClassFactory* factory = new CSaverClassFactory(entries[i]);
        DWORD cookie = 0;
        const HRESULT hr =
            ::CoRegisterClassObject(entries[i].clsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        // The factory starts with one reference and COM adds its own on success. Releasing ours
        // leaves COM as the owner, or deletes the factory if registration failed.
        factory->Release();
        if (FAILED(hr)) {
            // All or nothing: the classes registered before the failing one are withdrawn as well.
            RevokeClassObjects();
            return hr;
        }
        m_cookies.push_back(cookie);
    }
    return S_OK;
}

void CSaverComModule::RevokeClassObjects()
{
    for (DWORD cookie : m_cookies)
        ::CoRevokeClassObject(cookie);
    // Emptied so that a second call has nothing to revoke twice.
    m_cookies.clear();
}
