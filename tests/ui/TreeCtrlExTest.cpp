// The tree extension on a real tree: bold and colour per item read back and
// painted, a selected styled item with and without the focus, its four
// pictures, the single-click toggle under real mouse input, and the one
// "Delete category" tip over a leaf's delete strip.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "base/LangText.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestWindows.h"
#include "ui/TreeCtrlEx.h"

namespace {

// Only the tip's key has a text here. Any other key comes back unchanged, so the tests need no
// language file.
CString EnglishText(const char* key)
{
    return std::strcmp(key, "MSG_DELETE_CATEGORY") == 0 ? CString("Delete category") : CString(key);
}

// Each test gets a fresh visible frame with the tree in it: a collapsed branch holding two leaves,
// and a lone leaf after it at root level.
class TreeCtrlExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous source is kept so that TearDown can put it back for the tests that follow.
        m_previous = SetLangTextSource(&EnglishText);
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, "tree", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 340, 400)));
        m_tree = new CTreeCtrlEx;
        ASSERT_TRUE(m_tree->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS,
                                   CRect(0, 0, 280, 320), m_frame, AFX_IDW_PANE_FIRST));
        // Called by hand, because the tree is created directly and no document template does it.
        // It runs before the first item goes in.
        m_tree->OnInitialUpdate();
        CTreeCtrl& tree = m_tree->GetTreeCtrl();
        // The picture indices are 0 for a closed branch and 2 for a leaf. The click test expects 1
        // once the branch is open.
        m_branch = tree.InsertItem("Wallpapers", 0, 0);
        m_leaf = tree.InsertItem("Holidays", 2, 2, m_branch);
        m_other = tree.InsertItem("Family", 2, 2, m_branch);
        m_lone = tree.InsertItem("Unsorted", 2, 2);
        m_frame->SetForegroundWindow();
        m_frame->UpdateWindow();
    }
    void TearDown() override
    {
        // Destroying the frame also destroys the tree, its child window. The fixture deletes
        // neither object itself.
        m_frame->DestroyWindow();
        SetLangTextSource(m_previous);
    }

    LangTextSource m_previous = nullptr;
    CFrameWnd* m_frame = nullptr;
    CTreeCtrlEx* m_tree = nullptr;
    HTREEITEM m_branch = nullptr, m_leaf = nullptr, m_other = nullptr, m_lone = nullptr;
};

// Asks the control itself by message, so the tests see what it holds and not what the class
// remembers. All state bits come back, and callers mask out the one they need.
UINT ItemState(HWND tree, HTREEITEM item)
{
    TVITEMA info = {};
    info.mask = TVIF_STATE | TVIF_HANDLE;
    info.hItem = item;
    info.stateMask = 0xFFFF;
    ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
    return info.state;
}

int ItemImage(HWND tree, HTREEITEM item)
{
    TVITEMA info = {};
    info.mask = TVIF_IMAGE | TVIF_HANDLE;
    info.hItem = item;
    ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
    return info.iImage;
}

