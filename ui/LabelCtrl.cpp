/*
 * Keeps a static control's text, font, colours and optional bitmap, and paints them itself.
 * Binding to a window switches the control to owner-draw, so its painting arrives as WM_DRAWITEM
 * through OnChildNotify and ends in DrawItem. The setters store a value and then call Repaint,
 * which has the parent paint first when the label is transparent, because DrawItem starts from the
 * pixels already on the screen. Text and fonts sent as window messages are caught in WindowProc,
 * so they reach the same fields as the setters. The label owns its brush, font, picture and
 * library handle until it is destroyed or they are replaced.
 */
#include "ui/LabelCtrl.h"

#include <shellapi.h>

#include <cstring>

#include "ui/MemoryDC.h"

BEGIN_MESSAGE_MAP(CLabelCtrl, CStatic)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

CLabelCtrl::CLabelCtrl()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_crBack(::GetSysColor(COLOR_BTNFACE)),
      m_crBack2(::GetSysColor(COLOR_BTNFACE)),
      m_logFont()
{
    // DrawItem fills solid backgrounds with this brush, not with m_crBack, so whoever changes the
    // colour must also remake the brush, as SetBkColor does.
    m_hBackBrush = ::CreateSolidBrush(m_crBack);
    // The gradient comes from a system library that not every system has;
    // without it the label paints solid backgrounds.
    m_hMsimg32 = ::LoadLibraryA("msimg32.dll");
    if (m_hMsimg32) {
        // Either pointer can stay null. DrawItem tests each one and falls back to a solid fill or
        // an opaque copy of the picture.
        m_pfnGradientFill = reinterpret_cast<GradientFillProc>(
            reinterpret_cast<void*>(::GetProcAddress(m_hMsimg32, "GradientFill")));
        m_pfnTransparentBlt = reinterpret_cast<TransparentBltProc>(
            reinterpret_cast<void*>(::GetProcAddress(m_hMsimg32, "TransparentBlt")));
    }
}

CLabelCtrl::~CLabelCtrl()
{
    // The two function pointers point into this library, so it stays loaded for as long as the
    // label can paint.
    if (m_hMsimg32)
        ::FreeLibrary(m_hMsimg32);
    if (m_hBackBrush)
        ::DeleteObject(m_hBackBrush);
    if (m_hFont)
        ::DeleteObject(m_hFont);
    if (m_hPicture)
        ::DeleteObject(m_hPicture);
}

void CLabelCtrl::PreSubclassWindow()
{
    // The alignment is read before ModifyStyle below, because SS_OWNERDRAW occupies the same type
    // bits and overwrites SS_CENTER or SS_RIGHT.
    const DWORD type = GetStyle() & SS_TYPEMASK;
    m_nAlign = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    // A control bound to the label may already have a text and a font; both are copied so that the
    // first paint and later font changes start from them.
    GetWindowText(m_strText);
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
        ::GetObjectA(font, sizeof(m_logFont), &m_logFont);
    ModifyStyle(SS_TYPEMASK, SS_OWNERDRAW);
    CStatic::PreSubclassWindow();
}

// Paints at once instead of waiting for the message loop, so a status line changes even while its
// window is busy. Does nothing without a window.
void CLabelCtrl::Repaint()
{
    if (!GetSafeHwnd())
        return;
    CWnd* parent = GetParent();
    if (m_bTransparent && parent) {
        // The parent paints the background under the label first.
        CRect area;
        GetWindowRect(&area);
        parent->ScreenToClient(&area);
        area.InflateRect(1, 1);
        parent->InvalidateRect(&area, TRUE);
        // The parent has to finish painting before the label does: DrawItem copies what is on the
        // screen, and would otherwise copy the old text along with it.
        parent->UpdateWindow();
    }
    Invalidate(FALSE);
    UpdateWindow();
}

void CLabelCtrl::SetText(const char* text)
{
    // Progress lines are set again and again to what they already show; a
    // repaint then (twice over for a transparent label) only flickers.
    if (GetSafeHwnd() && m_strText == (text ? text : ""))
        return;
    // Null counts as empty text. The message below goes straight to the base class, since this
    // class's own WM_SETTEXT case would repaint a second time.
    m_strText = text ? text : "";
    // The window text follows, so that readers of the control see it.
    CStatic::WindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(m_strText)));
    Repaint();
}

int32_t CLabelCtrl::GetFitWidth()
{
    if (!GetSafeHwnd())
        return 0;
    CClientDC dc(this);
    // The label's own font comes first, then the one the window was given. DrawItem chooses in the
    // same order, so the measured width matches what is drawn.
    HFONT font = m_hFont ? m_hFont : reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ oldFont = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
    CRect text(0, 0, 0, 0);
    ::DrawTextA(dc.GetSafeHdc(), m_strText, m_strText.GetLength(), &text,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont)
        ::SelectObject(dc.GetSafeHdc(), oldFont);
    // A text 120 pixels wide with margins of 8 and 8 gives 136.
    return m_nLeftMargin + text.Width() + m_nRightMargin;
}

