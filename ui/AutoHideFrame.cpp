#include "ui/AutoHideFrame.h"

#include "ui/AutoHideBar.h"

IMPLEMENT_DYNCREATE(CAutoHideFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CAutoHideFrame, CFrameWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
struct AutoHideSide {
    UINT id;
    DWORD style;
};
const AutoHideSide kAutoHideSides[] = {
    {CAutoHideBar::kIdTop, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {CAutoHideBar::kIdBottom, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {CAutoHideBar::kIdLeft, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {CAutoHideBar::kIdRight, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};
}  // namespace

void CAutoHideFrame::EnableDocking(DWORD dwDockStyle)
{
    if (m_hWnd) {
        for (const AutoHideSide& side : kAutoHideSides) {
            if (!(side.style & dwDockStyle & CBRS_ALIGN_ANY) || ::GetDlgItem(m_hWnd, static_cast<int>(side.id)))
                continue;
            auto* bar = new CAutoHideBar;
            if (!bar->Create(this, side.style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, side.id)) {
                delete bar;
                continue;
            }
            // Outside every dock bar: laid out first of the bars.
            ::SetWindowPos(bar->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    CFrameWnd::EnableDocking(dwDockStyle);
}

CAutoHideBar* CAutoHideFrame::GetAutoHideBar(DWORD dwSide) const
{
    for (const AutoHideSide& side : kAutoHideSides)
        if (side.style & dwSide & CBRS_ALIGN_ANY)
            return dynamic_cast<CAutoHideBar*>(
                CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(side.id))));
    return nullptr;
}

void CAutoHideFrame::ShowPageBar(CTabbedPaneBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar)
        return;
    if (!bShow) {
        for (const AutoHideSide& side : kAutoHideSides) {
            CAutoHideBar* bar = GetAutoHideBar(side.style & CBRS_ALIGN_ANY);
            if (!bar)
                continue;
            bool restored = false;
            for (CAutoHideGroup* group : bar->m_groups)
                if (group->m_pBar == pBar && !group->m_items.empty()) {
                    group->Restore();
                    restored = true;
                }
            if (restored)
                bar->TidyGroups();
        }
    }
    ShowControlBar(pBar, bShow, bDelay);
}

CRect CAutoHideFrame::GetClientAreaRect() const
{
    CRect rect(0, 0, 0, 0);
    HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST_ID));
    if (pane) {
        ::GetWindowRect(pane, &rect);
    } else {
        ::GetClientRect(m_hWnd, &rect);
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    }
    return rect;
}

void CAutoHideFrame::OnDestroy()
{
    for (const AutoHideSide& side : kAutoHideSides) {
        CAutoHideBar* bar = GetAutoHideBar(side.style & CBRS_ALIGN_ANY);
        if (bar) {
            bar->DestroyWindow();
            delete bar;
        }
    }
    CFrameWnd::OnDestroy();
}
