/*
 * Gives each new control site the page callback held by the manager.
 */
#include "web/page/BrowserOccManager.h"

#include "web/page/BrowserControlSite.h"

COleControlSite* CBrowserOccManager::CreateSite(COleControlContainer* pCtrlCont)
{
    return new CBrowserControlSite(pCtrlCont, m_pExternal);
}
