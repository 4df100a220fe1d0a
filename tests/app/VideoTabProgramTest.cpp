// The video tab in the running program's window under Wine: a click on a
// clip of the thumbnail list plays it in the photo view's player (its
// picture on the screen) and shows its properties; videos filed by the
// import open the video tab on their album and leave the local photo tab's
// remembered place as it was; the import screens, another album chosen in
// the album list, a delete of the clip, of its album or category and a move
// to another album let go of the clip that plays; the tab shown again, the
// player's play button and a click on the chosen clip play it again; the
// compressor replaces a clip only with a whole, smaller result, and makes an MPEG
// clip an AVI of its album.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <vfw.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/RegistryHelpers.h"
#include "browser/LefTopTreeView.h"
#include "browser/ListViewEx.h"
#include "browser/RightTopSortListView.h"
#include "browser/BrowserIds.h"
#include "browser/ShowImageFormView.h"
#include "browser/TopFrame.h"
#include "edit/mjpeg/MjpegCodecSetup.h"
#include "import/ImportManager.h"
#include "framework/MessageBox.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "resources/resource.h"
#include "library/SqlText.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/HostTools.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestWindows.h"
#include "ui/TabView1.h"

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

std::string WindowText(HWND window)
{
    char text[256] = {0};
    ::SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

// Runs `steps` one by one on the shown dialog that has the control
// `marker` from a thread timer while `open` runs its modal loop.
struct DialogScript {
    int marker = 0;
    std::vector<std::function<bool(HWND)>> steps;
    size_t next = 0;
    bool busy = false;
};
DialogScript* g_dialogScript = nullptr;

void CALLBACK RunDialogStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_dialogScript || g_dialogScript->busy || g_dialogScript->next >= g_dialogScript->steps.size())
        return;
    HWND dialog = nullptr;
    while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr)
        if (GetDlgItem(dialog, g_dialogScript->marker) && IsWindowVisible(dialog))
            break;
    if (!dialog)
        return;
    g_dialogScript->busy = true;
    if (g_dialogScript->steps[g_dialogScript->next](dialog))
        ++g_dialogScript->next;
    g_dialogScript->busy = false;
}

void WithDialog(int marker, std::vector<std::function<bool(HWND)>> steps, const std::function<void()>& open)
{
    DialogScript script;
    script.marker = marker;
    script.steps = std::move(steps);
    g_dialogScript = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, RunDialogStep);
    open();
    KillTimer(nullptr, timer);
    g_dialogScript = nullptr;
    EXPECT_EQ(script.steps.size(), script.next) << "the dialog did not run all its steps";
}

void WithCompressDialog(std::vector<std::function<bool(HWND)>> steps, const std::function<void()>& open)
{
    WithDialog(IDC_COMPRESSVIDEO_START, std::move(steps), open);
}

void PressButton(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Whether a program could open the file for writing with no one else
// let in: nothing holds it any more.
bool OpensExclusively(const CString& path)
{
    HANDLE file = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

bool FileExists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

std::string BuiltDriver()
{
    std::string path = VLMJPEG_DLL;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path[0] == '\\' ? "Z:" + path : path;
}

const int kFrames = 30;

class VideoTabProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library.reset(new CTestLibrary("vl-video-tab-"));
        // The video tab opens on an album of two clips.
        bool created = false;
        m_category = g_pAlbumDB->GetOrAddCategory(&created, "V", "Clips", 0, true, false);
        m_album = AddVideoAlbum("Trip");
        ASSERT_GT(m_album, 0);
        for (const char* name : {"First", "Second"}) {
            const int32_t uid = g_pAlbumDB->ExecSQL(
                SqlText("Insert into Video(Name,ExName,Type,PUID,OrderNum,Width,Height,FileSize) "
                        "values('%q','avi','V',%d,%d,160,120,%d)",
                        name, m_album, static_cast<int>(m_videos.size()) + 1, 2 * 1048576),
                true);
            m_videos.push_back(uid);
            const CString file = StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", m_album, uid, "avi");
            CreateDirectoryRecursive(StoreAlbumFolder(g_pAlbumDB->GetDataFolder(), "V", m_album) + "\\TH");
            ASSERT_TRUE(WriteNumberedClip(file, 160, 120, kFrames, true));
            // The list shows a clip by its thumbnail; any picture will do.
            ASSERT_TRUE(WriteBitmapFile(static_cast<const char*>(
                                            StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", m_album, uid, "avi")),
                                        100, 75, RGB(90, 120, 200)));
        }
        g_pAlbumDB->AddVideoAlbumCount(m_album, 2);
        g_pAlbumDB->UpdateNodeDUID(m_album, m_videos[0], 3, "V");
        g_pAlbumDB->SetDUID(m_category, "Category", m_album);
        g_pAlbumDB->SetDUID(g_pAlbumDB->GetBranchUID(0, "V"), "Branch", m_category);

        ASSERT_TRUE(m_main.Create(m_folder.Path()));
        m_frame = m_main.Frame();
    }

    void TearDown() override
    {
        m_main.Destroy();
        m_frame = nullptr;
        m_library.reset();
    }

    // The video tab on the album with its two clips listed: its thumbnail
    // list and photo view, or false.
    bool OpenVideoTab()
    {
        m_frame->SelectTab(kVideoRow);
        CTabView1* pane = m_frame->GetCurrentTabPane();
        m_grid = pane ? DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()) : nullptr;
        m_view = pane ? DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView()) : nullptr;
        return m_grid && m_view &&
               Pump([&] { return !m_grid->IsLoaderRunning() && m_grid->GetListCtrl().GetItemCount() == 2; });
    }

    // The video tab reopened on the album, with `count` clips listed.
    bool OpenVideoTabOn(int32_t album, int count)
    {
        CTabView1* pane = m_frame->GetCurrentTabPane();
        auto* tree = pane ? DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView()) : nullptr;
        if (!tree)
            return false;
        g_pAlbumDB->SetDUID(m_category, "Category", album);
        tree->GetTreeCtrl().DeleteAllItems();
        tree->RefillTree(TRUE, pane);
        return Pump([&] { return !m_grid->IsLoaderRunning() && m_grid->GetListCtrl().GetItemCount() == count; });
    }

    // A click on the clip's thumbnail, as a person makes it.
    void ClickClip(int index)
    {
        CRect cell;
        m_grid->GetListCtrl().GetItemRect(index, &cell, LVIR_ICON);
        CPoint at = cell.CenterPoint();
        m_grid->ClientToScreen(&at);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(at);
        MouseButton(true);
        MouseButton(false);
    }

    // Plays the clip with a click on its cell, until it has begun.
    bool PlayClip(int index, const CString& path)
    {
        COcx1& player = m_view->GetPlayer();
        ClickClip(index);
        return Pump([&] { return player.GetURL().CompareNoCase(path) == 0 && player.GetPosition() > 0.3; });
    }

    // The view's delete button, its question answered with OK.
    void DeleteShownClip()
    {
        WithDialog(IDC_CONFIRM_NOMORE, {[](HWND d) {
                                            PressButton(d, IDOK);
                                            return true;
                                        }},
                   [&] { ::SendMessageA(::GetDlgItem(m_view->GetSafeHwnd(), IDC_PHOTO_DELETE), BM_CLICK, 0, 0); });
    }

    // The album list's delete of the shown album, its question answered
    // with OK.
    void DeleteShownAlbum()
    {
        CTabView1* pane = m_frame->GetCurrentTabPane();
        CWnd* albums = pane ? pane->GetAlbumList() : nullptr;
        ASSERT_NE(nullptr, albums);
        WithDialog(IDC_CONFIRM_NOMORE, {[](HWND d) {
                                            PressButton(d, IDOK);
                                            return true;
                                        }},
                   [&] { ::SendMessageA(albums->GetSafeHwnd(), WM_COMMAND, kCmdAlbumDelete, 0); });
    }

    CString ClipPath(int32_t album, int32_t video) const
    {
        return StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", album, video, "avi");
    }

    int Count(const CString& sql) { return g_pAlbumDB->QueryInt(sql); }

    int32_t AddVideoAlbum(const char* name)
    {
        const int32_t uid = g_pAlbumDB->ExecSQL(
            SqlText("Insert into AlbumV(Name,Type,PUID) values('%q','V',%d)", name, m_category), true);
        g_pAlbumDB->CreateAlbumThumbFolder(uid, "V");
        return uid;
    }

    CTempFolder m_folder;
    std::unique_ptr<CTestLibrary> m_library;
    CTestMainFrame m_main;
    int32_t m_category = 0;
    int32_t m_album = 0;
    std::vector<int32_t> m_videos;
    CMainFrame* m_frame = nullptr;
    CListViewEx* m_grid = nullptr;
    CShowImageFormView* m_view = nullptr;
    std::vector<std::string>& m_messages = m_main.messages;
};

