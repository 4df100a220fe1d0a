// The photo editor on real windows under Wine, on a real library: opening a
// stored photo, edits through the panels' buttons, the undo ring on disk,
// saving over the stored photo (also a web album's, with the service
// refusing) and the tracker's placement.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "crypt/CipherFactory.h"
#include "crypt/ContainerFile.h"
#include "crypt/ContainerFormat.h"
#include "crypt/ContainerWriter.h"
#include "image/PixMemFile.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/EidtPhoto.h"
#include "edit/EidtPhotoColor.h"
#include "edit/EidtPhotoEffect.h"
#include "edit/EidtPhotoNamed.h"
#include "edit/PhotoEditorSite.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "tests/support/BuiltInLanguage.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/PictureButtonCheck.h"
#include "tests/support/TestWindows.h"
#include "ui/AutoHideFrame.h"
#include "ui/AutoHidePageBar.h"


namespace {

std::string ReadAll(const CString& path)
{
    std::ifstream in(static_cast<const char*>(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The ciphers, key and header text a container was made with, and its
// picture's size; empty fields when it does not open.
struct ContainerLook {
    int32_t cipherType = 0, mode = 0, blockSize = 0, keyLength = 0;
    std::string keyMaterial, headerText;
    uint32_t width = 0, height = 0;
};

ContainerLook LookIntoContainer(const CString& path)
{
    ContainerLook look;
    const std::string file = ReadAll(path);
    if (file.size() < vl_container::HeaderSize)
        return look;
    uint8_t header[vl_container::HeaderSize];
    std::memcpy(header, file.data(), sizeof(header));
    vl_container::DecipherHeaderArea(header, sizeof(header));
    vl_container::HeaderFields fields;
    vl_container::ParseHeader(header, &fields);
    look.cipherType = fields.cipherType;
    look.mode = fields.mode;
    look.blockSize = fields.blockSize;
    look.keyLength = fields.keyLength;
    look.keyMaterial.assign(reinterpret_cast<const char*>(fields.keyMaterial), sizeof(fields.keyMaterial));
    int32_t length = 0;
    char* text = nullptr;
    uint8_t* body = DecryptContainerFile(path, &length, &text, true);
    if (text)
        look.headerText = text;
    if (body && length > 0) {
        CPixMemFile memory(body, static_cast<uint32_t>(length));
        CPixImageJPG picture;
        if (picture.Decode(&memory)) {
            look.width = picture.GetWidth();
            look.height = picture.GetHeight();
        }
    }
    delete[] body;
    delete[] text;
    return look;
}

// Dispatches what is waiting, until done() or the deadline.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (done())
            return true;
        if (::GetTickCount() - start > ms)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

class FakeSite : public CPhotoEditorSite {
public:
    bool OpenWebRequest() override { return connects; }
    bool SendReplacedPhoto(int serviceId, int photoUID, int albumUID) override
    {
        sentFile = ReadAll(photoPath);
        return accepts;
    }
    bool SetSignaturePicture(const char*) override { return false; }
    CString GetSignatureFilePath() override { return ""; }
    void OpenOnlineHelp() override {}
    void LeaveEditor(bool refresh) override { leaves.push_back(refresh); }

    bool connects = true;
    bool accepts = true;
    CString photoPath;
    std::string sentFile;
    std::vector<bool> leaves;
};

class PhotoEditorTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return m_answer;
        });
        m_frame = new CAutoHideFrame;
        ASSERT_TRUE(m_frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700)));
        m_view = new CAdvanceEditPhotoFormView;
        ASSERT_TRUE(m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame,
                                   AFX_IDW_PANE_FIRST, nullptr));
        m_bar = new CAutoHidePageBar;
        ASSERT_TRUE(m_bar->Create("TabbedPaneBar", m_frame, CSize(160, 260), TRUE, 123, WS_CHILD | WS_VISIBLE));
        m_bar->EnableDocking(CBRS_ALIGN_LEFT);
        m_frame->EnableDocking(CBRS_ALIGN_ANY);
        m_frame->DockControlBar(m_bar, AFX_IDW_DOCKBAR_LEFT);
        m_view->OnInitialUpdate();
        m_frame->ShowWindow(SW_SHOW);
        m_frame->RecalcLayout();
        CAdvanceEditPhotoFormView::SetSite(&m_site);
    }
    void TearDown() override
    {
        CAdvanceEditPhotoFormView::SetSite(nullptr);
        m_frame->DestroyWindow();
        delete m_bar;
        AfxSetMessageBoxHandler(m_previousBox);
        LibraryTest::TearDown();
    }

    // A stored photo of the type's album: an 80 x 60 JPEG with a red left
    // half and a blue right half; with settings, kept in a container made
    // with them and the header text.
    int32_t AddRealPhoto(const char* type, const ContainerSettings* settings = nullptr,
                         const std::string& headerText = std::string())
    {
        const int32_t album = AddAlbum(type, AddCategory(type, "c"), "a");
        const int32_t photo = AddPhoto(type, album, "sunset", settings == nullptr);
        CPixImageJPG picture;
        picture.Create(80, 60, 24);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                RGBQUAD c{};
                (x < 40 ? c.rgbRed : c.rgbBlue) = 200;
                picture.SetPixelColor(x, y, c);
            }
        m_photoPath = StorePhotoFile(db().GetDataFolder(), type, album, photo, settings == nullptr);
        m_album = album;
        if (!settings) {
            EXPECT_TRUE(picture.Save(m_photoPath));
            return photo;
        }
        CPixMemFile memory;
        EXPECT_TRUE(memory.Open() && picture.Encode(&memory));
        EXPECT_TRUE(WriteContainerFile(m_photoPath, *settings, memory.GetBuffer(false),
                                       static_cast<size_t>(memory.Size()), headerText.data(), headerText.size()));
        return photo;
    }
    // Presses a panel button as a person does: a click's BN_CLICKED from
    // the button itself.
    void Press(CWnd* panel, UINT id)
    {
        CWnd* button = panel->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        ::SendMessageA(button->m_hWnd, BM_CLICK, 0, 0);
    }
    void SaveShot(const char* name)
    {
        PumpUntil([] { return false; }, 300);
        CRect rect;
        m_frame->GetWindowRect(&rect);
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, rect.Width(), rect.Height());
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        HDC window = ::GetWindowDC(m_frame->m_hWnd);
        ::BitBlt(memory, 0, 0, rect.Width(), rect.Height(), window, 0, 0, SRCCOPY);
        ::ReleaseDC(m_frame->m_hWnd, window);
        ::SelectObject(memory, old);
        CPixImage shot;
        shot.CreateFromHBITMAP(bitmap);
        shot.Save((std::string("..\\") + name).c_str(), PIXIMAGE_FORMAT_BMP);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
    }

    CAutoHideFrame* m_frame = nullptr;
    CAdvanceEditPhotoFormView* m_view = nullptr;
    CAutoHidePageBar* m_bar = nullptr;
    FakeSite m_site;
    AfxMessageBoxHandler m_previousBox;
    std::vector<std::string> m_messages;
    int m_answer = IDNO;
    CString m_photoPath;
    int32_t m_album = 0;
};

