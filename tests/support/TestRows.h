// The main window's rows in a plain frame window, for the tests of the
// tab panes, the bars and the main list without the whole main window:
// made as the program's frame makes them (tab panes tagged, laid out,
// shown, the first update sent), switched as it switches them.
#pragma once

#include <memory>

#include "framework/Afx.h"

class CTabView1;

class CTestRows {
public:
    CTestRows();
    ~CTestRows();
    CTestRows(const CTestRows&) = delete;
    CTestRows& operator=(const CTestRows&) = delete;

    // False when the frame or its rows could not be made.
    bool Create(const char* title, const CRect& rect = CRect(0, 0, 1000, 700));
    void Destroy();

    CFrameWnd* Frame() const { return m_frame; }
    CTabView1& Splitter() { return *m_splitter; }
    // The row shown below the tab strip.
    int Current() const { return m_current; }
    // The tab pane of a tab row; null for other rows.
    CTabView1* TabPane(int row);

    // Shows the row in place of the current one and lays the frame out
    // again; the row's pane.
    CWnd* Show(int row);
    // Shows the tab's pane and opens it as the main window does on a first
    // visit (tree, album list, grid); the pane, null when the row has none.
    CTabView1* OpenTab(int row);
    CTabView1* OpenTab(const char* type);
    // The tab row of a type letter; 0 when none has it.
    static int RowOfType(const char* type);

private:
    CFrameWnd* m_frame = nullptr;
    HWND m_hFrame = nullptr;
    std::unique_ptr<CTabView1> m_splitter;
    int m_current = 1;
};
