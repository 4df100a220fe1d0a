// Form, list and tree views in a splitter of a real frame: the form's data
// exchange and its commands, Tab moving between its controls, the control
// views answering their controls' messages, and drag images over them.
#include <gtest/gtest.h>

#include "tests/support/TestApp.h"
#include "tests/framework/FrameworkTestIds.h"

namespace {

// The message handlers of the form and the list append here, and tests compare the whole vector,
// so both the entries and their order count. SetUp clears it, so a test sees only what it caused.
std::vector<std::string> g_log;

class CViewsDoc : public CDocument {
    DECLARE_DYNCREATE(CViewsDoc)
};
IMPLEMENT_DYNCREATE(CViewsDoc, CDocument)

class CTestForm : public CFormView {
    DECLARE_DYNCREATE(CTestForm)
public:
    CTestForm() : CFormView(IDD_FORM) {}
    CString m_name = "Alpha";
    int m_count = 7;
    int initialUpdates = 0;

    // The same lines serve both directions: UpdateData(FALSE) copies members to controls,
    // UpdateData(TRUE) copies controls to members. The name is exchanged before the count, so it
    // has already been copied when a count fails to parse.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_FORM_NAME, m_name);
        DDX_Text(pDX, IDC_FORM_COUNT, m_count);
    }
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        // The base class does the first exchange from members to controls; without this call the
        // edit fields would not show "Alpha" and 7.
        CFormView::OnInitialUpdate();
    }

protected:
    // Logs the member as it stands and does no exchange first, so text sitting in the edit control
    // has no effect on the entry.
    afx_msg void OnGo() { g_log.push_back("go " + std::string(static_cast<const char*>(m_name))); }
    afx_msg void OnViewCommand() { g_log.push_back("form"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestForm, CFormView)
BEGIN_MESSAGE_MAP(CTestForm, CFormView)
    ON_BN_CLICKED(IDC_FORM_GO, &CTestForm::OnGo)
    ON_COMMAND(ID_CMD_VIEW, &CTestForm::OnViewCommand)
END_MESSAGE_MAP()

class CTestList : public CListView {
    DECLARE_DYNCREATE(CTestList)
protected:
    // The list sends its notifications to its parent, the splitter. The reflecting map entry below
    // catches them once they have been handed back to the list's own window.
    afx_msg void OnClick(NMHDR*, LRESULT* pResult)
    {
        g_log.push_back("list click");
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestList, CListView)
BEGIN_MESSAGE_MAP(CTestList, CListView)
    ON_NOTIFY_REFLECT(NM_CLICK, &CTestList::OnClick)
END_MESSAGE_MAP()

class CTestTree : public CTreeView {
    DECLARE_DYNCREATE(CTestTree)
};
IMPLEMENT_DYNCREATE(CTestTree, CTreeView)

class CViewsFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CViewsFrame)
public:
    CSplitterWnd m_split;

protected:
    // The panes are made left to right, and the first failure ends the chain and makes the frame's
    // creation fail. All three get the same context, which is how they come to share one document.
    // The asked widths, 260 + 160 + 160 = 580, fit the 640 the fixture gives the frame.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        return m_split.CreateStatic(this, 1, 3) &&
               m_split.CreateView(0, 0, RUNTIME_CLASS(CTestForm), CSize(260, 200), pContext) &&
               m_split.CreateView(0, 1, RUNTIME_CLASS(CTestList), CSize(160, 200), pContext) &&
               m_split.CreateView(0, 2, RUNTIME_CLASS(CTestTree), CSize(160, 200), pContext);
    }
};
IMPLEMENT_DYNCREATE(CViewsFrame, CFrameWnd)

std::string ClassOf(HWND hWnd)
{
    char name[64] = {};
    ::GetClassNameA(hWnd, name, sizeof(name));
    return name;
}

