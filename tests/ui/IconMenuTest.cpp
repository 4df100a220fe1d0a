// The owner-drawn menu on the program's own menu 151 and its pictures:
// every item taken over, texts by id and position, pictures from the
// toolbar and from other lists, the look's measurements, a real pop-up
// whose items the framework hands to the menu for measuring and drawing,
// items appended one by one, the system's version class, and disabled
// pictures read back from the menu's own drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "resources/resource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestWindows.h"
#include "ui/IconMenu.h"

namespace {

// A window that records what its owner-drawn menu items came back with
// after the framework handed them to the menu.
class CMenuOwnerWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_MEASUREITEM) {
            const auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
            heights.push_back(mis->itemHeight);
        } else if (message == WM_DRAWITEM) {
            ++drawn;
        }
        return result;
    }
    std::vector<UINT> heights;
    int drawn = 0;
};

UINT ItemType(HMENU menu, int position)
{
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
    return info.fType;
}

TEST(IconMenu, LoadingMakesEveryItemOfEveryPopupOwnerDrawnWithItsText)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAYMENU));
    const int popups = static_cast<int>(menu.GetMenuItemCount());
    ASSERT_GE(popups, 2);
    int separators = 0;
    for (int p = 0; p < popups; ++p) {
        EXPECT_TRUE(ItemType(menu, p) & MFT_OWNERDRAW) << "pop-up item " << p;
        CMenu* popup = menu.GetSubMenu(p);
        ASSERT_NE(popup, nullptr);
        // Pop-ups are permanent CIconMenu objects, so the framework finds them.
        EXPECT_TRUE(popup->IsKindOf(RUNTIME_CLASS(CIconMenu)));
        EXPECT_EQ(CMenu::FromHandlePermanent(popup->GetSafeHmenu()), popup);
        for (int i = 0; i < static_cast<int>(popup->GetMenuItemCount()); ++i) {
            const UINT type = ItemType(popup->GetSafeHmenu(), i);
            EXPECT_TRUE(type & MFT_OWNERDRAW) << p << "/" << i;
            separators += (type & MFT_SEPARATOR) ? 1 : 0;
        }
    }
    // Tray 2, Image 3, Help 1, Album 2, EditAlbum 1, Video 1, and the only
    // item of each of the four pop-ups without commands.
    EXPECT_EQ(separators, 14);
    EXPECT_STREQ(menu.GetMenuText(0, MF_BYPOSITION), "TrayIcon");
    EXPECT_STREQ(menu.GetMenuText(ID_TRAY_QUIT, MF_BYCOMMAND), "Quit");
    EXPECT_STREQ(menu.GetMenuText(ID_HELP_ABOUT, MF_BYCOMMAND), "About");
    EXPECT_FALSE(menu.LoadMenu(4711));
}

TEST(IconMenu, TextsAreSetByCommandOrPositionAndRefusedBeyondTheList)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAYMENU));
    CIconMenu* tray = static_cast<CIconMenu*>(menu.GetSubMenu(0));
    const UINT count = tray->GetMenuItemCount();

    struct Case {
        CIconMenu* target;
        UINT where;
        UINT flags;
        const char* text;
        BOOL set;
    } cases[] = {
        {&menu, ID_TRAY_DAILY, MF_BYCOMMAND, "Browse daily update", TRUE},  // found in a pop-up
        {tray, 0, MF_BYPOSITION, "Open Vellumar", TRUE},
        {tray, count - 1, MF_BYPOSITION, "Quit now", TRUE},
        {tray, count, MF_BYPOSITION, "beyond", FALSE},
        {&menu, 4711, MF_BYCOMMAND, "no such command", FALSE},
        {&menu, 2, MF_BYPOSITION, "Help me", TRUE},  // a pop-up item of the top level
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.target->SetMenuText(c.where, c.text, c.flags), c.set) << c.text;
    EXPECT_STREQ(menu.GetMenuText(ID_TRAY_DAILY, MF_BYCOMMAND), "Browse daily update");
    EXPECT_STREQ(tray->GetMenuText(0, MF_BYPOSITION), "Open Vellumar");
    EXPECT_STREQ(menu.GetMenuText(ID_TRAY_QUIT, MF_BYCOMMAND), "Quit now");
    EXPECT_STREQ(menu.GetMenuText(2, MF_BYPOSITION), "Help me");
}

