// CControlBar: the framework's control bar. A bar docked by its frame is a
// child of one of the frame's dock bars (CDockBar, one per side), which lay
// their rows of bars out when the frame lays itself out (RecalcLayout sends
// WM_SIZEPARENT); a floating bar is the child of the floating dock bar of a
// mini frame (CMiniDockFrameWnd). A bar that is a direct child of the frame
// still takes a strip of the client area at the side its alignment style
// names. The strip's thickness is what CalcFixedLayout (or, for dock bars,
// CalcDynamicLayout) reports. A hidden bar takes nothing.
#pragma once

#include "framework/Wnd.h"

class CCmdUI;
class CDockBar;
class CDockContext;
class CFrameWnd;

// Alignment and appearance bits of a control bar's style.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000L;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000L;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000L;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000L;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000L;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100L;
constexpr DWORD CBRS_BORDER_TOP = 0x0200L;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400L;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800L;
constexpr DWORD CBRS_TOOLTIPS = 0x0010L;
constexpr DWORD CBRS_FLYBY = 0x0020L;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040L;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0400L;
constexpr DWORD CBRS_GRIPPER = 0x00400000L;
constexpr DWORD CBRS_ALL = 0x0040FFFFL;

// The frame's dock bars, one per side, and the one inside a mini frame;
// DockControlBar takes these too.
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;

// Modes of CalcDynamicLayout.
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;
constexpr DWORD LM_MRUWIDTH = 0x04;
constexpr DWORD LM_HORZDOCK = 0x08;
constexpr DWORD LM_VERTDOCK = 0x10;
constexpr DWORD LM_LENGTHY = 0x20;
constexpr DWORD LM_COMMIT = 0x40;

// The dock bar id of a side (CBRS_ALIGN_* bit), 0 for anything else.
UINT AfxDockBarIdOfSide(DWORD dwSide);
// The side (CBRS_ALIGN_* bit) of a dock bar id, 0 for the floating one.
DWORD AfxSideOfDockBarId(UINT nID);

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    // The bar's size along and across its side; bStretch asks for the
    // whole length. The base answers an empty size.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // The size for a length and a mode (LM_*): the base answers the fixed
    // layout for the mode's orientation.
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // Called at idle time (WM_IDLEUPDATECMDUI) with the frame as target.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    // The sides the bar may dock on (CBRS_ALIGN_* bits); gives the bar its
    // dock context and the parent frame as dock site.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    BOOL IsFloating() const;
    // Docked at the top or the bottom: the bar runs horizontally.
    BOOL IsHorzDocked() const;
    BOOL IsVisible() const;

    // Shows or hides the bar at the frame's next layout.
    void DelayShow(BOOL bShow);
    // Carries out a pending DelayShow, within the layout's deferred window
    // positioning when it has one (at once otherwise); TRUE when the bar
    // ends up visible.
    BOOL RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
    BOOL IsDelayPending() const { return (m_nStateFlags & (delayHide | delayShow)) != 0; }

    enum StateFlags { delayHide = 1, delayShow = 2 };

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    UINT m_nStateFlags = 0;
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;
    CDockContext* m_pDockContext = nullptr;
    // The framework deletes the object when its window goes.
    BOOL m_bAutoDelete = FALSE;

protected:
    void PostNcDestroy() override;
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
