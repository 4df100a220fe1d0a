// CTopTabBar: the picture banner across the top of the main window. The
// strip is painted from bitmap files: a tiled background and margins, a
// right-hand piece, and over them the picture of the current tab (each
// tab's picture is the whole strip drawn with that tab raised). A click on
// another tab's rectangle makes it current and tells the owner. Hot areas
// drawn into the pictures (the service's home page, feedback, the help
// menu, the settings, and on three tabs a button of that tab) show the hand
// cursor and a tooltip, and a click on one tells the owner which.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/Afx.h"

class CTopTabBar : public CWnd {
public:
    // Receives the 1-based number of the tab the user clicked.
    using TabSelectHandler = std::function<void(int32_t tabNumber)>;

    // The hot areas. The first four stand at the bar's right edge; each of
    // the others shows only on its own tab.
    enum HotArea { kHomePage, kFeedback, kHelp, kSettings, kScreenSaver, kPhotoImport, kVideoImport, kHotAreaCount };
    // Receives the hot area clicked and its bottom-left corner on the
    // screen (where a menu of it opens).
    using HotAreaHandler = std::function<void(HotArea area, CPoint screenPoint)>;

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
    // The tab's own hot-area tooltip goes with the old tab.
    void SetCurrentTab(int32_t index);
    // The tab whose rectangle holds point, -1 for none.
    int32_t TabFromPoint(CPoint point) const;

    void SetTabSelectHandler(TabSelectHandler handler) { m_onSelect = std::move(handler); }
    void SetHotAreaHandler(HotAreaHandler handler) { m_onHotArea = std::move(handler); }

    // The area's rectangle in client coordinates at the bar's present
    // width; whether it is shown on the current tab.
    CRect GetHotAreaRect(HotArea area) const;
    bool IsHotAreaShown(HotArea area) const;
    // The area's tooltip tool id and the language key of its text.
    static UINT_PTR HotAreaToolId(HotArea area);
    static const char* HotAreaTextKey(HotArea area);
    // The bar's tooltip control (null before the bar is created).
    HWND GetToolTip() const { return m_hToolTip; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);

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
    // The shown hot area at point, trying them in click order from first;
    // kHotAreaCount when none.
    HotArea HotAreaFromPoint(CPoint point, int32_t first = 0) const;
    // Adds the area's tool, or moves and re-labels the one it has.
    void UpdateHotAreaTool(HotArea area);
    void RunHotArea(HotArea area);
    void DeleteTool(UINT_PTR id);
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
    HotAreaHandler m_onHotArea;
};
