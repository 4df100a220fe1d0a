/*
 * Works menus and dialogs from inside their own modal loops, where the calling code is blocked.
 * Timers without a window are dispatched by those loops: one looks for a shown menu, records its
 * items and posts the keys that end it, the other repeats a caller's step until it reports
 * success. Such timer callbacks get no pointer from the caller, so their state sits in file-level
 * variables, and set-up, loop and clean-up belong on one thread.
 */
#include "tests/support/TestMenus.h"

#include <thread>

#include "tests/support/TestWindows.h"

namespace {
TrackedMenu* g_trackedMenu = nullptr;
UINT_PTR g_menuTimer = 0;

void CALLBACK ReadTrackedMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (!popup || !::IsWindowVisible(popup) || !g_trackedMenu || g_trackedMenu->seen)
        return;
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
    if (!menu)
        return;
    TrackedMenu& seen = *g_trackedMenu;
    seen.seen = true;
    int downs = 0, target = -1;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        const bool separator = (state & MF_SEPARATOR) != 0;
        seen.ids.push_back(separator ? 0 : ::GetMenuItemID(menu, i));
        seen.greyed.push_back((state & MF_GRAYED) != 0);
        // The Down key passes over separators, so downs counts only real items up to the target:
        // for ids 10, 0, 20 and choose 20 it ends at 2.
        if (!separator && target < 0) {
            ++downs;
            if (seen.ids.back() == seen.choose)
                target = i;
        }
    }
    if (seen.choose && target >= 0) {
        for (int i = 0; i < downs; ++i)
            ::PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
    } else {
        ::PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    }
}
}  // namespace

void RightClickAt(CPoint screen)
{
    MoveMouseTo(screen);
    INPUT down = {};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    ::SendInput(1, &down, sizeof(INPUT));
    // The release comes from a second thread, so the caller can go back to handling messages while
    // the button is still down.
    std::thread([] {
        ::Sleep(150);
        INPUT up = {};
        up.type = INPUT_MOUSE;
        up.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        ::SendInput(1, &up, sizeof(INPUT));
    }).detach();
}

// The timer writes through the pointer, so menu must outlive the reading, up to StopReadingMenus
// or the next call.
void ReadNextMenu(TrackedMenu* menu)
{
    StopReadingMenus();
    g_trackedMenu = menu;
    g_menuTimer = ::SetTimer(nullptr, 0, 50, &ReadTrackedMenu);
}

void StopReadingMenus()
{
    if (g_menuTimer)
        ::KillTimer(nullptr, g_menuTimer);
    g_menuTimer = 0;
    g_trackedMenu = nullptr;
}

HWND ShownMenuOfThisThread()
{
    HWND menu = nullptr;
    // Each search goes on behind the window found last, which passes over hidden menus and those
    // of other threads.
    while ((menu = ::FindWindowExA(nullptr, menu, "#32768", nullptr)) != nullptr)
        if (::IsWindowVisible(menu) && ::GetWindowThreadProcessId(menu, nullptr) == ::GetCurrentThreadId())
            return menu;
    return nullptr;
}

HWND ShownDialogWith(int controlId)
{
    HWND dialog = nullptr;
    while ((dialog = ::FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr)
        if (::GetWindowThreadProcessId(dialog, nullptr) == ::GetCurrentThreadId() && ::GetDlgItem(dialog, controlId) &&
            ::IsWindowVisible(dialog))
            return dialog;
    return nullptr;
}

namespace {
std::function<bool()> g_modalStep;
bool g_modalStepDone = false;

void CALLBACK RunModalStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_modalStepDone && g_modalStep && g_modalStep())
        g_modalStepDone = true;
}
}  // namespace

// The step gets one more try after start has returned, so it must cope with the menu or dialog
// being gone.
bool WithModalStep(const std::function<void()>& start, std::function<bool()> step)
{
    g_modalStep = std::move(step);
    g_modalStepDone = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, RunModalStep);
    start();
    ::KillTimer(nullptr, timer);
    // The loop may have ended on the step's own action before the timer
    // came round again.
    if (!g_modalStepDone && g_modalStep())
        g_modalStepDone = true;
    g_modalStep = nullptr;
    return g_modalStepDone;
}
