/*
 * Feeds mouse and keyboard input to the system and reads back what windows show, as pixels, list
 * texts or bitmap files. Input goes through SendInput, so it reaches whichever window is under the
 * pointer or has the focus, and takes effect only when that window's thread handles its messages.
 * Pixels come either from a window's own device context, after its pending painting is done, or
 * from the screen, after the drawing has been handed over; the screen also shows whatever covers
 * the window.
 */
#include "tests/support/TestWindows.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

namespace {
void SendMouse(DWORD flags, LONG x = 0, LONG y = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof(input));
}

// GetDIBits needs a bitmap that is not selected into a device context, so callers put the old one
// back before they come here. The positive height gives the rows bottom up, the usual order in a
// bitmap file.
bool WriteDib(const std::string& path, HDC dc, HBITMAP bitmap, int width, int height)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Rows in a DIB are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored
    // in 16.
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    std::vector<BYTE> pixels(stride * static_cast<DWORD>(height));
    if (!::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                     reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS))
        return false;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    header.biSizeImage = static_cast<DWORD>(pixels.size());
    const bool ok = std::fwrite(&file, sizeof(file), 1, out) == 1 && std::fwrite(&header, sizeof(header), 1, out) == 1 &&
                    std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    std::fclose(out);
    return ok;
}

// Wine draws a window into a copy of its own and hands that to the X server
// when the thread next waits, or at most every 50 ms while it does not: the
// screen is behind the windows' last drawing until then (the last buttons
// a panel drew were read as the bare panel). A wait, however short, hands
// it over.
void HandDrawingToTheScreen()
{
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0);
}
}  // namespace

// On a screen 1920 wide, x = 100 becomes 3414, which the system turns back into 100; rounding down
// would give 3413 and land on 99.
void MoveMouseTo(CPoint screen)
{
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    // Rounded up, so that the system's way back (times the size over 65536,
    // rounded down) lands on the very pixel.
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (screen.x * 65536 + width - 1) / width,
              (screen.y * 65536 + height - 1) / height);
}

void MouseButton(bool down) { SendMouse(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP); }

// Press and release go in one SendInput call, so no other input can come between them.
void PressKey(WORD virtualKey)
{
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = virtualKey;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

// A key held down stays down for the whole system until a second call with down = false, so every
// hold needs its release, also when a test fails in between.
void HoldKey(WORD virtualKey, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof(input));
}

void ClickInWindow(HWND window, CPoint client)
{
    ::ClientToScreen(window, &client);
    MoveMouseTo(client);
    MouseButton(true);
    MouseButton(false);
}

// The message carries a pointer to a local buffer, so the list must belong to this process. Text
// beyond 259 characters is cut, and the zeroed buffer gives an empty string when nothing is filled
// in.
std::string ListItemText(HWND list, int item, int column)
{
    char text[260] = {0};
    LVITEMA cell = {};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = sizeof(text);
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
    return text;
}

// All events are collected before any is sent, so a character that the keyboard layout lacks
// returns false with nothing typed.
bool TypeText(const char* text)
{
    std::vector<INPUT> inputs;
    auto key = [&inputs](WORD virtualKey, bool up) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (const char* at = text; *at; ++at) {
        const SHORT scan = ::VkKeyScanA(*at);
        if (scan == -1)
            return false;
        // The high byte of the scan result holds the modifiers, with Shift in its lowest bit: 'A'
        // becomes Shift down, A down, A up, Shift up.
        const bool shift = (scan & 0x100) != 0;
        if (shift)
            key(VK_SHIFT, false);
        key(static_cast<WORD>(scan & 0xFF), false);
        key(static_cast<WORD>(scan & 0xFF), true);
        if (shift)
            key(VK_SHIFT, true);
    }
    return inputs.empty() ||
           ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

COLORREF PixelOf(HWND window, CPoint client)
{
    ::UpdateWindow(window);
    HDC dc = ::GetDC(window);
    const COLORREF pixel = ::GetPixel(dc, client.x, client.y);
    ::ReleaseDC(window, dc);
    return pixel;
}

// GetPixel returns CLR_INVALID for a point outside the visible part of the window, so covered or
// clipped pixels count as different from the colour.
int CountPixelsOtherThan(HWND window, const CRect& client, COLORREF colour)
{
    ::UpdateWindow(window);
    HDC dc = ::GetDC(window);
    int count = 0;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x)
            count += ::GetPixel(dc, x, y) != colour ? 1 : 0;
    ::ReleaseDC(window, dc);
    return count;
}

