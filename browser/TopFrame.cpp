/*
 * Sets up the picture tab bar when the frame window is created. OnCreate makes the bar as a child
 * window, gives it bitmaps from the folder that ImageFolder derives from the running program's
 * path, then fills in the tabs in one loop. Margin and background file names are fixed, while tab
 * pictures, tooltips and the right-hand bitmap are looked up through LangString.
 */
#include "browser/TopFrame.h"

#include <cstdio>

#include "base/DesktopHelpers.h"
#include "base/LangText.h"

IMPLEMENT_DYNCREATE(CTopFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CTopFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CString CTopFrame::ImageFolder()
{
    char path[MAX_PATH] = {0};
    ::GetModuleFileNameA(nullptr, path, sizeof(path));
    return ProgramFolderFromModulePath(path) + "images\\";
}

// Returning -1 makes the framework abandon the window's creation.
int CTopFrame::OnCreate(LPCREATESTRUCT)
{
    // The frame has no view of its own: the base creation would make one of
    // the context's class, which is this frame's class again.
    if (!m_wndTabBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
        return -1;
    const CString folder = ImageFolder();
    m_wndTabBar.SetBackBitmap(folder + "back.bmp");
    m_wndTabBar.SetLeftMarginBitmap(folder + "leftmargin.bmp");
    m_wndTabBar.SetRightBitmap(folder + LangString("TAB_RIGHT"));
    m_wndTabBar.SetTopMarginBitmap(folder + "topmargin.bmp");
    m_wndTabBar.SetBottomMarginBitmap(folder + "bottommargin.bmp");
    m_wndTabBar.SetTabCount(kTabCount);
    for (int32_t index = 0; index < kTabCount; ++index) {
        char key[32];
        std::snprintf(key, sizeof(key), "TAB%d_PIC", static_cast<int>(index + 1));
        m_wndTabBar.SetTabBitmap(index, folder + LangString(key));
        // Tabs start 85 pixels apart but are 83 wide, which leaves a 2-pixel gap: index 6 spans
        // 510 to 593.
        const int32_t left = kTabPitch * index;
        m_wndTabBar.SetTabRect(index, left, 0, left + kTabWidth, kTabHeight);
        std::snprintf(key, sizeof(key), "TAB%d_TOOLTIP", static_cast<int>(index + 1));
        m_wndTabBar.SetTabToolTip(index, LangString(key));
    }
    return 0;
}
