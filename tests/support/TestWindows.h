// Window tests as a person meets them: real mouse and key input, pixels
// and screenshots of windows, bitmap files and dropped-file blocks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/Afx.h"

// Moves the mouse to the screen point through SendInput.
void MoveMouseTo(CPoint screen);
// Presses (down) or releases the left mouse button through SendInput.
void MouseButton(bool down);
// A left click through SendInput at the client point of the window.
void ClickInWindow(HWND window, CPoint client);
// The text of a list control's item (its column), through the control's
// own message.
std::string ListItemText(HWND list, int item, int column = 0);
// Presses and releases a key through SendInput.
void PressKey(WORD virtualKey);
// Presses (down) or releases a key through SendInput, for a key held
// while the mouse acts (the control key of a control click).
void HoldKey(WORD virtualKey, bool down);
// Types the text's characters on the keyboard through SendInput, with the
// shift key where the keyboard layout needs it; false (nothing typed) for
// a character the layout has no key for.
bool TypeText(const char* text);
// The pixel at the client point of the window as the screen shows it.
COLORREF PixelOf(HWND window, CPoint client);
// How many pixels of the client rectangle differ from colour.
int CountPixelsOtherThan(HWND window, const CRect& client, COLORREF colour);
// How many pixels of the client rectangle are of colour.
int CountPixelsOf(HWND window, const CRect& client, COLORREF colour);
// Saves the window as a 24-bit bitmap file in "screenshots" beside the
// test program.
void SaveWindowShot(HWND window, const char* name);
// The same as the screen shows it now, without redrawing first: for
// windows that other threads draw into (a video renderer's). The screen
// readers here first let Wine hand what the windows have drawn to the X
// server, which it otherwise does only when the thread waits.
void SaveScreenAsShown(HWND window, const char* name);
// The pixel of the screen at the client point of the window, whatever
// window covers it there.
COLORREF ScreenPixelOf(HWND window, CPoint client);
// The pixels of the screen rectangle as the screen shows them now, without
// painting first, row by row (0x00RRGGBB each); empty for an empty one.
std::vector<DWORD> ScreenPixels(const RECT& screen);
// The same for the client rectangle of the window.
std::vector<DWORD> ScreenPixelsOf(HWND window, const CRect& client);
// The client rectangle as the window itself has drawn it (painting what is
// pending first), whatever covers it on the screen and however late Wine
// hands the drawing to the X server.
std::vector<DWORD> WindowPixelsOf(HWND window, const CRect& client);
// The test program's folder, ending in a backslash.
std::string ProgramFolder();
// A 24-bit bitmap file of one colour.
bool WriteBitmapFile(const std::string& path, int width, int height, COLORREF colour);
// A dropped-files block naming the files (WM_DROPFILES frees it).
HDROP MakeDrop(const std::vector<std::string>& paths);
