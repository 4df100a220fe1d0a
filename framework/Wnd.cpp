/*
 * Ties C++ window objects to Win32 windows and routes the windows' messages to them. A per-thread
 * state holds the handle map, the object waiting for its window, the creation hook and the message
 * being handled. CreateEx parks the object there, and the hook attaches and subclasses it while
 * CreateWindowExA is still running. From then on AfxWndProc finds the object by handle and calls
 * WindowProc, which tries OnWndMsg first and the previous procedure second. WM_NCDESTROY ends the
 * link through HandleNcDestroy. Since the map belongs to a thread, an object is found only on the
 * thread that attached it.
 */
#include "framework/Wnd.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>

#include "framework/DataExchange.h"
#include "framework/FrameWnd.h"
#include "framework/MessageBox.h"
#include "framework/OleControlContainer.h"
#include "framework/OleControlSite.h"
#include "framework/ThreadState.h"
#include "framework/WinApp.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {

// Each thread's state lives on the heap and is reached through fiber-local
// storage, whose callback frees it while the thread ends. A thread_local
// object would not do: with the compiler's emulated thread-local storage,
// the destructor of such an object on a thread started by _beginthreadex
// runs after its storage was already freed, and writes into freed heap
// memory (the heap then fails later, on another thread). Worker threads
// reach the state too, e.g. through a message box that looks for the main
// window.
void WINAPI FreeThreadState(void* state) { delete static_cast<AFX_THREAD_STATE*>(state); }

// The fiber-local slot, or, should the process have none left, a
// thread-local one (whose states then outlive their threads).
struct ThreadStateSlot {
    DWORD index;
    bool fiberLocal;
};

ThreadStateSlot MakeThreadStateSlot()
{
    const DWORD index = ::FlsAlloc(&FreeThreadState);
    if (index != FLS_OUT_OF_INDEXES)
        return {index, true};
    return {::TlsAlloc(), false};
}

}  // namespace

// All threads share the one slot index, but each has its own value in it. The first call on a
// thread finds null there and creates the state; later calls on that thread return the same
// object.
AFX_THREAD_STATE* AfxGetThreadState()
{
    static const ThreadStateSlot slot = MakeThreadStateSlot();
    // Both kinds of slot were unavailable. The slot is static, so every later call throws as well.
    if (!slot.fiberLocal && slot.index == TLS_OUT_OF_INDEXES)
        throw std::runtime_error("no thread-local storage for the framework's thread state");
    auto* state = static_cast<AFX_THREAD_STATE*>(slot.fiberLocal ? ::FlsGetValue(slot.index)
                                                                  : ::TlsGetValue(slot.index));
    if (!state) {
        state = new AFX_THREAD_STATE;
        if (slot.fiberLocal)
            ::FlsSetValue(slot.index, state);
        else
            ::TlsSetValue(slot.index, state);
    }
    return state;
}

// A window that already went through HandleNcDestroy has m_hWnd null, so nothing happens here. If
// the window still exists, its last messages arrive when the derived part of the object is gone
// and reach only CWnd's own virtual methods; a class that must handle them has to destroy its
// window earlier.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hWnd) { return AfxGetThreadState()->wndMap.FromHandle(hWnd); }

// Finds an owner for a dialog or message box: the given parent, else the main window. pWndTop,
// when given, receives the handle, or null if there is no owner.
CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    HWND hOwner = pParent ? pParent->m_hWnd : nullptr;
    if (!hOwner) {
        CWnd* pMain = AfxGetMainWnd();
        hOwner = pMain ? pMain->m_hWnd : nullptr;
    }
    // An owner has to be a top-level window, so the search climbs out of child windows: a button
    // in a view in a frame yields the frame.
    while (hOwner && (::GetWindowLongPtrA(hOwner, GWL_STYLE) & WS_CHILD))
        hOwner = ::GetParent(hOwner);
    if (pWndTop)
        *pWndTop = hOwner;
    return hOwner ? FromHandle(hOwner) : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? AfxGetThreadState()->wndMap.LookupPermanent(hWnd) : nullptr;
}

