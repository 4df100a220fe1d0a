#include "ui/ResizableBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CResizableBar, CControlBar)

BEGIN_MESSAGE_MAP(CResizableBar, CControlBar)
    ON_WM_NCCALCSIZE()
    ON_WM_PAINT()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CResizableBar::CResizableBar()
    : m_szHorz(200, 200),
      m_szVert(200, 200),
      m_szFloat(200, 200),
      m_szMinHorz(33, 32),
      m_szMinVert(33, 32),
      m_szMinFloat(37, 32)
{
}

BOOL CResizableBar::Create(LPCSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    LPCSTR className =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE), nullptr);
    m_dwStyle = dwStyle & CBRS_ALL;
    return CWnd::Create(className, lpszWindowName, (dwStyle & ~CBRS_ALL) | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                        pParentWnd, nID);
}

BOOL CResizableBar::Create(LPCSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL, UINT nID, DWORD dwStyle)
{
    m_szHorz = m_szVert = m_szFloat = sizeDefault;
    return Create(lpszWindowName, pParentWnd, nID, dwStyle);
}

CSize CResizableBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (bStretch)
        return bHorz ? CSize(32767, m_szHorz.cy) : CSize(m_szVert.cx, 32767);
    if (bHorz)
        return CSize(std::max(m_szHorz.cx, m_szMinHorz.cx), std::max(m_szHorz.cy, m_szMinHorz.cy));
    return CSize(std::max(m_szVert.cx, m_szMinVert.cx), std::max(m_szVert.cy, m_szMinVert.cy));
}

void CResizableBar::NcCalcClientRect(LPRECT lpRect)
{
    lpRect->top += 3;
    lpRect->right -= 1;
    lpRect->bottom -= 1;
    if (!IsFloating()) {
        lpRect->left += 2;
        lpRect->right -= 2;
        lpRect->bottom -= 2;
    }
}

void CResizableBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    RECT& rect = lpncsp->rgrc[0];
    NcCalcClientRect(&rect);
    // A window smaller than its frame keeps an empty client, never an
    // inverted one.
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
}

void CResizableBar::OnPaint()
{
    // The pages cover the client area; only validate it.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
}
