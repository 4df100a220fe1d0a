// The program's own main window for the tests of the running program:
// made from the program's resources over the application object (theApp)
// as its start makes it, with the built-in texts (English unless another
// language is named) read from a program folder the test gives, and
// message boxes answered and recorded. The library is the test's own
// (CTestLibrary or its own folder), made before and freed after.
#pragma once

#include <string>
#include <vector>

#include "framework/Afx.h"

class CMainFrame;

class CTestMainFrame {
public:
    CTestMainFrame() = default;
    ~CTestMainFrame();
    CTestMainFrame(const CTestMainFrame&) = delete;
    CTestMainFrame& operator=(const CTestMainFrame&) = delete;

    // The language of that name (English unless named) from the language
    // files written into programFolder, message boxes answered with OK, the
    // frame loaded, first updated and shown; false when the frame could not
    // be made.
    bool Create(const std::string& programFolder, const char* language = "English");
    // Takes the frame and the tray icon away and handles what they left
    // queued; the message box answer before comes back.
    void Destroy();

    CMainFrame* Frame() const { return m_frame; }
    // The texts of the message boxes shown so far.
    std::vector<std::string> messages;

private:
    CMainFrame* m_frame = nullptr;
    HWND m_hFrame = nullptr;
    bool m_answering = false;
    AfxMessageBoxHandler m_previousHandler;
};
