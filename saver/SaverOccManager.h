// CSaverOccManager: the screen saver's control-site manager. The show's
// WebBrowser control gets the saver's own site (CSaverShowSite), which
// hands the show's callback to the page and ends the show on a key.
#pragma once

#include <functional>

#include "framework/Afx.h"

class CSaverOccManager : public COccManager {
public:
    // pExternal: the show's callback (kept alive by the caller as long as
    // the manager); endShow: what a key in the page does.
    CSaverOccManager(IDispatch* pExternal, std::function<void()> endShow)
        : m_pExternal(pExternal), m_endShow(std::move(endShow))
    {
    }

    COleControlSite* CreateSite(COleControlContainer* pCtrlCont) override;

private:
    IDispatch* m_pExternal;
    std::function<void()> m_endShow;
};
