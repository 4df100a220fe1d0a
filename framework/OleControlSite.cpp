/*
 * Hosts one ActiveX control: CreateControl makes the COM object, gives it this site, activates it
 * in place and attaches its window to a CWnd, and DestroyControl undoes this. While DoVerb runs,
 * the control calls back into the site for its parent window, frame and rectangles, so the
 * container and position must be known before activation. OnInPlaceActivate and
 * OnInPlaceDeactivate record the control's state in members that DestroyControl later relies on.
 */
#include "framework/OleControlSite.h"

#include "framework/OleControlContainer.h"
#include "framework/Wnd.h"

COleControlSite::COleControlSite(COleControlContainer* pCtrlCont) : m_pCtrlCont(pCtrlCont) {}

// The call resolves to this class's DestroyControl even for a derived site, whose own part is
// already gone. After an earlier DestroyControl it finds nothing left to do.
COleControlSite::~COleControlSite() { DestroyControl(); }

ULONG COleControlSite::ExternalAddRef() { return ++m_dwRef; }

// Reaching zero deletes nothing, and a surplus release stays at 0 instead of wrapping round.
ULONG COleControlSite::ExternalRelease() { return m_dwRef ? --m_dwRef : 0; }

HRESULT COleControlSite::ExternalQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = GetInterface(riid);
    if (!*ppv)
        return E_NOINTERFACE;
    ExternalAddRef();
    return S_OK;
}

void* COleControlSite::GetInterface(REFIID riid)
{
    // Four bases each bring their own IUnknown, so a request for it is answered through
    // IOleClientSite every time: COM compares IUnknown pointers to decide whether two interfaces
    // belong to one object. The casts matter because the void pointer must already point at the
    // base whose methods the caller will use.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        return static_cast<IOleClientSite*>(this);
    if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
        return static_cast<IOleInPlaceSite*>(this);
    if (riid == IID_IOleControlSite)
        return static_cast<IOleControlSite*>(this);
    if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
        return static_cast<IOleInPlaceFrame*>(this);
    return nullptr;
}

HRESULT COleControlSite::QueryInterface(REFIID riid, void** ppv) { return ExternalQueryInterface(riid, ppv); }
ULONG COleControlSite::AddRef() { return ExternalAddRef(); }
ULONG COleControlSite::Release() { return ExternalRelease(); }

HRESULT COleControlSite::CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle,
                                       const RECT& rect, UINT nID)
{
    // A site holds one control at a time; a second call is refused until DestroyControl has run.
    if (m_pObject || !m_pCtrlCont || !m_pCtrlCont->GetWnd())
        return E_UNEXPECTED;
    m_pWndCtrl = pWndCtrl;
    m_nID = nID;
    // GetWindowContext hands this rectangle to the control during DoVerb, so it has to be stored
    // before activation.
    m_rect = rect;

    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&m_pObject));
    if (FAILED(hr)) {
        m_pObject = nullptr;
        return hr;
    }
    // Starts at 0, so a control that reports no flags gets the ordinary order: InitNew first, then
    // the client site.
    DWORD misc = 0;
    m_pObject->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // A control with this flag needs its site during initialisation, for example to read ambient
    // properties, so it gets the site before InitNew.
    if (misc & OLEMISC_SETCLIENTSITEFIRST)
        m_pObject->SetClientSite(this);
    IPersistStreamInit* pInit = nullptr;
    // Supporting this interface is optional; a control without it simply skips InitNew.
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&pInit)))) {
        pInit->InitNew();
        pInit->Release();
    }
    if (!(misc & OLEMISC_SETCLIENTSITEFIRST))
        m_pObject->SetClientSite(this);

    HWND hWndParent = m_pCtrlCont->GetWnd()->GetSafeHwnd();
    hr = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, hWndParent, &m_rect);
    if (SUCCEEDED(hr) && (dwStyle & WS_VISIBLE))
        hr = m_pObject->DoVerb(OLEIVERB_SHOW, nullptr, this, 0, hWndParent, &m_rect);
    // OnInPlaceActivate has usually fetched this pointer while DoVerb ran. Querying again would
    // overwrite it and leak the first reference.
    if (SUCCEEDED(hr) && !m_pInPlaceObject)
        hr = m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    if (SUCCEEDED(hr)) {
        m_hWnd = nullptr;
        hr = m_pInPlaceObject->GetWindow(&m_hWnd);
        if (SUCCEEDED(hr) && !m_hWnd)
            hr = E_FAIL;  // a windowless control has nothing to attach
    }
    if (FAILED(hr)) {
        DestroyControl();
        return hr;
    }

    // The control's window takes the caller's id, so that notifications and
    // lookups by id find it as they find any child.
    ::SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID));
    if (lpszWindowName && *lpszWindowName)
        ::SetWindowTextA(m_hWnd, lpszWindowName);
    if (pWndCtrl) {
        if (!pWndCtrl->SubclassWindow(m_hWnd)) {
            DestroyControl();
            return E_FAIL;
        }
        // Set only once the subclassing has worked; DestroyControl clears this back pointer again.
        pWndCtrl->m_pCtrlSite = this;
    }
    return S_OK;
}

