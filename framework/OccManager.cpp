/*
 * Holds one process-wide manager pointer, null until a program sets it, and makes the plain site
 * that CreateSite returns unless overridden.
 */
#include "framework/OccManager.h"

#include "framework/OleControlSite.h"

namespace {
COccManager* g_pOccManager = nullptr;
}

void AfxEnableControlContainer(COccManager* pOccManager) { g_pOccManager = pOccManager; }

COccManager* AfxGetOccManager() { return g_pOccManager; }

COleControlSite* COccManager::CreateSite(COleControlContainer* pCtrlCont) { return new COleControlSite(pCtrlCont); }
