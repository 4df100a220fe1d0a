/*
 * Turns Win32 menus into owner-drawn ones by keeping a record of an item's text, flags, command
 * and picture, and storing the record's address as the item's data in the menu. Measure and draw
 * requests bring that address back, and it is looked up through the whole tree, from the root
 * down, before it is used. Loading or appending builds the tree: a pop-up gets its own object,
 * whose parent pointer leads to the root, and the root's image list supplies the pictures. Load
 * the toolbar before appending items with picture numbers, since these are checked against that
 * list. The device and the system then decide which of two looks is measured and drawn.
 */
#include "ui/IconMenu.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CIconMenu, CMenu)

BOOL CIconMenu::m_bXpLookOnThemedXp = TRUE;
BOOL CIconMenu::m_bXpLookElsewhere = FALSE;
// Chooses a margin of 7 pixels instead of 4 in the XP look. MeasureItem and DrawXpItem both read
// it, so a change while a menu is open would draw items by other sizes than they were measured
// with.
BOOL CIconMenu::m_bWideXpMargins = TRUE;
// One size for the menus of the whole program, read when an image list is created and again at
// each measuring and drawing. An existing image list keeps the size it was made with, so set this
// before LoadToolbar.
CSize CIconMenu::s_iconSize(16, 15);

namespace {
// Toolbar resources: a version word, the button width and height, the
// button count, then one command id per button.
const WORD kToolbarType = 241;

// Laid directly over the resource bytes: four 16-bit words, 8 bytes with no padding. Field order
// and widths must stay as they are, and LoadToolbar refuses a resource too small to hold them.
struct ToolbarHeader {
    WORD version;
    WORD width;
    WORD height;
    WORD count;
};

// The classic theme is a registry choice of the user, read once.
bool IsClassicTheme()
{
    // The lambda runs at the first call and its answer lasts for the life of the process, so a
    // theme changed later is not noticed until the program restarts.
    static const bool classic = [] {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Plus!\\Themes\\Current", 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        char value[260] = {0};
        // A registry string may be stored without its terminator. One byte of the zeroed buffer is
        // held back, so the text ends in a zero even then.
        DWORD size = sizeof(value) - 1;
        // The null value name reads the key's default value. A value longer than 259 bytes fails
        // here and counts as not classic.
        const bool read = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
                          ERROR_SUCCESS;
        RegCloseKey(key);
        if (!read)
            return false;
        CString theme(value);
        theme.MakeLower();
        // Comparing the last 21 characters, the exact length of the name, lets any folder path
        // stand before it.
        return theme.Right(21) == "windows classic.theme";
    }();
    return classic;
}

// The handles of every live CIconMenu, roots and pop-ups alike: menus are
// made and shown on the user-interface thread only.
std::vector<HMENU>& LiveMenus()
{
    // The vector holds bare handle values and owns none of the menus; Register and Unregister keep
    // it in step with the objects.
    static std::vector<HMENU> menus;
    return menus;
}

// XP is the one system whose own menus are flat when themed.
bool IsThemedXp() { return CIconMenu::GetSystemVersionClass() == CIconMenu::kWindowsXp && !IsClassicTheme(); }

// The caller owns the font and must delete it. On null the callers carry on with the font already
// in the device context. Measuring and drawing both get their font here, which keeps the measured
// width right for the drawn text.
HFONT CreateMenuFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return nullptr;
    return CreateFontIndirectW(&metrics.lfMenuFont);
}

std::wstring WideFromAnsi(const char* text)
{
    if (!text || !*text)
        return std::wstring();
    // The length -1 makes the count include the terminator: "Open" gives 5. A failed conversion
    // gives 0, and the minimum of 1 below keeps the address of the first character valid.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 1)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    // Drops the counted terminator, so "Open" ends with size 4; after a failed conversion the
    // zero-filled string becomes empty.
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

CString AnsiFromWide(const std::wstring& text)
{
    if (text.empty())
        return CString();
    // The count again includes the terminator, from which ReleaseBuffer later finds the length.
    // Characters the system code page lacks come back as its default character, so a text need not
    // survive the way to ANSI and back.
    const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    CString ansi;
    char* buffer = ansi.GetBuffer(length);
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, length, nullptr, nullptr);
    ansi.ReleaseBuffer();
    return ansi;
}

// FillRect leaves out the right and bottom edges, so a line one pixel high is passed with bottom =
// top + 1.
void FillSolid(HDC hDC, const RECT& rc, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hDC, &rc, brush);
    DeleteObject(brush);
}

// A tick of seven vertical strokes starting at (x, y).
void DrawCheckMark(HDC hDC, int x, int y, COLORREF colour, bool narrow)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(hDC, pen);
    const int length = narrow ? 2 : 3;
    for (int i = 0; i < 7; ++i) {
        // The tops run 2, 3, 4, 3, 2, 1, 0 below y: down for three columns, then up for four.
        // LineTo leaves out its end point, so a stroke is exactly length pixels high.
        const int top = y + (i < 3 ? 2 + i : 6 - i);
        MoveToEx(hDC, x + i, top, nullptr);
        LineTo(hDC, x + i, top + length);
    }
    SelectObject(hDC, old);
    DeleteObject(pen);
}

void DrawRadioMark(HDC hDC, int x, int y, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(hDC, brush);
    HGDIOBJ oldPen = SelectObject(hDC, pen);
    // The mark fits a box of 6 by 6 pixels, the size the callers use to centre it: with 16-pixel
    // icons it starts (16 - 6) / 2 = 5 pixels in.
    Ellipse(hDC, x, y, x + 6, y + 6);
    SelectObject(hDC, oldBrush);
    SelectObject(hDC, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}
}  // namespace