TEST_F(VideoTabProgramTest, AClickOnAClipPlaysItInTheViewAndShowsItsProperties)
{
    ASSERT_TRUE(OpenVideoTab());
    CListViewEx* grid = m_grid;
    CShowImageFormView* view = m_view;
    COcx1& player = view->GetPlayer();
    ASSERT_TRUE(::IsWindow(player.m_hWnd));
    if (!player.HasPlayer())
        GTEST_SKIP() << "no player on this system";
    EXPECT_TRUE(player.IsWindowVisible());
    EXPECT_STREQ("full", player.GetUiMode());
    HWND title = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 2);
    HWND size = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 1);

    // A click on the second clip plays it and shows its properties.
    ClickClip(1);
    const CString second = StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", m_album, m_videos[1], "avi");
    ASSERT_TRUE(Pump([&] { return player.GetURL().CompareNoCase(second) == 0; }))
        << "playing " << static_cast<const char*>(player.GetURL());
    EXPECT_EQ("Second.avi", WindowText(title));
    EXPECT_EQ("2.0M", WindowText(size));
    EXPECT_TRUE(Pump([&] { return player.GetPosition() > 0.3; }, 10000)) << "the clip does not advance";
    const CRect picture = player.GetPictureRect();
    EXPECT_TRUE(Pump([&] {
        return ClipFrameOfColour(ScreenPixelOf(player.m_hWnd, picture.CenterPoint()), kFrames, 14) >= 0;
    }, 5000)) << "no frame of the clip in the view";
    EXPECT_EQ(m_videos[1], g_pAlbumDB->GetDUID(m_album, "AlbumV")) << "the clip chosen is the album's cover";
    player.Pause();
    player.SetPosition(1.25);
    player.WaitUntilShown(3000);
    EXPECT_TRUE(Pump([&] {
        return ClipFrameOfColour(ScreenPixelOf(player.m_hWnd, picture.CenterPoint()), kFrames, 14) == 12;
    }, 3000));
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-tab.bmp");
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-video-tab-redrawn.bmp");

    // Back to the first clip with the view's previous button.
    ::SendMessageA(::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_PREVIOUS), BM_CLICK, 0, 0);
    const CString first = StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", m_album, m_videos[0], "avi");
    EXPECT_TRUE(Pump([&] { return player.GetURL().CompareNoCase(first) == 0; }));
    EXPECT_EQ("First.avi", WindowText(title));

    // A clip whose file is gone is said, and nothing plays.
    // The list's loader may still be reading the clip for its picture. A
    // file removed while another handle holds it stays until that handle
    // closes, so wait until it is really gone.
    player.Close();
    ASSERT_TRUE(Pump([&] {
        ::DeleteFileA(second);
        return ::GetFileAttributesA(second) == INVALID_FILE_ATTRIBUTES;
    }, 10000)) << "the clip's file cannot be removed: " << ::GetLastError();
    m_messages.clear();
    grid->GetListCtrl().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump([] { return false; }, 200);
    EXPECT_EQ(std::vector<std::string>{static_cast<const char*>(LangString("ERROR_FILENOT_EXSIT"))}, m_messages);
    EXPECT_STREQ("", player.GetURL());

    // Another tab hides the player and lets go of the clip that plays: it
    // is not heard behind that tab, and its file is free.
    ASSERT_TRUE(PlayClip(0, first));
    m_frame->SelectTab(kLocalPhotoRow);
    EXPECT_FALSE(player.IsWindowVisible());
    EXPECT_EQ(COcx1::kNoClip, player.GetPlayState()) << "the clip plays on behind the other tab";
    EXPECT_TRUE(Pump([&] { return OpensExclusively(first); }, 3000)) << "the clip's file is held";

    // Back on the video tab its chosen clip plays again, as a click on it
    // plays it: not its properties over a dead player.
    auto playsFirst = [&] { return player.GetURL().CompareNoCase(first) == 0 && player.GetPosition() > 0.3; };
    m_frame->SelectTab(kVideoRow);
    EXPECT_TRUE(Pump(playsFirst, 10000)) << "the chosen clip is not played again: "
                                         << static_cast<const char*>(player.GetURL());
    EXPECT_TRUE(player.IsWindowVisible());
    EXPECT_EQ("First.avi", WindowText(title));
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-tab-back.bmp");
    // Left again before it was shown: it does not start behind the other
    // tab.
    m_frame->SelectTab(kLocalPhotoRow);
    m_frame->SelectTab(kVideoRow);
    m_frame->SelectTab(kLocalPhotoRow);
    Pump([] { return false; }, 500);
    EXPECT_EQ(COcx1::kNoClip, player.GetPlayState()) << "the clip starts behind the other tab";
    EXPECT_TRUE(OpensExclusively(first));
    m_frame->SelectTab(kVideoRow);
    ASSERT_TRUE(Pump(playsFirst, 10000));

    // The player without a clip beside the chosen one (it let go of it, as
    // for a change of its file): its play button plays the chosen clip,
    // and so does a click on the chosen clip's cell.
    if (player.PlaysThroughGraph()) {
        player.Close();
        HWND play = ::GetDlgItem(player.m_hWnd, COcx1::kPlayButtonId);
        ASSERT_TRUE(play && ::IsWindowVisible(play));
        CRect button;
        ::GetWindowRect(play, &button);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(button.CenterPoint());
        MouseButton(true);
        MouseButton(false);
        EXPECT_TRUE(Pump(playsFirst, 10000)) << "the play button does nothing beside the chosen clip";
    }
    player.Close();
    ClickClip(0);
    EXPECT_TRUE(Pump(playsFirst, 10000)) << "a click on the chosen clip does not play it";
    EXPECT_EQ(0, grid->GetListCtrl().GetNextItem(-1, LVNI_SELECTED));
}