// Every button of the editor and of its four panels shows its picture (the
// build draws them) and tells in its tooltip what it does, in both built-in
// languages; a tooltip once gave the picture's file name.
TEST_F(PhotoEditorTest, EveryButtonShowsItsPictureAndSaysWhatItDoesInBothLanguages)
{
    // Away from the editor: a button under the pointer draws its hover
    // border, and the pointer stays where the test before left it.
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    for (const char* name : {"English", "Chinese"}) {
        SCOPED_TRACE(name);
        CBuiltInLanguage language(m_folder + "\\program", name);
        ASSERT_EQ(CBuiltInLanguage::Name(), CString(name));
        CAutoHideFrame* frame = new CAutoHideFrame;
        ASSERT_TRUE(frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700)));
        auto* view = new CAdvanceEditPhotoFormView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                                 AFX_IDW_PANE_FIRST, nullptr));
        auto bar = std::make_unique<CAutoHidePageBar>();
        ASSERT_TRUE(bar->Create("TabbedPaneBar", frame, CSize(160, 260), TRUE, 123, WS_CHILD | WS_VISIBLE));
        bar->EnableDocking(CBRS_ALIGN_LEFT);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(bar.get(), AFX_IDW_DOCKBAR_LEFT);
        view->OnInitialUpdate();
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();

        // The editor's own row (Undo, Redo, Apply, Save, Exit) and its four
        // hidden ones (the tracker's OK and Cancel, the signature pictures).
        ExpectPictureButtonsWithTooltips(view->m_hWnd, 9, "editor");
        const struct {
            CRuntimeClass* panel;
            UINT page;
            size_t buttons;
        } panels[] = {
            {RUNTIME_CLASS(CEidtPhoto), 186, 6},
            {RUNTIME_CLASS(CEidtPhotoColor), 189, 7},
            {RUNTIME_CLASS(CEidtPhotoEffect), 187, 8},
            {RUNTIME_CLASS(CEidtPhotoNamed), 188, 2},
        };
        std::vector<CWnd*> pages;
        for (const auto& p : panels) {
            CWnd* page = bar->AddPage(p.panel, p.page, p.panel->m_lpszClassName, 0);
            ASSERT_NE(page, nullptr) << p.panel->m_lpszClassName;
            ExpectPictureButtonsWithTooltips(page->m_hWnd, p.buttons, p.panel->m_lpszClassName);
            pages.push_back(page);
        }
        // Every button shown, read back from its window: the see-through
        // colour shows nowhere (the Exit button once had a magenta line
        // along its bottom edge); and from the screen: its picture shows,
        // the panels' buttons on the panels' light grey.
        auto expectShown = [](HWND parent, const std::string& what, COLORREF background) {
            for (CImageButton* button : PictureButtonsOf(parent))
                if (button->IsWindowVisible()) {
                    const std::string which = what + " button " + std::to_string(button->GetDlgCtrlID());
                    ExpectNoSeeThroughColourShows(button, which);
                    ExpectPictureShows(button, which, background);
                }
        };
        for (int i = 0; i < 4; ++i) {
            bar->SetActivePage(i);
            PumpUntil([] { return false; }, 200);
            SaveWindowShot(frame->m_hWnd, (std::string("editor-buttons-") + name + "-" + std::to_string(i) + ".bmp").c_str());
            expectShown(pages[static_cast<size_t>(i)]->m_hWnd, panels[i].panel->m_lpszClassName, RGB(0xE7, 0xE7, 0xE7));
        }
        expectShown(view->m_hWnd, "editor", CImageButton::kNoColour);
        frame->DestroyWindow();
    }
}

