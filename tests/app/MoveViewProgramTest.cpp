// The move view in the running program's main window under Wine, as a
// person meets it: the album list's "Move graphics to another album" brings
// up the move bar over the album's photos with a tick box under each; the
// real mouse ticks and unticks the boxes where the screen shows them, a
// click elsewhere on a cell only selects its photo, the selected caption
// stays readable, and Finish moves exactly the ticked photos.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "browser/FullScreenBrowserDlg.h"
#include "browser/ListViewEx.h"
#include "browser/RightTopSortListView.h"
#include "browser/TopFrame.h"
#include "resources/resource.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestWindows.h"
#include "ui/TabView1.h"

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

void Wait(DWORD ms)
{
    Pump([] { return false; }, ms);
}

// A system colour as the pixel readers give it (0x00RRGGBB).
DWORD PixelColour(int index)
{
    const COLORREF c = ::GetSysColor(index);
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
}

// The pixels of a window's client rectangle, read at client points.
struct Pixels {
    Pixels(HWND window, const CRect& area) : area(area), values(WindowPixelsOf(window, area)) {}
    DWORD At(int x, int y) const
    {
        return values[static_cast<size_t>((y - area.top) * area.Width() + (x - area.left))];
    }
    int Count(const CRect& part, DWORD colour) const
    {
        int count = 0;
        for (int y = std::max(part.top, area.top); y < std::min(part.bottom, area.bottom); ++y)
            for (int x = std::max(part.left, area.left); x < std::min(part.right, area.right); ++x)
                count += At(x, y) == colour ? 1 : 0;
        return count;
    }
    CRect area;
    std::vector<DWORD> values;
};