TEST_F(VideoTabProgramTest, FiledVideosOpenTheVideoTabOnTheirAlbumAndLeaveTheLocalTabsPlaceAlone)
{
    // The local tab remembers a category of its own.
    bool created = false;
    const int32_t local = g_pAlbumDB->GetOrAddCategory(&created, "L", "Trips", 0, true, false);
    const int32_t localBranch = g_pAlbumDB->GetBranchUID(0, "L");
    g_pAlbumDB->SetDUID(localBranch, "Branch", local);
    const int32_t localRoot = g_pAlbumDB->GetRootBranchUID("L");
    const int32_t localRootDefault = g_pAlbumDB->GetDUID(localRoot, "Branch");
    // A second video album, into which the import files.
    const int32_t target = AddVideoAlbum("Holiday");

    m_frame->SelectTab(kFirstTabRow);
    m_frame->ShowImportVideoView();
    ASSERT_TRUE(m_frame->IsImportMode());
    m_frame->LeaveImportView(m_category, target);
    EXPECT_FALSE(m_frame->IsImportMode());
    EXPECT_EQ(static_cast<int>(kVideoRow), m_frame->GetCurrentRow());
    EXPECT_EQ(local, g_pAlbumDB->GetDUID(localBranch, "Branch")) << "the local tab's category was changed";
    EXPECT_EQ(localRootDefault, g_pAlbumDB->GetDUID(localRoot, "Branch"));
    EXPECT_EQ(target, g_pAlbumDB->GetDUID(m_category, "Category"));
    EXPECT_EQ(m_category, g_pAlbumDB->GetDUID(g_pAlbumDB->GetBranchUID(0, "V"), "Branch"));
    // The video tab shows the album: the tree on its category, the album
    // list on the album.
    CTabView1* pane = m_frame->GetCurrentTabPane();
    ASSERT_NE(pane, nullptr);
    auto* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView());
    ASSERT_NE(tree, nullptr);
    HTREEITEM selected = tree->GetTreeCtrl().GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_STREQ("Clips", tree->GetTreeCtrl().GetItemText(selected));
    auto* albums = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList());
    ASSERT_NE(albums, nullptr);
    EXPECT_EQ(target, albums->GetShownAlbum());
}

// Either import screen, entered while a clip plays on the video tab (the
// video import from the banner, the photo import as a drive handed over
// brings it): the tab's player lets go of the clip, so no sound goes on
// behind the screen and the file is free; the screen left, the chosen clip
// plays again.
TEST_F(VideoTabProgramTest, TheImportScreensCloseThePlayerOfTheTabLeftBehind)
{
    ASSERT_TRUE(OpenVideoTab());
    COcx1& player = m_view->GetPlayer();
    if (!player.HasPlayer())
        GTEST_SKIP() << "no player on this system";
    auto* top = DYNAMIC_DOWNCAST(CTopFrame, m_frame->GetSplitter().GetRowPane(0));
    ASSERT_NE(nullptr, top);
    struct Screen {
        const char* name;
        int row;
        int clip;
        std::function<void()> enter;
    };
    const Screen screens[] = {
        {"video import", kVideoImportRow, 1,
         [&] {
             CPoint at = top->GetTabBar().GetHotAreaRect(CTopTabBar::kVideoImport).CenterPoint();
             top->GetTabBar().ClientToScreen(&at);
             ::SetForegroundWindow(m_frame->GetSafeHwnd());
             MoveMouseTo(at);
             MouseButton(true);
             MouseButton(false);
         }},
        // The banner offers the photo import on the local tab only.
        {"photo import", kPhotoImportRow, 0, [&] { m_frame->ImportDrivePictures(nullptr); }},
    };
    // The tab comes back playing its chosen clip again; the second screen
    // is entered from the other clip, which a click plays.
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const CString clip = ClipPath(m_album, m_videos[static_cast<size_t>(screen.clip)]);
        ASSERT_TRUE(PlayClip(screen.clip, clip));
        EXPECT_FALSE(OpensExclusively(clip)) << "the playing clip's file is free: this test shows nothing";
        screen.enter();
        ASSERT_TRUE(Pump([&] { return m_frame->GetCurrentRow() == screen.row; }, 5000));
        EXPECT_EQ(COcx1::kNoClip, player.GetPlayState()) << "the clip plays on behind the import screen";
        EXPECT_STREQ("", player.GetURL());
        EXPECT_TRUE(Pump([&] { return OpensExclusively(clip); }, 3000)) << "the clip's file is held";
        if (screen.row == kVideoImportRow) {
            Pump([] { return false; }, 300);
            SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-import-entered.bmp");
        }
        m_frame->LeaveImportView(0, 0);
        ASSERT_EQ(static_cast<int>(kVideoRow), m_frame->GetCurrentRow());
        EXPECT_TRUE(Pump([&] { return player.GetURL().CompareNoCase(clip) == 0 && player.GetPosition() > 0.3; },
                         10000))
            << "the chosen clip is not played again after the import screen: "
            << static_cast<const char*>(player.GetURL());
        EXPECT_TRUE(player.IsWindowVisible());
        if (screen.row == kVideoImportRow)
            SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-import-left.bmp");
    }
}

