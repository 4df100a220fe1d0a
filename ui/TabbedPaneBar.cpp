#include "ui/TabbedPaneBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTabbedPaneBar, CResizableBar)

BEGIN_MESSAGE_MAP(CTabbedPaneBar, CResizableBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_NCPAINT()
    ON_WM_NCHITTEST()
    ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

namespace {
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kTabStripFill = RGB(247, 243, 233);

// The text without its last count characters (fewer when it is shorter).
CString CutCharacters(const CString& text, int32_t count, UINT codePage)
{
    const char* start = text;
    const char* end = start + text.GetLength();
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
    for (int i = 0; i < 10 && fitted.GetLength() > 0; ++i) {
        ::GetTextExtentPoint32A(dc, fitted, fitted.GetLength(), &extent);
        if (extent.cx <= width)
            break;
        fitted = CutCharacters(fitted, 2, codePage);
        cut = true;
    }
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
}

void CTabbedPaneBar::NcCalcClientRect(LPRECT lpRect)
{
    CResizableBar::NcCalcClientRect(lpRect);
    if (IsFloating() && m_pages.empty())
        return;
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

CRect CTabbedPaneBar::GetClientRectInWindow() const
{
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    POINT origin = {0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    client.OffsetRect(origin.x - window.left, origin.y - window.top);
    return client;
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
    SendMessage(WM_NCPAINT);
}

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
            if (text.Width() > 16 && item->m_hIcon) {
                ::DrawIconEx(dc, text.left, tab.top + 5, item->m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
                text.left += 22;
            }
            const CString title = FitText(dc, item->m_strTitle, text.Width());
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
    CRect window;
    GetWindowRect(&window);
    const CPoint inWindow(point.x - window.left, point.y - window.top);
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
                SetFocus();
                SetActivePage(static_cast<int>(i));
                return;
            }
        }
        return;
    }
    CResizableBar::OnNcLButtonDown(nHitTest, point);
}