// Fails on a null handle or when the object already has a window. It does not look for another
// object on the same handle; SubclassWindow makes that check before calling.
BOOL CWnd::Attach(HWND hWnd)
{
    if (!hWnd || m_hWnd)
        return FALSE;
    m_hWnd = hWnd;
    AfxGetThreadState()->wndMap.SetPermanent(hWnd, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd) {
        AFX_THREAD_STATE* state = AfxGetThreadState();
        // The map entry is removed only if it names this object, so another object's entry for the
        // handle survives. The window itself lives on.
        if (state->wndMap.LookupPermanent(hWnd) == this)
            state->wndMap.RemoveHandle(hWnd);
    }
    m_hWnd = nullptr;
    return hWnd;
}

void CWnd::SubclassAfterAttach()
{
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If the window already ran AfxWndProc, storing that as the previous procedure would make
    // DefWindowProc call back into AfxWndProc without end.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
}

// The order matters: the object must be in the map before AfxWndProc is installed, because that
// procedure looks it up for each message. PreSubclassWindow runs in between, with m_hWnd valid but
// messages still going to the old procedure.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!hWnd || FromHandlePermanent(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    SubclassAfterAttach();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
    return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

// Puts the old procedure back before detaching, so the window goes on working without the object.
// The returned handle is still a live window.
HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

void AfxAttachCreatedWindow(CWnd* pWnd, HWND hWnd)
{
    if (pWnd->Attach(hWnd)) {
        pWnd->PreSubclassWindow();
        pWnd->SubclassAfterAttach();
    }
}

namespace {

// The system may create input-method windows on the thread while the program's own window is being
// created. They must not take the waiting object, so they are recognised by class name, ignoring
// case.
bool IsSystemImeWindow(HWND hWnd)
{
    char name[32] = {};
    ::GetClassNameA(hWnd, name, static_cast<int>(sizeof(name)));
    return lstrcmpiA(name, "IME") == 0 || lstrcmpiA(name, "MSCTFIME UI") == 0;
}

// Attaches the object waiting to be created to its HWND before the window
// sees its first message, so WM_NCCREATE/WM_CREATE already reach the map.
LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    if (code == HCBT_CREATEWND && state->pWndInit) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (!IsSystemImeWindow(hWnd)) {
            CWnd* pWnd = state->pWndInit;
            // Cleared before attaching, so that windows created from inside this one's creation,
            // such as children made in WM_CREATE, are not bound to the same object.
            state->pWndInit = nullptr;
            AfxAttachCreatedWindow(pWnd, hWnd);
        }
    }
    // The other hooks in the chain still get the call, and their answer decides whether the
    // creation goes on.
    return ::CallNextHookEx(state->hHookCbt, code, wParam, lParam);
}

}  // namespace


// The hook is installed once per thread and then kept; with no object waiting it just passes calls
// on. Only one object can wait at a time, so this belongs directly before the window creation.
void AfxHookWindowCreate(CWnd* pWnd)
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    if (!state->hHookCbt)
        state->hHookCbt = ::SetWindowsHookExA(WH_CBT, &CbtFilterHook, nullptr, ::GetCurrentThreadId());
    state->pWndInit = pWnd;
}

// Leaves the hook in place and only clears the waiting object, so that the next window created on
// the thread cannot pick it up. TRUE means that a window had already taken it.
BOOL AfxUnhookWindowCreate()
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    bool consumed = state->pWndInit == nullptr;
    state->pWndInit = nullptr;
    return consumed;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A class chosen by the caller or an override is kept. The default one has double clicks, the
    // arrow cursor and the window colour; a system colour used as a class brush is given as its
    // index plus one.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return TRUE;
}