// The view's delete on the clip that plays: the player lets go of it first,
// so that its file goes with its row; the neighbour plays in its place, and
// after the album's last clip nothing plays.
TEST_F(VideoTabProgramTest, DeletingAPlayingClipLetsGoOfItsFile)
{
    ASSERT_TRUE(OpenVideoTab());
    COcx1& player = m_view->GetPlayer();
    if (!player.HasPlayer())
        GTEST_SKIP() << "no player on this system";
    const CString first = ClipPath(m_album, m_videos[0]);
    const CString second = ClipPath(m_album, m_videos[1]);
    const CString secondThumb = StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", m_album, m_videos[1], "avi");
    CTabView1* pane = m_frame->GetCurrentTabPane();
    auto* albums = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList());
    ASSERT_NE(nullptr, albums);
    auto countCell = [&] {
        CListCtrl& rows = albums->GetListCtrl();
        return std::string(rows.GetItemText(rows.GetNextItem(-1, LVNI_SELECTED), 2));
    };
    HWND title = ::GetDlgItem(m_view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 2);

    // The clip goes with its file (not merely marked for deleting while
    // the player reads on), and its neighbour plays.
    ASSERT_TRUE(PlayClip(1, second));
    m_messages.clear();
    DeleteShownClip();
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_TRUE(Pump([&] { return !FileExists(second) && !FileExists(secondThumb); }, 5000))
        << "the deleted clip's file stays";
    EXPECT_EQ(0, Count(SqlText("select count(*) from Video where UID=%d", m_videos[1])));
    EXPECT_EQ(1, m_grid->GetListCtrl().GetItemCount());
    EXPECT_TRUE(Pump([&] { return player.GetURL().CompareNoCase(first) == 0; }, 5000))
        << "playing " << static_cast<const char*>(player.GetURL());
    EXPECT_EQ("1", countCell());

    // The album's last clip, playing: nothing plays afterwards, and the
    // grid, the values and the album's count are empty.
    ASSERT_TRUE(Pump([&] { return player.GetPosition() > 0.3; }));
    DeleteShownClip();
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(COcx1::kNoClip, player.GetPlayState()) << "the deleted clip plays on";
    EXPECT_STREQ("", player.GetURL());
    EXPECT_TRUE(Pump([&] { return !FileExists(first); }, 5000)) << "the deleted clip's file stays";
    EXPECT_EQ(0, m_grid->GetListCtrl().GetItemCount());
    EXPECT_EQ("", WindowText(title));
    EXPECT_EQ("0", countCell());
    EXPECT_EQ(0, g_pAlbumDB->GetVideoAlbumCount(m_album));
    Pump([] { return false; }, 300);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-deleted-last.bmp");
}

// The other roads that take a playing clip away: another album chosen in
// the album list, a move into another album through the clip's dialog, the
// album's delete and the category's.
TEST_F(VideoTabProgramTest, AlbumCategoryAndMoveLetGoOfThePlayingClip)
{
    const int32_t target = AddVideoAlbum("Holiday");
    ASSERT_TRUE(OpenVideoTab());
    COcx1& player = m_view->GetPlayer();
    if (!player.HasPlayer())
        GTEST_SKIP() << "no player on this system";
    CTabView1* pane = m_frame->GetCurrentTabPane();
    auto* albums = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList());
    auto* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView());
    ASSERT_TRUE(albums && tree);
    // A click on the album's row, as a person makes it, until the list
    // shows that album.
    auto clickAlbum = [&](int32_t album) {
        CListCtrl& rows = albums->GetListCtrl();
        int row = rows.GetItemCount() - 1;
        while (row >= 0 && albums->GetItemKey(row) != album)
            --row;
        ASSERT_GE(row, 0) << "no row of album " << album;
        CRect cell;
        rows.GetItemRect(row, &cell, LVIR_LABEL);
        CPoint at = cell.CenterPoint();
        albums->ClientToScreen(&at);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(at);
        MouseButton(true);
        MouseButton(false);
        ASSERT_TRUE(Pump([&] { return albums->GetShownAlbum() == album; }, 5000)) << "the row click was not taken";
    };

    // Another album chosen while a clip plays, an empty one: the clip is no
    // longer shown, so it is not heard behind the empty view and its file
    // is free.
    const CString second = ClipPath(m_album, m_videos[1]);
    ASSERT_TRUE(PlayClip(1, second));
    clickAlbum(target);
    EXPECT_FALSE(player.IsWindowVisible());
    EXPECT_EQ(COcx1::kNoClip, player.GetPlayState()) << "the clip plays on behind the empty album";
    EXPECT_STREQ("", player.GetURL());
    // Wine's graph lets go of the file as it tears down, late on a busy
    // machine (seen past 3 s with two processors).
    EXPECT_TRUE(Pump([&] { return OpensExclusively(second); }, 15000)) << "the clip's file is held";
    Pump([] { return false; }, 300);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-video-empty-album.bmp");
    // Back on its album the clip, still the album's cover, is seen again.
    clickAlbum(m_album);
    ASSERT_TRUE(Pump([&] { return !m_grid->IsLoaderRunning() && m_grid->GetListCtrl().GetItemCount() == 2; }));
    EXPECT_TRUE(Pump([&] { return player.GetURL().CompareNoCase(second) == 0 && player.GetPosition() > 0.3; }))
        << "playing " << static_cast<const char*>(player.GetURL());
    EXPECT_TRUE(player.IsWindowVisible()) << "the album's clip plays unseen";

    // Moved into the other album while it plays: the file goes along, no
    // one holds the old name, and nothing is said.
    const CString moved = ClipPath(target, m_videos[1]);
    ASSERT_TRUE(PlayClip(1, second));
    m_messages.clear();
    WithDialog(kIdcMyphotoSubmit, {[&](HWND d) {
                   HWND combo = ::GetDlgItem(d, kIdcMyphotoAlbum);
                   const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
                   for (int i = 0; i < count; ++i)
                       if (static_cast<int32_t>(::SendMessageA(combo, CB_GETITEMDATA, i, 0)) == target)
                           ::SendMessageA(combo, CB_SETCURSEL, i, 0);
                   PressButton(d, kIdcMyphotoSubmit);
                   return true;
               }},
               [&] { ::SendMessageA(::GetDlgItem(m_view->GetSafeHwnd(), IDC_PHOTO_EDITINFO), BM_CLICK, 0, 0); });
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(target, Count(SqlText("select PUID from Video where UID=%d", m_videos[1])));
    EXPECT_TRUE(Pump([&] { return !FileExists(second) && FileExists(moved); }, 5000)) << "the clip's file did not move";
    EXPECT_NE(0, player.GetURL().CompareNoCase(second)) << "the player holds the clip's old name";

    // The album of the clip that plays: it goes with its folder, and
    // nothing plays.
    ASSERT_TRUE(OpenVideoTabOn(m_album, 1));
    const CString first = ClipPath(m_album, m_videos[0]);
    ASSERT_TRUE(PlayClip(0, first));
    const CString folder = StoreAlbumFolder(g_pAlbumDB->GetDataFolder(), "V", m_album);
    m_messages.clear();
    DeleteShownAlbum();
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(0, Count(SqlText("select count(*) from AlbumV where UID=%d", m_album)));
    EXPECT_TRUE(Pump([&] { return !FileExists(folder); }, 5000)) << "the album's folder stays";
    EXPECT_EQ(COcx1::kNoClip, player.GetPlayState()) << "the deleted clip plays on";

    // The category, from its delete mark in the tree, while the moved clip
    // plays in the album left in it.
    ASSERT_TRUE(OpenVideoTabOn(target, 1));
    ASSERT_TRUE(PlayClip(0, moved));
    CTreeCtrl& nodes = tree->GetTreeCtrl();
    HTREEITEM node = nodes.GetSelectedItem();
    ASSERT_NE(nullptr, node);
    ASSERT_STREQ("Clips", nodes.GetItemText(node));
    CRect label;
    nodes.GetItemRect(node, &label, FALSE);
    CPoint mark(25, label.CenterPoint().y);
    nodes.ClientToScreen(&mark);
    m_messages.clear();
    WithDialog(IDC_CONFIRM_NOMORE, {[](HWND d) {
                                        PressButton(d, IDOK);
                                        return true;
                                    }},
               [&] {
                   MoveMouseTo(mark);
                   MouseButton(true);
                   MouseButton(false);
                   Pump([&] { return Count(SqlText("select count(*) from Category where UID=%d", m_category)) == 0; },
                        5000);
               });
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(0, Count(SqlText("select count(*) from Category where UID=%d", m_category)));
    EXPECT_EQ(COcx1::kNoClip, player.GetPlayState()) << "the deleted clip plays on";
    const CString targetFolder = StoreAlbumFolder(g_pAlbumDB->GetDataFolder(), "V", target);
    EXPECT_TRUE(Pump([&] { return !FileExists(targetFolder); }, 15000)) << "the deleted album's folder stays";
}

