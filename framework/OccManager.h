// COccManager and AfxEnableControlContainer: the hook through which a
// program supplies its own site objects for the ActiveX controls its
// windows host. Behaves as the framework's documented control-container
// manager: the program derives from COccManager, overrides CreateSite, and
// hands an instance to AfxEnableControlContainer once at start-up; the
// control container (which creates the hosted controls) asks the manager
// for each control's site.
#pragma once

class COleControlContainer;
class COleControlSite;

class COccManager {
public:
    virtual ~COccManager() = default;
    // A new site for a control hosted by pCtrlCont; the container owns it.
    // The framework's own manager makes the plain COleControlSite.
    virtual COleControlSite* CreateSite(COleControlContainer* pCtrlCont);
};

// Enables hosting of controls with this manager (the program keeps
// ownership of it; it must live until the program ends).
void AfxEnableControlContainer(COccManager* pOccManager = nullptr);
// The manager given to AfxEnableControlContainer, or null.
COccManager* AfxGetOccManager();
