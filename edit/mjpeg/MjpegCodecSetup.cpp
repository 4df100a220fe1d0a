/*
 * Writes and deletes the one registry value that names the codec DLL, and looks for that DLL in
 * the running program's folder. Installing stores whatever path it is given; removing compares
 * only the end of the stored path, so the folder does not matter.
 */
#include "edit/mjpeg/MjpegCodecSetup.h"

#include <windows.h>

#include <cstring>

const char kCodecDriversKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
const char kMjpegDriverValue[] = "vidc.MJPG";

namespace {
const char kDllName[] = "vlmjpeg.dll";
}

bool InstallMjpegCodec(const char* dllPath)
{
    if (!dllPath || !*dllPath)
        return false;
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCodecDriversKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value includes its terminating zero, hence the + 1.
    const LONG result = ::RegSetValueExA(key, kMjpegDriverValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(dllPath),
                                         static_cast<DWORD>(std::strlen(dllPath) + 1));
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool RemoveMjpegCodec()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCodecDriversKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return true;
    char value[MAX_PATH * 2] = {0};
    // Registry strings may come back without a terminator. Offering one byte less than the zeroed
    // buffer holds leaves a zero for strlen to find.
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    bool ok = true;
    if (::RegQueryValueExA(key, kMjpegDriverValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
        ERROR_SUCCESS) {
        const size_t length = std::strlen(value);
        const size_t nameLength = sizeof(kDllName) - 1;
        if (length >= nameLength && _stricmp(value + length - nameLength, kDllName) == 0)
            ok = ::RegDeleteValueA(key, kMjpegDriverValue) == ERROR_SUCCESS;
    }
    ::RegCloseKey(key);
    return ok;
}

CString MjpegCodecBesideProgram()
{
    char path[MAX_PATH] = {0};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result equal to the buffer size means the path was cut short.
    if (length == 0 || length >= MAX_PATH)
        return CString();
    char* slash = std::strrchr(path, '\\');
    // Makes sure the DLL name with its terminator fits behind the last backslash before it is
    // copied there.
    if (!slash || static_cast<size_t>(slash - path) + sizeof(kDllName) + 1 > MAX_PATH)
        return CString();
    // Copied by length: the DirectShow headers rename strcpy, and a build that joins source files may read them
    // before this one.
    std::memcpy(slash + 1, kDllName, sizeof(kDllName));
    return ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? CString() : CString(path);
}
