// The photo import screen's button strip on real windows: a folder chosen
// as the source is searched and staged on the import thread, a source
// without pictures starts nothing, Import with nothing staged says so,
// and finishing empties the staging area and gives the screen back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "import/ImportFileDlg.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoTopFormView.h"
#include "tests/support/LibraryFixture.h"

namespace {

// Steps run on the open-file dialog from inside its modal loop, one per
// tick; a step returns false to be tried again.
std::vector<std::function<bool(HWND)>>* g_dialogSteps = nullptr;
// Moves on only when a step returns true, so once the dialog has closed it equals the number of
// steps that succeeded. The test compares it with the size of the script.
size_t g_nextDialogStep = 0;

// A timer callback without a window: the dialog's own modal loop dispatches the tick, so this runs
// on the test's thread while ChooseSource is still blocked. Each tick runs at most one step.
void CALLBACK RunDialogStep(HWND, UINT, UINT_PTR, DWORD)
{
    // Ticks can still arrive after the last step, while the dialog is closing, and they must not
    // index past the end of the script.
    if (!g_dialogSteps || g_nextDialogStep >= g_dialogSteps->size())
        return;
    HWND dialog = nullptr;
    // Goes through the top-level windows of the standard dialog class, resuming after the previous
    // hit, until one is visible and belongs to this thread. If none does, dialog ends up null and
    // the step waits for the next tick.
    while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr)
        if (GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId() && IsWindowVisible(dialog))
            break;
    if (dialog && (*g_dialogSteps)[g_nextDialogStep](dialog))
        ++g_nextDialogStep;
}

// Types text into the dialog's file name field and presses Open.
bool TypeAndOpen(HWND dialog, const std::string& text)
{
    HWND field = GetDlgItem(dialog, 1148);  // the file name combo box
    if (!field)
        field = GetDlgItem(dialog, 1152);  // or the plain field
    if (!field)
        return false;
    SetWindowTextA(field, text.c_str());
    // Posted, not sent, so the timer callback returns before the dialog acts on the button and
    // perhaps closes.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
}

