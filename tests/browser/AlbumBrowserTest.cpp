// The album browser on real windows under Wine, on a real library filled
// through the library operations: the category tree and album list of a
// tab, the thumbnail grid and its background loader, read back through the
// controls' own messages.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrameRows.h"
#include "app/VellumarView.h"
#include "base/LangText.h"
#include "base/RegistryHelpers.h"
#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "library/SqlText.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/LefTopTreeView.h"
#include "browser/ListViewEx.h"
#include "browser/RightTopFormView.h"
#include "browser/RightTopSortListView.h"
#include "browser/ThumbnailRender.h"
#include "framework/Afx.h"
#include "image/PixImage.h"
#include "resources/resource.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestRows.h"
#include "tests/support/TestWindows.h"
#include "ui/TabView1.h"

CWinApp theTestApp("VellumarBrowserTest");

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs);
}

class TestHost : public CBrowserHost {
public:
    CTabView1* GetCurrentTabPane() override { return pane; }
    bool Confirm(const char* text, bool* noMore) override
    {
        questions.push_back(text);
        if (noMore)
            *noMore = false;
        return answer;
    }
    bool DeleteOnService(const char*, int32_t) override { return false; }
    void ShowAlbumInTab(const char* type, int32_t category, int32_t album) override
    {
        shownAlbums.push_back(std::string(type) + " " + std::to_string(category) + " " + std::to_string(album));
    }
    bool IsLoggedIn() override { return loggedIn; }
    // The request as "<kind> <tag>" and the show's attributes, "name=value".
    void ShowPageRequest(const char* kind, IXMLDOMElement* request) override
    {
        std::string text = std::string(kind) + " " + static_cast<const char*>(GetXMLTagName(request));
        for (const char* name : {"Name", "PUID", "AUID", "CUID", "BUID", "NUID", "Type"})
            text += std::string(" ") + name + "=" + static_cast<const char*>(GetXMLAttribute(request, name));
        pageRequests.push_back(text);
    }
    // The album pop-up of the program's menu; the test reads its items'
    // states while it is up.
    CMenu* GetContextMenu(int position, bool) override
    {
        if (!menu.GetSafeHmenu() && !menu.LoadMenu(IDR_TRAYMENU))
            return nullptr;
        return menu.GetSubMenu(position);
    }
    // The tool strip's album pop-up of the same menu.
    CMenu* GetAlbumMenu(bool) override
    {
        if (!menu.GetSafeHmenu() && !menu.LoadMenu(IDR_TRAYMENU))
            return nullptr;
        return menu.GetSubMenu(kStripMenuPosition);
    }
    static constexpr int kStripMenuPosition = 8;
    CTabView1* pane = nullptr;
    bool answer = true;
    bool loggedIn = false;
    CMenu menu;
    std::vector<std::string> questions;
    std::vector<std::string> shownAlbums;
    std::vector<std::string> pageRequests;
};

// Items as the list control reports them.
struct Item {
    std::string text;
    int image;
    bool selected;
};

std::vector<Item> ReadItems(HWND list)
{
    std::vector<Item> items;
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {0};
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        item.stateMask = LVIS_SELECTED;
        ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        items.push_back({text, item.iImage, (item.state & LVIS_SELECTED) != 0});
    }
    return items;
}

class AlbumBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_previousTexts = SetLangTextSource([](const char* key) { return CString(key); });
        m_library.reset(new CTestLibrary("vl-browser-"));
        m_db = &m_library->Db();
        SetBrowserHost(&m_host);
        ASSERT_TRUE(m_rows.Create("browser"));
    }
    void TearDown() override
    {
        m_rows.Destroy();
        SetBrowserHost(nullptr);
        m_db = nullptr;
        m_library.reset();
        SetLangTextSource(m_previousTexts);
        CoUninitialize();
    }

    // Shows the tab's pane as the main window does on a first visit.
    CTabView1* OpenTab(int row)
    {
        m_host.pane = m_rows.TabPane(row);
        return m_rows.OpenTab(row);
    }
    CTabView1* OpenTab(const char* type) { return OpenTab(m_rows.RowOfType(type)); }
    static CVellumarView* Grid(CTabView1* pane) { return DYNAMIC_DOWNCAST(CVellumarView, pane->GetListView()); }
    static CRightTopSortListView* Albums(CTabView1* pane)
    {
        return DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList());
    }
    static CLefTopTreeView* Tree(CTabView1* pane) { return DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView()); }
    static bool Loaded(CListViewEx* grid) { return !grid->IsLoaderRunning(); }

    int32_t Category(const char* type, const char* name) { return m_library->Category(type, name); }
    int32_t Album(const char* type, int32_t category, const char* name, int photos, const char* prefix = "Photo")
    {
        return m_library->Album(type, category, name, photos, prefix);
    }

    LangTextSource m_previousTexts = nullptr;
    std::unique_ptr<CTestLibrary> m_library;
    CAlbumDB* m_db = nullptr;
    TestHost m_host;
    CTestRows m_rows;
};

TEST_F(AlbumBrowserTest, ATabShowsItsTreeAlbumsAndTheDefaultAlbumsThumbnails)
{
    const int32_t beach = Category("L", "Beach");
    const int32_t hills = Category("L", "Hills");
    const int32_t empty = Album("L", beach, "Empty", 0);
    const int32_t summer = Album("L", beach, "Summer", 12, "Sea");
    Album("L", hills, "Walks", 2);
    m_db->SetDUID(beach, "Category", summer);
    m_db->SetDUID(m_db->GetBranchUID(0, "L"), "Branch", beach);
    const int32_t cover = m_db->GetAlbumPhotoUIDs(summer, "L")[4];
    m_db->SetDUID(summer, "AlbumG", cover);

    CTabView1* pane = OpenTab(2);
    ASSERT_NE(pane, nullptr);
    CTreeCtrl& tree = Tree(pane)->GetTreeCtrl();
    // Two branches (the second the time branch with the year categories).
    HTREEITEM first = tree.GetRootItem();
    EXPECT_EQ(std::string(tree.GetItemText(first)), "CATEGORY_ALLTYPES");
    std::vector<std::string> categories;
    for (HTREEITEM c = tree.GetChildItem(first); c; c = tree.GetNextSiblingItem(c))
        categories.push_back(std::string(tree.GetItemText(c)));
    EXPECT_EQ(categories, (std::vector<std::string>{"Beach", "Hills"}));
    EXPECT_EQ(tree.GetItemData(tree.GetSelectedItem()), static_cast<DWORD_PTR>(beach));

    CRightTopSortListView* albums = Albums(pane);
    HWND list = albums->GetSafeHwnd();
    ASSERT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ListItemText(list, 0, 0), "Empty");
    EXPECT_EQ(ListItemText(list, 1, 0), "Summer");
    EXPECT_EQ(ListItemText(list, 1, 1), "Beach");
    EXPECT_EQ(ListItemText(list, 1, 2), "12");
    EXPECT_EQ(albums->GetItemKey(0), empty);
    EXPECT_EQ(albums->GetItemKey(1), summer);
    EXPECT_EQ(albums->GetShownAlbum(), summer);

    CVellumarView* grid = Grid(pane);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    const std::vector<Item> items = ReadItems(grid->GetSafeHwnd());
    ASSERT_EQ(items.size(), 12u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, "Sea " + std::to_string(i + 1));
        EXPECT_EQ(items[i].image, static_cast<int>(i));
        EXPECT_EQ(items[i].selected, i == 4) << i;
    }
    EXPECT_EQ(grid->GetItemUid(4), cover);
    // The grid's rows: 108 pixels apart from x = 8, a new row once the next
    // picture would reach the right edge.
    CRect client;
    grid->GetClientRect(&client);
    ASSERT_GE(client.Width(), 8 + 108 + 100 + 1) << "the grid is too narrow to show rows";
    POINT origin = {};
    ::SendMessageA(grid->GetSafeHwnd(), LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&origin));
    int x = 8, row = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && x + 100 >= client.Width()) {
            x = 8;
            ++row;
        }
        POINT at = {};
        ::SendMessageA(grid->GetSafeHwnd(), LVM_GETITEMPOSITION, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&at));
        EXPECT_EQ(at.x - origin.x, x - 8) << i;
        EXPECT_EQ(at.y > origin.y, row > 0) << i;
        x += 108;
    }
    EXPECT_EQ(::ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(
                  ::SendMessageA(grid->GetSafeHwnd(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0))),
              12);

    // Another category: its default album is gone, so the first listed
    // album is shown, and the tree remembers the category.
    HTREEITEM hillsItem = Tree(pane)->FindChildByData(first, hills);
    m_db->SetDUID(hills, "Category", 9999);
    Tree(pane)->SelectNode(hillsItem, TRUE);
    EXPECT_EQ(m_db->GetBranchDUID("L", m_db->GetBranchUID(0, "L")), hills);
    ASSERT_TRUE(Pump([&] { return Loaded(grid) && ReadItems(grid->GetSafeHwnd()).size() == 2u; }));
    EXPECT_EQ(ReadItems(grid->GetSafeHwnd())[0].text, "Photo 1");
    EXPECT_TRUE(ReadItems(grid->GetSafeHwnd())[0].selected);

    CTabView1* wallpaper = OpenTab(1);
    ASSERT_NE(wallpaper, nullptr);
    EXPECT_EQ(Tree(wallpaper)->GetTreeCtrl().GetCount(), 1u);  // the one branch, no category yet
    EXPECT_EQ(::SendMessageA(Albums(wallpaper)->GetSafeHwnd(), LVM_GETITEMCOUNT, 0, 0), 0);
}

