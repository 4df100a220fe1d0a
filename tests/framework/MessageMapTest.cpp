// Message maps: window messages reach typed handlers with their arguments
// unpacked, derived maps come before base maps, unmapped messages get the
// default processing, and notifications are reflected to the controls.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/TestApp.h"

namespace {

// The system hands out this number at run time, so the map entry needs ON_REGISTERED_MESSAGE where
// a fixed message takes ON_MESSAGE.
const UINT kPingMessage = ::RegisterWindowMessageA("VellumarFrameworkTest-Ping");

// Supplies a size and a timer entry. The derived class replaces only the timer one, so the prefix
// in the log tells which map answered.
class CBaseWnd : public CWnd {
public:
    std::vector<std::string> log;

    BOOL CreateHidden()
    {
        // Without WS_VISIBLE the window stays hidden; the tests send their messages to it
        // directly.
        return CreateEx(0, nullptr, "base", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr);
    }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        log.push_back("base size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { log.push_back("base timer " + std::to_string(nIDEvent)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    int createCalls = 0;
    CPoint lastClick;
    UINT lastFlags = 0;
    LRESULT pingResult = 0;
    WPARAM userW = 0;
    LPARAM userL = 0;
    UINT hotKey[3] = {};

protected:
    // Goes on to the base handler and returns its result, since -1 from here would refuse the
    // window.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        ++createCalls;
        return CBaseWnd::OnCreate(lpcs);
    }
    // Overrides the base map's timer entry.
    afx_msg void OnTimer(UINT_PTR nIDEvent) { log.push_back("derived timer " + std::to_string(nIDEvent)); }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        lastFlags = nFlags;
        lastClick = point;
    }
    // WM_HOTKEY carries the modifiers in the low word of LPARAM and the key in the high word; they
    // arrive here as nKey1 and nKey2.
    afx_msg void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2)
    {
        hotKey[0] = nHotKeyId;
        hotKey[1] = nKey1;
        hotKey[2] = nKey2;
    }
    // The added 1000 shows that the result comes from this handler: 42 gives 1042.
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam + 1000); }
    afx_msg LRESULT OnUser(WPARAM wParam, LPARAM lParam)
    {
        userW = wParam;
        userL = lParam;
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};

// No size entry here: WM_SIZE finds nothing in this map and goes on to CBaseWnd's.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_HOTKEY()
    ON_REGISTERED_MESSAGE(kPingMessage, &CDerivedWnd::OnPing)
    ON_MESSAGE(WM_USER + 100, &CDerivedWnd::OnUser)
END_MESSAGE_MAP()

TEST(MessageMap, WindowMessagesReachTypedHandlersThroughTheClassChain)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    EXPECT_EQ(1, wnd.createCalls);

    // Coordinates are signed 16-bit values: a click left of the client area
    // must arrive negative, not as 65531.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-5, 300));
    EXPECT_EQ(-5, wnd.lastClick.x);
    EXPECT_EQ(300, wnd.lastClick.y);
    EXPECT_EQ(static_cast<UINT>(MK_LBUTTON | MK_SHIFT), wnd.lastFlags);

    // Creating the window can log sizes of its own, so the log starts afresh.
    wnd.log.clear();
    wnd.SendMessage(WM_TIMER, 100);
    wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
    EXPECT_EQ((std::vector<std::string>{"derived timer 100", "base size 320x240"}), wnd.log);

    wnd.SendMessage(WM_HOTKEY, 3, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'W'));
    EXPECT_EQ(3u, wnd.hotKey[0]);
    EXPECT_EQ(static_cast<UINT>(MOD_CONTROL | MOD_ALT), wnd.hotKey[1]);
    EXPECT_EQ(static_cast<UINT>('W'), wnd.hotKey[2]);

    // A registered message is matched by the number it got at run time.
    EXPECT_EQ(1042, wnd.SendMessage(kPingMessage, 42));
    // LPARAM keeps all 64 bits on x64.
    const LPARAM wide = static_cast<LPARAM>(0x1234567890LL);
    // 0x1234567890 needs 37 bits. Cut to 32 it would arrive as 0x34567890 and fail the comparison
    // below.
    EXPECT_EQ(7, wnd.SendMessage(WM_USER + 100, 5, wide));
    EXPECT_EQ(5u, wnd.userW);
    EXPECT_EQ(wide, wnd.userL);

    // Unmapped messages get the default processing.
    wnd.SetWindowText("caption text");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ("caption text", text);

    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(nullptr, wnd.m_hWnd);
}

class CRefusingWnd : public CWnd {
public:
    // Static because the count is read after the object has deleted itself.
    static int destroyed;
    ~CRefusingWnd() override { ++destroyed; }

protected:
    // -1 from WM_CREATE makes the system destroy the window and the creation call fail.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    // The last call the window makes on its object. Deleting here requires an object made with new
    // and no use of it afterwards.
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};
int CRefusingWnd::destroyed = 0;

