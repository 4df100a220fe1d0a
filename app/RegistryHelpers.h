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
