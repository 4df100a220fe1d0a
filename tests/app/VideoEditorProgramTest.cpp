// The video editor in the running program's window under Wine: opened
// from the video tab's "Complete functional edit" on a stored clip, its
// controls and texts, the refusals of a cut and of a sound without a mark,
// leaving without a change, and a saved cut that replaces the stored clip
// (an MPEG clip by an MPEG clip).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <vfw.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "browser/ListViewEx.h"
#include "browser/ShowImageFormView.h"
#include "browser/TopFrame.h"
#include "edit/AdvanceEidtVideoFormView.h"
#include "edit/VideoEffectRegistration.h"
#include "edit/mjpeg/MjpegCodecSetup.h"
#include "framework/MessageBox.h"
#include "import/ImportManager.h"
#include "import/WaveFile.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "resources/resource.h"
#include "tests/edit/EngineFixtures.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/HostTools.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestWindows.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"
#include "ui/TabView1.h"

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

std::string ItemText(HWND dialog, int id)
{
    char text[512] = {0};
    ::GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

std::vector<unsigned char> FileBytes(const CString& path)
{
    std::vector<unsigned char> bytes;
    HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(::GetFileSize(h, nullptr));
    DWORD read = 0;
    if (!bytes.empty())
        ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(h);
    return bytes;
}

const int kFrames = 30;

class VideoEditorProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library.reset(new CTestLibrary("vl-video-editor-"));
        bool created = false;
        m_category = g_pAlbumDB->GetOrAddCategory(&created, "V", "Clips", 0, true, false);
        m_album = g_pAlbumDB->ExecSQL(
            SqlText("Insert into AlbumV(Name,Type,PUID) values('%q','V',%d)", "Trip", m_category), true);
        ASSERT_GT(m_album, 0);
        g_pAlbumDB->CreateAlbumThumbFolder(m_album, "V");
        m_video = g_pAlbumDB->ExecSQL(
            SqlText("Insert into Video(Name,ExName,Type,PUID,OrderNum,Width,Height,FileSize) "
                    "values('%q','avi','V',%d,1,160,120,%d)",
                    "Beach", m_album, 1234),
            true);
        m_file = StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", m_album, m_video, "avi");
        m_thumb = StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", m_album, m_video, "avi");
        CreateDirectoryRecursive(StoreAlbumFolder(g_pAlbumDB->GetDataFolder(), "V", m_album) + "\\TH");
        ASSERT_TRUE(WriteNumberedClip(m_file, 160, 120, kFrames, true));
        ASSERT_TRUE(WriteBitmapFile(static_cast<const char*>(m_thumb), 100, 75, RGB(90, 120, 200)));
        g_pAlbumDB->AddVideoAlbumCount(m_album, 1);
        g_pAlbumDB->UpdateNodeDUID(m_album, m_video, 3, "V");
        g_pAlbumDB->SetDUID(m_category, "Category", m_album);
        g_pAlbumDB->SetDUID(g_pAlbumDB->GetBranchUID(0, "V"), "Branch", m_category);
        // The windows read their texts from the chosen language, as in the
        // program.
        m_previousTexts = SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });
        ASSERT_TRUE(m_main.Create(m_folder.Path()));
        m_frame = m_main.Frame();
    }

    void TearDown() override
    {
        CAdvanceEidtVideoFormView::ClearFileDialogAnswer();
        SetLangTextSource(m_previousTexts);
        m_main.Destroy();
        m_frame = nullptr;
        m_library.reset();
    }

    // The video tab on the album, the clip selected, then the photo view's
    // "Complete functional edit": the editor, or null.
    CAdvanceEidtVideoFormView* OpenEditor()
    {
        m_frame->SelectTab(kVideoRow);
        CTabView1* pane = m_frame->GetCurrentTabPane();
        if (!pane)
            return nullptr;
        auto* grid = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView());
        m_view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
        if (!grid || !m_view ||
            !Pump([&] { return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() == 1; }))
            return nullptr;
        grid->GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Pump([] { return false; }, 200);
        m_messages.clear();
        ::SendMessageA(::GetDlgItem(m_view->GetSafeHwnd(), IDC_PHOTO_FULLEDIT), BM_CLICK, 0, 0);
        if (m_frame->GetCurrentRow() != static_cast<int>(kVideoEditorRow))
            return nullptr;
        return DYNAMIC_DOWNCAST(CAdvanceEidtVideoFormView, m_frame->GetSplitter().GetRowPane(kVideoEditorRow));
    }

    void Click(CWnd* view, int id) { ::SendMessageA(::GetDlgItem(view->GetSafeHwnd(), id), BM_CLICK, 0, 0); }

    CTempFolder m_folder;
    std::unique_ptr<CTestLibrary> m_library;
    CTestMainFrame m_main;
    LangTextSource m_previousTexts = nullptr;
    int32_t m_category = 0;
    int32_t m_album = 0;
    int32_t m_video = 0;
    CString m_file;
    CString m_thumb;
    CMainFrame* m_frame = nullptr;
    CShowImageFormView* m_view = nullptr;
    std::vector<std::string>& m_messages = m_main.messages;
};

