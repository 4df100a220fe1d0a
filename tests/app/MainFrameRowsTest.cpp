// The main window's sixteen splitter rows on real windows: what start-up
// shows, switching rows, first visits of tab panes, hiding and showing rows,
// the size limit and the splitter's layout.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <set>
#include <string>

#include "library/AlbumDB.h"
#include "app/MainFrameRows.h"
#include "browser/AlbumTabPane.h"
#include "browser/LefTopTreeView.h"
#include "browser/RightTopSortListView.h"
#include "web/LoginVellumarFormView.h"
#include "base/RegistryHelpers.h"
#include "library/SqlText.h"
#include "browser/TopFrame.h"
#include "framework/Afx.h"
#include "ui/BottomView.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestRows.h"
#include "ui/TabView1.h"

// Each test gets its own set of rows, shows, hides or switches them, and checks the result through
// the panes' control ids and visibility. GetRowPane takes a fixed row number and works for hidden
// rows too, while GetPane takes a position among the rows now shown, so the two part ways once a
// row is hidden. SwitchMainRow is told which row it replaces, so the tests carry the current row
// from call to call. The last tests check sizes: the frame's minimum, the layout of a separate
// three-row splitter and the divider limit.
CWinApp theTestApp("VellumarMainFrameTest");

namespace {

// Control id of the pane at position 0. Each further position adds 16, so position 2 has 0xE900 +
// 32 = 0xE920.
const int kPaneFirst = 0xE900;

// m_rows owns the windows. m_frame and m_splitter only point into it and must not be used after
// Destroy.
class MainFrameRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A failure here skips the test body, but TearDown still runs and calls Destroy.
        ASSERT_TRUE(m_rows.Create("rows"));
        m_frame = m_rows.Frame();
        m_splitter = &m_rows.Splitter();
    }
    void TearDown() override
    {
        m_rows.Destroy();
        // COM is closed only after the windows are gone, so whatever they release on destruction
        // still finds it running.
        CoUninitialize();
    }

    // Every pane with an id inside the grid is shown and unique; every
    // other pane is hidden with its row's id outside the grid.
    void ExpectIdsConsistent()
    {
        std::set<int> ids;
        for (int row = 0; row < kMainRows; ++row) {
            CWnd* pane = m_splitter->GetRowPane(row);
            // This leaves only the helper, not the calling test, which goes on after the failure.
            ASSERT_NE(pane, nullptr);
            const int id = pane->GetDlgCtrlID();
            EXPECT_TRUE(ids.insert(id).second) << "id shared, row " << row;
            if (m_splitter->IsRowShown(row)) {
                // With two rows shown the offset must stay below 32, which leaves offset 0 for the
                // first position and 16 for the second.
                EXPECT_LT(id - kPaneFirst, 16 * m_splitter->GetRowCount()) << "row " << row;
                EXPECT_TRUE(pane->IsWindowVisible()) << "row " << row;
            } else {
                // A hidden pane's id encodes its row number instead of a position: row 5 has
                // kHiddenIdBase + 5 whatever else is shown.
                EXPECT_EQ(id, CTabView1::kHiddenIdBase + row);
                EXPECT_FALSE(pane->IsWindowVisible()) << "row " << row;
            }
        }
    }

    CTestRows m_rows;
    CFrameWnd* m_frame = nullptr;
    CTabView1* m_splitter = nullptr;
};

