/*
 * Makes pages from run-time classes and strips the system menu from the mini frame each time the
 * bar floats. The flag m_bSysMenuRemoved carries that state between position changes.
 */
#include "ui/AutoHidePageBar.h"

IMPLEMENT_DYNAMIC(CAutoHidePageBar, CTabbedPaneBar)

BEGIN_MESSAGE_MAP(CAutoHidePageBar, CTabbedPaneBar)
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

void CAutoHidePageBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CTabbedPaneBar::OnWindowPosChanged(lpwndpos);
    // Docked again, the bar clears the flag, so the next float strips its mini frame anew.
    if (!IsFloating()) {
        m_bSysMenuRemoved = FALSE;
        return;
    }
    // The direct parent is the dock bar; the mini frame is one level above it.
    CWnd* mini = GetParent() ? GetParent()->GetParent() : nullptr;
    if (!m_bSysMenuRemoved && mini && DYNAMIC_DOWNCAST(CMiniDockFrameWnd, mini)) {
        mini->ModifyStyle(WS_SYSMENU, 0, SWP_FRAMECHANGED);
        m_bSysMenuRemoved = TRUE;
    }
}

CWnd* CAutoHidePageBar::AddPage(CRuntimeClass* pClass, UINT nID, const char* lpszTitle, UINT nIconId)
{
    if (!pClass || !GetSafeHwnd())
        return nullptr;
    CObject* object = pClass->CreateObject();
    CWnd* page = object ? DYNAMIC_DOWNCAST(CWnd, object) : nullptr;
    if (!page) {
        // Reached with a null object or one that is not a CWnd; deleting null does nothing.
        delete object;
        return nullptr;
    }
    CRect client;
    GetClientRect(&client);
    if (!page->Create(nullptr, lpszTitle, WS_CHILD, client, this, nID, nullptr)) {
        // A window that got as far as WM_NCDESTROY may have deleted itself
        // in PostNcDestroy; only a window that never existed is ours to free.
        if (!page->GetSafeHwnd())
            delete page;
        return nullptr;
    }
    if (!CTabbedPaneBar::AddPage(page, lpszTitle, nIconId)) {
        page->DestroyWindow();
        return nullptr;
    }
    return page;
}
