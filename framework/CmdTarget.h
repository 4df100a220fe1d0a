// CCmdTarget, message maps and CCmdUI.
//
// Behaves as the framework's documented message-map machinery: each class
// with DECLARE_MESSAGE_MAP owns a static table of entries, and a lookup walks
// the table of the object's class, then its base class's, and so on. Entries
// name the handler with its exact type: an entry whose handler has the wrong
// signature does not compile. OnCmdMsg routes commands (CN_COMMAND), control
// notifications, WM_NOTIFY notifications and update-command-UI requests
// (CN_UPDATE_COMMAND_UI) through that chain; routing further (view, document,
// application) is the business of the classes that override OnCmdMsg.
#pragma once

#include <windows.h>

#include <cstring>

#include "framework/Object.h"

// Marks message handlers; expands to nothing.
#define afx_msg

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;

typedef void (CCmdTarget::*AFX_PMSG)();

// Conversions between a typed handler and the table's common member-pointer
// type. All member-function pointers of one class share one layout, so a
// byte copy converts both ways without the compiler's cast warnings.
template <class F>
inline AFX_PMSG AfxToPmsg(F fn)
{
    static_assert(sizeof(F) == sizeof(AFX_PMSG), "handler pointer layout");
    AFX_PMSG out;
    std::memcpy(&out, &fn, sizeof(out));
    return out;
}

template <class F>
inline F AfxFromPmsg(AFX_PMSG pfn)
{
    static_assert(sizeof(F) == sizeof(AFX_PMSG), "handler pointer layout");
    F out;
    std::memcpy(&out, &pfn, sizeof(out));
    return out;
}

// Handler shapes. A message-map entry records one of these so the dispatcher
// knows how to unpack WPARAM/LPARAM for the handler.
enum AfxSig : int {
    AfxSig_end = 0,
    // Commands and notifications (OnCmdMsg).
    AfxSig_cmd,          // void ()
    AfxSig_cmdRange,     // void (UINT id)
    AfxSig_cmdUI,        // void (CCmdUI*)
    AfxSig_cmdEx,        // BOOL (UINT id): FALSE lets routing go on
    AfxSig_bv,           // BOOL (): reflected control notification, FALSE lets the parent see it
    AfxSig_notify,       // void (NMHDR*, LRESULT*)
    AfxSig_notifyRange,  // void (UINT id, NMHDR*, LRESULT*)
    AfxSig_notifyEx,     // BOOL (NMHDR*, LRESULT*)
    // Window messages (CWnd::OnWndMsg).
    AfxSig_lwl,          // LRESULT (WPARAM, LPARAM)
    AfxSig_vv,           // void ()
    AfxSig_is,           // int (LPCREATESTRUCT)
    AfxSig_vwii,         // void (UINT, int, int)
    AfxSig_vwp,          // void (UINT, CPoint)
    AfxSig_bD,           // BOOL (CDC*)
    AfxSig_vwww,         // void (UINT, UINT, UINT)
    AfxSig_bWww,         // BOOL (CWnd*, UINT, UINT)
    AfxSig_vt,           // void (UINT_PTR)
    AfxSig_vPOS,         // void (WINDOWPOS*)
    AfxSig_lp,           // LRESULT (CPoint)
    AfxSig_vbNCC,        // void (BOOL, NCCALCSIZE_PARAMS*)
    AfxSig_hDWw,         // HBRUSH (CDC*, CWnd*, UINT)
    AfxSig_hDw,          // HBRUSH (CDC*, UINT): reflected WM_CTLCOLOR
    AfxSig_vwl,          // void (UINT, LPARAM)
    AfxSig_vws,          // void (UINT, LPCSTR)
    AfxSig_vW,           // void (CWnd*)
    AfxSig_lwwM,         // LRESULT (UINT, UINT, CMenu*)
    AfxSig_viMIS,        // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_viDIS,        // void (int, LPDRAWITEMSTRUCT)
    AfxSig_vwwW,         // void (UINT, UINT, CScrollBar*)
    AfxSig_vMMI,         // void (MINMAXINFO*)
    AfxSig_vHDROP,       // void (HDROP)
    AfxSig_vwWb,         // void (UINT, CWnd*, BOOL)
    AfxSig_vbw,          // void (BOOL, UINT)
    AfxSig_bb,           // BOOL (BOOL)
    AfxSig_iWww,         // int (CWnd*, UINT, UINT)
    AfxSig_wv,           // UINT ()
    AfxSig_vb,           // void (BOOL)
    AfxSig_vbh,          // void (BOOL, DWORD)
    AfxSig_vMwb,         // void (CMenu*, UINT, BOOL)
    AfxSig_vWp,          // void (CWnd*, CPoint)
    AfxSig_bwsp,         // BOOL (UINT, short, CPoint)
    // Thread messages (CWinThread::DispatchThreadMessageEx).
    AfxSig_vThread,      // void (WPARAM, LPARAM)
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;            // window message, or WM_COMMAND / WM_NOTIFY (+ WM_REFLECT_BASE)
    UINT nCode;               // control notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI
    UINT nID;                 // first control or command id
    UINT nLastID;             // last id of a range; equal to nID otherwise
    int nSig;                 // AfxSig
    const UINT* pnRegistered; // registered message: the variable that holds its number
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Notification codes of OnCmdMsg beside the controls' own.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
// Reflected messages travel to the child with this offset added.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// What OnCmdMsg passes as pExtra for a WM_NOTIFY notification.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by OnCmdMsg instead of calling the handler when a caller only wants
// to know whether one exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Looks the command or notification up in this object's message map
    // chain and calls the handler. Returns TRUE when a handler took it.
    // nCode is CN_COMMAND, CN_UPDATE_COMMAND_UI, a control notification code,
    // or MAKELONG(code, WM_NOTIFY) / with WM_REFLECT_BASE added for reflected
    // messages.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Finds the first entry of the chain for (message, code, id).
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT nMsg, UINT nCode, UINT nID);

    friend class CWnd;
};

