// CMiniDockFrameWnd: the small tool window that holds a floating control
// bar, owned by the bar's frame. Its client area is the bar; dragging its
// caption drags the bar (dock context), a double click on the caption docks
// it back, and its close box hides the bar. Resizing the mini frame
// resizes the bar (through the bar's dynamic layout).
#pragma once

#include "framework/DockBar.h"

class CFrameWnd;

class CMiniDockFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();

    BOOL Create(CFrameWnd* pParent, DWORD dwBarStyle);
    // Sizes the mini frame to the bar's floating size and places the bar.
    void RecalcLayout(BOOL bNotify = TRUE);
    // Asks for RecalcLayout once the current message is done.
    void DelayRecalcLayout();
    CControlBar* GetBar() const;

    CDockBar m_wndDockBar;
    CFrameWnd* m_pDockSite = nullptr;

protected:
    void PostNcDestroy() override { delete this; }
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg LRESULT OnDelayedLayout(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    BOOL m_bInRecalc = FALSE;
    BOOL m_bLayoutPending = FALSE;
};
