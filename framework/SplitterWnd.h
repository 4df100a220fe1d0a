// CSplitterWnd: the framework's static splitter window.
//
// Behaves as the framework's documented static splitter: CreateStatic
// makes a grid of up to 16 rows and 16 columns whose panes are child
// windows with the ids AFX_IDW_PANE_FIRST + 16 * row + column (made by
// CreateView from a run-time class, or nested splitters). Each row and
// column has an ideal and a minimum size: RecalcLayout gives every row but
// the last its ideal size while room is left, hides a row that would fall
// below its minimum, and gives the last row what remains (the same across).
// The bars between panes are drawn by OnDrawSplitter and can be dragged
// with the mouse (tracking), which sets the ideal size of the row or column
// before the bar.
#pragma once

#include "framework/Wnd.h"

class CDC;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    enum { kMaxGrid = 16 };
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                              UINT nID = 0xE900);
    // Makes the pane (row, col) from the run-time class; sizeInit gives the
    // ideal width of its column and height of its row.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const;
    // TRUE when the window is a pane of this splitter; its place is returned.
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;

    // Places every pane and redraws the bars.
    virtual void RecalcLayout();
    // Draws a bar, a border or a box; with a null DC only invalidates.
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);

    // Ideal size of a row (for tests and for the derived splitters).
    int GetRowIdeal(int row) const { return m_pRowInfo[row].nIdealSize; }

    // Notifications of the panes that neither the pane itself nor the
    // splitter handles go on to the parent frame, as with the framework's
    // documented splitter (nested splitters pass them up in turn).
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    struct CRowColInfo {
        int nMinSize;
        int nIdealSize;
        int nCurSize;
    };

    // The client area less the border.
    void GetInsideRect(CRect& rect) const;
    // 0 outside the bars; 101 + row for the bar below a row, 201 + column
    // for the bar right of a column.
    int HitTest(CPoint pt) const;
    void StartTracking(int ht, CPoint pt);
    void StopTracking(BOOL bAccept);
    void DrawTracker();

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnCancelMode();

    int m_nMaxRows = 0;
    int m_nMaxCols = 0;
    int m_nRows = 0;
    int m_nCols = 0;
    CRowColInfo* m_pRowInfo = nullptr;
    CRowColInfo* m_pColInfo = nullptr;

    // Drawing metrics; derived splitters set their own in the constructor.
    int m_cxSplitter, m_cySplitter;        // bar thickness
    int m_cxBorderShare, m_cyBorderShare;  // border drawn on each side of a bar
    int m_cxSplitterGap, m_cySplitterGap;  // room between two panes
    int m_cxBorder, m_cyBorder;            // border around the client area

    BOOL m_bTracking = FALSE;
    int m_htTrack = 0;
    CRect m_rectTracker;
    CRect m_rectLimit;
    CPoint m_ptTrackOffset;

    DECLARE_MESSAGE_MAP()
};