CIconMenu::CIconMenu() = default;

// The clean-up must run here, before the base destructor: a pop-up gives up its handle in
// DestroyMenu, and CMenu's own destructor would destroy it while the parent menu still holds it.
CIconMenu::~CIconMenu() { DestroyMenu(); }

BOOL CIconMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }

// The old menu is destroyed first, so when the resource is not found the object is left empty, not
// with its former contents.
BOOL CIconMenu::LoadMenu(LPCSTR lpszResourceName)
{
    DestroyMenu();
    HMENU hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszResourceName);
    if (!hMenu)
        hMenu = ::LoadMenuA(::GetModuleHandleA(nullptr), lpszResourceName);
    if (!hMenu || !Attach(hMenu))
        return FALSE;
    Register();
    TakeOverItems();
    return TRUE;
}

// Gives the items already in the native menu their records and makes them owner-drawn. Items are
// addressed by position, since separators and pop-ups have no command that would identify them.
void CIconMenu::TakeOverItems()
{
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfoW(m_hMenu, static_cast<UINT>(position), TRUE, &info))
            continue;
        auto item = std::make_unique<Item>();
        item->pOwner = this;
        item->nFlags = info.fType;
        // A pop-up has no command of its own; it gets -1, the value GetMenuItemID also reports for
        // one.
        item->nID = info.hSubMenu ? static_cast<UINT>(-1) : info.wID;
        if (!(info.fType & MFT_SEPARATOR)) {
            wchar_t text[512] = {0};
            // The text is copied out before the item becomes owner-drawn, because from then on
            // measuring, drawing and the keyboard search read it from the record. The buffer holds
            // up to 511 characters.
            if (::GetMenuStringW(m_hMenu, static_cast<UINT>(position), text, 512, MF_BYPOSITION) > 0)
                item->text = text;
        }
        if (info.hSubMenu)
            TakeOverSubMenu(info.hSubMenu);
        MENUITEMINFOW change = {};
        change.cbSize = sizeof(change);
        change.fMask = MIIM_FTYPE | MIIM_DATA;
        // This replaces the whole type, so the separator, radio and right-justify bits are carried
        // over explicitly; without the separator bit, for example, the item would become
        // selectable.
        change.fType = (item->nFlags & (MFT_SEPARATOR | MFT_RADIOCHECK | MFT_RIGHTJUSTIFY)) | MFT_OWNERDRAW;
        // The menu stores the address of the record itself, not of the pointer to it. Moving the
        // unique_ptr into the vector, or the vector growing, therefore leaves the stored address
        // valid.
        change.dwItemData = reinterpret_cast<ULONG_PTR>(item.get());
        ::SetMenuItemInfoW(m_hMenu, static_cast<UINT>(position), TRUE, &change);
        m_items.push_back(std::move(item));
    }
}

void CIconMenu::TakeOverSubMenu(HMENU hSubMenu)
{
    auto sub = std::make_unique<CIconMenu>();
    // The parent is set before the handle is attached: it is what makes DestroyMenu detach the
    // handle rather than destroy a menu that belongs to the parent. TakeOverItems then calls back
    // here for deeper levels.
    sub->m_pParent = this;
    sub->Attach(hSubMenu);
    sub->Register();
    sub->TakeOverItems();
    m_subMenus.push_back(std::move(sub));
}

BOOL CIconMenu::DestroyMenu()
{
    // Pop-ups go first: they detach their handles while the parent's menu still exists, and drop
    // the records that may name the root's image list before that list is deleted.
    m_subMenus.clear();
    m_items.clear();
    m_imageList.DeleteImageList();
    if (!m_hMenu)
        return FALSE;
    // Must come before the handle is detached or destroyed, because the list entry is found by the
    // value of m_hMenu.
    Unregister();
    // A pop-up's handle belongs to its parent menu, which destroys it.
    if (m_pParent) {
        Detach();
        return TRUE;
    }
    return CMenu::DestroyMenu();
}

BOOL CIconMenu::CreateMenu()
{
    DestroyMenu();
    if (!CMenu::CreateMenu())
        return FALSE;
    Register();
    return TRUE;
}

BOOL CIconMenu::CreatePopupMenu()
{
    // Besides the old items this drops the image list, so a toolbar has to be loaded after the
    // menu is created, not before.
    DestroyMenu();
    if (!CMenu::CreatePopupMenu())
        return FALSE;
    Register();
    return TRUE;
}

void CIconMenu::Register()
{
    // The check makes repeated calls harmless. AppendOwnerDrawnItem relies on that: it registers
    // at every append, which also brings in a handle attached by other means.
    if (m_hMenu && !IsIconMenu(m_hMenu))
        LiveMenus().push_back(m_hMenu);
}

void CIconMenu::Unregister()
{
    std::vector<HMENU>& menus = LiveMenus();
    menus.erase(std::remove(menus.begin(), menus.end(), m_hMenu), menus.end());
}

bool CIconMenu::IsIconMenu(HMENU hMenu)
{
    const std::vector<HMENU>& menus = LiveMenus();
    return hMenu && std::find(menus.begin(), menus.end(), hMenu) != menus.end();
}

