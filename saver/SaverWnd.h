// The screen saver's windows: a black window class of its own, the preview
// drawn inside the system's little monitor, and the saver window that
// covers every monitor while the show runs and ends on the user's first
// sign (a key, a button, losing activation, a mouse move past the
// threshold), asking for the password first where the system leaves that
// to the saver.
#pragma once

#include <windows.h>

#include "framework/Afx.h"

// Paints nothing on a black background; deletes itself once its window is
// gone when made with autoDelete.
class CSaverBaseWnd : public CWnd {
public:
    explicit CSaverBaseWnd(bool autoDelete) : m_bAutoDelete(autoDelete) {}

    BOOL CreateSaverWindow(DWORD exStyle, const char* caption, DWORD style, const RECT& rect, CWnd* parent,
                           UINT id);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    bool m_bAutoDelete;
};

class CSaverPreviewWnd : public CSaverBaseWnd {
public:
    CSaverPreviewWnd() : CSaverBaseWnd(true) {}
};

class CSaverWnd : public CSaverBaseWnd {
public:
    // Asks the saver window to end at once, without the password (the show
    // page's "Close").
    static constexpr UINT kEndMessage = WM_APP + 0x51;

    CSaverWnd() : CSaverBaseWnd(true) {}

    // Top-most over the virtual screen (the primary screen where the system
    // counts no monitors).
    BOOL CreateFullScreen(const char* caption);
    static RECT ScreenRect();

    // Read back by tests.
    bool IsCloseRequested() const { return m_bCloseRequested; }
    int GetMouseThreshold() const { return m_nMouseThreshold; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadSettings();
    void RequestClose();
    void OnCloseMessage();
    bool VerifyPassword();

    bool m_bPasswordCheck = false;
    bool m_bCloseRequested = false;
    POINT m_start = {0, 0};
    DWORD m_dwStartTime = 0;
    DWORD m_dwPasswordDelay = 0;
    int m_nMouseThreshold = 3;
    DWORD m_dwMuteSound = 0;
};

// Lets the system's password dialog change the screen-saver password
// (MPR's PwdChangePasswordA); nothing where the system has none.
void ChangeSaverPassword(HWND parent);
