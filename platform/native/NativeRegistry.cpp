/*
 * Keeps registry keys and values in a map in memory, so they last as long as the process. A handle
 * is either one of three fixed root numbers or a heap-allocated NativeRegKey holding a path;
 * RootPath turns both into a path, which Join extends by a subkey. Handles hold no pointer into
 * g_keys, so each query or write looks its key up again under g_lock. A handle from open or create
 * is released with RegCloseKey.
 */
#include "platform/native/NativeRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct NativeRegKey {
    std::string path;  // lower-case full path: "<root>\key\sub"
};

namespace {

struct Value {
    DWORD type;
    std::vector<BYTE> data;
};

std::mutex g_lock;
// Key path -> (lower-case value name -> value). Key and value names are
// case-insensitive, as in the registry.
std::map<std::string, std::map<std::string, Value>> g_keys;

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The root numbers must be compared first, since any other non-null handle is dereferenced as a
// NativeRegKey and so must still be open. Null gives false.
bool RootPath(HKEY key, std::string& path)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(key);
    if (v == 0x80000000u) { path = "hkcr"; return true; }
    if (v == 0x80000001u) { path = "hkcu"; return true; }
    if (v == 0x80000002u) { path = "hklm"; return true; }
    if (!key)
        return false;
    path = key->path;
    return true;
}

// Gives a key one spelling for the map: root "hkcu" with "Software/App\" becomes
// "hkcu\software\app". A null or empty subkey names the root itself.
std::string Join(const std::string& root, const char* subKey)
{
    std::string sub = subKey ? Lower(subKey) : std::string();
    std::replace(sub.begin(), sub.end(), '/', '\\');
    while (!sub.empty() && sub.back() == '\\')
        sub.pop_back();
    return sub.empty() ? root : root + "\\" + sub;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY root, const char* subKey, DWORD, DWORD, HKEY* result)
{
    std::string base;
    if (!RootPath(root, base) || !result)
        return ERROR_FILE_NOT_FOUND;
    const std::string path = Join(base, subKey);
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_keys.find(path) == g_keys.end())
        return ERROR_FILE_NOT_FOUND;
    *result = new NativeRegKey{path};
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY root, const char* subKey, DWORD, char*, DWORD, DWORD, void*, HKEY* result,
                        DWORD* disposition)
{
    std::string base;
    if (!RootPath(root, base) || !result)
        return ERROR_FILE_NOT_FOUND;
    const std::string path = Join(base, subKey);
    std::lock_guard<std::mutex> hold(g_lock);
    // Must be read before the key is added below, or the disposition would always say 2, existing.
    const bool existed = g_keys.find(path) != g_keys.end();
    // Every parent key exists too, as in the registry.
    for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        g_keys[path.substr(0, at)];
    g_keys[path];
    if (disposition)
        *disposition = existed ? 2 : 1;
    *result = new NativeRegKey{path};
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    std::string path;
    if (!RootPath(key, path))
        return ERROR_FILE_NOT_FOUND;
    std::lock_guard<std::mutex> hold(g_lock);
    auto k = g_keys.find(path);
    if (k == g_keys.end())
        return ERROR_FILE_NOT_FOUND;
    auto v = k->second.find(Lower(name ? name : ""));
    if (v == k->second.end())
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->second.type;
    const DWORD needed = static_cast<DWORD>(v->second.data.size());
    // Without a buffer the call just reports type and size. With one that is too small nothing is
    // copied: "abc" is stored as 4 bytes, so a 3-byte buffer gets ERROR_MORE_DATA and a size of 4.
    if (data) {
        if (!size || *size < needed) {
            if (size)
                *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v->second.data.data(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::string path;
    if (!RootPath(key, path))
        return ERROR_FILE_NOT_FOUND;
    std::lock_guard<std::mutex> hold(g_lock);
    Value value{type, std::vector<BYTE>(data, data + size)};
    // A string stored without its terminator still reads back terminated.
    if (type == REG_SZ && (value.data.empty() || value.data.back() != 0))
        value.data.push_back(0);
    // Creates the key if it is absent and replaces an earlier value of that name.
    g_keys[path][Lower(name ? name : "")] = value;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    // The root handles are plain numbers, not allocations, so they must never reach delete.
    const uintptr_t v = reinterpret_cast<uintptr_t>(key);
    if (v < 0x80000000u || v > 0x8000000Fu)
        delete key;
    return ERROR_SUCCESS;
}
