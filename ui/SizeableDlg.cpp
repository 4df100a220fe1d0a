/*
 * Arranges a dialog's controls through a layout manager whenever its size changes. OnInitDialog
 * reads the control rectangles, applies a first layout and then sets m_bLaidOut; until that flag
 * is set, OnSize and OnGetMinMaxInfo stop after the default handling.
 */
#include "ui/SizeableDlg.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSizeableDlg, CDialog)

BEGIN_MESSAGE_MAP(CSizeableDlg, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CSizeableDlg::CSizeableDlg(UINT nIDTemplate, CWnd* pParentWnd, CWinMapEntry* pMap)
    : CDialog(nIDTemplate, pParentWnd), m_layout(pMap)
{
}

BOOL CSizeableDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_layout.ReadRects(this);
    CRect client;
    GetClientRect(&client);
    m_layout.Layout(client);
    m_layout.Apply();
    m_bLaidOut = true;
    return result;
}

void CSizeableDlg::OnSize(UINT nType, int cx, int cy)
{
    Default();
    // Size messages that come while the dialog is being made find no
    // controls bound yet.
    if (!m_bLaidOut || nType == SIZE_MINIMIZED)
        return;
    m_layout.Layout(CRect(0, 0, cx, cy));
    m_layout.Apply();
}

void CSizeableDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    Default();
    if (!m_bLaidOut)
        return;
    CSize minimum, maximum;
    m_layout.GetRootLimits(minimum, maximum);
    // The limits are client sizes: the window's frame comes on top.
    const DWORD style = GetStyle();
    const DWORD exStyle = GetExStyle();
    // AdjustWindowRectEx cannot see the menu from the styles, so its presence is passed
    // separately; otherwise the limits would come out one menu bar too low.
    const BOOL menu = ::GetMenu(m_hWnd) != nullptr;
    CRect low(0, 0, minimum.cx, minimum.cy);
    CRect high(0, 0, maximum.cx, maximum.cy);
    ::AdjustWindowRectEx(&low, style, menu, exStyle);
    ::AdjustWindowRectEx(&high, style, menu, exStyle);
    lpMMI->ptMinTrackSize.x = low.Width();
    lpMMI->ptMinTrackSize.y = low.Height();
    // Capped after the frame is added, so the frame cannot push the maximum past kMaxExtent.
    lpMMI->ptMaxTrackSize.x = std::min<LONG>(high.Width(), CLayoutManager::kMaxExtent);
    lpMMI->ptMaxTrackSize.y = std::min<LONG>(high.Height(), CLayoutManager::kMaxExtent);
}
