/*
 * Keeps a list of page windows inside a docking bar and draws everything around them, caption,
 * frame and tabs, in the bar's non-client area. Adding or removing a page changes the list first,
 * then has the frame recalculated (NcCalcClientRect), the tabs placed (UpdatePageLayout) and the
 * frame repainted (OnNcPaint, PaintBarFrame). Mouse input runs the other way: OnNcHitTest turns a
 * point into one of the bar's own hit codes, and the button handlers act on that code. Painting
 * and hit testing share the tab rectangles and button origins, all in window coordinates.
 */
#include "ui/TabbedPaneBar.h"

#include <algorithm>

#include "ui/AutoHideBar.h"
#include "ui/PageBarDockContext.h"

IMPLEMENT_DYNAMIC(CTabbedPaneBar, CResizableBar)

const UINT CTabbedPaneBar::kMsgDestroyEmptied = ::RegisterWindowMessageA("Vellumar.PageBar.DestroyEmptied");

BEGIN_MESSAGE_MAP(CTabbedPaneBar, CResizableBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_NCPAINT()
    ON_WM_NCHITTEST()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_WM_NCLBUTTONDBLCLK()
    ON_REGISTERED_MESSAGE(kMsgDestroyEmptied, &CTabbedPaneBar::OnDestroyEmptied)
END_MESSAGE_MAP()

namespace {
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kTabStripFill = RGB(247, 243, 233);

// The text without its last count characters (fewer when it is shorter).
CString CutCharacters(const CString& text, int32_t count, UINT codePage)
{
    const char* start = text;
    const char* end = start + text.GetLength();
    // CharPrevExA steps back over a whole character, so end never lands inside a double-byte pair;
    // the end > start test stops at an emptied text.
    for (int32_t i = 0; i < count && end > start; ++i)
        end = ::CharPrevExA(static_cast<WORD>(codePage), start, end, 0);
    return text.Left(static_cast<int>(end - start));
}
}  // namespace

CString CTabbedPaneBar::FitText(HDC dc, const CString& text, int32_t width, UINT codePage)
{
    CString fitted = text;
    SIZE extent;
    bool cut = false;
    // Each round removes two characters, so the loop takes at most 20 off and a very long text can
    // still be wider than width afterwards. A seven-character text that never fits goes 7, 5, 3,
    // 1, 0, and the empty length ends the loop.
    for (int i = 0; i < 10 && fitted.GetLength() > 0; ++i) {
        ::GetTextExtentPoint32A(dc, fitted, fitted.GetLength(), &extent);
        if (extent.cx <= width)
            break;
        fitted = CutCharacters(fitted, 2, codePage);
        cut = true;
    }
    // The two further characters make room for the dots. A text already cut down to nothing comes
    // out as a bare "...", which PaintBarFrame looks for.
    if (cut)
        fitted = CutCharacters(fitted, 2, codePage) + "...";
    return fitted;
}

CTabbedPaneBar::CTabbedPaneBar()
{
    m_szMinHorz = CSize(50, 50);
    m_szMinVert = CSize(60, 60);
    m_szMinFloat = CSize(150, 150);
}

CTabbedPaneBar::~CTabbedPaneBar()
{
    // The bar owns the items still in its list and their icons, which LoadImageA made without
    // LR_SHARED. The page windows are not destroyed here.
    for (PageItem* item : m_pages) {
        if (item->m_hIcon)
            ::DestroyIcon(item->m_hIcon);
        delete item;
    }
    if (m_hCaptionFont)
        ::DeleteObject(m_hCaptionFont);
}

int CTabbedPaneBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CResizableBar::OnCreate(lpcs) == -1)
        return -1;
    // The screen's DPI turns tenths of a point into pixels: at 96 DPI, 85 * 96 / 720 rounds to 11.
    // The negative sign asks for a character height rather than a cell height.
    HDC screen = ::GetDC(nullptr);
    // 8.5 points.
    const int height = -::MulDiv(85, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    ::ReleaseDC(nullptr, screen);
    m_hCaptionFont = ::CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hCaptionFont), FALSE);
    return 0;
}

