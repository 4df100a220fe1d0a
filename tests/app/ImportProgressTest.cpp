// A staging run's progress window on real windows: it shows over the pane
// with the run's texts, its Stop button ends an import of 200 photos within
// a second after the file in hand, and what was staged until then is whole
// (files, thumbnails, staged entries and the total agree) and files into
// an album that stays consistent.
#include <gtest/gtest.h>

#include <comdef.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ImportProgress.h"
#include "base/FileHelpers.h"
#include "base/XmlHelpers.h"
#include "browser/ProgressDlg.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "image/PixImage.h"
#include "import/ImportManager.h"
#include "tests/support/ConditionWatch.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestPixels.h"
#include "tests/support/TestWindows.h"

namespace {

int CountFiles(const CString& pattern)
{
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++count;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}

class ImportProgressTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        m_manager.reset(new CImportManager);
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, "import", WS_OVERLAPPEDWINDOW, CRect(40, 60, 840, 560)));
        m_frame->ShowWindow(SW_SHOW);
        m_manager->SetObserver([this](CImportManager::ImportEvent event, const CString& text) {
            if (event == CImportManager::kImportProgress)
                m_progress.Progress(text);
            else
                m_progress.Finish();
        });
    }
    void TearDown() override
    {
        if (m_manager && m_manager->IsImportRunning())
            m_manager->StopImport();
        m_manager.reset();
        m_frame->DestroyWindow();
        AfxSetMessageBoxHandler(m_previousBox);
        LibraryTest::TearDown();
    }

    std::unique_ptr<CImportManager> m_manager;
    CFrameWnd* m_frame = nullptr;
    CImportProgress m_progress;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(ImportProgressTest, StopEndsAnImportOf200PhotosWithinASecondAndLeavesAWholeLibrary)
{
    const CString sources = JoinPath(CString(m_folder.c_str()), "card");
    CreateDirectoryA(sources, nullptr);
    // Photos with a camera photo's grain, staged on two threads, so that the
    // run is still going when Stop is pressed on a machine of many processors.
    const CString firstPhoto = JoinPath(sources, "photo000.jpg");
    ASSERT_TRUE(PhotoLike(1600, 1200).Save(firstPhoto, PIXIMAGE_FORMAT_JPG));
    XmlElementPtr list;
    ASSERT_EQ(S_OK, db().GetXmlDocument()->createElement(_bstr_t("ImportRoot"), list.GetAddressOf()));
    for (int i = 0; i < 200; ++i) {
        CString name;
        name.Format("photo%03d.jpg", i);
        const CString path = JoinPath(sources, name);
        if (i > 0) {
            ASSERT_TRUE(::CreateHardLinkA(path, firstPhoto, nullptr) || ::CopyFileA(firstPhoto, path, TRUE));
        }
        IXMLDOMNode* node = AppendXMLChild(db().GetXmlDocument(), list.Get(), "Import");
        XmlElementPtr child;
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
        node->Release();
        SetXMLAttribute(child.Get(), "Action", "Image");
        SetXMLAttribute(child.Get(), "Name", path);
    }

    m_manager->SetStagingThreads(2);
    ASSERT_TRUE(m_manager->StartImport(list.Get()));
    m_progress.Start(m_frame, m_manager.get());
    CProgressDlg* window = m_progress.GetWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->IsWindowVisible());
    // At the pane's top-left corner.
    CRect pane, shown;
    m_frame->GetWindowRect(&pane);
    window->GetWindowRect(&shown);
    EXPECT_EQ(pane.TopLeft(), shown.TopLeft());
    HWND stop = ::GetDlgItem(window->m_hWnd, CProgressDlg::IDC_STOP);
    ASSERT_NE(nullptr, stop);
    EXPECT_TRUE(::IsWindowVisible(stop));

    // Some files in, the user presses Stop.
    const CString stagedPictures = JoinPath(m_manager->GetTempFolder(), "*.jpg");
    ASSERT_TRUE(PumpUntil([this, &stagedPictures]() {
        return CountFiles(stagedPictures) >= 10 || !m_manager->IsImportRunning();
    }, 30000));
    ASSERT_TRUE(m_manager->IsImportRunning()) << "the run ended before Stop could be pressed";
    HWND statusLabel = ::GetDlgItem(window->m_hWnd, CProgressDlg::IDC_STATUS);
    EXPECT_TRUE(PumpUntil([statusLabel]() { return ::GetWindowTextLengthA(statusLabel) > 0; }, 3000))
        << "the window shows the run's progress";
    SaveWindowShot(window->m_hWnd, "import-progress.bmp");
    // The window was busy for a moment while files went on being staged:
    // their news must not keep a person's click on Stop waiting.
    Sleep(300);
    CRect button;
    ::GetWindowRect(stop, &button);
    ASSERT_EQ(stop, ::WindowFromPoint(button.CenterPoint())) << "Stop is covered";
    MoveMouseTo(button.CenterPoint());
    CConditionWatch stopped([this]() { return !m_manager->IsImportRunning(); });
    const DWORD pressed = GetTickCount();
    MouseButton(true);
    MouseButton(false);
    ASSERT_TRUE(PumpUntil([&stopped]() { return stopped.Seen() != 0; }, 5000));
    EXPECT_LT(stopped.Seen() - pressed, 1000u);
    PumpUntil([window]() { return !window->IsWindowVisible(); }, 3000);
    EXPECT_FALSE(window->IsWindowVisible()) << "the window hides when the run has ended";

    // What was staged is whole: files, thumbnails, entries and the total.
    const int staged = CountFiles(JoinPath(m_manager->GetTempFolder(), "*.jpg"));
    EXPECT_GT(staged, 0);
    EXPECT_LT(staged, 200);
    EXPECT_EQ(staged, CountFiles(JoinPath(m_manager->GetTempFolder(), "Th\\*.jpg")));
    {
        CXmlDocumentLock lock;
        EXPECT_EQ(static_cast<size_t>(staged), GetXMLChildElements(m_manager->GetStagedList().Get()).size());
    }
    const int32_t category = AddCategory("L", "Card");
    const int32_t album = AddAlbum("L", category, "Stopped");
    CString error;
    EXPECT_EQ(staged, m_manager->FilePhotos(db(), album, &error, nullptr)) << error;
    EXPECT_EQ((std::vector<std::string>{std::to_string(staged)}),
              Column(("select count(*) from Photo where PUID=" + std::to_string(album)).c_str()));
    EXPECT_EQ((std::vector<std::string>{std::to_string(staged)}),
              Column(("select Photos from AlbumG where UID=" + std::to_string(album)).c_str()));
    ExpectConsistent();
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();

    // Escape, Enter and the close command leave the window as it is; the
    // next run shows it again.
    m_progress.Start(m_frame, m_manager.get());
    for (UINT key : {VK_ESCAPE, VK_RETURN}) {
        MSG msg = {window->m_hWnd, WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(window->PreTranslateMessage(&msg));
    }
    window->SendMessage(WM_CLOSE);
    EXPECT_TRUE(window->IsWindowVisible());
    m_progress.Finish();
}

}  // namespace