TEST_F(VideoEditorProgramTest, OpensOnTheClipWithItsControlsAndTextsAndGoesBack)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(0, editor->GetVideoPath().CompareNoCase(m_file));
    HWND form = editor->GetSafeHwnd();

    // Every label and check box shows its language text.
    const struct {
        int id;
        const char* key;
    } texts[] = {
        {1225, "IDC_STATIC_TITLE_AUDIO"},      {1242, "IDC_STATIC_AUDIO_TIP4"},
        {1228, "IDC_STATIC_AUDIO_TIP3"},       {1230, "IDC_STATIC_PIP_TIP1"},
        {1236, "IDC_STATIC_CUTVIDEO_TIP1"},    {1237, "IDC_STATIC_CUTVIDEO_TIP2"},
        {1238, "IDC_STATIC_CUTVIDEO_TIP3"},
        {1229, "IDC_STATIC_PIP_TITLE"},        {1244, "IDC_STATIC_PIP_TIP2"},
        {1231, "IDC_STATIC_EFFECTS_TITLE"},    {1254, "IDC_STATIC_SECONDVIDEO_TIP3"},
        {1235, "IDC_STATIC_CUTVIDEO_TITLE"},   {1239, "IDC_STATIC_CUTVIDEO_TIP4"},
        {1247, "IDC_STATIC_SWITCH_VIDEO"},     {IDC_EDITVIDEO_OPACITY, "IDC_CHECKBOX1_TEXT"},
        {IDC_EDITVIDEO_ROTATION, "IDC_CHECKBOX6_TEXT"},
    };
    for (const auto& t : texts) {
        const CString want = LangString(t.key);
        ASSERT_FALSE(want.IsEmpty() || want == t.key) << t.key;
        if (auto* label = dynamic_cast<CLabelCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(form, t.id)))) {
            EXPECT_STREQ(want, label->GetText()) << t.key;
            // The whole step can be read: it fits its label in the label's
            // own face and size.
            HDC dc = ::GetDC(label->m_hWnd);
            HFONT font = ::CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
            HGDIOBJ old = ::SelectObject(dc, font);
            SIZE extent = {};
            ::GetTextExtentPoint32A(dc, want, want.GetLength(), &extent);
            ::SelectObject(dc, old);
            ::DeleteObject(font);
            ::ReleaseDC(label->m_hWnd, dc);
            CRect box;
            label->GetClientRect(&box);
            EXPECT_LE(extent.cx, box.Width()) << t.key << ": \"" << want << "\" is cut off";
        }
        else
            EXPECT_EQ(std::string(want), ItemText(form, t.id)) << t.key;
    }
    // The cut box's last step names the button that makes the cut: Save
    // (its tooltip's word), not Apply, which the cut box does not have.
    EXPECT_NE(std::string(LangString("IDC_STATIC_CUTVIDEO_TIP4")).find(LangString("IDC_FULLEDIT_SAVE")),
              std::string::npos)
        << LangString("IDC_STATIC_CUTVIDEO_TIP4");
    // The buttons show their pictures at the pictures' size; Save and leave
    // say what they do.
    for (int id : {IDC_EDITVIDEO_SAVE, IDC_EDITVIDEO_EXIT, IDC_EDITVIDEO_PLAY, IDC_EDITVIDEO_MARKCUTEND,
                   IDC_EDITVIDEO_BROWSESOUND, IDC_EDITVIDEO_STOPRECORD}) {
        auto* button = dynamic_cast<CImageButton*>(CWnd::FromHandlePermanent(::GetDlgItem(form, id)));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->HasPicture()) << id;
        CRect r;
        button->GetWindowRect(&r);
        EXPECT_EQ(button->GetPictureSize(), r.Size()) << id;
    }
    // The effect list always ends with "None"; the transitions wait for the
    // second clip, the stop of a recording for a recording.
    HWND effects = ::GetDlgItem(form, IDC_EDITVIDEO_EFFECTS);
    const int count = static_cast<int>(::SendMessageA(effects, CB_GETCOUNT, 0, 0));
    ASSERT_GE(count, 1);
    char last[64] = {};
    ::SendMessageA(effects, CB_GETLBTEXT, count - 1, reinterpret_cast<LPARAM>(last));
    EXPECT_STREQ("None", last);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_TRANSITIONS)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_STOPRECORD)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_GRAYSCALE)));
    EXPECT_EQ("0", ItemText(form, IDC_EDITVIDEO_CUTSTART));
    // The form stands centred in the pane.
    CRect client, frame;
    editor->GetClientRect(&client);
    ::GetWindowRect(::GetDlgItem(form, IDC_EDITVIDEO_FRAME), &frame);
    editor->ScreenToClient(&frame);
    if (client.Width() > frame.Width()) {
        EXPECT_NEAR((client.Width() - frame.Width()) / 2, frame.left, 1);
    }
    Pump([] { return false; }, 300);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-video-editor.bmp");

    // Leaving comes back to the video tab, whose player (closed for the
    // editor) holds the clip again.
    Click(editor, IDC_EDITVIDEO_EXIT);
    EXPECT_EQ(static_cast<int>(kVideoRow), m_frame->GetCurrentRow());
    EXPECT_EQ(0, m_view->GetPlayer().GetURL().CompareNoCase(m_file));
    EXPECT_NE(COcx1::kNoClip, m_view->GetPlayer().GetPlayState());
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(VideoEditorProgramTest, RefusesAnEmptyCutAndASoundWithoutAMark)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    HWND form = editor->GetSafeHwnd();
    // Marks are asked for; a "yes" takes the position (the clip's start).
    AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([&](HWND, const char* text, const char*, UINT type) {
        m_messages.push_back(text);
        return (type & MB_YESNO) ? IDYES : IDOK;
    });
    m_messages.clear();
    Click(editor, IDC_EDITVIDEO_MARKCUTSTART);
    Click(editor, IDC_EDITVIDEO_MARKCUTEND);
    ASSERT_EQ(2u, m_messages.size());
    EXPECT_EQ(std::string(LangString("IDS_FRAME_CONFIRM")), m_messages[0]);
    EXPECT_DOUBLE_EQ(editor->GetCutStart(), editor->GetCutEnd());
    EXPECT_GE(editor->GetCutStart(), 0.0);

    // An end equal to the start: nothing is written, the editor stays.
    const std::vector<unsigned char> before = FileBytes(m_file);
    m_messages.clear();
    Click(editor, IDC_EDITVIDEO_SAVE);
    EXPECT_EQ(std::vector<std::string>{std::string(LangString("IDS_ERROR_CUTFRAME"))}, m_messages);
    EXPECT_EQ(static_cast<int>(kVideoEditorRow), m_frame->GetCurrentRow());
    EXPECT_EQ(before, FileBytes(m_file));

    // A sound chosen but no place marked for it.
    const CString sound = CString(m_folder.Path().c_str()) + "\\note.wav";
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(sound);
    Click(editor, IDC_EDITVIDEO_BROWSESOUND);
    EXPECT_EQ(std::string(sound), ItemText(form, IDC_EDITVIDEO_SOUNDFILE));
    m_messages.clear();
    Click(editor, IDC_EDITVIDEO_INSERTSOUND);
    EXPECT_EQ(std::vector<std::string>{std::string(LangString("IDS_ERROR_NOAUDIOFRAME"))}, m_messages);
    EXPECT_FALSE(editor->HasOverlaySound(1));
    m_messages.clear();
    Click(editor, IDC_EDITVIDEO_INSERTPIP);
    EXPECT_EQ(std::vector<std::string>{std::string(LangString("IDS_ERROR_NOPIPFRAME"))}, m_messages);

    // A cancelled dialog changes nothing.
    CAdvanceEidtVideoFormView::SetFileDialogAnswer("");
    Click(editor, IDC_EDITVIDEO_BROWSESOUND);
    EXPECT_EQ(std::string(sound), ItemText(form, IDC_EDITVIDEO_SOUNDFILE));
    AfxSetMessageBoxHandler(previous);
}

TEST_F(VideoEditorProgramTest, SaveWithoutAChangeLeavesAndWritesNothing)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    const std::vector<unsigned char> video = FileBytes(m_file);
    const std::vector<unsigned char> thumb = FileBytes(m_thumb);
    EXPECT_FALSE(editor->IsEdited());
    Click(editor, IDC_EDITVIDEO_SAVE);
    EXPECT_EQ(static_cast<int>(kVideoRow), m_frame->GetCurrentRow());
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(video, FileBytes(m_file));
    EXPECT_EQ(thumb, FileBytes(m_thumb));
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    const CString temp = manager ? manager->GetTempFolder() : g_pAlbumDB->GetDataFolder() + "\\temp";
    EXPECT_FALSE(IsExistingFile(temp + "\\" + m_file.Mid(m_file.ReverseFind('\\') + 1)));
    EXPECT_EQ(1234, g_pAlbumDB->QueryInt(SqlText("Select FileSize From Video Where UID=%d", m_video)));
}

TEST_F(VideoEditorProgramTest, ASavedCutReplacesTheClipWithAShorterWholeFile)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    if (!editor->GetTimeline().Get() || !editor->GetRenderEngine().Get())
        GTEST_SKIP() << "no editing timeline and render engine on this system";
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(1, start, stop));
    ASSERT_GT(stop - start, 0.5);
    editor->SetMark(IDC_EDITVIDEO_MARKCUTSTART, 0.2);
    editor->SetMark(IDC_EDITVIDEO_MARKCUTEND, (stop - start) / 2);
    const std::vector<unsigned char> oldThumb = FileBytes(m_thumb);
    const size_t oldSize = FileBytes(m_file).size();
    m_messages.clear();
    Click(editor, IDC_EDITVIDEO_SAVE);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(static_cast<int>(kVideoRow), m_frame->GetCurrentRow());
    const size_t newSize = FileBytes(m_file).size();
    EXPECT_GT(newSize, 0u);
    EXPECT_LT(newSize, oldSize);
    EXPECT_EQ(static_cast<int>(newSize), g_pAlbumDB->QueryInt(SqlText("Select FileSize From Video Where UID=%d", m_video)));
    EXPECT_NE(oldThumb, FileBytes(m_thumb));
    // Back in the video tab the clip's cell shows the new thumbnail (the cut's
    // first frame) and the player holds the new clip again.
    auto* grid = DYNAMIC_DOWNCAST(CListViewEx, m_frame->GetCurrentTabPane()->GetListView());
    ASSERT_NE(grid, nullptr);
    CRect cell;
    ASSERT_TRUE(ListView_GetItemRect(grid->GetListCtrl().GetSafeHwnd(), 0, &cell, LVIR_ICON));
    Pump([] { return false; }, 300);
    const COLORREF seen = ScreenPixelOf(grid->GetListCtrl().GetSafeHwnd(), cell.CenterPoint());
    EXPECT_TRUE(ColoursClose(ClipFrameColour(2), seen, 20)) << std::hex << seen;
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-editor-saved.bmp");
    EXPECT_EQ(0, m_view->GetPlayer().GetURL().CompareNoCase(m_file));
    EXPECT_NE(COcx1::kNoClip, m_view->GetPlayer().GetPlayState());
}

