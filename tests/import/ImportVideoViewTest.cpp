// The video import screen on real windows: clips staged from AVI files are
// listed by their grabbed first frames, the chosen clip goes to the media
// player, the delete button takes a clip and its frame out of the staging
// area (and the staged list) and the next clip takes its place, and
// recording without a camera says there is none. The player window over
// the system's player: where the player's automation answers "not
// implemented" it is driven through its own interface; a player class that
// is missing is said once and the window stays usable.
#include <gtest/gtest.h>

#include <comdef.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "base/XmlHelpers.h"
#include "browser/ListViewEx.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "import/CaptureDevices.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoShowImageFormView.h"
#include "import/ImportPhotoTopFormView.h"
#include "import/ImportVideoShowVideoFormView.h"
#include "import/Ocx1.h"
#include "import/SelectCameraDlg.h"
#include "tests/import/AviFixture.h"
#include "tests/support/BuiltInLanguage.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/PictureButtonCheck.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"

namespace {

// Sets a clip list and the video view side by side in a real frame, joined as on the import
// screen: the view gets the list control and a callback that refills the list from the staging
// folder's Th sub-folder. StageClips writes AVI sources, runs them through the import thread and
// waits until the list shows them; tests then select, play and delete through the view and compare
// list, files and recorded messages. The windows must be destroyed before the manager, since the
// view holds a plain pointer to it.
class ImportVideoViewTest : public LibraryTest {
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
        ASSERT_TRUE(m_frame->Create(nullptr, "video import", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 520)));
        m_splitter.reset(new CSplitterWnd);
        ASSERT_TRUE(m_splitter->CreateStatic(m_frame, 1, 2));
        ASSERT_TRUE(m_splitter->CreateView(0, 0, RUNTIME_CLASS(CListViewEx), CSize(420, 400), nullptr));
        ASSERT_TRUE(m_splitter->CreateView(0, 1, RUNTIME_CLASS(CImportVideoShowVideoFormView), CSize(460, 400), nullptr));
        m_frame->RecalcLayout();
        m_frame->ShowWindow(SW_SHOW);
        m_clips = static_cast<CListViewEx*>(m_splitter->GetPane(0, 0));
        m_clips->SetThumbnailMode(true);
        m_view = static_cast<CImportVideoShowVideoFormView*>(m_splitter->GetPane(0, 1));
        m_view->SetImportManager(m_manager.get());
        // The view does not know how the list is filled, so it gets a callback for that. The
        // lambda reads m_clips and m_manager when called, and both must still exist then.
        m_view->SetClipList(&m_clips->GetListCtrl(), [this]() {
            m_clips->FillFromFolder(JoinPath(m_manager->GetTempFolder(), "Th"), 0);
        });
    }

    void TearDown() override
    {
        // The list's loader is stopped while its window still exists. The pointer is null if SetUp
        // failed before the panes were made.
        if (m_clips)
            m_clips->StopLoader();
        m_frame->DestroyWindow();
        m_splitter.reset();
        m_manager.reset();
        AfxSetMessageBoxHandler(m_previousBox);
        LibraryTest::TearDown();
    }

    // Stages the AVI files on the import thread, as the strip's file
    // choice does, and fills the clip list from the staging folder.
    void StageClips(const std::vector<std::string>& names)
    {
        // The request has one Import element per file under ImportRoot, with the source path in
        // Name. Action is "Image" for clips as well; the video mode set below is what differs.
        XmlElementPtr list;
        ASSERT_EQ(S_OK, db().GetXmlDocument()->createElement(_bstr_t("ImportRoot"), list.GetAddressOf()));
        for (const std::string& name : names) {
            const CString source = JoinPath(CString(m_folder.c_str()), name.c_str());
            ASSERT_TRUE(WriteQuadrantAvi(source, 160, 120, 3));
            IXMLDOMNode* node = AppendXMLChild(db().GetXmlDocument(), list.Get(), "Import");
            XmlElementPtr child;
            // QueryInterface adds a reference that the smart pointer owns, so the raw node can be
            // released at once.
            node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
            node->Release();
            SetXMLAttribute(child.Get(), "Action", "Image");
            SetXMLAttribute(child.Get(), "Name", source);
        }
        // Has to be set before the run starts, as the request itself does not say that its files
        // are clips.
        m_manager->SetVideoMode(true);
        ASSERT_TRUE(m_manager->StartImport(list.Get()));
        ASSERT_TRUE(PumpUntil([this]() { return !m_manager->IsImportRunning(); }, 30000));
        m_clips->FillFromFolder(JoinPath(m_manager->GetTempFolder(), "Th"), 0);
        // The list is filled in the background, so the wait is for both the right item count and
        // an idle loader. The count must equal the names of this call, so this helper suits an
        // empty staging area only.
        ASSERT_TRUE(PumpUntil([this, &names]() {
            return m_clips->GetListCtrl().GetItemCount() == static_cast<int>(names.size()) &&
                   !m_clips->IsLoaderRunning();
        }, 20000));
    }

    // Sorted, so tests need not depend on the order of the items in the list. An item without a
    // key is returned as an empty string and not dropped, which keeps the count honest.
    std::vector<std::string> ListedClips()
    {
        std::vector<std::string> keys;
        for (int i = 0; i < m_clips->GetListCtrl().GetItemCount(); ++i)
            keys.push_back(m_clips->GetItemKey(i) ? m_clips->GetItemKey(i) : "");
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // Gives -1 when no item is selected, as the list control's search does.
    int Selected() { return m_clips->GetListCtrl().GetNextItem(-1, LVNI_SELECTED); }
    CString Staged(const std::string& name) { return JoinPath(m_manager->GetTempFolder(), name.c_str()); }
    // The frame keeps the clip's full name, .avi included, although its content is a JPEG.
    CString Frame(const std::string& name)
    {
        return JoinPath(JoinPath(m_manager->GetTempFolder(), "Th"), name.c_str());
    }
    void Press(int id) { ::SendMessageA(::GetDlgItem(m_view->m_hWnd, id), BM_CLICK, 0, 0); }

    std::unique_ptr<CImportManager> m_manager;
    CFrameWnd* m_frame = nullptr;
    std::unique_ptr<CSplitterWnd> m_splitter;
    CListViewEx* m_clips = nullptr;
    CImportVideoShowVideoFormView* m_view = nullptr;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(ImportVideoViewTest, StagedClipsAreListedByTheirFramesPlayedAndDeleted)
{
    StageClips({"one.avi", "two.avi", "three.avi"});
    // The names are in alphabetical order here, so "three" comes before "two".
    EXPECT_EQ((std::vector<std::string>{"one.avi", "three.avi", "two.avi"}), ListedClips());
    // Each clip's picture is its first frame: the red quadrant at the top
    // left, the white one at the bottom right (rows stored bottom-up).
    for (const char* name : {"one.avi", "two.avi", "three.avi"}) {
        SCOPED_TRACE(name);
        CPixImageJPG frame;
        ASSERT_TRUE(frame.Load(Frame(name)));
        // Row 0 is the bottom one, so height - 20 lies near the top edge and 20 near the bottom.
        // The limits of 80 and 180 leave room for what JPEG compression does to the colours.
        const RGBQUAD topLeft = frame.GetPixelColor(5, frame.GetHeight() - 20);
        const RGBQUAD bottomRight = frame.GetPixelColor(frame.GetWidth() - 5, 20);
        EXPECT_GT(topLeft.rgbRed, 180);
        EXPECT_LT(topLeft.rgbGreen, 80);
        EXPECT_GT(bottomRight.rgbBlue, 180);
        EXPECT_GT(bottomRight.rgbGreen, 180);
    }
    PumpPending();
    SaveWindowImage(m_frame->m_hWnd, "import_video_view.png");

    // Choosing a clip gives the player its staged file.
    m_view->SelectClip(1);
    // Copied into a string because the item is deleted below while its name is still needed.
    const std::string chosen = m_clips->GetItemKey(1);
    m_view->PlayFile(chosen.c_str());
    // A system without a media player has no URL to compare; the messages expected at the end
    // allow for that.
    if (m_view->GetPlayer().HasPlayer()) {
        EXPECT_STREQ(Staged(chosen), m_view->GetPlayer().GetURL());
    }

    // Deleting the chosen clip: its file and frame go, the clip after it
    // takes its place; the last clip's place goes to the first.
    Press(CImportVideoShowVideoFormView::kDeleteId);
    EXPECT_FALSE(IsExistingFile(Staged(chosen)));
    EXPECT_FALSE(IsExistingFile(Frame(chosen)));
    // Of three clips, index 1 was deleted, so the former index 2 moves up and is selected as 1.
    // Deleting that one, now the last of two, leaves no clip behind it and the selection wraps to
    // 0.
    ASSERT_EQ(2, m_clips->GetListCtrl().GetItemCount());
    EXPECT_EQ(1, Selected());
    Press(CImportVideoShowVideoFormView::kDeleteId);
    ASSERT_EQ(1, m_clips->GetListCtrl().GetItemCount());
    EXPECT_EQ(0, Selected()) << "after the last comes the first";
    EXPECT_TRUE(IsExistingFile(Staged(m_clips->GetItemKey(0))));
    EXPECT_TRUE(IsExistingFile(JoinPath(CString(m_folder.c_str()), "one.avi"))) << "the sources stay";
    // A clip whose files are already gone is still taken off the list.
    ASSERT_TRUE(DeleteFileA(Staged(m_clips->GetItemKey(0))));
    Press(CImportVideoShowVideoFormView::kDeleteId);
    EXPECT_EQ(0, m_clips->GetListCtrl().GetItemCount());
    Press(CImportVideoShowVideoFormView::kDeleteId);  // nothing left: nothing happens

    // No camera: recording says so, and stop stays unavailable.
    Press(CImportVideoShowVideoFormView::kStartRecordId);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_view->m_hWnd, CImportVideoShowVideoFormView::kStopRecordId)));
    EXPECT_FALSE(m_view->IsRecording());
    // The expected messages depend on the system: no player gives one text, a player that is
    // neither hosted nor playing through the graph gives another, and any other player gives none.
    // The camera text comes last because Record is pressed after the clip was played.
    std::vector<std::string> expected;
    if (!m_view->GetPlayer().HasPlayer())
        expected.push_back("IDS_PLAYER_UNAVAILABLE");
    else if (!m_view->GetPlayer().IsHosted() && !m_view->GetPlayer().PlaysThroughGraph())
        expected.push_back("IDS_PLAYER_NOTHOSTED");
    expected.push_back("IDS_NO_CAMERA");
    // Comparing the whole list also proves that the deletions, even the one with nothing left,
    // raised no message.
    EXPECT_EQ(expected, m_messages);
}

