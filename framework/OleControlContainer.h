// COleControlContainer: the ActiveX controls one window hosts.
//
// Behaves as the framework's documented control container: a window gets
// one when its first control is created; the container asks the program's
// control-site manager (AfxEnableControlContainer) for each control's site,
// owns the sites, and closes every control when its window is destroyed.
#pragma once

#include <vector>

#include <windows.h>

class CWnd;
class COleControlSite;

class COleControlContainer {
public:
    explicit COleControlContainer(CWnd* pWnd);
    // Closes and deletes every site still held.
    virtual ~COleControlContainer();
    COleControlContainer(const COleControlContainer&) = delete;
    COleControlContainer& operator=(const COleControlContainer&) = delete;

    // Creates a control as pWndCtrl (see CWnd::CreateControl); FALSE when
    // the control could not be made or activated.
    BOOL CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       UINT nID);
    // Closes the control of the site and deletes the site.
    void DestroyControl(COleControlSite* pSite);

    CWnd* GetWnd() const { return m_pWnd; }
    int GetSiteCount() const { return static_cast<int>(m_sites.size()); }

private:
    CWnd* m_pWnd;
    std::vector<COleControlSite*> m_sites;
};
