/*
 * Creates, finds and destroys the auto-hide bars through one table that pairs each side's control
 * id with its style. No pointers to the bars are kept: each lookup goes from the frame's handle
 * and the id to the permanent window object, so it works only while the frame's window exists.
 */
#include "ui/AutoHideSite.h"

#include "ui/AutoHideBar.h"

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

CFrameWnd* CAutoHideSite::Frame() const
{
    // A cross-cast: the site and CFrameWnd are sibling bases of the same object, so a static_cast
    // would not compile.
    return dynamic_cast<CFrameWnd*>(const_cast<CAutoHideSite*>(this));
}

void CAutoHideSite::EnableDocking(DWORD dwDockStyle)
{
    CFrameWnd* frame = Frame();
    if (frame->m_hWnd) {
        for (const AutoHideSide& side : kAutoHideSides) {
            // The mask drops the border bits, leaving the side alone to decide. A side whose id
            // already exists is skipped, so a second call adds only new sides.
            if (!(side.style & dwDockStyle & CBRS_ALIGN_ANY) || ::GetDlgItem(frame->m_hWnd, static_cast<int>(side.id)))
                continue;
            auto* bar = new CAutoHideBar;
            if (!bar->Create(frame, side.style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, side.id)) {
                // A frame without one of its sides' bars would lose a page
                // bar pinned to that side: the frame's making fails instead.
                delete bar;
                AfxThrowResourceException();
            }
            // Outside every dock bar: laid out first of the bars.
            ::SetWindowPos(bar->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    frame->EnableDocking(dwDockStyle);
}

CAutoHideBar* CAutoHideSite::GetAutoHideBar(DWORD dwSide) const
{
    // With several side bits the first match in table order wins: left and top together give the
    // top bar.
    for (const AutoHideSide& side : kAutoHideSides)
        if (side.style & dwSide & CBRS_ALIGN_ANY)
            return dynamic_cast<CAutoHideBar*>(
                CWnd::FromHandlePermanent(::GetDlgItem(Frame()->m_hWnd, static_cast<int>(side.id))));
    return nullptr;
}

void CAutoHideSite::ShowPageBar(CTabbedPaneBar* pBar, BOOL bShow, BOOL bDelay)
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
            // Tidying waits until the loop ends because it removes emptied groups from the vector
            // being walked.
            if (restored)
                bar->TidyGroups();
        }
    }
    Frame()->ShowControlBar(pBar, bShow, bDelay);
}

void CAutoHideSite::DestroyAutoHideBars()
{
    for (const AutoHideSide& side : kAutoHideSides) {
        CAutoHideBar* bar = GetAutoHideBar(side.style & CBRS_ALIGN_ANY);
        if (bar) {
            // The window goes first, then the object, which this loop deletes itself.
            bar->DestroyWindow();
            delete bar;
        }
    }
}