// The check boxes drawn in the area, found from their sunken frame: the
// shadow's line along the top and down the left, as long as each other,
// with the dark line inside them. Rows first, then left to right.
std::vector<CRect> FindDrawnCheckBoxes(const Pixels& pixels)
{
    const DWORD shadow = PixelColour(COLOR_BTNSHADOW), dark = PixelColour(COLOR_3DDKSHADOW);
    const CRect& area = pixels.area;
    std::vector<CRect> boxes;
    for (int y = area.top; y + 2 < area.bottom; ++y) {
        for (int x = area.left; x + 2 < area.right; ++x) {
            if (pixels.At(x, y) != shadow || (x > area.left && pixels.At(x - 1, y) == shadow) ||
                (y > area.top && pixels.At(x, y - 1) == shadow))
                continue;
            int across = 0, down = 0;
            while (x + across < area.right && pixels.At(x + across, y) == shadow)
                ++across;
            while (y + down < area.bottom && pixels.At(x, y + down) == shadow)
                ++down;
            if (across < 8 || across > 20 || std::abs(across - down) > 1 || pixels.At(x + 1, y + 1) != dark)
                continue;
            // The light edge closes the frame one pixel past the shadow's.
            boxes.emplace_back(x, y, x + across + 1, y + down + 1);
        }
    }
    std::sort(boxes.begin(), boxes.end(), [](const CRect& a, const CRect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return boxes;
}

std::vector<std::string> SortedTexts(HWND list)
{
    std::vector<std::string> texts;
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        texts.push_back(ListItemText(list, i));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The cell width: 0 keeps the grid's own (its rows' 108-pixel pitch),
// another is set with the control's icon spacing.
class MoveViewProgramTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        m_library.reset(new CTestLibrary("vl-move-"));
        const int32_t home = m_library->Category("L", "Home");
        m_beach = m_library->Album("L", home, "Beach", 2, "Sand");
        m_garden = m_library->Album("L", home, "Garden", 5, "Shore");
        m_library->MakeDefault("L", home, m_garden);
        m_previousTexts = SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });
        ASSERT_TRUE(m_main.Create(m_folder.Path(), "English"));
        m_frame = m_main.Frame();
        // The album list's menu is a pop-up of the translated tray menu.
        theApp.BuildTrayMenu();
        m_frame->SelectTab(kLocalPhotoRow);
        m_pane = m_frame->GetCurrentTabPane();
        ASSERT_NE(m_pane, nullptr);
        m_albums = DYNAMIC_DOWNCAST(CRightTopSortListView, m_pane->GetAlbumList());
        ASSERT_NE(m_albums, nullptr);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        Wait(300);
    }
    void TearDown() override
    {
        StopReadingMenus();
        SetLangTextSource(m_previousTexts);
        m_main.Destroy();
        m_frame = nullptr;
        m_library.reset();
    }

    // The middle of the album's row in the tab's album list.
    CPoint RowOf(int32_t album)
    {
        CListCtrl& list = m_albums->GetListCtrl();
        for (int row = 0; row < list.GetItemCount(); ++row) {
            if (m_albums->GetItemKey(row) != album)
                continue;
            CRect bounds;
            list.GetItemRect(row, &bounds, LVIR_BOUNDS);
            return CPoint(bounds.left + 20, bounds.CenterPoint().y);
        }
        ADD_FAILURE() << "no row for album " << album;
        return CPoint(-1, -1);
    }

    // A click on the album's row, and the tab's grid filled with it.
    std::vector<std::string> ShowAlbum(int32_t album, int photos)
    {
        ClickInWindow(m_albums->GetSafeHwnd(), RowOf(album));
        auto* grid = DYNAMIC_DOWNCAST(CListViewEx, m_pane->GetListView());
        EXPECT_TRUE(Pump([&] {
            return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() == photos &&
                   g_pAlbumDB->GetParentUID(std::atoi(grid->GetItemKey(0)), "Photo") == album;
        })) << "the tab's grid did not show album " << album;
        Wait(::GetDoubleClickTime() + 100);
        return SortedTexts(grid->GetSafeHwnd());
    }

    bool PhotoFilesIn(int32_t album, int32_t photo)
    {
        const CString root = g_pAlbumDB->GetDataFolder();
        return ::GetFileAttributesA(StorePhotoFile(root, "L", album, photo, true)) != INVALID_FILE_ATTRIBUTES &&
               ::GetFileAttributesA(StorePhotoThumb(root, "L", album, photo)) != INVALID_FILE_ATTRIBUTES;
    }

    // As a person does it: a click on the Garden row, then its menu's move
    // command; the cells then made as wide as the test's parameter asks and
    // the tick boxes found on the screen, not from the program's own idea
    // of where they are.
    void EnterTheMoveView()
    {
        const CPoint garden = RowOf(m_garden);
        ClickInWindow(m_albums->GetSafeHwnd(), garden);
        Wait(::GetDoubleClickTime() + 100);
        CPoint screen = garden;
        m_albums->ClientToScreen(&screen);
        TrackedMenu menu;
        menu.choose = ID_ALBUM_MOVEPHOTOS;
        ReadNextMenu(&menu);
        RightClickAt(screen);
        const bool entered = Pump([&] { return m_frame->IsMoveMode(); }, 10000);
        StopReadingMenus();
        ASSERT_TRUE(entered) << "the move view did not come up";
        m_grid = DYNAMIC_DOWNCAST(CListViewEx, m_frame->GetSplitter().GetRowPane(kMainListRow));
        m_bar = m_frame->GetSplitter().GetRowPane(kMoveAlbumRow);
        ASSERT_TRUE(m_grid && m_bar);
        ASSERT_TRUE(Pump([&] { return !m_grid->IsLoaderRunning() && m_grid->GetListCtrl().GetItemCount() == 5; }));
        char target[64] = {0};
        ::GetWindowTextA(::GetDlgItem(m_bar->GetSafeHwnd(), IDC_MOVEALBUM_ALBUMCOMBO), target, sizeof(target));
        EXPECT_STREQ(target, "Beach");
        m_list = m_grid->GetSafeHwnd();
        for (int item = 0; item < 5; ++item)
            ASSERT_EQ(ListItemText(m_list, item), "Shore " + std::to_string(item + 1));
        if (GetParam() > 0) {
            // Wider cells, the items one cell apart in a row.
            const DWORD spacing = static_cast<DWORD>(::SendMessageA(m_list, LVM_GETITEMSPACING, FALSE, 0));
            ::SendMessageA(m_list, LVM_SETICONSPACING, 0, MAKELPARAM(GetParam(), HIWORD(spacing)));
            for (int item = 0; item < 5; ++item) {
                POINT at = {8 + item * GetParam(), 0};
                ::SendMessageA(m_list, LVM_SETITEMPOSITION32, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&at));
            }
            ::InvalidateRect(m_list, nullptr, TRUE);
        }
        ::GetClientRect(m_list, &m_client);
        m_boxes = FindDrawnCheckBoxes(Pixels(m_list, m_client));
        ASSERT_EQ(m_boxes.size(), 5u) << "a tick box under each thumbnail";
        for (int item = 0; item < 5; ++item) {
            CRect bounds;
            m_grid->GetListCtrl().GetItemRect(item, &bounds, LVIR_BOUNDS);
            EXPECT_TRUE(bounds.PtInRect(Box(item).CenterPoint())) << "box " << item;
        }
    }
    const CRect& Box(int item) const { return m_boxes[static_cast<size_t>(item)]; }
    // The picture of the item as the control places it.
    CPoint PictureOf(int item)
    {
        CRect icon;
        m_grid->GetListCtrl().GetItemRect(item, &icon, LVIR_ICON);
        return icon.CenterPoint();
    }
    // A click in the grid, and the item it selects.
    void ClickInTheGrid(CPoint at, int selects)
    {
        ClickInWindow(m_list, at);
        EXPECT_TRUE(Pump([&] { return m_grid->GetListCtrl().GetNextItem(-1, LVNI_SELECTED) == selects; }, 5000))
            << "the clicked photo is selected";
        Wait(100);
    }
    std::string ShotName(const char* name) const
    {
        return std::string(name) + (GetParam() > 0 ? "-wide-cells.bmp" : ".bmp");
    }

    CTempFolder m_folder;
    std::unique_ptr<CTestLibrary> m_library;
    CTestMainFrame m_main;
    CMainFrame* m_frame = nullptr;
    CTabView1* m_pane = nullptr;
    CRightTopSortListView* m_albums = nullptr;
    int32_t m_beach = 0, m_garden = 0;
    LangTextSource m_previousTexts = nullptr;
    // The move view, once entered.
    CListViewEx* m_grid = nullptr;
    CWnd* m_bar = nullptr;
    HWND m_list = nullptr;
    CRect m_client;
    std::vector<CRect> m_boxes;
};

