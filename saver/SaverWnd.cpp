/*
 * Keeps a black window over the screen and closes it at a sign of the user. WM_CREATE records the
 * cursor position, start time and settings that later messages are judged by. Input or lost
 * activation sets a flag and posts WM_CLOSE, whose handler ignores closes without that flag and
 * may ask for a password before destroying the window. While the password is asked, a second flag
 * keeps mouse, key and focus changes from counting as new signs. Destroying the window ends the
 * message loop and deletes the object.
 */
#include "saver/SaverWnd.h"

#include <cstdlib>

#include "resources/VLSaverResource.h"

namespace {
const char kSaverSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

DWORD ReadSaverDword(HKEY key, const char* name, DWORD fallback)
{
    DWORD value = 0, size = sizeof(value), type = 0;
    // A value that is missing or not exactly four bytes long gives the fallback.
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        size != sizeof(value))
        return fallback;
    return value;
}
}  // namespace

BOOL CSaverBaseWnd::CreateSaverWindow(DWORD exStyle, const char* caption, DWORD style, const RECT& rect,
                                      CWnd* parent, UINT id)
{
    HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_SAVER));
    LPCSTR windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), icon);
    return CreateEx(exStyle, windowClass, caption, style, rect, parent, id);
}

LRESULT CSaverBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // BeginPaint erases with the class's black brush and validates the region; without it
        // WM_PAINT would keep coming.
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        ::SetBkMode(dc, TRANSPARENT);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSaverBaseWnd::PostNcDestroy()
{
    // With autoDelete the object must come from new, and nothing may touch it after its window is
    // destroyed.
    if (m_bAutoDelete)
        delete this;
}

RECT CSaverWnd::ScreenRect()
{
    RECT rect = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (::GetSystemMetrics(SM_CMONITORS)) {
        // With a 1280-wide monitor left of a 1920-wide primary one, left is -1280, the width 3200
        // and right 1920.
        rect.left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        rect.top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        rect.right = rect.left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        rect.bottom = rect.top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }
    return rect;
}

BOOL CSaverWnd::CreateFullScreen(const char* caption)
{
    return CreateSaverWindow(WS_EX_TOPMOST, caption, WS_POPUP | WS_VISIBLE, ScreenRect(), nullptr, 0);
}

void CSaverWnd::ReadSettings()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kSaverSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    m_dwPasswordDelay = ReadSaverDword(key, "Password Delay", m_dwPasswordDelay);
    m_nMouseThreshold = static_cast<int>(ReadSaverDword(key, "Mouse Threshold", static_cast<DWORD>(m_nMouseThreshold)));
    m_dwMuteSound = ReadSaverDword(key, "Mute Sound", m_dwMuteSound);
    ::RegCloseKey(key);
}

void CSaverWnd::RequestClose()
{
    m_bCloseRequested = true;
    // Posted, not sent: the message at hand finishes before the window and this object go.
    PostMessage(WM_CLOSE, 0, 0);
}

void CSaverWnd::OnCloseMessage()
{
    if (!m_bCloseRequested)
        return;
    // The unsigned difference stays right when the tick count wraps. A delay of 5 allows 5000 ms
    // from the start in which closing needs no password.
    if (!m_bPasswordCheck && ::GetTickCount() - m_dwStartTime > m_dwPasswordDelay * 1000) {
        m_bPasswordCheck = true;
        const bool passed = VerifyPassword();
        m_bPasswordCheck = false;
        ::GetCursorPos(&m_start);
        if (!passed) {
            // The show goes on; with the flag cleared, WM_CLOSE is ignored again until new input
            // asks for it.
            m_bCloseRequested = false;
            return;
        }
    }
    DestroyWindow();
}

bool CSaverWnd::VerifyPassword()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    // NT systems lock the workstation themselves.
    if (::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return true;
    HMODULE library = ::LoadLibraryA("PASSWORD.CPL");
    if (!library)
        return true;
    using VerifyFunction = BOOL(WINAPI*)(HWND);
    auto verify = reinterpret_cast<VerifyFunction>(reinterpret_cast<void*>(::GetProcAddress(library, "VerifyScreenSavePwd")));
    // A missing function counts as passed, as a missing library does. The library is freed only
    // after the call, since the function's code lives in it.
    const bool passed = !verify || verify(m_hWnd);
    ::FreeLibrary(library);
    return passed;
}

LRESULT CSaverWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        m_bPasswordCheck = m_bCloseRequested = false;
        ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
        ::GetCursorPos(&m_start);
        m_dwStartTime = ::GetTickCount();
        ReadSettings();
        break;
    case WM_DESTROY:
        ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
        ::PostQuitMessage(0);
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself: 0xF143 masks to 0xF140, which is
        // SC_SCREENSAVE.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE)
            return 0;
        break;
    case WM_SETCURSOR:
        ::SetCursor(m_bPasswordCheck ? ::LoadCursor(nullptr, IDC_ARROW) : nullptr);
        return TRUE;
    case WM_NCACTIVATE:
        if (!wParam && !m_bPasswordCheck)
            return 0;
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if ((message == WM_ACTIVATE ? LOWORD(wParam) == WA_INACTIVE : !wParam) && !m_bPasswordCheck)
            RequestClose();
        break;
    case WM_MOUSEMOVE:
        if (!m_bPasswordCheck) {
            POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(m_hWnd, &point);
            // Distance is taken from the recorded point, not the last move, so slow drift adds up.
            // With threshold 3 and start x 500, 503 is ignored and 504 closes.
            if (std::abs(point.x - m_start.x) > m_nMouseThreshold || std::abs(point.y - m_start.y) > m_nMouseThreshold)
                RequestClose();
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!m_bPasswordCheck)
            RequestClose();
        break;
    case WM_CLOSE:
        OnCloseMessage();
        // Not passed on: default handling would destroy the window whatever the flag says.
        return 0;
    case kEndMessage:
        DestroyWindow();
        return 0;
    default:
        break;
    }
    return CSaverBaseWnd::WindowProc(message, wParam, lParam);
}

void ChangeSaverPassword(HWND parent)
{
    HMODULE library = ::LoadLibraryA("MPR.DLL");
    if (!library)
        return;
    using ChangeFunction = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
    auto change = reinterpret_cast<ChangeFunction>(reinterpret_cast<void*>(::GetProcAddress(library, "PwdChangePasswordA")));
    if (change)
        change("SCRSAVE", parent, 0, nullptr);
    ::FreeLibrary(library);
}
