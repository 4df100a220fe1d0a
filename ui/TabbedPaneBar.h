// CTabbedPaneBar: a sizing bar that holds child windows as pages and shows
// one at a time. Docked, it draws a caption with the active page's title and
// two buttons, close (hides the bar) and pin (slides it into the frame's
// auto-hide bar of its side); with two or more pages a strip of tabs along
// its bottom picks the page. Dragging the caption drags the bar, dragging a
// tab reorders the tabs and, out of the strip, drags the page alone: dropped
// on another page bar's caption or tabs it joins that bar, on a side zone of
// a docked page bar or of the frame's client area it docks there, elsewhere
// it floats (CPageBarDockContext). A double click on the caption floats the
// bar or docks it back.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/ResizableBar.h"

// One of the two 13 x 13 buttons of a page bar's (or pop-out's) caption.
class CCaptionButton {
public:
    enum Kind { kClose, kPin };
    explicit CCaptionButton(Kind kind) : m_kind(kind) {}
    CRect GetRect() const { return CRect(m_ptOrg, CSize(13, 13)); }
    // A sunken frame when pushed, a raised one when hovered, then the glyph
    // (white on an active caption).
    void Paint(HDC dc, BOOL bActiveCaption) const;

    Kind m_kind;
    CPoint m_ptOrg;
    BOOL m_bPushed = FALSE;
    BOOL m_bRaised = FALSE;
};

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
    // Posted to a bar that gave all its pages away and is to go.
    static const UINT kMsgDestroyEmptied;
    static constexpr UINT kHitPin = 22;
    static constexpr UINT kHitClose = 23;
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
    // Takes an item from another bar: its window becomes this bar's page.
    void AddPageItem(PageItem* pItem);
    // Hides the active page and gives its item away (page 0 becomes the
    // active one when pages remain); null without an active page.
    PageItem* RemoveActivePage();
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    int GetActivePage() const { return m_nActivePage; }
    // Shows that page and takes its title; nothing when it is already the
    // active one or out of range.
    void SetActivePage(int nIndex);
    // The sides the bar may dock on; makes the bar's own dock context once,
    // and the parent frame becomes its dock site when it has none.
    void EnableDocking(DWORD dwDockStyle);
    // Caption active and button states from the focus and the mouse;
    // repaints when anything changed.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // The caption strip and its buttons, window coordinates (empty when
    // floating).
    CRect GetCaptionRect() const;
    const CCaptionButton& GetCloseButton() const { return m_biClose; }
    const CCaptionButton& GetPinButton() const { return m_biPin; }
    // The bar was made by a page drag and is the program's to destroy.
    BOOL m_bMadeByDrag = FALSE;
    // Docked bars carry a caption.
    virtual BOOL HasCaption() const { return !IsFloating(); }
    // Gives every page the client area and, with several pages, places the
    // tabs along the strip; only the active page is shown.
    virtual void UpdatePageLayout();
    // Tab strip rectangle, window coordinates; empty with fewer than two
    // pages.
    CRect GetTabStripRect() const;

protected:
    void NcCalcClientRect(LPRECT lpRect, UINT nDockBarID) override;
    void PaintBarFrame(CDC* pDC);
    void PlaceCaptionButtons();
    // Reorders the tabs under the pointer; leaving the strip drags the page.
    void TrackTabDrag();

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnNcPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg LRESULT OnDestroyEmptied(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    CCaptionButton m_biClose{CCaptionButton::kClose};
    CCaptionButton m_biPin{CCaptionButton::kPin};
    BOOL m_bActive = FALSE;

    std::vector<PageItem*> m_pages;
    int m_nActivePage = -1;
    CString m_strTitle;
    HFONT m_hCaptionFont = nullptr;
};
