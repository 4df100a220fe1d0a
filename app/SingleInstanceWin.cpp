#include "app/SingleInstance.h"

namespace {

const UINT UWM_VLONLYONE = RegisterWindowMessageA("Vellumar-SingleRunning-UWM_VLONLYONE");
const UINT UWM_VLSHOWPHOTO = RegisterWindowMessageA("Vellumar-ShowPhoto-UWM_VLSHOWPHOTO");

const UINT kAnswerTimeoutMs = 500;

// A hung window must not hold up the start: each probe waits at most half a
// second.
bool SendProbe(HWND window, UINT message, DWORD_PTR* answer)
{
    return SendMessageTimeoutA(window, message, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kAnswerTimeoutMs, answer) != 0;
}

BOOL CALLBACK EnumInstanceWindowsProc(HWND window, LPARAM found)
{
    DWORD_PTR answer = 0;
    if (SendProbe(window, UWM_VLONLYONE, &answer) && answer == UWM_VLONLYONE) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

UINT GetSingleRunningMessage() { return UWM_VLONLYONE; }
UINT GetShowPhotoMessage() { return UWM_VLSHOWPHOTO; }

bool ClaimSingleInstance()
{
    SetLastError(ERROR_SUCCESS);
    CreateMutexA(nullptr, FALSE, "VellumarSingleInstance");
    // Only a mutex that another process made tells of a second start; any
    // other failure must not keep the user from the program.
    const DWORD error = GetLastError();
    return error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED;
}

HWND FindRunningInstance()
{
    HWND found = nullptr;
    EnumWindows(EnumInstanceWindowsProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

void NotifyRunningInstance(HWND running)
{
    DWORD_PTR answer = 0;
    SendProbe(running, UWM_VLSHOWPHOTO, &answer);
}

void CheckSingleInstance(bool handedOver)
{
    if (ClaimSingleInstance())
        return;
    HWND running = FindRunningInstance();
    if (running) {
        if (handedOver)
            NotifyRunningInstance(running);
        SetForegroundWindow(running);
        ShowWindow(running, IsZoomed(running) ? SW_SHOWMAXIMIZED : SW_RESTORE);
    }
    ExitProcess(0);
}