CIconMenu::SystemVersionClass CIconMenu::ClassOfVersion(DWORD platformId, DWORD major, DWORD minor)
{
    // Platform first, since version numbers overlap: 4.0 is kWindowsNt4 on the NT platform and
    // kWindows95 off it.
    if (platformId == VER_PLATFORM_WIN32_NT) {
        if (major == 4)
            return kWindowsNt4;
        if (major == 5 && minor == 0)
            return kWindows2000;
        if (major == 5 && minor == 1)
            return kWindowsXp;
        // Takes in everything else on the NT platform, such as 5.2 or 6.1; these therefore do not
        // count as XP when the look is chosen.
        return kOtherNt;
    }
    if (major < 4)
        return kOlderSystem;
    if (major == 4 && minor == 10)
        return kWindows98;
    if (major == 4 && minor == 90)
        return kWindowsMe;
    return kWindows95;
}

CIconMenu::SystemVersionClass CIconMenu::GetSystemVersionClass()
{
    static const SystemVersionClass running = [] {
        OSVERSIONINFOA info = {};
        info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // The version the system tells this program, as its menus were
        // made for: without a manifest later systems tell an older one.
        if (!GetVersionExA(&info))
            return kOtherNt;
#pragma GCC diagnostic pop
        return ClassOfVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
    }();
    return running;
}

BOOL CIconMenu::AppendOwnerDrawnItem(const wchar_t* text, UINT nFlags, UINT_PTR nID, int nImage)
{
    if (!m_hMenu)
        return FALSE;
    const bool popup = (nFlags & MF_POPUP) != 0;
    HMENU hPopup = popup ? reinterpret_cast<HMENU>(nID) : nullptr;
    // A pop-up must be a live menu, must not be this menu, which would make the tree a loop, and
    // must not already belong to a permanent CMenu object, since the handle would then have two
    // owners.
    if (popup && (!::IsMenu(hPopup) || hPopup == m_hMenu || CMenu::FromHandlePermanent(hPopup)))
        return FALSE;
    auto item = std::make_unique<Item>();
    item->pOwner = this;
    // The MF_ and MFT_ separator bits have the same value, so measuring and drawing can test
    // records made here and records made from a loaded menu alike.
    item->nFlags = nFlags;
    item->nID = popup ? static_cast<UINT>(-1) : static_cast<UINT>(nID);
    if (text && !(nFlags & MF_SEPARATOR))
        item->text = text;
    CImageList& images = GetRoot()->m_imageList;
    // A picture number outside the list, or any number while no list is loaded, is no error: the
    // item is appended without a picture. With ten pictures, 0 to 9 are accepted.
    if (nImage >= 0 && images.GetSafeHandle() && nImage < images.GetImageCount()) {
        item->hImageList = images.GetSafeHandle();
        item->nImage = nImage;
    }
    // An owner-drawn item's data is its record; a bitmap item cannot be both.
    if (!::AppendMenuW(m_hMenu, (nFlags & ~static_cast<UINT>(MF_BITMAP)) | MF_OWNERDRAW, nID,
                       reinterpret_cast<LPCWSTR>(item.get())))
        return FALSE;
    Register();
    // The pop-up is taken over only once the append has succeeded. After a failure above it still
    // belongs to the caller, and the new record is freed by its unique_ptr.
    if (popup)
        TakeOverSubMenu(hPopup);
    m_items.push_back(std::move(item));
    return TRUE;
}

// LoadToolbar uses this colour as the transparent one when it adds the bitmap, so set it
// beforehand; pictures already loaded keep their masks.
void CIconMenu::SetBitmapBackColor(COLORREF colour)
{
    m_bitmapBackColor = colour;
    m_bBitmapBackColorSet = true;
}

void CIconMenu::SetIconSize(int width, int height) { s_iconSize = CSize(width, height); }

CSize CIconMenu::GetIconSize() { return s_iconSize; }