TEST_F(MainFrameRowsTest, StartShowsOnlyTheTabStripAndTheWallpaperTab)
{
    EXPECT_EQ(m_splitter->GetRowCount(), 2);
    EXPECT_TRUE(m_splitter->GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(CTopFrame)));
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_splitter->GetPane(1, 0));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->m_strType, "W");
    EXPECT_EQ(pane->GetPaneKind(), CTabView1::kAlbumPane);
    for (int row : {kPhotoImportRow, kVideoImportRow})
        EXPECT_NE(DYNAMIC_DOWNCAST(CTabView1, m_splitter->GetRowPane(row))->GetPaneKind(), CTabView1::kAlbumPane);
    int cy = 0, cyMin = 0;
    m_splitter->GetRowInfo(0, cy, cyMin);
    EXPECT_EQ(cy, 65);
    // The pane fills the rest of the client area.
    CRect client, rect;
    m_splitter->GetClientRect(&client);
    pane->GetWindowRect(&rect);
    // Beyond the strip's 65 the pane may lose fewer than 10 pixels. In a client area 500 high it
    // must be taller than 425.
    EXPECT_GT(rect.Height(), client.Height() - 65 - 10);
    ExpectIdsConsistent();
    // These sizes are read by row number, so they can be asked for while the row is hidden.
    EXPECT_EQ(m_splitter->GetRowIdealSize(kOrderPagesRow), 20);
    EXPECT_EQ(m_splitter->GetRowMinSize(kOrderPagesRow), 20);
}

TEST_F(MainFrameRowsTest, SwitchingShowsTheRowsPaneAndMakesItCurrent)
{
    int current = 1;
    // The jumps go forwards and backwards, between tab rows and into and out of the other rows.
    const int order[] = {3, 7, 8, 15, 2, 13, 1, 9, 14, 6};
    for (int row : order) {
        SCOPED_TRACE(row);
        CWnd* shown = SwitchMainRow(*m_splitter, current, row);
        current = row;
        EXPECT_EQ(m_splitter->GetRowCount(), 2);
        EXPECT_EQ(m_splitter->GetPane(1, 0), m_splitter->GetRowPane(row));
        EXPECT_EQ(shown, m_splitter->GetRowPane(row));
        if (row >= kFirstTabRow && row <= kLastTabRow) {
            EXPECT_EQ(DYNAMIC_DOWNCAST(CTabView1, shown)->m_strType, TabTypeOfRow(row));
        }
        ExpectIdsConsistent();
    }
}

// A switch as the frame makes it: the row in place of the current one,
// then the login detour.
TEST_F(MainFrameRowsTest, WebTabsWhileLoggedOutShowTheLoginViewAndAreRemembered)
{
    const struct {
        int row;
        bool loggedIn;
        int shown;
        int pending;  // -1: left as it was
    } cases[] = {
        {3, false, kLoginRow, 3},  // "O"
        {6, false, kLoginRow, 6},  // "F"
        {3, true, 3, -1},
        {6, true, 6, -1},
        {2, false, 2, -1},  // "L" needs no login
        {7, false, 7, -1},  // "V"
        {1, false, 1, -1},  // "W"
        {11, false, 11, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.loggedIn ? " logged in" : " logged out"));
        int current = 1;
        // Going by way of row 2 makes the case for row 1 a real switch, and the case for row 2 a
        // switch to the row that is already current.
        SwitchMainRow(*m_splitter, current, 2);
        current = 2;
        SwitchMainRow(*m_splitter, current, c.row);
        // No row has the number -1, so the value shows whether the detour wrote a pending row.
        int pending = -1;
        // The result is the row really shown. Row 3 while logged out gives kLoginRow and leaves 3
        // in pending.
        current = ApplyLoginDetour(*m_splitter, c.row, c.loggedIn, &pending);
        EXPECT_EQ(current, c.shown);
        EXPECT_EQ(pending, c.pending);
        // Only the tab strip and the shown row remain, and the shown row's
        // pane is the current one: the web tab's pane is hidden again.
        EXPECT_EQ(m_splitter->GetRowCount(), 2);
        EXPECT_EQ(m_splitter->GetPane(1, 0), m_splitter->GetRowPane(c.shown));
        EXPECT_TRUE(m_splitter->GetRowPane(c.shown)->IsKindOf(
            c.shown == kLoginRow ? RUNTIME_CLASS(CLoginVellumarFormView) : RUNTIME_CLASS(CWnd)));
        if (c.shown == kLoginRow) {
            EXPECT_FALSE(m_splitter->IsRowShown(c.row));
        }
        ExpectIdsConsistent();
        // Every case starts from row 1. The row to replace is the one the detour returned, which
        // may be the login row and not c.row.
        SwitchMainRow(*m_splitter, current, 1);
    }
}

