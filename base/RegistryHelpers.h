// Registry helpers: the program's own values under HKCU\Software\Vellumar.
// They report by their result; none shows a message or throws.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/native/NativeRegistry.h"
#endif

#include "framework/CString.h"

extern const char* const kVellumarRegKey;  // "Software\\Vellumar"

// The value as text; empty when the key or the value is missing.
CString ReadRegString(HKEY root, const char* key, const char* value);
// Opens or creates the key and writes the text as REG_SZ. Failures are
// ignored.
void WriteRegString(const char* key, const char* valueName, const char* text, HKEY root = HKEY_CURRENT_USER);
void WriteRegDword(const char* key, const char* valueName, DWORD number, HKEY root = HKEY_CURRENT_USER);

// The data folder (VLDataBasePath); empty when never set.
CString GetDataBasePath();
// Writes VLDataBasePath; with no path, the default data folder
// (My Documents\Vellumar).
void SetDataBasePath(const char* path = nullptr);

CString GetUSBDriver();
void SetUSBDriver(const char* text);

#ifdef _WIN32
// The unnamed value of root\key copied into buffer (at most 260 bytes, the
// buffer must hold that many); the open or read error otherwise.
LONG ReadRegDefault(HKEY root, const char* key, char* buffer);
// Opens or creates root\key for reading and writing, closes the handle
// held in *key and keeps the new one there. With a text, it becomes the
// key's unnamed value. Returns the open error or ERROR_SUCCESS.
LONG SetRegKeyDefault(HKEY* key, HKEY root, const char* subKey, const char* text);
// Looks through the values TYPE0, TYPE1, ... of an open key while they are
// single strings; *found tells whether one is "application/x-vellumar"
// (without regard to case). Returns the index of the first value that is
// not such a string, which is where a new entry belongs.
int FindMimeTypeEntry(HKEY key, bool* found);
// Writes the program file's fixed version as VersionMS and VersionLS; false
// when the program carries no version.
bool SetVersionInfo();
// Packed major * 65536 + minor of the library's DllGetVersion; 0 when the
// library or the export is missing or the call fails.
DWORD GetDllVersion(const char* dllName, DWORD* major, DWORD* minor);
#endif
