// The ON_WM_xxx message-map entries: each names the handler the framework
// documents for the message, with its exact signature (the entry does not
// compile when the class's handler has another). Included by Wnd.h.
#pragma once

// The 16-bit WM_CTLCOLOR number: the WM_CTLCOLORxxx messages of Win32 are
// all dispatched to the one OnCtlColor entry, with the control type.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif


// The handler's type is checked against the CWnd signature, then stored as
// a CCmdTarget member pointer like every other entry.
#define VL_ON_WM(message, sig, cwndType, fn) \
    {(UINT)(message), 0, 0, 0, sig, nullptr, \
     AfxToPmsg(static_cast<cwndType>(fn))},

// VL_ON_WM ends in a comma, so entries follow one another without separators, and ThisClass must
// name the class whose map is being built. The int result matters here: -1 makes the window's
// creation fail, 0 lets it go on.
#define ON_WM_CREATE() VL_ON_WM(WM_CREATE, AfxSig_is, int (CCmdTarget::*)(LPCREATESTRUCT), &ThisClass::OnCreate)
#define ON_WM_DESTROY() VL_ON_WM(WM_DESTROY, AfxSig_vv, void (CCmdTarget::*)(), &ThisClass::OnDestroy)
#define ON_WM_CLOSE() VL_ON_WM(WM_CLOSE, AfxSig_vv, void (CCmdTarget::*)(), &ThisClass::OnClose)
#define ON_WM_PAINT() VL_ON_WM(WM_PAINT, AfxSig_vv, void (CCmdTarget::*)(), &ThisClass::OnPaint)
#define ON_WM_NCPAINT() VL_ON_WM(WM_NCPAINT, AfxSig_vv, void (CCmdTarget::*)(), &ThisClass::OnNcPaint)
// Nonzero says the background has been erased; after zero, the next BeginPaint reports fErase as
// still set.
#define ON_WM_ERASEBKGND() VL_ON_WM(WM_ERASEBKGND, AfxSig_bD, BOOL (CCmdTarget::*)(CDC*), &ThisClass::OnEraseBkgnd)
#define ON_WM_SIZE() VL_ON_WM(WM_SIZE, AfxSig_vwii, void (CCmdTarget::*)(UINT, int, int), &ThisClass::OnSize)
// The timer id is pointer-sized. A handler declared with UINT still compiles in a 32-bit build,
// where both are the same type, and is refused in a 64-bit one.
#define ON_WM_TIMER() VL_ON_WM(WM_TIMER, AfxSig_vt, void (CCmdTarget::*)(UINT_PTR), &ThisClass::OnTimer)
#define ON_WM_MOUSEMOVE() VL_ON_WM(WM_MOUSEMOVE, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnMouseMove)
#define ON_WM_LBUTTONDOWN() VL_ON_WM(WM_LBUTTONDOWN, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnLButtonDown)
#define ON_WM_LBUTTONUP() VL_ON_WM(WM_LBUTTONUP, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnLButtonUp)
// Sent only to windows whose class has CS_DBLCLKS, and it takes the place of the second
// button-down: down, up, double click, up. Code that counts presses in OnLButtonDown misses that
// one.
#define ON_WM_LBUTTONDBLCLK() VL_ON_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VL_ON_WM(WM_RBUTTONDOWN, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnRButtonDown)
#define ON_WM_RBUTTONUP() VL_ON_WM(WM_RBUTTONUP, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() VL_ON_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() VL_ON_WM(WM_MBUTTONDOWN, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnMButtonDown)
// Hover and leave messages arrive only after TrackMouseEvent has asked for them, and each request
// is spent once its message is sent, so it has to be made again.
#define ON_WM_MOUSEHOVER() VL_ON_WM(WM_MOUSEHOVER, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnMouseHover)
#define ON_WM_MOUSELEAVE() VL_ON_WM(WM_MOUSELEAVE, AfxSig_vv, void (CCmdTarget::*)(), &ThisClass::OnMouseLeave)
// The middle argument is a signed short because the wheel turns both ways: the word 0xFF88 is
// -120, one notch back, but would read as 65416 in a UINT. The point is in screen coordinates,
// unlike that of the client button messages.
#define ON_WM_MOUSEWHEEL() VL_ON_WM(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CCmdTarget::*)(UINT, short, CPoint), &ThisClass::OnMouseWheel)
// Same signature as the client mouse entries but another meaning: the UINT is a hit-test code, not
// MK_ flags, and the point is in screen coordinates. The type check cannot catch a body copied
// from OnMouseMove.
#define ON_WM_NCMOUSEMOVE() VL_ON_WM(WM_NCMOUSEMOVE, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() VL_ON_WM(WM_NCLBUTTONDOWN, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() VL_ON_WM(WM_NCLBUTTONUP, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() VL_ON_WM(WM_NCLBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &ThisClass::OnNcLButtonDblClk)
#define ON_WM_NCHITTEST() VL_ON_WM(WM_NCHITTEST, AfxSig_lp, LRESULT (CCmdTarget::*)(CPoint), &ThisClass::OnNcHitTest)
// When the BOOL is FALSE, Win32 supplies a single RECT rather than the full structure, so only
// rgrc[0] may be touched.
#define ON_WM_NCCALCSIZE() VL_ON_WM(WM_NCCALCSIZE, AfxSig_vbNCC, void (CCmdTarget::*)(BOOL, NCCALCSIZE_PARAMS*), &ThisClass::OnNcCalcSize)
#define ON_WM_NCACTIVATE() VL_ON_WM(WM_NCACTIVATE, AfxSig_bb, BOOL (CCmdTarget::*)(BOOL), &ThisClass::OnNcActivate)
// The arguments are key code, repeat count and flags. All three are UINT, so a handler that lists
// them in another order still compiles.
#define ON_WM_KEYDOWN() VL_ON_WM(WM_KEYDOWN, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), &ThisClass::OnKeyDown)
#define ON_WM_KEYUP() VL_ON_WM(WM_KEYUP, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), &ThisClass::OnKeyUp)
#define ON_WM_CHAR() VL_ON_WM(WM_CHAR, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), &ThisClass::OnChar)
#define ON_WM_SYSKEYDOWN() VL_ON_WM(WM_SYSKEYDOWN, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), &ThisClass::OnSysKeyDown)
// Win32 packs the modifiers and the virtual key into the low and high words of lParam, the halves
// that hold repeat count and flags in key messages, so the same signature code fits.
#define ON_WM_HOTKEY() VL_ON_WM(WM_HOTKEY, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), &ThisClass::OnHotKey)
#define ON_WM_SETCURSOR() VL_ON_WM(WM_SETCURSOR, AfxSig_bWww, BOOL (CCmdTarget::*)(CWnd*, UINT, UINT), &ThisClass::OnSetCursor)
// The CWnd is the window on the other side of the change: the one losing focus here, the one
// gaining it in ON_WM_KILLFOCUS. Win32 allows it to be null.
#define ON_WM_SETFOCUS() VL_ON_WM(WM_SETFOCUS, AfxSig_vW, void (CCmdTarget::*)(CWnd*), &ThisClass::OnSetFocus)
#define ON_WM_KILLFOCUS() VL_ON_WM(WM_KILLFOCUS, AfxSig_vW, void (CCmdTarget::*)(CWnd*), &ThisClass::OnKillFocus)
#define ON_WM_CAPTURECHANGED() VL_ON_WM(WM_CAPTURECHANGED, AfxSig_vW, void (CCmdTarget::*)(CWnd*), &ThisClass::OnCaptureChanged)
#define ON_WM_WINDOWPOSCHANGING() VL_ON_WM(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CCmdTarget::*)(WINDOWPOS*), &ThisClass::OnWindowPosChanging)
// WM_SIZE and WM_MOVE come out of the default processing of this message; a handler that does not
// pass it on also silences OnSize.
#define ON_WM_WINDOWPOSCHANGED() VL_ON_WM(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CCmdTarget::*)(WINDOWPOS*), &ThisClass::OnWindowPosChanged)
#define ON_WM_GETMINMAXINFO() VL_ON_WM(WM_GETMINMAXINFO, AfxSig_vMMI, void (CCmdTarget::*)(MINMAXINFO*), &ThisClass::OnGetMinMaxInfo)
// The system uses the low four bits of the command itself, so mask before comparing: 0xF012 &
// 0xFFF0 gives 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() VL_ON_WM(WM_SYSCOMMAND, AfxSig_vwl, void (CCmdTarget::*)(UINT, LPARAM), &ThisClass::OnSysCommand)
// The text is LPCSTR in every build, so a handler written with LPCTSTR stops compiling once
// UNICODE is defined.
#define ON_WM_SETTINGCHANGE() VL_ON_WM(WM_SETTINGCHANGE, AfxSig_vws, void (CCmdTarget::*)(UINT, LPCSTR), &ThisClass::OnSettingChange)
#define ON_WM_SYSCOLORCHANGE() VL_ON_WM(WM_SYSCOLORCHANGE, AfxSig_vv, void (CCmdTarget::*)(), &ThisClass::OnSysColorChange)
#define ON_WM_DROPFILES() VL_ON_WM(WM_DROPFILES, AfxSig_vHDROP, void (CCmdTarget::*)(HDROP), &ThisClass::OnDropFiles)
#define ON_WM_ACTIVATE() VL_ON_WM(WM_ACTIVATE, AfxSig_vwWb, void (CCmdTarget::*)(UINT, CWnd*, BOOL), &ThisClass::OnActivate)
#define ON_WM_ACTIVATEAPP() VL_ON_WM(WM_ACTIVATEAPP, AfxSig_vbh, void (CCmdTarget::*)(BOOL, DWORD), &ThisClass::OnActivateApp)
#define ON_WM_MOUSEACTIVATE() VL_ON_WM(WM_MOUSEACTIVATE, AfxSig_iWww, int (CCmdTarget::*)(CWnd*, UINT, UINT), &ThisClass::OnMouseActivate)
#define ON_WM_SHOWWINDOW() VL_ON_WM(WM_SHOWWINDOW, AfxSig_vbw, void (CCmdTarget::*)(BOOL, UINT), &ThisClass::OnShowWindow)
#define ON_WM_ENABLE() VL_ON_WM(WM_ENABLE, AfxSig_vb, void (CCmdTarget::*)(BOOL), &ThisClass::OnEnable)
#define ON_WM_GETDLGCODE() VL_ON_WM(WM_GETDLGCODE, AfxSig_wv, UINT (CCmdTarget::*)(), &ThisClass::OnGetDlgCode)
#define ON_WM_CANCELMODE() VL_ON_WM(WM_CANCELMODE, AfxSig_vv, void (CCmdTarget::*)(), &ThisClass::OnCancelMode)
// The point is in screen coordinates, and is (-1, -1) when the menu was asked for from the
// keyboard.
#define ON_WM_CONTEXTMENU() VL_ON_WM(WM_CONTEXTMENU, AfxSig_vWp, void (CCmdTarget::*)(CWnd*, CPoint), &ThisClass::OnContextMenu)
#define ON_WM_INITMENUPOPUP() VL_ON_WM(WM_INITMENUPOPUP, AfxSig_vMwb, void (CCmdTarget::*)(CMenu*, UINT, BOOL), &ThisClass::OnInitMenuPopup)
#define ON_WM_MENUCHAR() VL_ON_WM(WM_MENUCHAR, AfxSig_lwwM, LRESULT (CCmdTarget::*)(UINT, UINT, CMenu*), &ThisClass::OnMenuChar)
// The system does not free the returned brush, so the handler's class has to keep it alive while
// the control paints and delete it later.
#define ON_WM_CTLCOLOR() VL_ON_WM(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CCmdTarget::*)(CDC*, CWnd*, UINT), &ThisClass::OnCtlColor)
#define ON_WM_DRAWITEM() VL_ON_WM(WM_DRAWITEM, AfxSig_viDIS, void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT), &ThisClass::OnDrawItem)
#define ON_WM_MEASUREITEM() VL_ON_WM(WM_MEASUREITEM, AfxSig_viMIS, void (CCmdTarget::*)(int, LPMEASUREITEMSTRUCT), &ThisClass::OnMeasureItem)
// The scroll bar is null when the message comes from the window's own bar. The position travels in
// 16 bits, so ranges beyond 65535 need GetScrollInfo.
#define ON_WM_HSCROLL() VL_ON_WM(WM_HSCROLL, AfxSig_vwwW, void (CCmdTarget::*)(UINT, UINT, CScrollBar*), &ThisClass::OnHScroll)
#define ON_WM_VSCROLL() VL_ON_WM(WM_VSCROLL, AfxSig_vwwW, void (CCmdTarget::*)(UINT, UINT, CScrollBar*), &ThisClass::OnVScroll)

// Reflected to the control the message is about.
#define ON_WM_CTLCOLOR_REFLECT() \
    VL_ON_WM(WM_CTLCOLOR + WM_REFLECT_BASE, AfxSig_hDw, HBRUSH (CCmdTarget::*)(CDC*, UINT), &ThisClass::CtlColor)