// A clip that another program holds without sharing its deleting could not
// go: the view's delete and the album's delete leave the rows, the files and
// the lists whole, say why, and the view plays the clip again.
// A photo and a video of the same number (1), an album and a video album
// of the same number (1): each one's dialog shows its own words, a Submit
// there changes those alone, they come back when it opens again, and each
// tab's album list shows its own album's keywords. The second pass starts
// the program on a library as the previous version kept it, every word in
// the photo and album tables, where the video side reads a copy.
TEST_F(VideoTabProgramTest, APhotoAndAVideoOfTheSameNumberKeepTheirOwnWords)
{
    const int32_t home = m_library->Category("L", "Home");
    const int32_t garden = m_library->Album("L", home, "Garden", 1, "shore");
    m_library->MakeDefault("L", home, garden);
    const int32_t photo = g_pAlbumDB->GetAlbumPhotoUIDs(garden, "L").at(0);
    ASSERT_EQ(photo, m_videos[0]);
    ASSERT_EQ(garden, m_album);

    enum Owner { kPhoto, kVideo, kAlbum, kVideoAlbum, kOwners };
    struct Words {
        std::string keywords, persons;
    };
    const struct {
        const char* what;
        Owner owner;
        int tab;
        int keywordsId, personsId, submitId, cancelId;
    } dialogs[] = {
        {"photo dialog", kPhoto, kLocalPhotoRow, IDC_MYPHOTO_KEYWORDS, IDC_MYPHOTO_PERSONS, IDC_MYPHOTO_SUBMIT,
         IDC_MYPHOTO_CANCEL},
        {"video dialog", kVideo, kVideoRow, IDC_MYPHOTO_KEYWORDS, IDC_MYPHOTO_PERSONS, IDC_MYPHOTO_SUBMIT,
         IDC_MYPHOTO_CANCEL},
        {"album dialog", kAlbum, kLocalPhotoRow, IDC_MYALBUM_KEYWORDS, IDC_MYALBUM_PERSONS, IDC_MYALBUM_SUBMIT,
         IDC_MYALBUM_CANCEL},
        {"video album dialog", kVideoAlbum, kVideoRow, IDC_MYALBUM_KEYWORDS, IDC_MYALBUM_PERSONS,
         IDC_MYALBUM_SUBMIT, IDC_MYALBUM_CANCEL},
    };
    struct Pass {
        const char* what;
        bool olderLibrary;
        Words before[kOwners];
        Words typed[kOwners];
    };
    const Pass passes[] = {
        {"this version's library",
         false,
         {},
         {{"tulips", "Anna"}, {"boats", "Ben"}, {"flowers", "Cleo"}, {"harbour", "Dan"}}},
        {"a library of the previous version",
         true,
         {{"tulips", "Anna"}, {"tulips", "Anna"}, {"flowers", "Cleo"}, {"flowers", "Cleo"}},
         {{"daisies", "Eve"}, {"sails", "Finn"}, {"roses", "Gus"}, {"quay", "Hal"}}},
    };

    CRightTopSortListView* albums = nullptr;
    auto openTab = [&](int row) {
        m_frame->SelectTab(row);
        CTabView1* pane = m_frame->GetCurrentTabPane();
        m_grid = pane ? DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()) : nullptr;
        m_view = pane ? DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView()) : nullptr;
        albums = pane ? DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()) : nullptr;
        return m_grid && m_view && albums &&
               Pump([&] { return !m_grid->IsLoaderRunning() && m_grid->GetListCtrl().GetItemCount() > 0; });
    };
    auto leftClick = [&](CPoint screen) {
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(screen);
        MouseButton(true);
        MouseButton(false);
    };
    // The keyword column of the tab's album row numbered 1.
    auto listedKeywords = [&](int row) {
        EXPECT_TRUE(openTab(row));
        CListCtrl& list = albums->GetListCtrl();
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (albums->GetItemKey(i) == m_album)
                return ListItemText(list.GetSafeHwnd(), i, 6);
        return std::string("(no row)");
    };
    // Opens the dialog as a person does (the item clicked in the grid, then
    // the view's edit button; the album's row clicked, then its edit
    // command), reads its words, and types `typed` and submits, or cancels.
    auto runDialog = [&](const auto& dialog, const Words* typed) {
        Words shown{"(no dialog)", "(no dialog)"};
        EXPECT_TRUE(openTab(dialog.tab));
        bool closed = false;
        WithDialog(dialog.keywordsId,
                   {[&](HWND d) {
                       shown = {WindowText(::GetDlgItem(d, dialog.keywordsId)),
                                WindowText(::GetDlgItem(d, dialog.personsId))};
                       if (typed) {
                           ::SetDlgItemTextA(d, dialog.keywordsId, typed->keywords.c_str());
                           ::SetDlgItemTextA(d, dialog.personsId, typed->persons.c_str());
                       }
                       PressButton(d, typed ? dialog.submitId : dialog.cancelId);
                       closed = true;
                       return true;
                   }},
                   [&] {
                       if (dialog.owner == kPhoto || dialog.owner == kVideo) {
                           ClickClip(0);
                           Pump([] { return false; }, ::GetDoubleClickTime() + 100);
                           CRect button;
                           ::GetWindowRect(::GetDlgItem(m_view->GetSafeHwnd(), IDC_PHOTO_EDITINFO), &button);
                           leftClick(button.CenterPoint());
                       } else {
                           CListCtrl& list = albums->GetListCtrl();
                           for (int i = 0; i < list.GetItemCount(); ++i) {
                               if (albums->GetItemKey(i) != m_album)
                                   continue;
                               CRect row;
                               list.GetItemRect(i, &row, LVIR_LABEL);
                               CPoint at = row.CenterPoint();
                               list.ClientToScreen(&at);
                               leftClick(at);
                           }
                           Pump([] { return false; }, ::GetDoubleClickTime() + 100);
                           ::PostMessageA(albums->GetSafeHwnd(), WM_COMMAND, kCmdAlbumEdit, 0);
                       }
                       Pump([&] { return closed && !ShownDialogWith(dialog.keywordsId); }, 15000);
                   });
        return shown;
    };

    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.what);
        if (pass.olderLibrary) {
            // The previous version kept one set of words for each number.
            m_main.Destroy();
            m_frame = nullptr;
            m_library->Close();
            {
                CSQLiteDatabase file;
                file.Open(JoinPath(m_library->Folder().c_str(), CAlbumDB::kDatabaseFileName));
                file.ExecuteUpdate(
                    "Drop Table If Exists VideoKeyword; Drop Table If Exists VideoPerson;"
                    " Drop Table If Exists AlbumVKeyword; Drop Table If Exists AlbumVPerson;"
                    " Delete From PhotoKeyword; Delete From PhotoPerson; Delete From AlbumKeyword;"
                    " Delete From AlbumPerson;");
                file.ExecuteUpdate(SqlText("Insert Into PhotoKeyword(UID, Keyword) Values(%d, 'tulips');"
                                           " Insert Into PhotoPerson(UID, Person) Values(%d, 'Anna');"
                                           " Insert Into AlbumKeyword(UID, Keyword) Values(%d, 'flowers');"
                                           " Insert Into AlbumPerson(UID, Person) Values(%d, 'Cleo');",
                                           photo, photo, garden, garden));
                file.Close();
            }
            m_library->Reopen();
            ASSERT_TRUE(m_main.Create(m_folder.Path()));
            m_frame = m_main.Frame();
        }
        Words expected[kOwners];
        for (int i = 0; i < kOwners; ++i)
            expected[i] = pass.before[i];
        EXPECT_EQ(expected[kAlbum].keywords, listedKeywords(kLocalPhotoRow));
        EXPECT_EQ(expected[kVideoAlbum].keywords, listedKeywords(kVideoRow));
        // Each dialog in turn shows its own words, whatever the ones
        // before it submitted, and takes new ones.
        for (const auto& dialog : dialogs) {
            SCOPED_TRACE(dialog.what);
            const Words shown = runDialog(dialog, &pass.typed[dialog.owner]);
            EXPECT_EQ(expected[dialog.owner].keywords, shown.keywords);
            EXPECT_EQ(expected[dialog.owner].persons, shown.persons);
            expected[dialog.owner] = pass.typed[dialog.owner];
        }
        // Opened again, each shows what was typed into it.
        for (const auto& dialog : dialogs) {
            SCOPED_TRACE(dialog.what);
            const Words shown = runDialog(dialog, nullptr);
            EXPECT_EQ(expected[dialog.owner].keywords, shown.keywords);
            EXPECT_EQ(expected[dialog.owner].persons, shown.persons);
        }
        EXPECT_EQ(expected[kAlbum].keywords, listedKeywords(kLocalPhotoRow));
        EXPECT_EQ(expected[kVideoAlbum].keywords, listedKeywords(kVideoRow));
        EXPECT_TRUE(m_messages.empty()) << m_messages[0];
    }
}

