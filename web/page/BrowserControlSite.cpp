/*
 * Hosts the web browser control and limits what its user can do with a page. The control reaches
 * two embedded objects through GetInterface, and these hand interface queries and reference
 * counting back to the site. Key presses arrive in TranslateAccelerator and go on to TranslateKey,
 * which passes Escape to a registered window or lets IsBlockedKey decide. That window is a single
 * handle shared by all sites, so a later registration replaces the earlier one.
 */
#include "web/page/BrowserControlSite.h"

CBrowserControlSite::CBrowserControlSite(COleControlContainer* pCtrlCont, IDispatch* pExternal)
    : COleControlSite(pCtrlCont), m_xDocHostUIHandler(this), m_xOleCommandTarget(this), m_pExternal(pExternal)
{
}

void* CBrowserControlSite::GetInterface(REFIID riid)
{
    if (riid == IID_IDocHostUIHandler)
        return static_cast<IDocHostUIHandler*>(&m_xDocHostUIHandler);
    if (riid == IID_IOleCommandTarget)
        return static_cast<IOleCommandTarget*>(&m_xOleCommandTarget);
    return COleControlSite::GetInterface(riid);
}

namespace {
// Not owned here; null means that no window wants Escape.
HWND g_escapeReceiver = nullptr;
}

void CBrowserControlSite::SetEscapeReceiver(HWND window)
{
    g_escapeReceiver = window;
}

HWND CBrowserControlSite::GetEscapeReceiver()
{
    return g_escapeReceiver;
}

// Only WM_KEYDOWN is judged. Letter keys arrive as virtual key codes equal to the capital letter,
// with or without Shift: Ctrl+N is blocked, a plain n is typed.
bool CBrowserControlSite::IsBlockedKey(const MSG& msg, bool ctrlDown)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    switch (msg.wParam) {
    case VK_ESCAPE:
        // The page never sees Escape; the full-screen show gets it while
        // it is shown (TranslateAccelerator).
        return true;
    case VK_F5:
        // The pages are written from memory: a reload would empty them.
        return true;
    case 'O':
    case 'P':
    case 'N':
        return ctrlDown;
    default:
        return false;
    }
}

// S_OK tells the control that the key is dealt with, S_FALSE lets the control act on it. Escape is
// posted, not sent, so this call does not wait for the receiver to handle the cancel. With no
// visible receiver, Escape falls through to IsBlockedKey and is still swallowed.
HRESULT CBrowserControlSite::TranslateKey(const MSG& msg)
{
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && g_escapeReceiver &&
        ::IsWindowVisible(g_escapeReceiver)) {
        ::PostMessageA(g_escapeReceiver, WM_COMMAND, IDCANCEL, 0);
        return S_OK;
    }
    // GetKeyState sets the top bit while the key is down, which makes its result negative.
    return IsBlockedKey(msg, GetKeyState(VK_CONTROL) < 0) ? S_OK : S_FALSE;
}

// IDocHostUIHandler
HRESULT CBrowserControlSite::XDocHostUIHandler::QueryInterface(REFIID riid, void** ppv)
{
    return m_pSite->ExternalQueryInterface(riid, ppv);
}
ULONG CBrowserControlSite::XDocHostUIHandler::AddRef() { return m_pSite->ExternalAddRef(); }
ULONG CBrowserControlSite::XDocHostUIHandler::Release() { return m_pSite->ExternalRelease(); }

HRESULT CBrowserControlSite::XDocHostUIHandler::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*)
{
    // S_OK tells the control that the host has dealt with the menu, so its own does not appear.
    return S_OK;  // shown: nothing
}

HRESULT CBrowserControlSite::XDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    pInfo->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
    pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT CBrowserControlSite::XDocHostUIHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                                       IOleInPlaceFrame*, IOleInPlaceUIWindow*)
{
    return S_OK;
}
HRESULT CBrowserControlSite::XDocHostUIHandler::HideUI() { return S_OK; }
HRESULT CBrowserControlSite::XDocHostUIHandler::UpdateUI() { return S_OK; }
HRESULT CBrowserControlSite::XDocHostUIHandler::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT CBrowserControlSite::XDocHostUIHandler::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT CBrowserControlSite::XDocHostUIHandler::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT CBrowserControlSite::XDocHostUIHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }

HRESULT CBrowserControlSite::XDocHostUIHandler::TranslateAccelerator(LPMSG lpMsg, const GUID*, DWORD)
{
    return lpMsg ? m_pSite->TranslateKey(*lpMsg) : S_FALSE;
}

HRESULT CBrowserControlSite::XDocHostUIHandler::GetOptionKeyPath(LPOLESTR* pchKey, DWORD)
{
    // Cleared so that a caller who overlooks the error finds no stray pointer; the other
    // unimplemented methods with an out pointer do the same.
    if (pchKey)
        *pchKey = nullptr;
    return E_NOTIMPL;
}
HRESULT CBrowserControlSite::XDocHostUIHandler::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget)
{
    if (ppDropTarget)
        *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

HRESULT CBrowserControlSite::XDocHostUIHandler::GetExternal(IDispatch** ppDispatch)
{
    if (!ppDispatch)
        return E_POINTER;
    *ppDispatch = m_pSite->m_pExternal;
    // Without an external object the out pointer stays null. Otherwise the caller receives a
    // reference of its own, which it must release.
    if (!*ppDispatch)
        return E_NOTIMPL;
    (*ppDispatch)->AddRef();
    return S_OK;
}

HRESULT CBrowserControlSite::XDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut)
{
    if (ppchURLOut)
        *ppchURLOut = nullptr;
    return E_NOTIMPL;
}
HRESULT CBrowserControlSite::XDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject** ppDORet)
{
    if (ppDORet)
        *ppDORet = nullptr;
    return E_NOTIMPL;
}

// IOleCommandTarget
HRESULT CBrowserControlSite::XOleCommandTarget::QueryInterface(REFIID riid, void** ppv)
{
    return m_pSite->ExternalQueryInterface(riid, ppv);
}
ULONG CBrowserControlSite::XOleCommandTarget::AddRef() { return m_pSite->ExternalAddRef(); }
ULONG CBrowserControlSite::XOleCommandTarget::Release() { return m_pSite->ExternalRelease(); }
HRESULT CBrowserControlSite::XOleCommandTarget::QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) { return S_OK; }
// Commands that reach the site are answered as done and have no effect.
HRESULT CBrowserControlSite::XOleCommandTarget::Exec(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) { return S_OK; }