TEST_F(PhotoEditorTest, PanelButtonsEditUndoRedoAndSave)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(m_view->OpenPhoto("L", m_album, photo));
    const std::string original = ReadAll(m_photoPath);
    CWnd* edit = m_bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0);
    CWnd* colour = m_bar->AddPage(RUNTIME_CLASS(CEidtPhotoColor), 189, "Colour", 0);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(colour, nullptr);
    m_bar->SetActivePage(0);
    SaveShot("editor-panel.bmp");

    // A turn to the right: one step on disk, the picture stands upright.
    Press(edit, 1135);
    EXPECT_EQ(m_view->GetUndoIndex(), 0);
    EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 60u);
    EXPECT_TRUE(IsExistingFile(m_view->GetUndoFilePath(0)));
    // Contrast up twice: two steps of their own.
    Press(colour, 1147);
    Press(colour, 1147);
    EXPECT_EQ(m_view->GetUndoIndex(), 2);
    EXPECT_EQ(ReadAll(m_photoPath), original);

    m_view->DoCommand("Undo", "");
    m_view->DoCommand("Undo", "");
    EXPECT_EQ(m_view->GetUndoIndex(), 0);
    EXPECT_EQ(m_view->GetRedoCount(), 2);
    m_view->DoCommand("Redo", "");
    EXPECT_EQ(m_view->GetUndoIndex(), 1);
    // A new edit after undoing drops the redo files and disables Redo.
    Press(edit, 1138);
    EXPECT_EQ(m_view->GetUndoIndex(), 2);
    EXPECT_EQ(m_view->GetRedoCount(), 0);
    EXPECT_FALSE(IsExistingFile(m_view->GetUndoFilePath(3)));
    EXPECT_FALSE(m_view->GetDlgItem(1154)->IsWindowEnabled());
    SaveShot("editor-edited.bmp");

    // Save and leave: the stored photo is the edited picture, its row and
    // thumbnail follow, and no temporary file is left beside it.
    m_view->DoCommand("Save", "1");
    ASSERT_EQ(m_site.leaves.size(), 1u);
    EXPECT_TRUE(m_site.leaves[0]);
    CPixImageJPG saved;
    ASSERT_TRUE(saved.Load(m_photoPath));
    EXPECT_EQ(saved.GetWidth(), 60u);
    EXPECT_EQ(saved.GetHeight(), 80u);
    EXPECT_EQ(db().QueryInt(SqlText("Select Width From Photo Where UID=%d", photo)), 60);
    EXPECT_FALSE(IsExistingFile(m_photoPath + ".new"));
    EXPECT_FALSE(IsExistingFile(m_view->GetUndoFilePath(0)));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PhotoEditorTest, SixtyFirstEditDropsTheOldestStep)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(m_view->OpenPhoto("L", m_album, photo));
    for (int i = 0; i < 61; ++i)
        m_view->DoCommand("Rotate", i % 2 ? "Left" : "Right");
    EXPECT_EQ(m_view->GetUndoIndex(), 59);
    EXPECT_TRUE(m_view->IsHistoryLost());
    EXPECT_TRUE(IsExistingFile(m_view->GetUndoFilePath(59)));
    WIN32_FIND_DATAA found;
    int files = 0;
    HANDLE find = ::FindFirstFileA(m_view->GetTempFolder() + "\\*.jpg", &found);
    if (find != INVALID_HANDLE_VALUE) {
        do
            ++files;
        while (::FindNextFileA(find, &found));
        ::FindClose(find);
    }
    EXPECT_EQ(files, 60);
    // Undo goes back 60 steps to the stored photo.
    for (int i = 0; i < 60; ++i)
        m_view->DoCommand("Undo", "");
    EXPECT_EQ(m_view->GetUndoIndex(), -1);
    // With history lost, Save writes even at index -1.
    m_view->DoCommand("Save", "");
    EXPECT_FALSE(m_view->IsHistoryLost());
}