TEST_F(VideoTabProgramTest, AClipHeldByAnotherProgramStaysWithItsRow)
{
    ASSERT_TRUE(OpenVideoTab());
    COcx1& player = m_view->GetPlayer();
    if (!player.HasPlayer())
        GTEST_SKIP() << "no player on this system";
    const CString second = ClipPath(m_album, m_videos[1]);
    const CString secondThumb = StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", m_album, m_videos[1], "avi");
    struct Road {
        const char* name;
        const char* text;
        const char* named;
        std::function<void()> remove;
    };
    const Road roads[] = {
        {"the clip's delete", "IDS_DELETEVIDEO_INUSE", "Second", [&] { DeleteShownClip(); }},
        {"the album's delete", "IDS_DELETEVIDEOALBUM_INUSE", "Trip", [&] { DeleteShownAlbum(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(PlayClip(1, second));
        HANDLE holder = ::CreateFileA(second, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, holder);
        m_messages.clear();
        road.remove();
        ::CloseHandle(holder);
        CString inUse;
        inUse.Format(LangString(road.text), road.named);
        EXPECT_EQ(std::vector<std::string>{static_cast<const char*>(inUse)}, m_messages);
        EXPECT_EQ(1, Count(SqlText("select count(*) from AlbumV where UID=%d", m_album)));
        EXPECT_EQ(2, Count(SqlText("select count(*) from Video where PUID=%d", m_album)));
        EXPECT_EQ(2, g_pAlbumDB->GetVideoAlbumCount(m_album));
        EXPECT_TRUE(FileExists(second));
        EXPECT_TRUE(FileExists(secondThumb));
        EXPECT_EQ(2, m_grid->GetListCtrl().GetItemCount());
        EXPECT_TRUE(Pump([&] { return player.GetURL().CompareNoCase(second) == 0; }, 5000))
            << "the view does not play the clip again";
        ClickClip(0);
    }
}

}  // namespace

TEST_F(VideoTabProgramTest, VideoCompressorReplacesTheClipOnlyWithAWholeResult)
{
    ASSERT_TRUE(InstallMjpegCodec(BuiltDriver().c_str()));
    ASSERT_TRUE(OpenVideoTab());
    CListViewEx* grid = m_grid;
    CShowImageFormView* view = m_view;
    grid->GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump([] { return false; }, 300);
    const CString clip = StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", m_album, m_videos[0], "avi");
    const CString thumb = StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", m_album, m_videos[0], "avi");
    const std::vector<unsigned char> before = ReadFileBytes(static_cast<const char*>(clip));
    const std::vector<unsigned char> thumbBefore = ReadFileBytes(static_cast<const char*>(thumb));
    auto rowSize = [&] {
        return g_pAlbumDB->QueryString(SqlText("select FileSize from Video where UID=%d", m_videos[0]));
    };
    const CString sizeBefore = rowSize();
    m_messages.clear();

    // Cancelled: the album's clip, its row and thumbnail stay; no file is
    // left behind.
    CString output;
    WithCompressDialog({[&](HWND d) {
                           PressButton(d, IDCANCEL);
                           return true;
                       }},
                       [&] { ::SendMessageA(view->GetSafeHwnd(), WM_COMMAND, ID_VIDEO_COMPRESS, 0); });
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
    EXPECT_EQ(before, ReadFileBytes(static_cast<const char*>(clip)));
    EXPECT_EQ(sizeBefore, rowSize());
    EXPECT_EQ(thumbBefore, ReadFileBytes(static_cast<const char*>(thumb)));
    // The view has the clip again (the player let go of it for the run).
    COcx1& player = view->GetPlayer();
    if (player.HasPlayer()) {
        EXPECT_EQ(0, player.GetURL().CompareNoCase(clip)) << "the view stayed empty after the dialog";
    }

    // Compressed with ours: the album's clip is the smaller Motion-JPEG
    // file, its row has the new size, the panel shows it.
    WithCompressDialog({[&](HWND d) {
                           HWND combo = GetDlgItem(d, IDC_COMPRESSVIDEO_COMPRESSOR);
                           EXPECT_NE(CB_ERR, SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>("Vellumar Motion-JPEG")));
                           SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_COMPRESSVIDEO_COMPRESSOR, CBN_SELCHANGE),
                                        reinterpret_cast<LPARAM>(combo));
                           SaveWindowShot(d, "program-compress-video.bmp");
                           PressButton(d, IDC_COMPRESSVIDEO_START);
                           return true;
                       }},
                       [&] { ::SendMessageA(view->GetSafeHwnd(), WM_COMMAND, ID_VIDEO_COMPRESS, 0); });
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
    const std::vector<unsigned char> after = ReadFileBytes(static_cast<const char*>(clip));
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.size() * 3, before.size()) << "the clip did not shrink";
    EXPECT_EQ(std::to_string(after.size()), std::string(rowSize()));
    AVIFileInit();
    PAVIFILE file = nullptr;
    ASSERT_EQ(0, AVIFileOpenA(&file, clip, OF_READ, nullptr));
    PAVISTREAM video = nullptr;
    ASSERT_EQ(0, AVIFileGetStream(file, &video, streamtypeVIDEO, 0));
    EXPECT_EQ(kFrames, AVIStreamLength(video));
    AVIStreamRelease(video);
    AVIFileRelease(file);
    AVIFileExit();
    EXPECT_NE(thumbBefore, ReadFileBytes(static_cast<const char*>(thumb))) << "the thumbnail was not made anew";
    HWND size = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 1);
    char shown[32];
    std::snprintf(shown, sizeof(shown), "%0.1fM", after.size() / 1048576.0);
    EXPECT_EQ(shown, WindowText(size));
    // The view plays the compressed clip.
    if (player.HasPlayer()) {
        EXPECT_EQ(0, player.GetURL().CompareNoCase(clip)) << "the view stayed empty after the compression";
        EXPECT_TRUE(Pump([&] { return player.GetPosition() > 0.3; }, 10000)) << "the compressed clip does not play";
        const CRect picture = player.GetPictureRect();
        EXPECT_TRUE(Pump([&] {
            return ClipFrameOfColour(ScreenPixelOf(player.m_hWnd, picture.CenterPoint()), kFrames, 20) >= 0;
        }, 5000)) << "no frame of the compressed clip in the view";
    }
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-video-compressed.bmp");
}

