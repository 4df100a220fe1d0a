/*
 * Gives each control container a CBrowserControlSite that carries m_pExternal.
 */
#include "app/BrowserOccManager.h"

#include "web/BrowserControlSite.h"

COleControlSite* CBrowserOccManager::CreateSite(COleControlContainer* pCtrlCont)
{
    return new CBrowserControlSite(pCtrlCont, m_pExternal);
}
