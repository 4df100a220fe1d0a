/*
 * Runs a message loop on the calling thread that tests its condition again after each message and
 * waits in short steps while the queue is empty.
 */
#include "tests/support/MessagePump.h"

#include "framework/Afx.h"

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs, bool preTranslate)
{
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (!done()) {
        // The unsigned difference stays right even when the tick count wraps past zero.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            CWinApp* app = preTranslate ? AfxGetApp() : nullptr;
            if (!app || !app->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}
