/*
 * Looks commands, notifications and update requests up in an object's message-map chain and calls
 * the handler found through the type its entry records. OnCmdMsg splits the code into message and
 * notification code, walks the maps from the most derived class to the root and passes the first
 * match to DispatchCmd. A CCmdUI enters the same path through DoUpdate, with itself as the extra
 * argument, and the handler calls back into Enable, SetCheck, SetRadio or SetText.
 * m_bEnableChanged then tells DoUpdate whether to fall back on disabling the item.
 */
#include "framework/CmdTarget.h"

#include "framework/Menu.h"
#include "framework/Wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
    // The null base pointer marks the root, which ends the walk in OnCmdMsg.
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT nMsg, UINT nCode, UINT nID)
{
    for (const AFX_MSGMAP_ENTRY* e = entries; e->nSig != AfxSig_end; ++e) {
        // Registered-message entries carry a shared placeholder number, so matching them by
        // nMessage would be meaningless here.
        if (e->pnRegistered)
            continue;
        if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
            return e;
    }
    return nullptr;
}

namespace {

// The signature decides what pExtra points to: a CCmdUI for update entries, an AFX_NOTIFY for
// notifications. Void handlers count as having taken the command; BOOL handlers decide for
// themselves.
BOOL DispatchCmd(CCmdTarget* target, UINT nID, const AFX_MSGMAP_ENTRY* e, void* pExtra)
{
    AFX_NOTIFY* notify = static_cast<AFX_NOTIFY*>(pExtra);
    switch (e->nSig) {
    case AfxSig_cmd:
        (target->*e->pfn)();
        return TRUE;
    case AfxSig_cmdRange:
        (target->*AfxFromPmsg<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
        return TRUE;
    case AfxSig_cmdEx:
        return (target->*AfxFromPmsg<BOOL (CCmdTarget::*)(UINT)>(e->pfn))(nID);
    case AfxSig_bv:
        return (target->*AfxFromPmsg<BOOL (CCmdTarget::*)()>(e->pfn))();
    case AfxSig_cmdUI: {
        CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
        // Cleared before each call, so only a ContinueRouting made by this handler turns the
        // result into FALSE.
        pCmdUI->m_bContinueRouting = FALSE;
        (target->*AfxFromPmsg<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(pCmdUI);
        return !pCmdUI->m_bContinueRouting;
    }
    case AfxSig_notify:
        (target->*AfxFromPmsg<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSig_notifyRange:
        (target->*AfxFromPmsg<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, notify->pNMHDR,
                                                                                        notify->pResult);
        return TRUE;
    case AfxSig_notifyEx:
        return (target->*AfxFromPmsg<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(notify->pNMHDR,
                                                                                         notify->pResult);
    default:
        return FALSE;
    }
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg;
    UINT code;
    // Tested before the split, because -1 would otherwise yield 0xFFFF for both words.
    if (nCode == CN_UPDATE_COMMAND_UI) {
        nMsg = WM_COMMAND;
        code = static_cast<UINT>(CN_UPDATE_COMMAND_UI);
    } else {
        // MAKELONG(0xFFFE, WM_NOTIFY) splits into message WM_NOTIFY and code 0xFFFE, matching the
        // WORD cast in the ON_NOTIFY macros. A plain control code has a zero high word and becomes
        // WM_COMMAND.
        nMsg = HIWORD(static_cast<UINT>(nCode));
        code = LOWORD(static_cast<UINT>(nCode));
        if (nMsg == 0)
            nMsg = WM_COMMAND;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map->lpEntries, nMsg, code, nID);
        if (!e)
            continue;
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pmf = e->pfn;
            return TRUE;
        }
        // The first match ends the walk even if its handler returns FALSE; base-class entries for
        // the same id are not tried.
        return DispatchCmd(this, nID, e, pExtra);
    }
    return FALSE;
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // Never leave the focus on a control being disabled.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd)
            ::SetFocus(::GetParent(m_pOther->m_hWnd));
        m_pOther->EnableWindow(bOn);
    }
    // Set even for a sub-menu item left untouched: the handler has made its decision, so DoUpdate
    // must not override it.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (m_pMenu && !m_pSubMenu) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        // Type and state are read first so that the other flags survive the write back.
        m_pMenu->GetMenuItemInfo(m_nIndex, &info, TRUE);
        info.fType = bOn ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
        info.fState = bOn ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
        m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
    } else {
        SetCheck(bOn ? 1 : 0);
    }
}

void CCmdUI::SetText(const char* text)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        // Only the text changes: an owner-drawn item stays owner-drawn.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<char*>(text ? text : "");
        m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHandler && !m_bEnableChanged) {
        // A filled-in info makes CCmdTarget::OnCmdMsg report a command handler without running it.
        // An update handler that only sets a check mark also gets here.
        AFX_CMDHANDLERINFO info = {};
        if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info))
            Enable(FALSE);
    }
    return handled;
}
