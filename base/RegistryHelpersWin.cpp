/*
 * Opens, reads and writes registry values through the ANSI Win32 calls, and looks up the version
 * numbers of the running program and of other libraries. Failures come back as a Win32 error, an
 * index, false or 0, so callers have to test the result. FindMimeTypeEntry works on a key the
 * caller already holds open, such as one SetRegKeyDefault has left in *key; the other functions
 * close or free what they open before they return. SetVersionInfo stores its numbers through
 * WriteRegDword.
 */
#include "base/RegistryHelpers.h"

#include <shlwapi.h>

#include <cstring>

LONG ReadRegDefault(HKEY root, const char* key, char* buffer)
{
    HKEY hKey = nullptr;
    LONG result = RegOpenKeyExA(root, key, 0, KEY_READ, &hKey);
    if (result != ERROR_SUCCESS)
        return result;
    char value[260] = {0};
    // One byte is held back for the terminator, since a registry string may be stored without one.
    // Longer data than 259 bytes fails with ERROR_MORE_DATA.
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    result = RegQueryValueExA(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(hKey);
    if (result != ERROR_SUCCESS)
        return result;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    // size now holds the bytes read: "abc" stored without its terminator gives 3, and value[3]
    // ends the text.
    value[size < sizeof(value) ? size : sizeof(value) - 1] = '\0';
    std::memcpy(buffer, value, std::strlen(value) + 1);
    return ERROR_SUCCESS;
}

LONG SetRegKeyDefault(HKEY* key, HKEY root, const char* subKey, const char* text)
{
    HKEY hKey = nullptr;
    LONG result = RegOpenKeyExA(root, subKey, 0, KEY_READ | KEY_WRITE, &hKey);
    // Any open error leads here, so the caller gets the create's error and not the open's.
    if (result != ERROR_SUCCESS)
        result = RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                                 &hKey, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    // The old handle is closed only once the new one is open, so a failure leaves *key as it was.
    // On entry *key must be null or an open handle.
    if (*key)
        RegCloseKey(*key);
    *key = hKey;
    if (text)
        RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(std::strlen(text) + 1));
    return ERROR_SUCCESS;
}

int FindMimeTypeEntry(HKEY key, bool* found)
{
    *found = false;
    // The viewer list holds at most 500 entries; past that the next slot is
    // taken whatever stands there.
    const int kMaxEntries = 500;
    // A gap ends the search: with TYPE0 and TYPE1 filled and no TYPE2, the result is 2 even if a
    // TYPE3 exists.
    for (int index = 0; index < kMaxEntries; ++index) {
        char name[16];
        wsprintfA(name, "TYPE%d", index);
        char value[500];
        DWORD size = sizeof(value) - 1;
        DWORD type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
            return index;
        // A single string: REG_SZ, REG_EXPAND_SZ, or a REG_MULTI_SZ holding one.
        const bool isText = type == REG_SZ || type == REG_EXPAND_SZ ||
                            (type == REG_MULTI_SZ && size >= 2 && value[size - 1] == '\0' && value[size - 2] == '\0');
        if (!isText || size == 0 || value[size - 1] != '\0')
            return index;
        if (lstrcmpiA(value, "application/x-vellumar") == 0) {
            *found = true;
            // Here the index is that of the matching entry itself, so *found decides how a caller
            // must read it.
            return index;
        }
    }
    return kMaxEntries;
}

bool SetVersionInfo()
{
    char path[MAX_PATH] = {0};
    if (!GetModuleFileNameA(nullptr, path, sizeof(path)))
        return false;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return false;
    char* block = new char[size];
    bool ok = false;
    // VerQueryValue points this into block, so it must not be used after the delete[].
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (GetFileVersionInfoA(path, 0, size, block) &&
        VerQueryValueA(block, "\\", reinterpret_cast<void**>(&info), &infoSize) && info &&
        infoSize >= sizeof(VS_FIXEDFILEINFO)) {
        WriteRegDword(kVellumarRegKey, "VersionMS", info->dwFileVersionMS);
        WriteRegDword(kVellumarRegKey, "VersionLS", info->dwFileVersionLS);
        ok = true;
    }
    delete[] block;
    return ok;
}

DWORD GetDllVersion(const char* dllName, DWORD* major, DWORD* minor)
{
    HMODULE library = LoadLibraryA(dllName);
    if (!library)
        return 0;
    DWORD packed = 0;
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllGetVersion")));
    if (getVersion) {
        DLLVERSIONINFO info = {};
        // The export reads cbSize to learn which structure it was given, so it is set before the
        // call.
        info.cbSize = sizeof(info);
        if (SUCCEEDED(getVersion(&info))) {
            *major = info.dwMajorVersion;
            *minor = info.dwMinorVersion;
            // Version 5.82 packs to 5 * 65536 + 82 = 327762.
            packed = (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
        }
    }
    FreeLibrary(library);
    return packed;
}