// A second clip follows the first and can be added once; a sound set at a
// mark lasts to the clip's end at most; an effect chosen and then "None"
// goes again.
TEST_F(VideoEditorProgramTest, TheSecondClipTheSoundAndTheEffectOnTheTimeline)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    if (!editor->GetTimeline().Get())
        GTEST_SKIP() << "no editing timeline on this system";
    HWND form = editor->GetSafeHwnd();
    double firstStart = 0.0, firstStop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(1, firstStart, firstStop));
    EXPECT_DOUBLE_EQ(0.0, firstStart);
    ASSERT_GT(firstStop, 1.0);

    const CString second = CString(m_folder.Path().c_str()) + "\\second.avi";
    ASSERT_TRUE(WriteNumberedClip(second, 160, 120, kFrames, false));
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(second);
    Click(editor, IDC_EDITVIDEO_ADDSECOND);
    ASSERT_TRUE(editor->HasSecondVideo());
    EXPECT_EQ(2, editor->GetCurrentSlot());
    EXPECT_EQ(std::string(second), ItemText(form, IDC_EDITVIDEO_SECONDFILE));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_TRANSITIONS)));
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(2, start, stop));
    EXPECT_NEAR(firstStop, start, 1e-6);
    // A second time changes nothing.
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(m_file);
    Click(editor, IDC_EDITVIDEO_ADDSECOND);
    EXPECT_EQ(std::string(second), ItemText(form, IDC_EDITVIDEO_SECONDFILE));
    double again = 0.0, againStop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(2, again, againStop));
    EXPECT_DOUBLE_EQ(start, again);
    // Joining with no transition chosen moves nothing.
    Click(editor, IDC_EDITVIDEO_JOIN);
    ASSERT_TRUE(editor->GetVideoTimes(2, again, againStop));
    EXPECT_DOUBLE_EQ(start, again);
    EXPECT_FALSE(editor->HasTransition());

    // Back on the first clip: a sound of four seconds from 0.5 s on ends
    // with the clip; a short one keeps its length.
    Click(editor, IDC_EDITVIDEO_FIRSTVIDEO);
    EXPECT_EQ(1, editor->GetCurrentSlot());
    struct Case {
        double seconds;
        double expectedStop;
    } cases[] = {{4.0, firstStop}, {0.3, 0.8}};
    for (const Case& c : cases) {
        CString wav;
        wav.Format("%s\\tone-%d.wav", m_folder.Path().c_str(), static_cast<int>(c.seconds * 10));
        {
            CWaveFormat format;
            CWaveFile out(wav, &format.m_Format);
            std::vector<int16_t> samples(static_cast<size_t>(c.seconds * 22050), 1000);
            CSoundBuffer block(samples.data(), static_cast<uint32_t>(samples.size() * 2));
            ASSERT_TRUE(out.IsOpen()) << static_cast<const char*>(wav);
            ASSERT_TRUE(out.Write(block));
        }
        CAdvanceEidtVideoFormView::SetFileDialogAnswer(wav);
        Click(editor, IDC_EDITVIDEO_BROWSESOUND);
        editor->SetMark(IDC_EDITVIDEO_MARKSOUND, 0.5);
        m_messages.clear();
        Click(editor, IDC_EDITVIDEO_INSERTSOUND);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        double soundStart = 0.0, soundStop = 0.0;
        ASSERT_TRUE(editor->GetOverlaySoundTimes(1, soundStart, soundStop)) << c.seconds;
        EXPECT_NEAR(0.5, soundStart, 1e-6) << c.seconds;
        EXPECT_NEAR(c.expectedStop, soundStop, 0.05) << c.seconds;
    }
    EXPECT_TRUE(editor->IsEdited());

    // An effect, then "None".
    HWND effects = ::GetDlgItem(form, IDC_EDITVIDEO_EFFECTS);
    const int count = static_cast<int>(::SendMessageA(effects, CB_GETCOUNT, 0, 0));
    if (count < 2)
        return;
    ::SendMessageA(effects, CB_SETCURSEL, 0, 0);
    Click(editor, IDC_EDITVIDEO_APPLYEFFECT);
    EXPECT_TRUE(editor->HasEffect(1));
    EXPECT_NEAR(firstStop, editor->GetEffectStop(), 1e-6);
    ::SendMessageA(effects, CB_SETCURSEL, count - 1, 0);
    Click(editor, IDC_EDITVIDEO_APPLYEFFECT);
    EXPECT_FALSE(editor->HasEffect(1));
    // Applying "None" again has nothing left to remove.
    Click(editor, IDC_EDITVIDEO_APPLYEFFECT);
    EXPECT_FALSE(editor->HasEffect(1));
}


// The banner's tab clicked while the editor plays its preview and records a
// voice note leaves the editor as its Exit does: the playing and the
// recording stop, the note's file is closed with its sizes written, and
// back in the editor a note can be recorded again. The note once went on
// recording behind the tab, and the editor's record and stop buttons were
// both greyed after.
TEST_F(VideoEditorProgramTest, ABannerTabClickedWhilePlayingAndRecordingLeavesTheEditorAsItsExitDoes)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    const CString note = CString(m_folder.Path().c_str()) + "\\note.wav";
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(note);
    Click(editor, IDC_EDITVIDEO_PLAY);
    Click(editor, IDC_EDITVIDEO_RECORD);
    ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITVIDEO_STOPRECORD)));
    EXPECT_EQ(std::vector<std::string>{std::string(LangString("IDS_START_RECORD_AUDIO"))}, m_messages);
    m_messages.clear();
    Pump([] { return false; }, 1000);

    auto* top = DYNAMIC_DOWNCAST(CTopFrame, m_frame->GetSplitter().GetRowPane(0));
    ASSERT_NE(top, nullptr);
    CPoint at = top->GetTabBar().GetTabRect(kLocalPhotoRow - kFirstTabRow).CenterPoint();
    top->GetTabBar().ClientToScreen(&at);
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    MoveMouseTo(at);
    MouseButton(true);
    MouseButton(false);
    ASSERT_TRUE(Pump([&] { return m_frame->GetCurrentRow() == kLocalPhotoRow; }, 5000)) << m_frame->GetCurrentRow();
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_FALSE(editor->GetRenderEngine().IsRunning()) << "the preview plays on unseen";

    // RIFF and data sizes that fit the file, which grows no more.
    const std::vector<unsigned char> wav = FileBytes(note);
    ASSERT_GE(wav.size(), 46u) << "the note's file is still held open";
    auto u32 = [&](size_t at) { return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | uint32_t(wav[at + 3]) << 24; };
    EXPECT_EQ(wav.size() - 8, u32(4));
    EXPECT_EQ(0, std::memcmp(wav.data() + 38, "data", 4));
    EXPECT_EQ(wav.size() - 46, u32(42));
    EXPECT_GT(u32(42), 0u);
    Pump([] { return false; }, 500);
    EXPECT_EQ(wav.size(), FileBytes(note).size()) << "the note goes on recording";
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();

    editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    HWND form = editor->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_RECORD)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_STOPRECORD)));
    const CString again = CString(m_folder.Path().c_str()) + "\\again.wav";
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(again);
    Click(editor, IDC_EDITVIDEO_RECORD);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_STOPRECORD)));
    Pump([] { return false; }, 300);
    Click(editor, IDC_EDITVIDEO_STOPRECORD);
    EXPECT_GE(FileBytes(again).size(), 46u);
    Click(editor, IDC_EDITVIDEO_EXIT);
    EXPECT_EQ(static_cast<int>(kVideoRow), m_frame->GetCurrentRow());
}

// The position slider shows where the picture is, the start, whenever the
// editor opens or its preview is built again, and a mark set then is
// where the slider points. It once kept the place it was last moved to,
// while the picture showed the first frame and a mark was stored at 0.
TEST_F(VideoEditorProgramTest, TheSliderShowsThePicturesPlaceWhenTheEditorOpensOrThePreviewIsRebuilt)
{
    AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([&](HWND, const char* text, const char*, UINT type) {
        m_messages.push_back(text);
        return (type & MB_YESNO) ? IDYES : IDOK;
    });
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* what;
        std::function<CAdvanceEidtVideoFormView*(CAdvanceEidtVideoFormView*)> again;
    } const cases[] = {
        {"the editor left and opened again",
         [&](CAdvanceEidtVideoFormView* e) {
             Click(e, IDC_EDITVIDEO_EXIT);
             return OpenEditor();
         }},
        {"the first clip chosen again",
         [&](CAdvanceEidtVideoFormView* e) {
             Click(e, IDC_EDITVIDEO_FIRSTVIDEO);
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND slider = ::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITVIDEO_POSITION);
        ::SendMessageA(slider, TBM_SETPOS, TRUE, 500);
        ::SendMessageA(editor->GetSafeHwnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500),
                       reinterpret_cast<LPARAM>(slider));
        Pump([] { return false; }, 100);
        ASSERT_NEAR(kFrames / 10.0 / 2, editor->GetPosition(), 0.11);

        editor = c.again(editor);
        ASSERT_NE(editor, nullptr);
        slider = ::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITVIDEO_POSITION);
        EXPECT_EQ(0, ::SendMessageA(slider, TBM_GETPOS, 0, 0));
        EXPECT_NEAR(0.0, editor->GetPosition(), 0.01);
        Click(editor, IDC_EDITVIDEO_MARKCUTSTART);
        EXPECT_NEAR(::SendMessageA(slider, TBM_GETPOS, 0, 0) * kFrames / 10.0 / 1000.0, editor->GetCutStart(), 0.11);
    }
    AfxSetMessageBoxHandler(previous);
}

