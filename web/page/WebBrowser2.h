// CWebBrowser2: the window of a hosted WebBrowser control and the four
// automation members the page loader uses (by dispatch id), plus the
// document-complete event of the control.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>

#include "framework/Afx.h"

class CWebBrowser2 : public CWnd {
public:
    // The WebBrowser control's class.
    static const CLSID kClsid;
    enum : DISPID {
        kDispNavigate2 = 500,
        kDispDocument = 203,
        kDispSilent = 551,
        kDispRegisterAsDropTarget = 553,
        kDispDocumentComplete = 259,
    };

    CWebBrowser2();
    ~CWebBrowser2() override;

    // Hosts the control as a child of pParent; FALSE when the system has no
    // browser control that can be made.
    BOOL Create(CWnd* pParent, const RECT& rect, UINT nID);

    // Navigate2 (URL; the optional arguments empty). False when the control
    // refused.
    bool Navigate2(const char* url);
    // The document object (referenced for the caller), or null.
    IDispatch* GetDocument();
    void SetSilent(bool silent);
    void SetRegisterAsDropTarget(bool on);

    // Every DocumentComplete of the control calls onComplete (dispatch of
    // the frame, address). False when the control offers no events.
    using DocumentComplete = std::function<void(IDispatch* frame, VARIANT* url)>;
    bool AdviseDocumentComplete(DocumentComplete onComplete);
    void Unadvise();

    BOOL DestroyWindow() override;

private:
    class CEventSink;
    IDispatch* ControlDispatch();
    HRESULT PutBool(DISPID id, bool value);

    CEventSink* m_pSink = nullptr;
    IConnectionPoint* m_pConnection = nullptr;
    DWORD m_dwCookie = 0;
};