// Fails if the object already has a window. The arguments are gathered in a CREATESTRUCTA so that
// PreCreateWindow can change any of them before the window is made.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // No window exists, so no WM_NCDESTROY will come to run this cleanup. An override may
        // delete the object here, hence the return straight after it.
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    // On failure (for example OnCreate returned -1) WM_NCDESTROY has already
    // detached the object and run PostNcDestroy.
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns the rectangle into position and size: left 10 and right 110 give x 10 and width 100.
    // For a child window the menu parameter carries its control id, hence the cast of nID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // WS_CHILD is added whatever style was asked for. pContext travels as the creation parameter,
    // so WM_CREATE can read it from its CREATESTRUCT.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID)
{
    if (m_hWnd || !pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    // The parent gets its container with its first control and keeps it for the later ones;
    // AfxWndProc deletes it on the parent's WM_DESTROY.
    if (!pParentWnd->m_pCtrlCont)
        pParentWnd->m_pCtrlCont = new COleControlContainer(pParentWnd);
    return pParentWnd->m_pCtrlCont->CreateControl(this, clsid, lpszWindowName, dwStyle, rect, nID);
}

IUnknown* CWnd::GetControlUnknown() const { return m_pCtrlSite ? m_pCtrlSite->GetControlUnknown() : nullptr; }

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // A control goes through its site, which closes the control first.
    if (m_pCtrlSite) {
        COleControlSite* pSite = m_pCtrlSite;
        // Cleared first, so that a nested DestroyWindow call on this object takes the plain path
        // below instead of entering the site again.
        m_pCtrlSite = nullptr;
        HWND hControl = m_hWnd;
        pSite->GetContainer()->DestroyControl(pSite);
        if (m_hWnd == hControl && ::IsWindow(hControl))
            return ::DestroyWindow(hControl);
        return TRUE;
    }
    HWND hWnd = m_hWnd;
    BOOL ok = ::DestroyWindow(hWnd);
    // A window of another thread, or one destroyed outside our procedure,
    // still leaves the map here.
    if (m_hWnd == hWnd && !::IsWindow(hWnd))
        Detach();
    return ok;
}

