// The handle map and subclassing: permanent and temporary objects, windows
// made elsewhere routed through the framework, PreSubclassWindow, the
// PreTranslateMessage walk, and PostNcDestroy.
#include <gtest/gtest.h>

#include <process.h>

#include "tests/support/TestApp.h"

namespace {

class CWatchedEdit : public CEdit {
public:
    std::vector<std::string> log;
    bool swallowKeys = false;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            log.push_back("edit pretranslate");
        return swallowKeys && pMsg->message == WM_KEYDOWN;
    }

protected:
    void PreSubclassWindow() override
    {
        // The window exists but our procedure is not in place yet.
        log.push_back(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc)
                          ? "presubclass after"
                          : "presubclass before");
    }
    afx_msg void OnChar(UINT nChar, UINT, UINT)
    {
        log.push_back(std::string("char ") + static_cast<char>(nChar));
        Default();  // the edit control's own procedure still types it
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWatchedEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

class CWalkWnd : public CWnd {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && log)
            log->push_back(name + " pretranslate");
        return FALSE;
    }
};

TEST(HandleMap, TemporaryObjectsForForeignWindowsLiveUntilIdle)
{
    HWND raw = ::CreateWindowExA(0, "STATIC", "raw", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(raw));
    CWnd* temp = CWnd::FromHandle(raw);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(raw, temp->m_hWnd);
    EXPECT_EQ(temp, CWnd::FromHandle(raw));  // the same object until idle
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));

    // Idle time frees the temporaries and leaves the window alone.
    TestApp().OnIdle(1);
    EXPECT_TRUE(::IsWindow(raw));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(raw));

    // A permanent object takes precedence once attached.
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(raw));
    EXPECT_EQ(&wnd, CWnd::FromHandle(raw));
    EXPECT_FALSE(CWnd().Attach(nullptr));
    EXPECT_EQ(raw, wnd.Detach());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(raw));
    ::DestroyWindow(raw);
}

TEST(HandleMap, SubclassedControlRunsThroughTheMapAndKeepsItsOwnBehaviour)
{
    HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(10)), nullptr, nullptr);
    WNDPROC original = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(edit, GWLP_WNDPROC));

    CWatchedEdit watched;
    CWnd parentWnd;
    ASSERT_TRUE(parentWnd.Attach(parent));
    ASSERT_TRUE(watched.SubclassDlgItem(10, &parentWnd));
    EXPECT_EQ((std::vector<std::string>{"presubclass before"}), watched.log);
    // A window already subclassed cannot be taken twice.
    CEdit second;
    EXPECT_FALSE(second.SubclassWindow(edit));

    watched.log.clear();
    watched.SendMessage(WM_CHAR, 'a', 1);
    watched.SendMessage(WM_CHAR, 'b', 1);
    CString text;
    watched.GetWindowText(text);
    EXPECT_STREQ("ab", text);
    EXPECT_EQ((std::vector<std::string>{"char a", "char b"}), watched.log);

    // Unsubclassing puts the control's own procedure back.
    EXPECT_EQ(edit, watched.UnsubclassWindow());
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(original), ::GetWindowLongPtrA(edit, GWLP_WNDPROC));
    watched.log.clear();
    ::SendMessageA(edit, WM_CHAR, 'c', 1);
    EXPECT_TRUE(watched.log.empty());
    parentWnd.Detach();
    ::DestroyWindow(parent);
}

TEST(HandleMap, PreTranslateWalksFromTheFocusWindowUpToTheTopLevel)
{
    std::vector<std::string> log;
    CWalkWnd top;
    top.log = &log;
    top.name = "top";
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    CWalkWnd middle;
    middle.log = &log;
    middle.name = "middle";
    ASSERT_TRUE(middle.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 200, 100), &top, 1));
    CWatchedEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &middle, 2));

    MSG msg = {};
    msg.hwnd = edit.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F5;
    edit.log.clear();
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
    EXPECT_EQ((std::vector<std::string>{"edit pretranslate"}), edit.log);
    EXPECT_EQ((std::vector<std::string>{"middle pretranslate", "top pretranslate"}), log);

    // A window that takes the message stops the walk.
    log.clear();
    edit.swallowKeys = true;
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
    EXPECT_TRUE(log.empty());

    // The walk stops at the window it is told to.
    edit.swallowKeys = false;
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(middle.m_hWnd, &msg));
    EXPECT_EQ((std::vector<std::string>{"middle pretranslate"}), log);
    top.DestroyWindow();
}

class CSelfDeletingWnd : public CWnd {
public:
    static std::vector<std::string> events;
    ~CSelfDeletingWnd() override { events.push_back("deleted"); }

protected:
    afx_msg void OnDestroy()
    {
        events.push_back("destroy");
        CWnd::OnDestroy();
    }
    void PostNcDestroy() override
    {
        // Detached by now: nothing maps the dead handle to this object.
        events.push_back(m_hWnd == nullptr ? "post detached" : "post attached");
        delete this;
    }
    DECLARE_MESSAGE_MAP()
};
std::vector<std::string> CSelfDeletingWnd::events;

BEGIN_MESSAGE_MAP(CSelfDeletingWnd, CWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(HandleMap, PostNcDestroyRunsLastAndMayDeleteTheObject)
{
    CSelfDeletingWnd::events.clear();
    auto* wnd = new CSelfDeletingWnd;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "short-lived", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND hWnd = wnd->m_hWnd;
    // Destroyed from outside the framework, as the system might.
    ::DestroyWindow(hWnd);
    EXPECT_EQ((std::vector<std::string>{"destroy", "post detached", "deleted"}), CSelfDeletingWnd::events);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(HandleMap, AStackWindowLeavingScopeIsDestroyedFirst)
{
    HWND hWnd = nullptr;
    {
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "scoped", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        hWnd = wnd.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

// Worker threads reach the framework too (a message box from a download
// thread looks for the main window through the thread's own state). The
// state each of them made goes when it ends, and freeing it must leave the
// process's heaps whole: a fault there surfaces much later, elsewhere.
TEST(HandleMap, AWorkerThreadsStateGoesWithItAndLeavesTheHeapsWhole)
{
    HWND raw = ::CreateWindowExA(0, "STATIC", "raw", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, raw);
    struct Work {
        HWND window;
        CWnd* temp;
        CWnd* mainWnd;
    };
    auto proc = [](void* param) -> unsigned {
        Work* work = static_cast<Work*>(param);
        work->mainWnd = AfxGetMainWnd();
        work->temp = CWnd::FromHandle(work->window);
        return 0;
    };
    for (int i = 0; i < 40; ++i) {
        Work work = {raw, nullptr, nullptr};
        HANDLE thread = reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, 0, static_cast<unsigned(__stdcall*)(void*)>(proc), &work, 0, nullptr));
        ASSERT_NE(nullptr, thread);
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 30000));
        ::CloseHandle(thread);
        // The worker had a state of its own: no main window, its own
        // temporary object for the window.
        EXPECT_EQ(nullptr, work.mainWnd);
        ASSERT_NE(nullptr, work.temp);
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(raw));
    }
    HANDLE heaps[64];
    const DWORD count = ::GetProcessHeaps(64, heaps);
    ASSERT_GT(count, 0u);
    for (DWORD i = 0; i < count && i < 64; ++i)
        EXPECT_TRUE(::HeapValidate(heaps[i], 0, nullptr)) << "heap " << i;
    ::DestroyWindow(raw);
}

}  // namespace