int32_t CLabelCtrl::GetFitHeight()
{
    if (!GetSafeHwnd())
        return 0;
    CClientDC dc(this);
    HFONT font = m_hFont ? m_hFont : reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ oldFont = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(dc.GetSafeHdc(), &metrics);
    if (oldFont)
        ::SelectObject(dc.GetSafeHdc(), oldFont);
    // A font 16 pixels high gives 18. The text itself plays no part, so an empty label has the
    // same height.
    return metrics.tmHeight + 2;
}

void CLabelCtrl::SetTextColor(COLORREF colour)
{
    m_crText = colour;
    Repaint();
}

void CLabelCtrl::SetTransparent(BOOL bTransparent)
{
    m_bTransparent = bTransparent != FALSE;
    // ModifyStyleEx takes the styles to remove first and those to add second, hence the two
    // mirrored conditions.
    if (GetSafeHwnd())
        ModifyStyleEx(m_bTransparent ? 0 : WS_EX_TRANSPARENT, m_bTransparent ? WS_EX_TRANSPARENT : 0);
    Repaint();
}

void CLabelCtrl::SetBkColor(COLORREF colour, COLORREF secondColour, int32_t fillMode)
{
    m_crBack = colour;
    m_crBack2 = secondColour;
    m_nFillMode = fillMode;
    // Brush and colour change together. The second colour matters only when fillMode is not 0.
    if (m_hBackBrush)
        ::DeleteObject(m_hBackBrush);
    m_hBackBrush = ::CreateSolidBrush(colour);
    Repaint();
}

// Makes the label's own font from m_logFont, replacing the previous one. From then on it takes
// precedence over the window's font in measuring and drawing.
void CLabelCtrl::RebuildFont()
{
    if (m_hFont)
        ::DeleteObject(m_hFont);
    m_hFont = ::CreateFontIndirectA(&m_logFont);
}

void CLabelCtrl::SetTextFont(const char* faceName, int32_t height, int32_t weight, BOOL bRepaint)
{
    // Starting from a zeroed structure drops italics and other traits of the earlier font, and
    // keeps the face name terminated when strncpy cuts a long one.
    m_logFont = LOGFONTA();
    m_logFont.lfHeight = height;
    m_logFont.lfWeight = weight;
    m_logFont.lfCharSet = DEFAULT_CHARSET;
    if (faceName)
        std::strncpy(m_logFont.lfFaceName, faceName, sizeof(m_logFont.lfFaceName) - 1);
    RebuildFont();
    if (bRepaint)
        Repaint();
}

bool CLabelCtrl::IsBitmapFileName(const char* path)
{
    if (!path)
        return false;
    // Only the last dot counts, and case does not: "a.BMP" passes, "a.bmp.txt" does not.
    const char* dot = std::strrchr(path, '.');
    // The extension is compared with its dot: "x.bmp" yes, "xbmp" no.
    return dot && ::lstrcmpiA(dot, ".bmp") == 0;
}

BOOL CLabelCtrl::SetPicture(const char* path, BOOL bRepaint, COLORREF transparent)
{
    HBITMAP picture = path ? static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0,
                                                                 LR_LOADFROMFILE | LR_DEFAULTSIZE))
                           : nullptr;
    // The old picture is released only after the new one has loaded, so a failed load leaves the
    // label as it was.
    if (!picture)
        return FALSE;
    if (m_hPicture)
        ::DeleteObject(m_hPicture);
    m_hPicture = picture;
    m_crPictureTransparent = transparent;
    if (bRepaint)
        Repaint();
    return TRUE;
}

// The owner-draw request is answered here by the label itself, so the parent needs no drawing code
// for it.
BOOL CLabelCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CStatic::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CLabelCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        // Covers text set from outside, such as by SetWindowText; without this copy DrawItem would
        // go on painting the old string.
        m_strText = lParam ? reinterpret_cast<const char*>(lParam) : "";
        const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        Repaint();
        return result;
    }
    case WM_SETFONT: {
        const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        // The label builds its own copy of the font, so its painting does not depend on how long
        // the sender keeps the handle.
        if (HFONT font = reinterpret_cast<HFONT>(wParam)) {
            ::GetObjectA(font, sizeof(m_logFont), &m_logFont);
            RebuildFont();
        }
        // The low word of lParam is the sender's wish for a redraw.
        if (LOWORD(lParam))
            Repaint();
        return result;
    }
    default:
        return CStatic::WindowProc(message, wParam, lParam);
    }
}