TEST(IconMenu, PicturesComeFromTheToolbarAndForeignListsAreCopied)
{
    CIconMenu::SetIconSize(16, 15);
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAYMENU));
    menu.SetBitmapBackColor(RGB(255, 0, 255));
    ASSERT_TRUE(menu.LoadToolbar(IDR_MENUIMAGES));
    EXPECT_EQ(menu.GetImageList()->GetImageCount(), 52);  // one for each command of every pop-up
    EXPECT_FALSE(menu.LoadToolbar(4711));

    ASSERT_TRUE(menu.LoadToolbar(IDR_MENUIMAGES));
    EXPECT_TRUE(menu.ModifyOwnerDrawnItem(static_cast<const char*>(nullptr), ID_TRAY_OPEN, menu.GetImageList(), 0));
    EXPECT_EQ(menu.GetImageList()->GetImageCount(), 52);  // its own list: used as it is
    EXPECT_STREQ(menu.GetMenuText(ID_TRAY_OPEN, MF_BYCOMMAND), "Open");

    CImageList other;
    ASSERT_TRUE(other.Create(16, 15, ILC_COLOR24 | ILC_MASK, 1, 1));
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MENUIMAGES),
                                                     IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_GE(other.Add(bitmap, RGB(255, 0, 255)), 0);
    DeleteObject(bitmap);
    EXPECT_TRUE(menu.ModifyOwnerDrawnItem("Quit Vellumar", ID_TRAY_QUIT, &other, 3));
    EXPECT_EQ(menu.GetImageList()->GetImageCount(), 53);
    EXPECT_STREQ(menu.GetMenuText(ID_TRAY_QUIT, MF_BYCOMMAND), "Quit Vellumar");
    EXPECT_FALSE(menu.ModifyOwnerDrawnItem("none", 4711, &other, 0));
}

TEST(IconMenu, ShadingMovesEachChannelByTheFactorAndIgnoresFactorsOutsideOneUnit)
{
    struct Case {
        COLORREF colour;
        double factor;
        COLORREF lighter;
        COLORREF darker;
    } cases[] = {
        {RGB(0, 100, 255), 0.5, RGB(127, 177, 255), RGB(0, 50, 127)},
        {RGB(200, 0, 10), 0.0, RGB(200, 0, 10), RGB(200, 0, 10)},
        {RGB(200, 0, 10), 1.0, RGB(255, 255, 255), RGB(0, 0, 0)},
        {RGB(200, 0, 10), 1.5, RGB(200, 0, 10), RGB(200, 0, 10)},
        {RGB(200, 0, 10), -0.1, RGB(200, 0, 10), RGB(200, 0, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CIconMenu::Lighten(c.colour, c.factor), c.lighter) << c.factor;
        EXPECT_EQ(CIconMenu::Darken(c.colour, c.factor), c.darker) << c.factor;
    }
}

TEST(IconMenu, FlatLookMeasuresSeparatorsThreeHighAndItemsFromTheirText)
{
    CIconMenu::m_bXpLookOnThemedXp = TRUE;
    CIconMenu::m_bXpLookElsewhere = TRUE;
    CIconMenu::SetIconSize(16, 15);
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAYMENU));
    CMenu* tray = menu.GetSubMenu(0);
    auto measure = [&](int position) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA | MIIM_ID;
        GetMenuItemInfoA(tray->GetSafeHmenu(), static_cast<UINT>(position), TRUE, &info);
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemID = info.wID;
        mis.itemData = info.dwItemData;
        tray->MeasureItem(&mis);
        return mis;
    };
    const MEASUREITEMSTRUCT separator = measure(1);
    EXPECT_EQ(separator.itemHeight, 3u);
    EXPECT_EQ(separator.itemWidth, 0u);

    const MEASUREITEMSTRUCT shortItem = measure(0);
    EXPECT_GE(shortItem.itemHeight, static_cast<UINT>(15 + 7));
    static_cast<CIconMenu*>(tray)->SetMenuText(0, "A much longer text than the one before", MF_BYPOSITION);
    const MEASUREITEMSTRUCT longItem = measure(0);
    EXPECT_GT(longItem.itemWidth, shortItem.itemWidth);

    CIconMenu::m_bXpLookElsewhere = FALSE;  // Wine is no themed XP: classic now
    const MEASUREITEMSTRUCT classicSeparator = measure(1);
    EXPECT_GT(classicSeparator.itemHeight, 3u);
    CIconMenu::m_bXpLookElsewhere = TRUE;
}

