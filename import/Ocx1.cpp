#include "import/Ocx1.h"

#include <comdef.h>
#include <oleauto.h>
#include <wmp.h>

#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "framework/MessageBox.h"

IMPLEMENT_DYNCREATE(COcx1, CWnd)

// {6BF52A52-394A-11D3-B153-00C04F79FAA6}
const CLSID COcx1::kPlayerClsid = {0x6bf52a52, 0x394a, 0x11d3, {0xb1, 0x53, 0x00, 0xc0, 0x4f, 0x79, 0xfa, 0xa6}};

namespace {
// The player's core interface {D84CCA99-CCE2-11D2-9ECC-0000F8085981}.
const IID kIidPlayerCore = {0xd84cca99, 0xcce2, 0x11d2, {0x9e, 0xcc, 0x00, 0x00, 0xf8, 0x08, 0x59, 0x81}};
// Dispatch ids of the player's URL property and close method.
const DISPID kDispUrl = 1;
const DISPID kDispClose = 3;

bool NotOffered(HRESULT hr)
{
    return hr == E_NOTIMPL || hr == E_NOINTERFACE || hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME;
}

CString Hex(HRESULT hr)
{
    CString text;
    text.Format("0x%08lX", static_cast<unsigned long>(hr));
    return text;
}
}  // namespace

BOOL COcx1::Create(const RECT& rect, CWnd* pParent, UINT nID, REFCLSID clsid)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    if (CreateControl(clsid, "", style, rect, pParent, nID))
        return TRUE;
    // Not hostable: an empty pane in its place, and the player as a plain
    // object; with no player at all the user knows why clips will not play.
    if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                         reinterpret_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))),
                  "", style, rect, pParent, nID))
        return FALSE;
    if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&m_pPlayer))) &&
        m_pPlayer)
        return TRUE;
    // The user hears of it with the first clip, not while the program's
    // screens are being made.
    m_pPlayer = nullptr;
    return TRUE;
}

COcx1::~COcx1()
{
    if (m_pPlayer) {
        Close();
        m_pPlayer->Release();
    }
}

IUnknown* COcx1::Player() const
{
    IUnknown* control = GetControlUnknown();
    return control ? control : m_pPlayer;
}

HRESULT COcx1::Invoke(DISPID id, WORD flags, VARIANT* argument)
{
    IUnknown* control = Player();
    IDispatch* dispatch = nullptr;
    if (!control || FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
        return E_NOINTERFACE;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {argument, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, argument ? 1u : 0u,
                         flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    const HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, nullptr, nullptr, nullptr);
    dispatch->Release();
    return hr;
}

bool COcx1::SetURL(const char* url)
{
    IUnknown* control = Player();
    if (!control || !IsHosted()) {
        // Once: without a player nothing plays; without a place in the
        // window the clip is taken but its pictures cannot be seen.
        if (!m_bToldUnavailable)
            AfxMessageBox(LangString(control ? "IDS_PLAYER_NOTHOSTED" : "IDS_PLAYER_UNAVAILABLE"),
                          MB_OK | MB_ICONINFORMATION);
        m_bToldUnavailable = true;
        if (!control)
            return false;
    }
    const _bstr_t path(url ? url : "");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = path;
    HRESULT hr = Invoke(kDispUrl, DISPATCH_PROPERTYPUT, &value);
    if (NotOffered(hr)) {
        // Some players implement their automation only as the interface's
        // own calls.
        IWMPCore* core = nullptr;
        hr = control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core));
        if (SUCCEEDED(hr) && core) {
            hr = core->put_URL(path);
            core->Release();
        }
    }
    if (SUCCEEDED(hr))
        return true;
    CString text;
    text.Format(LangString("IDS_PLAYER_CANNOTPLAY"), url ? url : "", static_cast<const char*>(Hex(hr)));
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    return false;
}

CString COcx1::GetURL() const
{
    IUnknown* control = Player();
    IWMPCore* core = nullptr;
    if (!control || FAILED(control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core))) || !core)
        return CString();
    BSTR url = nullptr;
    CString text;
    if (SUCCEEDED(core->get_URL(&url)))
        text = BstrToAnsi(url);
    SysFreeString(url);
    core->Release();
    return text;
}

bool COcx1::Close()
{
    IUnknown* control = Player();
    if (!control)
        return false;
    HRESULT hr = Invoke(kDispClose, DISPATCH_METHOD, nullptr);
    if (NotOffered(hr)) {
        IWMPCore* core = nullptr;
        hr = control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core));
        if (SUCCEEDED(hr) && core) {
            hr = core->close();
            // A player without close lets go of its clip when given none.
            if (NotOffered(hr))
                hr = core->put_URL(_bstr_t(""));
            core->Release();
        }
    }
    return SUCCEEDED(hr);
}