// A clip deleted from the list leaves the staged list too: a clip staged
// later under its name is filed once, beside the others.
TEST_F(ImportVideoViewTest, AClipStagedAgainUnderADeletedOnesNameIsFiledOnce)
{
    StageClips({"one.avi", "two.avi"});
    // Looks up where one.avi stands, since the order of the list is not taken for granted.
    m_view->SelectClip(m_clips->GetItemKey(0) == std::string("one.avi") ? 0 : 1);
    Press(CImportVideoShowVideoFormView::kDeleteId);
    ASSERT_FALSE(IsExistingFile(Staged("one.avi")));
    // The total has to fall with the deletion; the second run adds to it and reaches 2 only from
    // 1.
    EXPECT_EQ(1, m_manager->GetStagedTotal());

    // The request is built by hand because StageClips would wait for a list of one item, while the
    // staging folder will then hold the frames of two clips.
    XmlElementPtr list;
    ASSERT_EQ(S_OK, db().GetXmlDocument()->createElement(_bstr_t("ImportRoot"), list.GetAddressOf()));
    IXMLDOMNode* node = AppendXMLChild(db().GetXmlDocument(), list.Get(), "Import");
    XmlElementPtr child;
    node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
    node->Release();
    SetXMLAttribute(child.Get(), "Action", "Image");
    SetXMLAttribute(child.Get(), "Name", JoinPath(CString(m_folder.c_str()), "one.avi"));
    // The manager is still in video mode from StageClips, so this run stages a clip again.
    ASSERT_TRUE(m_manager->StartImport(list.Get()));
    ASSERT_TRUE(PumpUntil([this]() { return !m_manager->IsImportRunning(); }, 30000));
    ASSERT_TRUE(IsExistingFile(Staged("one.avi"))) << "the freed name is taken again";
    EXPECT_EQ(2, m_manager->GetStagedTotal());
    // The total and the number of files are checked apart: an entry left over from the deleted
    // clip could make them differ.
    EXPECT_EQ(2, m_manager->CountStagedFiles());

    const int32_t album = AddAlbum("V", AddCategory("V", "Clips"), "Again");
    CString error;
    // A leftover entry for one.avi would show here as a third video or as an error text.
    EXPECT_EQ(2, m_manager->FileVideos(db(), album, &error, nullptr)) << static_cast<const char*>(error);
    EXPECT_TRUE(error.IsEmpty());
    // The library stores the clips' names without their extension.
    std::vector<std::string> names = Column(("Select Name from Video where PUID=" + std::to_string(album)).c_str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), names);
    ExpectConsistent();
}