BOOL CIconMenu::LoadToolbar(UINT nToolbarID)
{
    HINSTANCE module = AfxGetResourceHandle();
    // The toolbar and its bitmap share one resource number. When the search falls back to the
    // program itself, module changes too, so the bitmap is later loaded from where the toolbar was
    // found.
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(nToolbarID), MAKEINTRESOURCEA(kToolbarType));
    if (!found) {
        module = ::GetModuleHandleA(nullptr);
        found = ::FindResourceA(module, MAKEINTRESOURCEA(nToolbarID), MAKEINTRESOURCEA(kToolbarType));
    }
    if (!found || ::SizeofResource(module, found) < sizeof(ToolbarHeader))
        return FALSE;
    HGLOBAL loaded = ::LoadResource(module, found);
    const ToolbarHeader* header = loaded ? static_cast<const ToolbarHeader*>(::LockResource(loaded)) : nullptr;
    if (!header || header->version != 1)
        return FALSE;
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageA(module, MAKEINTRESOURCEA(nToolbarID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return FALSE;
    // The old list is kept until the new toolbar and bitmap have both been found. Records store
    // the list's handle, so items that use pictures should be added after this point.
    m_imageList.DeleteImageList();
    // The icon size comes from s_iconSize, not from the toolbar's header. Add cuts the bitmap into
    // pieces of that width: at 16 pixels, a strip 160 wide gives ten pictures.
    BOOL ok = m_imageList.Create(s_iconSize.cx, s_iconSize.cy, ILC_COLOR24 | ILC_MASK, header->count, 4);
    if (ok)
        ok = m_imageList.Add(bitmap, m_bitmapBackColor) >= 0;
    ::DeleteObject(bitmap);
    // A list that could not be filled is removed, so later appends see no list and leave their
    // items without pictures.
    if (!ok)
        m_imageList.DeleteImageList();
    return ok;
}

CIconMenu* CIconMenu::GetRoot()
{
    CIconMenu* menu = this;
    while (menu->m_pParent)
        menu = menu->m_pParent;
    return menu;
}

// Searches this menu by position, or this menu and its pop-ups by command. On success ppMenu and
// pPosition tell which menu holds the item and where in it; on failure they are left as they were.
CIconMenu::Item* CIconMenu::FindItem(UINT nIDOrPosition, UINT nFlags, CIconMenu** ppMenu, int* pPosition)
{
    if (nFlags & MF_BYPOSITION) {
        if (static_cast<int>(nIDOrPosition) >= ::GetMenuItemCount(m_hMenu))
            return nullptr;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        if (!::GetMenuItemInfoW(m_hMenu, nIDOrPosition, TRUE, &info))
            return nullptr;
        // The record is matched by the data in the menu, not by its index in m_items, so the two
        // orders may differ. An item without one of this menu's records gives null.
        for (auto& item : m_items) {
            if (reinterpret_cast<ULONG_PTR>(item.get()) == info.dwItemData) {
                if (ppMenu)
                    *ppMenu = this;
                if (pPosition)
                    *pPosition = static_cast<int>(nIDOrPosition);
                return item.get();
            }
        }
        return nullptr;
    }
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int position = 0; position < count; ++position) {
        if (::GetSubMenu(m_hMenu, position)) {
            for (auto& sub : m_subMenus) {
                // The handle ties the position to its object. A pop-up that has no object here is
                // passed over, and a pop-up item itself is never the result of a search by
                // command.
                if (sub->m_hMenu == ::GetSubMenu(m_hMenu, position)) {
                    if (Item* found = sub->FindItem(nIDOrPosition, nFlags, ppMenu, pPosition))
                        return found;
                }
            }
            continue;
        }
        // Command 0 is excluded because separators usually carry it. If the matching item has no
        // record, the search goes on with the items after it.
        if (::GetMenuItemID(m_hMenu, position) == nIDOrPosition && nIDOrPosition != 0) {
            if (Item* found = FindItem(static_cast<UINT>(position), MF_BYPOSITION, ppMenu, pPosition))
                return found;
        }
    }
    return nullptr;
}

const CIconMenu::Item* CIconMenu::FindItem(UINT nIDOrPosition, UINT nFlags) const
{
    // The cast lets both overloads share one search; the search changes nothing, and the result is
    // handed out as const.
    return const_cast<CIconMenu*>(this)->FindItem(nIDOrPosition, nFlags, nullptr, nullptr);
}

BOOL CIconMenu::SetMenuText(UINT nIDOrPosition, const char* text, UINT nFlags)
{
    Item* item = FindItem(nIDOrPosition, nFlags, nullptr, nullptr);
    if (!item)
        return FALSE;
    // Only the record changes, so the new text appears at the next drawing, while a new width
    // counts only once the system measures the item again. Null text empties it.
    item->text = WideFromAnsi(text);
    return TRUE;
}

CString CIconMenu::GetMenuText(UINT nIDOrPosition, UINT nFlags) const
{
    const Item* item = FindItem(nIDOrPosition, nFlags);
    // An unknown item and an item with no text both give an empty string; callers cannot tell them
    // apart.
    return item ? AnsiFromWide(item->text) : CString();
}

BOOL CIconMenu::ModifyOwnerDrawnItem(const char* text, UINT nID, CImageList* pImageList, int nImage)
{
    // Null means "keep the present text" while an empty string clears it, so null must be passed
    // on as null and not converted.
    if (!text)
        return ModifyOwnerDrawnItem(static_cast<const wchar_t*>(nullptr), nID, pImageList, nImage);
    const std::wstring wide = WideFromAnsi(text);
    return ModifyOwnerDrawnItem(wide.c_str(), nID, pImageList, nImage);
}

BOOL CIconMenu::ModifyOwnerDrawnItem(const wchar_t* text, UINT nID, CImageList* pImageList, int nImage)
{
    if (!m_hMenu || nID == 0)
        return FALSE;
    CIconMenu* owner = nullptr;
    Item* item = FindItem(nID, MF_BYCOMMAND, &owner, nullptr);
    if (!item) {
        // An item added by plain menu calls: it gets its record now.
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        if (!::GetMenuItemInfoW(m_hMenu, nID, FALSE, &info))
            return FALSE;
        auto created = std::make_unique<Item>();
        created->pOwner = this;
        // The flags are recorded before the owner-draw bit is added, and the same type is then
        // written back with that bit, which preserves separator and radio marks.
        created->nFlags = info.fType;
        created->nID = nID;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.fType |= MFT_OWNERDRAW;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(created.get());
        // The record joins m_items after the menu has accepted its address; on failure it is
        // freed, and the menu does not point to it.
        if (!::SetMenuItemInfoW(m_hMenu, nID, FALSE, &info))
            return FALSE;
        item = created.get();
        m_items.push_back(std::move(created));
    }
    if (text)
        item->text = text;
    if (pImageList && pImageList->GetSafeHandle() && nImage >= 0) {
        CIconMenu* root = GetRoot();
        // A picture already in the root's list is used by its number. Copying it would only store
        // the same image twice.
        if (pImageList->GetSafeHandle() == root->m_imageList.GetSafeHandle()) {
            item->hImageList = root->m_imageList.GetSafeHandle();
            item->nImage = nImage;
        } else {
            // Pictures of another list are copied, so that list may go.
            if (!root->m_imageList.GetSafeHandle())
                root->m_imageList.Create(s_iconSize.cx, s_iconSize.cy, ILC_COLOR24 | ILC_MASK, 4, 4);
            // ImageList_GetIcon makes a new icon that has to be destroyed here; the root's list
            // keeps its own copy. A FALSE from this part does not undo the text set above.
            HICON icon = ImageList_GetIcon(pImageList->GetSafeHandle(), nImage, ILD_NORMAL);
            if (!icon)
                return FALSE;
            const int copied = root->m_imageList.Add(icon);
            ::DestroyIcon(icon);
            if (copied < 0)
                return FALSE;
            item->hImageList = root->m_imageList.GetSafeHandle();
            item->nImage = copied;
        }
    }
    return TRUE;
}

