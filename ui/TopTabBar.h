// CTopTabBar: the picture banner across the top of the main window. The
// strip is painted from bitmap files: a tiled background and margins, a
// right-hand piece, and over them the picture of the current tab (each
// tab's picture is the whole strip drawn with that tab raised). A click on
// another tab's rectangle makes it current and tells the owner.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/Afx.h"

class CTopTabBar : public CWnd {
public:
    // Receives the 1-based number of the tab the user clicked.
    using TabSelectHandler = std::function<void(int32_t tabNumber)>;

    CTopTabBar();
    ~CTopTabBar() override;

    // Decoration bitmaps, loaded from the file at path. A file that cannot
    // be loaded leaves that piece undrawn.
    void SetBackBitmap(const char* path);
    void SetLeftMarginBitmap(const char* path);
    void SetRightBitmap(const char* path);
    void SetTopMarginBitmap(const char* path);
    void SetBottomMarginBitmap(const char* path);

    // Makes count empty tabs (no picture, empty rectangle), dropping the
    // earlier ones.
    void SetTabCount(int32_t count);
    int32_t GetTabCount() const { return static_cast<int32_t>(m_tabs.size()); }
    // The tab's picture from the file at path, replacing the earlier one.
    void SetTabBitmap(int32_t index, const char* path);
    // The tab's click area in client coordinates.
    void SetTabRect(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom);
    CRect GetTabRect(int32_t index) const;
    bool HasTabBitmap(int32_t index) const;
    // A tooltip over the tab's rectangle; the bar's tooltip control must
    // exist (the bar has been created).
    void SetTabToolTip(int32_t index, const char* text);

    // The current tab (0-based). Setting it does not repaint: the owner
    // invalidates the bar when it changes the tab from outside.
    int32_t GetCurrentTab() const { return m_nCurrentTab; }
    void SetCurrentTab(int32_t index) { m_nCurrentTab = index; }
    // The tab whose rectangle holds point, -1 for none.
    int32_t TabFromPoint(CPoint point) const;

    void SetTabSelectHandler(TabSelectHandler handler) { m_onSelect = std::move(handler); }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // A bitmap loaded from a file, with its size.
    struct Picture {
        HBITMAP handle = nullptr;
        int32_t width = 0;
        int32_t height = 0;
    };
    struct Tab {
        Picture picture;
        CRect rect;
    };

    static void LoadPicture(Picture& picture, const char* path);
    static void FreePicture(Picture& picture);
    void FreeTabs();
    bool IsTab(int32_t index) const { return index >= 0 && index < GetTabCount(); }
    // Draws the picture over the rectangle in rows and columns of its own
    // size; the last row and column may reach past the rectangle.
    static void TilePicture(CDC& target, CDC& source, const Picture& picture, const CRect& rect);
    static void DrawPicture(CDC& target, CDC& source, const Picture& picture, int32_t x, int32_t y);

    std::vector<Tab> m_tabs;
    Picture m_back;
    Picture m_topMargin;
    Picture m_bottomMargin;
    Picture m_leftMargin;
    Picture m_right;
    int32_t m_nCurrentTab = 0;
    HWND m_hToolTip = nullptr;
    TabSelectHandler m_onSelect;
};