TEST_F(PhotoEditorTest, RefusedOrFailedEditsRecordNoStep)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(m_view->OpenPhoto("L", m_album, photo));
    m_view->DoCommand("Tint", "Red");
    ASSERT_EQ(m_view->GetUndoIndex(), 0);
    m_view->DoCommand("Gamma", "-150");
    m_view->DoCommand("Rotate", "left");
    m_view->DoCommand("Tint", "1,2");
    EXPECT_EQ(m_view->GetUndoIndex(), 0);
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Invalid value for Gamma", "Invalid value for Rotate"}));
    // Undo still leads back to the last good picture and then the photo.
    m_view->DoCommand("Undo", "");
    EXPECT_EQ(m_view->GetUndoIndex(), -1);
    EXPECT_EQ(m_view->GetWorkingPicture()->GetPixelColor(10, 10, false).rgbRed,
              CPixImageJPG(m_photoPath).GetPixelColor(10, 10, false).rgbRed);
}

TEST_F(PhotoEditorTest, SaveWithoutChangesWritesNothingAndLeaves)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(m_view->OpenPhoto("L", m_album, photo));
    FILETIME before{}, after{};
    HANDLE file = ::CreateFileA(m_photoPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ::GetFileTime(file, nullptr, nullptr, &before);
    ::CloseHandle(file);
    const std::string original = ReadAll(m_photoPath);
    m_view->DoCommand("Save", "1");
    EXPECT_EQ(ReadAll(m_photoPath), original);
    file = ::CreateFileA(m_photoPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ::GetFileTime(file, nullptr, nullptr, &after);
    ::CloseHandle(file);
    EXPECT_EQ(CompareFileTime(&before, &after), 0);
    ASSERT_EQ(m_site.leaves.size(), 1u);
    EXPECT_FALSE(m_site.leaves[0]);
}

TEST_F(PhotoEditorTest, WebPhotoRefusedByTheServiceComesBackByteForByte)
{
    const int32_t photo = AddRealPhoto("O");
    ASSERT_TRUE(m_view->OpenPhoto("O", m_album, photo));
    const std::string original = ReadAll(m_photoPath);
    m_site.photoPath = m_photoPath;
    m_view->DoCommand("Tint", "Negative");

    // No connection: nothing is touched, the user is told.
    m_site.connects = false;
    m_view->DoCommand("Save", "");
    EXPECT_EQ(ReadAll(m_photoPath), original);
    EXPECT_EQ(m_messages.size(), 1u);

    // Refused: the service saw the new file, the store keeps the old one.
    m_site.connects = true;
    m_site.accepts = false;
    m_view->DoCommand("Save", "");
    EXPECT_NE(m_site.sentFile, original);
    EXPECT_FALSE(m_site.sentFile.empty());
    EXPECT_EQ(ReadAll(m_photoPath), original);
    EXPECT_FALSE(IsExistingFile(m_photoPath + ".jpp"));
    EXPECT_EQ(m_view->GetUndoIndex(), 0);

    // Taken: the new file stays and the backup goes.
    m_site.accepts = true;
    m_view->DoCommand("Save", "");
    EXPECT_EQ(ReadAll(m_photoPath), m_site.sentFile);
    EXPECT_FALSE(IsExistingFile(m_photoPath + ".jpp"));
    EXPECT_EQ(m_view->GetUndoIndex(), -1);
}

TEST_F(PhotoEditorTest, CropFromThePanelKeepsTheTrackedQuarter)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(m_view->OpenPhoto("L", m_album, photo));
    CWnd* edit = m_bar->AddPage(RUNTIME_CLASS(CEidtPhoto), 186, "Edit", 0);
    ASSERT_TRUE(PumpUntil([this] { return !m_view->GetShownPictureRect().IsRectEmpty(); }));
    const CRect shown = m_view->GetShownPictureRect();
    EXPECT_EQ(shown.Width(), 80);  // a small picture is shown at its size
    Press(edit, 1140);
    EXPECT_EQ(m_view->m_nEditMode, 3);
    const CRect placed = m_view->GetTracker().m_rect;
    EXPECT_EQ(placed, CRect(shown.left + 1, shown.top + 1, shown.left + 41, shown.top + 31));
    EXPECT_TRUE(m_view->GetDlgItem(1173)->IsWindowVisible());
    SaveShot("editor-crop.bmp");
    // Dragged past the picture's top-left, the tracker stops at its edges.
    m_view->GetTracker().m_rect = CRect(shown.left - 5, shown.top - 5, shown.left + 35, shown.top + 25);
    m_view->GetTracker().AdjustRect(8, &m_view->GetTracker().m_rect);
    EXPECT_EQ(m_view->GetTracker().m_rect, CRect(shown.left, shown.top, shown.left + 40, shown.top + 30));
    ::SendMessageA(m_view->GetDlgItem(1173)->m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(m_view->GetUndoIndex(), 0);
    EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 40u);
    EXPECT_EQ(m_view->GetWorkingPicture()->GetHeight(), 30u);
    EXPECT_FALSE(m_view->GetDlgItem(1173)->IsWindowVisible());
}

