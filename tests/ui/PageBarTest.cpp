// The photo editor's page bar docked in an auto-hide frame, on real
// windows: the room it takes beside the frame's pane, its pages made by
// run-time class, the tab strip that the second page brings, switching
// pages (also by a click on a tab), hiding and showing the bar, and the
// page drawn anew where the strip was when the bar grows.
#include <gtest/gtest.h>

#include <windows.h>

#include "edit/EidtPhoto.h"
#include "edit/EidtPhotoColor.h"
#include "edit/EidtPhotoEffect.h"
#include "edit/EidtPhotoNamed.h"
#include "framework/Afx.h"
#include "ui/AutoHideFrame.h"
#include "ui/AutoHidePageBar.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestWindows.h"

namespace {

const UINT kPaneFirst = 0xE900;

class PageBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new CAutoHideFrame;
        ASSERT_TRUE(m_frame->Create(nullptr, "bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 640)));
        m_pane = new CWnd;
        ASSERT_TRUE(m_pane->Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame, kPaneFirst));
        m_bar = new CAutoHidePageBar;
        ASSERT_TRUE(m_bar->Create("TabbedPaneBar", m_frame, CSize(160, 260), TRUE, 123, WS_CHILD | WS_VISIBLE));
        m_bar->EnableDocking(CBRS_ALIGN_LEFT);
        m_frame->EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(m_frame->DockControlBar(m_bar, AFX_IDW_DOCKBAR_LEFT));
        m_frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        m_frame->DestroyWindow();
        delete m_pane;
        delete m_bar;
    }

    // Rectangle of a child in the frame's client coordinates.
    CRect InFrame(CWnd* child) const
    {
        CRect rect;
        child->GetWindowRect(&rect);
        m_frame->ScreenToClient(&rect);
        return rect;
    }
    CRect ClientInFrame(CWnd* child) const
    {
        CRect rect;
        child->GetClientRect(&rect);
        child->ClientToScreen(&rect);
        m_frame->ScreenToClient(&rect);
        return rect;
    }
    void AddFourPanels()
    {
        const struct {
            CRuntimeClass* runtimeClass;
            UINT id;
            const char* title;
        } panels[] = {
            {RUNTIME_CLASS(CEidtPhoto), 186, "Edit"},
            {RUNTIME_CLASS(CEidtPhotoEffect), 187, "Effects"},
            {RUNTIME_CLASS(CEidtPhotoNamed), 188, "Signature"},
            {RUNTIME_CLASS(CEidtPhotoColor), 189, "Colour"},
        };
        for (const auto& panel : panels) {
            CWnd* page = m_bar->AddPage(panel.runtimeClass, panel.id, panel.title, 0);
            ASSERT_NE(page, nullptr) << panel.title;
            EXPECT_TRUE(page->IsKindOf(panel.runtimeClass));
            EXPECT_EQ(page->GetDlgCtrlID(), static_cast<int>(panel.id));
            EXPECT_EQ(page->GetParent(), m_bar);
        }
    }
    // Exactly the active page is visible.
    void ExpectOnlyActiveShown()
    {
        for (int i = 0; i < m_bar->GetPageCount(); ++i)
            EXPECT_EQ(m_bar->GetPage(i)->m_pWnd->IsWindowVisible() != FALSE, i == m_bar->GetActivePage()) << i;
    }

    CAutoHideFrame* m_frame = nullptr;
    CWnd* m_pane = nullptr;
    CAutoHidePageBar* m_bar = nullptr;
};

TEST_F(PageBarTest, DockedBarTakesItsWidthAtTheLeftAndThePaneTheRest)
{
    CRect client;
    m_frame->GetClientRect(&client);
    const CRect bar = InFrame(m_bar);
    EXPECT_EQ(bar, CRect(0, 0, 160, client.bottom));
    EXPECT_EQ(InFrame(m_pane), CRect(160, 0, client.right, client.bottom));

    // Resizing keeps the bar's width and gives the pane the change.
    m_frame->SetWindowPos(nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    m_frame->GetClientRect(&client);
    EXPECT_EQ(InFrame(m_bar).Width(), 160);
    EXPECT_EQ(InFrame(m_pane), CRect(160, 0, client.right, client.bottom));

    // Hidden, the bar gives its room back; shown, it takes it again.
    m_frame->ShowControlBar(m_bar, FALSE, FALSE);
    EXPECT_FALSE(m_bar->IsWindowVisible());
    EXPECT_EQ(InFrame(m_pane), client);
    // A delayed show waits for the frame's next layout.
    m_frame->ShowControlBar(m_bar, TRUE, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return m_bar->IsWindowVisible() != FALSE; }));
    EXPECT_EQ(InFrame(m_pane).left, 160);
}