// Puts the button strip into a one-pane splitter in a real frame and stands in for the rest of the
// screen: host callbacks are counted and message boxes are recorded as text. Tests drive the strip
// through ChooseSource and Press, then use WaitForRun to let the import thread's messages through.
class ImportTopViewTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Answering IDOK at once keeps a message box from blocking the test. The earlier handler
        // is kept because this one captures the fixture and must be gone before the fixture is.
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        m_manager.reset(new CImportManager);
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, "import", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 120)));
        m_splitter.reset(new CSplitterWnd);
        ASSERT_TRUE(m_splitter->CreateStatic(m_frame, 1, 1));
        ASSERT_TRUE(m_splitter->CreateView(0, 0, RUNTIME_CLASS(CImportPhotoTopFormView), CSize(800, 48), nullptr));
        m_frame->RecalcLayout();
        m_frame->ShowWindow(SW_SHOW);
        m_view = static_cast<CImportPhotoTopFormView*>(m_splitter->GetPane(0, 0));
        CImportPhotoTopFormView::Host host;
        host.refreshStaged = [this]() { ++m_refreshes; };
        host.leave = [this](int32_t category, int32_t album) {
            ++m_leaves;
            EXPECT_EQ(0, category);
            EXPECT_EQ(0, album);
        };
        m_view->SetHost(host);
        m_view->SetImportManager(&db(), m_manager.get());
        m_card = CString(m_folder.c_str()) + "\\card";
        // CreateDirectoryA makes one level at a time, so the parent has to come before DCIM.
        CreateDirectoryA(m_card, nullptr);
        CreateDirectoryA(m_card + "\\DCIM", nullptr);
    }

    void TearDown() override
    {
        // The view was given a plain pointer to the manager, so the windows go first and the
        // manager after them.
        m_frame->DestroyWindow();
        m_splitter.reset();
        m_manager.reset();
        AfxSetMessageBoxHandler(m_previousBox);
        LibraryTest::TearDown();
    }

    // Answers the messages of the running staging until it has ended.
    bool WaitForRun()
    {
        // Gives up after 30 seconds. Each pass empties the message queue before testing for the
        // end, because the refresh that is waited for may come from one of those messages.
        for (const DWORD until = GetTickCount() + 30000; GetTickCount() < until;) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            // A stopped thread alone is not enough: it also looks stopped before the screen has
            // been refreshed. Callers that start a second run must set m_refreshes back to 0
            // first, or an old refresh satisfies this test.
            if (!m_manager->IsImportRunning() && m_refreshes > 0)
                return true;
            // Sleeps until a message arrives, or 50 ms at most, so the loop does not spin while
            // the thread works.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return false;
    }

    // The click is sent, so the button's handler has finished when this returns and its results
    // can be checked at once.
    void Press(int id)
    {
        HWND button = ::GetDlgItem(m_view->m_hWnd, id);
        ASSERT_NE(nullptr, button);
        ::SendMessageA(button, BM_CLICK, 0, 0);
    }

    std::unique_ptr<CImportManager> m_manager;
    CFrameWnd* m_frame = nullptr;
    std::unique_ptr<CSplitterWnd> m_splitter;
    CImportPhotoTopFormView* m_view = nullptr;
    CString m_card;
    int m_refreshes = 0;
    int m_leaves = 0;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(ImportTopViewTest, AChosenFolderIsSearchedAndStagedAndFinishingEmptiesTheStagingArea)
{
    // Nothing there: no run, and Import says there is nothing to import
    // (no album picker).
    m_view->ChooseSource(CImportPhotoTopFormView::kFirstDriveId, m_card);
    EXPECT_FALSE(m_manager->IsImportRunning());
    Press(CImportPhotoTopFormView::kImportId);
    EXPECT_EQ(0, m_refreshes);
    EXPECT_EQ(std::vector<std::string>{"IDS_IMPORT_NOTHING"}, m_messages);
    m_messages.clear();

    CPixImage image;
    // One picture lies in the chosen folder and one in DCIM, so a total of 2 is reached only if
    // sub-folders are searched.
    ASSERT_TRUE(image.Create(120, 90, 24, PIXIMAGE_FORMAT_JPG));
    ASSERT_TRUE(image.Save(m_card + "\\top.jpg", PIXIMAGE_FORMAT_JPG));
    ASSERT_TRUE(image.Save(m_card + "\\DCIM\\deep.jpg", PIXIMAGE_FORMAT_JPG));
    m_view->ChooseSource(CImportPhotoTopFormView::kFirstDriveId, m_card);
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(2, m_manager->GetStagedTotal()) << "the folder and its sub-folders are searched";
    // Kept in a variable because the same paths are checked again after Finish.
    const CString temp = m_manager->GetTempFolder();
    EXPECT_TRUE(IsExistingFile(JoinPath(temp, "top.jpg")));
    // A picture from a sub-folder is staged without its DCIM part, and its counterpart in Th
    // carries the same file name.
    EXPECT_TRUE(IsExistingFile(JoinPath(temp, "Th\\deep.jpg")));
    char progress[256] = {0};
    ::GetDlgItemTextA(m_view->m_hWnd, CImportPhotoTopFormView::kProgressLabelId, progress, sizeof(progress));
    EXPECT_STRNE("", progress) << "the run's progress is shown";

    // Ids of 8000 and less are no source.
    m_view->ChooseSource(8000, m_card);
    EXPECT_FALSE(m_manager->IsImportRunning());
    // No camera in this version: the user is told.
    m_view->ChooseSource(CImportPhotoTopFormView::kCameraId);
    // The list was cleared after the first Import, so this also shows that neither the staging run
    // nor the refused id 8000 raised a message.
    EXPECT_EQ(std::vector<std::string>{"IDS_NO_CAMERA"}, m_messages);

    Press(CImportPhotoTopFormView::kFinishId);
    EXPECT_EQ(1, m_leaves);
    EXPECT_EQ(0, m_manager->GetStagedTotal());
    EXPECT_FALSE(IsExistingFile(JoinPath(temp, "top.jpg")));
    EXPECT_FALSE(IsExistingFile(JoinPath(temp, "Th\\deep.jpg")));
    EXPECT_TRUE(IsExistingFile(m_card + "\\top.jpg")) << "the sources stay";
    // The entries of the run that was left are gone with its files.
    CXmlDocumentLock lock;
    EXPECT_TRUE(GetXMLChildElements(m_manager->GetStagedList().Get()).empty());
}

}  // namespace