// The preview shows the clip's own frames in the view's screen: the first
// frame once opened, later frames while playing, and after the slider is
// moved to its middle the frame at half the clip's length.
TEST_F(VideoEditorProgramTest, ThePreviewShowsTheClipsFramesPlayingAndAfterASeek)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    HWND form = editor->GetSafeHwnd();
    HWND screen = ::GetDlgItem(form, IDC_EDITVIDEO_SCREEN);
    HWND slider = ::GetDlgItem(form, IDC_EDITVIDEO_POSITION);
    ASSERT_TRUE(screen && slider);
    CRect area;
    ::GetClientRect(screen, &area);
    // The centre and a point near the bottom right: the picture fills the
    // screen, not a corner of it.
    auto shown = [&](CPoint at) { return ClipFrameOfColour(ScreenPixelOf(screen, at), kFrames, 14); };
    const CPoint centre = area.CenterPoint();
    const CPoint corner(area.right - 4, area.bottom - 4);
    EXPECT_TRUE(Pump([&] { return shown(centre) == 0 && shown(corner) == 0; }, 5000))
        << "opened: frame " << shown(centre);
    // Moved before anything played: the frame there shows too.
    ::SendMessageA(slider, TBM_SETPOS, TRUE, 300);
    ::SendMessageA(form, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), reinterpret_cast<LPARAM>(slider));
    EXPECT_TRUE(Pump([&] { return shown(centre) == 9 && shown(corner) == 9; }, 5000))
        << "moved: frame " << shown(centre);
    // It stays when the window is painted anew, as when another window
    // uncovers it.
    ::RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump([] { return false; }, 300);
    EXPECT_EQ(9, shown(centre)) << "repainted";
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-editor-moved.bmp");

    Click(editor, IDC_EDITVIDEO_PLAY);
    int playing = -1;
    EXPECT_TRUE(Pump([&] { return (playing = shown(centre)) >= 14; }, 8000)) << "playing: frame " << playing;
    Pump([] { return false; }, 300);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-editor-playing.bmp");
    // The position follows the play.
    EXPECT_GT(::SendMessageA(slider, TBM_GETPOS, 0, 0), 0);
    Click(editor, IDC_EDITVIDEO_PAUSE);

    // The slider dragged to its middle: the frame at 1.5 s shows.
    ::SendMessageA(slider, TBM_SETPOS, TRUE, 500);
    ::SendMessageA(form, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), reinterpret_cast<LPARAM>(slider));
    ::SendMessageA(form, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(slider));
    EXPECT_TRUE(Pump([&] { return shown(centre) == 15 && shown(corner) == 15; }, 5000))
        << "after the seek: frame " << shown(centre);
    EXPECT_NEAR(1.5, editor->GetPosition(), 0.11);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-editor-seeked.bmp");

    // Played on from there to its end, the editor goes back to the start as
    // a player does: the slider and the position at 0, the first frame
    // shown, and there it stays.
    Click(editor, IDC_EDITVIDEO_PLAY);
    int furthest = 0;
    EXPECT_TRUE(Pump([&] {
        const int pos = static_cast<int>(::SendMessageA(slider, TBM_GETPOS, 0, 0));
        furthest = std::max(furthest, pos);
        return furthest >= 800 && pos == 0;
    }, 8000)) << "the slider reached " << furthest << " and stands at " << ::SendMessageA(slider, TBM_GETPOS, 0, 0);
    Pump([] { return false; }, 500);
    EXPECT_EQ(0, ::SendMessageA(slider, TBM_GETPOS, 0, 0));
    EXPECT_NEAR(0.0, editor->GetPosition(), 0.05);
    EXPECT_TRUE(Pump([&] { return shown(centre) == 0 && shown(corner) == 0; }, 3000))
        << "at the end: frame " << shown(centre);

    // The whole timeline previewed anew plays in the same screen (not in a
    // window of its own): its frames follow one another there.
    Click(editor, IDC_EDITVIDEO_PREVIEW);
    int first = -1, later = -1;
    EXPECT_TRUE(Pump([&] { return (first = shown(centre)) >= 0 && first < 10; }, 5000)) << first;
    EXPECT_TRUE(Pump([&] { return (later = shown(centre)) > first + 3; }, 8000)) << first << " then " << later;
    Click(editor, IDC_EDITVIDEO_STOP);
}


// The built Motion-JPEG codec as the system names it.
std::string BuiltCodec()
{
    std::string path = VLMJPEG_DLL;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path[0] == '\\' ? "Z:" + path : path;
}

// A saved edit read back through the system's AVI functions: its frames
// decoded to 24 bits, its sound as 16-bit samples.
class CSavedClip {
public:
    explicit CSavedClip(const char* path)
    {
        if (AVIFileOpenA(&m_file, path, OF_READ, nullptr) != 0) {
            m_file = nullptr;
            return;
        }
        if (AVIFileGetStream(m_file, &m_video, streamtypeVIDEO, 0) == 0) {
            AVISTREAMINFOA info = {};
            AVIStreamInfoA(m_video, &info, sizeof(info));
            m_width = static_cast<int>(info.rcFrame.right - info.rcFrame.left);
            m_height = static_cast<int>(info.rcFrame.bottom - info.rcFrame.top);
            m_rate = info.dwScale ? static_cast<double>(info.dwRate) / info.dwScale : 0.0;
            BITMAPINFOHEADER want{sizeof(BITMAPINFOHEADER), m_width, m_height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            m_frames = AVIStreamGetFrameOpen(m_video, &want);
        } else {
            m_video = nullptr;
        }
        if (AVIFileGetStream(m_file, &m_audio, streamtypeAUDIO, 0) == 0) {
            LONG size = sizeof(m_format);
            AVIStreamReadFormat(m_audio, 0, &m_format, &size);
        } else {
            m_audio = nullptr;
        }
    }
    ~CSavedClip()
    {
        if (m_frames)
            AVIStreamGetFrameClose(m_frames);
        for (PAVISTREAM s : {m_video, m_audio})
            if (s)
                AVIStreamRelease(s);
        if (m_file)
            AVIFileRelease(m_file);
    }
    bool HasFrames() const { return m_frames != nullptr; }
    LONG FrameCount() const { return m_video ? AVIStreamLength(m_video) : 0; }
    double FrameRate() const { return m_rate; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The colour at (x, y), counted from the picture's top left, of the
    // frame shown at `seconds`.
    COLORREF Pixel(double seconds, int x, int y)
    {
        const LONG frame = static_cast<LONG>(seconds * m_rate + 1e-6);
        const auto* header = m_frames ? static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(m_frames, frame))
                                      : nullptr;
        if (!header)
            return CLR_INVALID;
        const int stride = (header->biWidth * 3 + 3) & ~3;
        const BYTE* bits = reinterpret_cast<const BYTE*>(header) + header->biSize;
        const int row = header->biHeight > 0 ? header->biHeight - 1 - y : y;
        const BYTE* p = bits + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
    const WAVEFORMATEX& SoundFormat() const { return m_format; }
    // The mean of the first channel's samples from `from` to `to` seconds,
    // and the loudest of them.
    bool SoundLevel(double from, double to, double& mean, int& loudest)
    {
        if (!m_audio || m_format.wBitsPerSample != 16 || !m_format.nBlockAlign)
            return false;
        const LONG first = static_cast<LONG>(from * m_format.nSamplesPerSec);
        const LONG count = static_cast<LONG>((to - from) * m_format.nSamplesPerSec);
        std::vector<int16_t> samples(static_cast<size_t>(count) * m_format.nChannels);
        LONG bytes = 0, read = 0;
        if (AVIStreamRead(m_audio, first, count, samples.data(), static_cast<LONG>(samples.size() * 2), &bytes,
                          &read) != 0 ||
            read <= 0)
            return false;
        double sum = 0.0;
        loudest = 0;
        for (LONG i = 0; i < read; ++i) {
            const int v = samples[static_cast<size_t>(i) * m_format.nChannels];
            sum += v;
            loudest = std::max(loudest, std::abs(v));
        }
        mean = sum / read;
        return true;
    }
    double SoundSeconds() const
    {
        return m_audio && m_format.nSamplesPerSec ? static_cast<double>(AVIStreamLength(m_audio)) /
                                                        m_format.nSamplesPerSec
                                                  : 0.0;
    }

private:
    PAVIFILE m_file = nullptr;
    PAVISTREAM m_video = nullptr, m_audio = nullptr;
    PGETFRAME m_frames = nullptr;
    WAVEFORMATEX m_format = {};
    int m_width = 0, m_height = 0;
    double m_rate = 0.0;
};

COLORREF Mix(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

// The editor used as a person does, with the program installed as its
// installer leaves it: our effects and transitions and the Motion-JPEG codec
// registered. Each edit is saved into the album and read back.
class VideoEditorEditsTest : public VideoEditorProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_GT(RegisterVideoEffects(), 0);
        ASSERT_TRUE(InstallMjpegCodec(BuiltCodec().c_str()));
        AVIFileInit();
        VideoEditorProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT type) {
            m_messages.push_back(text);
            return (type & MB_YESNO) ? IDYES : IDOK;
        });
        m_boxSet = true;
    }
    void TearDown() override
    {
        if (m_boxSet)
            AfxSetMessageBoxHandler(m_previousBox);
        VideoEditorProgramTest::TearDown();
        AVIFileExit();
        RemoveMjpegCodec();
        UnregisterVideoEffects();
    }

    // The slider moved to `seconds` of what the preview shows.
    void SeekTo(CAdvanceEidtVideoFormView* editor, double seconds, double previewLength)
    {
        HWND slider = ::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITVIDEO_POSITION);
        const int pos = static_cast<int>(seconds / previewLength * 1000.0 + 0.5);
        ::SendMessageA(slider, TBM_SETPOS, TRUE, pos);
        ::SendMessageA(editor->GetSafeHwnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos),
                       reinterpret_cast<LPARAM>(slider));
        Pump([] { return false; }, 100);
    }

    // Picks the entry of a list as a person does; false when it is not there.
    bool Choose(CAdvanceEidtVideoFormView* editor, int id, const char* text)
    {
        HWND combo = ::GetDlgItem(editor->GetSafeHwnd(), id);
        const LRESULT index = ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(text));
        if (index == CB_ERR)
            return false;
        ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageA(editor->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
        return true;
    }

    // Save: the editor goes back to the video tab without a message, the
    // stored file is the new one and its size is in the album.
    void SaveAndCheck(CAdvanceEidtVideoFormView* editor)
    {
        m_messages.clear();
        Click(editor, IDC_EDITVIDEO_SAVE);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_EQ(static_cast<int>(kVideoRow), m_frame->GetCurrentRow());
        EXPECT_EQ(static_cast<int>(FileBytes(m_file).size()),
                  g_pAlbumDB->QueryInt(SqlText("Select FileSize From Video Where UID=%d", m_video)));
    }

    CString Scratch(const char* name) const { return CString(m_folder.Path().c_str()) + "\\" + name; }

    AfxMessageBoxHandler m_previousBox = nullptr;
    bool m_boxSet = false;
};

