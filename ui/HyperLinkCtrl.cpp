/*
 * Turns a static control into a link with its own colours, hand cursor, tooltip and click action.
 * PreSubclassWindow prepares the fonts and the tooltip once a window is attached; URL and
 * underline mode may be set before that and are picked up then. OnMouseMove sets m_bHover and
 * starts a timer, and OnTimer clears it once the pointer has left; CtlColor and FontForState
 * derive the look from that flag. A click opens the URL and, on success, marks the link visited.
 */
#include "ui/HyperLinkCtrl.h"

#include "base/DesktopHelpers.h"

IMPLEMENT_DYNAMIC(CHyperLinkCtrl, CStatic)

BEGIN_MESSAGE_MAP(CHyperLinkCtrl, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_CONTROL_REFLECT(STN_CLICKED, &CHyperLinkCtrl::OnClicked)
END_MESSAGE_MAP()

CHyperLinkCtrl::CHyperLinkCtrl()
{
    // The hand of the system's help program; the system's own hand where
    // that program is missing.
    char path[MAX_PATH] = {0};
    GetWindowsDirectoryA(path, sizeof(path));
    lstrcatA(path, "\\winhlp32.exe");
    // Loaded as data, so its resources can be read without running any of its code.
    if (HMODULE help = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        // The copy outlives FreeLibrary and belongs to this object, which lets the destructor
        // destroy it. The fallback is copied too, because a shared system cursor must not be
        // destroyed.
        if (HCURSOR hand = LoadCursorA(help, MAKEINTRESOURCEA(106)))
            m_hHandCursor = CopyCursor(hand);
        FreeLibrary(help);
    }
    if (!m_hHandCursor)
        m_hHandCursor = CopyCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));
}

CHyperLinkCtrl::~CHyperLinkCtrl()
{
    // The window goes first, while the fonts it draws with still exist.
    if (m_hWnd)
        DestroyWindow();
    if (m_hUnderlined)
        DeleteObject(m_hUnderlined);
    if (m_hPlain)
        DeleteObject(m_hPlain);
    if (m_hHandCursor)
        DestroyCursor(m_hHandCursor);
}

