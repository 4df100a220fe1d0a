// CDockBar: one side of a frame (or the inside of a mini frame) that holds
// docked control bars in rows. The bar array lists the rows' bars with a
// null entry between rows (and at both ends). On the frame's layout the
// dock bar takes the strip its rows need at its side and places each row's
// bars one after the other, neighbours overlapping by 2 pixels; rows are
// laid out from the frame's edge inwards.
#pragma once

#include <vector>

#include "framework/ControlBar.h"

class CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE);

    // Creates the dock bar as a child of pParentWnd with the side's style
    // and id (one of AFX_IDW_DOCKBAR_*).
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    // Takes the bar (from whatever dock bar held it). With a rectangle
    // (screen coordinates) the bar joins the row under the rectangle's
    // centre, or a new row there; without one it gets a new innermost row.
    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    // Forgets the bar; an emptied row goes with it. TRUE when it was here.
    BOOL RemoveControlBar(CControlBar* pBar);
    // Visible bars docked here.
    int GetDockedVisibleCount() const;
    int GetDockedCount() const;
    int FindBar(const CControlBar* pBar) const;
    // The first and one past the last entry of the row holding nPos.
    void GetRowBounds(int nPos, int& nFirst, int& nLast) const;
    // Inserts a row break before entry nPos (nothing when one is there).
    void InsertRowBreak(int nPos);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // Lays the rows out within rect (dock bar client coordinates are the
    // rectangle's own); the thickness the rows take.
    int LayoutRows(const CRect& rect, BOOL bMove);

    BOOL m_bFloating;
    // The bars and row breaks (null).
    std::vector<CControlBar*> m_arrBars;
    // The rectangle the frame offered at the last layout (frame client
    // coordinates); sizing bars measure their rows against it.
    CRect m_rectLayout;

protected:
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
