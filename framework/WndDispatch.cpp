// CWnd's message dispatch: the message map lookup, the unpacking of each
// handler shape, command and notification routing, and reflection.
#include "framework/Wnd.h"

#include "framework/Controls.h"
#include "framework/DC.h"
#include "framework/Menu.h"
#include "framework/ThreadState.h"

namespace {

// The colour messages are seven consecutive numbers, from WM_CTLCOLORMSGBOX (0x0132) to
// WM_CTLCOLORSTATIC (0x0138). The single WM_CTLCOLOR used in message maps lies outside this range.
bool IsCtlColorMessage(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// Searches from the object's own map towards its base maps and stops at the first match, so a
// derived class's entry hides a base entry for the same message.
const AFX_MSGMAP_ENTRY* FindWindowMessageEntry(const AFX_MSGMAP* map, UINT message)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            // A registered message gets its number at run time, so the entry holds a pointer to it
            // and is matched through that pointer alone. The zero test keeps a number that is
            // still unset from matching message 0.
            if (e->pnRegistered) {
                if (*e->pnRegistered == message && message != 0)
                    return e;
            } else if (e->nMessage == message && e->nCode == 0 && e->nID == 0 && e->nSig >= AfxSig_lwl) {
                return e;
            }
        }
    }
    // Null tells OnWndMsg that no class in the chain handles the message.
    return nullptr;
}

// Finds the permanent menu object for an owner-drawn item: the pop-up's own
// object, else one whose menu tree holds that pop-up (a menu loaded whole
// and attached at its root), else one that holds the command.
bool MenuTreeHolds(HMENU root, HMENU wanted)
{
    if (root == wanted)
        return true;
    // GetMenuItemCount gives -1 on failure, so the loop is skipped and the answer is false. Items
    // that open no pop-up give a null submenu and are passed over.
    int count = ::GetMenuItemCount(root);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(root, i);
        if (sub && MenuTreeHolds(sub, wanted))
            return true;
    }
    return false;
}

// With a null hPopup the first step is skipped and the permanent menus are searched by command id
// alone. OnMeasureItem uses this form when the last pop-up leads nowhere.
CMenu* FindOwnerDrawMenu(HMENU hPopup, UINT itemID)
{
    if (hPopup) {
        if (CMenu* pMenu = CMenu::FromHandlePermanent(hPopup))
            return pMenu;
    }
    CMenu* found = nullptr;
    // The callback has no way to report a match, so menus visited after one return at once and the
    // first match is kept.
    AfxGetThreadState()->menuMap.ForEachPermanent([&](HMENU h, CMenu* pMenu) {
        if (found)
            return;
        if (hPopup ? MenuTreeHolds(h, hPopup) : ::GetMenuState(h, itemID, MF_BYCOMMAND) != static_cast<UINT>(-1))
            found = pMenu;
    });
    return found;
}

}  // namespace

// TRUE means the message was handled and its result stored; pResult may be null when the caller
// wants no result. On the FALSE paths this function leaves *pResult unset, and the message is
// still open for default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    // Commands and notifications are matched by id and code as well as message number, so they go
    // through the virtual OnCommand and OnNotify instead of the plain map search below.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &lResult))
            return FALSE;
        if (pResult)
            *pResult = lResult;
        return TRUE;
    }
    // WM_MEASUREITEM does not say which menu an item belongs to, so the pop-up about to open is
    // remembered for OnMeasureItem. Dispatch then carries on as usual.
    if (message == WM_INITMENUPOPUP)
        AfxGetThreadState()->hLastPopup = reinterpret_cast<HMENU>(wParam);

    const AFX_MSGMAP* map = GetMessageMap();
    const AFX_MSGMAP_ENTRY* e = FindWindowMessageEntry(map, message);
    UINT ctlType = 0;
    // An entry for the exact colour message wins; otherwise all seven share the WM_CTLCOLOR entry.
    // The offset becomes the control type: WM_CTLCOLOREDIT, 0x0133 - 0x0132, gives 1, which is
    // CTLCOLOR_EDIT. The branch below does the same for messages that ReflectChildNotify has
    // shifted by WM_REFLECT_BASE.
    if (!e && IsCtlColorMessage(message)) {
        ctlType = message - WM_CTLCOLORMSGBOX;
        e = FindWindowMessageEntry(map, WM_CTLCOLOR);
    } else if (!e && message >= WM_REFLECT_BASE + WM_CTLCOLORMSGBOX && message <= WM_REFLECT_BASE + WM_CTLCOLORSTATIC) {
        ctlType = message - WM_REFLECT_BASE - WM_CTLCOLORMSGBOX;
        e = FindWindowMessageEntry(map, WM_REFLECT_BASE + WM_CTLCOLOR);
    }
    if (!e)
        return FALSE;