// The three import screens' buttons show their pictures (the build draws
// them) and tell in their tooltips what they do, in both built-in
// languages.
TEST_F(ImportVideoViewTest, EveryImportButtonShowsItsPictureAndSaysWhatItDoesInBothLanguages)
{
    for (const char* name : {"English", "Chinese"}) {
        SCOPED_TRACE(name);
        // Made before the views, so that they are built in this language, and it lives for one
        // pass of the loop only.
        CBuiltInLanguage language(m_folder + "\\program", name);
        ASSERT_EQ(CBuiltInLanguage::Name(), CString(name));
        CFrameWnd* frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "import buttons", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 500)));
        CSplitterWnd splitter;
        ASSERT_TRUE(splitter.CreateStatic(frame, 2, 1));
        // Declared after the outer splitter, whose second row it fills, so it is destroyed first.
        CSplitterWnd lower;
        // The inner splitter must carry the child id of row 1, column 0, because the outer one
        // finds its panes by id.
        ASSERT_TRUE(lower.CreateStatic(&splitter, 1, 2, WS_CHILD | WS_VISIBLE, splitter.IdFromRowCol(1, 0)));
        ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CImportPhotoTopFormView), CSize(1200, 60), nullptr));
        ASSERT_TRUE(lower.CreateView(0, 0, RUNTIME_CLASS(CImportPhotoShowImageFormView), CSize(600, 400), nullptr));
        ASSERT_TRUE(lower.CreateView(0, 1, RUNTIME_CLASS(CImportVideoShowVideoFormView), CSize(600, 400), nullptr));
        frame->RecalcLayout();
        frame->ShowWindow(SW_SHOW);
        // The numbers are how many picture buttons each view is expected to have: 5 in the strip,
        // 5 in the preview and 3 in the video view.
        ExpectPictureButtonsWithTooltips(splitter.GetPane(0, 0)->m_hWnd, 5, "top view");
        ExpectPictureButtonsWithTooltips(lower.GetPane(0, 0)->m_hWnd, 5, "preview");
        ExpectPictureButtonsWithTooltips(lower.GetPane(0, 1)->m_hWnd, 3, "video view");
        // Every one of them shows the hand under the pointer.
        PumpUntil([] { return false; }, 300);
        // Hidden buttons are skipped, as the pointer cannot rest on them.
        for (const auto& pane : {std::make_pair(splitter.GetPane(0, 0), "top view"),
                                 std::make_pair(lower.GetPane(0, 0), "preview"),
                                 std::make_pair(lower.GetPane(0, 1), "video view")})
            for (CImageButton* button : PictureButtonsOf(pane.first->m_hWnd))
                if (button->IsWindowVisible())
                    ExpectHandCursor(button, std::string(pane.second) + " button " +
                                                 std::to_string(button->GetDlgCtrlID()));
        // The condition is never true, so this simply handles messages for 300 ms and lets the
        // buttons finish painting before the window is saved.
        PumpUntil([] { return false; }, 300);
        SaveWindowShot(frame->m_hWnd, (std::string("import-buttons-") + name + ".bmp").c_str());
        // Closed in every pass, so the second language starts with new windows.
        frame->DestroyWindow();
    }
}