// The grid's client area as it paints it now, read back pixel by pixel.
class ClientPixels {
public:
    explicit ClientPixels(HWND window)
    {
        ::UpdateWindow(window);
        CRect client;
        ::GetClientRect(window, &client);
        HDC dc = ::GetDC(window);
        m_dc = ::CreateCompatibleDC(dc);
        m_bitmap = ::CreateCompatibleBitmap(dc, client.Width(), client.Height());
        m_old = ::SelectObject(m_dc, m_bitmap);
        ::BitBlt(m_dc, 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
        ::ReleaseDC(window, dc);
    }
    ~ClientPixels()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// Pixel (x, y) of image `index` as the image list itself draws it.
COLORREF ImagePixel(HIMAGELIST images, int index, int x, int y)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 100, 100);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::ImageList_Draw(images, index, dc, 0, 0, ILD_NORMAL);
    const COLORREF pixel = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return pixel;
}

TEST_F(AlbumBrowserTest, TheGridPaintsEveryShownThumbnailInItsPlaceAtAnyScroll)
{
    const int32_t album = Album("L", Category("L", "Paint"), "Paint", 90);
    CTabView1* pane = OpenTab(2);
    CVellumarView* grid = Grid(pane);
    Albums(pane)->ShowAlbumContents(album, false, pane);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    HWND list = grid->GetSafeHwnd();
    ::SetFocus(list);
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    ASSERT_NE(images, nullptr);
    CRect client;
    ::GetClientRect(list, &client);
    ASSERT_GT(client.Height(), 150) << "the grid is too low to show a row";
    const int selected = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    ASSERT_GE(selected, 0);

    // Inside the picture square only: its one-pixel edge carries the frame.
    const POINT probes[] = {{3, 3}, {50, 50}, {20, 75}, {96, 96}, {80, 10}};
    // At the top, after scrolling down part of a row and a row and a half,
    // and back: the pictures follow the items wherever the grid stands.
    const int scrolls[] = {0, 37, 120, -157};
    int checkedItems = 0;
    for (int scroll : scrolls) {
        ::SendMessageA(list, LVM_SCROLL, 0, scroll);
        ClientPixels shown(list);
        const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int item = 0; item < count; ++item) {
            RECT icon = {LVIR_ICON};
            ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&icon));
            const int left = icon.left + (icon.right - icon.left - 100) / 2;
            const int top = icon.top + std::max(0, static_cast<int>(icon.bottom - icon.top - 100) / 2);
            if (left < 0 || top < 0 || left + 100 > client.right || top + 100 > client.bottom)
                continue;
            ++checkedItems;
            for (const POINT& p : probes)
                ASSERT_EQ(shown.At(left + p.x, top + p.y), ImagePixel(images, item, p.x, p.y))
                    << "item " << item << " at (" << p.x << ", " << p.y << "), scrolled by " << scroll;
            // The selection's frame round the square, a plain frame on it
            // for the others.
            if (item == selected) {
                EXPECT_EQ(shown.At(left - 1, top + 50), ::GetSysColor(COLOR_HIGHLIGHT)) << item;
            }
            else
                EXPECT_EQ(shown.At(left, top + 50), RGB(0xE4, 0xE4, 0xE4)) << item;
        }
    }
    EXPECT_GT(checkedItems, 8);
    SaveWindowShot(::GetParent(list), "album-grid.bmp");
}

TEST_F(AlbumBrowserTest, TheLoaderHandlesEmptyAlbumsFoldersAndASecondFill)
{
    const int32_t category = Category("L", "Many");
    const int32_t big = Album("L", category, "Big", 400);
    const int32_t small = Album("L", category, "Small", 3, "Small");
    const int32_t none = Album("L", category, "None", 0);
    CTabView1* pane = OpenTab(2);
    CVellumarView* grid = Grid(pane);
    CRightTopSortListView* albums = Albums(pane);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));

    struct Case {
        const char* name;
        int32_t album;
        size_t items;
        bool loaderRan;
    } cases[] = {{"empty album", none, 0, false}, {"small album", small, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        albums->ShowAlbumContents(c.album, false, pane);
        EXPECT_EQ(grid->IsLoaderRunning(), c.loaderRan);
        ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
        EXPECT_EQ(ReadItems(grid->GetSafeHwnd()).size(), c.items);
    }

    // A second fill while the first loads: the first stops before the
    // lists change, and the window keeps answering meanwhile.
    albums->ShowAlbumContents(big, false, pane);
    ASSERT_TRUE(grid->IsLoaderRunning());
    DWORD worst = 0;
    for (int i = 0; i < 20 && grid->IsLoaderRunning(); ++i) {
        const DWORD start = ::GetTickCount();
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutA(grid->GetSafeHwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer);
        worst = std::max(worst, ::GetTickCount() - start);
        Pump([] { return false; }, 5);
    }
    EXPECT_LT(worst, 500u);
    albums->ShowAlbumContents(small, false, pane);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    std::vector<Item> items = ReadItems(grid->GetSafeHwnd());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].text, "Small 3");

    // The photo to select is not in the album: item 0 is selected.
    CSQLiteCursor rows = CAlbumDB::QueryAlbumPhotos("L", small);
    grid->FillFromQuery(rows, grid->GetFolder(), 987654);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    items = ReadItems(grid->GetSafeHwnd());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].selected);
    EXPECT_EQ(grid->GetItemToSelect(), 0);

    // A folder without pictures: the loader still runs once and reports.
    const std::string folder = m_library->Folder() + "\\nopictures";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "\\notes.txt") << "text";
    grid->FillFromFolder(folder.c_str(), 0);
    EXPECT_TRUE(grid->IsLoaderRunning());
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    EXPECT_EQ(ReadItems(grid->GetSafeHwnd()).size(), 0u);
}

