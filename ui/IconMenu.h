// CIconMenu: a menu whose items are drawn by the program, so that they carry
// a small picture beside a wide-character text, in a flat look or in the
// classic raised look.
//
// Loading a menu makes every item of it and of its pop-ups owner-drawn; each
// pop-up becomes a CIconMenu of its own, kept by its parent menu. The menu
// and its pop-ups are permanent in the framework's menu map, so the window
// that shows the menu hands WM_MEASUREITEM and WM_DRAWITEM to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/Afx.h"

class CIconMenu : public CMenu {
    DECLARE_DYNCREATE(CIconMenu)
public:
    CIconMenu();
    ~CIconMenu() override;

    // Loads the menu resource and makes every item owner-drawn with its
    // resource text. FALSE when the resource is missing.
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCSTR lpszResourceName);
    // An empty menu or pop-up for AppendOwnerDrawnItem, listed among the
    // owner-drawn menus.
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Frees the item records and pop-ups, then the menu.
    BOOL DestroyMenu();

    // The colour that counts as transparent in the images loaded afterwards.
    void SetBitmapBackColor(COLORREF colour);
    // The size of every item picture, for all menus.
    static void SetIconSize(int width, int height);
    static CSize GetIconSize();
    // Makes the menu's image list from the toolbar resource (its bitmap of
    // the same id, one picture per button). TRUE on success.
    BOOL LoadToolbar(UINT nToolbarID);
    CImageList* GetImageList() { return &m_imageList; }

    // Sets the text of an owner-drawn item, by command id (pop-ups searched
    // too) or by position with MF_BYPOSITION. TRUE when set; FALSE when the
    // item is not there.
    BOOL SetMenuText(UINT nIDOrPosition, const char* text, UINT nFlags);
    // The item's text (empty when the item is not there).
    CString GetMenuText(UINT nIDOrPosition, UINT nFlags) const;
    // Appends an owner-drawn item with text and picture nImage of the menu's
    // image list (-1, or an index the list does not have: none). A separator
    // (MF_SEPARATOR) stays a separator. With MF_POPUP, nID is the handle of a
    // pop-up made by plain menu calls: this menu takes it over, makes its
    // items owner-drawn too and destroys it with itself; a handle that is no
    // menu, or that a menu object already holds, is refused. TRUE when the
    // item is there.
    BOOL AppendOwnerDrawnItem(const wchar_t* text, UINT nFlags, UINT_PTR nID, int nImage = -1);

    // Gives the item of command id (here or in a pop-up) a text (null keeps
    // the current one) and picture nImage of pImageList; a picture of
    // another list is copied into this menu's list. TRUE on success.
    BOOL ModifyOwnerDrawnItem(const char* text, UINT nID, CImageList* pImageList, int nImage);
    BOOL ModifyOwnerDrawnItem(const wchar_t* text, UINT nID, CImageList* pImageList, int nImage);

    // The menu (this one or a pop-up below it) that holds the command, and
    // its position there; null when no item has that command.
    CIconMenu* FindMenuOfCommand(UINT nID, int* pPosition = nullptr);

    // Answers WM_MENUCHAR for hMenu, this menu or one of its pop-ups: owner-
    // drawn items have no text the system could search, so the item whose
    // text holds "&" and the character (either case) is looked up here.
    // One such item is chosen (MNC_EXECUTE); of several, the next after
    // the highlighted one is selected (MNC_SELECT); none gives 0, and the
    // window then does its default handling.
    LRESULT FindKeyboardShortcut(UINT nChar, UINT nFlags, HMENU hMenu);

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;

    // The flat look is used on a themed XP system when the first switch is
    // on, and on every other system or with the classic theme when the
    // second is on; the program switches both on.
    static BOOL m_bXpLookOnThemedXp;
    static BOOL m_bXpLookElsewhere;
    // Wider margins around the pictures in the flat look.
    static BOOL m_bWideXpMargins;

    // Whether hMenu is the handle of a live CIconMenu (a root or a pop-up),
    // whose items are drawn by the program.
    static bool IsIconMenu(HMENU hMenu);

    // The system families the look tells apart.
    enum SystemVersionClass {
        kOlderSystem = 0,  // outside the NT family, below version 4
        kOtherNt = 1,      // an NT version not named below
        kWindows95 = 2,
        kWindows98 = 3,    // 4.10
        kWindowsMe = 4,    // 4.90
        kWindowsNt4 = 5,
        kWindows2000 = 6,  // 5.0
        kWindowsXp = 7,    // 5.1
    };
    // The class of a system by its platform id (VER_PLATFORM_WIN32_...) and
    // version numbers.
    static SystemVersionClass ClassOfVersion(DWORD platformId, DWORD major, DWORD minor);
    // The class of the running system, taken once.
    static SystemVersionClass GetSystemVersionClass();

    // Whether the flat look applies to a device of this kind.
    static bool UsesXpLook(HDC hDC);
    // lighten moves each channel towards 255 by factor, darken towards 0;
    // a factor outside [0, 1] leaves the colour as it is.
    static COLORREF Lighten(COLORREF colour, double factor);
    static COLORREF Darken(COLORREF colour, double factor);

private:
    struct Item {
        std::wstring text;
        HIMAGELIST hImageList = nullptr;  // not owned: this menu's or its root's list
        int nImage = -1;
        UINT nFlags = 0;
        UINT nID = 0;
        CIconMenu* pOwner = nullptr;
    };

    // Makes the items of hMenu owner-drawn, recursing into pop-ups.
    void TakeOverItems();
    Item* FindItem(UINT nIDOrPosition, UINT nFlags, CIconMenu** ppMenu, int* pPosition);
    const Item* FindItem(UINT nIDOrPosition, UINT nFlags) const;
    CIconMenu* GetRoot();
    // This menu or the pop-up below it with that handle; null when none.
    CIconMenu* FindMenu(HMENU hMenu);
    // The record behind an item's data, searched in this menu and below.
    const Item* FindRecord(ULONG_PTR data) const;
    void DrawXpItem(HDC hDC, const RECT& rc, const Item& item, UINT state);
    void DrawClassicItem(HDC hDC, const RECT& rc, const Item& item, UINT state);
    // Draws the item's picture at (x, y); a disabled one embossed on the
    // background colour, the colour under the picture.
    void DrawPicture(HDC hDC, const Item& item, int x, int y, bool disabled, COLORREF background);
    // Makes a pop-up of this menu's a CIconMenu of its own, listed, its
    // items owner-drawn, destroyed with this menu.
    void TakeOverSubMenu(HMENU hSubMenu);
    // Lists this menu's handle among the live ones; Unregister takes it out.
    void Register();
    void Unregister();

    CImageList m_imageList;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<std::unique_ptr<CIconMenu>> m_subMenus;
    CIconMenu* m_pParent = nullptr;
    COLORREF m_bitmapBackColor = RGB(192, 192, 192);
    bool m_bBitmapBackColorSet = false;

    static CSize s_iconSize;
};
