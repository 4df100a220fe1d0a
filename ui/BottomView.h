// CBottomView: the thin splitter of the lower part of a tab pane, between
// the thumbnail list and the photo and video view. Its bar is one grey
// pixel, it draws no borders, and its divider stays within the left three
// sevenths of its width.
#pragma once

#include "framework/SplitterWnd.h"

class CBottomView : public CSplitterWnd {
    DECLARE_DYNCREATE(CBottomView)
public:
    CBottomView();

    // Its panes are made by static creation; dynamic creation makes nothing.
    BOOL Create(LPCSTR, LPCSTR, DWORD, const RECT&, CWnd*, UINT, CCreateContext* = nullptr) override { return TRUE; }
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
    // The right-most x the divider may be dragged to.
    int GetDividerLimit() const;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
