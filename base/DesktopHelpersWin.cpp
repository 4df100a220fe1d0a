#include "base/DesktopHelpers.h"

#include <windows.h>
#include <shellapi.h>

#include "base/RegistryHelpers.h"

CString GetProgramFolder()
{
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    return ProgramFolderFromModulePath(path);
}

CString GetDefaultSaverPath()
{
    return GetProgramFolder() + "VLSaver.scr";
}

bool SetScreenSaver(bool on, const char* path)
{
    CString saver(path);
    saver.Remove('"');
    if (saver.IsEmpty())
        saver = GetDefaultSaverPath();
    // A saver that is not there would leave the system with a screen saver
    // it cannot start (and a program folder without one writes it at every
    // start): only a file that exists is installed.
    if (on && GetFileAttributesA(saver) == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", on ? static_cast<const char*>(saver) : "", "system.ini"))
        return false;
    return SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, on ? TRUE : FALSE, nullptr,
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}

void SetScreenSaverTimeout(int seconds, bool password)
{
    WriteRegString("Control Panel\\Desktop", "ScreenSaverIsSecure", password ? "1" : "0");
    SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, static_cast<UINT>(seconds), nullptr,
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

void LaunchScreenSaver()
{
    SendMessageA(GetDesktopWindow(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
}

namespace {
// The ".htm" type's open command from the classes root; empty when missing.
CString HtmOpenCommand()
{
    char typeClass[260] = {0};
    if (ReadRegDefault(HKEY_CLASSES_ROOT, ".htm", typeClass) != ERROR_SUCCESS || !typeClass[0])
        return CString();
    CString key(typeClass);
    key += "\\shell\\open\\command";
    char command[260] = {0};
    if (ReadRegDefault(HKEY_CLASSES_ROOT, key, command) != ERROR_SUCCESS)
        return CString();
    return CString(command);
}
}  // namespace

int OpenURLInBrowser(const char* url)
{
    LaunchURL(url, SW_SHOWNORMAL);
    return 0;
}

bool LaunchURL(const char* url, int showCommand)
{
    const CString openCommand = HtmOpenCommand();
    if (!openCommand.IsEmpty()) {
        const CString command = BuildBrowserCommand(openCommand, url);
        if (WinExec(command, static_cast<UINT>(showCommand)) >= 32)
            return true;
    }
    const HINSTANCE started = ShellExecuteA(nullptr, "open", url, nullptr, nullptr, showCommand);
    return reinterpret_cast<INT_PTR>(started) > 32;
}
