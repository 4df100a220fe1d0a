/*
 * Owns the sites of one window's controls. A site is listed before its control is created, and
 * both a failed creation and the destructor go through DestroyControl, which unlists, closes and
 * deletes it.
 */
#include "framework/OleControlContainer.h"

#include <algorithm>

#include "framework/OccManager.h"
#include "framework/OleControlSite.h"
#include "framework/Wnd.h"

COleControlContainer::COleControlContainer(CWnd* pWnd) : m_pWnd(pWnd) {}

COleControlContainer::~COleControlContainer()
{
    // DestroyControl erases the entry it is given, which is what ends this loop; the newest
    // control goes first.
    while (!m_sites.empty())
        DestroyControl(m_sites.back());
}

BOOL COleControlContainer::CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle,
                                         const RECT& rect, UINT nID)
{
    COccManager* pManager = AfxGetOccManager();
    COleControlSite* pSite = pManager ? pManager->CreateSite(this) : nullptr;
    if (!pSite)
        pSite = new COleControlSite(this);
    m_sites.push_back(pSite);
    if (FAILED(pSite->CreateControl(pWndCtrl, clsid, lpszWindowName, dwStyle, rect, nID))) {
        DestroyControl(pSite);
        return FALSE;
    }
    return TRUE;
}

void COleControlContainer::DestroyControl(COleControlSite* pSite)
{
    auto found = std::find(m_sites.begin(), m_sites.end(), pSite);
    if (found == m_sites.end())
        return;
    // The entry goes before the control is closed, so a nested call for the same site finds
    // nothing and cannot delete it twice.
    m_sites.erase(found);
    pSite->DestroyControl();
    delete pSite;
}
