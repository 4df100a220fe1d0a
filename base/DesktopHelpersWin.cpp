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

namespace {
BOOL CALLBACK FindCoveringWindow(HWND window, LPARAM param)
{
    const RECT* screen = reinterpret_cast<const RECT*>(param);
    RECT rect;
    if (!IsWindowVisible(window) || !(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) ||
        !GetWindowRect(window, &rect))
        return TRUE;
    if (rect.left <= screen->left && rect.top <= screen->top && rect.right >= screen->right &&
        rect.bottom >= screen->bottom) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;  // found
    }
    return TRUE;
}

// A screen saver shows: the system says one runs, or a top-most window
// covers the whole screen.
bool ScreenSaverShows()
{
    BOOL running = FALSE;
    if (SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) && running)
        return true;
    RECT screen = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return !EnumWindows(&FindCoveringWindow, reinterpret_cast<LPARAM>(&screen));
}
}  // namespace

bool LaunchScreenSaver()
{
    SendMessageA(GetDesktopWindow(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    // Systems that start no screen saver on request (Wine) get it started
    // here, as the display settings' preview starts it: the system's saver
    // with "/s".
    for (int waited = 0; waited < kLaunchWaitMs; waited += 100) {
        if (ScreenSaverShows())
            return true;
        Sleep(100);
    }
    char saver[MAX_PATH] = {0};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", saver, sizeof(saver), "system.ini");
    return LaunchScreenSaverFile(saver);
}

bool LaunchScreenSaverFile(const char* saver)
{
    if (!saver || !saver[0] || GetFileAttributesA(saver) == INVALID_FILE_ATTRIBUTES)
        return false;
    CString commandLine;
    commandLine.Format("\"%s\" /s", saver);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(saver, commandLine.GetBuffer(commandLine.GetLength()), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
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