// The loader reads the files ahead on a thread of its own where the process
// has three processors or more, and reads each itself on fewer (or when a
// file is too large to hold ahead): either way, every item gets its own
// picture, one whose ending names the wrong format included, and a file
// that holds no picture gives a white square.
TEST_F(AlbumBrowserTest, EveryItemGetsItsOwnPictureWhicheverWayItsFileIsRead)
{
    const std::string folder = m_library->Folder() + "\\pictures";
    std::filesystem::create_directories(folder);
    auto save = [&](const char* name, uint32_t width, uint32_t height, COLORREF colour, uint32_t format) {
        CPixImage picture;
        ASSERT_NE(picture.Create(width, height, 24), nullptr);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                picture.SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), colour);
        ASSERT_TRUE(picture.Save((folder + "\\" + name).c_str(), format));
    };
    const COLORREF white = RGB(255, 255, 255);
    struct Case {
        const char* name;
        COLORREF shown;
    } cases[] = {
        {"a.jpg", RGB(200, 40, 40)},
        {"b.jpg", RGB(30, 160, 60)},   // a BMP under a JPEG's ending
        {"c.bmp", RGB(20, 60, 210)},   // 1,600 x 1,000: larger than what is read ahead
        {"d.jpg", white},              // no picture in it
        {"e.jpg", white},              // empty
    };
    save("a.jpg", 100, 100, cases[0].shown, PIXIMAGE_FORMAT_JPG);
    save("b.jpg", 100, 100, cases[1].shown, PIXIMAGE_FORMAT_BMP);
    save("c.bmp", 1600, 1000, cases[2].shown, PIXIMAGE_FORMAT_BMP);
    std::ofstream(folder + "\\d.jpg", std::ios::binary) << std::string(3000, 'x');
    std::ofstream(folder + "\\e.jpg", std::ios::binary);
    ASSERT_GT(std::filesystem::file_size(folder + "\\c.bmp"), 4u << 20);

    CTabView1* pane = OpenTab(2);
    CVellumarView* grid = Grid(pane);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    HWND list = grid->GetSafeHwnd();
    DWORD_PTR allowed = 0, system = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &allowed, &system));
    for (const DWORD_PTR processors : {static_cast<DWORD_PTR>(1), allowed}) {
        SCOPED_TRACE(testing::Message() << "processors 0x" << std::hex << processors);
        ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), processors));
        grid->FillFromFolder(folder.c_str(), 0);
        const bool loaded = Pump([&] { return Loaded(grid); });
        ::SetProcessAffinityMask(::GetCurrentProcess(), allowed);
        ASSERT_TRUE(loaded);
        const std::vector<Item> items = ReadItems(list);
        ASSERT_EQ(items.size(), std::size(cases));
        HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
        for (const Item& item : items) {
            const Case* c = std::find_if(std::begin(cases), std::end(cases),
                                         [&](const Case& k) { return item.text == k.name; });
            ASSERT_NE(c, std::end(cases)) << item.text;
            const COLORREF pixel = ImagePixel(images, item.image, 50, 50);
            // The JPEG's colour comes back within its rounding.
            EXPECT_NEAR(GetRValue(pixel), GetRValue(c->shown), 3) << item.text;
            EXPECT_NEAR(GetGValue(pixel), GetGValue(c->shown), 3) << item.text;
            EXPECT_NEAR(GetBValue(pixel), GetBValue(c->shown), 3) << item.text;
            EXPECT_EQ(ImagePixel(images, item.image, 0, 0), c->shown == white ? white : RGB(192, 0, 0)) << item.text;
        }
    }
}

// The grid holds its scroll bars while the loader inserts items (every
// change of the scroll range is costly under Wine): the rows must show
// meanwhile, and every way a run ends, by itself or stopped by the next
// fill, must leave a grid that scrolls to its last item.
TEST_F(AlbumBrowserTest, TheGridShowsRowsWhileLoadingAndScrollsToItsLastItemOnceLoaded)
{
    const int32_t category = Category("L", "Scroll");
    const int32_t big = Album("L", category, "Big", 300);
    const int32_t other = Album("L", category, "Other", 150, "Other");
    CTabView1* pane = OpenTab(2);
    CVellumarView* grid = Grid(pane);
    CRightTopSortListView* albums = Albums(pane);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    HWND list = grid->GetSafeHwnd();
    CRect client;
    ::GetClientRect(list, &client);
    ASSERT_GT(client.Height(), 150) << "the grid is too low to show a row";

    auto imagesOf = [list] {
        return reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    };
    albums->ShowAlbumContents(big, false, pane);
    ASSERT_TRUE(grid->IsLoaderRunning());
    ASSERT_TRUE(Pump([&] { return Loaded(grid) || ::ImageList_GetImageCount(imagesOf()) > 0; }));
    if (!Loaded(grid)) {
        // Item 0's picture and frame are on the screen before the run ends.
        ClientPixels shown(list);
        RECT icon = {LVIR_ICON};
        ::SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
        const int left = icon.left + (icon.right - icon.left - 100) / 2;
        const int top = icon.top + std::max(0, static_cast<int>(icon.bottom - icon.top - 100) / 2);
        EXPECT_EQ(shown.At(left + 50, top + 50), ImagePixel(imagesOf(), 0, 50, 50));
        EXPECT_EQ(shown.At(left, top + 50), RGB(0xE4, 0xE4, 0xE4));
    }

    auto scrollsToTheEnd = [&](const char* name, int items) {
        SCOPED_TRACE(name);
        ASSERT_EQ(static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)), items);
        EXPECT_EQ(::GetWindowLongA(list, GWL_STYLE) & LVS_NOSCROLL, 0);
        ::SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(items - 1), FALSE);
        Pump([] { return false; }, 20);
        RECT last = {LVIR_BOUNDS}, first = {LVIR_BOUNDS};
        ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(items - 1), reinterpret_cast<LPARAM>(&last));
        ::SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
        EXPECT_GE(last.top, 0);
        EXPECT_LE(last.bottom, client.bottom);
        EXPECT_LT(first.top, 0) << "the grid did not scroll";
        ::SendMessageA(list, LVM_ENSUREVISIBLE, 0, FALSE);
    };
    // The next fill stops this run, most likely amid its inserts.
    albums->ShowAlbumContents(other, false, pane);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    scrollsToTheEnd("after a stopped run", 150);
    albums->ShowAlbumContents(big, false, pane);
    ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
    scrollsToTheEnd("after a whole run", 300);
}

TEST_F(AlbumBrowserTest, CaptionsAreCutBetweenCharactersAndTheCutEnds)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics;
    ::GetTextMetricsA(dc, &metrics);
    auto width = [dc](const CString& s) {
        SIZE size;
        ::GetTextExtentPoint32A(dc, s, s.GetLength(), &size);
        return static_cast<int>(size.cx);
    };
    std::string doubleByte;
    for (int i = 0; i < 30; ++i)
        doubleByte += "\xB0\xA1";
    struct Case {
        const char* name;
        CString text;
        int maxWidth;
        int charWidth;
    } cases[] = {
        {"fits", "Short", 120, metrics.tmMaxCharWidth},
        {"long text", "A very long caption of a holiday photo at the sea", 120, metrics.tmMaxCharWidth},
        {"double-byte", doubleByte.c_str(), 120, metrics.tmMaxCharWidth},
        {"narrow width", "Wide caption", 1, metrics.tmMaxCharWidth},
        {"tiny character width", "A very long caption of a holiday photo at the sea", 120, 1},
        {"no character width", "A very long caption of a holiday photo at the sea", 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString fitted = CListViewEx::FitCaption(dc, c.maxWidth, c.text, c.charWidth);
        if (width(c.text) <= c.maxWidth || c.charWidth <= 0) {
            EXPECT_EQ(fitted, c.text);
            continue;
        }
        ASSERT_GE(fitted.GetLength(), 2);
        EXPECT_EQ(fitted.Right(2), CString(".."));
        EXPECT_TRUE(width(fitted) <= c.maxWidth || fitted == "..");
        // Never half a character: the kept double-byte part is whole.
        const CString head = fitted.Left(fitted.GetLength() - 2);
        int high = 0;
        for (int i = 0; i < head.GetLength(); ++i)
            high += static_cast<unsigned char>(head[i]) >= 0xA1;
        EXPECT_EQ(high % 2, 0);
        EXPECT_EQ(std::string(c.text).compare(0, static_cast<size_t>(head.GetLength()), std::string(head)), 0);
    }
    ::DeleteDC(dc);
}