namespace {

// Each row scripts the dialog and gives the number of files that should be staged. The rows share
// one view and manager, so the loop has to undo each run before the next.
TEST_F(ImportTopViewTest, FilesChosenInTheOpenDialogAreStagedAndCancelStartsNothing)
{
    CPixImage image;
    ASSERT_TRUE(image.Create(120, 90, 24, PIXIMAGE_FORMAT_JPG));
    for (const char* name : {"\\one.jpg", "\\two.jpg", "\\three.jpg"})
        ASSERT_TRUE(image.Save(m_card + name, PIXIMAGE_FORMAT_JPG));
    // The step lambdas capture this string by reference, so it has to outlive the runs table.
    const std::string folder = static_cast<const char*>(m_card);
    struct Run {
        const char* name;
        std::vector<std::function<bool(HWND)>> steps;
        int32_t staged;
    } runs[] = {
        {"cancelled",
         {[](HWND dialog) {
             PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
             return true;
         }},
         0},
        {"two of the three",
         {[&](HWND dialog) { return TypeAndOpen(dialog, folder + "\\"); },
          [](HWND dialog) { return TypeAndOpen(dialog, "\"one.jpg\" \"three.jpg\""); }},
         2},
        {"the whole folder by Insert with select all",
         {[&](HWND dialog) { return TypeAndOpen(dialog, folder + "\\"); },
          [](HWND) {
              CImportFileDlg* running = CImportFileDlg::GetRunning();
              HWND child = running ? running->GetChild() : nullptr;
              HWND box = child ? GetDlgItem(child, CImportFileDlg::kSelectAllId) : nullptr;
              // The dialog may be visible before its child controls exist; returning false has the
              // step tried again at the next tick.
              if (!box)
                  return false;
              // The check is sent so that it is set before the click, which is only posted and
              // handled after this callback has returned.
              SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
              PostMessageA(GetDlgItem(child, CImportFileDlg::kInsertId), BM_CLICK, 0, 0);
              return true;
          }},
         3},
    };
    for (Run& run : runs) {
        SCOPED_TRACE(run.name);
        m_refreshes = 0;
        g_dialogSteps = &run.steps;
        g_nextDialogStep = 0;
        // With no window the system picks the timer's id, so the returned value is the one
        // KillTimer needs.
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, RunDialogStep);
        // Blocks until the dialog closes; the scripted steps run inside this call.
        m_view->ChooseSource(CImportPhotoTopFormView::kFilesId);
        KillTimer(nullptr, timer);
        g_dialogSteps = nullptr;
        EXPECT_EQ(run.steps.size(), g_nextDialogStep);
        // A cancelled dialog staged nothing, so there is no run to wait for and nothing to clear.
        if (run.staged == 0) {
            EXPECT_FALSE(m_manager->IsImportRunning()) << "no run";
            continue;
        }
        ASSERT_TRUE(WaitForRun());
        EXPECT_EQ(run.staged, m_manager->GetStagedTotal());
        EXPECT_TRUE(IsExistingFile(JoinPath(m_manager->GetTempFolder(), "three.jpg")));
        // two.jpg is the file left out of the two-file run, so it may be staged only when all 3
        // are expected.
        EXPECT_EQ(run.staged == 3, IsExistingFile(JoinPath(m_manager->GetTempFolder(), "two.jpg")));
        // The next run starts from an empty staging area.
        m_manager->DeleteTempFolder();
        // Files, total and list are cleared separately; a total left at 2 would spoil the next
        // row's expected 3.
        m_manager->SetStagedTotal(0);
        m_manager->ClearStagedList();
    }
    EXPECT_TRUE(m_messages.empty());
}

}  // namespace