BOOL CTabbedPaneBar::AddPage(CWnd* pWnd, LPCSTR lpszTitle, UINT nIconId)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    if (!(pWnd->GetStyle() & WS_CHILD))
        pWnd->ModifyStyle(WS_POPUP, WS_CHILD);
    ::SetParent(pWnd->m_hWnd, m_hWnd);

    auto* item = new PageItem;
    item->m_pWnd = pWnd;
    item->m_strTitle = lpszTitle ? lpszTitle : "";
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = m_hCaptionFont ? ::SelectObject(dc, m_hCaptionFont) : nullptr;
    SIZE extent = {};
    ::GetTextExtentPoint32A(dc, item->m_strTitle, item->m_strTitle.GetLength(), &extent);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    if (nIconId)
        item->m_hIcon = static_cast<HICON>(
            ::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(nIconId), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    // 18 pixels go to a loaded icon and 9 to the margins. A 40-pixel title without an icon gives
    // 49; UpdatePageLayout makes that tab 48 wide when there is room, and PaintBarFrame's insets
    // leave 43 for the text.
    item->m_nTabWidth = extent.cx + (item->m_hIcon ? 18 : 0) + 9;

    CRect client;
    GetClientRect(&client);
    pWnd->MoveWindow(&client, FALSE);
    pWnd->ShowWindow(SW_HIDE);
    m_pages.push_back(item);
    if (m_nActivePage < 0)
        SetActivePage(0);
    // The second page brings the tab strip, which the client area gives up.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    UpdatePageLayout();
    Invalidate();
    SendMessage(WM_NCPAINT);
    return TRUE;
}

CTabbedPaneBar::PageItem* CTabbedPaneBar::GetPage(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(nIndex)];
}

void CTabbedPaneBar::SetActivePage(int nIndex)
{
    if (nIndex == m_nActivePage || nIndex < 0 || nIndex >= GetPageCount())
        return;
    m_nActivePage = nIndex;
    m_strTitle = m_pages[static_cast<size_t>(nIndex)]->m_strTitle;
    SetWindowText(m_strTitle);
    UpdatePageLayout();
    SendMessage(WM_NCPAINT);
    Invalidate();
}

void CTabbedPaneBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
    if (!m_pDockSite)
        m_pDockSite = DYNAMIC_DOWNCAST(CFrameWnd, GetParent());
    if (!m_pDockContext)
        m_pDockContext = new CPageBarDockContext(this);
}

// On success the bar takes over the item and its destructor deletes it; a refused item stays with
// the caller. The page goes to the end of the list and is shown only when the bar had no active
// page.
void CTabbedPaneBar::AddPageItem(PageItem* pItem)
{
    if (!pItem || !pItem->m_pWnd || !pItem->m_pWnd->GetSafeHwnd())
        return;
    ::SetParent(pItem->m_pWnd->m_hWnd, m_hWnd);
    m_pages.push_back(pItem);
    SetFocus();
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although nothing moves, so
    // NcCalcClientRect sees the new page count and the client area shrinks before the pages are
    // placed in it.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (m_nActivePage < 0)
        SetActivePage(0);
    UpdatePageLayout();
    Invalidate();
    SendMessage(WM_NCPAINT);
}

// Ownership of the item passes to the caller, who hands it to a bar with AddPageItem or frees it
// with its icon. The hidden page window is still a child of this bar until it gets a new parent.
CTabbedPaneBar::PageItem* CTabbedPaneBar::RemoveActivePage()
{
    if (m_nActivePage < 0 || m_nActivePage >= GetPageCount())
        return nullptr;
    PageItem* item = m_pages[static_cast<size_t>(m_nActivePage)];
    if (item->m_pWnd && item->m_pWnd->GetSafeHwnd())
        item->m_pWnd->ShowWindow(SW_HIDE);
    m_pages.erase(m_pages.begin() + m_nActivePage);
    // Without this reset SetActivePage(0) would return at once when page 0 was the one removed,
    // and the caption would keep the removed page's title.
    m_nActivePage = -1;
    if (!m_pages.empty())
        SetActivePage(0);
    else
        m_strTitle.Empty();
    // The tab strip goes with the second last page.
    if (m_pages.size() <= 1)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    UpdatePageLayout();
    Invalidate();
    SendMessage(WM_NCPAINT);
    return item;
}

