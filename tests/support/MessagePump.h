// This thread's messages handled for the window tests with their own
// application object, until a condition holds or a deadline passes.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches this thread's messages until done() holds or timeoutMs pass;
// true when it held. With preTranslate the application object's
// pre-translation (the windows' own key handling) comes first, as in the
// program's loop.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs, bool preTranslate = false);

// Dispatches this thread's messages for ms milliseconds (needs no
// application object).
inline void PumpMessagesFor(DWORD ms)
{
    const DWORD end = GetTickCount() + ms;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}
