/*
 * Ties a CMenu to its HMENU and to the thread's menu map. Attach records the object as the
 * permanent one for the handle, which lets FromHandle return that same object, and Detach undoes
 * this. Attach and Detach must therefore run on the same thread.
 */
#include "framework/Menu.h"

#include "framework/ThreadState.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu* CMenu::FromHandle(HMENU hMenu) { return AfxGetThreadState()->menuMap.FromHandle(hMenu); }

CMenu* CMenu::FromHandlePermanent(HMENU hMenu)
{
    return hMenu ? AfxGetThreadState()->menuMap.LookupPermanent(hMenu) : nullptr;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    AfxGetThreadState()->menuMap.SetPermanent(hMenu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    // A temporary object has no permanent entry, so the entry is removed only when it names this
    // object.
    if (h && AfxGetThreadState()->menuMap.LookupPermanent(h) == this)
        AfxGetThreadState()->menuMap.RemoveHandle(h);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) { return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName)); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach runs first, so the map entry is gone before the handle dies and may be reused.
    return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT nIDItem, CString& text, UINT nFlags) const
{
    // The first call only measures. The count leaves out the terminator, so four characters need a
    // size of 5 in the second call.
    int length = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (length <= 0) {
        text.Empty();
        return 0;
    }
    char* buffer = text.GetBuffer(length);
    length = ::GetMenuStringA(m_hMenu, nIDItem, buffer, length + 1, nFlags);
    text.ReleaseBuffer(length);
    return length;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
