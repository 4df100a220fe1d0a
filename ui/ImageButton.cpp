/*
 * Draws a push button or check box with a picture beside its text, tracks the mouse over it, and
 * on a click can open a pop-up menu or an address. The setters store pictures, colours and flags
 * and may ask for a repaint; DrawItem turns that state into pixels in layers: background, border,
 * picture, text, focus frame. Mouse, focus and activation handlers meet in one hover flag, which
 * selects the colours and the second picture. Subclassing makes the control owner-drawn, so the
 * default and check states are kept here and answered in WindowProc and OnGetDlgCode. The button
 * owns its picture handles, cursor, menu and stored copy of the parent's pixels.
 */
#include "ui/ImageButton.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/DesktopHelpers.h"
#include "ui/IconMenu.h"

// The click is reflected with the EX form, so the handler's return value decides whether the
// parent gets it too. The two menu messages are here because the pop-up is tracked with this
// button as its owner window.
BEGIN_MESSAGE_MAP(CImageButton, CButton)
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_KILLFOCUS()
    ON_WM_CANCELMODE()
    ON_WM_ACTIVATE()
    ON_WM_ENABLE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_GETDLGCODE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CImageButton::OnClicked)
    ON_WM_MEASUREITEM()
    ON_WM_MENUCHAR()
END_MESSAGE_MAP()

CImageButton::CImageButton()
{
    // Even slots start with the button face colour and odd ones with the button text colour, so
    // these defaults depend on the order of the slot constants.
    for (int slot = 0; slot < BTNST_MAX_COLORS; ++slot)
        m_colours[slot] = ::GetSysColor(slot % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNTEXT);
}

CImageButton::~CImageButton()
{
    FreeResources();
    if (m_hCursor)
        ::DestroyCursor(m_hCursor);
    // GDI does not delete a bitmap that is still selected into a DC, so the old bitmap goes back
    // in and the DC goes away before the stored one is deleted.
    if (m_hBackDC) {
        ::SelectObject(m_hBackDC, m_hOldBackBitmap);
        ::DeleteDC(m_hBackDC);
    }
    if (m_hBackBitmap)
        ::DeleteObject(m_hBackBitmap);
}

// Destroys the handles held by both picture records and empties the records, so a repeated call
// finds only nulls. Every setter that loads pictures starts here, which means the old pictures are
// gone even when the new ones fail to load.
void CImageButton::FreeResources()
{
    for (Picture& picture : m_pictures) {
        if (picture.hIcon)
            ::DestroyIcon(picture.hIcon);
        if (picture.hBitmap)
            ::DeleteObject(picture.hBitmap);
        if (picture.hMask)
            ::DeleteObject(picture.hMask);
    }
    // The hovered picture may share the normal one's handles.
    m_pictures[0] = m_pictures[1] = Picture();
}

// Without a window there is nothing to invalidate, so setters that go through here also work
// before the control is created or attached.
void CImageButton::Repaint(BOOL bRepaint)
{
    if (bRepaint && GetSafeHwnd())
        Invalidate();
}