namespace {

// The album's first clip as an MPEG-1 program stream with MPEG audio, as
// cameras wrote them, grainy and large (made by ffmpeg from the numbered
// clip), in the program as its installer leaves it: its texts, its menus
// and the Motion-JPEG codec.
class VideoTabMpegTest : public VideoTabProgramTest {
protected:
    void SetUp() override
    {
        m_previousTexts = SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });
        ASSERT_TRUE(InstallMjpegCodec(BuiltDriver().c_str()));
        VideoTabProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        theApp.BuildTrayMenu();
        const CString folder = g_pAlbumDB->GetDataFolder();
        m_avi = StoreVideoFile(folder, "V", m_album, m_videos[0], "avi");
        m_aviThumb = StoreVideoThumb(folder, "V", m_album, m_videos[0], "avi");
        m_mpeg = StoreVideoFile(folder, "V", m_album, m_videos[0], "mpg");
        m_mpegThumb = StoreVideoThumb(folder, "V", m_album, m_videos[0], "mpg");
        ASSERT_TRUE(WriteMpegClip(static_cast<const char*>(m_avi), static_cast<const char*>(m_mpeg), m_bGrainyMpeg));
        ASSERT_TRUE(::DeleteFileA(m_avi));
        ASSERT_TRUE(::MoveFileA(m_aviThumb, m_mpegThumb));
        g_pAlbumDB->ExecSQL(SqlText("Update Video Set ExName='mpg', FileSize=%d Where UID=%d",
                                    static_cast<int>(ReadFileBytes(static_cast<const char*>(m_mpeg)).size()),
                                    m_videos[0]));
    }
    void TearDown() override
    {
        VideoTabProgramTest::TearDown();
        SetLangTextSource(m_previousTexts);
        RemoveMjpegCodec();
    }

    CString m_avi, m_aviThumb, m_mpeg, m_mpegThumb;
    LangTextSource m_previousTexts = nullptr;
    bool m_bGrainyMpeg = true;
};

// The same clip as lean as MPEG makes it, as discs and the web hold them:
// Motion-JPEG writes it larger.
class VideoTabLeanMpegTest : public VideoTabMpegTest {
protected:
    VideoTabLeanMpegTest() { m_bGrainyMpeg = false; }
};