TEST_F(MainFrameRowsTest, ATabsTreeFillsOnlyOnItsFirstVisit)
{
    CTestLibrary library("vl-mainframe-");
    CAlbumDB& db = library.Db();
    // Inserted before the first visit, because the tree is filled only then and would not pick the
    // category up later.
    db.ExecSQL(SqlText("Insert into Category(Name,Type,PUID) values('Beach','L',%d)", db.GetBranchUID(0, "L")));
    int current = 1;
    for (int visit = 0; visit < 2; ++visit) {
        for (int row = kFirstTabRow; row <= kLastTabRow; ++row) {
            CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, SwitchMainRow(*m_splitter, current, row));
            current = row;
            ASSERT_NE(pane, nullptr);
            // True means that this call filled the pane, so only the first of the two rounds may
            // return it.
            EXPECT_EQ(OpenAlbumTabPane(pane), visit == 0);
            auto* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView());
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList())->GetType(), TabTypeOfRow(row));
            // A second fill would list every node twice.
            if (row == 2) {
                EXPECT_EQ(tree->GetTreeCtrl().GetCount(), 3u);  // two branches and the category
            } else {
                EXPECT_EQ(tree->GetTreeCtrl().GetCount(), TabTypeOfRow(row) == CString("O") ? 2u : 1u);
            }
        }
    }
}

TEST_F(MainFrameRowsTest, HidingAndShowingRowsRestoresIdsOrderAndSizes)
{
    for (int row = 2; row < kMainRows; ++row)
        m_splitter->ShowRow(row);
    ASSERT_EQ(m_splitter->GetRowCount(), kMainRows);
    // Each row gets sizes of its own, such as 15 and 5 for row 5, so a size that ends up on
    // another row is noticed.
    for (int row = 0; row < kMainRows; ++row)
        m_splitter->SetRowInfo(row, 10 + row, row);
    std::vector<CWnd*> panes;
    for (int row = 0; row < kMainRows; ++row)
        panes.push_back(m_splitter->GetPane(row, 0));

    // The first row, the last row and two neighbours. Row 1 then moves up to position 0.
    const int hides[] = {0, 5, 15, 6};
    for (int row : hides)
        m_splitter->HideRow(row);
    EXPECT_EQ(m_splitter->GetRowCount(), kMainRows - 4);
    EXPECT_EQ(m_splitter->GetPane(0, 0), panes[1]);
    ExpectIdsConsistent();
    // The order differs from the hiding. Row 6 returns before row 5, so row 5 has to be put in
    // ahead of it.
    for (int row : {6, 0, 15, 5})
        m_splitter->ShowRow(row);
    for (int row = 0; row < kMainRows; ++row) {
        EXPECT_EQ(m_splitter->GetPane(row, 0), panes[static_cast<size_t>(row)]) << row;
        EXPECT_EQ(m_splitter->GetRowIdealSize(row), 10 + row) << row;
        EXPECT_EQ(m_splitter->GetRowMinSize(row), row) << row;
    }
    ExpectIdsConsistent();

    // Nothing to do: all rows shown, or a single row left.
    m_splitter->ShowRow(3);
    EXPECT_EQ(m_splitter->GetRowCount(), kMainRows);
    for (int row = 1; row < kMainRows; ++row)
        m_splitter->HideRow(row);
    // The last row left stays, so this call must change nothing.
    m_splitter->HideRow(0);
    EXPECT_EQ(m_splitter->GetRowCount(), 1);
    EXPECT_TRUE(m_splitter->IsRowShown(0));
}