// Turns the entry's stored pointer back into the member type named by the case and calls it on
// this object. That type must agree with the handler's real parameters and return type, since
// nothing checks it at run time.
#define VL_CALL(type, ...) (this->*AfxFromPmsg<type>(e->pfn))(__VA_ARGS__)
    switch (e->nSig) {
    case AfxSig_lwl:
        lResult = VL_CALL(LRESULT (CCmdTarget::*)(WPARAM, LPARAM), wParam, lParam);
        break;
    // Handlers that return void leave lResult at 0, so the message answers 0 even if the handler
    // called Default and that gave another value. The two owner-draw shapes below are the
    // exception.
    case AfxSig_vv:
        VL_CALL(void (CCmdTarget::*)());
        break;
    // The handler's int becomes the answer to WM_CREATE, where -1 makes the system abandon the
    // window.
    case AfxSig_is:
        lResult = VL_CALL(int (CCmdTarget::*)(LPCREATESTRUCT), reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    // LOWORD and HIWORD are unsigned, so both values arrive as 0 to 65535, which suits a width and
    // height.
    case AfxSig_vwii:
        VL_CALL(void (CCmdTarget::*)(UINT, int, int), static_cast<UINT>(wParam), static_cast<int>(LOWORD(lParam)),
                static_cast<int>(HIWORD(lParam)));
        break;
    case AfxSig_vwp:
        VL_CALL(void (CCmdTarget::*)(UINT, CPoint), static_cast<UINT>(wParam), CPoint(lParam));
        break;
    case AfxSig_bD:
        lResult = VL_CALL(BOOL (CCmdTarget::*)(CDC*), CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_vwww:
        VL_CALL(void (CCmdTarget::*)(UINT, UINT, UINT), static_cast<UINT>(wParam), static_cast<UINT>(LOWORD(lParam)),
                static_cast<UINT>(HIWORD(lParam)));
        break;
    case AfxSig_bWww:
        lResult = VL_CALL(BOOL (CCmdTarget::*)(CWnd*, UINT, UINT), FromHandle(reinterpret_cast<HWND>(wParam)),
                          static_cast<UINT>(LOWORD(lParam)), static_cast<UINT>(HIWORD(lParam)));
        break;
    // The timer id keeps its full pointer width, because SetTimer accepts a UINT_PTR.
    case AfxSig_vt:
        VL_CALL(void (CCmdTarget::*)(UINT_PTR), static_cast<UINT_PTR>(wParam));
        break;
    case AfxSig_vPOS:
        VL_CALL(void (CCmdTarget::*)(WINDOWPOS*), reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_lp:
        lResult = VL_CALL(LRESULT (CCmdTarget::*)(CPoint), CPoint(lParam));
        break;
    case AfxSig_vbNCC:
        VL_CALL(void (CCmdTarget::*)(BOOL, NCCALCSIZE_PARAMS*), static_cast<BOOL>(wParam),
                reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        break;
    // The parent's form of the colour handler. A null brush from it still counts as handled,
    // unlike in the reflected form below.
    case AfxSig_hDWw:
        lResult = reinterpret_cast<LRESULT>(VL_CALL(HBRUSH (CCmdTarget::*)(CDC*, CWnd*, UINT),
                                                    CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                    FromHandle(reinterpret_cast<HWND>(lParam)), ctlType));
        break;
    case AfxSig_hDw: {
        HBRUSH brush = VL_CALL(HBRUSH (CCmdTarget::*)(CDC*, UINT), CDC::FromHandle(reinterpret_cast<HDC>(wParam)), ctlType);
        // A reflected handler that gives no brush leaves the parent's answer.
        if (!brush)
            return FALSE;
        lResult = reinterpret_cast<LRESULT>(brush);
        break;
    }
    case AfxSig_vwl:
        VL_CALL(void (CCmdTarget::*)(UINT, LPARAM), static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig_vws:
        VL_CALL(void (CCmdTarget::*)(UINT, LPCSTR), static_cast<UINT>(wParam), reinterpret_cast<LPCSTR>(lParam));
        break;
    case AfxSig_vW: {
        // WM_CAPTURECHANGED names the new capture window in lParam; the
        // focus messages name the other window in wParam.
        HWND other = reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? lParam : static_cast<LPARAM>(wParam));
        VL_CALL(void (CCmdTarget::*)(CWnd*), FromHandle(other));
        break;
    }
    case AfxSig_lwwM:
        lResult = VL_CALL(LRESULT (CCmdTarget::*)(UINT, UINT, CMenu*), static_cast<UINT>(LOWORD(wParam)),
                          static_cast<UINT>(HIWORD(wParam)), CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
        break;
    // The handler returns nothing, but the system expects TRUE for a processed WM_MEASUREITEM or
    // WM_DRAWITEM, so the result is set here and in the next case.
    case AfxSig_viMIS:
        VL_CALL(void (CCmdTarget::*)(int, LPMEASUREITEMSTRUCT), static_cast<int>(wParam),
                reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_viDIS:
        VL_CALL(void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT), static_cast<int>(wParam),
                reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    // lParam is the scroll bar control, or zero when the window's own scroll bar moved. The
    // position shares wParam with the scroll code, so it is limited to 16 bits.
    case AfxSig_vwwW:
        VL_CALL(void (CCmdTarget::*)(UINT, UINT, CScrollBar*), static_cast<UINT>(LOWORD(wParam)),
                static_cast<UINT>(HIWORD(wParam)),
                static_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case AfxSig_vMMI:
        VL_CALL(void (CCmdTarget::*)(MINMAXINFO*), reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_vHDROP:
        VL_CALL(void (CCmdTarget::*)(HDROP), reinterpret_cast<HDROP>(wParam));
        break;
    case AfxSig_vwWb:
        VL_CALL(void (CCmdTarget::*)(UINT, CWnd*, BOOL), static_cast<UINT>(LOWORD(wParam)),
                FromHandle(reinterpret_cast<HWND>(lParam)), static_cast<BOOL>(HIWORD(wParam)));
        break;
    case AfxSig_vbw:
        VL_CALL(void (CCmdTarget::*)(BOOL, UINT), static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case AfxSig_bb:
        lResult = VL_CALL(BOOL (CCmdTarget::*)(BOOL), static_cast<BOOL>(wParam));
        break;
    case AfxSig_iWww:
        lResult = VL_CALL(int (CCmdTarget::*)(CWnd*, UINT, UINT), FromHandle(reinterpret_cast<HWND>(wParam)),
                          static_cast<UINT>(LOWORD(lParam)), static_cast<UINT>(HIWORD(lParam)));
        break;
    case AfxSig_wv:
        lResult = VL_CALL(UINT (CCmdTarget::*)());
        break;
    case AfxSig_vb:
        VL_CALL(void (CCmdTarget::*)(BOOL), static_cast<BOOL>(wParam));
        break;
    case AfxSig_vbh:
        VL_CALL(void (CCmdTarget::*)(BOOL, DWORD), static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        break;
    case AfxSig_vMwb:
        VL_CALL(void (CCmdTarget::*)(CMenu*, UINT, BOOL), CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                static_cast<UINT>(LOWORD(lParam)), static_cast<BOOL>(HIWORD(lParam)));
        break;
    case AfxSig_vWp:
        VL_CALL(void (CCmdTarget::*)(CWnd*, CPoint), FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(lParam));
        break;
    // The wheel movement is the signed upper half of wParam: 0xFF88 becomes -120, one notch
    // towards the user. Without the cast to short it would read as 65416.
    case AfxSig_bwsp:
        lResult = VL_CALL(BOOL (CCmdTarget::*)(UINT, short, CPoint), static_cast<UINT>(GET_KEYSTATE_WPARAM(wParam)),
                          static_cast<short>(GET_WHEEL_DELTA_WPARAM(wParam)), CPoint(lParam));
        break;
    // An entry with a signature not listed above is treated as if there were no entry.
    default:
        return FALSE;
    }
#undef VL_CALL
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

namespace {

// Asks the update handlers whether a menu or accelerator command is enabled.
class CTestCmdUI : public CCmdUI {
public:
    // Starts as TRUE so that a command without an update handler is carried out.
    BOOL m_bEnabled = TRUE;
    void Enable(BOOL bOn) override { m_bEnabled = bOn; m_bEnableChanged = TRUE; }
    // Only the enabled state is wanted here, so check marks, radio state and text set by an update
    // handler are dropped.
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const char*) override {}
};

}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    // A control puts its window handle in lParam; menus and accelerators leave it zero.
    if (!hWndCtrl) {
        // A menu item or accelerator: a command its update handler disabled
        // is not carried out (an accelerator can fire for a grey item).
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // TRUE reports the disabled command as handled, so it goes no further.
        if (!state.m_bEnabled)
            return TRUE;
        // The upper half of wParam only tells a menu (0) from an accelerator (1), so both are
        // replaced by one code.
        nCode = CN_COMMAND;
    } else {
        LRESULT ignored = 0;
        // The control's own object has the first say; the parent's map sees the notification only
        // if that object declines. Any result is dropped, as OnWndMsg answers 1 for a handled
        // WM_COMMAND.
        if (ReflectChildMsg(hWndCtrl, WM_COMMAND, wParam, lParam, &ignored))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (!pNMHDR)
        return FALSE;
    if (pNMHDR->hwndFrom && ReflectChildMsg(pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    // OnCmdMsg passes a single extra pointer, so the header and the place for the result travel
    // together. The structure lives on this stack frame and is valid only during the call.
    AFX_NOTIFY notify = {pResult, pNMHDR};
    // The low half holds the lower 16 bits of the notification code and the high half marks it as
    // WM_NOTIFY. NM_CLICK (-2) becomes 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(pNMHDR->idFrom), MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::ReflectChildMsg(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Only a permanent object can have handlers of its own, so a temporary one is not created just
    // to ask it. A control without one yields FALSE and the parent goes on.
    CWnd* pChild = FromHandlePermanent(hWndChild);
    return pChild ? pChild->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

// A control class can override this to see the message before its map does; the default goes
// straight to the map.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs on the control's object. Adding WM_REFLECT_BASE lets its map tell a message about itself
// from the same message sent to it by its own children. Commands and notifications go through
// OnCmdMsg with id 0, so the control's entries need not know the id its parent gave it; the rest
// go through OnWndMsg.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND:
        return OnCmdMsg(0, MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    case WM_NOTIFY: {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify = {pResult, pNMHDR};
        return OnCmdMsg(0, MAKELONG(pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    default:
        if (IsCtlColorMessage(message))
            return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
        return FALSE;
    }
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The typed parameters no longer hold the original message, so it is taken from the thread
    // state, which must still describe the message being handled. For an edit control,
    // WM_CTLCOLOREDIT is reflected and reaches the control's WM_REFLECT_BASE + WM_CTLCOLOR entry
    // with type 1.
    const MSG& msg = AfxGetThreadState()->lastSentMsg;
    LRESULT result = 0;
    if (pWnd && ReflectChildMsg(pWnd->m_hWnd, msg.message, msg.wParam, msg.lParam, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS)
{
    // For a menu item, hwndItem holds the menu's handle instead of a window's, so it must not be
    // used for reflection.
    if (lpDIS->CtlType == ODT_MENU) {
        if (CMenu* pMenu = FindOwnerDrawMenu(reinterpret_cast<HMENU>(lpDIS->hwndItem), lpDIS->itemID)) {
            pMenu->DrawItem(lpDIS);
            return;
        }
    } else {
        LRESULT result = 0;
        if (ReflectChildMsg(lpDIS->hwndItem, WM_DRAWITEM, static_cast<WPARAM>(nIDCtl),
                            reinterpret_cast<LPARAM>(lpDIS), &result))
            return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS)
{
    if (lpMIS->CtlType == ODT_MENU) {
        CMenu* pMenu = nullptr;
        HMENU hLast = AfxGetThreadState()->hLastPopup;
        // The remembered pop-up may have been destroyed since, or may not hold this item, so both
        // are checked before it is used.
        if (hLast && ::IsMenu(hLast) && ::GetMenuState(hLast, lpMIS->itemID, MF_BYCOMMAND) != static_cast<UINT>(-1))
            pMenu = FindOwnerDrawMenu(hLast, lpMIS->itemID);
        // Falls back to the first permanent menu that holds the command id, wherever it is.
        if (!pMenu)
            pMenu = FindOwnerDrawMenu(nullptr, lpMIS->itemID);
        if (pMenu) {
            pMenu->MeasureItem(lpMIS);
            return;
        }
    } else {
        LRESULT result = 0;
        // The structure gives a control's id but no window handle, so the child is looked up by
        // id. If there is no such child, or it declines, the default processing runs.
        HWND hItem = ::GetDlgItem(m_hWnd, static_cast<int>(lpMIS->CtlID));
        if (hItem && ReflectChildMsg(hItem, WM_MEASUREITEM, static_cast<WPARAM>(nIDCtl),
                                     reinterpret_cast<LPARAM>(lpMIS), &result))
            return;
    }
    Default();
}

void CWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // A null pScrollBar means the window's own scroll bar, which has no control to reflect to.
    // Otherwise the control is offered the original message from the thread state, and the default
    // runs only if it declines.
    const MSG& msg = AfxGetThreadState()->lastSentMsg;
    LRESULT result = 0;
    if (pScrollBar && ReflectChildMsg(pScrollBar->m_hWnd, msg.message, msg.wParam, msg.lParam, &result))
        return;
    Default();
}

void CWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Works as OnHScroll does; the stored message number makes the control receive the vertical
    // form.
    const MSG& msg = AfxGetThreadState()->lastSentMsg;
    LRESULT result = 0;
    if (pScrollBar && ReflectChildMsg(pScrollBar->m_hWnd, msg.message, msg.wParam, msg.lParam, &result))
        return;
    Default();
}