// The clip plays in the photo view as it is; the view's menu on the player
// opens the compressor, whose Start with the compressor it chose writes
// the clip as Motion-JPEG AVI: the album's clip is that file under its own
// name and extension, with its size and a thumbnail of its first frame,
// and the view plays it.
TEST_F(VideoTabMpegTest, PlaysInThePhotoViewAndTheCompressorMakesItAnAviOfTheLibrary)
{
    ASSERT_TRUE(OpenVideoTab());
    CListViewEx* grid = m_grid;
    CShowImageFormView* view = m_view;
    COcx1& player = view->GetPlayer();
    if (!player.HasPlayer())
        GTEST_SKIP() << "no player on this system";
    HWND title = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 2);
    HWND size = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 1);

    // A click on the clip plays it: the player knows its length, and its
    // pictures follow one another in the view.
    ClickClip(0);
    ASSERT_TRUE(Pump([&] { return player.GetURL().CompareNoCase(m_mpeg) == 0; }))
        << "playing " << static_cast<const char*>(player.GetURL());
    EXPECT_EQ("First.mpg", WindowText(title));
    EXPECT_NEAR(3.0, player.GetDuration(), 0.25);
    const CRect picture = player.GetPictureRect();
    auto shown = [&] { return ClipFrameOfColour(ScreenPixelOf(player.m_hWnd, picture.CenterPoint()), kFrames, 20); };
    int first = -1, later = -1;
    EXPECT_TRUE(Pump([&] { return (first = shown()) >= 0; }, 5000)) << "no frame of the clip in the view";
    EXPECT_TRUE(Pump([&] { return (later = shown()) > first + 2 && player.GetPosition() > 0.3; }, 10000))
        << "the clip does not advance: frame " << first << " then " << later;
    const std::vector<unsigned char> mpeg = ReadFileBytes(static_cast<const char*>(m_mpeg));
    m_messages.clear();

    // The view's menu on the playing clip: "Video compressor", then Start
    // with the compressor the dialog chose.
    CPoint onPlayer = picture.CenterPoint();
    player.ClientToScreen(&onPlayer);
    TrackedMenu menu;
    menu.choose = ID_VIDEO_COMPRESS;
    std::string chosen;
    WithCompressDialog({[&](HWND d) {
                           ::RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                           return true;
                       },
                       [&](HWND d) {
                           HWND combo = GetDlgItem(d, IDC_COMPRESSVIDEO_COMPRESSOR);
                           chosen = WindowText(combo);
                           SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-compress-mpeg.bmp");
                           PressButton(d, IDC_COMPRESSVIDEO_START);
                           return true;
                       }},
                       [&] {
                           ReadNextMenu(&menu);
                           RightClickAt(onPlayer);
                           Pump([&] { return menu.seen && !::FindWindowA("#32768", nullptr); }, 8000);
                           StopReadingMenus();
                       });
    ASSERT_TRUE(menu.seen) << "no menu on the player";
    ASSERT_GE(menu.ids.size(), 3u);
    EXPECT_EQ(static_cast<UINT>(ID_VIDEO_COMPRESS), menu.ids[2]);
    EXPECT_FALSE(menu.greyed[2]);
    EXPECT_EQ("Vellumar Motion-JPEG", chosen) << "the first compressor that takes the clip's frames";
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);

    // The clip and its thumbnail under the old name are gone; the AVI
    // stands under the clip's name with a thumbnail of its own.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(m_mpeg));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(m_mpegThumb));
    const std::vector<unsigned char> avi = ReadFileBytes(static_cast<const char*>(m_avi));
    ASSERT_GT(avi.size(), 12u);
    EXPECT_EQ(0, std::memcmp(avi.data(), "RIFF", 4));
    EXPECT_EQ(0, std::memcmp(avi.data() + 8, "AVI ", 4));
    EXPECT_GT(ReadFileBytes(static_cast<const char*>(m_aviThumb)).size(), 0u);
    // The album's row: the new extension, size and picture size.
    EXPECT_EQ("avi", std::string(g_pAlbumDB->QueryString(SqlText("Select ExName From Video Where UID=%d", m_videos[0]))));
    EXPECT_EQ(static_cast<int>(avi.size()),
              g_pAlbumDB->QueryInt(SqlText("Select FileSize From Video Where UID=%d", m_videos[0])));
    EXPECT_EQ(160, g_pAlbumDB->QueryInt(SqlText("Select Width From Video Where UID=%d", m_videos[0])));
    EXPECT_EQ(120, g_pAlbumDB->QueryInt(SqlText("Select Height From Video Where UID=%d", m_videos[0])));
    // The panel names the AVI; the clip's cell shows its first frame.
    EXPECT_EQ("First.avi", WindowText(title));
    char sizeText[32];
    std::snprintf(sizeText, sizeof(sizeText), "%0.1fM", avi.size() / 1048576.0);
    EXPECT_EQ(sizeText, WindowText(size));
    CRect cell;
    ASSERT_TRUE(ListView_GetItemRect(grid->GetListCtrl().GetSafeHwnd(), 0, &cell, LVIR_ICON));
    Pump([] { return false; }, 300);
    const COLORREF thumbnail = ScreenPixelOf(grid->GetListCtrl().GetSafeHwnd(), cell.CenterPoint());
    EXPECT_EQ(0, ClipFrameOfColour(thumbnail, kFrames, 20)) << std::hex << thumbnail;

    // The view plays the AVI, and finds it again when the clip is chosen
    // anew after another.
    EXPECT_EQ(0, player.GetURL().CompareNoCase(m_avi)) << static_cast<const char*>(player.GetURL());
    EXPECT_TRUE(Pump([&] { return player.GetPosition() > 0.3; }, 10000)) << "the compressed clip does not play";
    EXPECT_TRUE(Pump([&] { return shown() >= 0; }, 5000)) << "no frame of the compressed clip in the view";
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-compressed-mpeg.bmp");
    ::SendMessageA(::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_NEXT), BM_CLICK, 0, 0);
    ::SendMessageA(::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_PREVIOUS), BM_CLICK, 0, 0);
    EXPECT_TRUE(Pump([&] { return player.GetURL().CompareNoCase(m_avi) == 0; }, 5000))
        << static_cast<const char*>(player.GetURL());
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
}

// Start on a clip the compressor writes larger: the clip, its row and its
// thumbnail stay as they were, the larger file is gone, the person is told
// why, and the view plays the clip again.
TEST_F(VideoTabLeanMpegTest, ACompressionThatWouldNotShrinkTheClipLeavesItAsItWas)
{
    ASSERT_TRUE(OpenVideoTab());
    m_grid->GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Pump([] { return false; }, 300);
    const std::vector<unsigned char> mpeg = ReadFileBytes(static_cast<const char*>(m_mpeg));
    const std::vector<unsigned char> thumb = ReadFileBytes(static_cast<const char*>(m_mpegThumb));
    auto row = [&] {
        return std::string(g_pAlbumDB->QueryString(
            SqlText("Select ExName||'/'||FileSize||'/'||Width||'/'||Height From Video Where UID=%d", m_videos[0])));
    };
    const std::string rowBefore = row();
    std::string compressor;
    m_messages.clear();
    WithCompressDialog({[&](HWND d) {
                           compressor = WindowText(GetDlgItem(d, IDC_COMPRESSVIDEO_COMPRESSOR));
                           PressButton(d, IDC_COMPRESSVIDEO_START);
                           return true;
                       }},
                       [&] { ::SendMessageA(m_view->GetSafeHwnd(), WM_COMMAND, ID_VIDEO_COMPRESS, 0); });
    EXPECT_EQ("Vellumar Motion-JPEG", compressor);
    EXPECT_EQ(std::vector<std::string>{std::string(LangString("IDS_COMPRESSVIDEO_NOT_SMALLER"))}, m_messages);
    EXPECT_EQ(mpeg, ReadFileBytes(static_cast<const char*>(m_mpeg)));
    EXPECT_EQ(thumb, ReadFileBytes(static_cast<const char*>(m_mpegThumb)));
    EXPECT_EQ(rowBefore, row());
    EXPECT_FALSE(FileExists(m_avi));
    EXPECT_FALSE(FileExists(m_aviThumb));
    // Nothing of the run is left in the import's temporary folder, where
    // the compressor wrote under the clip's own file name.
    CImportManager* import = g_pAlbumDB->GetImportManager();
    CString written = import ? import->GetTempFolder() : CString();
    if (written.IsEmpty()) {
        char temp[MAX_PATH] = {0};
        ::GetTempPathA(MAX_PATH, temp);
        written = CString(temp) + "Vellumar";
    }
    if (written.Right(1) != "\\")
        written += "\\";
    written += m_avi.Mid(m_avi.ReverseFind('\\') + 1);
    EXPECT_FALSE(FileExists(written)) << static_cast<const char*>(written);
    COcx1& player = m_view->GetPlayer();
    if (player.HasPlayer()) {
        EXPECT_EQ(0, player.GetURL().CompareNoCase(m_mpeg)) << static_cast<const char*>(player.GetURL());
    }
}

}  // namespace
