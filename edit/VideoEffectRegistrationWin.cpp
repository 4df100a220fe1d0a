#include "edit/VideoEffectRegistration.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "edit/VideoEffectLists.h"
#include "edit/effects/VideoEffects.h"

namespace {

// Every key we write carries this value, so that removal touches nothing
// the system or another program wrote.
const char kOwnerValue[] = "VellumarVideoEffect";

bool WriteText(HKEY key, const char* name, const char* text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

// Creates root\path and writes its unnamed value and our mark.
bool WriteKey(const char* path, const char* defaultText, HKEY* opened = nullptr)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = (!defaultText || WriteText(key, nullptr, defaultText)) && WriteText(key, kOwnerValue, "1");
    if (opened && ok)
        *opened = key;
    else
        RegCloseKey(key);
    return ok;
}

bool KeyExists(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool IsOurs(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const bool ours = RegQueryValueExA(key, kOwnerValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ours;
}

void DeleteOurs(const char* path)
{
    if (IsOurs(path))
        RegDeleteTreeA(HKEY_CLASSES_ROOT, path);
}

const char* CategoryOf(const CVideoEffectInfo& info)
{
    return info.transition ? "{CC7BFB43-F175-11D1-A392-00E0291F3959}" : "{CC7BFB42-F175-11D1-A392-00E0291F3959}";
}

// The category entry's key name. Instance keys are enumerated in name
// order, so the name carries the table position and the lists come out in
// the table's order.
void InstancePath(const CVideoEffectInfo& info, size_t index, char* path, size_t size)
{
    std::snprintf(path, size, "CLSID\\%s\\Instance\\Vellumar %02u %s", CategoryOf(info),
                  static_cast<unsigned>(index), VideoEffectFriendlyName(info));
}

bool SystemResolves(const char* progId)
{
    wchar_t wide[128] = {0};
    MultiByteToWideChar(CP_ACP, 0, progId, -1, wide, 127);
    CLSID classId;
    return SUCCEEDED(CLSIDFromProgID(wide, &classId));
}

} // namespace

int RegisterVideoEffects()
{
    int registered = 0;
    for (size_t i = 0; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& info = VideoEffectAt(i);
        // A ProgID the system resolves without our mark is the system's own
        // filter: it is used as it is.
        if (SystemResolves(info.progId) && !IsOurs(info.progId))
            continue;
        const char* name = VideoEffectFriendlyName(info);
        char path[300];
        bool ok = WriteKey(info.progId, name);
        std::snprintf(path, sizeof(path), "%s\\CLSID", info.progId);
        ok = WriteKey(path, info.classId) && ok;
        // A class key somebody else made stays theirs.
        std::snprintf(path, sizeof(path), "CLSID\\%s", info.classId);
        if (!KeyExists(path) || IsOurs(path)) {
            ok = WriteKey(path, name) && ok;
            std::snprintf(path, sizeof(path), "CLSID\\%s\\ProgID", info.classId);
            ok = WriteKey(path, info.progId) && ok;
        }
        InstancePath(info, i, path, sizeof(path));
        HKEY instance = nullptr;
        if (WriteKey(path, nullptr, &instance)) {
            ok = WriteText(instance, "FriendlyName", name) && WriteText(instance, "guid", info.classId) &&
                 WriteText(instance, "CLSID", info.classId) && ok;
            RegCloseKey(instance);
        } else {
            ok = false;
        }
        registered += ok ? 1 : 0;
    }
    return registered;
}

void UnregisterVideoEffects()
{
    for (size_t i = 0; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& info = VideoEffectAt(i);
        char path[300];
        InstancePath(info, i, path, sizeof(path));
        DeleteOurs(path);
        std::snprintf(path, sizeof(path), "CLSID\\%s", info.classId);
        DeleteOurs(path);
        DeleteOurs(info.progId);
    }
}