TEST(IconMenu, APopupShownByAWindowIsMeasuredAndDrawnByTheMenu)
{
    CIconMenu::m_bXpLookOnThemedXp = TRUE;
    CIconMenu::m_bXpLookElsewhere = TRUE;
    CMenuOwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
                               200, nullptr, nullptr));
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAYMENU));
    menu.SetBitmapBackColor(RGB(255, 0, 255));
    ASSERT_TRUE(menu.LoadToolbar(IDR_MENUIMAGES));
    for (UINT id : {ID_TRAY_OPEN, ID_TRAY_DAILY, ID_TRAY_QUIT})
        menu.ModifyOwnerDrawnItem(static_cast<const char*>(nullptr), id, menu.GetImageList(), 1);

    // The menu closes itself once it has been shown for a while.
    SetTimer(owner.m_hWnd, 1, 700, [](HWND hWnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hWnd, id);
        EndMenu();
    });
    SetForegroundWindow(owner.m_hWnd);
    menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 40, 40, &owner);

    // Ten items: eight commands (22 high: picture and wide margins) and two
    // separators (3 high).
    ASSERT_EQ(owner.heights.size(), 10u);
    EXPECT_EQ(std::count(owner.heights.begin(), owner.heights.end(), 3u), 2);
    for (UINT height : owner.heights)
        EXPECT_TRUE(height == 3u || height >= 22u) << height;
    EXPECT_GE(owner.drawn, 10);
    owner.DestroyWindow();
}

}  // namespace

namespace {

// A window that shows the menu and hands WM_MENUCHAR to it, as the
// program's frame does.
class CMnemonicOwnerWnd : public CWnd {
public:
    CIconMenu* menu = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MENUCHAR && menu)
            if (const LRESULT found = menu->FindKeyboardShortcut(LOWORD(wParam), HIWORD(wParam),
                                                                  reinterpret_cast<HMENU>(lParam)))
                return found;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(IconMenu, MnemonicsOfOwnerDrawnItemsSelectTheirItem)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAYMENU));
    ASSERT_TRUE(menu.SetMenuText(ID_TRAY_OPEN, "&Open", MF_BYCOMMAND));
    ASSERT_TRUE(menu.SetMenuText(ID_TRAY_DAILY, "&Daily update", MF_BYCOMMAND));
    ASSERT_TRUE(menu.SetMenuText(ID_TRAY_SEARCH, "&Search", MF_BYCOMMAND));
    ASSERT_TRUE(menu.SetMenuText(ID_TRAY_SCREENSAVER, "&Screen saver", MF_BYCOMMAND));
    ASSERT_TRUE(menu.SetMenuText(ID_TRAY_STARS, "Stars && idols", MF_BYCOMMAND));
    ASSERT_TRUE(menu.SetMenuText(ID_TRAY_QUIT, "&Quit", MF_BYCOMMAND));
    HMENU tray = ::GetSubMenu(menu.GetSafeHmenu(), 0);
    const int quit = [&] {
        for (int i = 0; i < ::GetMenuItemCount(tray); ++i)
            if (::GetMenuItemID(tray, i) == ID_TRAY_QUIT)
                return i;
        return -1;
    }();
    ASSERT_GE(quit, 0);

    struct Case {
        UINT ch;
        LRESULT expected;
    } cases[] = {
        {'o', MAKELRESULT(0, MNC_EXECUTE)},    // one item: chosen
        {'O', MAKELRESULT(0, MNC_EXECUTE)},    // either case
        {'q', MAKELRESULT(quit, MNC_EXECUTE)},
        {'x', 0},                              // none: default handling
        {'i', 0},                              // "&&" is no mnemonic
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu.FindKeyboardShortcut(c.ch, MF_POPUP, tray), c.expected) << static_cast<char>(c.ch);
    // Two items share "s": the first is selected, not run.
    const LRESULT shared = menu.FindKeyboardShortcut('s', MF_POPUP, tray);
    EXPECT_EQ(HIWORD(shared), MNC_SELECT);
    EXPECT_EQ(::GetMenuItemID(tray, LOWORD(shared)), static_cast<UINT>(ID_TRAY_SEARCH));
    EXPECT_EQ(menu.FindKeyboardShortcut('o', MF_POPUP, reinterpret_cast<HMENU>(0x1234)), 0);

    // A real pop-up under real key presses.
    CMnemonicOwnerWnd owner;
    owner.menu = &menu;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                               nullptr));
    owner.SetForegroundWindow();
    PumpPending();
    PressKey('Q');
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(tray, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, owner.GetSafeHwnd(), nullptr));
    EXPECT_EQ(chosen, static_cast<UINT>(ID_TRAY_QUIT));
    owner.DestroyWindow();
}

}  // namespace

