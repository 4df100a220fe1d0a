/*
 * Sends message boxes either to an installed handler or to the system box. The AfxMessageBox
 * overloads work out text and owner, then end in AfxShowMessageBox, which makes that choice.
 */
#include "framework/MessageBox.h"

#include <mutex>

#include "framework/CString.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

namespace {

std::mutex g_lock;
AfxMessageBoxHandler& Handler()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static AfxMessageBoxHandler handler;
    return handler;
}

}  // namespace

AfxMessageBoxHandler AfxSetMessageBoxHandler(AfxMessageBoxHandler handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    AfxMessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

int AfxShowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    AfxMessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The handler is copied and then called outside the lock, so it may itself show a box or
        // install another handler without deadlock.
        handler = Handler();
    }
    if (handler)
        return handler(owner, text ? text : "", caption ? caption : "", type);
    return ::MessageBoxA(owner, text, caption, type);
}

int AfxMessageBox(const char* lpszText, UINT nType, UINT)
{
    CWnd* pMain = AfxGetMainWnd();
    // A main window is usually disabled while a modal dialog is up; the active window then owns
    // the box.
    HWND owner = (pMain && pMain->m_hWnd && ::IsWindowEnabled(pMain->m_hWnd)) ? pMain->m_hWnd : ::GetActiveWindow();
    return AfxShowMessageBox(owner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    char text[1024] = {};
    ::LoadStringA(AfxGetResourceHandle(), nIDPrompt, text, static_cast<int>(sizeof(text)));
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