// The 61st step (a full ring) and a step taken with redo steps waiting,
// each one whose file cannot be written (a picture wider than a JPEG may
// be): the history stays as it was, file for file, and the user is told.
TEST_F(PhotoEditorTest, StepThatCannotBeWrittenLeavesTheHistoryAsItWas)
{
    const int32_t photo = AddRealPhoto("L");
    ASSERT_TRUE(m_view->OpenPhoto("L", m_album, photo));
    for (int i = 0; i < 60; ++i)
        m_view->DoCommand("Rotate", i % 2 ? "Left" : "Right");
    ASSERT_EQ(m_view->GetUndoIndex(), 59);
    ASSERT_FALSE(m_view->IsHistoryLost());
    std::vector<std::string> steps;
    for (int step = 0; step < 60; ++step)
        steps.push_back(ReadAll(m_view->GetUndoFilePath(step)));

    struct Case {
        const char* name;
        int undos;
    } cases[] = {{"full ring", 0}, {"redo steps waiting", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.undos; ++i)
            m_view->DoCommand("Undo", "");
        const int index = m_view->GetUndoIndex();
        const uint32_t width = m_view->GetWorkingPicture()->GetWidth();
        m_messages.clear();
        ASSERT_TRUE(m_view->GetWorkingPicture()->Create(70000, 2, 24));
        m_view->DoCommand("Tint", "Negative");
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_view->GetUndoIndex(), index);
        EXPECT_EQ(m_view->GetRedoCount(), c.undos);
        EXPECT_FALSE(m_view->IsHistoryLost());
        EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), width);
        for (int step = 0; step < 60; ++step)
            EXPECT_TRUE(ReadAll(m_view->GetUndoFilePath(step)) == steps[static_cast<size_t>(step)]) << "step " << step;
        for (int i = 0; i < c.undos; ++i)
            m_view->DoCommand("Redo", "");
        EXPECT_EQ(m_view->GetUndoIndex(), 59);
    }
    // The next step that can be written takes the oldest one's place.
    m_view->DoCommand("Tint", "Negative");
    EXPECT_EQ(m_view->GetUndoIndex(), 59);
    EXPECT_TRUE(m_view->IsHistoryLost());
    EXPECT_TRUE(ReadAll(m_view->GetUndoFilePath(0)) == steps[1]);
}

