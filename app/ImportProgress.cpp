#include "app/ImportProgress.h"

#include "base/LangText.h"
#include "browser/ProgressDlg.h"
#include "import/ImportManager.h"

CImportProgress::CImportProgress() = default;

CImportProgress::~CImportProgress()
{
    // The pane may have taken the window with it already.
    if (m_window && m_window->m_hWnd && !::IsWindow(m_window->m_hWnd))
        m_window->m_hWnd = nullptr;
}

void CImportProgress::Start(CWnd* pane, CImportManager* manager)
{
    m_pManager = manager;
    if (m_window && (!m_window->m_hWnd || !::IsWindow(m_window->m_hWnd) || pane != m_pPane)) {
        if (m_window->m_hWnd && !::IsWindow(m_window->m_hWnd))
            m_window->m_hWnd = nullptr;
        m_window.reset();
    }
    m_pPane = pane;
    if (!m_window) {
        m_window.reset(new CProgressDlg(TRUE, TRUE));
        if (!m_window->Create(pane)) {
            m_window.reset();
            return;
        }
        m_window->m_bLayoutReady = TRUE;
        // The window's layout for an import is the uploads' one, whose title
        // speaks of an upload: an import says what it does. Stop shows its
        // caption where its picture is missing.
        m_window->m_title.SetText(LangString("PROGRESS_IMPORT_TITLE"));
        m_window->m_stop.SetWindowText(LangString("IDS_STOP_IMPORT"));
        // The window's own size runs its arrangement once it is ready.
        CRect rect;
        m_window->GetWindowRect(&rect);
        ::SetWindowPos(m_window->m_hWnd, nullptr, 0, 0, rect.Width(), rect.Height() + 1,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetWindowPos(m_window->m_hWnd, nullptr, 0, 0, rect.Width(), rect.Height(),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_window->SetStopHandler([this]() {
        if (m_pManager)
            m_pManager->RequestStop();
    });
    m_window->m_status.SetText("");
    Place();
}

void CImportProgress::Place()
{
    if (!m_window || !m_window->m_hWnd || !m_pPane || !m_pPane->GetSafeHwnd())
        return;
    CRect pane;
    m_pPane->GetWindowRect(&pane);
    ::SetWindowPos(m_window->m_hWnd, HWND_TOP, pane.left, pane.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CImportProgress::Progress(const CString& text)
{
    if (m_window && m_window->m_hWnd)
        m_window->m_status.SetText(text);
}

void CImportProgress::Finish()
{
    if (m_window && m_window->m_hWnd)
        m_window->ShowWindow(SW_HIDE);
}