// Passing -1 to SelectClip asks for the clip after the selected one, other values name an index.
// The items are put straight into the list control, so no import run or AVI file is needed.
TEST_F(ImportVideoViewTest, SelectingTheNextClipWrapsAndNeedsTwo)
{
    CListCtrl& list = m_clips->GetListCtrl();
    m_view->SelectClip(-1);  // empty list: nothing
    EXPECT_EQ(-1, Selected());
    // The items' lParam points at these strings, so they must stay valid as long as the list;
    // being static, they do.
    static const char* const kKeys[] = {"a.avi", "b.avi", "c.avi"};
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.pszText = const_cast<char*>(kKeys[0]);
    item.lParam = reinterpret_cast<LPARAM>(kKeys[0]);
    ::SendMessageA(list.m_hWnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    m_view->SelectClip(-1);
    EXPECT_EQ(-1, Selected()) << "one clip and no selection: nothing";
    // Starts at 1 because the first key was inserted above, for the check with a single clip.
    for (int i = 1; i < 3; ++i) {
        item.iItem = i;
        item.pszText = const_cast<char*>(kKeys[i]);
        item.lParam = reinterpret_cast<LPARAM>(kKeys[i]);
        ::SendMessageA(list.m_hWnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    // With three clips: -1 without a selection changes nothing, 7 is out of range and falls back
    // to 0, -1 moves from 0 to 1, 2 is taken as it is, and -1 after the last clip wraps to 0. The
    // order matters, as each step starts from the selection the one before it left.
    struct Step {
        int index;
        int selected;
    } steps[] = {{-1, -1}, {7, 0}, {-1, 1}, {2, 2}, {-1, 0}};
    for (const Step& step : steps) {
        m_view->SelectClip(step.index);
        EXPECT_EQ(step.selected, Selected()) << "SelectClip(" << step.index << ")";
        // The old selection has to be dropped with each move; more than one selected item would
        // fail here.
        EXPECT_EQ(step.selected < 0 ? 0u : 1u, list.GetSelectedCount());
    }
    EXPECT_TRUE(m_messages.empty()) << "no clip was played";
}

// The name is five fields of two digits without a year. tm_mon counts from 0, so 11 becomes 12,
// and 8 December 14:25:30 gives 1208142530. The second date shows that single digits and zeros are
// padded: 01 01 00 00 05.
TEST(ImportVideoClipNameTest, MonthDayHourMinuteSecond)
{
    tm when = {};
    when.tm_mon = 11;  // December
    when.tm_mday = 8;
    when.tm_hour = 14;
    when.tm_min = 25;
    when.tm_sec = 30;
    EXPECT_STREQ("1208142530.avi", CImportVideoShowVideoFormView::MakeClipName(when));
    when.tm_mon = 0;
    when.tm_mday = 1;
    when.tm_hour = 0;
    when.tm_min = 0;
    when.tm_sec = 5;
    EXPECT_STREQ("0101000005.avi", CImportVideoShowVideoFormView::MakeClipName(when));
}

// The player window alone, in a plain window.
class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This fixture does not build on LibraryTest, so it starts COM itself; the player is a COM
        // object and cannot be created without it.
        CoInitialize(nullptr);
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, "player", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        m_frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The frame goes before CoUninitialize, so no window is left that might still use COM.
        m_frame->DestroyWindow();
        AfxSetMessageBoxHandler(m_previousBox);
        CoUninitialize();
    }

    CFrameWnd* m_frame = nullptr;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(PlayerWindowTest, TheSystemPlayerTakesAClipThroughWhicheverInterfaceItImplements)
{
    CTempFolder folder;
    const std::string clip = folder.Path() + "\\clip.avi";
    ASSERT_TRUE(WriteQuadrantAvi(clip.c_str(), 64, 48, 2));
    // Declared after the temporary folder, so the player is destroyed first and no longer holds
    // the clip when the folder is removed.
    COcx1 player;
    ASSERT_TRUE(player.Create(CRect(10, 10, 330, 250), m_frame, 1194));
    EXPECT_TRUE(::IsWindow(player.m_hWnd));
    if (!player.HasPlayer())
        GTEST_SKIP() << "no media player on this system";
    // Nothing is said while the window is made; a player that shows no
    // picture is replaced by our own graph, which needs no word either.
    EXPECT_TRUE(m_messages.empty());
    // The expected messages are worked out before the first clip is set: none if the player is
    // hosted or the graph plays, otherwise a single text.
    const std::vector<std::string> told = player.IsHosted() || player.PlaysThroughGraph()
                                              ? std::vector<std::string>{}
                                              : std::vector<std::string>{"IDS_PLAYER_NOTHOSTED"};
    EXPECT_TRUE(player.SetURL(clip.c_str()));
    EXPECT_STREQ(clip.c_str(), player.GetURL());
    // Setting the same clip again must succeed, and it must not repeat the message: told holds one
    // text at most.
    EXPECT_TRUE(player.SetURL(clip.c_str()));
    EXPECT_TRUE(player.Close());
    EXPECT_EQ(told, m_messages);
}

TEST_F(PlayerWindowTest, AMissingPlayerIsSaidOnceAndTheWindowCarriesOn)
{
    // A class no system has.
    const CLSID missing = {0x1b2c3d4e, 0x0f1e, 0x4d3c, {0x8b, 0x7a, 0x69, 0x58, 0x47, 0x36, 0x25, 0x14}};
    COcx1 player;
    // The last argument replaces the default player class. Create still succeeds, because the
    // window does not depend on the player.
    ASSERT_TRUE(player.Create(CRect(10, 10, 330, 250), m_frame, 1194, missing));
    EXPECT_TRUE(::IsWindow(player.m_hWnd));
    EXPECT_FALSE(player.HasPlayer());
    EXPECT_TRUE(m_messages.empty()) << "nothing said while the screens are made";
    // The first clip raises the message and the second call fails silently, which is why the list
    // at the end holds exactly one text.
    EXPECT_FALSE(player.SetURL("C:\\clip.avi"));
    EXPECT_FALSE(player.SetURL("C:\\clip.avi"));
    EXPECT_FALSE(player.Close());
    EXPECT_STREQ("", player.GetURL());
    // Moving the window makes sure that its resizing copes without a player.
    player.MoveWindow(0, 0, 100, 80);
    EXPECT_EQ(std::vector<std::string>{"IDS_PLAYER_UNAVAILABLE"}, m_messages) << "told once, not at every clip";
}

// Cameras: the system's enumerator finds none here; the picker says so.
TEST_F(PlayerWindowTest, WithoutACameraTheEnumerationIsEmptyAndThePickerSaysSo)
{
    // -1 stands for a missing combo box, which keeps it apart from the 0 returned below for a
    // valid box and no cameras.
    EXPECT_EQ(-1, EnumCaptureDevices(nullptr));
    std::vector<CString> names;
    ASSERT_TRUE(ListCaptureDevices(names));
    if (!names.empty())
        GTEST_SKIP() << "this system has a camera";
    // Made as a child of the frame, so it is destroyed with it in TearDown.
    HWND combo = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100, m_frame->m_hWnd,
                                   nullptr, AfxGetInstanceHandle(), nullptr);
    EXPECT_EQ(0, EnumCaptureDevices(combo));
    EXPECT_EQ(0, ::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    CSelectCameraDlg picker(m_frame);
    // Nothing here would answer a dialog, so without a camera DoModal has to come back by itself
    // with IDCANCEL, and the index stays at -1.
    EXPECT_EQ(IDCANCEL, picker.DoModal());
    EXPECT_EQ(-1, picker.GetDeviceIndex());
    // Just one text: the two enumerations before the picker found nothing either, but said nothing
    // about it.
    EXPECT_EQ(std::vector<std::string>{"IDS_NO_CAMERA"}, m_messages);
}

}  // namespace
