// CResizableBar: a docking control bar that keeps its own size for each way
// it can stand (docked in a row, docked in a column, floating), lets the
// user drag its inner edges to resize it and its row neighbours, shares its
// row's length with the other sizing bars there, and keeps its sizes in the
// profile under "<profile>-PaneBar-<control id>".
#pragma once

#include <vector>

#include "framework/Afx.h"

class CResizableBar : public CControlBar {
    DECLARE_DYNAMIC(CResizableBar)
public:
    CResizableBar();

    // Style bits of the bar's own (m_dwSCBStyle): the draggable edges, then
    // 3-D edges kept out of the client area, then a first child kept at the
    // client size.
    static constexpr DWORD kEdgeLeft = 1;
    static constexpr DWORD kEdgeRight = 2;
    static constexpr DWORD kEdgeTop = 4;
    static constexpr DWORD kEdgeBottom = 8;
    static constexpr DWORD kEdgeAll = 15;
    static constexpr DWORD kShowEdges = 16;
    static constexpr DWORD kSizeChild = 32;

    // Creates the child window of the bar: style's CBRS_* bits become the
    // bar style, the rest the window style. TRUE on success.
    virtual BOOL Create(LPCSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle);
    // The same with the docked and floating sizes set to sizeDefault; the
    // gripper flag has no effect.
    virtual BOOL Create(LPCSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper, UINT nID,
                        DWORD dwStyle);
    // The sizes from the profile section "<profile>-PaneBar-<id>", each
    // raised to its minimum; a missing value keeps the size as it is.
    virtual void LoadState(LPCSTR lpszProfileName);
    virtual void SaveState(LPCSTR lpszProfileName);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

    const CSize& GetHorzSize() const { return m_szHorz; }
    const CSize& GetVertSize() const { return m_szVert; }
    const CSize& GetFloatSize() const { return m_szFloat; }
    // The size docked in a row (bHorz) or a column.
    void SetDockedSize(BOOL bHorz, CSize size) { (bHorz ? m_szHorz : m_szVert) = size; }
    DWORD GetSCBStyle() const { return m_dwSCBStyle; }
    // HTLEFT, HTTOP, HTRIGHT, HTBOTTOM for edge 0 to 3.
    static UINT GetEdgeHTCode(int nEdge);
    // The strip of the edge in rcWnd (screen); FALSE when that edge is not
    // draggable. Codes other than the four edges leave the rectangle.
    BOOL GetEdgeRect(CRect rcWnd, UINT nHitTest, CRect& rcEdge) const;
    // A resize drag of any sizing bar is in progress.
    static BOOL IsSizing() { return s_bDragging; }

protected:
    virtual void OnTrackBegin(UINT nHitTest, CPoint point);
    virtual void OnTrackEnd();
    virtual void OnTrackMove(CPoint point);
    virtual void OnTrackInvertTracker();
    // Paints the bar's own parts of the non-client area (nothing here).
    virtual void PaintGripper(CDC* pDC, const CRect& rcClient) {}
    // Client rectangle inside the window for the bar's place: a thin frame,
    // a little more when docked; the side facing the frame's client area
    // becomes draggable.
    virtual void NcCalcClientRect(LPRECT lpRect, UINT nDockBarID);
    // Moves the row's bars to where their sizes put them.
    virtual void AlignRowBars();

    // The visible control bars of this bar's row, with this bar's index.
    std::vector<CControlBar*> GetRowBars(int* pSelf = nullptr) const;
    std::vector<CResizableBar*> GetRowSizingBars(int* pSelf = nullptr) const;
    BOOL IsFirstInRow() const;
    BOOL ShareRowLength(int nTotal, BOOL bHorz);
    // Where the non-client area starts in window coordinates of the client.
    CRect GetClientRectInWindow() const;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnClose() {}
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CSize m_szHorz;
    CSize m_szVert;
    CSize m_szFloat;
    CSize m_szMinHorz;
    CSize m_szMinVert;
    CSize m_szMinFloat;
    DWORD m_dwSCBStyle = 0;
    UINT m_htEdge = 0;
    int m_nTrackPosMin = 0;
    int m_nTrackPosMax = 0;
    int m_nTrackPosOld = 0;
    int m_nTrackEdgeOfs = 0;
    BOOL m_bKeepSize = FALSE;
    BOOL m_bParentSizing = FALSE;
    BOOL m_bDragShowContent = FALSE;
    UINT m_nDockBarID = 0;
    int m_cxEdge = 5;
    BOOL m_bTracking = FALSE;

    static BOOL s_bDragging;
};
