// CBrowserOccManager: the program's control-site manager. Every control a
// window of the program hosts gets a CBrowserControlSite, so the embedded
// browser runs with the program's own host interfaces and reaches the page
// callback as window.external.
#pragma once

#include "framework/Afx.h"

class CBrowserOccManager : public COccManager {
public:
    // pExternal: the page callback that the sites hand to the pages; the
    // caller keeps it alive as long as the manager.
    explicit CBrowserOccManager(IDispatch* pExternal = nullptr) : m_pExternal(pExternal) {}

    COleControlSite* CreateSite(COleControlContainer* pCtrlCont) override;

private:
    IDispatch* m_pExternal;
};