TEST_F(TreeCtrlExTest, BoldAndColourPerItemReadBackAndShow)
{
    const HWND hTree = m_tree->GetSafeHwnd();
    EXPECT_EQ(ImageList_GetImageCount(m_tree->GetImageList().GetSafeHandle()), 4);
    // The fixture's Create call does not pass this style, so the class must add it. It keeps a
    // selection drawn while the focus is elsewhere.
    EXPECT_TRUE(m_tree->GetStyle() & TVS_SHOWSELALWAYS);
    // The leaves have no item rectangle while their parent is collapsed, so this must precede
    // GetItemRect.
    m_tree->GetTreeCtrl().Expand(m_branch, TVE_EXPAND);

    struct Case {
        HTREEITEM* item;
        BOOL bold;
        COLORREF colour;
    } cases[] = {
        {&m_branch, TRUE, RGB(200, 0, 0)},
        {&m_leaf, FALSE, RGB(0, 140, 0)},
        {&m_other, TRUE, CTreeCtrlEx::kDefaultColour},
    };
    // Every style is set before any is read back, so a style that spills over to another item
    // would show.
    for (const Case& c : cases) {
        EXPECT_TRUE(m_tree->SetItemBold(*c.item, c.bold));
        m_tree->SetItemColor(*c.item, c.colour);
    }
    // The unfocused tree paints every styled item in its colour.
    m_frame->SetFocus();
    m_tree->Invalidate();
    m_tree->UpdateWindow();
    for (const Case& c : cases) {
        EXPECT_EQ((ItemState(hTree, *c.item) & TVIS_BOLD) != 0, c.bold != FALSE);
        EXPECT_EQ(m_tree->GetItemColor(*c.item), c.colour);
        // The default colour stands for "none of its own", so there is no colour to look for in
        // the pixels.
        if (c.colour != CTreeCtrlEx::kDefaultColour) {
            CRect text;
            m_tree->GetTreeCtrl().GetItemRect(*c.item, &text, TRUE);
            EXPECT_GT(CountPixelsOf(hTree, text, c.colour), 0) << "no pixel of the item's colour";
        }
    }
    // An item without a style of its own keeps the control's drawing.
    EXPECT_EQ(m_tree->GetItemColor(m_lone), CTreeCtrlEx::kDefaultColour);
    EXPECT_FALSE(m_tree->GetItemBold(m_lone));
    SaveWindowShot(m_frame->GetSafeHwnd(), "tree_ctrl_ex.bmp");
}

TEST_F(TreeCtrlExTest, ASelectedStyledItemShowsTheHighlightWithTheFocusAndItsColourOnTheWindowWithout)
{
    const HWND hTree = m_tree->GetSafeHwnd();
    CTreeCtrl& tree = m_tree->GetTreeCtrl();
    tree.Expand(m_branch, TVE_EXPAND);
    const COLORREF colour = RGB(0, 140, 0);
    m_tree->SetItemColor(m_leaf, colour);
    ASSERT_TRUE(tree.SelectItem(m_leaf));
    ASSERT_NE(ItemState(hTree, m_leaf) & TVIS_SELECTED, 0u);
    CRect text;
    tree.GetItemRect(m_leaf, &text, TRUE);
    // Glyphs cover less than half of the text rectangle, so the background must hold the majority:
    // for 50 by 16 pixels, more than 400 of 800.
    const int area = text.Width() * text.Height();

    // The third pass repeats the unfocused checks after the focus has been in the tree, and its
    // null name saves no picture.
    const struct {
        bool focused;
        const char* shot;
    } cases[] = {{false, "tree-selected-unfocused.png"}, {true, "tree-selected-focused.png"}, {false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused ? "focused" : "unfocused");
        if (c.focused)
            m_tree->SetFocus();
        else
            m_frame->SetFocus();
        // One condition waits for either direction: the tree has the focus, or it has lost it.
        ASSERT_TRUE(PumpUntil([&] { return (::GetFocus() == hTree) == c.focused; }));
        m_tree->Invalidate();
        m_tree->UpdateWindow();
        const int inColour = CountPixelsOf(hTree, text, colour);
        const int onWindow = CountPixelsOf(hTree, text, ::GetSysColor(COLOR_WINDOW));
        const int onHighlight = CountPixelsOf(hTree, text, ::GetSysColor(COLOR_HIGHLIGHT));
        if (c.focused) {
            // The tree's own highlight, not the item's colour.
            EXPECT_EQ(inColour, 0);
            EXPECT_GT(onHighlight, area / 2);
        } else {
            // The item's colour on the window background: no grey
            // selection left under it.
            EXPECT_GT(inColour, 0);
            EXPECT_GT(onWindow, area / 2);
            EXPECT_EQ(CountPixelsOf(hTree, text, ::GetSysColor(COLOR_BTNFACE)), 0);
            EXPECT_EQ(onHighlight, 0);
        }
        if (c.shot)
            SaveWindowImage(m_frame->GetSafeHwnd(), c.shot);
    }
}

