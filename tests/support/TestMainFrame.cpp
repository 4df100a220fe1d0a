#include "tests/support/TestMainFrame.h"

#include "app/MainFrame.h"
#include "app/VellumarApp.h"
#include "framework/MessageBox.h"
#include "resources/resource.h"

CTestMainFrame::~CTestMainFrame() { Destroy(); }

bool CTestMainFrame::Create(const std::string& programFolder, const char* language)
{
    const_cast<CLanguage&>(theApp.GetLanguage()).SetProgramFolder((programFolder + "\\").c_str());
    // The first choice writes the built-in files out; the second finds the
    // language among them.
    theApp.ChooseLanguage(language, true);
    theApp.ChooseLanguage(language, true);
    if (!m_answering) {
        m_previousHandler = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            messages.push_back(text);
            return IDOK;
        });
        m_answering = true;
    }
    m_frame = new CMainFrame;
    if (!m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
        return false;
    m_hFrame = m_frame->GetSafeHwnd();
    theApp.m_pMainWnd = m_frame;
    theApp.m_bMayBeShown = true;
    theApp.m_bHiddenInTray = false;
    g_pMainFrame = m_frame;
    // As the program's start does once the frame is made.
    m_frame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    m_frame->ShowWindow(SW_SHOWNORMAL);
    m_frame->UpdateWindow();
    return true;
}

void CTestMainFrame::Destroy()
{
    if (m_frame) {
        theApp.RemoveTrayIcon();
        theApp.m_pMainWnd = nullptr;
        g_pMainFrame = nullptr;
        // The frame deletes itself with its window (a test may close it).
        if (::IsWindow(m_hFrame))
            m_frame->DestroyWindow();
        m_frame = nullptr;
        m_hFrame = nullptr;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
    }
    if (m_answering) {
        AfxSetMessageBoxHandler(m_previousHandler);
        m_answering = false;
    }
}
