// The document/view/frame trio made by a single-document template, and
// commands routed frame -> active view -> document -> application, with
// menu items updated through the update handlers before a pop-up opens.
#include <gtest/gtest.h>

#include "tests/support/TestApp.h"
#include "tests/framework/FrameworkTestIds.h"

namespace {

std::vector<std::string> g_log;

class CRoutingDoc : public CDocument {
    DECLARE_DYNCREATE(CRoutingDoc)
public:
    static int alive;
    int newDocumentCalls = 0;
    CRoutingDoc() { ++alive; }
    ~CRoutingDoc() override { --alive; }
    BOOL OnNewDocument() override
    {
        ++newDocumentCalls;
        return CDocument::OnNewDocument();
    }

protected:
    afx_msg void OnDocCommand() { g_log.push_back("doc"); }
    DECLARE_MESSAGE_MAP()
};
int CRoutingDoc::alive = 0;
IMPLEMENT_DYNCREATE(CRoutingDoc, CDocument)
BEGIN_MESSAGE_MAP(CRoutingDoc, CDocument)
    ON_COMMAND(ID_CMD_DOC, &CRoutingDoc::OnDocCommand)
END_MESSAGE_MAP()

class CRoutingView : public CView {
    DECLARE_DYNCREATE(CRoutingView)
public:
    static int alive;
    int initialUpdates = 0;
    CRoutingView() { ++alive; }
    ~CRoutingView() override { --alive; }
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }

protected:
    afx_msg void OnViewCommand() { g_log.push_back("view"); }
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    afx_msg void OnUpdateRenamed(CCmdUI* pCmdUI) { pCmdUI->SetText("New name"); }
    DECLARE_MESSAGE_MAP()
};
int CRoutingView::alive = 0;
IMPLEMENT_DYNCREATE(CRoutingView, CView)
BEGIN_MESSAGE_MAP(CRoutingView, CView)
    ON_COMMAND(ID_CMD_VIEW, &CRoutingView::OnViewCommand)
    ON_UPDATE_COMMAND_UI(ID_CMD_CHECKED, &CRoutingView::OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(ID_CMD_RENAMED, &CRoutingView::OnUpdateRenamed)
END_MESSAGE_MAP()

class CRoutingFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CRoutingFrame)
public:
    static int alive;
    CRoutingFrame() { ++alive; }
    ~CRoutingFrame() override { --alive; }

protected:
    // The frame also handles the view's command: the view must win.
    afx_msg void OnViewCommand() { g_log.push_back("frame took view command"); }
    afx_msg void OnFrameCommand() { g_log.push_back("frame"); }
    afx_msg void OnDisabledCommand() { g_log.push_back("disabled command ran"); }
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    afx_msg void OnRange(UINT id) { g_log.push_back("range " + std::to_string(id)); }
    afx_msg void OnUpdateRange(CCmdUI* pCmdUI) { pCmdUI->Enable(pCmdUI->m_nID != ID_CMD_RANGE_FIRST + 1); }
    DECLARE_MESSAGE_MAP()
};
int CRoutingFrame::alive = 0;
IMPLEMENT_DYNCREATE(CRoutingFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRoutingFrame, CFrameWnd)
    ON_COMMAND(ID_CMD_VIEW, &CRoutingFrame::OnViewCommand)
    ON_COMMAND(ID_CMD_FRAME, &CRoutingFrame::OnFrameCommand)
    ON_COMMAND(ID_CMD_DISABLED, &CRoutingFrame::OnDisabledCommand)
    ON_UPDATE_COMMAND_UI(ID_CMD_DISABLED, &CRoutingFrame::OnUpdateDisabled)
    ON_COMMAND_RANGE(ID_CMD_RANGE_FIRST, ID_CMD_RANGE_LAST, &CRoutingFrame::OnRange)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CMD_RANGE_FIRST, ID_CMD_RANGE_LAST, &CRoutingFrame::OnUpdateRange)
END_MESSAGE_MAP()

struct ItemState {
    UINT id;
    bool grayed;
    bool checked;
};

std::vector<ItemState> ReadStates(HMENU popup)
{
    std::vector<ItemState> states;
    for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
        UINT id = ::GetMenuItemID(popup, i);
        if (id == 0)
            continue;
        UINT state = ::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
        states.push_back({id, (state & MF_GRAYED) != 0, (state & MF_CHECKED) != 0});
    }
    return states;
}

class CommandRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        TestApp().m_nCmdShow = SW_HIDE;  // the frame takes the program's show command
        m_template = new CSingleDocTemplate(IDR_ROUTING, RUNTIME_CLASS(CRoutingDoc), RUNTIME_CLASS(CRoutingFrame),
                                            RUNTIME_CLASS(CRoutingView));
        TestApp().AddDocTemplate(m_template);
        CCommandLineInfo info;
        ASSERT_TRUE(TestApp().ProcessShellCommand(info));
        m_frame = dynamic_cast<CRoutingFrame*>(TestApp().m_pMainWnd);
        ASSERT_NE(nullptr, m_frame);
    }
    void TearDown() override
    {
        if (TestApp().m_pMainWnd)
            TestApp().m_pMainWnd->SendMessage(WM_CLOSE);
        // Closing the main window ends the loop: take the quit message away.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    // Sends the command; what the application's map did joins the log.
    void Command(UINT id)
    {
        TestApp().commands.clear();
        m_frame->SendMessage(WM_COMMAND, id, 0);
        g_log.insert(g_log.end(), TestApp().commands.begin(), TestApp().commands.end());
    }

    CSingleDocTemplate* m_template = nullptr;
    CRoutingFrame* m_frame = nullptr;
};

