// CImageButton: the push button of the program's views and dialogs. It
// draws itself: a picture (bitmap with a transparent colour, or icon) for
// the normal and one for the hovered state, six colour slots, a flat look
// with an optional border, its own cursor, one tooltip, and optionally a
// drop-down menu or a web address opened on a click. A window binds an
// existing button to it (SubclassDlgItem); binding makes the button
// owner-drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Afx.h"

class CIconMenu;

class CImageButton : public CButton {
public:
    // The colour slots: background and text while hovered (or pressed),
    // normally, and while the button has the focus.
    enum { BTNST_COLOR_BK_IN = 0, BTNST_COLOR_FG_IN, BTNST_COLOR_BK_OUT, BTNST_COLOR_FG_OUT,
           BTNST_COLOR_BK_FOCUS, BTNST_COLOR_FG_FOCUS, BTNST_MAX_COLORS };
    // Results of the setters.
    enum { BTNST_OK = 0, BTNST_INVALIDRESOURCE = 1, BTNST_FAILEDMASK = 2, BTNST_INVALIDINDEX = 3,
           BTNST_BADPARAM = 5 };
    // No transparent colour.
    static constexpr COLORREF kNoColour = 0xFF000000;

    CImageButton();
    ~CImageButton() override;

    // The normal and hovered bitmaps (the button owns them from here on);
    // each is masked by its transparent colour. A null hovered bitmap shows
    // the normal one. 0 on success, 1 when a bitmap is unreadable, 2 when a
    // mask cannot be made (both bitmaps are released then).
    int SetBitmaps(HBITMAP hBitmapIn, COLORREF crTransColorIn, HBITMAP hBitmapOut = nullptr,
                   COLORREF crTransColorOut = 0);
    // The same from bitmap resources of the program.
    int SetBitmaps(UINT nBitmapIn, COLORREF crTransColorIn, UINT nBitmapOut = 0, COLORREF crTransColorOut = 0);
    // The same from bitmap files; a name without a folder is looked up in
    // the "images" folder beside the program, never in the current folder.
    int SetBitmaps(const char* fileIn, COLORREF crTransColorIn, const char* fileOut = nullptr,
                   COLORREF crTransColorOut = 0);
    // The icons of the resource ids; an id of 0 or less for the hovered one
    // shows the normal icon. 0 on success, 1 when the first cannot load.
    int SetIcon(int nIconIn, int nIconOut = 0);
    // Where a bitmap file name is read from (see SetBitmaps).
    static CString ImageFilePath(const char* name);

    // Colour slot 0 to 5; 3 for another index.
    int SetColor(int nColorIndex, COLORREF crColor, BOOL bRepaint = TRUE);
    // 0 and the slot's colour, or 3.
    int GetColor(int nColorIndex, COLORREF* crpColor) const;
    // Adds offset (-255 to 255) to each part of a slot, clamped to 0..255;
    // 3 for a bad index, 5 for an offset out of range.
    int OffsetColor(int nColorIndex, short shOffset, BOOL bRepaint = TRUE);
    // The cursor resource shown over the button; non-zero when it could
    // not be loaded.
    int SetBtnCursor(int nCursorId, BOOL bRepaint = TRUE);
    int SetDrawBorder(BOOL bDrawBorder, BOOL bRepaint = TRUE);
    int SetFlat(BOOL bFlat, BOOL bRepaint = TRUE);
    // Whether hover shows also while the owner window is inactive.
    void SetAlwaysTrack(BOOL bAlwaysTrack) { m_bAlwaysTrack = bAlwaysTrack != FALSE; }
    // The button's one tooltip tool, its text updated at each call;
    // activate switches the tip on or off. The tip's window is made when the
    // mouse first comes over the button (or the tip is asked for): a
    // window of the program's start holds dozens of these buttons, and under
    // Wine each tip window made up front cost some 7 ms of the start.
    void SetTooltipText(const char* text, BOOL bActivate = TRUE);
    void ActivateTooltip(BOOL bActivate = TRUE);
    // The tip control (made now if a text was set), or null without text.
    CToolTipCtrl* GetToolTip();
    // Paints the parent's background under the button instead of a fill
    // (captured again at the next paint).
    int DrawTransparent(BOOL bRepaint = FALSE);
    // A check box: a click toggles it; BM_SETCHECK/BM_GETCHECK work.
    void SetCheckBox(BOOL bCheckBox) { m_bIsCheckBox = bCheckBox != FALSE; }
    // The menu resource's first pop-up drops down on a click; its command
    // goes to hParentMenu as WM_COMMAND. 0 on success, 1 when the menu is
    // missing.
    int SetMenu(UINT nMenu, HWND hParentMenu);
    // A web address opened on a click (at most 260 characters kept).
    int SetURL(const char* url);

    // Whether a bitmap or icon is set, and the normal picture's size (0 x 0
    // without one): the views size their buttons to their pictures.
    bool HasPicture() const { return m_pictures[0].hBitmap || m_pictures[0].hIcon; }
    CSize GetPictureSize() const { return CSize(m_pictures[0].width, m_pictures[0].height); }
    bool IsHovered() const { return m_bMouseOnButton; }
    bool IsChecked() const { return m_bChecked; }
    HCURSOR GetBtnCursor() const { return m_hCursor; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

protected:
    virtual void OnDrawBackground(CDC* pDC, const CRect& rect);
    virtual void OnDrawBorder(CDC* pDC, const CRect& rect);
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCancelMode();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnSysColorChange();
    afx_msg UINT OnGetDlgCode();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnClicked();
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    DECLARE_MESSAGE_MAP()

private:
    // Makes the tip's window and its one tool, once a text is set.
    void MakeToolTip();
    struct Picture {
        HICON hIcon = nullptr;
        HBITMAP hBitmap = nullptr;
        HBITMAP hMask = nullptr;
        int32_t width = 0;
        int32_t height = 0;
    };

    void FreeResources();
    void SetHover(bool hover);
    void CancelHover();
    void Repaint(BOOL bRepaint);
    static HBITMAP CreateMask(HBITMAP hSource, COLORREF crTransparent);
    void DrawPicture(CDC* pDC, const Picture& picture, const CRect& area, bool disabled);
    static void DrawFadedPicture(HDC dc, const Picture& picture, const CRect& area);
    void PaintBackground(CDC* pDC, const CRect& rect);

    Picture m_pictures[2];  // normal, hovered
    COLORREF m_colours[BTNST_MAX_COLORS];
    bool m_bFlat = true;
    bool m_bDrawBorder = true;
    bool m_bMouseOnButton = false;
    bool m_bIsCheckBox = false;
    bool m_bChecked = false;
    bool m_bIsDefault = false;
    bool m_bAlwaysTrack = false;
    bool m_bTracking = false;
    bool m_bDrawTransparent = false;
    HDC m_hBackDC = nullptr;
    HBITMAP m_hBackBitmap = nullptr;
    HGDIOBJ m_hOldBackBitmap = nullptr;
    HCURSOR m_hCursor = nullptr;
    CToolTipCtrl m_toolTip;
    std::string m_tooltipText;
    bool m_bTooltipSet = false;
    bool m_bTooltipActive = true;
    std::unique_ptr<CIconMenu> m_menu;
    HWND m_hParentMenu = nullptr;
    char m_szURL[260 + 1] = {0};
};
