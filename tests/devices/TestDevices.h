// Puts the tests' own camera and scanner into the running Wine prefix, and
// takes them out again: the camera's filter DLL is registered in the video
// input device category through its DllRegisterServer, the scanner's data
// source is copied into C:\windows\twain_64, where the source manager
// looks. Both read their pictures from the files named here.
#pragma once

#include <windows.h>

#include <string>

namespace testdevices {

const char kSettingsKey[] = "Software\\Vellumar\\TestDevices";

// The folder of the running test program (the devices are built beside it).
inline std::string ProgramFolder()
{
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string folder(path);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

inline void SetSetting(const char* name, const std::string& value)
{
    RegSetKeyValueA(HKEY_CURRENT_USER, kSettingsKey, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>(value.size() + 1));
}

inline void SetSettingNumber(const char* name, DWORD value)
{
    RegSetKeyValueA(HKEY_CURRENT_USER, kSettingsKey, name, REG_DWORD, &value, sizeof(value));
}

inline void ClearSetting(const char* name)
{
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kSettingsKey, name);
}

// Calls the camera DLL's registration entry (the DLL beside the program
// unless named); true when it answered S_OK.
inline bool CallCameraEntry(const char* entry, const std::string& path = std::string())
{
    HMODULE dll = LoadLibraryA((path.empty() ? ProgramFolder() + "TestCamera.dll" : path).c_str());
    if (!dll)
        return false;
    typedef HRESULT(WINAPI * Entry)();
    Entry call = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(dll, entry)));
    const bool ok = call && call() == S_OK;
    FreeLibrary(dll);
    return ok;
}

// The camera shows the frames of aviPath (24-bit uncompressed); with
// vanishAfter above 0 it goes away after that many frames. With sound its
// microphone hears a steady tone (16-bit mono, 22050 samples a second).
inline bool InstallTestCamera(const std::string& aviPath, DWORD vanishAfter = 0, bool sound = true)
{
    SetSetting("CameraFile", aviPath);
    if (vanishAfter)
        SetSettingNumber("CameraVanishAfter", vanishAfter);
    else
        ClearSetting("CameraVanishAfter");
    SetSettingNumber("CameraSound", sound ? 1 : 0);
    return CallCameraEntry("DllRegisterServer");
}

// Whether a filter of the test camera exists in this process, that is,
// whether anything still holds the device open: its DLL counts its filters
// and answers DllCanUnloadNow by that count. A DLL not loaded holds none.
inline bool CameraFilterAlive()
{
    HMODULE dll = GetModuleHandleA("TestCamera.dll");
    if (!dll)
        return false;
    typedef HRESULT(WINAPI * Entry)();
    Entry canUnload = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
    return canUnload && canUnload() != S_OK;
}

inline void RemoveTestCamera()
{
    CallCameraEntry("DllUnregisterServer");
    ClearSetting("CameraVanishAfter");
    ClearSetting("CameraSound");
}

// Where the source manager looks for data sources.
inline std::string TwainFolder()
{
    char windows[MAX_PATH] = {0};
    GetWindowsDirectoryA(windows, sizeof(windows));
    return std::string(windows) + "\\twain_64";
}

// Wine's source manager loads two sources by name from that folder, its
// own SANE and gPhoto bridges; the test scanner takes the SANE one's place
// (kept beside it and put back on removal).
inline std::string ScannerPath()
{
    return TwainFolder() + "\\sane.ds";
}

// The scanner hands over the pictures of the files (BMP), ';' between them.
inline bool InstallTestScanner(const std::string& files)
{
    SetSetting("ScannerFiles", files);
    CreateDirectoryA(TwainFolder().c_str(), nullptr);
    const std::string kept = ScannerPath() + ".wine";
    if (GetFileAttributesA(kept.c_str()) == INVALID_FILE_ATTRIBUTES)
        MoveFileA(ScannerPath().c_str(), kept.c_str());
    const std::string ours = ProgramFolder() + "TestScanner.ds";
    if (CopyFileA(ours.c_str(), ScannerPath().c_str(), FALSE))
        return true;
    // Still loaded by the source manager from an earlier acquisition of
    // this process: the file in place is ours already when it is the same.
    WIN32_FILE_ATTRIBUTE_DATA a = {}, b = {};
    return GetFileAttributesExA(ours.c_str(), GetFileExInfoStandard, &a) &&
           GetFileAttributesExA(ScannerPath().c_str(), GetFileExInfoStandard, &b) && a.nFileSizeLow == b.nFileSizeLow;
}

inline void RemoveTestScanner()
{
    const std::string kept = ScannerPath() + ".wine";
    if (GetFileAttributesA(kept.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileA(ScannerPath().c_str());
        MoveFileA(kept.c_str(), ScannerPath().c_str());
    }
    ClearSetting("ScannerFiles");
}

}  // namespace testdevices