// The loader copies stored 100 x 100 thumbnails straight into its strips;
// what it shows must be what drawing them through the device context gives,
// frame included. Other shapes still go through the device context.
TEST_F(AlbumBrowserTest, ASquareThumbnailIsCopiedAsTheDeviceContextWouldDrawIt)
{
    for (const SIZE size : {SIZE{100, 100}, SIZE{100, 60}, SIZE{37, 80}}) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        CPixImage picture;
        ASSERT_NE(picture.Create(static_cast<uint32_t>(size.cx), static_cast<uint32_t>(size.cy), 24), nullptr);
        for (uint32_t y = 0; y < static_cast<uint32_t>(size.cy); ++y) {
            BYTE* row = picture.GetBits(y);
            for (uint32_t x = 0; x < static_cast<uint32_t>(size.cx) * 3; ++x)
                row[x] = static_cast<BYTE>(x * 7 + y * 13);
        }
        CThumbnailCanvas drawn;
        ASSERT_TRUE(drawn.Render(picture));
        std::vector<unsigned char> copied(100 * 300 + 16, 0x55);
        CThumbnailCanvas direct;
        ASSERT_TRUE(direct.RenderTo(picture, copied.data(), 300));
        const auto* expected = static_cast<const unsigned char*>(drawn.Bits());
        EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + 100 * 300, expected));
        EXPECT_EQ(copied[100 * 300], 0x55) << "nothing written past the square";
        // The frame's corner and a pixel inside, read as the screen shows them.
        EXPECT_EQ(copied[2], 192);
        EXPECT_EQ(copied[0], 0);
    }
}

TEST_F(AlbumBrowserTest, SortHeaderOrdersEachColumnAndKeepsEqualRowsInPlace)
{
    CTabView1* pane = OpenTab(2);
    CRightTopSortListView* albums = Albums(pane);
    HWND list = albums->GetSafeHwnd();
    albums->DeleteAllItems();
    // name, category (text), number, date (DD-MM-YYYY)
    const std::vector<std::vector<CString>> rows = {
        {"b", "x", "10", "05-11-2007"}, {"a", "x", "9", "28-02-2007"}, {"c", "", "9", "01-01-2008"},
        {"d", "y", "1.5", ""},          {"e", "x", "-3", "28-02-2007"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<CString> texts = rows[i];
        texts.resize(7);
        albums->SetItemKey(albums->AddItem(texts), static_cast<int>(i) + 1);
    }
    auto keys = [&] {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); ++i)
            out.push_back(albums->GetItemKey(i));
        return out;
    };
    struct Case {
        int column;
        std::vector<int> ascending;
    } cases[] = {
        {0, {2, 1, 3, 4, 5}},  // text
        {1, {3, 1, 2, 5, 4}},  // empty first, equal texts keep their order
        {2, {4, 2, 3, 1, 5}},  // numbers by value, "-3" is text and comes last
        {3, {4, 2, 5, 1, 3}},  // dates by year, month, day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        albums->DeleteAllItems();
        for (size_t i = 0; i < rows.size(); ++i) {
            std::vector<CString> texts = rows[i];
            texts.resize(7);
            albums->SetItemKey(albums->AddItem(texts), static_cast<int>(i) + 1);
        }
        albums->SortByColumn(c.column);
        if (!albums->IsAscending())
            albums->SortByColumn(c.column);
        ASSERT_TRUE(albums->IsAscending());
        EXPECT_EQ(keys(), c.ascending);
        EXPECT_EQ(albums->GetSortHeader().GetSortColumn(), c.column);
        // The same column again: descending, every neighbour in order.
        albums->SortByColumn(c.column);
        EXPECT_FALSE(albums->IsAscending());
        const std::vector<int> descending = keys();
        for (size_t i = 0; i + 1 < descending.size(); ++i) {
            const CString a = rows[static_cast<size_t>(descending[i] - 1)][static_cast<size_t>(c.column)];
            const CString b = rows[static_cast<size_t>(descending[i + 1] - 1)][static_cast<size_t>(c.column)];
            EXPECT_GE(CSortListViewEx::CompareTexts(a, b), 0) << a << " " << b;
        }
    }
    EXPECT_FALSE(albums->SetItemKey(-1, 5));
    EXPECT_FALSE(albums->SetItemKey(99, 5));
    EXPECT_EQ(albums->GetItemKey(99), 0);
    EXPECT_EQ(albums->GetItemKey(-1), 0);
}