std::string TextOf(HWND hWnd)
{
    // Zeroed, so a window that gives no text reads as an empty string; text past 255 characters is
    // cut.
    char text[256] = {};
    ::SendMessageA(hWnd, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

// Each test gets its own document, frame and three views, built the way an application starts up,
// and closes them again afterwards.
class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // The frame is shown with this value when the shell command creates it, so it has to be
        // set first. TearDown puts SW_HIDE back.
        TestApp().m_nCmdShow = SW_SHOW;
        TestApp().AddDocTemplate(new CSingleDocTemplate(IDR_VIEWS, RUNTIME_CLASS(CViewsDoc),
                                                        RUNTIME_CLASS(CViewsFrame), RUNTIME_CLASS(CTestForm)));
        // A default command line means "new file", which makes the template create the document,
        // the frame and, through OnCreateClient, the panes.
        CCommandLineInfo info;
        ASSERT_TRUE(TestApp().ProcessShellCommand(info));
        m_frame = dynamic_cast<CViewsFrame*>(TestApp().m_pMainWnd);
        ASSERT_NE(nullptr, m_frame);
        m_frame->SetWindowPos(nullptr, 0, 0, 640, 360, SWP_NOZORDER);
        m_frame->SetForegroundWindow();
        // Handles what showing and sizing the frame left in the queue before the tests look at the
        // windows.
        PumpPending();
        // Columns follow the order in OnCreateClient. A pane of another class gives null here,
        // which the assertion below catches.
        m_form = dynamic_cast<CTestForm*>(m_frame->m_split.GetPane(0, 0));
        m_list = dynamic_cast<CTestList*>(m_frame->m_split.GetPane(0, 1));
        m_tree = dynamic_cast<CTestTree*>(m_frame->m_split.GetPane(0, 2));
        ASSERT_TRUE(m_form && m_list && m_tree);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp has failed, so there may be no main window
        // to close.
        if (TestApp().m_pMainWnd)
            TestApp().m_pMainWnd->SendMessage(WM_CLOSE);
        MSG msg;
        // Closing the main window posts a quit message. It is taken out here, since the next
        // test's message pump would otherwise meet it.
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        TestApp().m_nCmdShow = SW_HIDE;
    }
    // None of these pointers own anything: the frame and the views delete themselves with their
    // windows, so they are not to be used once WM_CLOSE has been sent.
    CViewsFrame* m_frame = nullptr;
    CTestForm* m_form = nullptr;
    CTestList* m_list = nullptr;
    CTestTree* m_tree = nullptr;
};

