// The full-screen picture dialog on the program's template 196: it covers
// the monitor and closes on Esc, on a click, on a mouse move of more than
// 10 pixels, and by itself 3 seconds after it first paints.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "image/PixImage.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestWindows.h"
#include "ui/FullScreenPictureDlg.h"

namespace {

// Steps run from a thread timer while the dialog's own loop runs; each
// returns true when the next may follow.
std::vector<std::function<bool()>> g_steps;
size_t g_step = 0;

void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_step < g_steps.size() && g_steps[g_step]())
        ++g_step;
}

HWND ShownDialog()
{
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            char name[16] = {0};
            ::GetClassNameA(window, name, sizeof(name));
            if (std::string(name) == "#32770" && ::IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(param) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Runs the dialog on a small picture with the steps; returns its result
// and how long it stayed.
INT_PTR RunDialog(std::vector<std::function<bool()>> steps, DWORD* elapsed = nullptr)
{
    g_steps = std::move(steps);
    g_step = 0;
    CFullScreenPictureDlg dialog;
    auto* picture = new CPixImage;
    picture->Create(160, 120, 24);
    picture->Clear(0xC8);
    dialog.m_wndPicture.SetImage(picture);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, RunStep);
    const DWORD start = ::GetTickCount();
    const INT_PTR result = dialog.DoModal();
    if (elapsed)
        *elapsed = ::GetTickCount() - start;
    ::KillTimer(nullptr, timer);
    return result;
}

bool DialogReady()
{
    HWND dialog = ShownDialog();
    return dialog && ::GetForegroundWindow() == dialog;
}

TEST(FullScreenPictureDlg, CoversTheMonitorAndClosesOnEsc)
{
    ::SetCursorPos(5, 5);
    RECT covered = {};
    RECT monitor = {};
    COLORREF centre = 0;
    COLORREF corner = 0;
    const INT_PTR result = RunDialog({
        [] { return ShownDialog() != nullptr; },
        [&] {
            HWND dialog = ShownDialog();
            ::SetForegroundWindow(dialog);
            ::GetWindowRect(dialog, &covered);
            MONITORINFO info = {};
            info.cbSize = sizeof(info);
            ::GetMonitorInfoA(::MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &info);
            monitor = info.rcMonitor;
            SaveWindowShot(dialog, "full_screen_picture.bmp");
            // The picture in the middle, on black.
            centre = PixelOf(dialog, CPoint((covered.right - covered.left) / 2, (covered.bottom - covered.top) / 2));
            corner = PixelOf(dialog, CPoint(4, 4));
            return DialogReady();
        },
        [] {
            PressKey(VK_ESCAPE);
            return true;
        },
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(::EqualRect(&covered, &monitor)) << covered.right << "x" << covered.bottom;
    EXPECT_GT(covered.right - covered.left, 0);
    EXPECT_EQ(centre, RGB(0xC8, 0xC8, 0xC8));
    EXPECT_EQ(corner, RGB(0, 0, 0));
}

TEST(FullScreenPictureDlg, ClosesOnAClick)
{
    DWORD elapsed = 0;
    const INT_PTR result = RunDialog({
        [] { return DialogReady() || (::SetForegroundWindow(ShownDialog()), false); },
        [] {
            MoveMouseTo(CPoint(200, 200));
            MouseButton(true);
            MouseButton(false);
            return true;
        },
    }, &elapsed);
    EXPECT_EQ(result, 1);
    EXPECT_LT(elapsed, 2500u) << "closed by its timer, not the click";
}

TEST(FullScreenPictureDlg, AMoveOfTenPixelsKeepsItOpenAndElevenCloseIt)
{
    bool openAfterTen = false;
    DWORD elapsed = 0;
    // Whatever move the dialog sees first, it is at (300, 300).
    MoveMouseTo(CPoint(300, 300));
    PumpUntil([] {
        POINT at = {};
        ::GetCursorPos(&at);
        return at.x == 300 && at.y == 300;
    });
    PumpPending();
    const INT_PTR result = RunDialog({
        [] { return DialogReady() || (::SetForegroundWindow(ShownDialog()), false); },
        [] {
            MoveMouseTo(CPoint(300, 300));
            return true;
        },
        [] { return true; },  // let the first move arrive
        [] {
            MoveMouseTo(CPoint(310, 290));
            return true;
        },
        [&] {
            openAfterTen = ShownDialog() != nullptr;
            MoveMouseTo(CPoint(311, 300));
            return true;
        },
    }, &elapsed);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(openAfterTen);
    EXPECT_LT(elapsed, 2500u) << "closed by its timer, not the move";
}

TEST(FullScreenPictureDlg, ClosesByItselfThreeSecondsAfterItFirstPaints)
{
    DWORD elapsed = 0;
    const INT_PTR result = RunDialog({}, &elapsed);
    EXPECT_EQ(result, 1);
    EXPECT_GE(elapsed, 2900u);
    EXPECT_LT(elapsed, 8000u);
}

}  // namespace
