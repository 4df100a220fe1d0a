// CBrowserControlSite: the site of every WebBrowser control of the program.
//
// Adds two interfaces to the framework's control site: IDocHostUIHandler,
// through which the program shapes the browser (no 3-D border, no context
// menu, no reload, open, print or new-window keys, the page callback as the
// pages' external object), and IOleCommandTarget, which accepts and
// ignores every command. Both forward their IUnknown to the site.
#pragma once

#include <windows.h>
#include <docobj.h>
#include <mshtmhst.h>

#include "framework/OleControlSite.h"

class CBrowserControlSite : public COleControlSite {
public:
    // pExternal is what page scripts reach as window.external (may be
    // null); the caller keeps it alive as long as the site.
    CBrowserControlSite(COleControlContainer* pCtrlCont, IDispatch* pExternal);

    // The key filter of the pages: true when the key is swallowed.
    static bool IsBlockedKey(const MSG& msg, bool ctrlDown);
    // The window that takes Escape from the pages while it is shown (the
    // full-screen show); null for none. It gets Escape as IDCANCEL.
    static void SetEscapeReceiver(HWND window);
    static HWND GetEscapeReceiver();

protected:
    void* GetInterface(REFIID riid) override;
    // The answer of IDocHostUIHandler::TranslateAccelerator: S_OK swallows
    // the key, S_FALSE lets the browser and the page have it. The program's
    // pages: Escape to the full-screen show, the blocked keys swallowed.
    virtual HRESULT TranslateKey(const MSG& msg);

private:
    class XDocHostUIHandler : public IDocHostUIHandler {
    public:
        explicit XDocHostUIHandler(CBrowserControlSite* pSite) : m_pSite(pSite) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override;
        HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* pInfo) override;
        HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                         IOleInPlaceUIWindow*) override;
        HRESULT STDMETHODCALLTYPE HideUI() override;
        HRESULT STDMETHODCALLTYPE UpdateUI() override;
        HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override;
        HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override;
        HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override;
        HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override;
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpMsg, const GUID*, DWORD) override;
        HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR*, DWORD) override;
        HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget**) override;
        HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** ppDispatch) override;
        HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR*) override;
        HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject**) override;

    private:
        CBrowserControlSite* m_pSite;
    };

    class XOleCommandTarget : public IOleCommandTarget {
    public:
        explicit XOleCommandTarget(CBrowserControlSite* pSite) : m_pSite(pSite) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) override;
        HRESULT STDMETHODCALLTYPE Exec(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) override;

    private:
        CBrowserControlSite* m_pSite;
    };

    XDocHostUIHandler m_xDocHostUIHandler;
    XOleCommandTarget m_xOleCommandTarget;
    IDispatch* m_pExternal;
};
