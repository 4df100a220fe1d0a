#include "saver/SaverShowSite.h"

CSaverShowSite::CSaverShowSite(COleControlContainer* pCtrlCont, IDispatch* pExternal, std::function<void()> endShow)
    : CBrowserControlSite(pCtrlCont, pExternal), m_endShow(std::move(endShow))
{
}

bool CSaverShowSite::IsUserKey(const MSG& msg)
{
    // The release of the key that woke the system, or a character made of
    // a key already counted, is no new sign of the user.
    return msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
}

HRESULT CSaverShowSite::TranslateKey(const MSG& msg)
{
    if (IsUserKey(msg) && m_endShow)
        m_endShow();
    // The page has every key too (Escape, F5 and the Ctrl keys the
    // program's other pages never get): its script sends "Close".
    return S_FALSE;
}