// Can be called repeatedly, because each step clears the member it has dealt with. After a failed
// creation it runs from CreateControl, from the container and again from the destructor.
void COleControlSite::DestroyControl()
{
    if (m_pWndCtrl) {
        // The window may have been tied to another site since, and that link must stay.
        if (m_pWndCtrl->m_pCtrlSite == this)
            m_pWndCtrl->m_pCtrlSite = nullptr;
        m_pWndCtrl = nullptr;
    }
    if (m_pInPlaceObject) {
        // The flag follows the control's own callbacks, so a control that has already left the
        // in-place state is not deactivated again.
        if (m_bInPlaceActive)
            m_pInPlaceObject->InPlaceDeactivate();
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    if (m_pObject) {
        // The control is closed while it still has its site, which it may call during Close.
        // Removing the site afterwards makes the control drop its references to it before the last
        // Release.
        m_pObject->Close(OLECLOSE_NOSAVE);
        m_pObject->SetClientSite(nullptr);
        m_pObject->Release();
        m_pObject = nullptr;
    }
    // A control that left its window behind still must not outlive the site.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // A window attached to a CWnd is destroyed through that object; a bare handle goes
        // straight to the system.
        if (CWnd* pWnd = CWnd::FromHandlePermanent(m_hWnd))
            pWnd->DestroyWindow();
        else
            ::DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
    m_bInPlaceActive = false;
}

// IOleClientSite
HRESULT COleControlSite::SaveObject() { return S_OK; }
HRESULT COleControlSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    // The out pointer is cleared even though the call fails, so the caller is not left with an
    // uninitialised interface pointer.
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}
HRESULT COleControlSite::GetContainer(IOleContainer** ppContainer)
{
    if (ppContainer)
        *ppContainer = nullptr;
    return E_NOINTERFACE;
}
HRESULT COleControlSite::ShowObject() { return S_OK; }
HRESULT COleControlSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT COleControlSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// IOleWindow
HRESULT COleControlSite::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = m_pCtrlCont && m_pCtrlCont->GetWnd() ? m_pCtrlCont->GetWnd()->GetSafeHwnd() : nullptr;
    // Without a container window the caller gets a null handle together with E_FAIL.
    return *phwnd ? S_OK : E_FAIL;
}
HRESULT COleControlSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// IOleInPlaceSite
HRESULT COleControlSite::CanInPlaceActivate() { return S_OK; }
HRESULT COleControlSite::OnInPlaceActivate()
{
    m_bInPlaceActive = true;
    // Runs inside DoVerb, before CreateControl makes its own check. The reference taken here is
    // the one DestroyControl releases.
    if (!m_pInPlaceObject && m_pObject)
        m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    return S_OK;
}
HRESULT COleControlSite::OnUIActivate() { return S_OK; }
HRESULT COleControlSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                          LPRECT lprcPosRect, LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    // The four outputs are required, while lpFrameInfo may be null and is then skipped.
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect)
        return E_POINTER;
    *ppFrame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer handed out carries a reference that the control has to release.
    ExternalAddRef();
    *ppDoc = nullptr;
    *lprcPosRect = m_rect;
    *lprcClipRect = m_rect;
    if (lpFrameInfo) {
        HWND hWnd = nullptr;
        GetWindow(&hWnd);
        lpFrameInfo->fMDIApp = FALSE;
        // The frame is the top-level window above the container, or the container window itself
        // when that is top-level.
        lpFrameInfo->hwndFrame = hWnd ? ::GetAncestor(hWnd, GA_ROOT) : nullptr;
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}
HRESULT COleControlSite::Scroll(SIZE) { return S_FALSE; }
HRESULT COleControlSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT COleControlSite::OnInPlaceDeactivate()
{
    m_bInPlaceActive = false;
    return S_OK;
}
HRESULT COleControlSite::DiscardUndoState() { return S_OK; }
HRESULT COleControlSite::DeactivateAndUndo()
{
    // Only the UI-active state ends here; no undo is performed, and the control stays active in
    // place.
    return m_pInPlaceObject ? m_pInPlaceObject->UIDeactivate() : E_UNEXPECTED;
}
HRESULT COleControlSite::OnPosRectChange(LPCRECT lprcPosRect)
{
    if (!lprcPosRect)
        return E_POINTER;
    // Stored first, so that a later GetWindowContext reports the new place. The same rectangle
    // serves as position and clip: a control asking for (10, 10)-(110, 60) gets exactly that area,
    // with no further clipping by the site.
    m_rect = *lprcPosRect;
    return m_pInPlaceObject ? m_pInPlaceObject->SetObjectRects(&m_rect, &m_rect) : S_OK;
}

// IOleControlSite
HRESULT COleControlSite::OnControlInfoChanged() { return S_OK; }
HRESULT COleControlSite::LockInPlaceActive(BOOL) { return S_OK; }
HRESULT COleControlSite::GetExtendedControl(IDispatch** ppDisp)
{
    if (ppDisp)
        *ppDisp = nullptr;
    return E_NOTIMPL;
}
HRESULT COleControlSite::TransformCoords(POINTL*, POINTF*, DWORD) { return E_NOTIMPL; }
// S_FALSE tells the control that the site did not use the key, so the control goes on handling it.
HRESULT COleControlSite::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }
HRESULT COleControlSite::OnFocus(BOOL) { return S_OK; }
HRESULT COleControlSite::ShowPropertyFrame() { return E_NOTIMPL; }

// IOleInPlaceUIWindow and IOleInPlaceFrame: the control gets no tool space
// and no menus of the frame.
HRESULT COleControlSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT COleControlSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
// Accepted without reserving anything, so the container window's layout does not change.
HRESULT COleControlSite::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
HRESULT COleControlSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT COleControlSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
HRESULT COleControlSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT COleControlSite::RemoveMenus(HMENU) { return S_OK; }
HRESULT COleControlSite::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT COleControlSite::EnableModeless(BOOL) { return S_OK; }
// No key is taken here, in line with the empty accelerator table that GetWindowContext reports.
HRESULT COleControlSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
