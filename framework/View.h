// CView: the framework's view.
//
// Behaves as the framework's documented view class: created by its frame
// from the run-time class in the create context, it joins that context's
// document (CDocument::AddView) in OnCreate and leaves it when destroyed;
// commands reach it before its document; OnInitialUpdate runs once the
// frame is complete; PostNcDestroy deletes it (views are heap objects the
// framework owns).
#pragma once

#include "framework/Wnd.h"

class CDocument;
class CFrameWnd;

// The style a frame gives its views.
constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Paints through OnDraw; pure in the framework, so every view draws.
    virtual void OnDraw(CDC* pDC) = 0;
    // Called once when the frame is complete: calls OnUpdate.
    virtual void OnInitialUpdate();
    // The document changed: the default repaints the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The frame made this view active (or inactive).
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    void PostNcDestroy() override { delete this; }

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()

    friend class CDocument;
};
