// Hosting ActiveX controls: the WebBrowser control created in a window
// through the control container, with the sites the program's manager
// makes, and its closing when the control or its parent goes.
#include <gtest/gtest.h>

#include <exdisp.h>

#include "tests/support/TestApp.h"

namespace {

// WebBrowser, the browser control every Windows has (Wine's too).
const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// Both counters are global because the sites are created and deleted by the framework, out of the
// tests' reach. SetUp zeroes them, so each test counts only its own sites, and equal values mean
// that no site has leaked.
int g_sitesMade = 0;
int g_sitesGone = 0;

class CCountingSite : public COleControlSite {
public:
    explicit CCountingSite(COleControlContainer* pCtrlCont) : COleControlSite(pCtrlCont) { ++g_sitesMade; }
    ~CCountingSite() override { ++g_sitesGone; }
};

// Registered in SetUp, this manager makes the framework build a CCountingSite for a hosted
// control, which is how the tests see sites come and go.
class CCountingOccManager : public COccManager {
public:
    COleControlSite* CreateSite(COleControlContainer* pCtrlCont) override { return new CCountingSite(pCtrlCont); }
};

class ControlContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OLE has to be running before a control can be created, and the manager is registered
        // before any test calls CreateControl.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        AfxEnableControlContainer(&m_manager);
        g_sitesMade = g_sitesGone = 0;
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                      300, nullptr, nullptr));
    }
    void TearDown() override
    {
        // A test may have destroyed the parent already, which leaves m_hWnd null. Otherwise the
        // window goes first, so that controls still hosted in it close while OLE is initialized.
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        // The manager is a member of the fixture, so the framework must drop its pointer before
        // the fixture is deleted.
        AfxEnableControlContainer(nullptr);
        OleUninitialize();
    }
    CCountingOccManager m_manager;
    CWnd m_parent;
};

TEST_F(ControlContainer, TheWebBrowserIsHostedAsAChildWithTheCallersIdAndSite)
{
    CWnd browser;
    const RECT rect = {10, 20, 310, 220};
    ASSERT_TRUE(browser.CreateControl(kClsidWebBrowser, nullptr, WS_CHILD | WS_VISIBLE, rect, &m_parent, 4321));
    EXPECT_EQ(g_sitesMade, 1);  // the program's manager made the site
    ASSERT_NE(browser.m_hWnd, nullptr);
    EXPECT_EQ(GetParent(browser.m_hWnd), m_parent.m_hWnd);
    EXPECT_EQ(GetDlgCtrlID(browser.m_hWnd), 4321);
    EXPECT_EQ(CWnd::FromHandlePermanent(browser.m_hWnd), &browser);
    RECT placed = {};
    GetWindowRect(browser.m_hWnd, &placed);
    // A RECT is laid out as two POINTs, hence the count of 2. The screen coordinates become client
    // coordinates of the parent, where the requested corner (10, 20) can be compared directly.
    MapWindowPoints(nullptr, m_parent.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);

    // The control's object is the browser, and it knows our site.
    IWebBrowser2* web = nullptr;
    ASSERT_NE(browser.GetControlUnknown(), nullptr);
    ASSERT_TRUE(SUCCEEDED(browser.GetControlUnknown()->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&web))));
    IOleObject* object = nullptr;
    ASSERT_TRUE(SUCCEEDED(web->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object))));
    IOleClientSite* site = nullptr;
    ASSERT_TRUE(SUCCEEDED(object->GetClientSite(&site)));
    // The cast picks the IOleClientSite base within the site object, so the same interface address
    // is compared on both sides.
    EXPECT_EQ(static_cast<IOleClientSite*>(browser.m_pCtrlSite), site);
    site->Release();
    object->Release();
    web->Release();

    // Destroying the control closes it and its site goes.
    browser.DestroyWindow();
    EXPECT_EQ(browser.m_hWnd, nullptr);
    EXPECT_EQ(browser.m_pCtrlSite, nullptr);
    EXPECT_EQ(g_sitesGone, 1);
}

TEST_F(ControlContainer, DestroyingTheParentClosesEveryControlItHosts)
{
    // The CWnd objects are locals that outlive the parent's window, so their cleared members can
    // still be read after it is destroyed.
    CWnd first, second;
    const RECT rect = {0, 0, 100, 100};
    ASSERT_TRUE(first.CreateControl(kClsidWebBrowser, nullptr, WS_CHILD | WS_VISIBLE, rect, &m_parent, 1));
    ASSERT_TRUE(second.CreateControl(kClsidWebBrowser, nullptr, WS_CHILD | WS_VISIBLE, rect, &m_parent, 2));
    ASSERT_NE(m_parent.m_pCtrlCont, nullptr);
    EXPECT_EQ(m_parent.m_pCtrlCont->GetSiteCount(), 2);
    m_parent.DestroyWindow();
    EXPECT_EQ(g_sitesGone, 2);
    EXPECT_EQ(first.m_hWnd, nullptr);
    EXPECT_EQ(second.m_hWnd, nullptr);
    EXPECT_EQ(first.m_pCtrlSite, nullptr);
}

TEST_F(ControlContainer, AControlThatCannotBeMadeLeavesNothingBehind)
{
    const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    CWnd control;
    const RECT rect = {0, 0, 100, 100};
    EXPECT_FALSE(control.CreateControl(unknown, nullptr, WS_CHILD | WS_VISIBLE, rect, &m_parent, 1));
    EXPECT_EQ(control.m_hWnd, nullptr);
    EXPECT_EQ(control.m_pCtrlSite, nullptr);
    // Comparing the counters accepts a failure before a site was made (0 and 0) as well as one
    // after it (1 and 1).
    EXPECT_EQ(g_sitesMade, g_sitesGone);
    EXPECT_EQ(m_parent.m_pCtrlCont->GetSiteCount(), 0);
}

}  // namespace