TEST_F(Views, FormIsAChildDialogWhoseDataRoundTrips)
{
    const HWND hForm = m_form->GetSafeHwnd();
    // This is the system's window class for dialogs: the form is a real dialog made from its
    // template, turned into a child of the splitter.
    EXPECT_EQ("#32770", ClassOf(hForm));
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hForm, GWL_STYLE));
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & (WS_POPUP | WS_CAPTION));
    EXPECT_EQ(m_frame->m_split.GetSafeHwnd(), ::GetParent(hForm));
    // The splitter finds a pane by its child window id, so a form with the wrong id would be lost
    // to GetPane.
    EXPECT_EQ(m_frame->m_split.IdFromRowCol(0, 0), ::GetDlgCtrlID(hForm));
    ASSERT_NE(nullptr, m_form->GetDocument());
    EXPECT_EQ(m_form->GetDocument(), m_list->GetDocument());

    // The initial update moved the members into the controls.
    EXPECT_EQ(1, m_form->initialUpdates);
    const HWND hName = ::GetDlgItem(hForm, IDC_FORM_NAME);
    EXPECT_EQ("Alpha", TextOf(hName));
    EXPECT_EQ("7", TextOf(::GetDlgItem(hForm, IDC_FORM_COUNT)));

    // And back, as the user typed it.
    ::SendMessageA(hName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Beta"));
    ::SendMessageA(::GetDlgItem(hForm, IDC_FORM_COUNT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("42"));
    ASSERT_TRUE(m_form->UpdateData(TRUE));
    EXPECT_STREQ("Beta", m_form->m_name);
    EXPECT_EQ(42, m_form->m_count);

    // A bad number fails validation (its message is answered) and keeps the member.
    ::SendMessageA(::GetDlgItem(hForm, IDC_FORM_COUNT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("many"));
    {
        // Answers the message box that the failed exchange puts up, so nobody has to press OK; it
        // must be alive while UpdateData runs. Exactly one message is expected.
        ScopedMessageBoxAnswer answer(IDOK);
        EXPECT_FALSE(m_form->UpdateData(TRUE));
        EXPECT_EQ(1u, answer.texts.size());
    }
    EXPECT_EQ(42, m_form->m_count);
}

// A form that lays its controls out to fit its pane hides its scroll bars
// when it is sized; in a pane smaller than its template the form showed
// them again from the size that hiding them sent, and so on until the stack
// ran out.
class CFittingForm : public CFormView {
public:
    CFittingForm() : CFormView(IDD_FORM) {}
    int sizes = 0;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        ++sizes;
        // Hiding visible bars changes the client area and sends WM_SIZE again from inside this
        // handler, so calls can nest. The counter goes up on entry and therefore counts the nested
        // ones too.
        CFormView::OnSize(nType, cx, cy);
        ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFittingForm, CFormView)
    ON_WM_SIZE()
END_MESSAGE_MAP()

TEST_F(Views, AFormThatHidesItsBarsIsNotSizedWithoutEnd)
{
    CFittingForm* form = new CFittingForm;  // a view deletes itself with its window
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 60), m_frame, 0x7F00));
    // Sizes received during creation are not part of the measurement.
    form->sizes = 0;
    form->SetWindowPos(nullptr, 0, 0, 120, 70, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
    // The limit is a loose ceiling, not an expected count: some repeats are fine, an endless
    // exchange is not.
    EXPECT_LE(form->sizes, 12) << "the bars came and went again and again";
    const DWORD style = form->GetStyle();
    EXPECT_FALSE(style & (WS_HSCROLL | WS_VSCROLL));
    CRect client;
    form->GetClientRect(&client);
    // With no border and no bars the client area equals the window, so a bar still taking up room
    // would show as a smaller size.
    EXPECT_EQ(CSize(120, 70), client.Size());
    form->DestroyWindow();
}

TEST_F(Views, FormTakesItsControlsAndTheFramesCommands)
{
    // Only the member changes, not the edit control, which is why "go Gamma" is expected although
    // the control still says "Alpha".
    m_form->m_name = "Gamma";
    ::SendMessageA(::GetDlgItem(m_form->GetSafeHwnd(), IDC_FORM_GO), BM_CLICK, 0, 0);
    // The frame passes commands on to its active view, so the form must be the active one to
    // receive the menu command.
    m_frame->SetActiveView(m_form);
    m_frame->SendMessage(WM_COMMAND, ID_CMD_VIEW, 0);
    EXPECT_EQ((std::vector<std::string>{"go Gamma", "form"}), g_log);
}

TEST_F(Views, TabMovesBetweenTheFormsControls)
{
    m_frame->SetActiveView(m_form);
    const HWND hName = ::GetDlgItem(m_form->GetSafeHwnd(), IDC_FORM_NAME);
    const HWND hCount = ::GetDlgItem(m_form->GetSafeHwnd(), IDC_FORM_COUNT);
    // The Tab key below needs a starting point: activating the form has to bring the focus to its
    // first control.
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == hName; }));
    ::PostMessageA(hName, WM_KEYDOWN, VK_TAB, 0x000F0001);
    // The key is posted, not sent, because Tab is turned into a focus move while the message loop
    // translates messages, and a sent message bypasses that loop.
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == hCount; }));
}