namespace {

TEST(IconMenu, TheMenuOfACommandIsThePopupThatHoldsIt)
{
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAYMENU));
    struct Case {
        UINT command;
        const char* popup;
    } cases[] = {{ID_HELP_ONLINE, "Help"}, {ID_HELP_ABOUT, "Help"}, {ID_TRAY_QUIT, "TrayIcon"}};
    for (const Case& c : cases) {
        int position = -1;
        CIconMenu* owner = menu.FindMenuOfCommand(c.command, &position);
        ASSERT_NE(owner, nullptr) << c.popup;
        EXPECT_EQ(::GetMenuItemID(owner->GetSafeHmenu(), position), c.command);
        // The pop-up's own name, as the resource gives it.
        bool named = false;
        for (int p = 0; p < ::GetMenuItemCount(menu.GetSafeHmenu()); ++p)
            if (::GetSubMenu(menu.GetSafeHmenu(), p) == owner->GetSafeHmenu())
                named = menu.GetMenuText(static_cast<UINT>(p), MF_BYPOSITION) == c.popup;
        EXPECT_TRUE(named) << c.popup;
    }
    EXPECT_EQ(menu.FindMenuOfCommand(4711), nullptr);
}

}  // namespace

namespace {

// A 16 x 15 picture on the magenta see-through colour: a black square
// (3, 3)-(8, 8), a block of the highlight colour and one of the face
// colour beside it.
struct EmbossPicture {
    static const int kWidth = 16, kHeight = 15;
    COLORREF PixelAt(int x, int y) const
    {
        if (x >= 3 && x <= 8 && y >= 3 && y <= 8)
            return RGB(0, 0, 0);
        if (x >= 10 && x <= 14 && y >= 2 && y <= 6)
            return GetSysColor(COLOR_BTNHIGHLIGHT);
        if (x >= 10 && x <= 14 && y >= 8 && y <= 12)
            return GetSysColor(COLOR_BTNFACE);
        return RGB(255, 0, 255);
    }
    // The shape an embossed picture shows: neither see-through, nor the
    // face colour it is copied onto, nor white.
    bool InShape(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return false;
        const COLORREF c = PixelAt(x, y);
        return c != RGB(255, 0, 255) && c != GetSysColor(COLOR_BTNFACE) && c != GetSysColor(COLOR_BTNHIGHLIGHT);
    }
    bool MakeList(CImageList& list) const
    {
        if (!list.Create(kWidth, kHeight, ILC_COLOR24 | ILC_MASK, 1, 1))
            return false;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                SetPixel(dc, x, y, PixelAt(x, y));
        SelectObject(dc, old);
        const bool added = list.Add(bitmap, RGB(255, 0, 255)) == 0;
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return added;
    }
};

// The item drawn by the menu's own handler into a memory DC, read back.
class CDrawnItem {
public:
    CDrawnItem(CIconMenu& menu, UINT id, UINT state, int width, int height) : m_width(width), m_height(height)
    {
        int position = -1;
        CIconMenu* owner = menu.FindMenuOfCommand(id, &position);
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        if (owner)
            GetMenuItemInfoA(owner->GetSafeHmenu(), static_cast<UINT>(position), TRUE, &info);
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_MENU;
        dis.itemID = id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hDC = m_dc;
        dis.rcItem = {0, 0, width, height};
        dis.itemData = info.dwItemData;
        if (owner)
            owner->DrawItem(&dis);
    }
    ~CDrawnItem()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // The top left corner of the black square, or (-1, -1).
    POINT FirstBlack() const
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (At(x, y) == RGB(0, 0, 0))
                    return {x, y};
        return {-1, -1};
    }

private:
    int m_width, m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// A disabled item's picture is embossed: its shape in the shadow colour,
// the shape again one pixel down and right in the highlight colour, and the
// rest of the picture's area the background the item has around it; in
// both looks. The face-coloured and white parts of the picture are no part
// of the shape.
TEST(IconMenu, ADisabledPictureIsEmbossedInTheShadowAndHighlightColours)
{
    CIconMenu::SetIconSize(EmbossPicture::kWidth, EmbossPicture::kHeight);
    const EmbossPicture picture;
    CImageList list;
    ASSERT_TRUE(picture.MakeList(list));
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TRAYMENU));
    ASSERT_TRUE(menu.ModifyOwnerDrawnItem(static_cast<const char*>(nullptr), ID_TRAY_QUIT, &list, 0));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);

    for (const BOOL xp : {TRUE, FALSE}) {
        SCOPED_TRACE(xp ? "flat look" : "classic look");
        CIconMenu::m_bXpLookOnThemedXp = xp;
        CIconMenu::m_bXpLookElsewhere = xp;
        // Where the picture sits: its black square, drawn as it is.
        const POINT black = CDrawnItem(menu, ID_TRAY_QUIT, 0, 150, 24).FirstBlack();
        ASSERT_GE(black.x, 3);
        const int left = black.x - 3, top = black.y - 3;

        const CDrawnItem item(menu, ID_TRAY_QUIT, ODS_GRAYED, 150, 24);
        const COLORREF background = item.At(left - 1, top);
        int wrong = 0;
        for (int y = -1; y <= EmbossPicture::kHeight; ++y) {
            for (int x = -1; x <= EmbossPicture::kWidth; ++x) {
                const bool inArea = x >= 0 && y >= 0 && x < EmbossPicture::kWidth && y < EmbossPicture::kHeight;
                COLORREF expected = background;
                if (picture.InShape(x, y))
                    expected = shadow;
                else if (picture.InShape(x - 1, y - 1))
                    expected = highlight;
                else if (!inArea)
                    continue;  // beyond the picture: the item's own drawing
                const COLORREF got = item.At(left + x, top + y);
                if (got != expected && wrong++ < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << " for " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The square's corners: shadow, and highlight just beyond it.
        EXPECT_EQ(item.At(left + 3, top + 3), shadow);
        EXPECT_EQ(item.At(left + 9, top + 9), highlight);
    }
    CIconMenu::m_bXpLookOnThemedXp = TRUE;
    CIconMenu::m_bXpLookElsewhere = TRUE;
}

}  // namespace

namespace {

TEST(IconMenu, SystemVersionClassesFollowThePlatformAndTheVersion)
{
    struct Case {
        DWORD platform, major, minor;
        CIconMenu::SystemVersionClass expected;
    } cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, CIconMenu::kOlderSystem},
        {VER_PLATFORM_WIN32_WINDOWS, 3, 95, CIconMenu::kOlderSystem},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, CIconMenu::kWindows95},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 3, CIconMenu::kWindows95},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, CIconMenu::kWindows98},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, CIconMenu::kWindowsMe},
        {VER_PLATFORM_WIN32_NT, 3, 51, CIconMenu::kOtherNt},
        {VER_PLATFORM_WIN32_NT, 4, 0, CIconMenu::kWindowsNt4},
        {VER_PLATFORM_WIN32_NT, 5, 0, CIconMenu::kWindows2000},
        {VER_PLATFORM_WIN32_NT, 5, 1, CIconMenu::kWindowsXp},
        {VER_PLATFORM_WIN32_NT, 5, 2, CIconMenu::kOtherNt},
        {VER_PLATFORM_WIN32_NT, 6, 1, CIconMenu::kOtherNt},
        {VER_PLATFORM_WIN32_NT, 10, 0, CIconMenu::kOtherNt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIconMenu::ClassOfVersion(c.platform, c.major, c.minor), c.expected)
            << c.platform << " " << c.major << "." << c.minor;

    // The running system's class comes from the version it tells.
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExA(&info));
#pragma GCC diagnostic pop
    EXPECT_EQ(CIconMenu::GetSystemVersionClass(),
              CIconMenu::ClassOfVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion));
}

