// The auto-hide bars: a docked page bar pinned away leaves its dock bar and
// becomes a group of labelled items on the slim bar along the same side of
// the frame (CAutoHideBar::HideBar). Pointing at an item (a hover of 400 ms)
// or clicking it slides a pop-out (CAutoHidePopup) with that page out over
// the frame's client area; it slides back 400 ms after the pointer left it.
// The pop-out's pin button puts the page bar back where it was, its close
// button hides the pop-out.
#pragma once

#include <vector>

#include "framework/Afx.h"
#include "ui/TabbedPaneBar.h"

class CAutoHideBar;
class CAutoHideGroup;

// One page of a pinned page bar.
struct AutoHideItem {
    CWnd* m_pWnd = nullptr;
    CString m_strTitle;
    HICON m_hIcon = nullptr;
    CRect m_rect;        // on the auto-hide bar, its client coordinates
    BOOL m_bShowTitle = FALSE;
    CRect m_rectPopup;   // the pop-out's last size for this item (empty: none yet)
};

class CAutoHidePopup : public CWnd {
public:
    static constexpr UINT kHitPin = 22;
    static constexpr UINT kHitClose = 23;
    static constexpr UINT kHitCaption = 26;
    static constexpr UINT kTimerHide = 1;
    static constexpr UINT kTimerShow = 2;
    static constexpr UINT kTimerWatch = 100;

    explicit CAutoHidePopup(CAutoHideGroup* pGroup);
    ~CAutoHidePopup() override;

    BOOL Create(CWnd* pFrame);
    // Direction kTimerShow slides out, kTimerHide slides in; one step per
    // 50 ms, at least one.
    void StartSlide(UINT nDirection, int nDuration);
    BOOL IsSliding() const { return m_bSliding; }
    int GetSteps() const { return m_nSteps; }
    // Where the pop-out stands at a step (frame client coordinates).
    CRect StepRect(int nStep) const;

    CAutoHideGroup* m_pGroup;
    CCaptionButton m_biClose{CCaptionButton::kClose};
    CCaptionButton m_biPin{CCaptionButton::kPin};
    HFONT m_hFont = nullptr;
    BOOL m_bActive = FALSE;
    CRect m_rectFull;
    int m_nStep = 0;
    int m_nSteps = 1;
    BOOL m_bSliding = FALSE;
    UINT m_nTimer = 0;
    AutoHideItem* m_pItem = nullptr;

protected:
    void PlaceButtons();
    void MoveToStep(int nStep);

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcPaint();
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()
};

class CAutoHideGroup {
public:
    CAutoHideGroup(CTabbedPaneBar* pBar, CAutoHideBar* pAutoHideBar);
    ~CAutoHideGroup();

    // Hides the page bar, makes the (hidden) pop-out and takes the pages.
    BOOL Create();
    // Slides the item's page out (nothing while sliding or when it is out).
    void ShowItem(int nIndex);
    // Puts the pages back into the page bar and shows it; the group is then
    // empty and goes with the auto-hide bar's next tidy-up.
    void Restore();

    CTabbedPaneBar* m_pBar;
    CAutoHideBar* m_pAutoHideBar;
    CAutoHidePopup m_wndPopup;
    std::vector<AutoHideItem*> m_items;
    DWORD m_dwSide;
    int m_nShown = -1;
    CRect m_rect;  // on the auto-hide bar
};

class CAutoHideBar : public CControlBar {
public:
    static constexpr DWORD kHoldsGroups = 0x10000000;
    static constexpr UINT kIdTop = 59435;
    static constexpr UINT kIdBottom = 59436;
    static constexpr UINT kIdLeft = 59437;
    static constexpr UINT kIdRight = 59438;
    // Posted when the pin of a pop-out put its bar back.
    static const UINT kMsgTidyGroups;

    CAutoHideBar();
    ~CAutoHideBar() override;

    // The auto-hide bar id of a side's dock bar (0 for others).
    static UINT IdOfDockBar(UINT nDockBarID);

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    // The pin button of a docked page bar: the bar hides and its pages
    // become a group here. FALSE when the bar has no pages.
    BOOL HideBar(CTabbedPaneBar* pBar);
    // Drops the groups without items; the frame lays out again.
    void TidyGroups();
    BOOL IsHorz() const { return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0; }
    // Places the groups and items along the bar.
    void LayoutItems();
    // The group and item at a client point; FALSE for none.
    BOOL HitItem(CPoint point, int& nGroup, int& nItem);

    std::vector<CAutoHideGroup*> m_groups;
    HFONT m_hFont = nullptr;
    int m_nHoverGroup = -1;

protected:
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTidyGroups(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    void PointAt(CPoint point);
};