BOOL CLabelCtrl::OnEraseBkgnd(CDC*)
{
    // The paint covers the control (or leaves the parent's background).
    return TRUE;
}

void CLabelCtrl::OnSize(UINT, int, int)
{
    Default();
    // Centring, the ellipsis and the gradient depend on the whole size, so the entire label is
    // repainted, not just the uncovered strip.
    Invalidate(FALSE);
}

void CLabelCtrl::OnDropFiles(HDROP hDropInfo)
{
    // The index 0xFFFFFFFF asks for the number of files. A drop of several is ignored; a single
    // bitmap keeps the current transparent colour. DragFinish runs in either case, to free the
    // drop's memory.
    if (::DragQueryFileA(hDropInfo, 0xFFFFFFFF, nullptr, 0) == 1) {
        char path[MAX_PATH] = {0};
        if (::DragQueryFileA(hDropInfo, 0, path, sizeof(path)) > 0 && IsBitmapFileName(path))
            SetPicture(path, TRUE, m_crPictureTransparent);
    }
    ::DragFinish(hDropInfo);
}

// Draws in layers: background or picture first, then the text over it. Each object selected into a
// device context is swapped back afterwards, since a selected object cannot be deleted properly.
void CLabelCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* target = CDC::FromHandle(lpDIS->hDC);
    const CRect rect(lpDIS->rcItem);
    CMemoryDC dc(target, &rect);
    if (m_bTransparent) {
        // The parent has painted what lies under the label: start from it.
        ::BitBlt(dc.GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), lpDIS->hDC, rect.left, rect.top,
                 SRCCOPY);
    }

    // A picture takes the place of the colour fill. It is drawn from the top left corner in its
    // own size, not stretched to the label.
    if (m_hPicture) {
        BITMAP info = {};
        ::GetObjectA(m_hPicture, sizeof(info), &info);
        HDC source = ::CreateCompatibleDC(dc.GetSafeHdc());
        HGDIOBJ old = ::SelectObject(source, m_hPicture);
        if (m_crPictureTransparent == kNoColour || !m_pfnTransparentBlt)
            ::BitBlt(dc.GetSafeHdc(), rect.left, rect.top, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        else
            m_pfnTransparentBlt(dc.GetSafeHdc(), rect.left, rect.top, info.bmWidth, info.bmHeight, source, 0, 0,
                             info.bmWidth, info.bmHeight, m_crPictureTransparent);
        ::SelectObject(source, old);
        ::DeleteDC(source);
    } else if (!m_bTransparent) {
        if (m_nFillMode == 0 || !m_pfnGradientFill) {
            ::FillRect(dc.GetSafeHdc(), &rect, m_hBackBrush);
        } else {
            TRIVERTEX vertices[2] = {};
            vertices[0].x = rect.left;
            vertices[0].y = rect.top;
            // Gradient vertices take 16-bit colour parts, so each 8-bit part moves to the high
            // byte: 255 becomes 65280.
            vertices[0].Red = static_cast<COLOR16>(GetRValue(m_crBack) << 8);
            vertices[0].Green = static_cast<COLOR16>(GetGValue(m_crBack) << 8);
            vertices[0].Blue = static_cast<COLOR16>(GetBValue(m_crBack) << 8);
            vertices[1].x = rect.right;
            vertices[1].y = rect.bottom;
            vertices[1].Red = static_cast<COLOR16>(GetRValue(m_crBack2) << 8);
            vertices[1].Green = static_cast<COLOR16>(GetGValue(m_crBack2) << 8);
            vertices[1].Blue = static_cast<COLOR16>(GetBValue(m_crBack2) << 8);
            // The two numbers are indexes into vertices: the top left and bottom right corners of
            // the one rectangle to fill.
            GRADIENT_RECT span = {0, 1};
            m_pfnGradientFill(dc.GetSafeHdc(), vertices, 2, &span, 1, GRADIENT_FILL_RECT_H);
        }
    }

    if (!m_strText.IsEmpty()) {
        HFONT font = m_hFont ? m_hFont : reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
        HGDIOBJ oldFont = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
        const COLORREF oldColour = ::SetTextColor(dc.GetSafeHdc(), m_crText);
        const int oldMode = ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
        CRect text = rect;
        // In a label 200 pixels wide with margins of 8 the text runs from 8 to 192; a longer one
        // ends in an ellipsis.
        text.left += m_nLeftMargin;
        text.right -= m_nRightMargin;
        ::DrawTextA(dc.GetSafeHdc(), m_strText, m_strText.GetLength(), &text,
                    m_nAlign | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        ::SetBkMode(dc.GetSafeHdc(), oldMode);
        ::SetTextColor(dc.GetSafeHdc(), oldColour);
        if (oldFont)
            ::SelectObject(dc.GetSafeHdc(), oldFont);
    }
}