TEST_F(CommandRouting, TemplateMakesFrameViewAndDocumentAndTheViewFillsTheClient)
{
    auto* view = dynamic_cast<CRoutingView*>(m_frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    auto* doc = dynamic_cast<CRoutingDoc*>(view->GetDocument());
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(doc, m_template->GetDocument());
    EXPECT_EQ(1, doc->newDocumentCalls);
    EXPECT_EQ(1, view->initialUpdates);
    EXPECT_EQ(static_cast<int>(AFX_IDW_PANE_FIRST), view->GetDlgCtrlID());

    // The title is the first line of the string resource.
    CString title;
    m_frame->GetWindowText(title);
    EXPECT_STREQ("Untitled - Routing Frame", title);

    // RecalcLayout gives the first pane the whole client area, also after
    // a resize.
    m_frame->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client, pane;
    m_frame->GetClientRect(&client);
    view->GetWindowRect(&pane);
    m_frame->ScreenToClient(&pane);
    EXPECT_EQ(client, pane);
}

TEST_F(CommandRouting, CommandsGoToTheViewThenDocumentThenFrameThenApplication)
{
    const struct {
        UINT id;
        const char* expected;
    } cases[] = {
        {ID_CMD_VIEW, "view"},     // the view comes before the frame
        {ID_CMD_DOC, "doc"},       // the document after its view
        {ID_CMD_FRAME, "frame"},
        {ID_CMD_APP, "app"},       // the application last
        {ID_CMD_RANGE_FIRST + 2, "range 32812"},
    };
    for (const auto& c : cases) {
        g_log.clear();
        Command(c.id);
        EXPECT_EQ(std::vector<std::string>{c.expected}, g_log) << c.id;
    }

    // A menu or accelerator command whose update handler disables it does
    // not run; nor does a disabled id of a range.
    g_log.clear();
    Command(ID_CMD_DISABLED);
    Command(ID_CMD_RANGE_FIRST + 1);
    EXPECT_TRUE(g_log.empty());
    // A command nobody handles is harmless.
    Command(ID_CMD_NONE);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(CommandRouting, PopupItemsAreUpdatedBeforeThePopupOpens)
{
    HMENU bar = ::GetMenu(m_frame->m_hWnd);
    ASSERT_NE(nullptr, bar);
    HMENU popup = ::GetSubMenu(bar, 0);

    // A real pop-up: the menu loop sends WM_INITMENUPOPUP to the owner; a
    // timer reads the items while it is open and closes it.
    static std::vector<ItemState> seen;
    seen.clear();
    static HMENU s_popup;
    s_popup = popup;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        seen = ReadStates(s_popup);
        ::EndMenu();
    });
    m_frame->SetForegroundWindow();
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RETURNCMD, 10, 10, 0, m_frame->m_hWnd, nullptr);
    ::KillTimer(nullptr, timer);
    if (seen.empty()) {
        // Some window managers refuse the menu loop for an unfocused owner;
        // the frame's handler is then driven directly.
        m_frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        seen = ReadStates(popup);
    }

    const struct {
        UINT id;
        bool grayed;
        bool checked;
    } expected[] = {
        {ID_CMD_VIEW, false, false},     {ID_CMD_DOC, false, false},      {ID_CMD_APP, false, false},
        {ID_CMD_FRAME, false, false},    {ID_CMD_NONE, true, false},      {ID_CMD_DISABLED, true, false},
        {ID_CMD_CHECKED, true, true},    {ID_CMD_RENAMED, true, false},   {ID_CMD_RANGE_FIRST + 1, true, false},
    };
    ASSERT_EQ(std::size(expected), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(expected[i].id, seen[i].id);
        EXPECT_EQ(expected[i].grayed, seen[i].grayed) << seen[i].id;
        EXPECT_EQ(expected[i].checked, seen[i].checked) << seen[i].id;
    }
    char text[64] = {};
    ::GetMenuStringA(popup, ID_CMD_RENAMED, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("New name", text);
}

TEST_F(CommandRouting, ClosingTheMainFrameDeletesFrameViewAndDocumentAndEndsTheLoop)
{
    EXPECT_EQ(1, CRoutingFrame::alive);
    EXPECT_EQ(1, CRoutingView::alive);
    EXPECT_EQ(1, CRoutingDoc::alive);
    m_frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(0, CRoutingFrame::alive);
    EXPECT_EQ(0, CRoutingView::alive);
    EXPECT_EQ(0, CRoutingDoc::alive);
    EXPECT_EQ(nullptr, TestApp().m_pMainWnd);
    EXPECT_EQ(nullptr, m_template->GetDocument());
    MSG msg;
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

}  // namespace
