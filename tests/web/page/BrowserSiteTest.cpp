// The program's control-site manager: the WebBrowser control gets the
// browser site, whose host interfaces shape the browser (no border, no
// context menu, the page callback as window.external, blocked keys).
#include <gtest/gtest.h>

#include <exdisp.h>
#include <mshtmhst.h>

#include "web/page/BrowserOccManager.h"
#include "tests/support/TestApp.h"
#include "web/page/BrowserControlSite.h"

namespace {

const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// A stand-in external object: only its identity matters here.
class CExternal : public IDispatch {
public:
    // Both supported interfaces give the same pointer, so the test can compare addresses to tell
    // whether it got this object back.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Release only counts and never deletes, since the object lives on the test's stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    ULONG refs = 1;
};

TEST(BrowserSite, TheBrowserSitsInTheProgramsSiteWithItsHostInterfaces)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    CExternal external;
    CBrowserOccManager manager(&external);
    // The manager has to be installed before CreateControl, which is when the control's site is
    // created.
    AfxEnableControlContainer(&manager);
    {
        // The inner scope makes both window objects go away while the manager and OLE are still
        // there for them.
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                    300, nullptr, nullptr));
        CWnd browser;
        const RECT rect = {0, 0, 300, 200};
        ASSERT_TRUE(browser.CreateControl(kClsidWebBrowser, nullptr, WS_CHILD | WS_VISIBLE, rect, &parent, 1));
        // The cast succeeds only if the site came from the installed manager and not from the
        // framework's default.
        ASSERT_NE(dynamic_cast<CBrowserControlSite*>(browser.m_pCtrlSite), nullptr);

        // What the browser asks of its client site.
        IOleClientSite* site = browser.m_pCtrlSite;
        IDocHostUIHandler* handler = nullptr;
        ASSERT_TRUE(SUCCEEDED(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler))));
        DOCHOSTUIINFO info = {};
        info.cbSize = sizeof(info);
        EXPECT_EQ(handler->GetHostInfo(&info), S_OK);
        // The comparison is for equality, so an additional host flag fails the test as well.
        EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER));
        EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
        POINT at = {5, 5};
        // S_OK tells the browser that the host has dealt with the menu, so the browser doesn't
        // show its own.
        EXPECT_EQ(handler->ShowContextMenu(0, &at, nullptr, nullptr), S_OK);  // shown: nothing
        IDispatch* got = nullptr;
        // GetExternal has to hand over a counted reference. The count rises by one, and the
        // Release below gives that reference back.
        const ULONG before = external.refs;
        EXPECT_EQ(handler->GetExternal(&got), S_OK);
        EXPECT_EQ(got, &external);
        EXPECT_EQ(external.refs, before + 1);
        got->Release();
        // Its interfaces lead back to the same site.
        IOleCommandTarget* target = nullptr;
        // The chain runs from the UI handler to the command target and back to the client site.
        // Arriving at the same pointer shows that all three belong to one object. Each successful
        // query adds a reference, released below.
        ASSERT_TRUE(SUCCEEDED(handler->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target))));
        EXPECT_EQ(target->Exec(nullptr, 0, 0, nullptr, nullptr), S_OK);
        IOleClientSite* back = nullptr;
        ASSERT_TRUE(SUCCEEDED(target->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&back))));
        EXPECT_EQ(back, site);
        back->Release();
        target->Release();
        handler->Release();
        // Destroying the parent takes the browser's window with it, before the two CWnd objects
        // leave the scope.
        parent.DestroyWindow();
    }
    // Teardown mirrors the setup: the manager is removed before it is destroyed with the stack,
    // and OLE is closed last.
    AfxEnableControlContainer(nullptr);
    OleUninitialize();
}

TEST(BrowserSite, KeyFilterSwallowsReloadOpenPrintNewWindowAndEscapeOnly)
{
    // The Ctrl state is passed separately because the message doesn't carry it. The table pairs
    // near misses with the blocked keys: O passes without Ctrl, F5 passes on key-up, and a WM_CHAR
    // passes even with Ctrl.
    struct Case {
        UINT message;
        WPARAM key;
        bool ctrl;
        bool blocked;
    } cases[] = {
        {WM_KEYDOWN, VK_F5, false, true},   {WM_KEYDOWN, VK_ESCAPE, false, true},
        {WM_KEYDOWN, 'O', true, true},      {WM_KEYDOWN, 'P', true, true},
        {WM_KEYDOWN, 'N', true, true},      {WM_KEYDOWN, 'C', true, false},
        {WM_KEYDOWN, 'O', false, false},    {WM_KEYDOWN, VK_RETURN, false, false},
        {WM_KEYUP, VK_F5, false, false},    {WM_CHAR, 'n', true, false},
    };
    for (const Case& c : cases) {
        MSG msg = {};
        msg.message = c.message;
        msg.wParam = c.key;
        EXPECT_EQ(CBrowserControlSite::IsBlockedKey(msg, c.ctrl), c.blocked) << c.message << " " << c.key;
    }
}

}  // namespace