// The state object update-command-UI handlers receive: which item, and how
// to enable, check or retitle it. For menu items it acts on the pop-up about
// to open; for other users (CCmdUI subclasses) the virtuals do the work.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;       // the pop-up holding the item, or null
    CMenu* m_pSubMenu = nullptr;    // when the item opens a sub-menu
    CWnd* m_pOther = nullptr;       // a control instead of a menu item
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const char* text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's command chain for an update handler; when none handles
    // it and bDisableIfNoHandler is set, the item is disabled unless some
    // command handler exists for it. Returns TRUE when a handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
};

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        (void)sizeof(ThisClass*); \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
            {0, 0, 0, 0, AfxSig_end, nullptr, nullptr} \
        }; \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap; \
    }

// The handler converted to the table's common type; the static_cast checks
// that the handler has exactly the signature the entry needs.
#define VL_MSGFN(signature, fn) \
    AfxToPmsg(static_cast<signature>(fn))

// Commands.
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmd, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(), memberFxn)},
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmdEx, nullptr, \
     VL_MSGFN(BOOL (CCmdTarget::*)(UINT), memberFxn)},
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(idFirst), (UINT)(idLast), AfxSig_cmdRange, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(UINT), memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, (UINT)CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdUI, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(CCmdUI*), memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, memberFxn) \
    {WM_COMMAND, (UINT)CN_UPDATE_COMMAND_UI, (UINT)(idFirst), (UINT)(idLast), AfxSig_cmdUI, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(CCmdUI*), memberFxn)},

// Control notifications sent to the parent as WM_COMMAND.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_cmd, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(), memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, idFirst, idLast, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(idFirst), (UINT)(idLast), AfxSig_cmdRange, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(UINT), memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// WM_NOTIFY notifications.
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_RANGE(wNotifyCode, idFirst, idLast, memberFxn) \
    {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(idFirst), (UINT)(idLast), AfxSig_notifyRange, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn)},

// Reflected to the control that sent them.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    {WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_cmd, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(), memberFxn)},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_bv, nullptr, \
     VL_MSGFN(BOOL (CCmdTarget::*)(), memberFxn)},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_notify, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_notifyEx, nullptr, \
     VL_MSGFN(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},

// Any message by number; registered messages by the variable holding the
// number RegisterWindowMessage gave (read at dispatch time, so the order of
// static initialisation does not matter).
#define ON_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, AfxSig_lwl, nullptr, \
     VL_MSGFN(LRESULT (CCmdTarget::*)(WPARAM, LPARAM), memberFxn)},
// A message posted to a thread (no window), handled by a CWinThread.
#define ON_THREAD_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, AfxSig_vThread, nullptr, \
     VL_MSGFN(void (CCmdTarget::*)(WPARAM, LPARAM), memberFxn)},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {0xC000, 0, 0, 0, AfxSig_lwl, &(nMessageVariable), \
     VL_MSGFN(LRESULT (CCmdTarget::*)(WPARAM, LPARAM), memberFxn)},