// A second clip of 5 s joined by a fade overlaps the first clip's last 3 s;
// a picture shown picture-in-picture on the first clip and a clip on the
// second stand in the frame's top left corner from their marks on.
TEST_F(VideoEditorEditsTest, ASecondClipJoinedByAFadeAndPicturesInPictureAreSaved)
{
    ASSERT_TRUE(WriteNumberedClip(m_file, 160, 120, 50, true));
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    HWND form = editor->GetSafeHwnd();
    ASSERT_GT(::SendMessageA(::GetDlgItem(form, IDC_EDITVIDEO_TRANSITIONS), CB_GETCOUNT, 0, 0), 0);

    // The second clip, then the fade.
    const CString second = Scratch("second.avi");
    ASSERT_TRUE(WriteNumberedClip(second, 160, 120, 50, false));
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(second);
    Click(editor, IDC_EDITVIDEO_ADDSECOND);
    ASSERT_TRUE(editor->HasSecondVideo());
    ASSERT_TRUE(Choose(editor, IDC_EDITVIDEO_TRANSITIONS, "Fade"));
    Click(editor, IDC_EDITVIDEO_JOIN);
    ASSERT_TRUE(editor->HasTransition());
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(2, start, stop));
    EXPECT_NEAR(2.0, start, 1e-6);
    EXPECT_NEAR(7.0, stop, 1e-6);

    // A red picture on the first clip from 0.5 s on.
    Click(editor, IDC_EDITVIDEO_FIRSTVIDEO);
    const CString picture = Scratch("red.jpg");
    ASSERT_TRUE(WriteFlatJpeg(static_cast<const char*>(picture), 64, 48, RGB(220, 30, 30)));
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(picture);
    Click(editor, IDC_EDITVIDEO_BROWSEPIP);
    SeekTo(editor, 0.5, 5.0);
    Click(editor, IDC_EDITVIDEO_MARKPIP);
    Click(editor, IDC_EDITVIDEO_INSERTPIP);
    ASSERT_TRUE(editor->HasOverlayPicture(1));
    ASSERT_TRUE(editor->GetOverlayPictureTimes(1, start, stop));
    EXPECT_NEAR(0.5, start, 0.11);
    EXPECT_NEAR(5.0, stop, 1e-6);

    // A clip on the second clip, marked 3.5 s into the second clip's own
    // preview: 5.5 s on the timeline, to the second clip's end.
    Click(editor, IDC_EDITVIDEO_SECONDVIDEO);
    const CString inset = Scratch("inset.avi");
    ASSERT_TRUE(WriteNumberedClip(inset, 80, 60, 30, false));
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(inset);
    Click(editor, IDC_EDITVIDEO_BROWSEPIP);
    SeekTo(editor, 3.5, 5.0);
    Click(editor, IDC_EDITVIDEO_MARKPIP);
    Click(editor, IDC_EDITVIDEO_INSERTPIP);
    ASSERT_TRUE(editor->HasOverlayPicture(2));
    ASSERT_TRUE(editor->GetOverlayPictureTimes(2, start, stop));
    EXPECT_NEAR(5.5, start, 0.11);
    EXPECT_NEAR(7.0, stop, 0.11);
    EXPECT_TRUE(m_messages.size() == 2u) << m_messages.size();  // the two marks asked for

    // The whole edit in the preview, then saved.
    Click(editor, IDC_EDITVIDEO_PREVIEW);
    Pump([] { return false; }, 1500);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-editor-join.bmp");
    SaveAndCheck(editor);

    CSavedClip saved(m_file);
    ASSERT_TRUE(saved.HasFrames());
    EXPECT_EQ(160, saved.Width());
    EXPECT_EQ(120, saved.Height());
    EXPECT_NEAR(10.0, saved.FrameRate(), 1e-6);
    EXPECT_EQ(70, saved.FrameCount());
    const CPoint inside(40, 40), outside(130, 110);
    const COLORREF red = RGB(220, 30, 30);
    struct Case {
        double seconds;
        COLORREF corner, rest;
        const char* what;
    } cases[] = {
        {0.2, ClipFrameColour(2), ClipFrameColour(2), "the first clip before the picture's mark"},
        {1.0, red, ClipFrameColour(10), "the picture over the first clip"},
        {3.5, red, Mix(ClipFrameColour(35), ClipFrameColour(15)), "half way through the fade"},
        {5.2, ClipFrameColour(32), ClipFrameColour(32), "the second clip alone"},
        {6.0, ClipFrameColour(5), ClipFrameColour(40), "the inset clip over the second clip"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ColoursClose(c.corner, saved.Pixel(c.seconds, inside.x, inside.y), 16))
            << c.what << std::hex << ": " << saved.Pixel(c.seconds, inside.x, inside.y);
        EXPECT_TRUE(ColoursClose(c.rest, saved.Pixel(c.seconds, outside.x, outside.y), 16))
            << c.what << std::hex << ": " << saved.Pixel(c.seconds, outside.x, outside.y);
    }
    // The picture-in-picture block is 110 by 100 pixels from the top left.
    EXPECT_TRUE(ColoursClose(red, saved.Pixel(1.0, 105, 95), 16));
    EXPECT_TRUE(ColoursClose(ClipFrameColour(10), saved.Pixel(1.0, 116, 60), 16));
    EXPECT_TRUE(ColoursClose(ClipFrameColour(10), saved.Pixel(1.0, 60, 106), 16));
}

// Grey pictures by the Basic Image effect, a sound file of a constant level
// laid over the clip from 0.5 s on and cut to the clip's end.
TEST_F(VideoEditorEditsTest, AnEffectAndASoundFileAreSaved)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    HWND form = editor->GetSafeHwnd();
    ASSERT_TRUE(Choose(editor, IDC_EDITVIDEO_EFFECTS, "Basic Image"));
    ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_GRAYSCALE)));
    Click(editor, IDC_EDITVIDEO_GRAYSCALE);
    Click(editor, IDC_EDITVIDEO_APPLYEFFECT);
    ASSERT_TRUE(editor->HasEffect(1));

    const CString sound = Scratch("level.wav");
    ASSERT_TRUE(WriteLevelWave(static_cast<const char*>(sound), 22050, 1, 4.0, 6000));
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(sound);
    Click(editor, IDC_EDITVIDEO_BROWSESOUND);
    SeekTo(editor, 0.5, 3.0);
    Click(editor, IDC_EDITVIDEO_MARKSOUND);
    Click(editor, IDC_EDITVIDEO_INSERTSOUND);
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetOverlaySoundTimes(1, start, stop));
    EXPECT_NEAR(0.5, start, 0.11);
    EXPECT_NEAR(3.0, stop, 1e-6);
    Click(editor, IDC_EDITVIDEO_PLAY);
    Pump([] { return false; }, 800);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-editor-effect.bmp");
    SaveAndCheck(editor);

    CSavedClip saved(m_file);
    ASSERT_TRUE(saved.HasFrames());
    EXPECT_EQ(kFrames, saved.FrameCount());
    for (double at : {0.0, 1.0, 2.9}) {
        const COLORREF seen = saved.Pixel(at, 80, 60);
        EXPECT_NEAR(GetRValue(seen), GetGValue(seen), 3) << at;
        EXPECT_NEAR(GetGValue(seen), GetBValue(seen), 3) << at;
        EXPECT_GT(GetRValue(seen), 30) << at;
    }
    // The clip's own tone averages out; the sound file adds its level from
    // its mark to the clip's end.
    ASSERT_EQ(16, saved.SoundFormat().wBitsPerSample);
    EXPECT_NEAR(3.0, saved.SoundSeconds(), 0.05);
    double mean = 0.0;
    int loudest = 0;
    ASSERT_TRUE(saved.SoundLevel(0.0, 0.45, mean, loudest));
    EXPECT_NEAR(0.0, mean, 300.0);
    EXPECT_GT(loudest, 4000);  // the clip's own tone
    ASSERT_TRUE(saved.SoundLevel(0.6, 2.9, mean, loudest));
    EXPECT_NEAR(6000.0, mean, 400.0);
}