// Regression: a row shown while few rows are visible used to take its old
// row number as position, outside the visible grid.
TEST_F(MainFrameRowsTest, ShowingARowPastTheVisibleOnesKeepsItInsideTheGrid)
{
    m_splitter->ShowRow(12);
    EXPECT_EQ(m_splitter->GetRowCount(), 3);
    // Rows 0 and 1 are shown, so row 12 takes position 2 and id 0xE920. Its row number would give
    // 0xE900 + 192 = 0xE9C0.
    EXPECT_EQ(m_splitter->GetRowPane(12)->GetDlgCtrlID(), kPaneFirst + 16 * 2);
    EXPECT_EQ(m_splitter->GetPane(2, 0), m_splitter->GetRowPane(12));
    ExpectIdsConsistent();
}

TEST_F(MainFrameRowsTest, FrameCannotBeMadeSmallerThanTheMinimum)
{
    // Below, at, one pixel above and well above the limit: smaller values are raised to 884 by
    // 611, larger ones stay.
    const struct {
        LONG x, y, wantX, wantY;
    } cases[] = {{100, 100, 884, 611}, {884, 611, 884, 611}, {885, 612, 885, 612}, {1200, 900, 1200, 900}};
    for (const auto& c : cases) {
        MINMAXINFO info = {};
        info.ptMinTrackSize.x = c.x;
        info.ptMinTrackSize.y = c.y;
        ApplyMinTrackSize(&info);
        EXPECT_EQ(info.ptMinTrackSize.x, c.wantX);
        EXPECT_EQ(info.ptMinTrackSize.y, c.wantY);
    }
    m_frame->MoveWindow(0, 0, 300, 200);  // a plain frame: the limit is the main window's
}

TEST_F(MainFrameRowsTest, SplitterLaysRowsOutByIdealAndMinimumSizes)
{
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(m_frame, 3, 1, WS_CHILD | WS_VISIBLE, 0x1234));
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(splitter.CreateView(row, 0, RUNTIME_CLASS(CTopFrame), CSize(50, 100), nullptr));
    splitter.MoveWindow(0, 0, 400, 304);  // inside 300 high: 2 border each side
    // The last row gets what is left after the two bars, which take 14 together: 300 - 100 - 50 -
    // 14 = 136. A row hidden for lack of height still leaves both bars counted, which gives 186.
    const struct {
        int ideal0, min0, ideal1, min1;
        int cur0, cur1, cur2;
    } cases[] = {
        {100, 0, 50, 0, 100, 50, 300 - 150 - 14},
        {100, 0, 50, 60, 100, 0, 300 - 100 - 14},  // below its minimum: hidden
        {400, 0, 50, 0, 300, 0, 0},                 // the first row takes all
    };
    for (const auto& c : cases) {
        splitter.SetRowInfo(0, c.ideal0, c.min0);
        splitter.SetRowInfo(1, c.ideal1, c.min1);
        // SetRowInfo only stores the wishes. The current heights read below change with this call.
        splitter.RecalcLayout();
        int cur = 0, minimum = 0;
        splitter.GetRowInfo(0, cur, minimum);
        EXPECT_EQ(cur, c.cur0);
        splitter.GetRowInfo(1, cur, minimum);
        EXPECT_EQ(cur, c.cur1);
        splitter.GetRowInfo(2, cur, minimum);
        EXPECT_EQ(cur, c.cur2);
    }
    // The splitter object is local, so its window is destroyed before the object goes out of
    // scope.
    splitter.DestroyWindow();
}

TEST_F(MainFrameRowsTest, BottomSplitterKeepsItsDividerInTheLeftThreeSevenths)
{
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_splitter->GetRowPane(1));
    CBottomView& bottom = static_cast<CBottomView&>(pane->GetBottomSplitter());
    CRect client;
    bottom.GetClientRect(&client);
    // The division comes first and drops the remainder: a width of 600 gives 85 * 3 = 255, whereas
    // 600 * 3 / 7 would give 257.
    EXPECT_EQ(bottom.GetDividerLimit(), client.right / 7 * 3);
    EXPECT_TRUE(pane->GetListView()->IsKindOf(RUNTIME_CLASS(CView)));
    EXPECT_NE(pane->GetPhotoView(), nullptr);
}

}  // namespace