TEST_F(AlbumBrowserTest, AlbumListOperationsKeepTheLibraryWhole)
{
    const int32_t category = Category("L", "Home");
    const int32_t first = Album("L", category, "First", 3);
    const int32_t second = Album("L", category, "Second", 2);
    m_db->SetDUID(category, "Category", first);
    CTabView1* pane = OpenTab(2);
    CRightTopSortListView* albums = Albums(pane);
    ASSERT_TRUE(Pump([&] { return Loaded(Grid(pane)); }));

    // Copying to the wallpaper set twice adds every photo once.
    for (int copy = 0; copy < 2; ++copy)
        ASSERT_TRUE(albums->AddAlbumToWallpaper("L", first));
    const int32_t wallpaper = m_db->QueryInt("Select UID from AlbumW where Name='First'");
    ASSERT_GT(wallpaper, 0);
    // Each time the wallpaper tab opens on the copy.
    const std::string shown = "W " + std::to_string(CAlbumDB::GetAlbumParent("W", wallpaper)) + " " +
                              std::to_string(wallpaper);
    EXPECT_EQ(m_host.shownAlbums, (std::vector<std::string>{shown, shown}));
    EXPECT_EQ(m_db->GetAlbumPhotoCount(wallpaper, "W"), 3);
    EXPECT_EQ(m_db->QueryInt(SqlText("Select Photos from AlbumW where UID=%d", wallpaper)), 3);
    EXPECT_GT(m_db->GetAlbumDUID(wallpaper, true), 0);

    // Deleting the shown album asks, removes rows and files, and the tree
    // reopens at its neighbour.
    m_host.answer = false;
    EXPECT_FALSE(albums->DeleteAlbum("L", first, true, true));
    EXPECT_TRUE(CAlbumDB::AlbumExists("L", first));
    m_host.answer = true;
    EXPECT_TRUE(albums->DeleteAlbum("L", first, true, true));
    EXPECT_EQ(m_host.questions.size(), 2u);
    EXPECT_FALSE(CAlbumDB::AlbumExists("L", first));
    EXPECT_EQ(m_db->QueryInt(SqlText("Select count(*) from Photo where PUID=%d and Type='L'", first)), 0);
    EXPECT_EQ(m_db->GetCategoryDUID(category), second);
    EXPECT_EQ(albums->GetItemKey(0), second);
    EXPECT_EQ(::SendMessageA(albums->GetSafeHwnd(), LVM_GETITEMCOUNT, 0, 0), 1);
    // The last album of the category: both lists empty.
    EXPECT_TRUE(albums->DeleteAlbum("L", second, false, true));
    EXPECT_EQ(::SendMessageA(albums->GetSafeHwnd(), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(::SendMessageA(Grid(pane)->GetSafeHwnd(), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(m_db->GetCategoryDUID(category), 0);
}

TEST_F(AlbumBrowserTest, ARowClickOnABranchNeverWritesAnAlbumIntoTheBranch)
{
    const int32_t category = Category("L", "Home");
    const int32_t first = Album("L", category, "First", 1);
    const int32_t second = Album("L", category, "Second", 1);
    CTabView1* pane = OpenTab(2);
    CLefTopTreeView* tree = Tree(pane);
    HTREEITEM branch = tree->GetTreeCtrl().GetRootItem();
    tree->GetTreeCtrl().SelectItem(branch);
    tree->SelectNode(branch, TRUE);
    const int32_t branchUID = m_db->GetBranchUID(0, "L");
    const int32_t chosenCategory = m_db->GetBranchDUID("L", branchUID);
    CRightTopSortListView* albums = Albums(pane);
    HWND list = albums->GetSafeHwnd();
    int row = 0;
    while (albums->GetItemKey(row) != second)
        ++row;
    RECT bounds = {LVIR_BOUNDS};
    ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    const LPARAM at = MAKELPARAM(bounds.left + 5, (bounds.top + bounds.bottom) / 2);
    ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(list, WM_LBUTTONUP, 0, at);
    Pump([] { return false; }, 100);
    EXPECT_EQ(albums->GetShownAlbum(), second);
    EXPECT_EQ(m_db->GetBranchDUID("L", branchUID), chosenCategory);
    EXPECT_EQ(m_db->GetCategoryDUID(category), second);
    (void)first;
}

// Presses and releases the right mouse button where the mouse is.
void RightClick()
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ::SendInput(2, input, sizeof(INPUT));
}

void LeftClickAt(HWND frame, HWND window, POINT client)
{
    ::ClientToScreen(window, &client);
    ::SetForegroundWindow(frame);
    MoveMouseTo(CPoint(client));
    MouseButton(true);
    MouseButton(false);
}

// A right click on an album's row opens the album menu: "Add web album"
// is there for a local album while the user is signed in, and greyed
// for the other tabs and without a login.
TEST_F(AlbumBrowserTest, TheAlbumMenuOffersTheWebUploadOfALocalAlbumToASignedInUser)
{
    const int32_t local = Category("L", "Home");
    Album("L", local, "Garden", 2);
    const int32_t web = Category("O", "Shared");
    Album("O", web, "Friends", 2);
    const UINT kWebPosition = 9;
    const struct {
        int row;
        bool loggedIn;
        bool offered;
    } cases[] = {{2, true, true}, {2, false, false}, {3, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + (c.loggedIn ? " signed in" : " signed out"));
        m_host.loggedIn = c.loggedIn;
        CTabView1* pane = OpenTab(c.row);
        ASSERT_NE(pane, nullptr);
        HWND list = Albums(pane)->GetSafeHwnd();
        ASSERT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
        RECT bounds = {LVIR_BOUNDS};
        ::SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds));
        LeftClickAt(m_rows.Frame()->GetSafeHwnd(), list, {bounds.left + 20, (bounds.top + bounds.bottom) / 2});
        Pump([] { return false; }, 100);
        // The menu is read while it is up, then closed with Escape.
        std::atomic<int> state{-1};
        std::atomic<bool> done{false};
        std::thread reader([&] {
            const DWORD until = ::GetTickCount() + 10000;
            while (::GetTickCount() < until) {
                HWND shown = ::FindWindowA("#32768", nullptr);
                if (shown && ::IsWindowVisible(shown) && m_host.menu.GetSafeHmenu()) {
                    HMENU album = ::GetSubMenu(m_host.menu.GetSafeHmenu(), 7);
                    state = static_cast<int>(::GetMenuState(album, kWebPosition, MF_BYPOSITION));
                    PressKey(VK_ESCAPE);
                    break;
                }
                ::Sleep(20);
            }
            done = true;
        });
        RightClick();
        Pump([&] { return done.load(); }, 12000);
        reader.join();
        ASSERT_NE(state.load(), -1) << "no menu came up";
        EXPECT_EQ((state.load() & MF_GRAYED) == 0, c.offered);
        Pump([] { return false; }, 100);
    }
}

// The tool strip's album menu, opened with its button as a person does:
// what it greys follows the selected album (no photos: nothing to sort or
// move), the number of albums of the tab, the tab itself, the login, and
// whether an album is selected at all; what one opening greyed is offered
// again at the next.
TEST_F(AlbumBrowserTest, TheToolStripsAlbumMenuGreysWhatTheAlbumAndTheTabCannotDo)
{
    const int32_t home = Category("L", "Home");
    const int32_t garden = Album("L", home, "Garden", 2);
    const int32_t empty = Album("L", home, "Empty", 0);
    const int32_t shared = Category("O", "Shared");
    const int32_t friends = Album("O", shared, "Friends", 2);
    const int32_t screens = Category("W", "Screens");
    const int32_t dawn = Album("W", screens, "Dawn", 2);
    Album("W", screens, "Dusk", 2);
    const int32_t treasure = Category("A", "Treasure");
    const int32_t gold = Album("A", treasure, "Gold", 2);
    const int32_t clips = Category("V", "Clips");
    // A video album of its own table, without clips.
    const int32_t films =
        m_db->ExecSQL(SqlText("Insert into AlbumV(Name,Type,PUID) values('Films','V',%d)", clips), true);
    m_library->MakeDefault("L", home, garden);
    m_library->MakeDefault("O", shared, friends);
    m_library->MakeDefault("W", screens, dawn);
    m_library->MakeDefault("A", treasure, gold);
    m_library->MakeDefault("V", clips, films);
    // Positions: 0 New, 1 Edit, 2 Delete, 4 Sort, 5 Move, 6 Web album.
    const struct {
        const char* what;
        const char* type;
        int32_t album;  // 0: no row selected
        bool loggedIn;
        std::vector<int> greyed;
        bool sortGreyed;
    } cases[] = {
        {"local album, signed in", "L", garden, true, {}, false},
        {"local album, signed out", "L", garden, false, {6}, false},
        {"empty local album, signed in", "L", empty, true, {4, 5}, true},
        {"empty local album, signed out", "L", empty, false, {4, 5, 6}, true},
        {"no album selected", "L", 0, true, {1, 2, 4, 5}, true},
        {"the only web album", "O", friends, true, {5, 6}, false},
        {"wallpaper album", "W", dawn, true, {5, 6}, false},
        {"treasure album", "A", gold, true, {0, 1, 5, 6}, false},
        {"video album", "V", films, true, {4, 5, 6}, true},
        {"local album again", "L", garden, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.loggedIn = c.loggedIn;
        CTabView1* pane = OpenTab(c.type);
        ASSERT_NE(pane, nullptr);
        HWND list = Albums(pane)->GetSafeHwnd();
        LVITEMA state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        if (c.album > 0) {
            int row = 0;
            const int rows = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
            while (row < rows && Albums(pane)->GetItemKey(row) != c.album)
                ++row;
            ASSERT_LT(row, rows) << "the album has no row";
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        }
        // The click of one case and the next are two clicks, not a double
        // click.
        Pump([] { return false; }, ::GetDoubleClickTime() + 100);
        HWND button = ::GetDlgItem(pane->GetToolStrip()->GetSafeHwnd(), CRightTopFormView::IDC_ALBUMMENU);
        ASSERT_TRUE(button && ::IsWindowVisible(button));
        TrackedMenu menu;
        ReadNextMenu(&menu);
        RECT client;
        ::GetClientRect(button, &client);
        LeftClickAt(m_rows.Frame()->GetSafeHwnd(), button, {client.right / 2, client.bottom / 2});
        Pump([&] { return menu.seen && !ShownMenuOfThisThread(); }, 10000);
        StopReadingMenus();
        ASSERT_TRUE(menu.seen) << "no menu came up";
        ASSERT_EQ(menu.ids.size(), 7u);
        std::vector<int> greyed;
        for (size_t i = 0; i < menu.ids.size(); ++i)
            if (menu.greyed[i])
                greyed.push_back(static_cast<int>(i));
        EXPECT_EQ(greyed, c.greyed);
        HMENU popup = ::GetSubMenu(m_host.menu.GetSafeHmenu(), TestHost::kStripMenuPosition);
        for (UINT id : {ID_EDITALBUM_SORTNAME, ID_EDITALBUM_SORTDATE, ID_EDITALBUM_SORTSIZE, ID_EDITALBUM_SORTCUSTOM})
            EXPECT_EQ((::GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0, c.sortGreyed) << id;
    }
}

// The album menu's slide show asks the main window for the album's show
// with the pages' "Menu" request: no photo, so it starts at the cover, and
// the album the page offers next (the following one, else the one before).
TEST_F(AlbumBrowserTest, TheAlbumMenusSlideShowSendsAMenuRequestForThatAlbum)
{
    const int32_t category = Category("L", "Home");
    const int32_t garden = Album("L", category, "Garden", 2);
    const int32_t beach = Album("L", category, "Beach", 2);
    const int32_t branch = m_db->GetParentUID(category, "Category");
    const struct {
        int32_t album, next;
    } cases[] = {{garden, beach}, {beach, garden}};
    CTabView1* pane = OpenTab(2);
    ASSERT_NE(pane, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.album);
        m_host.pageRequests.clear();
        Albums(pane)->SetCurrentAlbum(c.album);
        Albums(pane)->RunAlbumCommand(32827);
        const std::string expected = "Menu Menu Name=Album PUID= AUID=" + std::to_string(c.album) +
                                     " CUID=" + std::to_string(category) + " BUID=" + std::to_string(branch) +
                                     " NUID=" + std::to_string(c.next) + " Type=L";
        EXPECT_EQ(m_host.pageRequests, std::vector<std::string>{expected});
    }
}

// The wallpaper tab's check boxes choose the albums the rotation and the
// screen saver show: a click on a row's box writes its IsActive at once,
// a click on the first column's header ticks or clears them all.
TEST_F(AlbumBrowserTest, TheWallpaperCheckBoxesChooseTheActiveAlbums)
{
    const int32_t category = Category("W", "Screens");
    const int32_t first = Album("W", category, "Dawn", 2);
    const int32_t second = Album("W", category, "Dusk", 2);
    m_db->SetDUID(m_db->GetBranchUID(0, "W"), "Branch", category);
    CTabView1* pane = OpenTab(1);
    ASSERT_NE(pane, nullptr);
    CRightTopSortListView* albums = Albums(pane);
    HWND list = albums->GetSafeHwnd();
    ASSERT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    HWND frame = m_rows.Frame()->GetSafeHwnd();
    auto ticked = [&](int row) {
        return ((::SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12) & 0xF) == 2;
    };
    auto active = [&](int32_t album) {
        return m_db->QueryString(SqlText("Select IsActive From AlbumW Where UID=%d", album)) == CString("Y");
    };
    auto rowOf = [&](int32_t album) {
        int row = 0;
        while (albums->GetItemKey(row) != album)
            ++row;
        return row;
    };
    auto matches = [&] { return active(first) == ticked(rowOf(first)) && active(second) == ticked(rowOf(second)); };
    ASSERT_TRUE(ticked(0) && ticked(1)) << "new wallpaper albums are active";

    // The box of the first album's row, found where the control says it is.
    RECT bounds = {LVIR_BOUNDS};
    ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(rowOf(first)), reinterpret_cast<LPARAM>(&bounds));
    POINT box = {-1, (bounds.top + bounds.bottom) / 2};
    for (int x = bounds.left; x < bounds.left + 40 && box.x < 0; ++x) {
        LVHITTESTINFO hit = {};
        hit.pt = {x, box.y};
        ::SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.flags & LVHT_ONITEMSTATEICON)
            box.x = x + 3;
    }
    ASSERT_GE(box.x, 0) << "no check box in the row";
    LeftClickAt(frame, list, box);
    ASSERT_TRUE(Pump([&] { return !ticked(rowOf(first)); }));
    EXPECT_FALSE(active(first));
    EXPECT_TRUE(active(second));
    EXPECT_TRUE(m_db->HasActiveWallpaperPhotos());

    // The header's first column, twice: every row follows, and so does the
    // library.
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT column = {};
    ::SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&column));
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        const bool before = ticked(0);
        // Two clicks, not a double click.
        Pump([] { return false; }, ::GetDoubleClickTime() + 100);
        LeftClickAt(frame, header, {(column.left + column.right) / 2, (column.top + column.bottom) / 2});
        ASSERT_TRUE(Pump([&] { return ticked(0) != before || ticked(1) != ticked(0); }));
        Pump([] { return false; }, 100);
        EXPECT_EQ(ticked(0), ticked(1));
        EXPECT_TRUE(matches()) << active(first) << active(second);
        EXPECT_EQ(m_db->HasActiveWallpaperPhotos(), ticked(0));
    }
}


