// CSaverShowDlg: the screen saver's show, a child dialog over the whole
// saver window. It shows the page "SR.vlh" in the browser control, whose
// script asks the saver for the albums and pictures through the page
// callback; where the system's browser control renders no page, it shows
// the program's own drawing of the same show (CPageShowWnd), which asks the
// same requests. The user's input ends the show through the saver window.
#pragma once

#include "framework/Afx.h"
#include "web/page/WebBrowser2.h"
#include "web/page/WebPageHost.h"

class CPageShowWnd;

class CSaverShowDlg : public CDialog, public CWebPageHost {
public:
    enum : UINT_PTR { kEngineTimer = 7 };
    // How long the page may take before the program draws the show itself.
    static constexpr UINT kEngineWaitMs = 2000;

    // external: the page callback (not owned); saver: the window that takes
    // the user's input.
    CSaverShowDlg(IDispatch* external, CWnd* saver);
    ~CSaverShowDlg() override;

    // Modeless over the saver window.
    BOOL Create();

    CPageShowWnd* GetNativeShow() const { return m_pShow; }
    bool IsBrowserShown() const { return m_wndBrowser.GetSafeHwnd() != nullptr; }

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    // No dialog keys: every key ends the show.
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnDocumentComplete();
    void StartNativeShow();

    IDispatch* m_pExternal;
    CWnd* m_pSaver;
    CWebBrowser2 m_wndBrowser;
    CWebPageDoc* m_pPageDoc = nullptr;
    CPageShowWnd* m_pShow = nullptr;
    bool m_bCursorHidden = false;
};