TEST_F(Views, ControlViewsAnswerTheirControlsMessages)
{
    // The view's own window is the control, with no outer window around a child, so messages sent
    // to the view's handle reach the list directly.
    EXPECT_EQ("SysListView32", ClassOf(m_list->GetSafeHwnd()));
    EXPECT_EQ("SysTreeView32", ClassOf(m_tree->GetSafeHwnd()));
    EXPECT_EQ(m_frame->m_split.GetSafeHwnd(), ::GetParent(m_list->GetSafeHwnd()));

    CListCtrl& list = m_list->GetListCtrl();
    EXPECT_EQ(m_list->GetSafeHwnd(), list.GetSafeHwnd());
    EXPECT_EQ(0, list.InsertItem(0, "first"));
    EXPECT_EQ(1, list.InsertItem(1, "second"));
    EXPECT_EQ(2, ::SendMessageA(m_list->GetSafeHwnd(), LVM_GETITEMCOUNT, 0, 0));
    EXPECT_STREQ("second", list.GetItemText(1, 0));
    // The handle map still knows the view, not a control wrapper.
    EXPECT_EQ(m_list, CWnd::FromHandlePermanent(m_list->GetSafeHwnd()));

    CTreeCtrl& tree = m_tree->GetTreeCtrl();
    HTREEITEM root = tree.InsertItem("root");
    ASSERT_NE(nullptr, root);
    tree.InsertItem("leaf", root);
    EXPECT_EQ(2, ::SendMessageA(m_tree->GetSafeHwnd(), TVM_GETCOUNT, 0, 0));

    // A click on the list comes back to the view as a reflected notification.
    NMHDR hdr = {m_list->GetSafeHwnd(), static_cast<UINT_PTR>(::GetDlgCtrlID(m_list->GetSafeHwnd())),
                 static_cast<UINT>(NM_CLICK)};
    m_frame->m_split.SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ((std::vector<std::string>{"list click"}), g_log);

    // The control paints itself.
    ::RedrawWindow(m_list->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpPending();
    EXPECT_TRUE(SaveWindowImage(m_frame->GetSafeHwnd(), "framework-views.png"));
}

TEST_F(Views, DragImageOverAListView)
{
    // The image is drawn through a memory device context, as the list's
    // drag image is.
    CClientDC screen(m_list);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 32, 24));
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, 32, 24, RGB(250, 255, 250));
    memory.FillSolidRect(4, 4, 24, 16, RGB(200, 0, 0));
    // A bitmap cannot be handed to an image list while it is selected into a device context, so it
    // is released before Add and Replace.
    memory.SelectObject(old);

    CImageList images;
    ASSERT_TRUE(images.Create(32, 24, ILC_COLOR24 | ILC_MASK, 0, 1));
    // Pixels of this colour become transparent. That is the 4-pixel border left around the red
    // block: 4 + 24 + 4 = 32 across and 4 + 16 + 4 = 24 down.
    EXPECT_EQ(0, images.Add(&bitmap, RGB(250, 255, 250)));
    EXPECT_TRUE(images.Replace(0, &bitmap, nullptr));
    EXPECT_TRUE(images.SetImageCount(3));
    EXPECT_EQ(3, images.GetImageCount());

    EXPECT_TRUE(images.BeginDrag(0, CPoint(5, 5)));
    // Entering locks the window's updates until DragLeave, so the two must be paired on the same
    // window, with EndDrag last. DragShowNolock hides and shows the image without giving up the
    // lock.
    EXPECT_TRUE(CImageList::DragEnter(m_list, CPoint(20, 20)));
    EXPECT_TRUE(CImageList::DragMove(CPoint(40, 30)));
    EXPECT_TRUE(CImageList::DragShowNolock(FALSE));
    EXPECT_TRUE(CImageList::DragShowNolock(TRUE));
    EXPECT_TRUE(CImageList::DragLeave(m_list));
    CImageList::EndDrag();
}

}  // namespace