CIconMenu* CIconMenu::FindMenuOfCommand(UINT nID, int* pPosition)
{
    CIconMenu* owner = nullptr;
    int position = -1;
    // Command 0 is refused, as it names no single item. The position counts within the returned
    // menu, which may be a pop-up deep below this one.
    if (!nID || !FindItem(nID, MF_BYCOMMAND, &owner, &position))
        return nullptr;
    if (pPosition)
        *pPosition = position;
    return owner;
}

CIconMenu* CIconMenu::FindMenu(HMENU hMenu)
{
    if (m_hMenu == hMenu)
        return this;
    for (auto& sub : m_subMenus)
        if (CIconMenu* found = sub->FindMenu(hMenu))
            return found;
    return nullptr;
}

// Builds the answer to a WM_MENUCHAR message: the item's position in the low word and the action
// in the high word, or 0 when nothing matches. The system cannot do this itself because it does
// not know the texts of owner-drawn items.
LRESULT CIconMenu::FindKeyboardShortcut(UINT nChar, UINT, HMENU hMenu)
{
    CIconMenu* menu = FindMenu(hMenu);
    if (!menu || !nChar)
        return 0;
    // The program's windows are ANSI: the character is in the system code
    // page (a double-byte one with its lead byte high), the texts are wide.
    wchar_t wanted = static_cast<wchar_t>(nChar & 0xFFFF);
    if (wanted >= 0x80) {
        // For example, 0x82A0 becomes the byte pair 0x82, 0xA0, while 0x00E4 has an empty high
        // byte and is converted as the single byte 0xE4. Values below 0x80 are ASCII and need no
        // conversion.
        char bytes[2] = {static_cast<char>(wanted >> 8), static_cast<char>(wanted & 0xFF)};
        const bool pair = bytes[0] != 0;
        if (::MultiByteToWideChar(CP_ACP, 0, pair ? bytes : bytes + 1, pair ? 2 : 1, &wanted, 1) != 1)
            return 0;
    }
    ::CharLowerBuffW(&wanted, 1);
    std::vector<int> matches;
    // Starting at -1 puts every match after the "highlighted" item when none is highlighted, so
    // the first match is chosen.
    int highlighted = -1;
    const int count = ::GetMenuItemCount(hMenu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA | MIIM_STATE;
        if (!::GetMenuItemInfoW(hMenu, static_cast<UINT>(position), TRUE, &info))
            continue;
        if (info.fState & MFS_HILITE)
            highlighted = position;
        const Item* item = menu->FindRecord(info.dwItemData);
        if (!item)
            continue;
        std::wstring text = item->text;
        if (!text.empty())
            ::CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
        // Going on at + 2 skips both halves of "&&": in "Save && E&xit" the first find is passed
        // over and the second gives x. An ampersand at the very end has no letter after it and
        // ends the loop.
        for (size_t at = text.find(L'&'); at != std::wstring::npos && at + 1 < text.size();
             at = text.find(L'&', at + 2)) {
            // "&&" stands for a plain ampersand, no mnemonic.
            if (text[at + 1] == L'&')
                continue;
            if (text[at + 1] == wanted)
                matches.push_back(position);
            // The first single ampersand decides, whether it matched or not; later ones in the
            // same text are ignored.
            break;
        }
    }
    if (matches.empty())
        return 0;
    if (matches.size() == 1)
        return MAKELRESULT(matches.front(), MNC_EXECUTE);
    // Several items share the letter, so the key walks through them without executing any. With
    // matches at 1, 4 and 6 and item 4 highlighted it selects 6; from 6 it wraps round to 1. This
    // needs the positions in rising order, as the loop above collects them.
    for (int position : matches)
        if (position > highlighted)
            return MAKELRESULT(position, MNC_SELECT);
    return MAKELRESULT(matches.front(), MNC_SELECT);
}

// The data is compared as a number and never followed as a pointer, so a value that some other
// code stored in an item simply gives null.
const CIconMenu::Item* CIconMenu::FindRecord(ULONG_PTR data) const
{
    for (const auto& item : m_items)
        if (reinterpret_cast<ULONG_PTR>(item.get()) == data)
            return item.get();
    for (const auto& sub : m_subMenus)
        if (const Item* found = sub->FindRecord(data))
            return found;
    return nullptr;
}