void CImageButton::PreSubclassWindow()
{
    // The type has to be read before ModifyStyle replaces it with BS_OWNERDRAW, after which a
    // check box or default button could no longer be recognised. The type bits hold one number
    // rather than separate flags, hence the mask followed by comparisons for equality.
    const UINT style = GetStyle() & BS_TYPEMASK;
    m_bIsDefault = style == BS_DEFPUSHBUTTON;
    if (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX)
        m_bIsCheckBox = true;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

// Returns a new monochrome mask that the caller must delete, or null on failure. The source bitmap
// is changed as well: its transparent pixels turn black. It must not be selected into another DC
// during the call. With magenta as the transparent colour, a magenta pixel gives mask 1, which the
// second blit expands to black and ANDs to black; a red pixel gives mask 0, expanded to white, and
// stays red.
HBITMAP CImageButton::CreateMask(HBITMAP hSource, COLORREF crTransparent)
{
    BITMAP info = {};
    if (!::GetObjectA(hSource, sizeof(info), &info))
        return nullptr;
    HBITMAP mask = ::CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    HDC source = ::CreateCompatibleDC(nullptr);
    HDC target = ::CreateCompatibleDC(nullptr);
    if (!mask || !source || !target) {
        if (mask)
            ::DeleteObject(mask);
        if (source)
            ::DeleteDC(source);
        if (target)
            ::DeleteDC(target);
        return nullptr;
    }
    HGDIOBJ oldSource = ::SelectObject(source, hSource);
    HGDIOBJ oldTarget = ::SelectObject(target, mask);
    // The transparent colour becomes white in the mask, the rest black;
    // the image's transparent pixels become black so SRCPAINT leaves the
    // background.
    ::SetBkColor(source, crTransparent);
    ::BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    ::SetBkColor(source, RGB(0, 0, 0));
    ::SetTextColor(source, RGB(255, 255, 255));
    ::BitBlt(source, 0, 0, info.bmWidth, info.bmHeight, target, 0, 0, SRCAND);
    ::SelectObject(source, oldSource);
    ::SelectObject(target, oldTarget);
    ::DeleteDC(source);
    ::DeleteDC(target);
    return mask;
}

// Takes ownership of the bitmaps it stores, so the caller must neither delete nor go on using
// them. Index 0 is the normal picture and index 1 the hovered one, which is optional.
int CImageButton::SetBitmaps(HBITMAP hBitmapIn, COLORREF crTransColorIn, HBITMAP hBitmapOut, COLORREF crTransColorOut)
{
    FreeResources();
    // A null first bitmap is the way to remove the pictures, and counts as success.
    if (!hBitmapIn)
        return BTNST_OK;
    HBITMAP sources[2] = {hBitmapIn, hBitmapOut};
    const COLORREF transparent[2] = {crTransColorIn, crTransColorOut};
    for (int index = 0; index < 2; ++index) {
        if (!sources[index])
            continue;
        BITMAP info = {};
        if (!::GetObjectA(sources[index], sizeof(info), &info)) {
            ::DeleteObject(hBitmapIn);
            if (hBitmapOut)
                ::DeleteObject(hBitmapOut);
            FreeResources();
            return BTNST_INVALIDRESOURCE;
        }
        Picture& picture = m_pictures[index];
        picture.hBitmap = sources[index];
        picture.width = info.bmWidth;
        picture.height = info.bmHeight;
        picture.hMask = CreateMask(sources[index], transparent[index]);
        // At index 0 the second bitmap is not in a record yet, so FreeResources would not reach it
        // and it is deleted separately. At index 1 both are recorded and FreeResources takes care
        // of them.
        if (!picture.hMask) {
            // Both bitmaps go, as well as what was kept of them.
            if (index == 0 && hBitmapOut)
                ::DeleteObject(hBitmapOut);
            FreeResources();
            return BTNST_FAILEDMASK;
        }
    }
    Repaint(TRUE);
    return BTNST_OK;
}

int CImageButton::SetBitmaps(UINT nBitmapIn, COLORREF crTransColorIn, UINT nBitmapOut, COLORREF crTransColorOut)
{
    // Looks in the framework's current resource module first and in the executable second, so an
    // image absent from a separate resource library is still found. Id 0 means no image.
    auto load = [](UINT id) -> HBITMAP {
        if (!id)
            return nullptr;
        HBITMAP bitmap = static_cast<HBITMAP>(
            ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
        if (!bitmap)
            bitmap = static_cast<HBITMAP>(
                ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
        return bitmap;
    };
    HBITMAP in = load(nBitmapIn);
    if (!in) {
        FreeResources();
        return BTNST_INVALIDRESOURCE;
    }
    // A second image that cannot be loaded arrives as null and is treated as not given; only the
    // first one is required.
    return SetBitmaps(in, crTransColorIn, load(nBitmapOut), crTransColorOut);
}

// Turns "ok.bmp" into the program folder followed by "images\ok.bmp", while "C:\pics\ok.bmp" and
// "\\server\ok.bmp" come back unchanged. No separator is put after the folder, so GetProgramFolder
// has to end with one. A null or empty name gives an empty string.
CString CImageButton::ImageFilePath(const char* name)
{
    if (!name || !*name)
        return CString();
    // A full path, or one from a drive or a share, stands as it is.
    if (name[0] == '\\' || name[0] == '/' || (name[0] && name[1] == ':'))
        return name;
    return GetProgramFolder() + "images\\" + name;
}

int CImageButton::SetBitmaps(const char* fileIn, COLORREF crTransColorIn, const char* fileOut,
                             COLORREF crTransColorOut)
{
    auto load = [](const char* name) -> HBITMAP {
        if (!name || !*name)
            return nullptr;
        return static_cast<HBITMAP>(::LoadImageA(nullptr, ImageFilePath(name), IMAGE_BITMAP, 0, 0,
                                                 LR_LOADFROMFILE | LR_DEFAULTSIZE));
    };
    HBITMAP in = load(fileIn);
    if (!in) {
        FreeResources();
        return BTNST_INVALIDRESOURCE;
    }
    return SetBitmaps(in, crTransColorIn, load(fileOut), crTransColorOut);
}

// Loads private copies of the icons, which FreeResources later destroys. An id of zero or less
// means no icon: for the first that is an error, for the second it leaves the button without a
// hovered picture.
int CImageButton::SetIcon(int nIconIn, int nIconOut)
{
    FreeResources();
    auto load = [](int id) -> HICON {
        if (id <= 0)
            return nullptr;
        HICON icon = static_cast<HICON>(
            ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, 0));
        if (!icon)
            icon = static_cast<HICON>(
                ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, 0));
        return icon;
    };
    const int ids[2] = {nIconIn, nIconOut};
    for (int index = 0; index < 2; ++index) {
        HICON icon = load(ids[index]);
        if (!icon) {
            if (index == 0)
                return BTNST_INVALIDRESOURCE;
            continue;
        }
        ICONINFO info = {};
        Picture& picture = m_pictures[index];
        picture.hIcon = icon;
        // GetIconInfo hands out fresh copies of the icon's bitmaps, so both have to be deleted
        // here once the size is known.
        if (::GetIconInfo(icon, &info)) {
            BITMAP bitmap = {};
            ::GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
            picture.width = bitmap.bmWidth;
            // An icon without a colour bitmap keeps its AND and XOR masks stacked in one bitmap of
            // double height: a 32 by 64 mask belongs to a 32 by 32 icon.
            picture.height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
            if (info.hbmColor)
                ::DeleteObject(info.hbmColor);
            if (info.hbmMask)
                ::DeleteObject(info.hbmMask);
        }
    }
    Repaint(TRUE);
    return BTNST_OK;
}

int CImageButton::SetColor(int nColorIndex, COLORREF crColor, BOOL bRepaint)
{
    if (nColorIndex < 0 || nColorIndex >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    m_colours[nColorIndex] = crColor;
    Repaint(bRepaint);
    return BTNST_OK;
}

// An index out of range leaves *crpColor untouched; otherwise the pointer is written to directly
// and must be valid.
int CImageButton::GetColor(int nColorIndex, COLORREF* crpColor) const
{
    if (nColorIndex < 0 || nColorIndex >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    *crpColor = m_colours[nColorIndex];
    return BTNST_OK;
}

// Shifts the three channels by the same amount and stores the result, so calls add up. Each
// channel stops at its limit: 192 plus 100 gives 255, and 20 minus 50 gives 0. After such a stop
// the opposite offset does not bring the old colour back.
int CImageButton::OffsetColor(int nColorIndex, short shOffset, BOOL bRepaint)
{
    if (nColorIndex < 0 || nColorIndex >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    if (shOffset < -255 || shOffset > 255)
        return BTNST_BADPARAM;
    auto shift = [shOffset](int part) { return static_cast<BYTE>(std::clamp(part + shOffset, 0, 255)); };
    const COLORREF colour = m_colours[nColorIndex];
    m_colours[nColorIndex] = RGB(shift(GetRValue(colour)), shift(GetGValue(colour)), shift(GetBValue(colour)));
    Repaint(bRepaint);
    return BTNST_OK;
}

// The previous cursor is destroyed before the new one is loaded, so a failed load leaves the
// button with the default cursor. An id of zero or less asks for exactly that and returns
// BTNST_OK.
int CImageButton::SetBtnCursor(int nCursorId, BOOL bRepaint)
{
    if (m_hCursor) {
        ::DestroyCursor(m_hCursor);
        m_hCursor = nullptr;
    }
    if (nCursorId > 0) {
        m_hCursor = static_cast<HCURSOR>(
            ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nCursorId), IMAGE_CURSOR, 0, 0, 0));
        if (!m_hCursor)
            m_hCursor = static_cast<HCURSOR>(
                ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(nCursorId), IMAGE_CURSOR, 0, 0, 0));
    }
    Repaint(bRepaint);
    return nCursorId > 0 && !m_hCursor ? BTNST_INVALIDRESOURCE : BTNST_OK;
}

// The switch matters only in the flat look; DrawItem gives a button that is not flat its border
// regardless.
int CImageButton::SetDrawBorder(BOOL bDrawBorder, BOOL bRepaint)
{
    m_bDrawBorder = bDrawBorder != FALSE;
    Repaint(bRepaint);
    return BTNST_OK;
}

int CImageButton::SetFlat(BOOL bFlat, BOOL bRepaint)
{
    m_bFlat = bFlat != FALSE;
    Repaint(bRepaint);
    return BTNST_OK;
}

// Needs an existing window and does nothing without one. The tooltip control itself may not exist
// yet; the text and the active flag then wait in the members until MakeToolTip uses them.
void CImageButton::SetTooltipText(const char* text, BOOL bActivate)
{
    if (!text || !GetSafeHwnd())
        return;
    m_tooltipText = text;
    m_bTooltipSet = true;
    m_bTooltipActive = bActivate != FALSE;
    if (m_toolTip.GetSafeHwnd()) {
        m_toolTip.UpdateTipText(text, this, 1);
        m_toolTip.Activate(bActivate);
    }
}

void CImageButton::ActivateTooltip(BOOL bActivate)
{
    m_bTooltipActive = bActivate != FALSE;
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.Activate(bActivate);
}

// Creates the control on demand, but gives null as long as no text has been set or the button has
// no window.
CToolTipCtrl* CImageButton::GetToolTip()
{
    MakeToolTip();
    return m_toolTip.GetSafeHwnd() ? &m_toolTip : nullptr;
}

void CImageButton::MakeToolTip()
{
    if (m_toolTip.GetSafeHwnd() || !m_bTooltipSet || !GetSafeHwnd())
        return;
    if (!m_toolTip.Create(this))
        return;
    // One tool over the whole button, its text changed after that, so a
    // text set at every update does not pile up tools.
    CRect client;
    GetClientRect(&client);
    // The tool id 1 must match the one SetTooltipText passes to UpdateTipText, otherwise later
    // texts would not reach this tool.
    m_toolTip.AddTool(this, m_tooltipText.c_str(), &client, 1);
    m_toolTip.Activate(m_bTooltipActive);
}

// Switches to the parent's pixels as background and discards the stored copy of them, so the next
// PaintBackground takes a new one. Call it again when what lies under the button has changed,
// since the copy is otherwise reused for every paint.
int CImageButton::DrawTransparent(BOOL bRepaint)
{
    m_bDrawTransparent = true;
    if (m_hBackDC) {
        ::SelectObject(m_hBackDC, m_hOldBackBitmap);
        ::DeleteDC(m_hBackDC);
        m_hBackDC = nullptr;
    }
    if (m_hBackBitmap) {
        ::DeleteObject(m_hBackBitmap);
        m_hBackBitmap = nullptr;
    }
    Repaint(bRepaint);
    return BTNST_OK;
}

// The old menu is released first, so id 0 removes it and a failed load leaves the button without
// one. hParentMenu is the window that will receive the chosen command; when it is null the choice
// is dropped.
int CImageButton::SetMenu(UINT nMenu, HWND hParentMenu)
{
    m_menu.reset();
    m_hParentMenu = nullptr;
    if (!nMenu)
        return BTNST_OK;
    auto menu = std::make_unique<CIconMenu>();
    if (!menu->LoadMenu(nMenu))
        return BTNST_INVALIDRESOURCE;
    // The menu becomes a member only once it has loaded, so the click handler cannot meet a
    // half-made one.
    m_menu = std::move(menu);
    m_hParentMenu = hParentMenu;
    return BTNST_OK;
}

int CImageButton::SetURL(const char* url)
{
    // Clearing the whole buffer and copying at most its size minus one keeps a terminating zero in
    // place; a longer address is cut. Null leaves the buffer empty, which OnClicked reads as no
    // address.
    std::memset(m_szURL, 0, sizeof(m_szURL));
    if (url)
        std::strncpy(m_szURL, url, sizeof(m_szURL) - 1);
    return BTNST_OK;
}

BOOL CImageButton::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip control is created at the first mouse move over the button, before the relay
    // below, so that this same move already reaches it.
    if (pMsg->message == WM_MOUSEMOVE && pMsg->hwnd == GetSafeHwnd())
        MakeToolTip();
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_SETSTYLE:
        // The owner-drawn kind stays whatever the dialog manager asks for;
        // only the default flag follows.
        m_bIsDefault = (wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        // For example, a request for BS_DEFPUSHBUTTON (1) is passed on as BS_OWNERDRAW (0x0B) with
        // m_bIsDefault set. Passing the requested type through would end the calls to DrawItem.
        return CButton::WindowProc(message, (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW, lParam);
    // An owner-drawn button keeps no check state of its own, so it is held in m_bChecked. The
    // indeterminate state counts as checked, and a button that is not a check box ignores the
    // message.
    case BM_SETCHECK:
        if (m_bIsCheckBox) {
            m_bChecked = wParam == BST_CHECKED || wParam == BST_INDETERMINATE;
            Invalidate();
        }
        return 0;
    case BM_GETCHECK:
        return m_bChecked ? BST_CHECKED : BST_UNCHECKED;
    case WM_LBUTTONDBLCLK:
        // An owner-drawn button turns a quick second press into
        // BN_DOUBLECLICKED and never reports it as a click: pressed twice
        // within the double-click time, a tool ran once. Taken as a press,
        // the second one is a click of its own, as on a plain push button.
        return CButton::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    default:
        return CButton::WindowProc(message, wParam, lParam);
    }
}

BOOL CImageButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        // TRUE ends the cursor handling; going on to the default would replace the cursor just
        // set.
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

// Invalidates only on a real change, because mouse moves arrive continuously and would otherwise
// cause a repaint each time.
void CImageButton::SetHover(bool hover)
{
    if (m_bMouseOnButton == hover)
        return;
    m_bMouseOnButton = hover;
    Invalidate();
}

void CImageButton::CancelHover()
{
    if (m_bFlat)
        SetHover(false);
}

void CImageButton::OnMouseMove(UINT nFlags, CPoint point)
{
    Default();
    if (!m_bFlat)
        return;
    // While the button is held elsewhere and not hovered, nothing changes.
    if ((nFlags & MK_LBUTTON) && !m_bMouseOnButton)
        return;
    // The window under the pointer is looked up because a pressed button captures the mouse and
    // goes on receiving moves after the pointer has left it. Hover then ends here, and the early
    // return above keeps it off until the mouse button is released.
    CPoint screen = point;
    ClientToScreen(&screen);
    const HWND under = ::WindowFromPoint(screen);
    const HWND owner = ::GetAncestor(m_hWnd, GA_ROOT);
    // Hover normally requires the button's top-level window to be the active one; m_bAlwaysTrack
    // lifts that condition.
    const bool ownerActive = owner && (::GetActiveWindow() == owner);
    if (under == m_hWnd && (ownerActive || m_bAlwaysTrack)) {
        if (!m_bMouseOnButton) {
            SetHover(true);
            // A leave request is used up by the one WM_MOUSELEAVE it produces, so it is made anew
            // each time hover begins.
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
            m_bTracking = ::TrackMouseEvent(&track) != FALSE;
        }
    } else {
        SetHover(false);
    }
}

void CImageButton::OnMouseLeave()
{
    m_bTracking = false;
    CancelHover();
}

void CImageButton::OnKillFocus(CWnd*)
{
    Default();
    CancelHover();
}

void CImageButton::OnCancelMode()
{
    Default();
    CancelHover();
}

void CImageButton::OnActivate(UINT nState, CWnd*, BOOL)
{
    Default();
    if (nState == WA_INACTIVE)
        CancelHover();
}

void CImageButton::OnEnable(BOOL bEnable)
{
    Default();
    if (!bEnable) {
        // A disabled button keeps no focus: it goes on to the next item.
        CWnd* parent = GetParent();
        // Focus left on a disabled control would make the keyboard appear dead. GetNextDlgTabItem
        // can return this same button when there is no other candidate, and the parent window then
        // takes the focus.
        if (parent && ::GetFocus() == m_hWnd) {
            HWND next = ::GetNextDlgTabItem(parent->GetSafeHwnd(), m_hWnd, FALSE);
            ::SetFocus(next && next != m_hWnd ? next : parent->GetSafeHwnd());
        }
        // The flag is cleared directly because the repaint is needed even when there was no hover:
        // the disabled look differs anyway.
        m_bMouseOnButton = false;
        Invalidate();
    }
}

void CImageButton::OnSysColorChange()
{
    Default();
    // The stored parent pixels still show the old system colours, so they are dropped and taken
    // again at the next paint.
    DrawTransparent(TRUE);
}

// The dialog manager uses this answer to find the default button for the Enter key. Both bits are
// cleared first, so exactly one of them is reported, following m_bIsDefault.
UINT CImageButton::OnGetDlgCode()
{
    const UINT code = static_cast<UINT>(Default()) & ~static_cast<UINT>(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    return code | (m_bIsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

HBRUSH CImageButton::CtlColor(CDC*, UINT)
{
    // A hollow brush paints nothing, which leaves the background entirely to PaintBackground.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

// A check box toggles first, so its new state is in place when the parent hears of the click. A
// loaded menu takes precedence over an address.
BOOL CImageButton::OnClicked()
{
    SetFocus();
    if (m_bIsCheckBox) {
        m_bChecked = !m_bChecked;
        Invalidate();
    }
    if (m_menu && m_menu->GetSafeHmenu()) {
        // A menu resource is a bar, while TrackPopupMenu needs a pop-up, so the bar's first entry
        // is the one shown.
        HMENU popup = ::GetSubMenu(m_menu->GetSafeHmenu(), 0);
        if (popup) {
            CRect rect;
            GetWindowRect(&rect);
            // Keeps the button looking pressed while the menu is open; TrackPopupMenu returns only
            // after it has closed.
            SetState(TRUE);
            // With TPM_RETURNCMD the chosen id comes back as the result and 0 means that nothing
            // was chosen. TPM_NONOTIFY keeps the menu from notifying the button itself, so the
            // command is posted below and handled after this click has finished.
            const UINT command = static_cast<UINT>(::TrackPopupMenu(
                popup, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, rect.left, rect.bottom, 0,
                m_hWnd, nullptr));
            SetState(FALSE);
            if (command && m_hParentMenu)
                ::PostMessageA(m_hParentMenu, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        }
    } else if (m_szURL[0]) {
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof(info);
        // Without this flag a failed start would bring up a system error box.
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = "open";
        info.lpFile = m_szURL;
        info.nShow = SW_SHOWNORMAL;
        ::ShellExecuteExA(&info);
    }
    // The parent still hears of the click.
    return FALSE;
}

void CImageButton::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS)
{
    // The button owns the menu window while it is open, so the system asks here for item sizes.
    // Requests of another kind go to the base class.
    if (lpMIS->CtlType == ODT_MENU && m_menu) {
        m_menu->MeasureItem(lpMIS);
        return;
    }
    CButton::OnMeasureItem(nIDCtl, lpMIS);
}

LRESULT CImageButton::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    // A result of 0 means that no item matched the key, and the default handling then answers.
    if (m_menu && pMenu)
        if (const LRESULT found = m_menu->FindKeyboardShortcut(nChar, nFlags, pMenu->GetSafeHmenu()))
            return found;
    return Default();
}

void CImageButton::PaintBackground(CDC* pDC, const CRect& rect)
{
    if (!m_bDrawTransparent) {
        OnDrawBackground(pDC, rect);
        return;
    }
    CWnd* parent = GetParent();
    if (!m_hBackDC && parent) {
        // The parent's pixels under the button, taken once and kept.
        CRect place;
        GetWindowRect(&place);
        // The blit reads from the parent's client DC, so the button's screen position has to be
        // converted: a button 10 right and 20 down in the parent is copied from (10, 20).
        parent->ScreenToClient(&place);
        HDC parentDC = ::GetDC(parent->GetSafeHwnd());
        m_hBackDC = ::CreateCompatibleDC(parentDC);
        m_hBackBitmap = ::CreateCompatibleBitmap(parentDC, rect.Width(), rect.Height());
        m_hOldBackBitmap = ::SelectObject(m_hBackDC, m_hBackBitmap);
        ::BitBlt(m_hBackDC, 0, 0, rect.Width(), rect.Height(), parentDC, place.left, place.top, SRCCOPY);
        ::ReleaseDC(parent->GetSafeHwnd(), parentDC);
    }
    if (m_hBackDC)
        ::BitBlt(pDC->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), m_hBackDC, 0, 0, SRCCOPY);
}

void CImageButton::OnDrawBackground(CDC* pDC, const CRect& rect)
{
    // Hover wins over focus, and focus over the normal colour.
    COLORREF colour = m_colours[BTNST_COLOR_BK_OUT];
    if (m_bMouseOnButton)
        colour = m_colours[BTNST_COLOR_BK_IN];
    else if (::GetFocus() == m_hWnd)
        colour = m_colours[BTNST_COLOR_BK_FOCUS];
    pDC->FillSolidRect(&rect, colour);
}

void CImageButton::OnDrawBorder(CDC* pDC, const CRect& rect)
{
    // A checked button looks sunken all the time. Swapping the two colours does it: shadow on the
    // upper left edges reads as pressed, highlight there as raised.
    const bool pressed = (GetState() & BST_PUSHED) != 0 || m_bChecked;
    if (pressed)
        pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHILIGHT));
    else
        pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHILIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

// A disabled bitmap: its own shapes in light greys over what lies under
// it, so the button still shows what it is. (An embossed monochrome image
// turns a picture on a coloured face into one grey block.)
void CImageButton::DrawFadedPicture(HDC dc, const Picture& picture, const CRect& area)
{
    const int width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from top to bottom, so index i means the same pixel in the
    // colours, the mask and the section below.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<RGBQUAD> colours(count), mask(count);
    HDC screen = ::GetDC(nullptr);
    // Both bitmaps are read as 32-bit pixels, which turns the one-bit mask into plain black and
    // white. GetDIBits requires that neither is selected into a DC, so the caller must not have
    // them selected. Nothing is drawn when either read is incomplete.
    const bool read = ::GetDIBits(screen, picture.hBitmap, 0, static_cast<UINT>(height), colours.data(), &info,
                                  DIB_RGB_COLORS) == height &&
                      ::GetDIBits(screen, picture.hMask, 0, static_cast<UINT>(height), mask.data(), &info,
                                  DIB_RGB_COLORS) == height;
    ::ReleaseDC(nullptr, screen);
    if (!read)
        return;
    void* bits = nullptr;
    // The section starts as a copy of what is already on the target; pixels outside the picture
    // keep it, and the whole block can then be copied back. GdiFlush completes the pending copy
    // before the pixels are touched directly.
    HBITMAP under = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!under || !bits) {
        if (under)
            ::DeleteObject(under);
        return;
    }
    HDC work = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(work, under);
    ::BitBlt(work, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
    ::GdiFlush();
    RGBQUAD* out = static_cast<RGBQUAD*>(bits);
    for (size_t i = 0; i < count; ++i) {
        // The mask is black where the picture shows.
        if (mask[i].rgbRed || mask[i].rgbGreen || mask[i].rgbBlue)
            continue;
        const RGBQUAD& c = colours[i];
        // The weights add up to 100, so grey stays within 0 to 255 and the faded value within 128
        // to 255. Pure red gives 76 and then 166; black gives 128 and white 255.
        const int grey = (c.rgbRed * 30 + c.rgbGreen * 59 + c.rgbBlue * 11) / 100;
        const BYTE faded = static_cast<BYTE>(128 + grey / 2);
        out[i].rgbRed = out[i].rgbGreen = out[i].rgbBlue = faded;
    }
    ::BitBlt(dc, area.left, area.top, width, height, work, 0, 0, SRCCOPY);
    ::SelectObject(work, old);
    ::DeleteDC(work);
    ::DeleteObject(under);
}

void CImageButton::DrawPicture(CDC* pDC, const Picture& picture, const CRect& area, bool disabled)
{
    const HDC dc = pDC->GetSafeHdc();
    // An icon carries its own mask, and DrawState also produces its disabled look, so none of the
    // bitmap steps below apply.
    if (picture.hIcon) {
        ::DrawState(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(picture.hIcon), 0, area.left, area.top,
                    area.Width(), area.Height(), DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
        return;
    }
    if (!picture.hBitmap)
        return;
    HDC source = ::CreateCompatibleDC(dc);
    if (!disabled) {
        // A monochrome mask takes the destination's text and background
        // colours, whatever the owner's DC was left with.
        const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
        // The mask's 1 bits become white and its 0 bits black. SRCAND then keeps the background
        // around the picture and blackens its shape, and SRCPAINT adds the picture, whose
        // surroundings CreateMask made black. With other colours the background would be tinted.
        const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
        HGDIOBJ old = ::SelectObject(source, picture.hMask);
        ::BitBlt(dc, area.left, area.top, picture.width, picture.height, source, 0, 0, SRCAND);
        ::SelectObject(source, picture.hBitmap);
        ::BitBlt(dc, area.left, area.top, picture.width, picture.height, source, 0, 0, SRCPAINT);
        ::SelectObject(source, old);
        ::SetTextColor(dc, oldText);
        ::SetBkColor(dc, oldBack);
    } else {
        DrawFadedPicture(dc, picture, area);
    }
    ::DeleteDC(source);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    const CRect item(lpDIS->rcItem);
    const bool pressed = (lpDIS->itemState & ODS_SELECTED) != 0 || m_bChecked;
    const bool disabled = (lpDIS->itemState & ODS_DISABLED) != 0;
    const bool focused = (lpDIS->itemState & ODS_FOCUS) != 0;

    PaintBackground(pDC, item);
    // The pressed colour covers the background just painted. A transparent button skips this so
    // that the parent's pixels stay visible.
    if (!m_bDrawTransparent && pressed)
        pDC->FillSolidRect(&item, m_colours[BTNST_COLOR_BK_IN]);
    // A flat button has a border only while it is enabled and either hovered or pressed, and only
    // if borders are switched on.
    if (m_bFlat ? (m_bDrawBorder && !disabled && (m_bMouseOnButton || pressed)) : true)
        OnDrawBorder(pDC, item);

    // Picture left of the text, both centred together; a button without a
    // text has its picture in the middle.
    CString text;
    GetWindowText(text);
    // Without a second picture the normal one stays during hover.
    const int hovered = m_bMouseOnButton && (m_pictures[1].hBitmap || m_pictures[1].hIcon) ? 1 : 0;
    const Picture& picture = m_pictures[hovered];
    const int offset = pressed ? 1 : 0;
    CRect area = item;
    area.DeflateRect(3, 3);
    if (picture.hBitmap || picture.hIcon) {
        const int gap = text.IsEmpty() ? 0 : 4;
        const CSize extent = text.IsEmpty() ? CSize(0, 0) : pDC->GetTextExtent(text);
        // In a button 100 wide, a picture of 16, the gap of 4 and a text of 40 make 60, so the
        // picture starts at 20 and the text area at 40. Content wider than the button starts at
        // its left edge instead of at a negative offset.
        const int total = picture.width + gap + extent.cx;
        const int x = item.left + std::max(0, (item.Width() - total) / 2) + offset;
        const int y = item.top + (item.Height() - picture.height) / 2 + offset;
        DrawPicture(pDC, picture, CRect(x, y, x + picture.width, y + picture.height), disabled);
        area.left = x + picture.width + gap;
    }
    if (!text.IsEmpty()) {
        COLORREF colour = m_colours[BTNST_COLOR_FG_OUT];
        if (m_bMouseOnButton || pressed)
            colour = m_colours[BTNST_COLOR_FG_IN];
        else if (focused)
            colour = m_colours[BTNST_COLOR_FG_FOCUS];
        pDC->SetBkMode(TRANSPARENT);
        // The disabled grey overrides whichever colour was chosen above.
        pDC->SetTextColor(disabled ? ::GetSysColor(COLOR_GRAYTEXT) : colour);
        HGDIOBJ oldFont = ::SelectObject(lpDIS->hDC, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
        area.OffsetRect(offset, offset);
        // Beside a picture the text is aligned left, since the area already begins where the
        // centred pair puts the text; alone it is centred in the whole area.
        const UINT format = DT_SINGLELINE | DT_VCENTER | (picture.hBitmap || picture.hIcon ? DT_LEFT : DT_CENTER);
        pDC->DrawText(text, &area, format);
        ::SelectObject(lpDIS->hDC, oldFont);
    }
    // A flat button shows focus through its colours only, without the dotted frame.
    if (focused && !m_bFlat) {
        CRect focus = item;
        focus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&focus);
    }
}
