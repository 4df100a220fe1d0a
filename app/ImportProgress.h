// CImportProgress: a staging run's progress in the progress window (the
// import wording, with its Stop button), placed at the top-left corner of
// the tab pane the import screen fills. Stop asks the run to end after the
// file in hand; the window hides when the run has ended. The window is made
// on the first run and kept for the next.
#pragma once

#include <memory>

#include "framework/Afx.h"

class CImportManager;
class CProgressDlg;

class CImportProgress {
public:
    CImportProgress();
    ~CImportProgress();
    CImportProgress(const CImportProgress&) = delete;
    CImportProgress& operator=(const CImportProgress&) = delete;

    // A run of manager has started over pane: the window shows, empty.
    void Start(CWnd* pane, CImportManager* manager);
    // The run's progress text. The window shows the latest at most every
    // kPaintInterval milliseconds: a run of small files reports faster than
    // the window can paint, and a click on Stop must not wait behind that.
    void Progress(const CString& text);
    static const UINT kPaintInterval = 100;
    // The run has ended: the window hides.
    void Finish();
    // Places the window over the pane again (after the frame changed) and
    // shows it.
    void Place();
    // Between Start and Finish.
    bool IsRunning() const { return m_bRunning; }
    // Out of sight while the frame is (the run goes on); Place brings it
    // back.
    void Hide();

    CProgressDlg* GetWindow() const { return m_window.get(); }

private:
    static void CALLBACK OnPaintTimer(HWND window, UINT, UINT_PTR, DWORD);
    void ShowPending();

    std::unique_ptr<CProgressDlg> m_window;
    CString m_pending;  // the latest text, not shown yet
    bool m_bPending = false;
    bool m_bTimer = false;
    bool m_bRunning = false;
    DWORD m_lastShown = 0;
    CWnd* m_pPane = nullptr;
    CImportManager* m_pManager = nullptr;
};
