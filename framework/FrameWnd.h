// CFrameWnd and CCreateContext: the framework's frame window.
//
// Behaves as the framework's documented frame: LoadFrame(id) takes the
// title (the first line of string resource id), the icon, the menu and the
// accelerators of that id and creates the window; OnCreate makes the client
// (OnCreateClient: by default one view of the context's run-time class as
// pane AFX_IDW_PANE_FIRST) and RecalcLayout gives each control bar its
// share of the client area and the first pane the rest. Commands go to the
// active view first, then the frame itself, then the application; before a
// pop-up opens, each item is updated through the update-command-UI chain and
// items with no handler at all are disabled (m_bAutoMenuEnable). Closing
// the frame closes its document. PostNcDestroy deletes the frame.
#pragma once

#include <vector>

#include "framework/ControlBar.h"
#include "framework/Wnd.h"

class CControlBar;
class CDockBar;
class CDocument;
class CDocTemplate;
class CView;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// Frame style bits the framework adds to the window style.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000L;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    static const CRect rectDefault;
    BOOL m_bAutoMenuEnable = TRUE;

    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    // Makes a view of pContext's view class as a child with id nID.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST_ID);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Shows the frame (nCmdShow -1: the application's show command for the
    // main window, else SW_SHOW) and brings it to the front.
    virtual void ActivateFrame(int nCmdShow = -1);
    // Sends WM_INITIALUPDATE to every view of the frame, makes the first
    // pane the active view when none is, and shows the frame when asked.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    // Docking: the sides (CBRS_ALIGN_* bits) on which the frame takes bars;
    // makes the dock bar of each such side (top, bottom, left, right: the
    // top and bottom ones span the whole width).
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    // The frame's dock bar with that id (AFX_IDW_DOCKBAR_*), or null.
    CDockBar* GetDockBar(UINT nID) const;
    // Docks the bar on the first side both the bar and the frame allow
    // (left, top, right, bottom), or on the side nDockSide names (CBRS_ALIGN_*
    // bits or a dock bar id) when given, in the row under lpRect (screen
    // coordinates) when given, and lays the frame out. FALSE when no side
    // fits.
    BOOL DockControlBar(CControlBar* pBar, UINT nDockSide = 0, LPCRECT lpRect = nullptr);
    // Floats the bar in a mini frame whose top left is point (screen).
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    // Shows or hides a bar and gives the client area the room it frees or
    // takes; bDelay leaves both to the next layout.
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // Lays the frame out once the current message is done.
    void DelayRecalcLayout(BOOL bNotify = TRUE);
    // The control bars the frame knows (docked or floating).
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    const std::vector<CControlBar*>& GetControlBars() const { return m_listControlBars; }
    // Keeps where each bar with an id stands (side, row order, floating
    // position, shown) in the profile under "<profile>-Bar<n>", and puts the
    // bars back there.
    void SaveBarState(LPCSTR lpszProfileName) const;
    void LoadBarState(LPCSTR lpszProfileName);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    static constexpr UINT AFX_IDW_PANE_FIRST_ID = 0xE900;

protected:
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    void PostNcDestroy() override { delete this; }

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    CView* m_pViewActive = nullptr;
    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    UINT m_nIDHelp = 0;
    CString m_strTitle;
    DWORD m_dwDockStyle = 0;
    std::vector<CControlBar*> m_listControlBars;
    BOOL m_bInRecalcLayout = FALSE;
    BOOL m_bLayoutPending = FALSE;
    afx_msg LRESULT OnDelayedLayout(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};
