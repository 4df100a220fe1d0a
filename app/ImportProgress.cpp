#include "app/ImportProgress.h"

#include "base/LangText.h"
#include "browser/ProgressDlg.h"
#include "import/ImportManager.h"

namespace {
const UINT_PTR kPaintTimer = 0x5649;
const char kOwnerProperty[] = "VellumarImportProgress";
}  // namespace

CImportProgress::CImportProgress() = default;

CImportProgress::~CImportProgress()
{
    // The pane may have taken the window with it already.
    if (m_window && m_window->m_hWnd && !::IsWindow(m_window->m_hWnd))
        m_window->m_hWnd = nullptr;
    if (m_window && m_window->m_hWnd) {
        ::KillTimer(m_window->m_hWnd, kPaintTimer);
        ::RemovePropA(m_window->m_hWnd, kOwnerProperty);
    }
}

void CImportProgress::Start(CWnd* pane, CImportManager* manager)
{
    m_pManager = manager;
    if (m_window && (!m_window->m_hWnd || !::IsWindow(m_window->m_hWnd) || pane != m_pPane)) {
        if (m_window->m_hWnd && !::IsWindow(m_window->m_hWnd))
            m_window->m_hWnd = nullptr;
        if (m_window->m_hWnd)
            ::RemovePropA(m_window->m_hWnd, kOwnerProperty);
        m_window.reset();
        m_bTimer = false;
    }
    m_pPane = pane;
    m_bRunning = true;
    if (!m_window) {
        m_window.reset(new CProgressDlg(TRUE, TRUE));
        if (!m_window->Create(pane)) {
            m_window.reset();
            return;
        }
        m_window->m_bLayoutReady = TRUE;
        // The window's layout for an import is the uploads' one, whose title
        // speaks of an upload: an import says what it does. Stop shows its
        // caption where its picture is missing; the picture says it itself,
        // and a caption beside it would fall outside the button.
        m_window->m_title.SetText(LangString("PROGRESS_IMPORT_TITLE"));
        if (!m_window->m_stop.HasPicture())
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
    if (m_bTimer)
        ::KillTimer(m_window->m_hWnd, kPaintTimer);
    m_bTimer = false;
    m_bPending = false;
    m_lastShown = ::GetTickCount() - kPaintInterval;
    ::SetPropA(m_window->m_hWnd, kOwnerProperty, this);
    m_window->m_status.SetText("");
    Place();
    // Shown whole at once, before the run's first news arrives.
    ::RedrawWindow(m_window->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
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
    if (!m_window || !m_window->m_hWnd)
        return;
    m_pending = text;
    m_bPending = true;
    if (::GetTickCount() - m_lastShown >= kPaintInterval) {
        ShowPending();
    } else if (!m_bTimer) {
        // A timer comes after the mouse and the keyboard: the rest waits
        // for it.
        m_bTimer = ::SetTimer(m_window->m_hWnd, kPaintTimer, kPaintInterval, &CImportProgress::OnPaintTimer) != 0;
        if (!m_bTimer)
            ShowPending();
    }
}

void CImportProgress::ShowPending()
{
    if (m_bTimer && m_window && m_window->m_hWnd)
        ::KillTimer(m_window->m_hWnd, kPaintTimer);
    m_bTimer = false;
    if (!m_bPending || !m_window || !m_window->m_hWnd)
        return;
    m_bPending = false;
    m_window->m_status.SetText(m_pending);
    m_lastShown = ::GetTickCount();
}

void CALLBACK CImportProgress::OnPaintTimer(HWND window, UINT, UINT_PTR, DWORD)
{
    auto* self = static_cast<CImportProgress*>(::GetPropA(window, kOwnerProperty));
    if (self && self->m_window && self->m_window->m_hWnd == window)
        self->ShowPending();
    else
        ::KillTimer(window, kPaintTimer);
}

void CImportProgress::Hide()
{
    if (m_window && m_window->m_hWnd)
        m_window->ShowWindow(SW_HIDE);
}

void CImportProgress::Finish()
{
    m_bRunning = false;
    if (!m_window || !m_window->m_hWnd)
        return;
    // The last text stays in the window for the next run to replace.
    ShowPending();
    m_window->ShowWindow(SW_HIDE);
}