BEGIN_MESSAGE_MAP(CRefusingWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(MessageMap, CreateFailsAndTheObjectIsGoneWhenOnCreateRefuses)
{
    CRefusingWnd::destroyed = 0;
    // No delete in this test: the failed CreateEx already frees the object, and wnd must not be
    // touched after it.
    CRefusingWnd* wnd = new CRefusingWnd;
    EXPECT_FALSE(wnd->CreateEx(0, nullptr, "refuses", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // PostNcDestroy ran on WM_NCDESTROY and deleted the object.
    EXPECT_EQ(1, CRefusingWnd::destroyed);
}

// Handlers that let an exception out: the window procedure must not let it
// unwind through the system's code, or the program ends without a word.
class CThrowingWnd : public CWnd {
public:
    bool throwOnCreate = false;
    int paints = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // An int, not a std::exception, so catching only the standard type would miss it. OnTimer
        // throws a std::runtime_error to cover the other kind.
        if (throwOnCreate)
            throw 7;
        return CWnd::OnCreate(lpcs);
    }
    afx_msg void OnTimer(UINT_PTR) { throw std::runtime_error("timer"); }
    afx_msg void OnPaint()
    {
        // Counted before the throw, so every attempt shows. Nothing here validates the window, and
        // without help from the framework WM_PAINT would keep coming.
        ++paints;
        throw 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(MessageMap, AnExceptionFromAHandlerIsReportedAndTheWindowGoesOn)
{
    // Takes the place of the handler that fails on unexpected boxes. Its list grows by one with
    // each exception: timer, paint, create.
    ScopedMessageBoxAnswer answer(IDOK);
    CThrowingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "throws", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(0, wnd.SendMessage(WM_TIMER, 1));
    ASSERT_EQ(1u, answer.texts.size()) << "the user is told";
    EXPECT_TRUE(IsWindow(wnd.m_hWnd));

    // A paint that fails validates the window: no endless repaint loop.
    wnd.ShowWindow(SW_SHOWNA);
    // UpdateWindow sends the first WM_PAINT at once; the pump after it would deliver any repeat,
    // which paints would then count as a second.
    wnd.UpdateWindow();
    PumpPending();
    EXPECT_EQ(1, wnd.paints);
    RECT dirty;
    EXPECT_FALSE(GetUpdateRect(wnd.m_hWnd, &dirty, FALSE));
    EXPECT_EQ(2u, answer.texts.size());
    wnd.DestroyWindow();

    // A failure while the window is made means it is not made.
    CThrowingWnd refused;
    refused.throwOnCreate = true;
    EXPECT_FALSE(refused.CreateEx(0, nullptr, "refused", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(nullptr, refused.m_hWnd);
    EXPECT_EQ(3u, answer.texts.size());
}

// A control that handles some notifications itself (reflection).
class CReflectingButton : public CButton {
public:
    int reflectedClicks = 0;
    // OnReflectedDoubleClick returns the opposite of this: TRUE means the button handled the
    // notification and the parent is not asked.
    bool letParentSeeDoubleClicks = true;
    int reflectedDoubleClicks = 0;
    CBrush brush{RGB(1, 2, 3)};

protected:
    // This form has no return value, so the click counts as handled and never reaches the parent's
    // own entry for 102.
    afx_msg void OnReflectedClick() { ++reflectedClicks; }
    afx_msg BOOL OnReflectedDoubleClick()
    {
        ++reflectedDoubleClicks;
        return !letParentSeeDoubleClicks;
    }
    // The brush is a member, so the handle returned stays valid after the call.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) { return brush; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CReflectingButton::OnReflectedClick)
    ON_CONTROL_REFLECT_EX(BN_DOUBLECLICKED, &CReflectingButton::OnReflectedDoubleClick)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CParentWnd : public CWnd {
public:
    std::vector<std::string> log;
    LRESULT notifyResult = 0;

protected:
    afx_msg void OnButton1() { log.push_back("parent clicked 1"); }
    // Has an entry for the reflecting button's id, so a click that slipped through would show in
    // the log.
    afx_msg void OnButton2() { log.push_back("parent clicked 2"); }
    afx_msg void OnDouble2() { log.push_back("parent double 2"); }
    afx_msg void OnAnyButton(UINT id) { log.push_back("range " + std::to_string(id)); }
    // Writes the result the sender gets back: SendMessage returns 77 for this notification.
    afx_msg void OnListNotify(NMHDR* pNMHDR, LRESULT* pResult)
    {
        log.push_back("notify " + std::to_string(pNMHDR->idFrom));
        *pResult = 77;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_BN_CLICKED(101, &CParentWnd::OnButton1)
    ON_BN_CLICKED(102, &CParentWnd::OnButton2)
    ON_BN_DOUBLECLICKED(102, &CParentWnd::OnDouble2)
    ON_CONTROL_RANGE(BN_CLICKED, 103, 105, &CParentWnd::OnAnyButton)
    ON_NOTIFY(NM_CLICK, 200, &CParentWnd::OnListNotify)
END_MESSAGE_MAP()

TEST(MessageMap, ControlNotificationsAreReflectedBeforeTheParentSeesThem)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    CButton plain;
    ASSERT_TRUE(plain.Create("plain", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &parent, 101));
    CReflectingButton reflecting;
    ASSERT_TRUE(reflecting.Create("own", WS_VISIBLE | BS_PUSHBUTTON | BS_NOTIFY, CRect(0, 30, 50, 50), &parent, 102));
    CButton ranged;
    // Id 104 lies inside the range entry of 103 to 105.
    ASSERT_TRUE(ranged.Create("ranged", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 60, 50, 80), &parent, 104));

    // A real click of the plain button reaches the parent's map.
    plain.SendMessage(BM_CLICK);
    ranged.SendMessage(BM_CLICK);
    EXPECT_EQ((std::vector<std::string>{"parent clicked 1", "range 104"}), parent.log);

    // The reflecting button takes its click; the parent never hears of it.
    parent.log.clear();
    // Built by hand as a button would send it: id in the low word, code in the high word, control
    // window in LPARAM.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), reinterpret_cast<LPARAM>(reflecting.m_hWnd));
    EXPECT_EQ(1, reflecting.reflectedClicks);
    EXPECT_TRUE(parent.log.empty());

    // The _EX form decides: FALSE lets the parent handle it too.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(102, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(reflecting.m_hWnd));
    // The first double click, with the flag still true, is passed on; the second stays with the
    // button. Hence two reflected and one in the parent's log.
    reflecting.letParentSeeDoubleClicks = false;
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(102, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(reflecting.m_hWnd));
    EXPECT_EQ(2, reflecting.reflectedDoubleClicks);
    EXPECT_EQ((std::vector<std::string>{"parent double 2"}), parent.log);

    // WM_CTLCOLORBTN about the reflecting button answers with its brush.
    HDC dc = ::GetDC(parent.m_hWnd);
    LRESULT brush = parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(reflecting.m_hWnd));
    ::ReleaseDC(parent.m_hWnd, dc);
    EXPECT_EQ(reinterpret_cast<LRESULT>(static_cast<HBRUSH>(reflecting.brush)), brush);

    // WM_NOTIFY by control id, with the handler's result returned.
    NMHDR hdr = {};
    // With no sending window there is no control to reflect to, so the parent's map is searched by
    // id.
    hdr.hwndFrom = nullptr;
    hdr.idFrom = 200;
    hdr.code = NM_CLICK;
    parent.log.clear();
    EXPECT_EQ(77, parent.SendMessage(WM_NOTIFY, 200, reinterpret_cast<LPARAM>(&hdr)));
    // 201 has no entry, so the default processing answers 0 and the log stays as it was.
    hdr.idFrom = 201;
    EXPECT_EQ(0, parent.SendMessage(WM_NOTIFY, 201, reinterpret_cast<LPARAM>(&hdr)));
    EXPECT_EQ((std::vector<std::string>{"notify 200"}), parent.log);

    parent.DestroyWindow();
    // Destroying the parent destroyed the children and detached them.
    EXPECT_EQ(nullptr, plain.m_hWnd);
    EXPECT_EQ(nullptr, reflecting.m_hWnd);
}

class CNotifyReflectList : public CListCtrl {
public:
    int reflected = 0;

protected:
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
    {
        ++reflected;
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyReflectList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CNotifyReflectList::OnItemChanged)
END_MESSAGE_MAP()

class CListParent : public CWnd {
public:
    // Has to stay 0: the parent does have an entry for id 300, but the list takes the notification
    // first.
    int parentSaw = 0;

protected:
    afx_msg void OnItemChanged(NMHDR*, LRESULT*) { ++parentSaw; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListParent, CWnd)
    ON_NOTIFY(LVN_ITEMCHANGED, 300, &CListParent::OnItemChanged)
END_MESSAGE_MAP()

TEST(MessageMap, ListControlNotificationIsReflectedToTheListObject)
{
    CListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    CNotifyReflectList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent, 300));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    ASSERT_EQ(0, list.InsertItem(0, "first"));
    // Inserting the item may already have sent LVN_ITEMCHANGED, so only the increase counts.
    int before = list.reflected;
    // Selecting an item makes the real control send LVN_ITEMCHANGED.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_GT(list.reflected, before);
    EXPECT_EQ(0, parent.parentSaw);
    EXPECT_STREQ("first", list.GetItemText(0, 0));
    parent.DestroyWindow();
}

TEST(RuntimeClass, DynamicCreationAndKindOf)
{
    // Made from the class record alone, with no constructor named here. The caller owns the result
    // and deletes it below.
    CObject* object = RUNTIME_CLASS(CFrameWnd)->CreateObject();
    ASSERT_NE(nullptr, object);
    // IsKindOf accepts the class itself and its bases: CFrameWnd comes from CWnd and that from
    // CCmdTarget, while CView is on another branch.
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(object->IsKindOf(RUNTIME_CLASS(CView)));
    EXPECT_STREQ("CFrameWnd", object->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(RUNTIME_CLASS(CFrameWnd), CRuntimeClass::FromName("CFrameWnd"));
    delete object;
    // Abstract or merely dynamic classes cannot be made.
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CView)->CreateObject());
    // An unknown name gives null, not a failure.
    EXPECT_EQ(nullptr, CRuntimeClass::FromName("CNoSuchClass"));
}

}  // namespace
