#include "framework/PropertySheet.h"

#include "framework/WinApp.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---------------------------------------------------------------- page

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = MAKEINTRESOURCEA(nIDTemplate);
    m_psp.pfnDlgProc = &AfxPropPageDlgProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (nIDCaption != 0 && m_strCaption.LoadString(nIDCaption)) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption;
    }
}

INT_PTR CALLBACK AfxPropPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    // The sheet makes the page's window itself and hands the page's sheet
    // entry to WM_INITDIALOG; the page object rides in its lParam.
    const PROPSHEETPAGEA* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    CPropertyPage* pPage = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
    if (!pPage || pPage->m_hWnd || !pPage->SubclassWindow(hWnd))
        return FALSE;
    return pPage->OnInitDialog();
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    HWND hSheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (hSheet)
        ::SendMessageA(hSheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnSetActive()
{
    // The first time OnInitDialog has just filled the controls.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

void CPropertyPage::SetSheetResult(int nResult)
{
    CWnd* pSheet = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    if (pSheet && pSheet->IsKindOf(RUNTIME_CLASS(CPropertySheet)))
        static_cast<CPropertySheet*>(pSheet)->NoteEnd(nResult);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* pHdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!pHdr || pHdr->hwndFrom != ::GetParent(m_hWnd))
        return CDialog::OnNotify(wParam, lParam, pResult);
    LRESULT result = 0;
    switch (pHdr->code) {
    case PSN_SETACTIVE:
        result = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        result = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_APPLY: {
        const bool applied = OnApply() != FALSE;
        result = applied ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        // OK pressed (by a click or PSM_PRESSBUTTON): should the sheet close
        // now, DoModal returns IDOK.
        if (applied && reinterpret_cast<const PSHNOTIFY*>(pHdr)->lParam)
            SetSheetResult(IDOK);
        break;
    }
    case PSN_RESET:
        OnReset();
        SetSheetResult(IDCANCEL);
        break;
    case PSN_QUERYCANCEL:
        result = OnQueryCancel() ? FALSE : TRUE;
        break;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // A dialog answers notifications through DWLP_MSGRESULT; the sheet may
    // read either that or the returned value.
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    *pResult = result;
    return TRUE;
}

// ---------------------------------------------------------------- sheet

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CPropertySheet::HandleInitDialog)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_strCaption.LoadString(nIDCaption);
    CommonConstruct(pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_strCaption = pszCaption ? pszCaption : "";
    CommonConstruct(pParentWnd, iSelectPage);
}

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage)
{
    m_pParentWnd = pParentWnd;
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_DEFAULT;
    m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    m_pages.push_back(pPage);
    if (m_hWnd) {
        pPage->m_psp.hInstance = AfxGetResourceHandle();
        if (HPROPSHEETPAGE h = ::CreatePropertySheetPageA(&pPage->m_psp))
            SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(h));
    }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    HWND hPage = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
    for (int i = 0; i < GetPageCount(); ++i) {
        if (hPage && m_pages[static_cast<size_t>(i)]->m_hWnd == hPage)
            return i;
    }
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

CTabCtrl* CPropertySheet::GetTabControl() const
{
    HWND hTab = m_hWnd ? reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL)) : nullptr;
    if (!hTab)
        return nullptr;
    m_tab.AttachTemporary(hTab);
    return &m_tab;
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM)
{
    // The system builds the tabs and the first page first.
    LRESULT result = Default();
    OnInitDialog();
    return result;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    BOOL handled = CWnd::OnCommand(wParam, lParam);
    // OK or Cancel closed the sheet (a failed validation keeps it open).
    if ((nID == IDOK || nID == IDCANCEL) && m_hWnd && !SendMessage(PSM_GETCURRENTPAGEHWND))
        NoteEnd(static_cast<int>(nID));
    return handled;
}

void CPropertySheet::NoteEnd(int nResult)
{
    m_nLastButton = nResult;
    // DoModal looks for the end after each message it takes from the
    // queue. An end that came any other way (a press sent from another
    // thread, handled while the loop waits) leaves nothing in the queue,
    // and the sheet would stay on the screen until the next input.
    if (m_hWnd)
        PostMessage(WM_NULL);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return static_cast<BOOL>(SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
    return FALSE;
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd || m_pages.empty())
        return -1;

    HWND hOwner = nullptr;
    GetSafeOwner(m_pParentWnd, &hOwner);

    std::vector<HPROPSHEETPAGE> handles;
    for (CPropertyPage* pPage : m_pages) {
        pPage->m_psp.hInstance = AfxGetResourceHandle();
        pPage->m_bFirstSetActive = true;
        HPROPSHEETPAGE h = ::CreatePropertySheetPageA(&pPage->m_psp);
        if (!h) {
            for (HPROPSHEETPAGE made : handles)
                ::DestroyPropertySheetPage(made);
            return -1;
        }
        handles.push_back(h);
    }
    // The sheet runs modeless under this object's own modal loop, so the
    // program's message filters keep working while it is open.
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPSHEETPAGE) | PSH_MODELESS;
    m_psh.hwndParent = hOwner;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = static_cast<UINT>(handles.size());
    m_psh.phpage = handles.data();
    if (m_psh.nStartPage >= m_psh.nPages)
        m_psh.nStartPage = 0;

    bool ownerDisabled = false;
    if (hOwner && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        ownerDisabled = true;
    }
    m_nLastButton = IDCANCEL;
    AfxHookWindowCreate(this);
    ::PropertySheetA(&m_psh);
    AfxUnhookWindowCreate();

    INT_PTR result = -1;
    if (m_hWnd) {
        result = IDCANCEL;
        CWinThread* pThread = AfxGetThread();
        MSG msg;
        while (m_hWnd && SendMessage(PSM_GETCURRENTPAGEHWND)) {
            if (!::GetMessageA(&msg, nullptr, 0, 0)) {
                // The program is quitting: close, and let the outer loop see it.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                m_nLastButton = -1;
                break;
            }
            BOOL handled = pThread ? pThread->PreTranslateMessage(&msg) : PreTranslateMessage(&msg);
            if (!handled) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        result = m_nLastButton;
    }
    if (ownerDisabled)
        ::EnableWindow(hOwner, TRUE);
    if (hOwner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hOwner);
    if (m_hWnd)
        DestroyWindow();
    return result;
}
