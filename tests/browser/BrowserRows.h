// The main frame's rows in a plain frame window, as the album tabs' tests
// meet them: every tab row's pane knows its tab's type (as the program's
// frame tells it), and the rows are laid out, shown and initialised.
#pragma once

#include "app/MainFrameRows.h"
#include "framework/Afx.h"
#include "ui/TabView1.h"

// The frame, or null when the frame or its rows could not be made.
inline CFrameWnd* CreateBrowserRows(CTabView1& splitter, const char* title, const CRect& rect)
{
    CFrameWnd* frame = new CFrameWnd;
    if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, rect))
        return nullptr;
    if (!CreateMainRows(splitter, frame, nullptr)) {
        frame->DestroyWindow();
        return nullptr;
    }
    for (int row = kFirstTabRow; row <= kLastTabRow; ++row)
        if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, splitter.GetRowPane(row)))
            pane->m_strType = TabTypeOfRow(row);
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    frame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return frame;
}