// Cells of two widths: a box placed at a fixed offset from the cell's edge
// and one drawn at the picture's edge meet at neither.
TEST_P(MoveViewProgramTest, TickBoxesAnswerWhereTheyAreDrawnAndFinishMovesTheTickedPhotos)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheMoveView());
    enum Where { kBox, kBesideTheBox, kPicture, kBoxTwiceQuickly };
    const struct {
        const char* what;
        int item;
        Where where;
        std::vector<int> ticked;
    } clicks[] = {
        {"the box under Shore 2", 1, kBox, {1}},
        {"the box under Shore 4", 3, kBox, {1, 3}},
        {"the box under Shore 1", 0, kBox, {0, 1, 3}},
        {"the box under Shore 5", 4, kBox, {0, 1, 3, 4}},
        {"the picture of Shore 3", 2, kPicture, {0, 1, 3, 4}},
        {"the box under Shore 3", 2, kBox, {0, 1, 2, 3, 4}},
        {"the box under Shore 1 again", 0, kBox, {1, 2, 3, 4}},
        {"the box under Shore 5 again", 4, kBox, {1, 2, 3}},
        {"the box under Shore 3 again", 2, kBox, {1, 3}},
        {"the caption line just right of the box under Shore 5", 4, kBesideTheBox, {1, 3}},
        // A double click: two clicks on the box, and no picture page.
        {"two quick clicks on the box under Shore 4", 3, kBoxTwiceQuickly, {1, 3}},
    };
    const DWORD tick = PixelColour(COLOR_WINDOWTEXT);
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        const CRect& box = Box(click.item);
        CPoint at = box.CenterPoint();
        if (click.where == kBesideTheBox)
            at.x = box.right + 3;
        else if (click.where == kPicture)
            at = PictureOf(click.item);
        if (click.where == kBoxTwiceQuickly) {
            bool pageOpened = false;
            WithModalStep(
                [&] {
                    ClickInWindow(m_list, at);
                    MouseButton(true);
                    MouseButton(false);
                    Wait(::GetDoubleClickTime() + 300);
                },
                [&] {
                    CFullScreenBrowserDlg* page = m_frame->GetPageDialog();
                    if (!page || !page->GetSafeHwnd())
                        return false;
                    pageOpened = true;
                    ::PostMessageA(page->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
                    return true;
                });
            EXPECT_FALSE(pageOpened) << "a double click on a tick box opened the picture page";
            Pump([&] { return m_frame->GetPageDialog() == nullptr; }, 5000);
            Wait(100);
        } else {
            ClickInTheGrid(at, click.item);
        }
        const Pixels shown(m_list, m_client);
        for (int item = 0; item < 5; ++item) {
            const bool ticked = std::count(click.ticked.begin(), click.ticked.end(), item) > 0;
            EXPECT_EQ(m_grid->IsTicked(m_grid->GetItemKey(item)), ticked) << "Shore " << item + 1;
            CRect inside = Box(item);
            inside.DeflateRect(2, 2);
            EXPECT_EQ(shown.Count(inside, tick) > 0, ticked) << "the box drawn under Shore " << item + 1;
        }
    }
    SaveWindowShot(m_frame->GetSafeHwnd(), ShotName("move-view-ticks").c_str());

    // Finish, with the mouse: Shore 2 and Shore 4 go to Beach, the rest
    // stay, files and thumbnails with them.
    const std::vector<int32_t> photos = g_pAlbumDB->GetAlbumPhotoUIDs(m_garden, "L");
    ASSERT_EQ(photos.size(), 5u);
    HWND finish = ::GetDlgItem(m_bar->GetSafeHwnd(), IDC_MOVEALBUM_FINISH);
    CRect finishRect;
    ::GetClientRect(finish, &finishRect);
    ClickInWindow(finish, finishRect.CenterPoint());
    ASSERT_TRUE(Pump([&] { return !m_frame->IsMoveMode(); }, 10000)) << "Finish did not leave the move view";
    EXPECT_TRUE(m_main.messages.empty()) << m_main.messages.front();
    EXPECT_EQ(g_pAlbumDB->GetAlbumPhotoCount(m_garden, "L"), 3);
    EXPECT_EQ(g_pAlbumDB->GetAlbumPhotoCount(m_beach, "L"), 4);
    for (int item = 0; item < 5; ++item) {
        SCOPED_TRACE("Shore " + std::to_string(item + 1));
        const bool moved = item == 1 || item == 3;
        const int32_t photo = photos[static_cast<size_t>(item)];
        EXPECT_EQ(g_pAlbumDB->GetParentUID(photo, "Photo"), moved ? m_beach : m_garden);
        EXPECT_EQ(PhotoFilesIn(m_beach, photo), moved);
        EXPECT_EQ(PhotoFilesIn(m_garden, photo), !moved);
    }
    ASSERT_EQ(m_frame->GetCurrentRow(), static_cast<int>(kLocalPhotoRow));
    EXPECT_EQ(ShowAlbum(m_beach, 4), (std::vector<std::string>{"Sand 1", "Sand 2", "Shore 2", "Shore 4"}));
    EXPECT_EQ(ShowAlbum(m_garden, 3), (std::vector<std::string>{"Shore 1", "Shore 3", "Shore 5"}));
    ExpectLibraryConsistent(*g_pAlbumDB);
}

