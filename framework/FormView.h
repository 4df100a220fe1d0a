// CFormView: a view made from a dialog template.
//
// Behaves as the framework's documented form view: the frame or splitter
// creates it like any view, but its window is a child dialog made from the
// template (caption, frame and pop-up styles of the template are dropped);
// the template's size is the form's scroll size, so a pane smaller than the
// form gets scroll bars. OnInitialUpdate moves the members into the
// controls (UpdateData(FALSE)). The controls' commands and notifications
// reach the view's map and route on to the document like any view command;
// Tab and the arrow keys move between the controls after the frames have
// had their accelerators; activating the view puts the focus back on the
// control that last had it.
#pragma once

#include "framework/View.h"

class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The form's full size (the template's) and the current scroll offset.
    CSize GetTotalSize() const { return m_totalDev; }
    CPoint GetScrollPosition() const;

protected:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCSTR lpszTemplateName);

    void OnDraw(CDC*) override {}

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;

    DECLARE_MESSAGE_MAP()

private:
    void UpdateBars();
    void ScrollBy(int nBar, UINT nSBCode);

    CCreateContext* m_pCreateContext = nullptr;
    HWND m_hWndFocus = nullptr;  // the control to give the focus back to
    CSize m_totalDev;
    bool m_bInsideUpdate = false;  // UpdateBars is running
};