// Items appended one by one: owner-drawn with their texts and pictures, a
// separator still a separator, a plain pop-up taken over with its items and
// listed among the owner-drawn menus until the menu goes; shown in a real
// pop-up, where the menu measures every item.
TEST(IconMenu, AppendedItemsAreOwnerDrawnAndAPopupIsTakenOver)
{
    CIconMenu::m_bXpLookOnThemedXp = TRUE;
    CIconMenu::m_bXpLookElsewhere = TRUE;
    CIconMenu::SetIconSize(16, 15);
    CIconMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.SetBitmapBackColor(RGB(255, 0, 255));
    ASSERT_TRUE(menu.LoadToolbar(IDR_MENUIMAGES));
    HMENU plain = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(plain, MF_STRING, 901, "Inner one"));
    ASSERT_TRUE(AppendMenuA(plain, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(plain, MF_STRING, 902, "Inner two"));

    EXPECT_TRUE(menu.AppendOwnerDrawnItem(L"First", MF_STRING, 801, 2));
    EXPECT_TRUE(menu.AppendOwnerDrawnItem(nullptr, MF_SEPARATOR, 0));
    EXPECT_TRUE(menu.AppendOwnerDrawnItem(L"Second", MF_STRING | MF_GRAYED, 802, 4711));  // no such picture
    EXPECT_TRUE(menu.AppendOwnerDrawnItem(L"More", MF_POPUP, reinterpret_cast<UINT_PTR>(plain)));
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ItemType(menu, i) & MFT_OWNERDRAW) << i;
    EXPECT_TRUE(ItemType(menu, 1) & MFT_SEPARATOR);
    EXPECT_FALSE(ItemType(menu, 0) & MFT_SEPARATOR);
    EXPECT_TRUE(GetMenuState(menu, 802, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(GetSubMenu(menu, 3), plain);
    EXPECT_STREQ(menu.GetMenuText(801, MF_BYCOMMAND), "First");
    EXPECT_STREQ(menu.GetMenuText(3, MF_BYPOSITION), "More");

    // The pop-up is now one of the menu's, its items owner-drawn.
    EXPECT_TRUE(CIconMenu::IsIconMenu(menu));
    EXPECT_TRUE(CIconMenu::IsIconMenu(plain));
    CMenu* adopted = CMenu::FromHandlePermanent(plain);
    ASSERT_NE(adopted, nullptr);
    EXPECT_TRUE(adopted->IsKindOf(RUNTIME_CLASS(CIconMenu)));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ItemType(plain, i) & MFT_OWNERDRAW) << i;
    EXPECT_TRUE(ItemType(plain, 1) & MFT_SEPARATOR);
    int position = -1;
    EXPECT_EQ(menu.FindMenuOfCommand(902, &position), adopted);
    EXPECT_EQ(position, 2);
    EXPECT_STREQ(menu.GetMenuText(902, MF_BYCOMMAND), "Inner two");

    // Refused: no menu, the menu itself, a pop-up another object holds.
    CIconMenu other;
    ASSERT_TRUE(other.CreatePopupMenu());
    EXPECT_TRUE(CIconMenu::IsIconMenu(other));
    EXPECT_FALSE(menu.AppendOwnerDrawnItem(L"x", MF_POPUP, 0x1234));
    EXPECT_FALSE(menu.AppendOwnerDrawnItem(L"x", MF_POPUP, reinterpret_cast<UINT_PTR>(menu.GetSafeHmenu())));
    EXPECT_FALSE(menu.AppendOwnerDrawnItem(L"x", MF_POPUP, reinterpret_cast<UINT_PTR>(other.GetSafeHmenu())));
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);
    HMENU stranger = CreateMenu();
    EXPECT_FALSE(CIconMenu::IsIconMenu(stranger));
    DestroyMenu(stranger);

    // Shown: four items measured, the separator 3 high.
    CMenuOwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
                               200, nullptr, nullptr));
    SetTimer(owner.m_hWnd, 1, 500, [](HWND hWnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hWnd, id);
        EndMenu();
    });
    SetForegroundWindow(owner.m_hWnd);
    // The pointer away from the menu, and its moves handled before the menu
    // shows: a move still on its way over the pop-up's item (an earlier
    // test's) opened the pop-up, whose three items were measured too.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    PumpMessagesFor(300);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 40, 40, &owner);
    ASSERT_EQ(owner.heights.size(), 4u);
    EXPECT_EQ(owner.heights[1], 3u);
    EXPECT_GE(owner.heights[0], 22u);
    EXPECT_GE(owner.drawn, 4);
    owner.DestroyWindow();

    const HMENU root = menu.GetSafeHmenu();
    menu.DestroyMenu();
    EXPECT_FALSE(CIconMenu::IsIconMenu(root));
    EXPECT_FALSE(CIconMenu::IsIconMenu(plain));
    EXPECT_FALSE(IsMenu(plain));  // destroyed with its menu
}

}  // namespace