// A voice note recorded through the editor's own buttons is a whole WAV file
// of the recorder's blocks; laid over the clip it is saved with it.
TEST_F(VideoEditorEditsTest, AVoiceNoteIsRecordedAndSaved)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    HWND form = editor->GetSafeHwnd();
    const CString note = Scratch("note.wav");
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(note);
    m_messages.clear();
    Click(editor, IDC_EDITVIDEO_RECORD);
    ASSERT_EQ(std::vector<std::string>{std::string(LangString("IDS_START_RECORD_AUDIO"))}, m_messages);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_STOPRECORD)));
    Pump([] { return false; }, 1000);
    Click(editor, IDC_EDITVIDEO_STOPRECORD);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_STOPRECORD)));
    EXPECT_EQ(std::string(note), ItemText(form, IDC_EDITVIDEO_SOUNDFILE));

    // RIFF, its size, WAVE, an 18-byte mono 22050 Hz 16-bit format, then the
    // data: the bytes recorded, whole samples (the last block stopped short
    // holds only what was recorded into it).
    const std::vector<unsigned char> wav = FileBytes(note);
    ASSERT_GE(wav.size(), 46u);
    auto u32 = [&](size_t at) { return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | uint32_t(wav[at + 3]) << 24; };
    EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
    EXPECT_EQ(wav.size() - 8, u32(4));
    EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(18u, u32(16));
    EXPECT_EQ(22050u, u32(24));
    EXPECT_EQ(0, std::memcmp(wav.data() + 38, "data", 4));
    const uint32_t data = u32(42);
    EXPECT_EQ(wav.size() - 46, data);
    EXPECT_GT(data, 0u);
    EXPECT_EQ(0u, data % 2);

    SeekTo(editor, 1.0, 3.0);
    Click(editor, IDC_EDITVIDEO_MARKSOUND);
    Click(editor, IDC_EDITVIDEO_INSERTSOUND);
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetOverlaySoundTimes(1, start, stop));
    EXPECT_NEAR(1.0, start, 0.11);
    const double noteSeconds = data / 44100.0;
    EXPECT_NEAR(std::min(3.0, start + noteSeconds), stop, 0.01);
    SaveAndCheck(editor);
    CSavedClip saved(m_file);
    ASSERT_TRUE(saved.HasFrames());
    EXPECT_EQ(kFrames, saved.FrameCount());
    EXPECT_NEAR(3.0, saved.SoundSeconds(), 0.05);
}

// The session's sound input made unusable for the object's life: the ALSA
// device the Wine session records from names a card that is not there (ALSA
// reads its configuration anew at each open). What was there comes back.
class CNoSoundInput {
public:
    CNoSoundInput()
    {
        char unixPath[MAX_PATH] = {0};
        ::GetEnvironmentVariableA("ALSA_CONFIG_PATH", unixPath, sizeof(unixPath));
        if (!unixPath[0])
            return;
        m_path = std::string("Z:") + unixPath;
        for (char& c : m_path)
            if (c == '/')
                c = '\\';
        m_saved = FileBytes(m_path.c_str());
        const std::string broken = "pcm.!default { type hw card 57 }\nctl.!default { type hw card 57 }\n";
        WriteFileBytes(m_path, std::vector<unsigned char>(broken.begin(), broken.end()));
    }
    ~CNoSoundInput()
    {
        if (m_path.empty())
            return;
        WriteFileBytes(m_path, m_saved);
        // ALSA knows a changed file by its time, in whole seconds: the file
        // is dated later than the broken one could be.
        HANDLE file = ::CreateFileA(m_path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            FILETIME now;
            ::GetSystemTimeAsFileTime(&now);
            ULARGE_INTEGER later;
            later.LowPart = now.dwLowDateTime;
            later.HighPart = now.dwHighDateTime;
            later.QuadPart += 3ull * 10000000ull;
            now.dwLowDateTime = later.LowPart;
            now.dwHighDateTime = later.HighPart;
            ::SetFileTime(file, nullptr, nullptr, &now);
            ::CloseHandle(file);
        }
    }
    bool Broken() const { return !m_path.empty(); }

private:
    std::string m_path;
    std::vector<unsigned char> m_saved;
};

// A voice note that cannot start is told, and leaves no file behind or
// held open: with no sound input, and with a file that cannot be made.
// The record button still offers the next try.
TEST_F(VideoEditorEditsTest, AVoiceNoteThatCannotStartSaysWhyAndLeavesNothingOpen)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    HWND form = editor->GetSafeHwnd();
    const std::string soundBefore = ItemText(form, IDC_EDITVIDEO_SOUNDFILE);
    const CString note = Scratch("silent.wav");
    const CString nowhere = Scratch("no-such-folder\\note.wav");
    CString noInput;
    noInput.Format(LangString("IDS_RECORD_NO_INPUT"), static_cast<const char*>(note));
    CString noFile;
    noFile.Format(LangString("IDS_RECORD_NO_FILE"), static_cast<const char*>(nowhere));
    struct Case {
        const char* name;
        const CString& file;
        bool soundInput;
        const CString& told;
    } const cases[] = {
        {"no sound input", note, false, noInput},
        {"a file that cannot be made", nowhere, true, noFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CNoSoundInput> noSound;
        if (!c.soundInput) {
            noSound.reset(new CNoSoundInput);
            ASSERT_TRUE(noSound->Broken()) << "the session names no ALSA configuration";
        }
        CAdvanceEidtVideoFormView::SetFileDialogAnswer(c.file);
        m_messages.clear();
        Click(editor, IDC_EDITVIDEO_RECORD);
        EXPECT_EQ((std::vector<std::string>{std::string(LangString("IDS_START_RECORD_AUDIO")),
                                            std::string(c.told)}),
                  m_messages);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_STOPRECORD)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_RECORD)));
        EXPECT_EQ(soundBefore, ItemText(form, IDC_EDITVIDEO_SOUNDFILE)) << "no note to insert";
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(c.file)) << "a file was left behind";
    }
    CAdvanceEidtVideoFormView::ClearFileDialogAnswer();

    // With the sound input back, the same button records.
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(note);
    m_messages.clear();
    Click(editor, IDC_EDITVIDEO_RECORD);
    EXPECT_EQ(std::vector<std::string>{std::string(LangString("IDS_START_RECORD_AUDIO"))}, m_messages);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(form, IDC_EDITVIDEO_STOPRECORD)));
    Pump([] { return false; }, 300);
    Click(editor, IDC_EDITVIDEO_STOPRECORD);
    CAdvanceEidtVideoFormView::ClearFileDialogAnswer();
    EXPECT_GE(FileBytes(note).size(), 46u);
}

// The files in a folder and its sub-folders, as paths below it.
std::vector<std::string> FilesUnder(const CString& folder, const std::string& below = std::string())
{
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(folder + "\\*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const std::vector<std::string> inner = FilesUnder(folder + "\\" + name.c_str(), below + name + "\\");
            files.insert(files.end(), inner.begin(), inner.end());
        } else {
            files.push_back(below + name);
        }
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    std::sort(files.begin(), files.end());
    return files;
}

// A row of the Video table, each column as text.
std::vector<std::string> VideoRow(int32_t uid)
{
    std::vector<std::string> row;
    CSQLiteCursor cursor = g_pAlbumDB->ExecuteQuery(SqlText("Select * From Video Where UID=%d", uid));
    for (int i = 0; !cursor.AtEnd() && i < cursor.NumFields(); ++i)
        row.push_back(cursor.GetTextColumn(i, "(null)"));
    return row;
}

