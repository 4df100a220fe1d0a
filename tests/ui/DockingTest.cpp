// Docking on real windows, driven by the mouse through SendInput: a page
// bar docked on each side of a frame, floated and docked back; the hit
// codes of its edges, caption, buttons and tabs; dragging its inner edge;
// dropping it in the zone under the pointer (and Ctrl keeping it floating),
// where it runs past the bars of the neighbouring sides; a row of two bars
// measured with delayed shows pending and moved by new lengths; pinning it
// away (the shown item's length on the auto-hide bar) so it slides out of
// the auto-hide bar on hover and back when the pointer leaves, in an SDI
// frame and over an MDI frame's client;
// its sizes and place kept in the profile; a frame whose side bar cannot
// be made fails with the framework's resource error.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestWindows.h"
#include "ui/AutoHideBar.h"
#include "ui/AutoHideFrame.h"
#include "ui/AutoHidePageBar.h"
#include "ui/MDIAutoHideFrame.h"

namespace {

const UINT kPaneFirst = 0xE900;
const UINT kBarId = 123;

// Presses at from, moves to `to` in a few steps and releases there. The
// whole gesture is queued before the program reads any of it: the drag
// loops read the input themselves.
void Drag(CPoint from, CPoint to)
{
    // Input beyond the screen is lost on the way: the far end stays on it.
    to.x = std::max<LONG>(0, std::min<LONG>(to.x, ::GetSystemMetrics(SM_CXSCREEN) - 1));
    to.y = std::max<LONG>(0, std::min<LONG>(to.y, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    MoveMouseTo(from);
    PumpPending();
    MouseButton(true);
    for (int step = 1; step <= 4; ++step)
        MoveMouseTo(CPoint(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4));
    MouseButton(false);
    // Once the system has the whole gesture, the program reads it all.
    PumpUntil([&] {
        CPoint at;
        ::GetCursorPos(&at);
        return at == to && !(::GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    });
    PumpUntil([] { return ::GetQueueStatus(QS_INPUT) == 0 && !::GetCapture(); });
    PumpPending();
}

class DockingTest : public ::testing::Test {
protected:
    void SetUp() override { MakeFrame(); }
    void TearDown() override { DestroyFrame(); }

    // A frame of the class made by its run-time class; an MDI frame's pane
    // is its MDI client, an SDI frame gets one of the test's.
    void MakeFrame(bool pageBarOfTheProgram = false, const char* frameClass = "CAutoHideFrame")
    {
        CRuntimeClass* frameType = CRuntimeClass::FromName(frameClass);
        ASSERT_NE(frameType, nullptr) << frameClass;
        CObject* made = frameType->CreateObject();
        m_frame = DYNAMIC_DOWNCAST(CFrameWnd, made);
        m_site = dynamic_cast<CAutoHideSite*>(m_frame);
        ASSERT_NE(m_site, nullptr) << frameClass;
        ASSERT_TRUE(m_frame->Create(nullptr, "docking", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CRect(0, 0, 900, 640)));
        if (!m_frame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
            m_pane = new CWnd;
            ASSERT_TRUE(m_pane->Create(nullptr, "pane", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10),
                                       m_frame, kPaneFirst));
        }
        m_bar = pageBarOfTheProgram ? new CAutoHidePageBar : new CTabbedPaneBar;
        ASSERT_TRUE(m_bar->Create("TabbedPaneBar", m_frame, CSize(160, 260), TRUE, kBarId, WS_CHILD | WS_VISIBLE));
        m_bar->EnableDocking(pageBarOfTheProgram ? CBRS_ALIGN_LEFT : CBRS_ALIGN_ANY);
        m_site->EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(m_frame->DockControlBar(m_bar, AFX_IDW_DOCKBAR_LEFT));
        for (const char* title : {"Edit", "Effects"}) {
            auto* page = new CWnd;
            ASSERT_TRUE(page->Create(nullptr, title, WS_CHILD, CRect(0, 0, 10, 10), m_frame, 0));
            m_bar->AddPage(page, title, 0);
            m_pages.push_back(page);
        }
        m_frame->ShowWindow(SW_SHOW);
        ::SetForegroundWindow(m_frame->m_hWnd);
        m_frame->RecalcLayout();
        PumpPending();
    }
    void DestroyFrame()
    {
        if (m_frame)
            m_frame->DestroyWindow();
        m_frame = nullptr;
        m_site = nullptr;
        delete m_pane;
        m_pane = nullptr;
        delete m_bar;
        m_bar = nullptr;
        for (CWnd* page : m_pages)
            delete page;
        m_pages.clear();
        for (CWnd* made : m_others)
            delete made;
        m_others.clear();
    }

    CRect InFrame(HWND child) const
    {
        CRect rect;
        ::GetWindowRect(child, &rect);
        m_frame->ScreenToClient(&rect);
        return rect;
    }
    CRect InFrame(const CWnd* child) const { return InFrame(child->m_hWnd); }
    CRect Client() const
    {
        CRect client;
        m_frame->GetClientRect(&client);
        return client;
    }
    static CRect Screen(HWND wnd)
    {
        CRect rect;
        ::GetWindowRect(wnd, &rect);
        return rect;
    }
    static CRect Screen(const CWnd* wnd) { return Screen(wnd->m_hWnd); }
    UINT DockedOn() const
    {
        return m_bar->m_pDockBar && !m_bar->IsFloating() ? static_cast<UINT>(m_bar->m_pDockBar->GetDlgCtrlID()) : 0;
    }
    CWnd* MiniFrame() const { return m_bar->IsFloating() ? m_bar->GetParent()->GetParent() : nullptr; }
    LRESULT HitAt(CPoint screen) const
    {
        return m_bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    // A point of the bar given in its window coordinates, on the screen.
    CPoint OnBar(CPoint inWindow) const
    {
        CRect window = Screen(m_bar);
        return CPoint(window.left + inWindow.x, window.top + inWindow.y);
    }
    static void ClickAt(CPoint screen)
    {
        MoveMouseTo(screen);
        PumpPending();
        MouseButton(true);
        MouseButton(false);
    }
    // A second page bar on the frame (120 x 90, one page "Album"), not
    // docked yet; null when it cannot be made.
    CTabbedPaneBar* MakeOtherBar()
    {
        auto* other = new CTabbedPaneBar;
        m_others.push_back(other);
        if (!other->Create("Other", m_frame, CSize(120, 90), TRUE, kBarId + 1, WS_CHILD | WS_VISIBLE))
            return nullptr;
        other->EnableDocking(CBRS_ALIGN_ANY);
        auto* page = new CWnd;
        m_others.push_back(page);
        if (!page->Create(nullptr, "Album", WS_CHILD, CRect(0, 0, 10, 10), m_frame, 0))
            return nullptr;
        other->AddPage(page, "Album", 0);
        return other;
    }
    // Docks bar on m_bar's side, in m_bar's row after it.
    bool DockAfterBar(CControlBar* bar)
    {
        if (!m_bar->m_pDockBar)
            return false;
        const UINT side = static_cast<UINT>(m_bar->m_pDockBar->GetDlgCtrlID());
        const CRect mine = Screen(m_bar);
        const CRect after = m_bar->IsHorzDocked() ? CRect(mine.CenterPoint().x, mine.top, mine.right, mine.bottom)
                                                  : CRect(mine.left, mine.CenterPoint().y, mine.right, mine.bottom);
        if (!m_frame->DockControlBar(bar, side, &after))
            return false;
        m_frame->RecalcLayout();
        PumpPending();
        CDockBar* dock = m_bar->m_pDockBar;
        int first = 0, last = 0;
        dock->GetRowBounds(dock->FindBar(m_bar), first, last);
        const int at = dock->FindBar(bar);
        return bar->m_pDockBar == dock && at >= first && at < last;
    }
    // The docked bar's pin: the bar goes to the auto-hide bar of its side.
    CAutoHideBar* PinAway(DWORD side)
    {
        ClickAt(OnBar(m_bar->GetPinButton().GetRect().CenterPoint()));
        CAutoHideBar* bar = m_site->GetAutoHideBar(side);
        EXPECT_TRUE(PumpUntil([&] { return !m_bar->IsWindowVisible(); }));
        return bar;
    }
    // Points at an item of the auto-hide bar (a second, small move starts
    // the hover) until its page has slid out; FALSE when it never did.
    static bool SlideOut(CAutoHideBar* side, CAutoHideGroup* group, int item, CPoint nudge = CPoint(0, 1))
    {
        side->LayoutItems();
        CRect rect = group->m_items[static_cast<size_t>(item)]->m_rect;
        side->ClientToScreen(&rect);
        MoveMouseTo(rect.CenterPoint());
        MoveMouseTo(CPoint(rect.CenterPoint().x + nudge.x, rect.CenterPoint().y + nudge.y));
        CAutoHidePopup& popup = group->m_wndPopup;
        return PumpUntil([&] { return popup.IsWindowVisible() && !popup.IsSliding(); }, 4000);
    }
    // The pop-out's pin: the page bar comes back to its dock bar.
    void PinBack(CAutoHideBar* side, CAutoHidePopup& popup)
    {
        const CRect popupRect = Screen(&popup);
        const CPoint popupPin(popupRect.right - 30 + 6, popupRect.top + 2 + 6);
        ASSERT_EQ(popup.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(popupPin.x, popupPin.y)),
                  static_cast<LRESULT>(CAutoHidePopup::kHitPin));
        ClickAt(popupPin);
        ASSERT_TRUE(PumpUntil([&] { return m_bar->IsWindowVisible() && side->m_groups.empty(); }));
        PumpUntil([&] { return !side->IsWindowVisible(); }, 500);
    }

    CFrameWnd* m_frame = nullptr;
    CAutoHideSite* m_site = nullptr;
    CWnd* m_pane = nullptr;
    CTabbedPaneBar* m_bar = nullptr;
    std::vector<CWnd*> m_pages;
    // Further bars and pages a test makes on the frame.
    std::vector<CWnd*> m_others;
};

TEST_F(DockingTest, EachSideTakesTheBarAndFloatingAndDockingBackKeepItsSize)
{
    const struct {
        UINT id;
        const char* name;
    } sides[] = {{AFX_IDW_DOCKBAR_TOP, "top"},
                 {AFX_IDW_DOCKBAR_RIGHT, "right"},
                 {AFX_IDW_DOCKBAR_BOTTOM, "bottom"},
                 {AFX_IDW_DOCKBAR_LEFT, "left"}};
    for (const auto& side : sides) {
        ASSERT_TRUE(m_frame->DockControlBar(m_bar, side.id)) << side.name;
        const CRect client = Client();
        const CRect bar = InFrame(m_bar);
        const CRect pane = InFrame(m_pane);
        EXPECT_EQ(DockedOn(), side.id) << side.name;
        switch (side.id) {
        case AFX_IDW_DOCKBAR_TOP:
            EXPECT_EQ(bar, CRect(0, 0, client.right, 260)) << side.name;
            EXPECT_EQ(pane, CRect(0, 260, client.right, client.bottom)) << side.name;
            break;
        case AFX_IDW_DOCKBAR_RIGHT:
            EXPECT_EQ(bar, CRect(client.right - 160, 0, client.right, client.bottom)) << side.name;
            EXPECT_EQ(pane, CRect(0, 0, client.right - 160, client.bottom)) << side.name;
            break;
        case AFX_IDW_DOCKBAR_BOTTOM:
            EXPECT_EQ(bar, CRect(0, client.bottom - 260, client.right, client.bottom)) << side.name;
            EXPECT_EQ(pane, CRect(0, 0, client.right, client.bottom - 260)) << side.name;
            break;
        default:
            EXPECT_EQ(bar, CRect(0, 0, 160, client.bottom)) << side.name;
            EXPECT_EQ(pane, CRect(160, 0, client.right, client.bottom)) << side.name;
            break;
        }
        const CRect docked = bar;

        // A double click floats it in a mini frame the size of its floating
        // size, and the pane takes the room back.
        m_bar->m_pDockContext->ToggleDocking();
        ASSERT_TRUE(m_bar->IsFloating()) << side.name;
        CWnd* mini = MiniFrame();
        ASSERT_NE(mini, nullptr);
        EXPECT_TRUE(mini->IsWindowVisible()) << side.name;
        CRect inside;
        mini->GetClientRect(&inside);
        EXPECT_EQ(inside.Size(), m_bar->GetFloatSize()) << side.name;
        EXPECT_EQ(InFrame(m_pane), client) << side.name;
        EXPECT_EQ(HitAt(OnBar(CPoint(2, 40))), HTCLIENT) << side.name << ": a floating bar has no edges";
        EXPECT_TRUE(m_bar->GetCaptionRect().IsRectEmpty()) << side.name << ": nor a caption";

        // Again: back where it was, as large as it was.
        m_bar->m_pDockContext->ToggleDocking();
        EXPECT_FALSE(m_bar->IsFloating()) << side.name;
        EXPECT_EQ(DockedOn(), side.id) << side.name;
        EXPECT_EQ(InFrame(m_bar), docked) << side.name;
        PumpUntil([&] { return !::IsWindow(mini->m_hWnd); }, 1000);
        EXPECT_FALSE(::IsWindow(mini->m_hWnd)) << side.name << ": the emptied mini frame goes";
    }
}

TEST_F(DockingTest, HitCodesOfTheEdgesCaptionButtonsAndTabs)
{
    const CRect window = Screen(m_bar);
    const CRect caption = m_bar->GetCaptionRect();
    const CRect strip = m_bar->GetTabStripRect();
    const struct {
        const char* where;
        CPoint at;
        LRESULT code;
    } cases[] = {
        {"the edge facing the pane", CPoint(window.right - 2, window.top + 120), HTRIGHT},
        {"the outer side (no edge there)", CPoint(window.left + 1, window.top + 120), HTCLIENT},
        {"the caption", OnBar(CPoint(caption.left + 20, caption.CenterPoint().y)), CTabbedPaneBar::kHitCaption},
        {"the close button", OnBar(m_bar->GetCloseButton().GetRect().CenterPoint()), CTabbedPaneBar::kHitClose},
        {"the pin button", OnBar(m_bar->GetPinButton().GetRect().CenterPoint()), CTabbedPaneBar::kHitPin},
        {"the tab strip", OnBar(strip.CenterPoint()), CTabbedPaneBar::kHitTabStrip},
        {"the page", CPoint(window.left + 60, window.top + 120), HTCLIENT},
    };
    ASSERT_FALSE(caption.IsRectEmpty());
    EXPECT_EQ(m_bar->GetPinButton().GetRect().right, m_bar->GetCloseButton().GetRect().left - 1);
    for (const auto& c : cases)
        EXPECT_EQ(HitAt(c.at), c.code) << c.where;

    // Docked at the top the edge facing the pane is the bottom one.
    ASSERT_TRUE(m_frame->DockControlBar(m_bar, AFX_IDW_DOCKBAR_TOP));
    const CRect top = Screen(m_bar);
    EXPECT_EQ(HitAt(CPoint(top.left + 300, top.bottom - 2)), HTBOTTOM);
    EXPECT_EQ(HitAt(CPoint(top.right - 2, top.top + 100)), HTCLIENT);
}

TEST_F(DockingTest, DraggingTheEdgeResizesTheBarWithinItsLimits)
{
    const CRect window = Screen(m_bar);
    const CPoint edge(window.right - 2, window.top + 150);
    Drag(edge, CPoint(edge.x + 60, edge.y));
    EXPECT_TRUE(PumpUntil([&] { return InFrame(m_bar).Width() == 220; })) << InFrame(m_bar).Width();
    EXPECT_EQ(m_bar->GetVertSize().cx, 220);
    EXPECT_EQ(InFrame(m_pane).left, 220);

    // Past the pane's other side: the pane keeps 2 pixels.
    CRect frame = Client();
    m_frame->ClientToScreen(&frame);
    const CPoint wide(Screen(m_bar).right - 2, edge.y);
    EXPECT_EQ(HitAt(wide), HTRIGHT);
    Drag(wide, CPoint(frame.right - 1, wide.y));
    EXPECT_TRUE(PumpUntil([&] { return InFrame(m_bar).Width() == Client().Width() - 2; })) << InFrame(m_bar).Width();

    // To the frame's left side: no narrower than the bar's minimum.
    const CPoint narrow(Screen(m_bar).right - 2, edge.y);
    Drag(narrow, CPoint(frame.left + 1, narrow.y));
    EXPECT_TRUE(PumpUntil([&] { return InFrame(m_bar).Width() == 60; })) << InFrame(m_bar).Width();
    EXPECT_EQ(InFrame(m_pane).left, 60);
}

TEST_F(DockingTest, MeasuringARowShowsItsBarsShownWithADelayAtOnce)
{
    CTabbedPaneBar* other = MakeOtherBar();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(DockAfterBar(other));

    // A bar shown with a delay waits for the frame's next layout, unless a
    // sizing bar of its row is measured first: then it shows at once. A
    // delayed hide, and any delay in a mini frame, still wait.
    const struct {
        const char* name;
        bool neighbour;  // else the measured bar itself
        bool show;
        bool floating;
        bool visibleNow;
    } cases[] = {
        {"a neighbour's show", true, true, false, true},
        {"its own show", false, true, false, true},
        {"a neighbour's hide", true, false, false, true},
        {"its own show in a mini frame", false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.floating)
            m_frame->FloatControlBar(m_bar, CPoint(300, 200));
        CTabbedPaneBar* delayed = c.neighbour ? other : m_bar;
        if (c.show)
            m_frame->ShowControlBar(delayed, FALSE, FALSE);
        ASSERT_EQ(delayed->IsWindowVisible() != FALSE, !c.show);
        m_frame->ShowControlBar(delayed, c.show, TRUE);
        ASSERT_TRUE(delayed->IsDelayPending());

        m_bar->CalcFixedLayout(FALSE, m_bar->IsHorzDocked());
        EXPECT_EQ(delayed->IsWindowVisible() != FALSE, c.visibleNow);
        EXPECT_EQ(delayed->IsDelayPending() != FALSE, c.visibleNow == !c.show);

        // The frame's layout carries out whatever still waits.
        EXPECT_TRUE(PumpUntil([&] { return (delayed->IsWindowVisible() != FALSE) == c.show; }));
        if (!c.neighbour && !c.floating) {
            PumpPending();
            SaveWindowImage(m_frame->m_hWnd, "docking-row-shown.png");
        }
        m_frame->ShowControlBar(delayed, TRUE, FALSE);
    }
}

TEST_F(DockingTest, ARowsBarsMovedByTheirNeighboursNewLengthGoUpTwoPixelsInTheTopRowAndInColumns)
{
    const struct {
        UINT side;
        int up;  // how far a moved bar goes up beside its move along the row
        const char* shot;
    } cases[] = {
        {AFX_IDW_DOCKBAR_TOP, 2, "docking-row-top.png"},
        {AFX_IDW_DOCKBAR_BOTTOM, 0, nullptr},
        {AFX_IDW_DOCKBAR_LEFT, 2, "docking-row-left.png"},
        {AFX_IDW_DOCKBAR_RIGHT, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        // Each side on a new frame, with the bars at their first sizes.
        DestroyFrame();
        MakeFrame();
        CTabbedPaneBar* other = MakeOtherBar();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(m_frame->DockControlBar(m_bar, c.side));
        ASSERT_TRUE(DockAfterBar(other));
        CDockBar* dock = m_bar->m_pDockBar;
        const BOOL horz = m_bar->IsHorzDocked();
        auto inDock = [&](CWnd* wnd) {
            CRect rect = Screen(wnd);
            dock->ScreenToClient(&rect);
            return rect;
        };
        const CRect before = inDock(other);
        ASSERT_EQ(horz ? before.left : before.top,
                  (horz ? m_bar->GetHorzSize().cx : m_bar->GetVertSize().cy) - 2);

        // The first bar shorter: the dock bar measures the row (without
        // placing anything) and the row's sharing moves the second bar.
        const CSize size = horz ? m_bar->GetHorzSize() : m_bar->GetVertSize();
        m_bar->SetDockedSize(horz, horz ? CSize(size.cx - 60, size.cy) : CSize(size.cx, size.cy - 60));
        dock->CalcFixedLayout(FALSE, horz);
        const int lead = (horz ? m_bar->GetHorzSize().cx : m_bar->GetVertSize().cy) - 2;
        ASSERT_NE(lead, horz ? before.left : before.top);
        const CRect moved = inDock(other);
        if (horz) {
            EXPECT_EQ(moved.left, lead);
            EXPECT_EQ(moved.top, before.top - c.up);
        } else {
            EXPECT_EQ(moved.top, lead - c.up);
            EXPECT_EQ(moved.left, before.left);
        }

        // The frame's layout, asked for by the move, puts it in its place.
        EXPECT_TRUE(PumpUntil([&] { return inDock(other).TopLeft() == (horz ? CPoint(lead, before.top)
                                                                                  : CPoint(before.left, lead)); }))
            << inDock(other).left << "," << inDock(other).top;
        if (c.shot) {
            m_frame->UpdateWindow();
            SaveWindowImage(m_frame->m_hWnd, c.shot);
        }
    }
}

TEST_F(DockingTest, ADropDocksTheBarInTheZoneUnderThePointerAndCtrlKeepsItFloating)
{
    const CRect caption = m_bar->GetCaptionRect();
    const CPoint grip = OnBar(CPoint(caption.left + 30, caption.CenterPoint().y));
    CRect pane = Screen(m_pane);

    // The right zone of the client area: the bar docks on the right.
    Drag(grip, CPoint(pane.right - 6, pane.CenterPoint().y));
    EXPECT_EQ(DockedOn(), static_cast<UINT>(AFX_IDW_DOCKBAR_RIGHT));
    EXPECT_EQ(InFrame(m_bar).right, Client().right);
    EXPECT_EQ(InFrame(m_pane).right, InFrame(m_bar).left);
    SaveWindowImage(m_frame->m_hWnd, "docking-docked-right.png");

    // The middle of the client area is no zone: it floats there.
    const CRect right = m_bar->GetCaptionRect();
    const CPoint grip2 = OnBar(CPoint(right.left + 30, right.CenterPoint().y));
    pane = Screen(m_pane);
    Drag(grip2, pane.CenterPoint());
    ASSERT_TRUE(m_bar->IsFloating());
    EXPECT_TRUE(MiniFrame()->IsWindowVisible());
    EXPECT_TRUE(Screen(MiniFrame()).PtInRect(pane.CenterPoint()));
    EXPECT_EQ(InFrame(m_pane), Client());
    SaveWindowImage(m_frame->m_hWnd, "docking-floating.png");

    // Dragged by its mini frame's caption into the top zone: docked on top.
    const CRect firstMini = Screen(MiniFrame());
    Drag(CPoint(firstMini.left + 30, firstMini.top + 8), CPoint(pane.CenterPoint().x, pane.top + 10));
    EXPECT_EQ(DockedOn(), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));

    // With Ctrl held no zone takes it: a drop there keeps it floating.
    m_bar->m_pDockContext->ToggleDocking();
    ASSERT_TRUE(m_bar->IsFloating());
    CRect mini = Screen(MiniFrame());
    pane = Screen(m_pane);
    const CPoint leftZone(pane.left + 6, pane.CenterPoint().y);
    EXPECT_EQ(m_bar->m_pDockContext->CanDock(leftZone), static_cast<DWORD>(CBRS_ALIGN_LEFT));
    HoldKey(VK_CONTROL, true);
    EXPECT_TRUE(PumpUntil([] { return ::GetKeyState(VK_CONTROL) < 0; }));
    EXPECT_EQ(m_bar->m_pDockContext->CanDock(leftZone), 0u);
    HoldKey(VK_CONTROL, false);
    EXPECT_TRUE(PumpUntil([] { return ::GetKeyState(VK_CONTROL) >= 0; }));
    // Without it, the left zone takes it.
    Drag(CPoint(mini.left + 30, mini.top + 8), CPoint(pane.left + 6, pane.CenterPoint().y));
    EXPECT_EQ(DockedOn(), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
}

TEST_F(DockingTest, ABarDroppedOnASideRunsPastTheBarsOfTheNeighbouringSides)
{
    // A second bar, docked by the program on a side next to the drop's.
    CTabbedPaneBar* other = MakeOtherBar();
    ASSERT_NE(other, nullptr);

    // In this order: each drop has to undo what the one before set up.
    const struct {
        UINT neighbour;
        DWORD drop;
        const char* name;
        const char* shot;
    } cases[] = {
        {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_LEFT, "left past top", "docking-dropped-left.png"},
        {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_RIGHT, "right past bottom", nullptr},
        {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_TOP, "top past left", "docking-dropped-top.png"},
        {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_BOTTOM, "bottom past right", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_frame->DockControlBar(other, c.neighbour));
        m_frame->RecalcLayout();
        PumpPending();
        const CRect pane = Screen(m_pane);
        CPoint zone = pane.CenterPoint();
        switch (c.drop) {
        case CBRS_ALIGN_LEFT: zone.x = pane.left + 6; break;
        case CBRS_ALIGN_RIGHT: zone.x = pane.right - 6; break;
        case CBRS_ALIGN_TOP: zone.y = pane.top + 10; break;
        default: zone.y = pane.bottom - 10; break;
        }
        const CRect caption = m_bar->GetCaptionRect();
        Drag(OnBar(CPoint(caption.left + 30, caption.CenterPoint().y)), zone);
        ASSERT_EQ(DockedOn(), AfxDockBarIdOfSide(c.drop));

        const CRect client = Client();
        const CRect bar = InFrame(m_bar);
        const CRect beside = InFrame(other);
        switch (c.drop) {
        case CBRS_ALIGN_LEFT:
        case CBRS_ALIGN_RIGHT:
            EXPECT_EQ(bar.top, 0);
            EXPECT_EQ(bar.bottom, client.bottom);
            if (c.drop == CBRS_ALIGN_LEFT)
                EXPECT_EQ(beside.left, bar.right);
            else
                EXPECT_EQ(beside.right, bar.left);
            break;
        default:
            EXPECT_EQ(bar.left, 0);
            EXPECT_EQ(bar.right, client.right);
            if (c.drop == CBRS_ALIGN_TOP)
                EXPECT_EQ(beside.top, bar.bottom);
            else
                EXPECT_EQ(beside.bottom, bar.top);
            break;
        }
        if (c.shot)
            SaveWindowImage(m_frame->m_hWnd, c.shot);
    }
}

TEST_F(DockingTest, APinnedBarSlidesOutOnHoverAndHidesWhenThePointerLeaves)
{
    DestroyFrame();
    MakeFrame(true);
    CAutoHideBar* side = PinAway(CBRS_ALIGN_LEFT);
    ASSERT_NE(side, nullptr);
    ASSERT_FALSE(m_bar->IsWindowVisible());
    EXPECT_TRUE(side->IsWindowVisible());
    EXPECT_EQ(InFrame(side), CRect(0, 0, 24, Client().bottom));
    EXPECT_EQ(InFrame(m_pane).left, 24);
    ASSERT_EQ(side->m_groups.size(), 1u);
    CAutoHideGroup* group = side->m_groups[0];
    ASSERT_EQ(group->m_items.size(), 2u);

    // Pointing at the second item slides its page out beside the bar.
    ASSERT_TRUE(SlideOut(side, group, 1));
    CAutoHidePopup& popup = group->m_wndPopup;
    EXPECT_EQ(InFrame(&popup).left, 24);
    EXPECT_EQ(InFrame(&popup).Width(), 160);
    EXPECT_EQ(m_pages[1]->GetParent(), &popup);
    EXPECT_TRUE(m_pages[1]->IsWindowVisible());
    CString title;
    popup.GetWindowText(title);
    EXPECT_EQ(title, "Effects");
    // Inside the pop-out it stays.
    MoveMouseTo(Screen(&popup).CenterPoint());
    PumpUntil([] { return false; }, 900);
    EXPECT_TRUE(popup.IsWindowVisible());
    SaveWindowImage(m_frame->m_hWnd, "docking-slid-out.png");

    // Away from it, it slides back in.
    MoveMouseTo(CPoint(Screen(m_pane).right - 20, Screen(m_pane).bottom - 20));
    EXPECT_TRUE(PumpUntil([&] { return !popup.IsWindowVisible(); }, 3000));

    // Out again, and its pin puts the page bar back in place.
    ASSERT_TRUE(SlideOut(side, group, 1, CPoint(1, 0)));
    PinBack(side, popup);
    EXPECT_FALSE(side->IsWindowVisible());
    EXPECT_EQ(InFrame(m_bar), CRect(0, 0, 160, Client().bottom));
    EXPECT_EQ(m_pages[1]->GetParent(), m_bar);
}

TEST_F(DockingTest, AGroupsShownItemLeavesRoomAfterItsTitleOnBothKindsOfAutoHideBar)
{
    // The title's extent in the auto-hide bars' font, measured here.
    HDC screen = ::GetDC(nullptr);
    HFONT font = ::CreateFontA(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    HGDIOBJ old = ::SelectObject(screen, font);
    SIZE extent = {};
    ::GetTextExtentPoint32A(screen, "Edit", 4, &extent);
    ::SelectObject(screen, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, screen);
    ASSERT_GT(extent.cx, 0);
    const int shown = 45 + extent.cx + 24;

    const COLORREF grey = 0x808080;
    const struct {
        UINT dockBar;
        DWORD side;
        const char* name;
    } sides[] = {{AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, "left"}, {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, "top"}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.name);
        DestroyFrame();
        MakeFrame();
        ASSERT_TRUE(m_frame->DockControlBar(m_bar, side.dockBar));
        PumpPending();
        CAutoHideBar* bar = PinAway(side.side);
        ASSERT_NE(bar, nullptr);
        // Away from the items, so that no hover picks another one.
        MoveMouseTo(CPoint(Screen(m_pane).right - 20, Screen(m_pane).bottom - 20));
        PumpPending();
        ASSERT_EQ(bar->m_groups.size(), 1u);
        const CAutoHideGroup* group = bar->m_groups[0];
        ASSERT_EQ(group->m_items.size(), 2u);
        ASSERT_EQ(group->m_nShown, 0);
        bar->LayoutItems();
        const bool horz = side.side == CBRS_ALIGN_TOP;
        auto length = [&](const CRect& r) { return horz ? r.Width() : r.Height(); };
        const CRect first = group->m_items[0]->m_rect;
        const CRect second = group->m_items[1]->m_rect;
        EXPECT_EQ(length(first), shown);
        EXPECT_EQ(length(second), 21);
        EXPECT_EQ(horz ? second.left : second.top, horz ? first.right : first.bottom);
        EXPECT_EQ(length(group->m_rect), shown + 21);

        // On the screen: the shown item's closing line stands at its new
        // end, and where the title alone would have ended is the face.
        auto pixelAt = [&](int along) {
            const CRect one = horz ? CRect(along, first.CenterPoint().y, along + 1, first.CenterPoint().y + 1)
                                   : CRect(first.CenterPoint().x, along, first.CenterPoint().x + 1, along + 1);
            const std::vector<DWORD> pixels = WindowPixelsOf(bar->m_hWnd, one);
            return pixels.empty() ? DWORD(0xFFFFFFFF) : pixels[0];
        };
        const int start = horz ? first.left : first.top;
        EXPECT_EQ(pixelAt(start + shown - 1), grey);
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(pixelAt(start + 45 + extent.cx - 1),
                  static_cast<DWORD>((GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face)));
        SaveWindowImage(m_frame->m_hWnd, horz ? "docking-auto-hide-top.png" : "docking-auto-hide-left.png");
    }
}

// An MDI child of the tests' own, so that something lies in the MDI client.
HWND MakeMdiChild(HWND client)
{
    const char* className = "VlDockingTestMdiChild";
    WNDCLASSA wc = {};
    if (!::GetClassInfoA(::GetModuleHandleA(nullptr), className, &wc)) {
        wc.lpfnWndProc = ::DefMDIChildProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = className;
        ::RegisterClassA(&wc);
    }
    return ::CreateMDIWindowA(className, "Album", WS_VISIBLE, 0, 0, 500, 400, client, ::GetModuleHandleA(nullptr), 0);
}

TEST_F(DockingTest, AnMdiFrameMadeByRunTimeClassSlidesAPinnedBarOutOverItsMdiClientAndPutsItBack)
{
    DestroyFrame();
    MakeFrame(true, "CMDIAutoHideFrame");
    ASSERT_TRUE(m_frame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)));
    const HWND client = static_cast<CMDIFrameWnd*>(m_frame)->m_hWndMDIClient;
    ASSERT_TRUE(::IsWindow(client));
    char className[32] = {};
    ::GetClassNameA(client, className, static_cast<int>(sizeof(className)));
    EXPECT_EQ(::lstrcmpiA(className, "MDIClient"), 0) << className;
    EXPECT_EQ(::GetParent(client), m_frame->m_hWnd);
    EXPECT_EQ(static_cast<UINT>(::GetDlgCtrlID(client)), kPaneFirst);
    EXPECT_TRUE(::IsWindowVisible(client));
    // The client takes what the docked bar leaves, and is the client area
    // the drop zones lie on.
    EXPECT_EQ(InFrame(client), CRect(160, 0, Client().right, Client().bottom));
    EXPECT_EQ(m_site->GetClientAreaRect(), Screen(client));

    // The frame's messages reach the system's MDI handling: focus given to
    // the frame goes on to the active child.
    const HWND child = MakeMdiChild(client);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(::SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), child);
    ::SetFocus(m_frame->m_hWnd);
    EXPECT_EQ(::GetFocus(), child);

    // Pinned away: the auto-hide bar takes the left side, the client the rest.
    CAutoHideBar* side = PinAway(CBRS_ALIGN_LEFT);
    ASSERT_NE(side, nullptr);
    ASSERT_FALSE(m_bar->IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(side->m_hWnd));
    EXPECT_EQ(InFrame(side), CRect(0, 0, 24, Client().bottom));
    EXPECT_EQ(InFrame(client), CRect(24, 0, Client().right, Client().bottom));
    EXPECT_EQ(m_site->GetClientAreaRect(), Screen(client));
    ASSERT_EQ(side->m_groups.size(), 1u);
    CAutoHideGroup* group = side->m_groups[0];

    // Slid out, the page lies over the client and its child: a point of
    // both finds the page.
    ASSERT_TRUE(SlideOut(side, group, 0));
    CAutoHidePopup& popup = group->m_wndPopup;
    const CRect out = InFrame(&popup);
    EXPECT_EQ(out, CRect(24, 0, 24 + 160, Client().bottom));
    EXPECT_EQ(m_pages[0]->GetParent(), &popup);
    const CPoint over(Screen(&popup).left + 80, Screen(&popup).top + 100);
    ASSERT_TRUE(Screen(child).PtInRect(over));
    ASSERT_TRUE(Screen(client).PtInRect(over));
    EXPECT_EQ(::WindowFromPoint(over), m_pages[0]->m_hWnd);
    SaveWindowImage(m_frame->m_hWnd, "docking-mdi-slid-out.png");

    // Its pin puts the bar back on the left; the client gives the room back.
    PinBack(side, popup);
    EXPECT_FALSE(::IsWindowVisible(side->m_hWnd));
    EXPECT_EQ(InFrame(m_bar), CRect(0, 0, 160, Client().bottom));
    EXPECT_EQ(InFrame(client), CRect(160, 0, Client().right, Client().bottom));
    EXPECT_EQ(m_pages[0]->GetParent(), m_bar);
    EXPECT_TRUE(::IsWindowVisible(child));

    // Floating over the client, the bar docks again when dropped in the
    // client's left zone; the client's middle is no zone.
    m_frame->FloatControlBar(m_bar, Screen(client).CenterPoint());
    ASSERT_TRUE(m_bar->IsFloating());
    EXPECT_EQ(InFrame(client), Client());
    const CRect area = Screen(client);
    const CPoint leftZone(area.left + 6, area.CenterPoint().y);
    EXPECT_EQ(m_bar->m_pDockContext->CanDock(leftZone), static_cast<DWORD>(CBRS_ALIGN_LEFT));
    EXPECT_EQ(m_bar->m_pDockContext->CanDock(CPoint(area.left + 40, area.CenterPoint().y)), 0u);
    const CRect mini = Screen(MiniFrame());
    Drag(CPoint(mini.left + 30, mini.top + 8), leftZone);
    EXPECT_EQ(DockedOn(), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(InFrame(client).left, InFrame(m_bar).right);
}

// Refuses the making of one side's auto-hide bar, as a system out of
// window resources would.
HHOOK g_refuseHook = nullptr;
LRESULT CALLBACK RefuseLeftAutoHideBar(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        if ((create->lpcs->style & WS_CHILD) &&
            reinterpret_cast<UINT_PTR>(create->lpcs->hMenu) == CAutoHideBar::kIdLeft)
            return 1;
    }
    return ::CallNextHookEx(g_refuseHook, code, wParam, lParam);
}

TEST_F(DockingTest, EitherFrameFailsWithAResourceErrorWhenASideBarCannotBeMade)
{
    DestroyFrame();
    for (const char* frameClass : {"CAutoHideFrame", "CMDIAutoHideFrame"}) {
        SCOPED_TRACE(frameClass);
        auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, CRuntimeClass::FromName(frameClass)->CreateObject());
        ASSERT_TRUE(frame->Create(nullptr, "docking", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
        g_refuseHook = ::SetWindowsHookExA(WH_CBT, RefuseLeftAutoHideBar, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(g_refuseHook, nullptr);
        EXPECT_THROW(dynamic_cast<CAutoHideSite*>(frame)->EnableDocking(CBRS_ALIGN_ANY), CResourceException);
        ::UnhookWindowsHookEx(g_refuseHook);
        // The sides made before the refused one go with the frame.
        frame->DestroyWindow();
        PumpPending();
    }
}

TEST_F(DockingTest, TheCloseButtonHidesTheBar)
{
    const CPoint close = OnBar(m_bar->GetCloseButton().GetRect().CenterPoint());
    MoveMouseTo(close);
    PumpPending();
    MouseButton(true);
    MouseButton(false);
    EXPECT_TRUE(PumpUntil([&] { return !m_bar->IsWindowVisible(); }));
    EXPECT_EQ(InFrame(m_pane), Client());
}

TEST_F(DockingTest, DraggingATabOutMakesANewBarAndDroppingItOnACaptionJoinsThatBar)
{
    const CRect tab = m_bar->GetPage(1)->m_rectTab;
    const CPoint from = OnBar(tab.CenterPoint());
    const CRect pane = Screen(m_pane);
    Drag(from, pane.CenterPoint());
    ASSERT_EQ(m_bar->GetPageCount(), 1);
    CWnd* moved = m_pages[1];
    auto* made = DYNAMIC_DOWNCAST(CTabbedPaneBar, moved->GetParent());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, m_bar);
    EXPECT_TRUE(made->IsFloating());
    CString title;
    made->GetWindowText(title);
    EXPECT_EQ(title, "Effects");

    // Its mini frame dropped on the docked bar's caption: the page goes back.
    const CRect mini = Screen(made->GetParent()->GetParent());
    const CRect caption = m_bar->GetCaptionRect();
    Drag(CPoint(mini.left + 30, mini.top + 8), OnBar(CPoint(caption.left + 40, caption.CenterPoint().y)));
    EXPECT_EQ(m_bar->GetPageCount(), 2);
    EXPECT_EQ(moved->GetParent(), m_bar);
    EXPECT_EQ(m_bar->GetActivePage(), 1);
}

TEST_F(DockingTest, SizesAndPlacesAreKeptInTheProfile)
{
    char folder[MAX_PATH];
    ::GetTempPathA(sizeof(folder), folder);
    const std::string profile = std::string(folder) + "vellumar-docking-test.ini";
    ::DeleteFileA(profile.c_str());
    TestApp().UseProfileFile(profile.c_str());

    // Nothing saved yet: the sizes stay as they are.
    const CSize before = m_bar->GetVertSize();
    m_bar->LoadState("DockTest");
    EXPECT_EQ(m_bar->GetVertSize(), before);
    m_frame->LoadBarState("DockTest");
    EXPECT_EQ(DockedOn(), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));

    // A wider bar, floating at a place of its own, with a floating size.
    m_bar->SetDockedSize(FALSE, CSize(230, 260));
    m_frame->FloatControlBar(m_bar, CPoint(300, 200));
    m_bar->CalcDynamicLayout(250, LM_HORZ);
    m_bar->CalcDynamicLayout(310, LM_HORZ | LM_LENGTHY);
    static_cast<CMiniDockFrameWnd*>(MiniFrame())->RecalcLayout();
    const CRect floating = Screen(MiniFrame());
    m_bar->SaveState("DockTest");
    m_frame->SaveBarState("DockTest");

    // The next run: a new frame and bar take them back.
    DestroyFrame();
    MakeFrame();
    m_bar->LoadState("DockTest");
    m_frame->LoadBarState("DockTest");
    EXPECT_EQ(m_bar->GetVertSize().cx, 230);
    EXPECT_EQ(m_bar->GetFloatSize(), CSize(250, 310));
    ASSERT_TRUE(m_bar->IsFloating());
    EXPECT_EQ(Screen(MiniFrame()), floating);
    m_bar->m_pDockContext->ToggleDocking();
    EXPECT_EQ(InFrame(m_bar).Width(), 230);

    // Values below the minimum are raised to it.
    ::WritePrivateProfileStringA("DockTest-PaneBar-123", "sizeVertCX", "5", profile.c_str());
    ::WritePrivateProfileStringA("DockTest-PaneBar-123", "sizeFloatCY", "-40", profile.c_str());
    m_bar->LoadState("DockTest");
    EXPECT_EQ(m_bar->GetVertSize().cx, 60);
    EXPECT_EQ(m_bar->GetFloatSize().cy, 150);
    ::DeleteFileA(profile.c_str());
}

}  // namespace
