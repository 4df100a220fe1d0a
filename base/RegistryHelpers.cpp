/*
 * Stores the program's settings as registry values and reads the text ones back. The named getters
 * and setters work under kVellumarRegKey for the current user and go through ReadRegString and
 * WriteRegString, which open and close the key on every call. Failures are silent: a read gives an
 * empty text and a write leaves no report.
 */
#include "base/RegistryHelpers.h"

#include <cstring>

#include "base/FileHelpers.h"

const char* const kVellumarRegKey = "Software\\Vellumar";

CString ReadRegString(HKEY root, const char* key, const char* value)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return CString();
    char buffer[260] = {0};
    DWORD size = sizeof(buffer) - 1;  // room for a terminator the value may lack
    DWORD type = 0;
    CString result;
    // A value of another type gives an empty text, and so does one over 259 bytes, because the
    // query then fails instead of cutting it.
    if (RegQueryValueExA(hKey, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // On return size is the number of bytes stored. "abc" saved with its terminator gives 4
        // and without it 3; either way the zero lands behind the text.
        buffer[size < sizeof(buffer) ? size : sizeof(buffer) - 1] = '\0';
        result = buffer;
    }
    RegCloseKey(hKey);
    return result;
}

void WriteRegString(const char* key, const char* valueName, const char* text, HKEY root)
{
    HKEY hKey = nullptr;
    // Opens the key or creates it when missing, so the first write needs no preparation.
    if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    const char* data = text ? text : "";
    // The stored length includes the terminator, as the registry documents
    // for REG_SZ; readers that trust the length then get a terminated text.
    RegSetValueExA(hKey, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                   static_cast<DWORD>(std::strlen(data) + 1));
    RegCloseKey(hKey);
}

void WriteRegDword(const char* key, const char* valueName, DWORD number, HKEY root)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(hKey, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    RegCloseKey(hKey);
}

CString GetDataBasePath()
{
    return ReadRegString(HKEY_CURRENT_USER, kVellumarRegKey, "VLDataBasePath");
}

void SetDataBasePath(const char* path)
{
    // Null or empty resets the value to the "Vellumar" folder under the user's documents, stored
    // as a full path. The folder itself is not created here.
    if (path && *path)
        WriteRegString(kVellumarRegKey, "VLDataBasePath", path);
    else
        WriteRegString(kVellumarRegKey, "VLDataBasePath", GetSpecialFolderPath(kFolderPersonal, "\\Vellumar"));
}

CString GetUSBDriver()
{
    return ReadRegString(HKEY_CURRENT_USER, kVellumarRegKey, "USBDriver");
}

void SetUSBDriver(const char* text)
{
    // A null text is stored as an empty value rather than removing the entry.
    WriteRegString(kVellumarRegKey, "USBDriver", text);
}