// The caption is 16 pixels tall and ends 4 pixels above the page frame's top line: with a client
// top of 30 it spans 9 to 25 and the frame starts at 29.
CRect CTabbedPaneBar::GetCaptionRect() const
{
    if (!HasCaption())
        return CRect(0, 0, 0, 0);
    const CRect client = GetClientRectInWindow();
    return CRect(client.left - 1, client.top - 1 - kCaptionHeight, client.right, client.top - 1 - kCaptionHeight + 16);
}

// With the caption ending at 200, close spans 185 to 198 and pin 171 to 184, one pixel apart. The
// origins follow the caption's width, so they are set again before each test or painting.
void CTabbedPaneBar::PlaceCaptionButtons()
{
    const CRect caption = GetCaptionRect();
    m_biClose.m_ptOrg = CPoint(caption.right - 15, caption.top + 1);
    m_biPin.m_ptOrg = CPoint(caption.right - 29, caption.top + 1);
}

// Works by polling: each call compares focus, cursor and mouse button with the stored state, since
// the buttons are no windows and get no messages of their own. Only a difference causes a repaint.
void CTabbedPaneBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    if (!HasCaption() || !m_hWnd)
        return;
    HWND focus = ::GetFocus();
    const BOOL active = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    BOOL changed = active != m_bActive;
    m_bActive = active;
    PlaceCaptionButtons();
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    cursor.Offset(-window.left, -window.top);
    const BOOL down = (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    for (CCaptionButton* button : {&m_biClose, &m_biPin}) {
        const BOOL over = button->GetRect().PtInRect(cursor);
        // Dragging off a pressed button clears its flag at the next update; coming back with the
        // mouse button still down sets it again. OnNcLButtonUp closes or pins only on a set flag.
        const BOOL pushed = over && down;
        const BOOL raised = over && !down;
        changed = changed || pushed != button->m_bPushed || raised != button->m_bRaised;
        button->m_bPushed = pushed;
        button->m_bRaised = raised;
    }
    if (changed)
        SendMessage(WM_NCPAINT);
}