// Repeats the message AfxWndProc recorded, with its original parameters; changes a handler made to
// its own arguments have no effect here.
LRESULT CWnd::Default()
{
    const MSG& msg = AfxGetThreadState()->lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window, such as a standard control, keeps its built-in behaviour because
    // unhandled messages go to the procedure it had before.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A true return from OnWndMsg means the message was handled and result is set; otherwise the
    // default procedure supplies the result.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

void CWnd::HandleNcDestroy()
{
    // The main window going away ends the thread's message loop.
    CWinThread* pThread = AfxGetThread();
    if (pThread && pThread->m_pMainWnd == this) {
        pThread->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    if (m_pfnSuper) {
        WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC));
        // The old procedure is restored only if ours is still the current one. If other code
        // subclassed the window later, writing here would cut that code out of the chain.
        if (current == &AfxWndProc)
            ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    Detach();
    // Must stay last: an override may delete the object, so no member is touched afterwards, and
    // AfxWndProc does not use the object after this call either.
    PostNcDestroy();
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window without an object on this thread gets the system's default handling.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);

    AFX_THREAD_STATE* state = AfxGetThreadState();
    // Handlers often send further messages, which come back through this procedure. Saving and
    // restoring the record lets Default in the outer handler still see its own message.
    MSG saved = state->lastSentMsg;
    state->lastSentMsg.hwnd = hWnd;
    state->lastSentMsg.message = message;
    state->lastSentMsg.wParam = wParam;
    state->lastSentMsg.lParam = lParam;
    // The controls a window hosts are closed while their windows still
    // exist; children are destroyed after their parent's WM_DESTROY.
    if (message == WM_DESTROY && pWnd->m_pCtrlCont) {
        COleControlContainer* pCtrlCont = pWnd->m_pCtrlCont;
        pWnd->m_pCtrlCont = nullptr;
        delete pCtrlCont;
    }
    LRESULT result = 0;
    try {
        result = pWnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's window procedure code:
        // the program would end without a word.
        result = AfxProcessWndProcException(hWnd, message, wParam, lParam);
    }
    // Runs after WindowProc, so a WM_NCDESTROY handler still has an attached window. The map is
    // asked again because the handler may have detached the object meanwhile; only the pointer is
    // compared.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd)
        pWnd->HandleNcDestroy();
    state->lastSentMsg = saved;
    return result;
}

// The thread's own object reports the exception, else the application object. The fallback result
// at the end serves when neither exists or the report itself throws; for WM_CREATE, -1 makes the
// creation fail.
LRESULT AfxProcessWndProcException(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    CWinThread* pThread = AfxGetThread();
    if (!pThread)
        pThread = AfxGetApp();
    try {
        if (pThread)
            return pThread->ProcessWndProcException(&msg);
    } catch (...) {
        // A failing report must not take the program down either.
    }
    return message == WM_CREATE ? -1 : 0;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the window had its turn, so the stop window is included. With a null stop
        // window the walk goes on until GetParent finds nothing more.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // DoDataExchange reports a failed exchange by throwing Failure, which becomes FALSE here.
        // Other exceptions pass through to the caller.
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::GetWindowText(CString& text) const
{
    // The length leaves out the terminating null, so the copy asks for one more: 5 characters need
    // 6 bytes. It can also be larger than the real text, so ReleaseBuffer is called without a
    // length.
    int length = ::GetWindowTextLengthA(m_hWnd);
    char* buffer = text.GetBuffer(length);
    ::GetWindowTextA(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& text) const
{
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    // Emptied first, so a missing control gives an empty text and 0, not the string's old content.
    text.Empty();
    if (hItem)
        FromHandle(hItem)->GetWindowText(text);
    return text.GetLength();
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The special insert-after values (wndTop, wndTopMost, ...) are passed
    // as CWnd pointers holding the HWND constants.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(pWndInsertAfter));
    if (pWndInsertAfter && reinterpret_cast<UINT_PTR>(pWndInsertAfter) > 0x10)
        after = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// A RECT is laid out as two POINTs, top-left then bottom-right, so each corner is converted on its
// own.
void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    // Centres on the given window, else on the owner, else, for a child window, on its parent.
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    if (!hCenter && (GetStyle() & WS_CHILD))
        hCenter = ::GetParent(m_hWnd);
    RECT area;
    // A hidden or minimized window has no useful place on the screen, so the primary monitor's
    // work area is used instead.
    if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter)) {
        ::GetWindowRect(hCenter, &area);
    } else {
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT self;
    ::GetWindowRect(m_hWnd, &self);
    int w = self.right - self.left;
    int h = self.bottom - self.top;
    // Example: an area from 0 to 1000 and a width of 400 give x = (0 + 1000 - 400) / 2 = 300.
    POINT p = {(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
    if (!(GetStyle() & WS_CHILD)) {
        // Kept on the work area of the owner's screen, its top-left corner
        // first when it is larger.
        MONITORINFO monitor = {sizeof(monitor)};
        if (::GetMonitorInfoA(::MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const RECT& work = monitor.rcWork;
            // The outer max wins when the window does not fit: with a work area from 0 to 800 and
            // a width of 1000, min gives at most -200 and max brings it back to 0.
            p.x = std::max<LONG>(work.left, std::min<LONG>(p.x, work.right - w));
            p.y = std::max<LONG>(work.top, std::min<LONG>(p.y, work.bottom - h));
        }
    }
    // A child window is positioned in its parent's client coordinates, while p was worked out in
    // screen coordinates.
    if (GetStyle() & WS_CHILD)
        ::ScreenToClient(::GetParent(m_hWnd), &p);
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static BOOL ModifyWindowLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, index));
    // Removal comes first, so a bit named in both masks ends up set. Example: 0x5 with 0x4 removed
    // and 0x2 added gives 0x3.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // FALSE means there was nothing to change, not that an error occurred.
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, index, static_cast<LONG_PTR>(newStyle));
    // Windows caches frame data, so a style that changes the border shows only after a
    // SetWindowPos with SWP_FRAMECHANGED; the caller passes that in nFlags.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyWindowLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// Only the handle is sent, and standard controls do not copy the font, so it must exist as long as
// the window uses it. A null pFont selects the system font.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // A window answers null when it uses the system font.
    return hFont ? CFont::FromHandle(hFont) : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND hWnd = m_hWnd;
    // Stops at the first window without WS_CHILD, so a popup is its own top-level parent and its
    // owner is not considered.
    while (hWnd && (::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return FromHandle(hWnd);
}

// The search starts at the parent, so a frame does not find itself. Only windows with an object
// attached on this thread can match.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND hWnd = ::GetParent(m_hWnd); hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(pWnd);
    }
    return nullptr;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // The next sibling is read from the current child after the message was sent, so a handler
    // must not destroy that child or the walk ends early.
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetNextWindow(hChild, GW_HWNDNEXT)) {
        ::SendMessageA(hChild, message, wParam, lParam);
        // FromHandle also serves windows that have no attached object, so the descent does not
        // stop at plain system controls.
        if (bDeep && ::GetTopWindow(hChild))
            FromHandle(hChild)->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

// Each device context obtained here or from GetWindowDC has to be given back with ReleaseDC on the
// same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

// Grows a client rectangle to the window rectangle for the current styles. Type 0 leaves the
// sunken client edge out, and room for a menu is not included in either case.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    DWORD exStyle = GetExStyle();
    if (nAdjustType == 0)
        exStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, exStyle);
}

// Passes one shared rectangle to the bars in z-order through WM_SIZEPARENT; each bar takes its
// strip from what the earlier ones left. With a client area of 300 by 200 and a top bar of 30, the
// rest is (0, 30, 300, 200).
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout = {};
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    layout.bStretch = bStretch;
    // In a query hDWP stays null, which tells the bars to calculate without moving. The 8 is only
    // a starting size; the system enlarges the list when needed.
    if (!(nFlag & reposQuery))
        layout.hDWP = ::BeginDeferWindowPos(8);

    HWND hLeftOver = nullptr;
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetNextWindow(hChild, GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(hChild));
        // Only remembered here, because the remaining area is not final until all bars have had
        // their turn.
        if (id == nIDLeftOver)
            hLeftOver = hChild;
        else if (id >= nIDFirst && id <= nIDLast)
            ::SendMessageA(hChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    if (nFlag & reposQuery) {
        if (lpRectParam)
            *lpRectParam = layout.rect;
        return;
    }
    // Here the parameter's four values are margins, not a rectangle: left 2 and right 2 turn
    // 0..300 into 2..298.
    if (nFlag & reposExtra && lpRectParam) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    if (hLeftOver && layout.hDWP) {
        RECT r = layout.rect;
        // The call may return a different handle, so the result must replace the old one; null
        // means the deferred move failed.
        layout.hDWP = ::DeferWindowPos(layout.hDWP, hLeftOver, nullptr, r.left, r.top, r.right - r.left,
                                       r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

// The returned name stays valid: entries are not erased, and a map does not move its nodes when it
// grows. The lock covers lookup and registration together, so two threads cannot register the same
// combination at once.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // One class per combination, named after it, registered once.
    static std::mutex lock;
    static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::string> names;
    std::lock_guard<std::mutex> guard(lock);
    auto key = std::make_tuple(nClassStyle, hCursor, hbrBackground, hIcon);
    auto it = names.find(key);
    if (it != names.end())
        return it->second.c_str();

    char name[96];
    wsprintfA(name, "Vl:%p:%x:%p:%p:%p", AfxGetInstanceHandle(), nClassStyle, hCursor, hbrBackground, hIcon);
    WNDCLASSA wc = {};
    if (!::GetClassInfoA(AfxGetInstanceHandle(), name, &wc)) {
        wc.style = nClassStyle;
        // The class starts with the plain default procedure; AfxWndProc is put in per window by
        // SubclassAfterAttach, which then keeps this one as the previous procedure.
        wc.lpfnWndProc = &::DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name;
        // A failure is not stored in the map, so the next call with the same values tries again.
        if (!::RegisterClassA(&wc))
            return nullptr;
    }
    return names.emplace(key, name).first->second.c_str();
}
