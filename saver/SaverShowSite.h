// CSaverShowSite: the site of the show's WebBrowser control. It is the
// program's browser site (no border, no context menu, the show's callback
// as window.external) with the screen saver's own key handling: no key is
// kept from the page, whose script ends the show on a key, and every key
// the browser offers the host ends the show as well, through the saver's
// one way out.
#pragma once

#include <functional>

#include "web/page/BrowserControlSite.h"

class CSaverShowSite : public CBrowserControlSite {
public:
    // endShow: what a key does (the application ends the show).
    CSaverShowSite(COleControlContainer* pCtrlCont, IDispatch* pExternal, std::function<void()> endShow);

    // Whether the message is one of the user's keys (a key going down).
    static bool IsUserKey(const MSG& msg);

protected:
    HRESULT TranslateKey(const MSG& msg) override;

private:
    std::function<void()> m_endShow;
};
