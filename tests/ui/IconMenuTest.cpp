// The owner-drawn menu on the program's own menu 151 and its pictures:
// every item taken over, texts by id and position, pictures from the
// toolbar and from other lists, the look's measurements, and a real pop-up
// whose items the framework hands to the menu for measuring and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "resources/resource.h"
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