void CCaptionButton::Paint(HDC dc, BOOL bActiveCaption) const
{
    const CRect rect = GetRect();
    if (m_bPushed || m_bRaised) {
        const COLORREF topLeft = ::GetSysColor(m_bPushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
        const COLORREF bottomRight = ::GetSysColor(m_bPushed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
        HBRUSH light = ::CreateSolidBrush(topLeft);
        HBRUSH dark = ::CreateSolidBrush(bottomRight);
        RECT top = {rect.left, rect.top, rect.right, rect.top + 1};
        RECT left = {rect.left, rect.top, rect.left + 1, rect.bottom};
        RECT bottom = {rect.left, rect.bottom - 1, rect.right, rect.bottom};
        RECT right = {rect.right - 1, rect.top, rect.right, rect.bottom};
        ::FillRect(dc, &top, light);
        ::FillRect(dc, &left, light);
        ::FillRect(dc, &bottom, dark);
        ::FillRect(dc, &right, dark);
        ::DeleteObject(light);
        ::DeleteObject(dark);
    }
    const COLORREF ink = bActiveCaption ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (m_kind == kClose) {
        const int height = -::MulDiv(75, ::GetDeviceCaps(dc, LOGPIXELSY), 720);
        HFONT marlett = ::CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                      "Marlett");
        HGDIOBJ old = ::SelectObject(dc, marlett);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ink);
        // Without the symbol font (a bare system) a plain cross says the same.
        TEXTMETRICA metrics = {};
        ::GetTextMetricsA(dc, &metrics);
        if (metrics.tmCharSet == SYMBOL_CHARSET) {
            ::TextOutA(dc, rect.left + 2, rect.top + 2, "r", 1);
        } else {
            HPEN pen = ::CreatePen(PS_SOLID, 1, ink);
            HGDIOBJ oldPen = ::SelectObject(dc, pen);
            // LineTo leaves out its end point, so the first pass draws both strokes over columns 3
            // to 9. The second repeats them one pixel to the right, making the strokes two pixels
            // thick.
            for (int k = 0; k < 2; ++k) {
                ::MoveToEx(dc, rect.left + 3 + k, rect.top + 3, nullptr);
                ::LineTo(dc, rect.left + 10 + k, rect.top + 10);
                ::MoveToEx(dc, rect.left + 9 + k, rect.top + 3, nullptr);
                ::LineTo(dc, rect.left + 2 + k, rect.top + 10);
            }
            ::SelectObject(dc, oldPen);
            ::DeleteObject(pen);
        }
        ::SelectObject(dc, old);
        ::DeleteObject(marlett);
        return;
    }
    HPEN pen = ::CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const int x = rect.left, y = rect.top;
    ::MoveToEx(dc, x + 4, y + 8, nullptr);
    ::LineTo(dc, x + 4, y + 3);
    ::LineTo(dc, x + 8, y + 3);
    ::LineTo(dc, x + 8, y + 8);
    ::MoveToEx(dc, x + 7, y + 3, nullptr);
    ::LineTo(dc, x + 7, y + 8);
    ::MoveToEx(dc, x + 2, y + 8, nullptr);
    ::LineTo(dc, x + 11, y + 8);
    ::MoveToEx(dc, x + 6, y + 8, nullptr);
    ::LineTo(dc, x + 6, y + 12);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

void CTabbedPaneBar::NcCalcClientRect(LPRECT lpRect, UINT nDockBarID)
{
    CResizableBar::NcCalcClientRect(lpRect, nDockBarID);
    if (IsFloating() && m_pages.empty())
        return;
    // The margins leave room for the page frame and, when docked, the caption. If the base class
    // leaves a docked bar with two pages (0, 0, 200, 300), the client becomes (1, 19, 199, 276),
    // or ends at 197 when docked horizontally.
    lpRect->left += 1;
    lpRect->right -= 1;
    if (HasCaption()) {
        lpRect->top += kCaptionHeight - 1;
        if (IsHorzDocked())
            lpRect->right -= 2;
    }
    if (m_pages.size() >= 2)
        lpRect->bottom -= kTabStripHeight;
}

CRect CTabbedPaneBar::GetTabStripRect() const
{
    if (m_pages.size() < 2)
        return CRect(0, 0, 0, 0);
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    const int32_t width = window.Width();
    const int32_t height = window.Height();
    return CRect(1, height - 23, width - 3, height - 1);
}

// Must run after every change to the page list, the active index or the size: it writes the
// m_rectTab that painting and clicks rely on, and decides which page window is visible.
void CTabbedPaneBar::UpdatePageLayout()
{
    if (m_pages.empty() || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (m_pages.size() >= 2) {
        CRect strip = GetTabStripRect();
        const CRect tabs(strip.left + 4, strip.top - 3, strip.right - 4, strip.bottom - 3);
        int32_t total = 0;
        for (const PageItem* item : m_pages)
            total += item->m_nTabWidth;
        int32_t x = tabs.left;
        if (total <= tabs.Width()) {
            for (PageItem* item : m_pages) {
                item->m_rectTab = CRect(x, tabs.top, x + item->m_nTabWidth - 1, tabs.bottom);
                x += item->m_nTabWidth;
            }
        } else {
            // Too many titles for the strip: every tab gets an equal share.
            const int32_t share = tabs.Width() / static_cast<int32_t>(m_pages.size());
            // A tab narrower than its share keeps its own width. With 188 pixels and four tabs of
            // 30, 60, 60 and 60 the share is 47, and the tabs come out 30, 47, 47 and 47 wide with
            // a pixel between them.
            for (PageItem* item : m_pages) {
                const int32_t width = std::min(item->m_nTabWidth, share);
                item->m_rectTab = CRect(x, tabs.top, x + width, tabs.bottom);
                x += width + 1;
            }
        }
    }
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CWnd* page = m_pages[i]->m_pWnd;
        if (!page->GetSafeHwnd())
            continue;
        page->MoveWindow(&client, FALSE);
        page->ShowWindow(static_cast<int>(i) == m_nActivePage ? SW_SHOW : SW_HIDE);
    }
}

void CTabbedPaneBar::OnSize(UINT nType, int cx, int cy)
{
    CResizableBar::OnSize(nType, cx, cy);
    UpdatePageLayout();
    // The pages move without a repaint of their own: a grown page would
    // keep what lay under it (the tab strip's old place) on the screen.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    SendMessage(WM_NCPAINT);
}

// Draws in window coordinates, so pDC's origin must be the window's top left corner. Everything is
// repainted each time, starting with the face colour, and nothing of an earlier picture is relied
// on.
void CTabbedPaneBar::PaintBarFrame(CDC* pDC)
{
    HDC dc = pDC->m_hDC;
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.left, -window.top);
    ::FillRect(dc, &window, ::GetSysColorBrush(COLOR_BTNFACE));
    const CRect client = GetClientRectInWindow();
    HGDIOBJ oldFont = m_hCaptionFont ? ::SelectObject(dc, m_hCaptionFont) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);

    HBRUSH grey = ::CreateSolidBrush(kGrey);
    if (HasCaption()) {
        CRect caption(client.left - 1, client.top - 1 - kCaptionHeight, client.right,
                      client.top - 1 - kCaptionHeight + 16);
        // Read from the focus now rather than from m_bActive, which OnUpdateCmdUI may not have
        // updated since the focus moved.
        const bool active = ::GetFocus() && (::GetFocus() == m_hWnd || ::IsChild(m_hWnd, ::GetFocus()));
        if (active) {
            HBRUSH fill = ::CreateSolidBrush(RGB(10, 36, 106));
            ::FillRect(dc, &caption, fill);
            ::DeleteObject(fill);
            ::SetTextColor(dc, RGB(255, 255, 255));
        } else {
            ::FrameRect(dc, &caption, grey);
            ::SetTextColor(dc, RGB(0, 0, 0));
        }
        const CString title = FitText(dc, m_strTitle, caption.Width() - 30);
        ::TextOutA(dc, caption.left + 4, caption.top + 2, title, title.GetLength());
        PlaceCaptionButtons();
        m_biClose.Paint(dc, active);
        m_biPin.Paint(dc, active);
    }
    // The page area's frame.
    CRect pageFrame(client.left - 1, client.top - 1, client.right + 1,
                    window.bottom - (m_pages.size() >= 2 ? 27 : 3));
    ::FrameRect(dc, &pageFrame, grey);

    if (m_pages.size() >= 2) {
        CRect strip = GetTabStripRect();
        HBRUSH fill = ::CreateSolidBrush(kTabStripFill);
        ::FillRect(dc, &strip, fill);
        ::DeleteObject(fill);
        HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
        HPEN greyPen = ::CreatePen(PS_SOLID, 1, kGrey);
        HGDIOBJ oldPen = ::SelectObject(dc, dark);
        ::MoveToEx(dc, strip.left, strip.top, nullptr);
        ::LineTo(dc, strip.right, strip.top);
        for (size_t i = 0; i < m_pages.size(); ++i) {
            const PageItem* item = m_pages[i];
            const CRect& tab = item->m_rectTab;
            if (static_cast<int>(i) == m_nActivePage) {
                // The face starts above the strip's top line and wipes it out over the active
                // tab's width, so the tab looks joined to the page: with the strip at 277 the tab
                // starts at 274 and its face at 276.
                CRect face(tab.left - 1, tab.top + 2, tab.right, tab.bottom);
                ::FillRect(dc, &face, ::GetSysColorBrush(COLOR_BTNFACE));
                ::SelectObject(dc, dark);
                ::MoveToEx(dc, tab.left, tab.bottom, nullptr);
                ::LineTo(dc, tab.right, tab.bottom);
                ::LineTo(dc, tab.right, tab.top + 2);
                ::SetTextColor(dc, RGB(0, 0, 0));
            } else {
                ::SelectObject(dc, greyPen);
                ::MoveToEx(dc, tab.right, tab.top + 7, nullptr);
                ::LineTo(dc, tab.right, tab.bottom - 1);
                ::SetTextColor(dc, kGrey);
            }
            CRect text(tab.left + 3, tab.top + 4, tab.right - 2, tab.bottom);
            // A 30-pixel tab has 25 pixels of text area. An icon is drawn there, but only 3 pixels
            // remain for the title, so FitText reduces one like "Preview" to "..." and the icon is
            // centred alone.
            const bool withIcon = text.Width() > 16 && item->m_hIcon;
            const CString title = FitText(dc, item->m_strTitle, text.Width() - (withIcon ? 22 : 0));
            if (withIcon && title == "...") {
                // No letter of the title fits: a lone "..." beside the icon
                // tells the tabs apart no better, so the icon stands alone.
                ::DrawIconEx(dc, text.left + (text.Width() - 16) / 2, tab.top + 5, item->m_hIcon, 16, 16, 0, nullptr,
                             DI_NORMAL);
                continue;
            }
            if (withIcon) {
                ::DrawIconEx(dc, text.left, tab.top + 5, item->m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
                text.left += 22;
            }
            ::DrawTextA(dc, title, title.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        }
        ::SelectObject(dc, oldPen);
        ::DeleteObject(dark);
        ::DeleteObject(greyPen);
    }
    ::DeleteObject(grey);
    if (oldFont)
        ::SelectObject(dc, oldFont);
}

// Ignores the update region that comes with the message and repaints the whole frame. That is why
// the other methods can send a bare WM_NCPAINT after any change of state.
void CTabbedPaneBar::OnNcPaint()
{
    HDC windowDC = ::GetWindowDC(m_hWnd);
    if (!windowDC)
        return;
    CRect window;
    GetWindowRect(&window);
    const int32_t width = window.Width();
    const int32_t height = window.Height();
    if (width > 0 && height > 0) {
        // Drawn off screen, then copied around the client area in one go,
        // so the caption does not flicker while the frame is resized.
        HDC memory = ::CreateCompatibleDC(windowDC);
        HBITMAP bitmap = ::CreateCompatibleBitmap(windowDC, width, height);
        HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
        CDC dc;
        // The CDC only borrows the handle. Without the Detach its destructor would delete the
        // context a second time, after the DeleteDC below.
        dc.Attach(memory);
        PaintBarFrame(&dc);
        dc.Detach();
        const CRect client = GetClientRectInWindow();
        ::ExcludeClipRect(windowDC, client.left, client.top, client.right, client.bottom);
        ::BitBlt(windowDC, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
    ::ReleaseDC(m_hWnd, windowDC);
}

LRESULT CTabbedPaneBar::OnNcHitTest(CPoint point)
{
    const LRESULT edge = CResizableBar::OnNcHitTest(point);
    if (edge != HTCLIENT)
        return edge;
    CRect window;
    GetWindowRect(&window);
    const CPoint inWindow(point.x - window.left, point.y - window.top);
    // The buttons lie inside the caption rectangle and are tested before it; otherwise a click on
    // them would start dragging the bar.
    if (HasCaption()) {
        PlaceCaptionButtons();
        if (m_biClose.GetRect().PtInRect(inWindow))
            return kHitClose;
        if (m_biPin.GetRect().PtInRect(inWindow))
            return kHitPin;
    }
    if (GetTabStripRect().PtInRect(inWindow))
        return kHitTabStrip;
    if (HasCaption()) {
        const CRect client = GetClientRectInWindow();
        const CRect caption(1, client.top - 1 - kCaptionHeight, window.Width() - 3, client.top - 1 - kCaptionHeight + 16);
        if (caption.PtInRect(inWindow))
            return kHitCaption;
    }
    return HTCLIENT;
}

void CTabbedPaneBar::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    if (nHitTest == kHitTabStrip) {
        CRect window;
        GetWindowRect(&window);
        const CPoint inWindow(point.x - window.left, point.y - window.top);
        for (size_t i = 0; i < m_pages.size(); ++i) {
            if (m_pages[i]->m_rectTab.PtInRect(inWindow)) {
                // The order matters: TrackTabDrag moves the active page, so the pressed tab has to
                // become active before tracking starts.
                SetFocus();
                SetActivePage(static_cast<int>(i));
                TrackTabDrag();
                return;
            }
        }
        return;
    }
    // The bar's own codes, 22 to 25, lie above the standard hit codes, so the range from HTLEFT
    // (10) to HTBOTTOMRIGHT (17) cannot catch them.
    if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT) {
        CResizableBar::OnNcLButtonDown(nHitTest, point);
        return;
    }
    if (nHitTest == kHitCaption && HasCaption()) {
        SetFocus();
        if (auto* context = dynamic_cast<CPageBarDockContext*>(m_pDockContext))
            context->StartDragBar(point);
        return;
    }
    if (nHitTest == kHitClose || nHitTest == kHitPin) {
        CCaptionButton& button = nHitTest == kHitClose ? m_biClose : m_biPin;
        button.m_bPushed = TRUE;
        SendMessage(WM_NCPAINT);
        return;
    }
    CResizableBar::OnNcLButtonDown(nHitTest, point);
}

void CTabbedPaneBar::OnNcLButtonUp(UINT nHitTest, CPoint point)
{
    const BOOL wasPushed = nHitTest == kHitClose ? m_biClose.m_bPushed : nHitTest == kHitPin ? m_biPin.m_bPushed : TRUE;
    m_biClose.m_bPushed = m_biPin.m_bPushed = FALSE;
    if (wasPushed && nHitTest == kHitClose && m_pDockSite) {
        m_pDockSite->ShowControlBar(this, FALSE, FALSE);
    } else if (wasPushed && nHitTest == kHitPin && m_pDockSite && m_pDockBar && !IsFloating()) {
        // The control ID of the dock bar that holds this bar picks the auto-hide bar. When the
        // frame has no such child, the click does nothing but release the button.
        const UINT autoHideId = CAutoHideBar::IdOfDockBar(static_cast<UINT>(m_pDockBar->GetDlgCtrlID()));
        auto* autoHide = dynamic_cast<CAutoHideBar*>(
            CWnd::FromHandlePermanent(::GetDlgItem(m_pDockSite->m_hWnd, static_cast<int>(autoHideId))));
        if (autoHide) {
            autoHide->HideBar(this);
            m_pDockSite->RecalcLayout();
        }
    }
    CResizableBar::OnNcLButtonUp(nHitTest, point);
    if (m_hWnd)
        SendMessage(WM_NCPAINT);
}

void CTabbedPaneBar::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    if (nHitTest == kHitCaption && HasCaption() && m_pDockContext) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CResizableBar::OnNcLButtonDblClk(nHitTest, point);
}