// A photo the store keeps in a container opens in the editor, undoes back
// to its stored picture, and is saved back into a container under the same
// ciphers, key and header text, with its thumbnail and size columns.
TEST_F(PhotoEditorTest, ContainerPhotoIsEditedAndSavedAsTheStoreKeepsIt)
{
    ContainerSettings rijndael;
    rijndael.cipherType = CipherRijndael;
    rijndael.blockSize = 16;
    rijndael.keyLength = 32;
    ContainerSettings stream;
    stream.cipherType = CipherXor256Stream;
    stream.mode = 0;
    for (int i = 0; i < 32; ++i) {
        rijndael.keyMaterial[i] = static_cast<uint8_t>(7 * i + 1);
        stream.keyMaterial[i] = static_cast<uint8_t>(200 - 3 * i);
    }
    struct Case {
        const char* name;
        const ContainerSettings* settings;
        std::string headerText;
    } cases[] = {
        {"Rijndael with a description", &rijndael, "<PictureDescription Title=\"sunset over the bay\"/>"},
        {"stream cipher, no header text", &stream, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t photo = AddRealPhoto("A", c.settings, c.headerText);
        const ContainerLook before = LookIntoContainer(m_photoPath);
        ASSERT_EQ(before.width, 80u);
        const CString thumb = StorePhotoThumb(db().GetDataFolder(), "A", m_album, photo);
        const std::string oldThumb = ReadAll(thumb);
        ASSERT_TRUE(m_view->OpenPhoto("A", m_album, photo));
        EXPECT_EQ(m_view->GetPhotoPath(), m_photoPath);
        EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 80u);

        m_view->DoCommand("Rotate", "Right");
        EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 60u);
        m_view->DoCommand("Undo", "");
        EXPECT_EQ(m_view->GetUndoIndex(), -1);
        EXPECT_EQ(m_view->GetWorkingPicture()->GetWidth(), 80u);
        m_view->DoCommand("Redo", "");
        m_view->DoCommand("Save", "1");
        EXPECT_TRUE(m_messages.empty()) << m_messages[0];

        const ContainerLook after = LookIntoContainer(m_photoPath);
        EXPECT_EQ(after.width, 60u);
        EXPECT_EQ(after.height, 80u);
        EXPECT_EQ(after.cipherType, before.cipherType);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.blockSize, before.blockSize);
        EXPECT_EQ(after.keyLength, before.keyLength);
        EXPECT_EQ(after.keyMaterial, before.keyMaterial);
        EXPECT_EQ(after.headerText, c.headerText);
        const CString jpeg = StorePhotoFile(db().GetDataFolder(), "A", m_album, photo, true);
        EXPECT_FALSE(IsExistingFile(jpeg));
        EXPECT_FALSE(IsExistingFile(m_photoPath + ".new"));
        EXPECT_EQ(db().QueryInt(SqlText("Select Width From Photo Where UID=%d", photo)), 60);
        EXPECT_EQ(db().QueryInt(SqlText("Select FileSize From Photo Where UID=%d", photo)),
                  static_cast<int>(GetFileLength(m_photoPath)));
        EXPECT_TRUE(ReadAll(thumb) != oldThumb);
        EXPECT_TRUE(CPixImageJPG().Load(thumb));
    }
}

}  // namespace