// The remembered category, deleted through its zone in the tree: the tree
// reopens on the first category left by name, as it lists them, whatever
// order they were stored in. (The deleted one is the last row, so the
// click's own handling afterwards finds no item where it was.)
TEST_F(AlbumBrowserTest, DeletingTheChosenCategoryReopensTheTreeOnTheFirstByName)
{
    const int32_t nut = Category("W", "Nut");
    const int32_t art = Category("W", "Art");
    const int32_t zed = Category("W", "Zed");
    Album("W", nut, "Shells", 1);
    const int32_t sketches = Album("W", art, "Sketches", 1);
    const int32_t last = Album("W", zed, "Last", 1);
    const int32_t branch = m_db->GetBranchUID(0, "W");
    m_db->SetDUID(branch, "Branch", zed);
    CTabView1* pane = OpenTab(1);
    ASSERT_NE(pane, nullptr);
    CLefTopTreeView* tree = Tree(pane);
    CTreeCtrl& control = tree->GetTreeCtrl();
    HWND treeWindow = tree->GetSafeHwnd();
    HTREEITEM item = tree->FindChildByData(control.GetRootItem(), zed);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(control.GetSelectedItem(), item);
    RECT rect = {};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    ::SendMessageA(treeWindow, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    LeftClickAt(m_rows.Frame()->GetSafeHwnd(), treeWindow, {25, (rect.top + rect.bottom) / 2});
    ASSERT_TRUE(Pump([&] { return !CAlbumDB::CategoryExists(zed); }));
    Pump([] { return false; }, 200);
    EXPECT_FALSE(CAlbumDB::AlbumExists("W", last));

    EXPECT_EQ(m_db->GetBranchDUID("W", branch), art);
    HTREEITEM selected = control.GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(std::string(control.GetItemText(selected)), "Art");
    HWND list = Albums(pane)->GetSafeHwnd();
    ASSERT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(Albums(pane)->GetItemKey(0), sketches);
}


// What a person does in a tab, with the mouse and the keyboard, and what
// the tab then shows: the highlighted album is the one whose pictures the
// grid holds and that the tool strip acts on, and every count cell reads
// what the library holds.
class AlbumTabTest : public AlbumBrowserTest {
protected:
    HWND FrameWindow() { return m_rows.Frame()->GetSafeHwnd(); }

    // A click with the mouse at the client point; one that follows another
    // at the same place waits until the two are not a double click.
    void Click(HWND window, POINT client)
    {
        POINT screen = client;
        ::ClientToScreen(window, &screen);
        if (std::abs(screen.x - m_lastClick.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) &&
            std::abs(screen.y - m_lastClick.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK)) {
            const DWORD since = ::GetTickCount() - m_lastClickTime;
            const DWORD needed = ::GetDoubleClickTime() + 100;
            if (since < needed)
                Pump([] { return false; }, needed - since);
        }
        LeftClickAt(FrameWindow(), window, client);
        m_lastClick = screen;
        m_lastClickTime = ::GetTickCount();
    }
    POINT m_lastClick = {-100, -100};
    DWORD m_lastClickTime = 0;

    void ClickTreeItem(CTabView1* pane, const char* text)
    {
        CTreeCtrl& tree = Tree(pane)->GetTreeCtrl();
        HTREEITEM item = FindTreeItem(tree, tree.GetRootItem(), text);
        ASSERT_NE(item, nullptr) << "no tree item " << text;
        RECT rect = {};
        *reinterpret_cast<HTREEITEM*>(&rect) = item;
        ::SendMessageA(tree.GetSafeHwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
        Click(tree.GetSafeHwnd(), {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        Pump([] { return false; }, 200);
    }
    static HTREEITEM FindTreeItem(CTreeCtrl& tree, HTREEITEM from, const char* text)
    {
        for (HTREEITEM item = from; item; item = tree.GetNextSiblingItem(item)) {
            if (std::string(tree.GetItemText(item)) == text)
                return item;
            if (HTREEITEM child = FindTreeItem(tree, tree.GetChildItem(item), text))
                return child;
        }
        return nullptr;
    }
    static std::vector<std::string> TreeChildren(CTabView1* pane, int branch)
    {
        CTreeCtrl& tree = Tree(pane)->GetTreeCtrl();
        std::vector<std::string> names;
        for (HTREEITEM c = tree.GetChildItem(Tree(pane)->GetBranchItem(branch)); c; c = tree.GetNextSiblingItem(c))
            names.push_back(std::string(tree.GetItemText(c)));
        return names;
    }
    int RowOf(CTabView1* pane, int32_t album)
    {
        for (int row = 0; row < Albums(pane)->GetListCtrl().GetItemCount(); ++row)
            if (Albums(pane)->GetItemKey(row) == album)
                return row;
        return -1;
    }
    void ClickAlbumRow(CTabView1* pane, int32_t album)
    {
        const int row = RowOf(pane, album);
        ASSERT_GE(row, 0) << "album " << album << " has no row";
        RECT rect = {LVIR_LABEL};
        HWND list = Albums(pane)->GetSafeHwnd();
        ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        Click(list, {rect.left + 10, (rect.top + rect.bottom) / 2});
        Pump([] { return false; }, 200);
    }
    // The tool strip's album menu opened with the mouse, the item chosen
    // there; `step` then acts on the dialog or question the command opens
    // (null: nothing opens).
    void ChooseFromStrip(CTabView1* pane, UINT id, std::function<bool()> step = nullptr)
    {
        HWND button = ::GetDlgItem(pane->GetToolStrip()->GetSafeHwnd(), CRightTopFormView::IDC_ALBUMMENU);
        ASSERT_TRUE(button && ::IsWindowVisible(button));
        RECT client = {};
        ::GetClientRect(button, &client);
        TrackedMenu menu;
        menu.choose = id;
        ReadNextMenu(&menu);
        bool stepped = WithModalStep(
            [&] {
                Click(button, {client.right / 2, client.bottom / 2});
                Pump([&] { return menu.seen && !ShownMenuOfThisThread(); }, 10000);
                Pump([] { return false; }, 300);
            },
            step ? step : [] { return true; });
        StopReadingMenus();
        ASSERT_TRUE(menu.seen) << "no menu came up";
        EXPECT_TRUE(stepped) << "the command's dialog never came up";
    }
    // The names of an album's photos in their order.
    std::vector<std::string> PhotoNames(int32_t album)
    {
        std::vector<std::string> names;
        CSQLiteCursor rows =
            m_db->ExecuteQuery(SqlText("Select Name From Photo Where PUID=%d and Type='L' Order by OrderNum", album));
        for (; !rows.AtEnd(); rows.MoveNext())
            names.push_back(rows.GetTextColumn(0));
        return names;
    }
    // The highlighted row's album is the shown one and the tool strip's,
    // the grid holds its pictures, and each row's count is the library's.
    void ExpectOneAlbum(CTabView1* pane, int32_t expected)
    {
        CRightTopSortListView* albums = Albums(pane);
        HWND list = albums->GetSafeHwnd();
        const int row = albums->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
        ASSERT_GE(row, 0) << "no album highlighted";
        const int32_t album = albums->GetItemKey(row);
        EXPECT_EQ(album, expected) << "highlighted " << ListItemText(list, row, 0);
        EXPECT_EQ(albums->GetCurrentAlbum(), album) << "the tool strip acts on another album";
        CVellumarView* grid = Grid(pane);
        ASSERT_TRUE(Pump([&] { return Loaded(grid); }));
        std::vector<std::string> shown;
        for (const Item& item : ReadItems(grid->GetSafeHwnd()))
            shown.push_back(item.text);
        EXPECT_EQ(shown, PhotoNames(album)) << "the grid shows another album than " << ListItemText(list, row, 0);
        for (int r = 0; r < albums->GetListCtrl().GetItemCount(); ++r)
            EXPECT_EQ(ListItemText(list, r, 2), std::to_string(m_db->GetAlbumPhotoCount(albums->GetItemKey(r), "L")))
                << "count of " << ListItemText(list, r, 0);
    }
};

TEST_F(AlbumTabTest, TheHighlightedRowTheGridAndTheCountsMeanOneAlbumAfterABranchARowAndTheKeyboard)
{
    const int32_t home = Category("L", "Home");
    const int32_t trips = Category("L", "Trips");
    const int32_t garden = Album("L", home, "Garden", 5, "Tulip");
    const int32_t beach = Album("L", trips, "Beach", 3, "Sand");
    m_library->MakeDefault("L", home, garden);
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    ExpectOneAlbum(pane, garden);

    // The branch lists both albums, Beach first: its pictures show.
    {
        SCOPED_TRACE("branch click");
        ClickTreeItem(pane, "CATEGORY_ALLTYPES");
        ASSERT_EQ(Albums(pane)->GetListCtrl().GetItemCount(), 2);
        ExpectOneAlbum(pane, beach);
    }
    for (int32_t album : {garden, beach}) {
        SCOPED_TRACE("click on the row of " + std::to_string(album));
        ClickAlbumRow(pane, album);
        ExpectOneAlbum(pane, album);
    }
    // Down and Up in the list: the grid follows the highlight.
    const struct {
        WORD key;
        int32_t album;
    } keys[] = {{VK_DOWN, garden}, {VK_UP, beach}, {VK_DOWN, garden}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key == VK_DOWN ? "Down" : "Up");
        ::SetFocus(Albums(pane)->GetSafeHwnd());
        PressKey(k.key);
        Pump([] { return false; }, 200);
        ExpectOneAlbum(pane, k.album);
    }
    // A photo deleted from the grid: its own album's count changes.
    CVellumarView* grid = Grid(pane);
    RECT cell = {LVIR_ICON};
    ::SendMessageA(grid->GetSafeHwnd(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
    Click(grid->GetSafeHwnd(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    Pump([] { return false; }, 200);
    HWND remove = ::GetDlgItem(pane->GetPhotoView()->GetSafeHwnd(), IDC_PHOTO_DELETE);
    ASSERT_TRUE(remove && ::IsWindowVisible(remove));
    RECT button = {};
    ::GetClientRect(remove, &button);
    Click(remove, {button.right / 2, button.bottom / 2});
    ASSERT_TRUE(Pump([&] { return m_db->GetAlbumPhotoCount(garden, "L") == 4; }));
    Pump([] { return false; }, 200);
    EXPECT_EQ(m_db->GetAlbumPhotoCount(beach, "L"), 3);
    ExpectOneAlbum(pane, garden);

    // Up and Down in the tree: the node the keys reach shows its albums
    // as a click on it does (the branch: both, the highlighted one's
    // pictures in the grid).
    const struct {
        WORD key;
        const char* node;
        int rows;
        int32_t album;  // 0: the highlighted row's
    } treeKeys[] = {{VK_DOWN, "Trips", 1, beach},
                    {VK_UP, "Home", 1, garden},
                    {VK_UP, "CATEGORY_ALLTYPES", 2, 0},
                    {VK_DOWN, "Home", 1, garden}};
    CTreeCtrl& tree = Tree(pane)->GetTreeCtrl();
    ClickTreeItem(pane, "Home");
    ExpectOneAlbum(pane, garden);
    for (const auto& k : treeKeys) {
        SCOPED_TRACE(std::string(k.key == VK_DOWN ? "Down to " : "Up to ") + k.node);
        ::SetFocus(tree.GetSafeHwnd());
        PressKey(k.key);
        Pump([] { return false; }, 200);
        ASSERT_EQ(std::string(tree.GetItemText(tree.GetSelectedItem())), k.node);
        ASSERT_EQ(Albums(pane)->GetListCtrl().GetItemCount(), k.rows);
        const int row = Albums(pane)->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
        ExpectOneAlbum(pane, k.album ? k.album : Albums(pane)->GetItemKey(row));
    }
}

TEST_F(AlbumTabTest, ACategoryOpensOnAnAlbumOfItsOwnAndANewAlbumGoesWhereTheTreePoints)
{
    const int32_t home = Category("L", "Home");
    const int32_t trips = Category("L", "Trips");
    const int32_t spare = Category("L", "Spare");
    const int32_t garden = Album("L", home, "Garden", 2, "Tulip");
    const int32_t lake = Album("L", home, "Lake", 2, "Reed");
    const int32_t beach = Album("L", trips, "Beach", 1, "Sand");
    m_library->MakeDefault("L", home, garden);
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    ExpectOneAlbum(pane, garden);

    // Garden moved to Trips by its dialog: Home then opens on Lake.
    ChooseFromStrip(pane, ID_EDITALBUM_EDIT, [] {
        HWND dialog = ShownDialogWith(IDC_MYALBUM_SUBMIT);
        if (!dialog)
            return false;
        ::SetDlgItemTextA(dialog, IDC_MYALBUM_CATEGORY, "Trips");
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MYALBUM_SUBMIT, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_MYALBUM_SUBMIT)));
        return true;
    });
    ASSERT_EQ(CAlbumDB::GetAlbumParent("L", garden), trips);
    EXPECT_EQ(m_db->GetCategoryDUID(home), lake);
    ClickTreeItem(pane, "Home");
    ExpectOneAlbum(pane, lake);

    // "Add new album" preselects what the tree shows: an empty category
    // chosen there, and with the branch chosen the highlighted album's.
    const struct {
        const char* node;
        const char* preselected;
    } cases[] = {{"Spare", "Spare"}, {"CATEGORY_ALLTYPES", "Trips"}, {"Home", "Home"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        ClickTreeItem(pane, c.node);
        std::string preselected = "(no dialog)";
        ChooseFromStrip(pane, ID_EDITALBUM_ADD, [&] {
            HWND dialog = ShownDialogWith(IDC_MYALBUM_SUBMIT);
            if (!dialog)
                return false;
            char text[128] = {0};
            ::GetDlgItemTextA(dialog, IDC_MYALBUM_CATEGORY, text, sizeof(text));
            preselected = text;
            ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        EXPECT_EQ(preselected, c.preselected);
    }
    // A new album typed into the empty category is filed there.
    ClickTreeItem(pane, "Spare");
    ChooseFromStrip(pane, ID_EDITALBUM_ADD, [] {
        HWND dialog = ShownDialogWith(IDC_MYALBUM_SUBMIT);
        if (!dialog)
            return false;
        ::SetDlgItemTextA(dialog, IDC_MYALBUM_NAME, "Pond");
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MYALBUM_SUBMIT, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_MYALBUM_SUBMIT)));
        return true;
    });
    const int32_t pond = m_db->QueryInt("Select UID From AlbumG Where Name='Pond'");
    ASSERT_GT(pond, 0);
    EXPECT_EQ(CAlbumDB::GetAlbumParent("L", pond), spare);
    (void)beach;
}

// A category whose remembered album is gone or filed elsewhere (as an
// older program left it): when the tree falls back on it after a delete,
// it opens on one of its own albums, with its pictures, on every tab.
TEST_F(AlbumTabTest, TheCategoryATreeFallsBackToOpensOnAnAlbumOfItsOwn)
{
    for (const char* type : {"L", "O"}) {
        SCOPED_TRACE(type);
        const int32_t holidays = Category(type, "Holidays");
        const int32_t summer = Category(type, "Summer");
        const int32_t mountains = Album(type, holidays, "Mountains", 2, "Peak");
        const int32_t trip = Album(type, summer, "Trip", 1, "Road");
        const int32_t sun = Album(type, summer, "Sun", 1, "Ray");
        m_library->MakeDefault(type, summer, sun);
        // Holidays remembers Trip, which lives in Summer.
        m_db->SetDUID(holidays, "Category", trip);
        CTabView1* pane = OpenTab(type);
        ASSERT_NE(pane, nullptr);
        ClickAlbumRow(pane, trip);
        m_host.answer = true;
        ChooseFromStrip(pane, CRightTopFormView::ID_DELETE);
        ASSERT_FALSE(CAlbumDB::AlbumExists(type, trip));
        // Summer deleted through its zone in the tree.
        CTreeCtrl& tree = Tree(pane)->GetTreeCtrl();
        HTREEITEM item = FindTreeItem(tree, tree.GetRootItem(), "Summer");
        ASSERT_NE(item, nullptr);
        RECT rect = {};
        *reinterpret_cast<HTREEITEM*>(&rect) = item;
        ::SendMessageA(tree.GetSafeHwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
        Click(tree.GetSafeHwnd(), {25, (rect.top + rect.bottom) / 2});
        ASSERT_TRUE(Pump([&] { return !CAlbumDB::CategoryExists(summer); }));
        Pump([] { return false; }, 200);
        HTREEITEM selected = tree.GetSelectedItem();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(std::string(tree.GetItemText(selected)), "Holidays");
        const int row = Albums(pane)->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
        ASSERT_GE(row, 0) << "no album highlighted";
        EXPECT_EQ(Albums(pane)->GetItemKey(row), mountains);
        ASSERT_TRUE(Pump([&] { return Loaded(Grid(pane)); }));
        std::vector<std::string> shown;
        for (const Item& i : ReadItems(Grid(pane)->GetSafeHwnd()))
            shown.push_back(i.text);
        EXPECT_EQ(shown, (std::vector<std::string>{"Peak 1", "Peak 2"}));
        (void)sun;
    }
}

// A year's last album deleted, and a category with the last albums of two
// years: the years' categories go from the tree and the library, as after
// an edit that moves an album out of its year.
TEST_F(AlbumTabTest, DeletingAYearsLastAlbumOrItsCategoryTakesTheEmptiedYearAlong)
{
    const int32_t home = Category("L", "Home");
    const int32_t trips = Category("L", "Trips");
    const int32_t garden = Album("L", home, "Garden", 1);
    const int32_t yard = Album("L", home, "Yard", 1);
    const int32_t beach = Album("L", trips, "Beach", 1);
    const int32_t hike = Album("L", trips, "Hike", 1);
    const struct {
        int32_t album;
        const char* year;
    } dates[] = {{garden, "2026"}, {yard, "2023"}, {beach, "2025"}, {hike, "2024"}};
    for (const auto& d : dates) {
        m_db->ExecSQL(SqlText("Update AlbumG Set TakeDate='%s-05-01' Where UID=%d", d.year, d.album));
        bool created = false;
        const int32_t year = m_db->GetOrAddCategory(&created, "L", d.year, 1, true, false);
        m_db->SetDUID(year, "Category", d.album);
    }
    m_library->MakeDefault("L", home, garden);
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(TreeChildren(pane, 1), (std::vector<std::string>{"2023", "2024", "2025", "2026"}));
    m_host.answer = true;

    ClickAlbumRow(pane, garden);
    ChooseFromStrip(pane, CRightTopFormView::ID_DELETE);
    ASSERT_FALSE(CAlbumDB::AlbumExists("L", garden));
    EXPECT_EQ(TreeChildren(pane, 1), (std::vector<std::string>{"2023", "2024", "2025"}));
    EXPECT_EQ(m_db->GetCategoryUIDByName("L", "2026", 1), -1);

    CTreeCtrl& tree = Tree(pane)->GetTreeCtrl();
    HTREEITEM item = FindTreeItem(tree, tree.GetRootItem(), "Trips");
    ASSERT_NE(item, nullptr);
    RECT rect = {};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    ::SendMessageA(tree.GetSafeHwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    Click(tree.GetSafeHwnd(), {25, (rect.top + rect.bottom) / 2});
    ASSERT_TRUE(Pump([&] { return !CAlbumDB::CategoryExists(trips); }));
    Pump([] { return false; }, 200);
    EXPECT_EQ(TreeChildren(pane, 1), (std::vector<std::string>{"2023"}));
    for (const char* year : {"2024", "2025"})
        EXPECT_EQ(m_db->GetCategoryUIDByName("L", year, 1), -1) << year;
    EXPECT_EQ(m_db->GetCategoryDUID(m_db->GetCategoryUIDByName("L", "2023", 1)), yard);
}

}  // namespace
