// CTopFrame: the frame in the main window's first splitter row. Its only
// child is the picture tab bar with the seven album tabs; the framework's
// frame layout makes the bar fill the frame, since the bar carries the
// first pane id.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "ui/TopTabBar.h"

class CTopFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTopFrame)
public:
    enum { kTabCount = 7, kTabWidth = 83, kTabPitch = 85, kTabHeight = 32 };

    CTopTabBar& GetTabBar() { return m_wndTabBar; }

    // The folder of the bar's bitmaps: "images\" in the program folder.
    static CString ImageFolder();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);

    DECLARE_MESSAGE_MAP()

private:
    CTopTabBar m_wndTabBar;
};
