// CLabelCtrl: the static text of the program's windows, the usual way a
// window shows a status line. It paints itself, without flicker, over a
// solid or a two-colour gradient background (or transparently over its
// parent), in its own font and colour, inside left and right margins, or
// shows a bitmap; a ".bmp" file dropped on it becomes that bitmap.
#pragma once

#include <cstdint>

#include "framework/Afx.h"

class CLabelCtrl : public CStatic {
public:
    // The picture's "no transparent colour".
    static constexpr COLORREF kNoColour = 0xFF000000;

    CLabelCtrl();
    ~CLabelCtrl() override;

    // Shows the text. A transparent label has its parent repaint the area
    // under it first, so the old text leaves no trace.
    void SetText(const char* text);
    const CString& GetText() const { return m_strText; }
    // The width that shows the whole text in the label's font, margins
    // included (0 before the label has a window).
    int32_t GetFitWidth();
    // The height that shows a line of its font whole, a pixel to spare
    // above and below (0 before the label has a window).
    int32_t GetFitHeight();
    void SetTextColor(COLORREF colour);
    // Paints no background: the parent's shows through.
    void SetTransparent(BOOL bTransparent);
    // fillMode 0: solid background; otherwise a gradient from colour (left)
    // to secondColour (right).
    void SetBkColor(COLORREF colour, COLORREF secondColour = 0, int32_t fillMode = 0);
    void SetTextFont(const char* faceName, int32_t height, int32_t weight = FW_NORMAL, BOOL bRepaint = TRUE);
    // The bitmap file as the label's picture, drawn with transparent as its
    // see-through colour (kNoColour: none). FALSE when it cannot be read.
    BOOL SetPicture(const char* path, BOOL bRepaint = TRUE, COLORREF transparent = kNoColour);
    bool HasPicture() const { return m_hPicture != nullptr; }
    // Whether gradients can be drawn (the system's GradientFill was found).
    bool CanDrawGradient() const { return m_pfnGradientFill != nullptr; }
    // Whether a dropped file's name makes it the label's picture.
    static bool IsBitmapFileName(const char* path);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDIS);

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    DECLARE_MESSAGE_MAP()

private:
    using GradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
    using TransparentBltProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

    void Repaint();
    void RebuildFont();

    CString m_strText;
    COLORREF m_crText;
    COLORREF m_crBack;
    COLORREF m_crBack2;
    int32_t m_nFillMode = 0;
    HBRUSH m_hBackBrush = nullptr;
    COLORREF m_crBorder = 0xFF0000;
    bool m_bTransparent = false;
    HFONT m_hFont = nullptr;
    LOGFONTA m_logFont;
    HBITMAP m_hPicture = nullptr;
    COLORREF m_crPictureTransparent = kNoColour;
    int32_t m_nLeftMargin = 8;
    int32_t m_nRightMargin = 8;
    UINT m_nAlign = DT_LEFT;
    HMODULE m_hMsimg32 = nullptr;
    GradientFillProc m_pfnGradientFill = nullptr;
    TransparentBltProc m_pfnTransparentBlt = nullptr;
};
