#include "saver/SaverShowDlg.h"

#include "resources/VLSaverResource.h"
#include "web/page/HtmlEngineProbe.h"
#include "web/page/PageShowWnd.h"

CSaverShowDlg::CSaverShowDlg(IDispatch* external, CWnd* saver)
    : CDialog(IDD_SAVER_SHOW, saver), m_pExternal(external), m_pSaver(saver)
{
}

CSaverShowDlg::~CSaverShowDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
    SetCurrentPage(nullptr);
    delete m_pPageDoc;
    delete m_pShow;
}

BOOL CSaverShowDlg::Create()
{
    return CDialog::Create(IDD_SAVER_SHOW, m_pSaver);
}

BOOL CSaverShowDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::ShowCursor(FALSE);
    m_bCursorHidden = true;
    m_pPageDoc = new CWebPageDoc(nullptr, 1, 0);
    SetCurrentPage(m_pPageDoc);
    // The whole saver window, which covers every monitor.
    CRect client;
    m_pSaver->GetClientRect(&client);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, client.Width(), client.Height(), SWP_SHOWWINDOW);
    GetClientRect(&client);
    // Where no engine renders, the browser would keep the screen black until
    // the wait below gives up on it: the saver's own show starts at once.
    if (!HtmlEngineRenders() || !m_wndBrowser.Create(this, client, IDC_SAVER_BROWSER)) {
        StartNativeShow();
        return FALSE;
    }
    // Out of sight until its page is there: black while waiting.
    m_wndBrowser.ShowWindow(SW_HIDE);
    m_wndBrowser.SetSilent(true);
    m_wndBrowser.SetRegisterAsDropTarget(false);
    const bool events = m_wndBrowser.AdviseDocumentComplete([this](IDispatch*, VARIANT*) { OnDocumentComplete(); });
    SetBrowserWindow(&m_wndBrowser);
    m_wndBrowser.MoveWindow(0, 0, client.Width(), client.Height());
    if (!events || !NavigateToBlank(&m_wndBrowser)) {
        StartNativeShow();
        return FALSE;
    }
    // A browser that never completes a document has no engine behind it.
    SetTimer(kEngineTimer, kEngineWaitMs, nullptr);
    return FALSE;
}

void CSaverShowDlg::OnDocumentComplete()
{
    CString page;
    page.Format("SR%s", ".vlh");
    LoadWebPage(m_pPageDoc, &m_wndBrowser, page);
    if (m_pPageDoc->IsLoaded() && !m_pShow) {
        KillTimer(kEngineTimer);
        m_wndBrowser.ShowWindow(SW_SHOW);
        m_wndBrowser.SetFocus();
    }
}

void CSaverShowDlg::StartNativeShow()
{
    if (m_pShow)
        return;
    KillTimer(kEngineTimer);
    if (m_wndBrowser.GetSafeHwnd()) {
        m_wndBrowser.Unadvise();
        m_wndBrowser.DestroyWindow();
    }
    SetBrowserWindow(nullptr);
    CRect client;
    GetClientRect(&client);
    m_pShow = new CPageShowWnd(m_pExternal, "SR");
    m_pShow->SetInputReceiver(m_pSaver->GetSafeHwnd());
    if (m_pShow->Create(this, client, IDC_SAVER_SHOW))
        m_pShow->SetFocus();
}

LRESULT CSaverShowDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // Until a show covers it, the user's input reaches the dialog: it
        // ends the show as anywhere else.
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::MapWindowPoints(m_hWnd, m_pSaver->GetSafeHwnd(), &point, 1);
        return m_pSaver->SendMessage(message, wParam, MAKELPARAM(point.x, point.y));
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return m_pSaver->SendMessage(message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kEngineTimer) {
            KillTimer(kEngineTimer);
            if (!m_pPageDoc || !m_pPageDoc->IsLoaded())
                StartNativeShow();
            return 0;
        }
        break;
    case WM_ERASEBKGND: {
        CRect client;
        GetClientRect(&client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        return TRUE;
    }
    case WM_PAINT: {
        // Only the dialog's own update region: validating the whole window
        // would also take the pending paint of the show inside it, which
        // then stayed black until its next picture.
        PAINTSTRUCT paint;
        ::BeginPaint(m_hWnd, &paint);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_SIZE:
        if (m_pShow && m_pShow->GetSafeHwnd())
            m_pShow->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        else if (m_wndBrowser.GetSafeHwnd())
            m_wndBrowser.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_DESTROY:
        KillTimer(kEngineTimer);
        m_wndBrowser.Unadvise();
        if (m_bCursorHidden) {
            ::ShowCursor(TRUE);
            m_bCursorHidden = false;
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
