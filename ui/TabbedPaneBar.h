// CTabbedPaneBar: a sizing bar that holds child windows as pages and shows
// one at a time. Docked, it draws a caption with the active page's title;
// with two or more pages a strip of tabs along its bottom picks the page.
//
// This form docks, lays out and switches its pages; the caption's close and
// pin buttons, dragging pages and bars, and floating come with the rest of
// the toolkit's docking.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/ResizableBar.h"

class CTabbedPaneBar : public CResizableBar {
    DECLARE_DYNAMIC(CTabbedPaneBar)
public:
    // One page: its window, title and icon, and where its tab lies
    // (window coordinates of the bar).
    struct PageItem {
        CWnd* m_pWnd = nullptr;
        CString m_strTitle;
        HICON m_hIcon = nullptr;
        int32_t m_nTabWidth = 0;
        CRect m_rectTab;
    };

    static constexpr int32_t kCaptionHeight = 20;
    static constexpr int32_t kTabStripHeight = 24;
    // Hit-test codes of the caption and the tab strip.
    static constexpr UINT kHitCaption = 24;
    static constexpr UINT kHitTabStrip = 25;

    CTabbedPaneBar();
    ~CTabbedPaneBar() override;

    // A title shortened to fit width on dc: two characters at a time are
    // cut off the end (at most ten times), then two more and "..." is
    // appended. Characters, not bytes: a double-byte character of the code
    // page is never split.
    static CString FitText(HDC dc, const CString& text, int32_t width, UINT codePage = CP_ACP);

    // Makes pWnd a hidden child page of the bar with its title and icon
    // resource (0: none); the first page added becomes the active one. The
    // bar keeps the item; the window stays the caller's. TRUE.
    BOOL AddPage(CWnd* pWnd, LPCSTR lpszTitle, UINT nIconId);
    // The item at nIndex, or null.
    PageItem* GetPage(int nIndex) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    int GetActivePage() const { return m_nActivePage; }
    // Shows that page and takes its title; nothing when it is already the
    // active one or out of range.
    void SetActivePage(int nIndex);
    // The sides the bar may dock on; the parent frame becomes its dock site
    // when it has none.
    void EnableDocking(DWORD dwDockStyle);
    // Docked bars carry a caption.
    virtual BOOL HasCaption() const { return !IsFloating(); }
    // Gives every page the client area and, with several pages, places the
    // tabs along the strip; only the active page is shown.
    virtual void UpdatePageLayout();
    // Tab strip rectangle, window coordinates; empty with fewer than two
    // pages.
    CRect GetTabStripRect() const;

protected:
    void NcCalcClientRect(LPRECT lpRect) override;
    // Client rectangle in window coordinates.
    CRect GetClientRectInWindow() const;
    void PaintBarFrame(CDC* pDC);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnNcPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    DECLARE_MESSAGE_MAP()

    std::vector<PageItem*> m_pages;
    int m_nActivePage = -1;
    CString m_strTitle;
    HFONT m_hCaptionFont = nullptr;
};