COLORREF CIconMenu::Lighten(COLORREF colour, double factor)
{
    if (factor < 0.0 || factor > 1.0)
        return colour;
    // Moves a channel part of the way to 255 and cuts off the fraction: 100 at factor 0.25 gives
    // 100 + 38.75, stored as 138. Factor 0 keeps the colour and 1 gives white; a factor outside
    // that range returns the colour unchanged.
    auto channel = [factor](int value) { return static_cast<BYTE>(value + factor * (255 - value)); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

COLORREF CIconMenu::Darken(COLORREF colour, double factor)
{
    if (factor < 0.0 || factor > 1.0)
        return colour;
    // Moves a channel towards 0 in the same way: 255 at factor 0.02 gives 249.9, stored as 249.
    auto channel = [factor](int value) { return static_cast<BYTE>(value - factor * value); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

bool CIconMenu::UsesXpLook(HDC hDC)
{
    // Palette devices get the classic look whatever the settings say, since the XP look depends on
    // blended shades. A null device context skips this test.
    if (hDC && (::GetDeviceCaps(hDC, RASTERCAPS) & RC_PALETTE))
        return false;
    if (IsThemedXp())
        return m_bXpLookOnThemedXp != FALSE;
    return m_bXpLookElsewhere != FALSE;
}

void CIconMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    // The framework may hand the message to any menu of the tree; the
    // record tells which item it is.
    const Item* item = GetRoot()->FindRecord(lpMIS->itemData);
    // For an item without a record the structure is left untouched.
    if (!item)
        return;

    HDC screen = ::GetDC(nullptr);
    const bool xp = UsesXpLook(screen);
    const int margin = xp && m_bWideXpMargins ? 7 : 4;
    if (item->nFlags & MFT_SEPARATOR) {
        lpMIS->itemWidth = 0;
        // A classic separator is half a normal row: with a menu height of 20 and icons 15 high it
        // is max(10, 19 / 2 = 9) = 10 pixels. Its width of 0 keeps it from widening the menu.
        lpMIS->itemHeight =
            xp ? 3 : std::max(::GetSystemMetrics(SM_CYMENU) / 2, static_cast<int>(s_iconSize.cy + margin) / 2);
        ::ReleaseDC(nullptr, screen);
        return;
    }
    HFONT font = CreateMenuFont();
    HGDIOBJ old = font ? ::SelectObject(screen, font) : nullptr;
    SIZE extent = {0, 0};
    if (!item->text.empty())
        ::GetTextExtentPoint32W(screen, item->text.c_str(), static_cast<int>(item->text.size()), &extent);
    if (font) {
        ::SelectObject(screen, old);
        ::DeleteObject(font);
    }
    ::ReleaseDC(nullptr, screen);
    // With 16-pixel icons, a text 60 wide and margin 7, the XP width is 16 + 60 + 7 + 8 = 91 and
    // the classic one 60 + 32 + 1 = 93. The 8 is the gap between picture column and text in
    // DrawXpItem, so both must change together.
    lpMIS->itemWidth = xp ? s_iconSize.cx + extent.cx + margin + 8 : extent.cx + 2 * s_iconSize.cx + 1;
    // The taller of system row and icon wins: with a menu height of 20, icons 15 high and margin 7
    // the row is 22.
    lpMIS->itemHeight = std::max(::GetSystemMetrics(SM_CYMENU), static_cast<int>(s_iconSize.cy) + margin);
}

void CIconMenu::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // Owner-drawn controls send the same kind of request, and their item data is not a menu
    // record.
    if (lpDIS->CtlType != ODT_MENU)
        return;
    const Item* item = GetRoot()->FindRecord(lpDIS->itemData);
    if (!item)
        return;

    // Items are drawn off screen and copied in one go, so they never flicker
    // while the selection moves; printing goes straight to the device.
    const RECT& target = lpDIS->rcItem;
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    // An empty rectangle also takes the direct way, as there is no bitmap to make for it.
    const bool direct = ::GetDeviceCaps(lpDIS->hDC, TECHNOLOGY) == DT_RASPRINTER || width <= 0 || height <= 0;
    HDC hDC = lpDIS->hDC;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    RECT rc = target;
    if (!direct) {
        hDC = ::CreateCompatibleDC(lpDIS->hDC);
        bitmap = ::CreateCompatibleBitmap(lpDIS->hDC, width, height);
        oldBitmap = ::SelectObject(hDC, bitmap);
        // The bitmap has its own origin, so the drawing methods must take positions from the
        // rectangle they are given and not from the request's.
        rc = {0, 0, width, height};
    }
    UINT state = lpDIS->itemState;
    // A greyed item can still be reached with the keys; dropping the flag keeps it from being
    // painted with the selection bar.
    if (state & ODS_GRAYED)
        state &= ~ODS_SELECTED;
    if (UsesXpLook(lpDIS->hDC))
        DrawXpItem(hDC, rc, *item, state);
    else
        DrawClassicItem(hDC, rc, *item, state);
    if (!direct) {
        ::BitBlt(lpDIS->hDC, target.left, target.top, width, height, hDC, 0, 0, SRCCOPY);
        ::SelectObject(hDC, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(hDC);
    }
}

// The background colour matters just for disabled pictures, whose area is refilled with it; an
// enabled picture is drawn transparently over what is already there.
void CIconMenu::DrawPicture(HDC hDC, const Item& item, int x, int y, bool disabled, COLORREF background)
{
    if (!item.hImageList || item.nImage < 0)
        return;
    if (!disabled) {
        ImageList_Draw(item.hImageList, item.nImage, hDC, x, y, ILD_TRANSPARENT);
        return;
    }
    // Embossed: the picture's shape, without its colours, raised out of the
    // background. Its pixels of the face colour it is copied onto and its
    // white ones are the background; every other pixel is the shape.
    const int width = s_iconSize.cx;
    const int height = s_iconSize.cy;
    HDC colourDC = ::CreateCompatibleDC(hDC);
    HBITMAP colour = ::CreateCompatibleBitmap(hDC, width, height);
    HDC maskDC = ::CreateCompatibleDC(hDC);
    // One bit per pixel: white is background, black is shape. The second copy below is combined by
    // OR, so a pixel found white in either pass stays white.
    HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
    // Whatever could be created is freed again and the picture is left out; the rest of the item
    // is still drawn.
    if (!colourDC || !colour || !maskDC || !mask) {
        if (colour)
            ::DeleteObject(colour);
        if (mask)
            ::DeleteObject(mask);
        if (colourDC)
            ::DeleteDC(colourDC);
        if (maskDC)
            ::DeleteDC(maskDC);
        return;
    }
    HGDIOBJ oldColour = ::SelectObject(colourDC, colour);
    HGDIOBJ oldMask = ::SelectObject(maskDC, mask);
    const RECT picture = {0, 0, width, height};
    FillSolid(colourDC, picture, ::GetSysColor(COLOR_BTNFACE));
    ImageList_Draw(item.hImageList, item.nImage, colourDC, 0, 0, ILD_TRANSPARENT);
    // A colour bitmap copied to a monochrome one gives white where it has
    // its background colour, black elsewhere.
    ::SetBkColor(colourDC, ::GetSysColor(COLOR_BTNFACE));
    ::BitBlt(maskDC, 0, 0, width, height, colourDC, 0, 0, SRCCOPY);
    ::SetBkColor(colourDC, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::BitBlt(maskDC, 0, 0, width, height, colourDC, 0, 0, SRCPAINT);

    const RECT area = {x, y, x + width, y + height};
    FillSolid(hDC, area, background);
    // 0xB8074A paints the brush where the source is black (the shape) and
    // keeps the destination where it is white.
    const COLORREF oldBack = ::SetBkColor(hDC, RGB(255, 255, 255));
    // Copying from one bit to colour turns 0 bits into the text colour and 1 bits into the
    // background colour. The raster operation needs true black and white there, so both are set
    // and later restored.
    const COLORREF oldText = ::SetTextColor(hDC, RGB(0, 0, 0));
    const DWORD kPaintBrushWhereSource = 0xB8074A;
    // The order makes the relief: the light shape goes down first, one pixel right and below, and
    // the shadow shape then covers all of it but a thin rim.
    const struct {
        int index;
        int offset;
    } passes[] = {{COLOR_BTNHIGHLIGHT, 1}, {COLOR_BTNSHADOW, 0}};
    for (const auto& pass : passes) {
        HBRUSH brush = ::CreateSolidBrush(::GetSysColor(pass.index));
        HGDIOBJ oldBrush = ::SelectObject(hDC, brush);
        ::BitBlt(hDC, x + pass.offset, y + pass.offset, width, height, maskDC, 0, 0, kPaintBrushWhereSource);
        ::SelectObject(hDC, oldBrush);
        ::DeleteObject(brush);
    }
    ::SetBkColor(hDC, oldBack);
    ::SetTextColor(hDC, oldText);

    ::SelectObject(colourDC, oldColour);
    ::SelectObject(maskDC, oldMask);
    ::DeleteObject(colour);
    ::DeleteObject(mask);
    ::DeleteDC(colourDC);
    ::DeleteDC(maskDC);
}

namespace {
// The text, with a tab's accelerator part right-aligned.
void DrawItemText(HDC hDC, const std::wstring& text, RECT rc, COLORREF colour)
{
    HFONT font = CreateMenuFont();
    HGDIOBJ old = font ? ::SelectObject(hDC, font) : nullptr;
    ::SetBkMode(hDC, TRANSPARENT);
    ::SetTextColor(hDC, colour);
    const size_t tab = text.find(L'\t');
    // "Open\tCtrl+O" splits into "Open" and "Ctrl+O"; with no tab, npos makes this the whole text.
    // DrawTextW underlines the letter after a single ampersand and shows "&&" as one, the same
    // rule FindKeyboardShortcut follows.
    const std::wstring left = text.substr(0, tab);
    ::DrawTextW(hDC, left.c_str(), static_cast<int>(left.size()), &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (tab != std::wstring::npos) {
        const std::wstring right = text.substr(tab + 1);
        // Keeps the accelerator 8 pixels off the right edge; rc is a copy, so the caller's
        // rectangle is unaffected.
        rc.right -= 8;
        ::DrawTextW(hDC, right.c_str(), static_cast<int>(right.size()), &rc,
                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    if (font) {
        ::SelectObject(hDC, old);
        ::DeleteObject(font);
    }
}
}  // namespace

void CIconMenu::DrawXpItem(HDC hDC, const RECT& rc, const Item& item, UINT state)
{
    const bool themedXp = IsThemedXp();
    // Must be the margin that MeasureItem uses for this look, or the text will not fit the
    // measured width.
    const int margin = m_bWideXpMargins ? 7 : 4;
    const COLORREF background = Darken(::GetSysColor(COLOR_WINDOW), 0.02);
    const COLORREF column =
        themedXp ? ::GetSysColor(COLOR_BTNFACE) : Lighten(::GetSysColor(COLOR_BTNFACE), 0.25);
    const COLORREF selection = Lighten(::GetSysColor(COLOR_HIGHLIGHT), themedXp ? 0.7 : 0.85);
    const int columnWidth = s_iconSize.cx + margin;

    // Painting runs from back to front: background, picture column, selection, check box, picture,
    // text. Each fill covers what lies under it, so the order cannot be changed freely.
    FillSolid(hDC, rc, background);
    RECT columnRect = rc;
    columnRect.right = rc.left + columnWidth;
    FillSolid(hDC, columnRect, column);

    if (item.nFlags & MFT_SEPARATOR) {
        // The line starts where the texts start, 16 + 7 + 8 = 31 pixels in with 16-pixel icons and
        // wide margins, leaving the picture column unbroken.
        RECT line = {rc.left + columnWidth + 8, rc.top + (rc.bottom - rc.top) / 2, rc.right, 0};
        line.bottom = line.top + 1;
        FillSolid(hDC, line, ::GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool disabled = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool checked = (state & ODS_CHECKED) != 0;
    if (selected) {
        FillSolid(hDC, rc, selection);
        HBRUSH frame = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
        ::FrameRect(hDC, &rc, frame);
        ::DeleteObject(frame);
    }
    const int pictureX = rc.left + (columnWidth - s_iconSize.cx) / 2;
    const int pictureY = rc.top + (rc.bottom - rc.top - s_iconSize.cy) / 2;
    // Follows the colour that ends up behind the picture, since the selection bar covers the
    // column and a check box covers both. A disabled picture refills its area with it and would
    // otherwise show as a patch.
    COLORREF underPicture = selected ? selection : column;
    if (checked) {
        RECT box = {pictureX - 1, pictureY - 1, pictureX + s_iconSize.cx + 1, pictureY + s_iconSize.cy + 1};
        underPicture = Lighten(::GetSysColor(COLOR_HIGHLIGHT), selected ? 0.55 : 0.85);
        FillSolid(hDC, box, underPicture);
        HBRUSH frame = ::CreateSolidBrush(Lighten(::GetSysColor(COLOR_HIGHLIGHT), 0.4));
        ::FrameRect(hDC, &box, frame);
        ::DeleteObject(frame);
    }
    // With a picture, the tinted box alone shows that the item is checked; the tick or dot appears
    // when there is no picture to occupy the place.
    if (item.hImageList && item.nImage >= 0) {
        DrawPicture(hDC, item, pictureX, pictureY, disabled, underPicture);
    } else if (checked) {
        const COLORREF mark = ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
        if (item.nFlags & MFT_RADIOCHECK)
            DrawRadioMark(hDC, pictureX + (s_iconSize.cx - 6) / 2, pictureY + (s_iconSize.cy - 6) / 2, mark);
        else
            DrawCheckMark(hDC, pictureX + (s_iconSize.cx - 7) / 2, pictureY + (s_iconSize.cy - 8) / 2, mark, false);
    }
    RECT textRect = rc;
    textRect.left = rc.left + columnWidth + 8;
    DrawItemText(hDC, item.text, textRect, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
}

void CIconMenu::DrawClassicItem(HDC hDC, const RECT& rc, const Item& item, UINT state)
{
    FillSolid(hDC, rc, ::GetSysColor(COLOR_MENU));
    if (item.nFlags & MFT_SEPARATOR) {
        RECT line = rc;
        // The etched line is two pixels high around the middle: in a row of 10 it covers pixels 4
        // and 5.
        line.top = rc.top + (rc.bottom - rc.top) / 2 - 1;
        line.bottom = line.top + 2;
        ::DrawEdge(hDC, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool disabled = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool checked = (state & ODS_CHECKED) != 0;
    const int pictureWidth = s_iconSize.cx + 4;
    RECT textArea = rc;
    // The highlight starts beside the picture box, not under it. The box therefore keeps the menu
    // colour, and that is the background handed to DrawPicture below.
    textArea.left = rc.left + pictureWidth + 1;
    if (selected)
        FillSolid(hDC, textArea, ::GetSysColor(COLOR_HIGHLIGHT));
    const int pictureX = rc.left + 2;
    const int pictureY = rc.top + (rc.bottom - rc.top - s_iconSize.cy) / 2;
    RECT pictureBox = {rc.left, rc.top, rc.left + pictureWidth, rc.bottom};
    if (item.hImageList && item.nImage >= 0) {
        DrawPicture(hDC, item, pictureX, pictureY, disabled, ::GetSysColor(COLOR_MENU));
        // A checked picture looks pressed in, and one that is merely selected looks raised;
        // checked wins when both apply, and a disabled item gets no edge.
        if ((selected || checked) && !disabled)
            ::DrawEdge(hDC, &pictureBox, checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else if (checked) {
        const COLORREF mark = ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
        if (item.nFlags & MFT_RADIOCHECK)
            DrawRadioMark(hDC, pictureX + (s_iconSize.cx - 6) / 2, pictureY + (s_iconSize.cy - 6) / 2, mark);
        else
            DrawCheckMark(hDC, pictureX + (s_iconSize.cx - 7) / 2, pictureY + (s_iconSize.cy - 8) / 2, mark, true);
    }
    RECT textRect = textArea;
    textRect.left += 4;
    if (disabled) {
        // The engraved look of the classic menus.
        RECT shadow = textRect;
        ::OffsetRect(&shadow, 1, 1);
        // The light copy must be drawn first, so that the grey text lies over it and leaves just
        // its lower right rim visible.
        DrawItemText(hDC, item.text, shadow, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawItemText(hDC, item.text, textRect, ::GetSysColor(COLOR_GRAYTEXT));
    } else {
        DrawItemText(hDC, item.text, textRect,
                     ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
}
