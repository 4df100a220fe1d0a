// CToolTipCtrl: the common tooltip control.
//
// Behaves as the framework's documented tooltip class: Create makes the
// pop-up tooltip window owned by the parent; a tool is either a whole
// window (no rectangle, id 0: the tool is known by the window's handle) or
// a rectangle of a window's client area with an id of the caller's; the
// owner forwards mouse messages with RelayEvent so that the tip shows.
// Adding a tool whose window and id are known already adds a second tool
// (as the system control does); UpdateTipText changes the existing one.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/Wnd.h"

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    // The tooltip window, owned by pParentWnd; dwStyle adds TTS_* styles.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    // A tool over lpRectTool of pWnd's client area with id nIDTool, or,
    // when the rectangle is null and the id 0, over the whole window.
    // FALSE when the control refused it.
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACKA, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    // The text of an existing tool; a tool that is not there stays absent.
    void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    // The tool's rectangle, for tools added with one.
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    // TRUE and the tool's record when the tool exists.
    BOOL GetToolInfo(TOOLINFOA& toolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    // The tool's text (empty when the tool is not there).
    CString GetText(CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }

    // Hands a mouse message of a tool window to the control.
    void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
    int SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
    void SetTipBkColor(COLORREF clr) { SendMessage(TTM_SETTIPBKCOLOR, clr); }
    COLORREF GetTipBkColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPBKCOLOR)); }
    void Pop() { SendMessage(TTM_POP); }

private:
    static void FillInToolInfo(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool);
};
