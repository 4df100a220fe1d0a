/*
 * Builds a new site on each call, with its own copy of the key action.
 */
#include "saver/SaverOccManager.h"

#include "saver/SaverShowSite.h"

COleControlSite* CSaverOccManager::CreateSite(COleControlContainer* pCtrlCont)
{
    return new CSaverShowSite(pCtrlCont, m_pExternal, m_endShow);
}
