// CTopView: the splitter inside the album tab frames. Its bars are one
// flat grey pixel and cannot be dragged: the layout of a tab frame is fixed.
#pragma once

#include "framework/SplitterWnd.h"

class CTopView : public CSplitterWnd {
    DECLARE_DYNCREATE(CTopView)
public:
    CTopView();

    // Its panes are made by static creation; dynamic creation makes nothing.
    BOOL Create(LPCSTR, LPCSTR, DWORD, const RECT&, CWnd*, UINT, CCreateContext* = nullptr) override { return TRUE; }
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;

protected:
    // The mouse never starts a drag of a bar.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {}
    afx_msg void OnMouseMove(UINT nFlags, CPoint point) {}
    afx_msg void OnSetFocus(CWnd* pOldWnd) {}

    DECLARE_MESSAGE_MAP()
};
