#include "tests/support/TestRows.h"

#include <string>

#include "app/MainFrameRows.h"
#include "browser/AlbumTabPane.h"
#include "ui/TabView1.h"

CTestRows::CTestRows() = default;

CTestRows::~CTestRows() { Destroy(); }

bool CTestRows::Create(const char* title, const CRect& rect)
{
    Destroy();
    m_splitter.reset(new CTabView1);
    m_frame = new CFrameWnd;
    if (!m_frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, rect)) {
        // A window that came and went took the object with it; one that
        // never came leaves a little memory to a failing test.
        m_frame = nullptr;
        return false;
    }
    m_hFrame = m_frame->GetSafeHwnd();
    if (!CreateMainRows(*m_splitter, m_frame, nullptr)) {
        Destroy();
        return false;
    }
    m_current = 1;
    m_frame->RecalcLayout();
    m_frame->ShowWindow(SW_SHOW);
    m_frame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return true;
}

void CTestRows::Destroy()
{
    // The frame deletes itself with its window (a test may close it
    // first); the splitter is ours.
    if (m_frame && ::IsWindow(m_hFrame))
        m_frame->DestroyWindow();
    m_frame = nullptr;
    m_hFrame = nullptr;
    m_splitter.reset();
}

CTabView1* CTestRows::TabPane(int row)
{
    if (row < kFirstTabRow || row > kLastTabRow || !m_splitter || !m_splitter->GetSafeHwnd())
        return nullptr;
    return DYNAMIC_DOWNCAST(CTabView1, m_splitter->GetRowPane(row));
}

CWnd* CTestRows::Show(int row)
{
    CWnd* pane = SwitchMainRow(*m_splitter, m_current, row);
    m_current = row;
    m_frame->RecalcLayout();
    return pane;
}

CTabView1* CTestRows::OpenTab(int row)
{
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, Show(row));
    if (pane)
        OpenAlbumTabPane(pane);
    return pane;
}

CTabView1* CTestRows::OpenTab(const char* type)
{
    const int row = RowOfType(type);
    return row ? OpenTab(row) : nullptr;
}

int CTestRows::RowOfType(const char* type)
{
    for (int row = kFirstTabRow; row <= kLastTabRow; ++row)
        if (std::string(TabTypeOfRow(row)) == type)
            return row;
    return 0;
}
