// The photo import screen's preview on real windows: the buttons, pressed
// through their own messages, turn, delete and step through the staged
// pictures of the thumbnail list, and never touch the source files.
#include <gtest/gtest.h>

#include <comdef.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "base/XmlHelpers.h"
#include "framework/Afx.h"
#include "image/codecs/PixImageJPG.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoShowImageFormView.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestWindows.h"

namespace {

// Drives the import preview in a real frame with the thumbnail list on the left and the preview on
// the right. The fixture stages copies of one two-coloured picture, and each test selects an item,
// clicks buttons and then reads the results back from the staging folder, the list and the
// preview. Turns are recognised by the picture's size and by the colour of its left corners, and
// untouched files by their bytes. The preview works on the fixture's manager and list through
// plain pointers, so the windows must go before the manager does.
std::string ReadBytes(const CString& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(static_cast<const char*>(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 96 x 48: red on the left half, blue on the right.
bool WriteHalves(const CString& path)
{
    CPixImage image;
    if (!image.Create(96, 48, 24, PIXIMAGE_FORMAT_JPG))
        return false;
    // RGBQUAD starts with blue, so {0, 0, 255, 0} is red and {255, 0, 0, 0} is blue.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x)
            image.SetPixelColor(x, y, x < 48 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{255, 0, 0, 0});
    return image.Save(path, PIXIMAGE_FORMAT_JPG);
}

// Width, height and which of the left corners are red, as stored.
struct Look {
    // These defaults are also what LookOf returns for a file that does not load, so a check for a
    // width of 48 or 96 fails on it.
    int32_t width = 0;
    int32_t height = 0;
    bool redTopLeft = false;
    bool redBottomLeft = false;
};

// Uses limits instead of exact values because JPEG compression shifts the colours a little.
bool IsRed(const RGBQUAD& pixel)
{
    return pixel.rgbRed > 200 && pixel.rgbBlue < 60;
}

// Samples four pixels in from the edges. Upright, 96 x 48, it reads (4, 43) and (4, 4), both red;
// turned clockwise, 48 x 96, it reads (4, 91), red, and (4, 4), blue.
Look LookOf(const CString& path)
{
    Look look;
    CPixImageJPG image;
    if (!image.Load(path))
        return look;
    look.width = static_cast<int32_t>(image.GetWidth());
    look.height = static_cast<int32_t>(image.GetHeight());
    // Rows are stored bottom-up: the top row is the last.
    look.redTopLeft = IsRed(image.GetPixelColor(4, look.height - 5));
    look.redBottomLeft = IsRed(image.GetPixelColor(4, 4));
    return look;
}

// A manager whose staging run is going for as long as the test says.
class CRunningImportManager : public CImportManager {
public:
    // Clears the handle before the base destructor, which waits for the import thread: here that
    // would be the test's own thread, waiting for itself.
    ~CRunningImportManager() override { SetRunning(false); }
    // GetCurrentThread gives a pudo handle that is not null and needs no closing, so it can stand
    // for a running import without a second thread.
    void SetRunning(bool running) { m_hImportThread = running ? GetCurrentThread() : nullptr; }
};

class ImportPreviewTest : public LibraryTest {
protected:
    void SetUp() override
    {
        // The base comes first: the library and m_folder used below are its work.
        LibraryTest::SetUp();
        m_manager.reset(new CRunningImportManager);
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, "preview", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 500)));
        m_splitter.reset(new CSplitterWnd);
        ASSERT_TRUE(m_splitter->CreateStatic(m_frame, 1, 2));
        ASSERT_TRUE(m_splitter->CreateView(0, 0, RUNTIME_CLASS(CListView), CSize(300, 400), nullptr));
        ASSERT_TRUE(m_splitter->CreateView(0, 1, RUNTIME_CLASS(CImportPhotoShowImageFormView), CSize(500, 400), nullptr));
        m_frame->RecalcLayout();
        m_frame->ShowWindow(SW_SHOW);
        m_list = &static_cast<CListView*>(m_splitter->GetPane(0, 0))->GetListCtrl();
        m_preview = static_cast<CImportPhotoShowImageFormView*>(m_splitter->GetPane(0, 1));
        m_preview->SetImportManager(m_manager.get());
        // Records which item was turned, and checks that its thumbnail file is already in place
        // when the list is told to redraw it.
        m_preview->SetThumbnailList(m_list, [this](int item, const CString& thumb) {
            m_redrawn.push_back(item);
            EXPECT_TRUE(IsExistingFile(thumb));
        });

        // A source picture staged twice under two names, and a clip.
        m_source = JoinPath(CString(m_folder.c_str()), "source.jpg");
        ASSERT_TRUE(WriteHalves(m_source));
        m_keys = {"a.jpg", "b.jpg", "clip.avi"};
        for (size_t i = 0; i < m_keys.size(); ++i) {
            const CString staged = JoinPath(m_manager->GetTempFolder(), m_keys[i].c_str());
            ASSERT_TRUE(CopyFileA(m_source, staged, FALSE));
            // The thumbnail starts as a plain copy of the source, so one made again after a turn
            // differs in its bytes.
            ASSERT_TRUE(CopyFileA(m_source, JoinPath(JoinPath(m_manager->GetTempFolder(), "Th"), m_keys[i].c_str()),
                                  FALSE));
            XmlElementPtr entry;
            ASSERT_EQ(S_OK, db().GetXmlDocument()->createElement(_bstr_t("Import"), entry.GetAddressOf()));
            SetXMLAttribute(entry.Get(), "Name", m_keys[i].c_str());
            // The clip gets files and a list item but no entry in the staged list, so only a.jpg
            // and b.jpg can be filed.
            if (i < 2)
                m_manager->AddToStagedList(entry.Get());
            LVITEMA item = {};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = static_cast<int>(i);
            item.pszText = const_cast<char*>(m_keys[i].c_str());
            // The item keeps a pointer into m_keys, so m_keys must not be changed while the list
            // exists.
            item.lParam = reinterpret_cast<LPARAM>(m_keys[i].c_str());
            ASSERT_EQ(static_cast<LRESULT>(i), ::SendMessageA(m_list->m_hWnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        }
        m_sourceBytes = ReadBytes(m_source);
    }

    void TearDown() override
    {
        // The windows go first because the preview holds a pointer to the manager, and the library
        // goes last because the staged entries come from its XML document.
        m_frame->DestroyWindow();
        m_splitter.reset();
        m_manager.reset();
        LibraryTest::TearDown();
    }

    // Sets the selection that the buttons act on and shows the picture, two separate steps here.
    // The index is used for both the list and m_keys, so it matches only until an item is deleted.
    void Select(int item)
    {
        m_list->SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_preview->ShowImportedPhoto(m_keys[static_cast<size_t>(item)].c_str());
    }
    // BM_CLICK makes the button send its command to the form view, and SendMessage returns after
    // it is handled, so results can be checked at once. A disabled button sends nothing.
    void Press(int id) { ::SendMessageA(::GetDlgItem(m_preview->m_hWnd, id), BM_CLICK, 0, 0); }
    // Gives -1 when nothing is selected.
    int Selected() const { return m_list->GetNextItem(-1, LVNI_SELECTED); }
    CString Staged(const char* name) const { return JoinPath(m_manager->GetTempFolder(), name); }
    CString StagedThumb(const char* name) const { return JoinPath(JoinPath(m_manager->GetTempFolder(), "Th"), name); }

    std::unique_ptr<CRunningImportManager> m_manager;
    CFrameWnd* m_frame = nullptr;
    std::unique_ptr<CSplitterWnd> m_splitter;
    CListCtrl* m_list = nullptr;
    CImportPhotoShowImageFormView* m_preview = nullptr;
    std::vector<std::string> m_keys;
    std::vector<int> m_redrawn;
    CString m_source;
    std::string m_sourceBytes;
};

// Turns four times right and four times left, checking the first turn and the last of each group.
// Pixels are compared instead of bytes, since saving a JPEG again need not give back the same
// file.
TEST_F(ImportPreviewTest, TurnsTheStagedPictureAndItsThumbnailAndFourTurnsGiveItBack)
{
    Select(0);
    ASSERT_NE(nullptr, m_preview->GetPictureBox().GetImage()) << "the selected picture is shown";
    const std::string thumbBefore = ReadBytes(StagedThumb("a.jpg"));
    Press(CImportPhotoShowImageFormView::kTurnRightId);
    Look look = LookOf(Staged("a.jpg"));
    EXPECT_EQ(48, look.width);
    EXPECT_EQ(96, look.height);
    // Turned clockwise: the red half is on top.
    EXPECT_TRUE(look.redTopLeft);
    EXPECT_FALSE(look.redBottomLeft);
    EXPECT_NE(thumbBefore, ReadBytes(StagedThumb("a.jpg"))) << "the thumbnail was made again";
    EXPECT_EQ(std::vector<int>{0}, m_redrawn);
    ASSERT_NE(nullptr, m_preview->GetPictureBox().GetImage());
    EXPECT_EQ(48, static_cast<int>(m_preview->GetPictureBox().GetImage()->GetWidth())) << "shown turned";
    SaveWindowShot(m_frame->m_hWnd, "import-preview-turned.bmp");

    for (int i = 0; i < 3; ++i)
        Press(CImportPhotoShowImageFormView::kTurnRightId);
    look = LookOf(Staged("a.jpg"));
    EXPECT_EQ(96, look.width);
    EXPECT_TRUE(look.redTopLeft && look.redBottomLeft) << "four turns give the first orientation back";
    Press(CImportPhotoShowImageFormView::kTurnLeftId);
    look = LookOf(Staged("a.jpg"));
    // Turned counter-clockwise: the red half is below.
    EXPECT_EQ(48, look.width);
    EXPECT_FALSE(look.redTopLeft);
    EXPECT_TRUE(look.redBottomLeft);
    for (int i = 0; i < 3; ++i)
        Press(CImportPhotoShowImageFormView::kTurnLeftId);
    look = LookOf(Staged("a.jpg"));
    EXPECT_EQ(96, look.width);
    EXPECT_TRUE(look.redTopLeft && look.redBottomLeft);
    // One redraw for each turn: 1 + 3 to the right and 1 + 3 to the left.
    EXPECT_EQ(8u, m_redrawn.size());

    // A clip is not turned, and nothing is shown for it.
    Select(2);
    EXPECT_EQ(nullptr, m_preview->GetPictureBox().GetImage());
    // The clip holds the same JPEG bytes as the pictures, so its name alone sets it apart, not a
    // failure to decode it.
    const std::string clip = ReadBytes(Staged("clip.avi"));
    Press(CImportPhotoShowImageFormView::kTurnLeftId);
    EXPECT_EQ(clip, ReadBytes(Staged("clip.avi")));
    EXPECT_EQ(m_sourceBytes, ReadBytes(m_source)) << "the source file is never touched";
}

// Press does not touch the selection itself, so each change seen here is made by the preview: 0
// stays 0 on Previous, then Next gives 1, 2 and again 2.
TEST_F(ImportPreviewTest, StepsThroughTheListAndStopsAtItsEnds)
{
    Select(0);
    Press(CImportPhotoShowImageFormView::kPreviousId);
    EXPECT_EQ(0, Selected());
    Press(CImportPhotoShowImageFormView::kNextId);
    EXPECT_EQ(1, Selected());
    EXPECT_NE(nullptr, m_preview->GetPictureBox().GetImage());
    Press(CImportPhotoShowImageFormView::kNextId);
    EXPECT_EQ(2, Selected());
    EXPECT_EQ(nullptr, m_preview->GetPictureBox().GetImage()) << "a clip shows nothing";
    Press(CImportPhotoShowImageFormView::kNextId);
    EXPECT_EQ(2, Selected());
}

// Checks the deletion on disk, in the list and in the preview, then files what is left to show
// that the staged entry is gone too.
TEST_F(ImportPreviewTest, ADeletedPictureLeavesTheStagingAreaAndIsNotFiled)
{
    Select(1);
    Press(CImportPhotoShowImageFormView::kDeleteId);
    EXPECT_FALSE(IsExistingFile(Staged("b.jpg")));
    EXPECT_FALSE(IsExistingFile(StagedThumb("b.jpg")));
    EXPECT_TRUE(IsExistingFile(Staged("a.jpg")));
    EXPECT_EQ(2, m_list->GetItemCount());
    EXPECT_EQ(nullptr, m_preview->GetPictureBox().GetImage());
    EXPECT_EQ(m_sourceBytes, ReadBytes(m_source));

    const int32_t album = AddAlbum("L", AddCategory("L", "Trips"), "Coast");
    CString error;
    // Two pictures were staged and b.jpg was deleted, so one is filed; its row carries the name
    // without the extension.
    EXPECT_EQ(1, m_manager->FilePhotos(db(), album, &error, nullptr)) << static_cast<const char*>(error);
    EXPECT_EQ(std::vector<std::string>{"a"}, Column(("Select Name from Photo where PUID=" + std::to_string(album)).c_str()));
    ExpectConsistent();
}

}  // namespace

namespace {

TEST_F(ImportPreviewTest, TurnAndDeleteWaitForTheStagingRunToEnd)
{
    Select(0);
    const std::string before = ReadBytes(Staged("a.jpg"));
    m_manager->SetRunning(true);
    // SetRunning only changes the handle and tells no window, so the buttons must be refreshed by
    // hand, here and after the run ends.
    m_preview->UpdateEditButtons();
    const struct {
        int id;
        bool enabled;
    } buttons[] = {{CImportPhotoShowImageFormView::kTurnLeftId, false},
                   {CImportPhotoShowImageFormView::kTurnRightId, false},
                   {CImportPhotoShowImageFormView::kDeleteId, false},
                   {CImportPhotoShowImageFormView::kPreviousId, true},
                   {CImportPhotoShowImageFormView::kNextId, true}};
    // Previous stays enabled although the first item is selected: the ends of the list stop the
    // step, not the button.
    for (const auto& button : buttons)
        EXPECT_EQ(button.enabled, ::IsWindowEnabled(::GetDlgItem(m_preview->m_hWnd, button.id)) != FALSE)
            << button.id;
    SaveWindowShot(m_frame->m_hWnd, "import-preview-while-staging.bmp");
    // Commands that reach the view all the same (a key, a message) change
    // nothing either.
    for (int id : {CImportPhotoShowImageFormView::kTurnLeftId, CImportPhotoShowImageFormView::kTurnRightId,
                   CImportPhotoShowImageFormView::kDeleteId})
        ::SendMessageA(m_preview->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    // WM_COMMAND sent straight to the view gets past the disabled buttons, so these checks cover
    // the handlers' own refusal: same bytes, thumbnail kept, three items, no redraw.
    EXPECT_EQ(before, ReadBytes(Staged("a.jpg")));
    EXPECT_TRUE(IsExistingFile(StagedThumb("a.jpg")));
    EXPECT_EQ(3, m_list->GetItemCount());
    EXPECT_TRUE(m_redrawn.empty());

    // Once the run has ended they act again.
    m_manager->SetRunning(false);
    m_preview->UpdateEditButtons();
    for (const auto& button : buttons)
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_preview->m_hWnd, button.id))) << button.id;
    Press(CImportPhotoShowImageFormView::kTurnRightId);
    EXPECT_EQ(48, LookOf(Staged("a.jpg")).width);
    // The turn leaves the item selected, so Delete acts on the same picture and the list goes from
    // three items to two.
    Press(CImportPhotoShowImageFormView::kDeleteId);
    EXPECT_FALSE(IsExistingFile(Staged("a.jpg")));
    EXPECT_EQ(2, m_list->GetItemCount());
}

}  // namespace
