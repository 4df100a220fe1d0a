// The album tabs of the running program's main window after a start: the
// album list and the thumbnail grid paint their own rows and items (what a
// fresh paint of them shows), a click on a row's text opens that row's
// album, and the remembered album and photo are in view.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "browser/ListViewEx.h"
#include "browser/RightTopSortListView.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestWindows.h"
#include "ui/TabView1.h"

namespace {

bool PumpTabs(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

// The rows of pixels (client y) where the list shows something else than
// a paint of the whole list anew would.
std::vector<int> RowsPaintedAmiss(HWND list)
{
    CRect client;
    ::GetClientRect(list, &client);
    const std::vector<DWORD> shown = WindowPixelsOf(list, client);
    ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    const std::vector<DWORD> fresh = WindowPixelsOf(list, client);
    std::vector<int> amiss;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x)
            if (shown[static_cast<size_t>(y * client.Width() + x)] != fresh[static_cast<size_t>(y * client.Width() + x)]) {
                amiss.push_back(y);
                break;
            }
    return amiss;
}

bool WhollyInside(HWND list, int item, int part)
{
    CRect client, rect;
    ::GetClientRect(list, &client);
    rect.left = part;
    ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
    return rect.top >= 0 && rect.bottom <= client.bottom && rect.Height() > 0;
}

std::vector<std::string> GridCaptions(CListViewEx* grid)
{
    std::vector<std::string> captions;
    for (int i = 0; i < grid->GetListCtrl().GetItemCount(); ++i)
        captions.push_back(std::string(grid->GetListCtrl().GetItemText(i, 0)));
    return captions;
}

class AlbumTabsProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library.reset(new CTestLibrary("vl-tabs-"));
        m_previousTexts = SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });
    }
    void TearDown() override
    {
        m_main.Destroy();
        SetLangTextSource(m_previousTexts);
        m_library.reset();
    }

    CTempFolder m_folder;
    std::unique_ptr<CTestLibrary> m_library;
    CTestMainFrame m_main;
    LangTextSource m_previousTexts = nullptr;
};

// More albums in the category than the list shows and the last one
// remembered; a wallpaper album whose last photo is its cover. The local
// album tab's list, filled before the tab's panes were laid out, showed
// rows that were not there, and a click on a row's text opened the album
// above; the wallpaper grid, filled before the window had its size, left
// its selected photo out of view.
TEST_F(AlbumTabsProgramTest, AfterAStartEveryListPaintsItsRowsAndShowsTheRememberedItem)
{
    CAlbumDB& db = m_library->Db();
    const int32_t home = m_library->Category("L", "Home");
    std::vector<int32_t> albums;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = std::string("Album ") + (i < 10 ? "0" : "") + std::to_string(i);
        albums.push_back(m_library->Album("L", home, name.c_str(), 1, name.c_str()));
    }
    m_library->MakeDefault("L", home, albums.back());
    const int32_t screens = m_library->Category("W", "Screens");
    const int32_t wall = m_library->Album("W", screens, "Wall", 60);
    m_library->MakeDefault("W", screens, wall);
    db.SetDUID(wall, "AlbumW", db.GetAlbumPhotoUIDs(wall, "W").back());

    ASSERT_TRUE(m_main.Create(m_folder.Path()));
    CMainFrame* frame = m_main.Frame();
    CTabView1* wallpaper = frame->GetCurrentTabPane();
    ASSERT_NE(wallpaper, nullptr);
    auto* grid = DYNAMIC_DOWNCAST(CListViewEx, wallpaper->GetListView());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(PumpTabs([&] { return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() == 60; }));

    frame->SelectTab(kLocalPhotoRow);
    CTabView1* local = frame->GetCurrentTabPane();
    auto* list = DYNAMIC_DOWNCAST(CRightTopSortListView, local->GetAlbumList());
    auto* photos = DYNAMIC_DOWNCAST(CListViewEx, local->GetListView());
    ASSERT_TRUE(list && photos);
    PumpTabs([] { return false; }, 300);
    HWND rows = list->GetSafeHwnd();
    const int selected = list->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
    ASSERT_EQ(selected, 11);
    EXPECT_TRUE(WhollyInside(rows, selected, LVIR_BOUNDS)) << "the remembered album is out of view";
    const std::vector<int> amiss = RowsPaintedAmiss(rows);
    SaveWindowShot(frame->GetSafeHwnd(), "album-tabs-after-start.bmp");
    EXPECT_EQ(amiss, std::vector<int>()) << "the list shows other rows than it holds";

    // A click on the text of each row in view opens that row's album.
    const int top = static_cast<int>(::SendMessageA(rows, LVM_GETTOPINDEX, 0, 0));
    const int perPage = static_cast<int>(::SendMessageA(rows, LVM_GETCOUNTPERPAGE, 0, 0));
    for (int row = top; row < top + perPage && row < 12; ++row) {
        SCOPED_TRACE(row);
        CRect label(LVIR_LABEL, 0, 0, 0);
        ::SendMessageA(rows, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
        PumpTabs([] { return false; }, ::GetDoubleClickTime() + 50);
        ::SetForegroundWindow(frame->GetSafeHwnd());
        ClickInWindow(rows, CPoint(label.left + 12, label.CenterPoint().y));
        const std::string name = ListItemText(rows, row, 0);
        ASSERT_TRUE(PumpTabs([&] {
            return !photos->IsLoaderRunning() && GridCaptions(photos) == std::vector<std::string>{name + " 1"};
        }, 10000)) << "the grid shows " << (GridCaptions(photos).empty() ? "nothing" : GridCaptions(photos)[0]);
        EXPECT_EQ(list->GetShownAlbum(), albums[static_cast<size_t>(row)]);
    }

    // Back on the wallpaper tab, the window takes another size, as the
    // system gives the started program one: the photo stays in view.
    frame->SelectTab(kFirstTabRow);
    PumpTabs([] { return false; }, 200);
    CRect window;
    frame->GetWindowRect(&window);
    frame->SetWindowPos(nullptr, 0, 0, window.Width() - 40, window.Height() - 100, SWP_NOZORDER | SWP_NOMOVE);
    PumpTabs([] { return false; }, 300);
    HWND cells = grid->GetSafeHwnd();
    EXPECT_EQ(grid->GetListCtrl().GetNextItem(-1, LVNI_SELECTED), 59);
    EXPECT_TRUE(WhollyInside(cells, 59, LVIR_ICON)) << "the remembered photo is out of view";
    EXPECT_EQ(RowsPaintedAmiss(cells), std::vector<int>()) << "the grid shows other items than it holds";
}

}  // namespace