TEST_F(PageBarTest, OnePageFillsTheBarAndASecondBringsTheTabStrip)
{
    const CRect empty = ClientInFrame(m_bar);
    // The caption sits above the client area.
    EXPECT_GE(empty.top, CTabbedPaneBar::kCaptionHeight);

    CWnd* first = m_bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_bar->GetActivePage(), 0);
    EXPECT_TRUE(m_bar->GetTabStripRect().IsRectEmpty());
    EXPECT_EQ(ClientInFrame(m_bar), empty);
    EXPECT_EQ(InFrame(first), empty);
    EXPECT_TRUE(first->IsWindowVisible());
    CString title;
    m_bar->GetWindowText(title);
    EXPECT_EQ(title, "Edit");

    ASSERT_NE(m_bar->AddPage(RUNTIME_CLASS(CEidtPhotoEffect), 187, "Effects", 0), nullptr);
    const CRect withTabs = ClientInFrame(m_bar);
    EXPECT_EQ(withTabs.bottom, empty.bottom - CTabbedPaneBar::kTabStripHeight);
    EXPECT_EQ(withTabs.top, empty.top);
    EXPECT_EQ(InFrame(first), withTabs);
    EXPECT_EQ(InFrame(m_bar->GetPage(1)->m_pWnd), withTabs);
    EXPECT_FALSE(m_bar->GetTabStripRect().IsRectEmpty());
    EXPECT_EQ(m_bar->GetActivePage(), 0);
    ExpectOnlyActiveShown();
}

TEST_F(PageBarTest, FourPanelsByRunTimeClassSwitchByIndexAndByTab)
{
    AddFourPanels();
    ASSERT_EQ(m_bar->GetPageCount(), 4);
    EXPECT_EQ(m_bar->GetPage(4), nullptr);
    EXPECT_EQ(m_bar->GetPage(-1), nullptr);
    EXPECT_EQ(m_bar->GetPage(3)->m_strTitle, "Colour");
    ExpectOnlyActiveShown();

    // The tabs run left to right inside the strip without overlapping.
    const CRect strip = m_bar->GetTabStripRect();
    for (int i = 0; i < 4; ++i) {
        const CRect& tab = m_bar->GetPage(i)->m_rectTab;
        EXPECT_GE(tab.left, strip.left) << i;
        EXPECT_LE(tab.right, strip.right) << i;
        if (i > 0) {
            EXPECT_GT(tab.left, m_bar->GetPage(i - 1)->m_rectTab.left) << i;
        }
    }

    m_bar->SetActivePage(2);
    EXPECT_EQ(m_bar->GetActivePage(), 2);
    ExpectOnlyActiveShown();
    CString title;
    m_bar->GetWindowText(title);
    EXPECT_EQ(title, "Signature");
    m_bar->SetActivePage(7);  // out of range: nothing changes
    EXPECT_EQ(m_bar->GetActivePage(), 2);

    // A click on the second tab picks its page.
    CRect window;
    m_bar->GetWindowRect(&window);
    const CPoint center = m_bar->GetPage(1)->m_rectTab.CenterPoint();
    const CPoint onTab(center.x + window.left, center.y + window.top);
    const LPARAM at = MAKELPARAM(onTab.x, onTab.y);
    EXPECT_EQ(m_bar->SendMessage(WM_NCHITTEST, 0, at), static_cast<LRESULT>(CTabbedPaneBar::kHitTabStrip));
    m_bar->SendMessage(WM_NCLBUTTONDOWN, CTabbedPaneBar::kHitTabStrip, at);
    EXPECT_EQ(m_bar->GetActivePage(), 1);
    ExpectOnlyActiveShown();
}

TEST_F(PageBarTest, AGrownBarShowsItsPageWhereTheTabStripWas)
{
    AddFourPanels();
    ::SetForegroundWindow(m_frame->m_hWnd);
    m_frame->UpdateWindow();
    PumpPending();
    CRect window;
    m_bar->GetWindowRect(&window);
    CRect strip = m_bar->GetTabStripRect();
    strip.OffsetRect(window.TopLeft());
    // The strip's middle row, within the bar, before the frame grows.
    const CRect row(strip.left + 2, strip.CenterPoint().y, strip.right - 2, strip.CenterPoint().y + 1);
    auto stripPixels = [&] {
        int count = 0;
        for (DWORD pixel : ScreenPixels(row))
            count += pixel == 0xF7F3E9;
        return count;
    };
    ASSERT_GT(stripPixels(), row.Width() / 2) << "the strip is not on the screen to begin with";

    m_frame->SetWindowPos(nullptr, 0, 0, 900, 840, SWP_NOMOVE | SWP_NOZORDER);
    PumpPending();
    m_bar->GetWindowRect(&window);
    ASSERT_GT(window.bottom, row.bottom + CTabbedPaneBar::kTabStripHeight);
    // The page covers the strip's old place now and shows itself there.
    EXPECT_TRUE(PumpUntil([&] { return stripPixels() == 0; }, 1000))
        << stripPixels() << " pixels of the old tab strip still show inside the grown page";
}

TEST_F(PageBarTest, AClassThatMakesNoWindowAddsNoPage)
{
    EXPECT_EQ(m_bar->AddPage(RUNTIME_CLASS(CMenu), 190, "menu", 0), nullptr);
    EXPECT_EQ(m_bar->AddPage(static_cast<CRuntimeClass*>(nullptr), 191, "none", 0), nullptr);
    EXPECT_EQ(m_bar->GetPageCount(), 0);
    EXPECT_EQ(m_bar->GetActivePage(), -1);
}

}  // namespace
