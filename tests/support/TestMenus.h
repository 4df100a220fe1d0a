// Pop-up menus as a person meets them: a right click that opens one, and
// what the menu showed while it was tracked, with an item then chosen by
// the keyboard.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "framework/Afx.h"

// A right click at the screen point through SendInput: the button goes
// down, and comes up a moment later (some windows wait for it before they
// open their menu).
void RightClickAt(CPoint screen);

// What the next pop-up menu showed, read from its window while it is
// tracked; the menu then chooses the item of `choose` (by the keyboard) or
// is closed.
struct TrackedMenu {
    std::vector<UINT> ids;  // 0 for a separator
    std::vector<bool> greyed;
    UINT choose = 0;
    bool seen = false;
};

// Reads the next pop-up menu shown into `menu` (a timer that runs inside
// the menu's loop) until StopReadingMenus; one menu at a time.
void ReadNextMenu(TrackedMenu* menu);
void StopReadingMenus();

// The shown pop-up menu of this thread, or null.
HWND ShownMenuOfThisThread();
// The shown dialog of this thread that has a control of that id, or null.
HWND ShownDialogWith(int controlId);

// Runs start (which enters a modal loop: a menu's, a dialog's) with step
// tried from a timer inside that loop until it has done its part; true
// when it has.
bool WithModalStep(const std::function<void()>& start, std::function<bool()> step);
