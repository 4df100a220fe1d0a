/*
 * Creates dialogs from resource templates and runs them modally or modelessly. Both ways go
 * through CreateFromTemplate, during which AfxDlgProc calls OnInitDialog, so the controls are
 * filled before creation returns. For a modal dialog, EndDialog only records the result and sets
 * m_bModalEnded; RunModalLoop then stops, and DoModal restores the owner and destroys the window.
 * The modal flags must therefore be set before the window is created.
 */
#include "framework/Dialog.h"

#include "framework/WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CDialog))) {
            // An exception must not travel through the system code that called this procedure, so
            // it is handled here.
            try {
                RECT before = {};
                ::GetWindowRect(hWnd, &before);
                const BOOL result = static_cast<CDialog*>(pWnd)->OnInitDialog();
                // A dialog of its own (not a pane) that OnInitDialog left
                // where the template put it opens over its owner, as
                // dialogs do, rather than in the screen's corner.
                RECT after = {};
                if (::IsWindow(hWnd) && !(pWnd->GetStyle() & (WS_CHILD | WS_VISIBLE)) &&
                    !(pWnd->GetStyle() & DS_ABSALIGN) && ::GetWindowRect(hWnd, &after) &&
                    ::EqualRect(&before, &after))
                    pWnd->CenterWindow();
                // TRUE lets the system set the initial focus; FALSE keeps the focus OnInitDialog
                // chose.
                return result;
            } catch (...) {
                AfxProcessWndProcException(hWnd, message);
                return FALSE;
            }
        }
    }
    return FALSE;
}

BOOL CDialog::CreateFromTemplate(LPCSTR lpszTemplateName, HWND hWndParent)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, lpszTemplateName, reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL hTemplate = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    const DLGTEMPLATE* pTemplate = hTemplate ? static_cast<const DLGTEMPLATE*>(::LockResource(hTemplate)) : nullptr;
    if (!pTemplate)
        return FALSE;
    // The hook stays in place only around the creation call, so that no other window is taken for
    // this object's.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, pTemplate, hWndParent, &AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    if (!hWnd)
        return FALSE;
    // Success also requires that this object was attached to the new window.
    return m_hWnd == hWnd;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    if (m_hWnd)
        return FALSE;
    // Only the pointer is kept, so a template name given as text must stay valid as long as it may
    // be used again.
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    m_pParentWnd = pParentWnd;
    HWND hParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    if (!hParent) {
        CWnd* pMain = AfxGetMainWnd();
        hParent = pMain ? pMain->m_hWnd : nullptr;
    }
    return CreateFromTemplate(lpszTemplateName, hParent);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd || !m_lpszTemplateName)
        return -1;

    HWND hOwner = nullptr;
    GetSafeOwner(m_pParentWnd, &hOwner);
    bool ownerDisabled = false;
    // Only an owner that was enabled is disabled and later enabled again; one already disabled,
    // for example by another modal dialog, stays so.
    if (hOwner && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        ownerDisabled = true;
    }

    // OnInitDialog may call EndDialog during creation, so resetting these any later would wipe out
    // its result. The -1 stands if creation fails.
    m_bModalEnded = false;
    m_bModalRunning = true;
    m_nModalResult = -1;
    if (CreateFromTemplate(m_lpszTemplateName, hOwner)) {
        // OnInitDialog may already have ended the dialog.
        if (!m_bModalEnded) {
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            RunModalLoop();
        }
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_bModalRunning = false;
    // Enable the owner before the dialog goes so activation returns to it.
    if (ownerDisabled)
        ::EnableWindow(hOwner, TRUE);
    if (hOwner && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hOwner);
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult;
}

int CDialog::RunModalLoop()
{
    CWinThread* pThread = AfxGetThread();
    MSG msg;
    while (!m_bModalEnded) {
        // Zero means WM_QUIT was taken from the queue, which is why it has to be posted again.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // The program is quitting: leave the dialog and let the outer
            // loop see WM_QUIT too.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            // GetMessage also delivers sent messages, so EndDialog may have run inside it; its
            // result is kept.
            if (!m_bModalEnded) {
                m_bModalEnded = true;
                m_nModalResult = -1;
            }
            break;
        }
        BOOL handled = pThread ? pThread->PreTranslateMessage(&msg) : PreTranslateMessage(&msg);
        if (!handled) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    if (m_bModalRunning) {
        m_nModalResult = nResult;
        // The window is not destroyed here, because the caller may be one of its own message
        // handlers.
        m_bModalEnded = true;
        // Wake the loop in case no other message is coming.
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, nResult);
    }
}

BOOL CDialog::OnInitDialog()
{
    // An override that does not call this version must load the controls itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open for the user to correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Only keyboard messages for the dialog or its children are offered. IsDialogMessage
    // dispatches what it handles, so a TRUE result must keep the loop from dispatching the message
    // again.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}