// Taken as the remainder of the area, so pixels that cannot be read are not counted as the colour.
int CountPixelsOf(HWND window, const CRect& client, COLORREF colour)
{
    return client.Width() * client.Height() - CountPixelsOtherThan(window, client, colour);
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = {0};
    ::GetModuleFileNameA(nullptr, path, sizeof(path));
    char* slash = std::strrchr(path, '\\');
    // Cutting after the last backslash keeps it, so names can be appended directly:
    // C:\tests\run.exe gives C:\tests\.
    if (slash)
        slash[1] = '\0';
    return path;
}

// The window and all its children are repainted first; SaveScreenAsShown alone takes the picture
// as it stands, stale parts included.
void SaveWindowShot(HWND window, const char* name)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SaveScreenAsShown(window, name);
}

COLORREF ScreenPixelOf(HWND window, CPoint client)
{
    ::ClientToScreen(window, &client);
    HandDrawingToTheScreen();
    HDC screen = ::GetDC(nullptr);
    const COLORREF pixel = ::GetPixel(screen, client.x, client.y);
    ::ReleaseDC(nullptr, screen);
    return pixel;
}

std::vector<DWORD> ScreenPixelsOf(HWND window, const CRect& client)
{
    // The rectangle is mapped as two points, its top-left and bottom-right corners.
    CRect rect = client;
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return ScreenPixels(rect);
}

namespace {

// The pixels of the rectangle of the device context, row by row.
std::vector<DWORD> PixelsOfDC(HDC source, const RECT& rect)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<DWORD> pixels;
    // An empty or inverted rectangle gives an empty vector, as does a bitmap that could not be
    // made.
    if (width <= 0 || height <= 0)
        return pixels;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first, so pixel (x, y) of the rectangle is at index y *
    // width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC memory = ::CreateCompatibleDC(source);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, source, rect.left, rect.top, SRCCOPY);
        ::GdiFlush();
        // GDI may still hold the copy in its batch; the flush above must come before the bits are
        // read directly.
        const DWORD* first = static_cast<const DWORD*>(bits);
        pixels.assign(first, first + static_cast<size_t>(width) * static_cast<size_t>(height));
        // The fourth byte has no defined content after the copy and is cleared so that two
        // readings can be compared. The values are 0x00RRGGBB, unlike a COLORREF: pure red is
        // 0x00FF0000 here.
        for (DWORD& pixel : pixels)
            pixel &= 0x00FFFFFF;
        ::SelectObject(memory, old);
    }
    if (bitmap)
        ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return pixels;
}

}  // namespace

std::vector<DWORD> ScreenPixels(const RECT& rect)
{
    HandDrawingToTheScreen();
    HDC screen = ::GetDC(nullptr);
    std::vector<DWORD> pixels = PixelsOfDC(screen, rect);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

std::vector<DWORD> WindowPixelsOf(HWND window, const CRect& client)
{
    ::UpdateWindow(window);
    HDC dc = ::GetDC(window);
    std::vector<DWORD> pixels = PixelsOfDC(dc, client);
    ::ReleaseDC(window, dc);
    return pixels;
}

void SaveScreenAsShown(HWND window, const char* name)
{
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HandDrawingToTheScreen();
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::SelectObject(memory, old);
    // The folder may exist already; creating it again then fails without effect.
    const std::string folder = ProgramFolder() + "screenshots\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    WriteDib(folder + name, memory, bitmap, width, height);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

bool WriteBitmapFile(const std::string& path, int width, int height, COLORREF colour)
{
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // The brush is not selected into the context, so it can be deleted as soon as the rectangle is
    // filled.
    HBRUSH brush = ::CreateSolidBrush(colour);
    RECT all = {0, 0, width, height};
    ::FillRect(memory, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(memory, old);
    const bool ok = WriteDib(path, memory, bitmap, width, height);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return ok;
}

// Builds the block that a file drop carries: the DROPFILES header, then each path with its null,
// then one more null to end the list. It is not freed here; whoever finishes with the handle must
// release it, as DragFinish does.
HDROP MakeDrop(const std::vector<std::string>& paths)
{
    // The extra byte is the closing null, which GMEM_ZEROINIT fills in: the paths "a" and "bc"
    // need 2 + 3 bytes and that one.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& path : paths)
        size += path.size() + 1;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    // The names are copied as single-byte strings, so the wide flag must stay off or the receiver
    // would misread them.
    drop->fWide = FALSE;
    char* names = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
    for (const std::string& path : paths) {
        std::memcpy(names, path.c_str(), path.size() + 1);
        names += path.size() + 1;
    }
    ::GlobalUnlock(block);
    return static_cast<HDROP>(block);
}