// The caption line lies on the grid's grey, below the white cell: the
// selected photo's caption stands on a fill of its own, the highlight
// while the grid has the focus and the button face once it has gone, in
// the text colour made for that fill; the other captions stay as they are.
TEST_P(MoveViewProgramTest, TheSelectedCaptionCanBeReadWithAndWithoutTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheMoveView());
    ClickInTheGrid(PictureOf(4), 4);
    ASSERT_EQ(::GetFocus(), m_list);
    // From the box to the next one in its row.
    auto captionLine = [&](int item) {
        const CRect& box = Box(item);
        const int end = item + 1 < 5 && Box(item + 1).top == box.top ? Box(item + 1).left : m_client.right;
        return CRect(box.right, box.top, end, box.bottom);
    };
    auto expectCaptions = [&](int fill, int text) {
        const Pixels shown(m_list, m_client);
        for (int item = 0; item < 5; ++item) {
            SCOPED_TRACE("Shore " + std::to_string(item + 1));
            const CRect line = captionLine(item);
            if (item == 4) {
                EXPECT_GE(shown.Count(line, PixelColour(fill)), 5 * line.Height()) << "the caption's fill";
                EXPECT_GT(shown.Count(line, PixelColour(text)), 0) << "the caption's text";
            } else {
                EXPECT_EQ(shown.Count(line, PixelColour(COLOR_HIGHLIGHT)), 0);
                EXPECT_GT(shown.Count(line, PixelColour(COLOR_BTNTEXT)), 0) << "the caption's text";
            }
        }
    };
    {
        SCOPED_TRACE("with the focus");
        expectCaptions(COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT);
    }
    SaveWindowShot(m_frame->GetSafeHwnd(), ShotName("move-view-caption-focused").c_str());

    // The focus goes to the bar's album list.
    HWND albums = ::GetDlgItem(m_bar->GetSafeHwnd(), IDC_MOVEALBUM_ALBUMCOMBO);
    CRect albumsRect;
    ::GetClientRect(albums, &albumsRect);
    ClickInWindow(albums, albumsRect.CenterPoint());
    Wait(200);
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(Pump([&] { return ::GetFocus() != m_list; }, 3000));
    Wait(100);
    {
        SCOPED_TRACE("without the focus");
        expectCaptions(COLOR_BTNFACE, COLOR_BTNTEXT);
    }
    SaveWindowShot(m_frame->GetSafeHwnd(), ShotName("move-view-caption-unfocused").c_str());
    EXPECT_TRUE(m_main.messages.empty()) << m_main.messages.front();
}

