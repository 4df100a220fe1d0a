// The Windows part of the tests' support: an application object for the
// window tests that have none of their own (instance and names filled in
// before any test, common controls ready, an unexpected message box fails
// the test), message pumping with a deadline, message boxes answered
// through the framework's seam, and screenshots of windows.
#pragma once

#include "framework/Afx.h"

#include <functional>
#include <string>
#include <vector>

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("VellumarFrameworkTest") {}
    // Lets tests reach the protected profile set-up.
    void UseRegistryKey(LPCSTR key) { SetRegistryKey(key); }
    void LoadRecentFiles(UINT count) { LoadStdProfileSettings(count); }
    void UseProfileFile(LPCSTR path)
    {
        m_pszRegistryKey = nullptr;
        m_pszProfileName = path;
    }
    std::vector<std::string> commands;  // commands that reached the application

protected:
    afx_msg void OnAppCommand() { commands.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};

CTestApp& TestApp();

// Dispatches queued messages (through the application's pre-translation)
// until none is left or the condition holds; returns the condition.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000);
void PumpPending();

// Answers every message box with `answer` and records the texts.
struct ScopedMessageBoxAnswer {
    explicit ScopedMessageBoxAnswer(int answer);
    ~ScopedMessageBoxAnswer();
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    AfxMessageBoxHandler previous;
};

// Saves what the window shows as the PNG file `name` in the build folder
// (for looking at new screens).
bool SaveWindowImage(HWND hWnd, const char* name);