// The message is posted, so the bar may have received a page again by the time it arrives; both
// conditions are tested here for that reason. A bar not made by a drag stays even when empty.
LRESULT CTabbedPaneBar::OnDestroyEmptied(WPARAM, LPARAM)
{
    if (m_bMadeByDrag && m_pages.empty())
        DestroyWindow();
    return 0;
}

// Runs its own message loop until the capture is lost, the button is released or the pointer
// leaves the strip. A press that is already over when the method starts is no drag.
void CTabbedPaneBar::TrackTabDrag()
{
    if (!(::GetKeyState(VK_LBUTTON) & 0x8000))
        return;
    SetCapture();
    HWND self = m_hWnd;
    BOOL dragPage = FALSE;
    CPoint dragFrom;
    while (::GetCapture() == self) {
        MSG msg;
        // GetMessageA returns 0 for WM_QUIT. The message is posted again so that the outer message
        // loop still gets it.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            // Under capture the pointer can lie left of or above the client area, so the
            // coordinates are signed: a low word of 65531 means -5. They go through the screen to
            // window coordinates, the ones m_rectTab uses.
            CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &pt);
            CRect window;
            GetWindowRect(&window);
            const CPoint inWindow(pt.x - window.left, pt.y - window.top);
            if (!GetTabStripRect().PtInRect(inWindow)) {
                // Out of the strip: the page leaves with the pointer.
                ::ReleaseCapture();
                dragPage = m_pages.size() >= 1;
                dragFrom = pt;
                break;
            }
            for (size_t i = 0; i < m_pages.size(); ++i) {
                if (static_cast<int>(i) != m_nActivePage && m_pages[i]->m_rectTab.PtInRect(inWindow)) {
                    // The dragged page trades places with the one under the pointer and the active
                    // index goes with it: A, B, C with A dragged onto C become C, B, A. The
                    // rectangles are stale until UpdatePageLayout has run.
                    std::swap(m_pages[i], m_pages[static_cast<size_t>(m_nActivePage)]);
                    m_nActivePage = static_cast<int>(i);
                    UpdatePageLayout();
                    SendMessage(WM_NCPAINT);
                    break;
                }
            }
        } else if (msg.message == WM_LBUTTONUP) {
            ::ReleaseCapture();
        } else {
            ::DispatchMessageA(&msg);
        }
    }
    // The page drag starts only after the loop has ended and the capture is free, so that the two
    // do not compete for mouse messages.
    if (dragPage)
        if (auto* context = dynamic_cast<CPageBarDockContext*>(m_pDockContext))
            context->StartDragPage(dragFrom);
}
