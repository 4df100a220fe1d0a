#include "framework/OccManager.h"

namespace {
COccManager* g_pOccManager = nullptr;
}

void AfxEnableControlContainer(COccManager* pOccManager) { g_pOccManager = pOccManager; }

COccManager* AfxGetOccManager() { return g_pOccManager; }