void CHyperLinkCtrl::PreSubclassWindow()
{
    // A static control reports clicks only with this style.
    ModifyStyle(0, SS_NOTIFY);
    // Needed before the font is sent below and before FitToText, which measures with the
    // underlined font.
    CreateFonts();
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontForState(false)), FALSE);
    m_hToolTip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_hToolTip) {
        TOOLINFOA tool = {};
        tool.cbSize = sizeof(tool);
        // TTF_IDISHWND makes the whole control the tool, named by its handle in uId; TTF_SUBCLASS
        // lets the tooltip watch the mouse itself, so no messages need relaying.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_hWnd;
        tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
        tool.lpszText = const_cast<char*>(static_cast<const char*>(m_strURL));
        ::SendMessageA(m_hToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    FitToText();
    CStatic::PreSubclassWindow();
}

void CHyperLinkCtrl::CreateFonts()
{
    // Attaching to another window keeps the fonts made for the first.
    if (m_hPlain)
        return;
    HFONT base = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    LOGFONTA font = {};
    // A control without a font of its own answers WM_GETFONT with null; the default GUI font then
    // serves as the model.
    if (!base || !GetObjectA(base, sizeof(font), &font))
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfUnderline = FALSE;
    m_hPlain = CreateFontIndirectA(&font);
    font.lfUnderline = TRUE;
    m_hUnderlined = CreateFontIndirectA(&font);
}

HFONT CHyperLinkCtrl::FontForState(bool hovered) const
{
    const bool underlined = m_nUnderline == ulAlways || (m_nUnderline == ulHover && hovered);
    return underlined ? m_hUnderlined : m_hPlain;
}

void CHyperLinkCtrl::FitToText()
{
    if (!m_hWnd || !m_bFitToText)
        return;
    CString text;
    GetWindowText(text);
    HDC hDC = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(hDC, m_hUnderlined ? m_hUnderlined : GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(hDC, text, text.GetLength(), &extent);
    SelectObject(hDC, old);
    ::ReleaseDC(m_hWnd, hDC);
    // Only the clickable part is the link: the control shrinks to its text
    // (never grows past the room the dialog gave it).
    RECT rc = {};
    ::GetWindowRect(m_hWnd, &rc);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    // A text 80 wide in a control of 200 shrinks it to 80, one of 250 leaves it at 200, and an
    // empty text changes nothing.
    if (extent.cx > 0 && extent.cx < width)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, extent.cx, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHyperLinkCtrl::UpdateTooltip()
{
    if (!m_hToolTip)
        return;
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = m_hWnd;
    // hwnd and uId must equal those given when the tool was added, as the tooltip finds its entry
    // by them.
    tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    tool.lpszText = const_cast<char*>(static_cast<const char*>(m_strURL));
    ::SendMessageA(m_hToolTip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CHyperLinkCtrl::SetURL(const char* url)
{
    // Null counts as empty, and an empty URL makes OnClicked do nothing.
    m_strURL = url ? url : "";
    if (m_hWnd) {
        FitToText();
        UpdateTooltip();
    }
}

void CHyperLinkCtrl::SetUnderlineMode(int mode)
{
    if (mode == m_nUnderline)
        return;
    m_nUnderline = mode;
    if (m_hWnd) {
        ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontForState(m_bHover)), TRUE);
        Invalidate();
    }
}

bool CHyperLinkCtrl::OpenURL(const char* url, int showCommand) { return LaunchURL(url, showCommand); }

BOOL CHyperLinkCtrl::DestroyWindow()
{
    // Stops the hover timer while the window handle is still valid.
    KillTimer(kHoverTimer);
    return CStatic::DestroyWindow();
}

void CHyperLinkCtrl::OnDestroy()
{
    // Done here because WM_DESTROY also arrives when the parent takes its children down, which
    // does not go through DestroyWindow above.
    if (m_hToolTip) {
        ::DestroyWindow(m_hToolTip);
        m_hToolTip = nullptr;
    }
    CStatic::OnDestroy();
}

HBRUSH CHyperLinkCtrl::CtlColor(CDC* pDC, UINT)
{
    // Hover wins over visited, and visited over the normal link colour.
    const COLORREF colour = m_bHover ? m_crHover : (m_bVisited ? m_crVisited : m_crLink);
    ::SetTextColor(pDC->GetSafeHdc(), colour);
    ::SetBkMode(pDC->GetSafeHdc(), TRANSPARENT);
    // The hollow brush paints nothing, so the text stands on the face colour filled in by
    // OnEraseBkgnd.
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

BOOL CHyperLinkCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hHandCursor)
        return static_cast<BOOL>(Default());
    ::SetCursor(m_hHandCursor);
    // TRUE ends the handling; passing the message on could put another cursor back.
    return TRUE;
}

BOOL CHyperLinkCtrl::OnEraseBkgnd(CDC* pDC)
{
    RECT rc = {};
    GetClientRect(&rc);
    FillRect(pDC->GetSafeHdc(), &rc, GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

void CHyperLinkCtrl::OnMouseMove(UINT, CPoint)
{
    // Only the first move after entering acts. Moves outside the control do not arrive here, so
    // the timer has to notice the leaving.
    if (!m_bHover) {
        m_bHover = true;
        if (m_nUnderline == ulHover)
            ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hUnderlined), TRUE);
        Invalidate();
        SetTimer(kHoverTimer, kHoverPeriod);
    }
    Default();
}

void CHyperLinkCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kHoverTimer) {
        const DWORD position = GetMessagePos();
        // The casts keep the sign: on a monitor left of the primary one, a low word of 0xFFFF
        // means x = -1, not 65535.
        POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
        ScreenToClient(&point);
        RECT rc = {};
        GetClientRect(&rc);
        if (!PtInRect(&rc, point)) {
            // Cleared before the repaint, since CtlColor picks the colour from it.
            m_bHover = false;
            KillTimer(kHoverTimer);
            if (m_nUnderline != ulAlways)
                ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPlain), TRUE);
            // The underline hangs below the text's own box.
            rc.bottom += 10;
            InvalidateRect(&rc, TRUE);
        }
    }
    Default();
}

void CHyperLinkCtrl::OnClicked()
{
    if (m_strURL.IsEmpty())
        return;
    // A failed launch leaves the link in its unvisited colour.
    if (OpenURL(m_strURL, SW_SHOWNORMAL)) {
        m_bVisited = true;
        Invalidate();
    }
}