// The album's clip as an MPEG-1 program stream with MPEG audio, as cameras and
// discs wrote them (made by ffmpeg from the numbered clip): it plays in the
// photo view, opens in the editor with its true length, and an edit saved is
// an MPEG clip again (MPEG-1 video and MP2 sound in an MPEG-1 system stream,
// written by the ffmpeg.exe the build puts beside the program) under the
// clip's own name, thumbnail and row. Read back, the saved clip is decoded by
// the build machine's ffmpeg.
class VideoEditorMpegTest : public VideoEditorEditsTest {
protected:
    void SetUp() override
    {
        VideoEditorEditsTest::SetUp();
        if (HasFatalFailure())
            return;
        const CString mpeg = StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", m_album, m_video, "mpg");
        ASSERT_TRUE(WriteMpegClip(static_cast<const char*>(m_file), static_cast<const char*>(mpeg)));
        ::DeleteFileA(m_file);
        m_avi = m_file;
        m_file = mpeg;
        const CString thumb = StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", m_album, m_video, "mpg");
        ASSERT_TRUE(::MoveFileA(m_thumb, thumb));
        m_thumb = thumb;
        g_pAlbumDB->ExecSQL(SqlText("Update Video Set ExName='mpg', FileSize=%d Where UID=%d",
                                    static_cast<int>(FileBytes(mpeg).size()), m_video));
        ASSERT_TRUE(IsExistingFile((ProgramFolder() + "..\\bin\\ffmpeg.exe").c_str()))
            << "the shipped converter is not in the program's folder";
        CAdvanceEidtVideoFormView::SetConverterFolder((ProgramFolder() + "..\\bin").c_str());
        CImportManager* manager = g_pAlbumDB->GetImportManager();
        m_temp = manager ? manager->GetTempFolder() : g_pAlbumDB->GetDataFolder() + "\\temp";
        m_albumFolder = StoreAlbumFolder(g_pAlbumDB->GetDataFolder(), "V", m_album);
    }
    void TearDown() override
    {
        CAdvanceEidtVideoFormView::SetConverterFolder(nullptr);
        ::SetEnvironmentVariableA("VL_CONVERTER_FAIL", nullptr);
        VideoEditorEditsTest::TearDown();
    }

    // The saved clip's sound as the build machine's ffmpeg decodes it, in an
    // AVI.
    CString DecodedSound()
    {
        const CString decoded = Scratch("decoded.avi");
        EXPECT_TRUE(RunFfmpeg({"-i", UnixPathOf(static_cast<const char*>(m_file)), "-vn", "-c:a", "pcm_s16le",
                               UnixPathOf(static_cast<const char*>(decoded))}));
        return decoded;
    }
    // The colour at (x, y), counted from the top left, of each of the saved
    // clip's pictures as the build machine's ffmpeg decodes them.
    std::vector<COLORREF> DecodedPixels(int x, int y)
    {
        const CString raw = Scratch("pixels.rgb");
        std::vector<COLORREF> pixels;
        char crop[80];
        std::snprintf(crop, sizeof(crop), "format=rgb24,crop=w=1:h=1:x=%d:y=%d", x, y);
        if (!RunFfmpeg({"-i", UnixPathOf(static_cast<const char*>(m_file)), "-vf", crop, "-pix_fmt", "rgb24", "-f",
                        "rawvideo", UnixPathOf(static_cast<const char*>(raw))}))
            return pixels;
        const std::vector<unsigned char> bytes = FileBytes(raw);
        for (size_t i = 0; i + 2 < bytes.size(); i += 3)
            pixels.push_back(RGB(bytes[i], bytes[i + 1], bytes[i + 2]));
        return pixels;
    }

    CString m_avi;
    CString m_temp;
    CString m_albumFolder;
};

// ffprobe's view of a clip's streams: codec_type to its findings.
std::map<std::string, std::map<std::string, std::string>> ProbeStreams(const CString& clip)
{
    const auto values = ProbeFile(static_cast<const char*>(clip),
                                  {"-show_entries", "stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate"});
    std::map<std::string, std::map<std::string, std::string>> streams;
    for (int i = 0; i < 4; ++i) {
        const std::string prefix = "streams.stream." + std::to_string(i) + ".";
        const auto type = values.find(prefix + "codec_type");
        if (type == values.end())
            continue;
        for (const auto& value : values)
            if (value.first.compare(0, prefix.size(), prefix) == 0)
                streams[type->second][value.first.substr(prefix.size())] = value.second;
    }
    return streams;
}

// How long a clip's pictures last: their count over their rate (ffprobe
// guesses the length of a program stream without sound from its bit rate).
double PicturesSeconds(const CString& clip)
{
    auto video = ProbeFile(static_cast<const char*>(clip), {"-count_frames", "-select_streams", "v:0", "-show_entries",
                                                            "stream=nb_read_frames,r_frame_rate"});
    const std::string rate = video["streams.stream.0.r_frame_rate"];
    const size_t slash = rate.find('/');
    const double fps = slash == std::string::npos ? 0.0
                                                  : std::atof(rate.substr(0, slash).c_str()) /
                                                        std::max(1.0, std::atof(rate.substr(slash + 1).c_str()));
    return fps > 0.0 ? std::atof(video["streams.stream.0.nb_read_frames"].c_str()) / fps : 0.0;
}

TEST_F(VideoEditorMpegTest, PlaysOpensWithItsLengthAndAnEffectAndACutAreSavedAsMpeg)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(1, start, stop));
    EXPECT_NEAR(3.0, stop - start, 0.25);  // 30 frames at 10 a second
    ASSERT_TRUE(Choose(editor, IDC_EDITVIDEO_EFFECTS, "Basic Image"));
    Click(editor, IDC_EDITVIDEO_GRAYSCALE);
    Click(editor, IDC_EDITVIDEO_APPLYEFFECT);
    ASSERT_TRUE(editor->HasEffect(1));
    editor->SetMark(IDC_EDITVIDEO_MARKCUTSTART, 0.2);
    editor->SetMark(IDC_EDITVIDEO_MARKCUTEND, 1.5);
    const std::vector<std::string> row = VideoRow(m_video);
    const std::vector<unsigned char> oldClip = FileBytes(m_file);
    const std::vector<unsigned char> oldThumb = FileBytes(m_thumb);
    const std::vector<std::string> temp = FilesUnder(m_temp);
    SaveAndCheck(editor);

    // The clip is MPEG still, under its own name, and only it and its
    // thumbnail are in the album's folder; nothing is left in the temporary
    // folder.
    const std::vector<unsigned char> saved = FileBytes(m_file);
    ASSERT_GT(saved.size(), 0u);
    EXPECT_NE(oldClip, saved);
    EXPECT_EQ(FilesUnder(m_albumFolder),
              (std::vector<std::string>{std::to_string(m_video) + ".mpg", "TH\\" + std::to_string(m_video) + ".mpg"}));
    EXPECT_EQ(temp, FilesUnder(m_temp));
    EXPECT_EQ("mpeg", ProbeFile(static_cast<const char*>(m_file), {"-show_entries", "format=format_name"})
                          ["format.format_name"]);
    EXPECT_NEAR(1.3, PicturesSeconds(m_file), 0.3);
    auto streams = ProbeStreams(m_file);
    EXPECT_EQ(2u, streams.size());
    EXPECT_EQ("mpeg1video", streams["video"]["codec_name"]);
    EXPECT_EQ("160", streams["video"]["width"]);
    EXPECT_EQ("120", streams["video"]["height"]);
    EXPECT_EQ("25/1", streams["video"]["r_frame_rate"]);
    EXPECT_EQ("mp2", streams["audio"]["codec_name"]);
    EXPECT_EQ("44100", streams["audio"]["sample_rate"]);
    // The row is the clip's as it was but for its size.
    std::vector<std::string> expected = row;
    CSQLiteCursor names = g_pAlbumDB->ExecuteQuery(SqlText("Select * From Video Where UID=%d", m_video));
    expected[static_cast<size_t>(names.GetColumnIndex("FileSize"))] = std::to_string(saved.size());
    names.Finalize();
    EXPECT_EQ(expected, VideoRow(m_video));
    // The thumbnail was made again, from the saved clip's grey first frame.
    const std::vector<unsigned char> thumb = FileBytes(m_thumb);
    ASSERT_GT(thumb.size(), 2u);
    EXPECT_NE(oldThumb, thumb);
    EXPECT_TRUE(thumb[0] == 0xFF && thumb[1] == 0xD8);
    // Each picture is the grey of the source's picture at its time from the
    // cut's start on, as finely as the source had it.
    const std::vector<COLORREF> centre = DecodedPixels(80, 60);
    ASSERT_GE(centre.size(), 30u);
    for (double at : {0.05, 0.55, 1.05}) {
        const COLORREF colour = ClipFrameColour(static_cast<int>((at + 0.2) * kClipFramesPerSecond));
        const int grey = (GetRValue(colour) * 77 + GetGValue(colour) * 150 + GetBValue(colour) * 29) >> 8;
        const COLORREF seen = centre[static_cast<size_t>(at * 25)];
        EXPECT_NEAR(grey, GetRValue(seen), 6) << at;
        EXPECT_NEAR(grey, GetGValue(seen), 6) << at;
        EXPECT_NEAR(grey, GetBValue(seen), 6) << at;
    }
    // The photo view plays the new file.
    EXPECT_EQ(0, m_view->GetPlayer().GetURL().CompareNoCase(m_file));
    EXPECT_NE(COcx1::kNoClip, m_view->GetPlayer().GetPlayState());
}