// The bar is painted whole each time it shows: between its controls lies
// its own grey only, the first time, when it comes back after Back, and
// after a visit to the web album tab and a sort of the album list by its
// pictures (the tab's album list and tool strip stayed visible there).
class MoveBarPaintTest : public MoveViewProgramTest {
protected:
    void ClickTab(int index)
    {
        auto* top = DYNAMIC_DOWNCAST(CTopFrame, m_frame->GetSplitter().GetRowPane(0));
        ASSERT_NE(top, nullptr);
        ClickInWindow(top->GetTabBar().GetSafeHwnd(), top->GetTabBar().GetTabRect(index).CenterPoint());
        Wait(500);
    }
    // A click on the album list's column header of that caption.
    void ClickHeader(const char* caption)
    {
        HWND header = reinterpret_cast<HWND>(::SendMessageA(m_albums->GetListCtrl().GetSafeHwnd(), LVM_GETHEADER, 0, 0));
        const int count = static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = {0};
            HDITEMA item = {};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            ::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            if (std::string(text) != caption)
                continue;
            CRect rect;
            ::SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rect));
            ClickInWindow(header, rect.CenterPoint());
            Wait(500);
            return;
        }
        ADD_FAILURE() << "no column " << caption;
    }
    // The bar's pixels outside its controls that are not its grey.
    int StrayPixels()
    {
        Wait(300);
        CRect client;
        m_bar->GetClientRect(&client);
        std::vector<CRect> controls;
        for (HWND child = ::GetWindow(m_bar->GetSafeHwnd(), GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(child))
                continue;
            CRect rect;
            ::GetWindowRect(child, &rect);
            m_bar->ScreenToClient(&rect);
            controls.push_back(rect);
        }
        const std::vector<DWORD> pixels = ScreenPixelsOf(m_bar->GetSafeHwnd(), client);
        int stray = 0;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x) {
                const bool onControl = std::any_of(controls.begin(), controls.end(),
                                                   [&](const CRect& rect) { return rect.PtInRect(CPoint(x, y)); });
                const DWORD pixel = pixels[static_cast<size_t>((y - client.top) * client.Width() + (x - client.left))];
                stray += !onControl && pixel != 0xE7E7E7 ? 1 : 0;
            }
        return stray;
    }
};

TEST_P(MoveBarPaintTest, TheBarIsPaintedWholeEachTimeItShows)
{
    const struct {
        const char* what;
        std::function<void()> before;
    } shows[] = {
        {"the first time", [] {}},
        {"again after Back", [] {}},
        {"after the web album tab and a sort by pictures",
         [&] {
             ClickTab(2);
             ClickTab(1);
             ClickHeader("Pics");
         }},
    };
    int show = 0;
    for (const auto& way : shows) {
        SCOPED_TRACE(way.what);
        way.before();
        ASSERT_EQ(m_frame->GetCurrentRow(), static_cast<int>(kLocalPhotoRow));
        ASSERT_NO_FATAL_FAILURE(EnterTheMoveView());
        EXPECT_EQ(StrayPixels(), 0) << "pixels of other screens between the bar's controls";
        SaveWindowShot(m_frame->GetSafeHwnd(), ("move-bar-shown-" + std::to_string(++show) + ".bmp").c_str());
        HWND back = ::GetDlgItem(m_bar->GetSafeHwnd(), IDC_MOVEALBUM_CANCEL);
        CRect backRect;
        ::GetClientRect(back, &backRect);
        ClickInWindow(back, backRect.CenterPoint());
        ASSERT_TRUE(Pump([&] { return !m_frame->IsMoveMode(); }, 10000)) << "Back did not leave the move view";
        Wait(300);
    }
    EXPECT_TRUE(m_main.messages.empty()) << m_main.messages.front();
}

INSTANTIATE_TEST_SUITE_P(OneCellWidth, MoveBarPaintTest, ::testing::Values(0));

INSTANTIATE_TEST_SUITE_P(CellWidths, MoveViewProgramTest, ::testing::Values(0, 150),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param > 0 ? "Wide" + std::to_string(info.param) : std::string("TheGrids");
                         });

}  // namespace