TEST_F(TreeCtrlExTest, ASingleClickTogglesABranchAndItsPicture)
{
    const HWND hTree = m_tree->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == m_frame->GetSafeHwnd(); }));
    CRect text;
    m_tree->GetTreeCtrl().GetItemRect(m_branch, &text, TRUE);
    // The middle of the text keeps the click off the expand button, which toggles the branch by
    // itself.
    CPoint at = text.CenterPoint();
    m_tree->ClientToScreen(&at);
    DWORD last = 0;
    // Clicks further apart than a double click: each is a click of its own.
    auto apart = [&] {
        // With a double-click time of 500 ms, clicks lie over 550 ms apart. The unsigned
        // difference stays right when the tick count wraps.
        PumpUntil([&] { return ::GetTickCount() - last > ::GetDoubleClickTime() + 50; }, 2000);
        last = ::GetTickCount();
    };
    // The branch starts collapsed and ends expanded, which the double click further down relies
    // on.
    for (bool expanded : {true, false, true}) {
        MoveMouseTo(at);
        apart();
        MouseButton(true);
        MouseButton(false);
        EXPECT_TRUE(PumpUntil([&] { return ((ItemState(hTree, m_branch) & TVIS_EXPANDED) != 0) == expanded; }))
            << "expanded " << expanded;
        EXPECT_EQ(ItemImage(hTree, m_branch), expanded ? 1 : 0);
    }
    // A click on a leaf changes nothing.
    m_tree->GetTreeCtrl().GetItemRect(m_lone, &text, TRUE);
    // Measured anew, since the open branch has pushed this item down by two rows.
    at = text.CenterPoint();
    m_tree->ClientToScreen(&at);
    MoveMouseTo(at);
    apart();
    MouseButton(true);
    MouseButton(false);
    PumpPending();
    EXPECT_EQ(ItemImage(hTree, m_lone), 2);
    // A double click on the branch toggles it once, by its first click.
    m_tree->GetTreeCtrl().GetItemRect(m_branch, &text, TRUE);
    at = text.CenterPoint();
    m_tree->ClientToScreen(&at);
    MoveMouseTo(at);
    apart();
    // No apart() between the two, so the second press counts as a double click. If it toggled too,
    // the branch would end up open again.
    for (int i = 0; i < 2; ++i) {
        MouseButton(true);
        MouseButton(false);
    }
    EXPECT_TRUE(PumpUntil([&] { return (ItemState(hTree, m_branch) & TVIS_EXPANDED) == 0; }));
    // Leaves time for a late second toggle before the state is checked again.
    PumpUntil([&] { return ::GetTickCount() - last > 300; }, 1000);
    EXPECT_EQ(ItemState(hTree, m_branch) & TVIS_EXPANDED, 0u);
    EXPECT_EQ(ItemImage(hTree, m_branch), 0);
}

TEST_F(TreeCtrlExTest, TheDeleteTipStandsOnlyOverALeafsStripAndStaysOneTool)
{
    m_tree->GetTreeCtrl().Expand(m_branch, TVE_EXPAND);
    CRect leafRow, branchRow;
    m_tree->GetTreeCtrl().GetItemRect(m_lone, &leafRow, FALSE);
    m_tree->GetTreeCtrl().GetItemRect(m_branch, &branchRow, FALSE);
    // The message is sent, not posted, so the tree has handled each move before the tool count is
    // read.
    auto move = [&](int x, const CRect& row) {
        m_tree->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, row.top + row.Height() / 2));
    };
    CToolTipCtrl& tip = m_tree->GetToolTip();
    // The strip covers x from 24 to 27, so 23 and 28 are the nearest misses on either side.
    for (int x : {23, 28})
        move(x, leafRow);
    move(25, branchRow);  // a parent item: no tip
    EXPECT_EQ(tip.GetToolCount(), 0);
    // Repeated moves within the strip must not add a second tool.
    for (int x : {24, 25, 26, 27, 24, 27})
        move(x, leafRow);
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_STREQ(tip.GetText(m_tree, CTreeCtrlEx::kDeleteToolId), "Delete category");
    TOOLINFOA info = {};
    ASSERT_TRUE(tip.GetToolInfo(info, m_tree, CTreeCtrlEx::kDeleteToolId));
    // The right edge is exclusive: 28 here agrees with the miss at x = 28 above.
    EXPECT_EQ(CRect(info.rect), CRect(24, leafRow.top, 28, leafRow.bottom));
}

}  // namespace