// A clip without sound is saved without sound, as long as it was.
TEST_F(VideoEditorMpegTest, AClipWithoutSoundIsSavedWithoutSound)
{
    const CString silent = Scratch("silent.mpg");
    ASSERT_TRUE(RunFfmpeg({"-i", UnixPathOf(static_cast<const char*>(m_file)), "-an", "-c:v", "copy", "-muxdelay", "0",
                           "-muxpreload", "0", "-f", "mpeg", UnixPathOf(static_cast<const char*>(silent))}));
    ASSERT_TRUE(::CopyFileA(silent, m_file, FALSE));
    g_pAlbumDB->ExecSQL(SqlText("Update Video Set FileSize=%d Where UID=%d", static_cast<int>(FileBytes(m_file).size()),
                                m_video));
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(1, start, stop));
    ASSERT_TRUE(Choose(editor, IDC_EDITVIDEO_EFFECTS, "Basic Image"));
    Click(editor, IDC_EDITVIDEO_INVERT);
    Click(editor, IDC_EDITVIDEO_APPLYEFFECT);
    SaveAndCheck(editor);
    auto streams = ProbeStreams(m_file);
    EXPECT_EQ(1u, streams.size());
    EXPECT_EQ("mpeg1video", streams["video"]["codec_name"]);
    EXPECT_EQ("mpeg", ProbeFile(static_cast<const char*>(m_file), {"-show_entries", "format=format_name"})
                          ["format.format_name"]);
    EXPECT_NEAR(stop - start, PicturesSeconds(m_file), 0.3);
}

// Whatever way the MPEG clip cannot be written, the person is told and the
// album keeps its clip, thumbnail and row as they were, with nothing left
// behind; the editor is as it was before Save (Play plays the edit, in
// grey), and the edit is still there to be saved once the converter works.
TEST_F(VideoEditorMpegTest, AConverterThatFailsLeavesTheClipItsThumbnailAndItsRowAsTheyWere)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Choose(editor, IDC_EDITVIDEO_EFFECTS, "Basic Image"));
    Click(editor, IDC_EDITVIDEO_GRAYSCALE);
    Click(editor, IDC_EDITVIDEO_APPLYEFFECT);
    editor->SetMark(IDC_EDITVIDEO_MARKCUTEND, 2.0);
    const std::vector<std::string> row = VideoRow(m_video);
    const std::vector<unsigned char> clip = FileBytes(m_file);
    const std::vector<unsigned char> thumb = FileBytes(m_thumb);
    const std::vector<std::string> album = FilesUnder(m_albumFolder);
    const std::vector<std::string> temp = FilesUnder(m_temp);
    const CString empty = Scratch("no converter");
    const CString broken = Scratch("broken converter");
    ASSERT_TRUE(CreateDirectoryRecursive(empty));
    ASSERT_TRUE(CreateDirectoryRecursive(broken));
    WriteTextFile(static_cast<const char*>(broken + "\\ffmpeg.exe"), "this is no program");
    const CString standIns = CString(ProgramFolder().c_str()) + "converters";
    const struct {
        const char* what;
        CString folder;
        bool failing;
    } cases[] = {
        {"no ffmpeg.exe", empty, false},
        {"an ffmpeg.exe that is no program", broken, false},
        {"a converter that fails half-way", standIns, true},
        {"a converter that writes no clip", standIns, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAdvanceEidtVideoFormView::SetConverterFolder(c.folder);
        ::SetEnvironmentVariableA("VL_CONVERTER_FAIL", c.failing ? "1" : nullptr);
        m_messages.clear();
        Click(editor, IDC_EDITVIDEO_SAVE);
        EXPECT_EQ(std::vector<std::string>{std::string(LangString("IDS_ERROR_SAVEMUX_VIDEO"))}, m_messages);
        EXPECT_EQ(static_cast<int>(kVideoEditorRow), m_frame->GetCurrentRow());
        EXPECT_EQ(clip, FileBytes(m_file));
        EXPECT_EQ(thumb, FileBytes(m_thumb));
        EXPECT_EQ(row, VideoRow(m_video));
        EXPECT_EQ(album, FilesUnder(m_albumFolder));
        EXPECT_EQ(temp, FilesUnder(m_temp));
        Click(editor, IDC_EDITVIDEO_PLAY);
        EXPECT_TRUE(Pump([&] { return editor->GetPosition() > 0.5; }, 8000))
            << "Play does not play: the position stays at " << editor->GetPosition();
        HWND screen = ::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITVIDEO_SCREEN);
        CRect area;
        ::GetClientRect(screen, &area);
        const COLORREF seen = ScreenPixelOf(screen, area.CenterPoint());
        EXPECT_NEAR(GetRValue(seen), GetGValue(seen), 6) << "the edit's grey does not show";
        EXPECT_NEAR(GetGValue(seen), GetBValue(seen), 6) << "the edit's grey does not show";
        EXPECT_GT(GetRValue(seen), 30) << "the screen shows no picture";
        Click(editor, IDC_EDITVIDEO_STOP);
    }
    ::SetEnvironmentVariableA("VL_CONVERTER_FAIL", nullptr);
    CAdvanceEidtVideoFormView::SetConverterFolder((ProgramFolder() + "..\\bin").c_str());
    SaveAndCheck(editor);
    EXPECT_NE(clip, FileBytes(m_file));
    EXPECT_EQ("mpeg1video", ProbeStreams(m_file)["video"]["codec_name"]);
}

// MP3 sound laid over the MPEG clip in the editor is decoded and saved with it: the clip that replaces the stored
// one carries the MP3's level from its mark on.
TEST_F(VideoEditorMpegTest, Mp3SoundIsAddedAndSavedWithTheClip)
{
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    const std::string mp3 = m_folder.Path() + "\\level.mp3";
    // A tone louder than the clip's own (a steady level does not survive the MP3's coding).
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=f=440:r=22050:d=4", "-filter:a", "volume=3", "-c:a", "libmp3lame",
                           UnixPathOf(mp3)}));
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(CString(mp3.c_str()));
    m_messages.clear();
    Click(editor, IDC_EDITVIDEO_BROWSESOUND);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    editor->SetMark(IDC_EDITVIDEO_MARKSOUND, 1.0);
    Click(editor, IDC_EDITVIDEO_INSERTSOUND);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetOverlaySoundTimes(1, start, stop));
    EXPECT_NEAR(1.0, start, 0.11);
    SaveAndCheck(editor);
    CSavedClip saved(DecodedSound());
    ASSERT_EQ(16, saved.SoundFormat().wBitsPerSample);
    EXPECT_NEAR(3.0, saved.SoundSeconds(), 0.25);
    double mean = 0.0;
    int before = 0, after = 0;
    ASSERT_TRUE(saved.SoundLevel(0.1, 0.9, mean, before));
    ASSERT_TRUE(saved.SoundLevel(1.3, 2.5, mean, after));
    EXPECT_GT(before, 4000);  // the clip's own tone
    EXPECT_GT(after, before + 1500) << before;  // the MP3's tone laid over it
}

}  // namespace

// A first clip of 3.04 s as a camera writes it (an MPEG program stream with
// sound) measures a few milliseconds short of three seconds here, its
// stream ended early by the system's splitter: the second clip joined by a
// fade still overlaps it, from the timeline's start, and the fade mixes the
// two clips; "None" puts the second clip back after the first. The join
// once left the clips end to end and faded the second in from black.
TEST_F(VideoEditorMpegTest, ASecondClipJoinedToAThreeSecondClipOverlapsIt)
{
    ASSERT_TRUE(RunFfmpeg({"-y", "-f", "lavfi", "-i", "testsrc=d=3.04:s=160x120", "-f", "lavfi", "-i", "sine=d=3.04",
                           "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg",
                           UnixPathOf(static_cast<const char*>(m_file))}));
    CAdvanceEidtVideoFormView* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    double firstStart = 0.0, firstStop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(1, firstStart, firstStop));
    ASSERT_NEAR(3.0, firstStop, 0.05);
    const CString second = Scratch("second.avi");
    ASSERT_TRUE(WriteNumberedClip(second, 160, 120, 80, false));
    CAdvanceEidtVideoFormView::SetFileDialogAnswer(second);
    Click(editor, IDC_EDITVIDEO_ADDSECOND);
    ASSERT_TRUE(Choose(editor, IDC_EDITVIDEO_TRANSITIONS, "Fade"));
    Click(editor, IDC_EDITVIDEO_JOIN);
    ASSERT_TRUE(editor->HasTransition());
    double start = 0.0, stop = 0.0;
    ASSERT_TRUE(editor->GetVideoTimes(2, start, stop));
    EXPECT_NEAR(0.0, start, 1e-6) << "the first clip ends at " << firstStop;
    EXPECT_NEAR(8.0, stop, 1e-6);

    ::SendMessageA(::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITVIDEO_TRANSITIONS), CB_SETCURSEL,
                   static_cast<WPARAM>(-1), 0);
    Click(editor, IDC_EDITVIDEO_JOIN);
    EXPECT_FALSE(editor->HasTransition());
    ASSERT_TRUE(editor->GetVideoTimes(2, start, stop));
    EXPECT_NEAR(firstStop, start, 1e-6);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}
