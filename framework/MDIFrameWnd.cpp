#include "framework/MDIFrameWnd.h"

#include "framework/Menu.h"
#include "framework/WinApp.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

namespace {
// The command ids the client gives its children's items in the Window menu.
constexpr UINT kFirstMdiChildId = 0xFF00;
}  // namespace

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu)
{
    CLIENTCREATESTRUCT client = {};
    client.hWindowMenu = pWindowMenu ? pWindowMenu->GetSafeHmenu() : nullptr;
    client.idFirstChild = kFirstMdiChildId;
    CRect area;
    ::GetClientRect(m_hWnd, &area);
    // Scroll bars come when a child lies outside the client; the client
    // clips its siblings because the bars may lie over it.
    m_hWndMDIClient = ::CreateWindowExA(
        WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL, area.left, area.top,
        area.Width(), area.Height(), m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
        AfxGetInstanceHandle(), &client);
    return m_hWndMDIClient != nullptr;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
    return CreateClient(lpcs, nullptr);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}
