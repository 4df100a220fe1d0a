// The full-screen show in the running program's main window under Wine:
// the album tool strip's slide-show button and the photo view's full-screen
// button open a window over the whole screen whose picture changes on the
// show's timer; Escape closes it, the main window is active again, and no
// file is added to or left in the library's folders. And the page requests
// as a page's script sends them: JScript with window.external bound to the
// program's page callback, over a library of three albums. And the album
// list's menu, which acts on the album whose row was right-clicked.
#include <gtest/gtest.h>

#include <windows.h>
#include <comdef.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/LangText.h"
#include "base/RegistryHelpers.h"
#include "base/XmlHelpers.h"
#include "bench/fill/LibraryFill.h"
#include "browser/BrowserHost.h"
#include "browser/FullScreenBrowserDlg.h"
#include "browser/ListViewEx.h"
#include "browser/RightTopSortListView.h"
#include "browser/ShowImageFormView.h"
#include "browser/RightTopFormView.h"
#include "crypt/ContainerWriter.h"
#include "image/PixImage.h"
#include "picture/PictureHelpers.h"
#include "library/PhotoStore.h"
#include "tests/app/PageTestText.h"
#include "tests/app/ScriptHost.h"
#include "framework/MessageBox.h"
#include "library/AlbumDB.h"
#include "library/SqlText.h"
#include "resources/resource.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestPixels.h"
#include "tests/support/TestWindows.h"
#include "web/page/PageCallback.h"
#include "web/page/PageShowWnd.h"

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

void ListFiles(const std::string& folder, std::set<std::string>& out)
{
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(path, out);
        else if (name.find("VellumarXP.data") != 0)  // the database and its journal change by design
            out.insert(path);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

int CountTemporaryPictures()
{
    std::set<std::string> files;
    CString folder = CFullScreenBrowserDlg::GetTemporaryFolder();
    folder.Delete(folder.GetLength() - 1);
    ListFiles(static_cast<const char*>(folder), files);
    return static_cast<int>(files.size());
}

// What the show looked like while it ran, read from inside its modal loop.
struct ShowRecord {
    bool coversScreen = false;
    bool native = false;
    // From the window's first sight to the program's own show's (-1: never).
    int nativeAfterMs = -1;
    std::vector<int32_t> photos;  // the photo on the screen at each change
    bool drawn = false;
    bool closed = false;
    bool fullView = false;
    // The show's album and the photos it was given, as the dialog and the
    // program's own show hold them.
    int32_t album = 0;
    std::string type;
    std::vector<int32_t> list;
    // For each picture drawn, how many of its pixels were plainly blue: the
    // colour the album list's tests give one album's pictures, so that the
    // screen tells which album is shown.
    std::vector<int> bluePixels;
};

bool IsPlainBlue(DWORD pixel)  // 0x00RRGGBB
{
    return (pixel & 0xFF) > 180 && ((pixel >> 8) & 0xFF) < 80 && ((pixel >> 16) & 0xFF) < 80;
}

// Runs from a timer inside the show's modal loop: records the show, takes
// its screenshots, and presses Escape once two pictures were seen.
class CShowDriver {
public:
    CShowDriver(CMainFrame* frame, const char* shotPrefix) : m_frame(frame), m_prefix(shotPrefix)
    {
        s_driver = this;
        m_timer = ::SetTimer(nullptr, 0, 100, &CShowDriver::Tick);
        m_start = ::GetTickCount();
    }
    ~CShowDriver()
    {
        ::KillTimer(nullptr, m_timer);
        s_driver = nullptr;
    }
    ShowRecord record;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_driver)
            s_driver->Step();
    }
    void Step()
    {
        if (m_busy)
            return;
        m_busy = true;
        CFullScreenBrowserDlg* dialog = m_frame->GetPageDialog();
        if (dialog && dialog->GetSafeHwnd()) {
            CRect window;
            dialog->GetWindowRect(&window);
            record.fullView = dialog->m_nFullView == 1;
            record.coversScreen = window.left == 0 && window.top == 0 &&
                                  window.Width() == ::GetSystemMetrics(SM_CXSCREEN) &&
                                  window.Height() == ::GetSystemMetrics(SM_CYSCREEN);
            CPageShowWnd* show = dialog->GetNativeShow();
            record.native = show != nullptr;
            record.album = dialog->m_nAlbumUID;
            record.type = static_cast<const char*>(dialog->m_strType);
            if (show && show->IsStarted() && record.list.empty())
                for (const CPageShowWnd::Photo& photo : show->GetPhotos())
                    record.list.push_back(photo.uid);
            const DWORD now = ::GetTickCount();
            if (!m_seenAt)
                m_seenAt = now;
            if (show && record.nativeAfterMs < 0)
                record.nativeAfterMs = static_cast<int>(now - m_seenAt);
            if (show && show->GetCurrentPhoto() > 0 &&
                (record.photos.empty() || record.photos.back() != show->GetCurrentPhoto())) {
                record.photos.push_back(show->GetCurrentPhoto());
                m_shotPending = true;
                m_changedAt = ::GetTickCount();
            }
            // The picture has faded in: it is on the screen now.
            if (show && m_shotPending && ::GetTickCount() - m_changedAt > 600) {
                m_shotPending = false;
                CRect client;
                show->GetClientRect(&client);
                record.drawn = CountPixelsOtherThan(show->GetSafeHwnd(), client, RGB(0, 0, 0)) > 1000;
                const std::vector<DWORD> pixels = WindowPixelsOf(show->GetSafeHwnd(), client);
                record.bluePixels.push_back(
                    static_cast<int>(std::count_if(pixels.begin(), pixels.end(), &IsPlainBlue)));
                SaveWindowShot(show->GetSafeHwnd(),
                               (m_prefix + "-" + std::to_string(record.photos.size()) + ".bmp").c_str());
            }
            if (show && record.photos.size() >= 2 && !m_shotPending && !m_escapeSent) {
                m_escapeSent = true;
                ::SetForegroundWindow(dialog->GetSafeHwnd());
                show->SetFocus();
                PressKey(VK_ESCAPE);
            }
            // A show that never gets there is closed the same way, so the
            // test ends and reports.
            if (!m_escapeSent && ::GetTickCount() - m_start > 15000) {
                m_escapeSent = true;
                PressKey(VK_ESCAPE);
            }
        }
        m_busy = false;
    }

    static CShowDriver* s_driver;
    CMainFrame* m_frame;
    std::string m_prefix;
    UINT_PTR m_timer = 0;
    DWORD m_start = 0;
    DWORD m_changedAt = 0;
    DWORD m_seenAt = 0;
    bool m_busy = false;
    bool m_shotPending = false;
    bool m_escapeSent = false;
};
CShowDriver* CShowDriver::s_driver = nullptr;

class PageShowProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library.reset(new CTestLibrary("vl-show-"));
        m_data = m_library->Folder();
        m_album = m_library->OpenableAlbum("L", 5);
        ASSERT_GT(m_album, 0);
        AddAlbums();
        ASSERT_FALSE(HasFatalFailure());
        // A picture a second, a short fade, the titles shown.
        g_pAlbumDB->SetConfigString("SS_PlayTime", "1");
        g_pAlbumDB->SetConfigString("SS_EffectTime", "0.3");
        g_pAlbumDB->SetConfigInt("SS_ShowTitle", 1);

        m_callback.SetHandler(&AnswerPageRequest);
        theApp.m_pPageCallback = &m_callback;
        ASSERT_TRUE(m_main.Create(m_folder.Path()));
        m_frame = m_main.Frame();
        m_frame->SelectTab(kLocalPhotoRow);
        CTabView1* pane = m_frame->GetCurrentTabPane();
        ASSERT_NE(pane, nullptr);
        m_grid = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView());
        ASSERT_NE(m_grid, nullptr);
        ASSERT_TRUE(Pump([&] { return !m_grid->IsLoaderRunning() && m_grid->GetListCtrl().GetItemCount() == 5; }));
        ListFiles(m_data, m_filesBefore);
    }

    // Further albums a test's library holds before the window opens.
    virtual void AddAlbums() {}

    void TearDown() override
    {
        theApp.m_pPageCallback = nullptr;
        m_main.Destroy();
        m_frame = nullptr;
        m_library.reset();
    }

    // Clicks the button of the window as a person does; the show runs
    // modally inside the click, the driver watching it.
    ShowRecord ClickAndWatch(HWND button, const char* shotPrefix)
    {
        CShowDriver driver(m_frame, shotPrefix);
        CRect rect;
        ::GetWindowRect(button, &rect);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(rect.CenterPoint());
        MouseButton(true);
        MouseButton(false);
        // Until the show has come and gone.
        bool opened = false;
        Pump([&] {
            opened = opened || !driver.record.photos.empty();
            return opened && m_frame->GetPageDialog() == nullptr;
        }, 30000);
        driver.record.closed = m_frame->GetPageDialog() == nullptr;
        return driver.record;
    }

    // A right click at the screen point and the item command chosen from
    // the menu that comes up, as a person does; the show it opens runs
    // modally inside, the driver watching it. menuSeen: whether a menu came.
    ShowRecord RightClickAndChoose(CPoint at, UINT command, const char* shotPrefix, bool* menuSeen)
    {
        CShowDriver driver(m_frame, shotPrefix);
        TrackedMenu menu;
        menu.choose = command;
        ReadNextMenu(&menu);
        RightClickAt(at);
        bool opened = false;
        Pump([&] {
            opened = opened || !driver.record.photos.empty();
            return opened && m_frame->GetPageDialog() == nullptr;
        }, 30000);
        StopReadingMenus();
        *menuSeen = menu.seen;
        driver.record.closed = m_frame->GetPageDialog() == nullptr;
        return driver.record;
    }

    // The show was of the fixture's album (or the one named): all its
    // photos in the album's order, from start on, drawn on the screen (not
    // the text of an empty show).
    void ExpectShowOfTheAlbum(const ShowRecord& show, int32_t start) { ExpectShowOfAlbum(show, m_album, start); }
    void ExpectShowOfAlbum(const ShowRecord& show, int32_t album, int32_t start)
    {
        EXPECT_EQ(show.album, album);
        EXPECT_EQ(show.type, "L");
        EXPECT_EQ(show.list, g_pAlbumDB->GetAlbumPhotoUIDs(album, "L"));
        ASSERT_FALSE(show.photos.empty()) << "no picture was shown";
        EXPECT_EQ(show.photos[0], start);
        EXPECT_TRUE(show.drawn);
    }

    void ExpectLibraryUntouched()
    {
        std::set<std::string> after;
        ListFiles(m_data, after);
        EXPECT_EQ(after, m_filesBefore);
        EXPECT_EQ(CountTemporaryPictures(), 0);
        EXPECT_EQ(::GetActiveWindow(), m_frame->GetSafeHwnd());
        EXPECT_TRUE(m_frame->IsWindowEnabled());
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    }

    CTempFolder m_folder;
    std::unique_ptr<CTestLibrary> m_library;
    CTestMainFrame m_main;
    std::string m_data;
    int32_t m_album = 0;
    CPageCallback m_callback;
    CMainFrame* m_frame = nullptr;
    CListViewEx* m_grid = nullptr;
    std::set<std::string> m_filesBefore;
    std::vector<std::string>& m_messages = m_main.messages;
};

TEST_F(PageShowProgramTest, TheToolStripSlideShowCoversTheScreenChangesPicturesAndEscapeCloses)
{
    // The cover is not the first photo, so a show that merely starts at
    // the top of the list is told apart.
    const std::vector<int32_t> uids = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L");
    g_pAlbumDB->SetDUID(m_album, "AlbumG", uids[2]);
    ASSERT_EQ(g_pAlbumDB->GetAlbumDUID(m_album, false), uids[2]);
    CTabView1* pane = m_frame->GetCurrentTabPane();
    HWND button = ::GetDlgItem(pane->GetToolStrip()->GetSafeHwnd(), IDC_TOOLSTRIP_SLIDESHOW);
    ASSERT_TRUE(button && ::IsWindowVisible(button));
    const ShowRecord show = ClickAndWatch(button, "program-slide-show");
    ASSERT_TRUE(show.closed);
    EXPECT_TRUE(show.coversScreen);
    // Wine has no HTML engine: the program draws the show itself, from the
    // start rather than after waiting for a page that never comes.
    EXPECT_TRUE(show.native);
    EXPECT_GE(show.nativeAfterMs, 0);
    EXPECT_LT(show.nativeAfterMs, static_cast<int>(CFullScreenBrowserDlg::kEngineWaitMs) / 2);
    EXPECT_TRUE(show.drawn);
    // From the album's cover on, one after another in the album's order.
    ExpectShowOfTheAlbum(show, uids[2]);
    ASSERT_GE(show.photos.size(), 2u);
    EXPECT_EQ(show.photos[1], uids[3]);
    ExpectLibraryUntouched();
}

TEST_F(PageShowProgramTest, ThePhotoViewsFullScreenButtonStartsAtThatPhoto)
{
    CTabView1* pane = m_frame->GetCurrentTabPane();
    auto* view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
    ASSERT_NE(view, nullptr);
    // The fourth thumbnail chosen, then the view's full-screen button.
    m_grid->GetListCtrl().SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const int32_t chosen = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[3];
    Pump([] { return false; }, 300);
    HWND button = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_BIGPHOTO);
    ASSERT_TRUE(button && ::IsWindowVisible(button));
    const ShowRecord show = ClickAndWatch(button, "program-photo-full-screen");
    ASSERT_TRUE(show.closed);
    EXPECT_TRUE(show.coversScreen);
    ExpectShowOfTheAlbum(show, chosen);
    ExpectLibraryUntouched();
}

// The program's own host, with the full-screen requests the views hand it
// recorded on their way ("<kind> <tag> name=value ...") and the rest of
// what the photo view and its menu use passed on.
class CRecordingHost : public CBrowserHost {
public:
    explicit CRecordingHost(CBrowserHost* program) : m_program(program) { SetBrowserHost(this); }
    ~CRecordingHost() override { SetBrowserHost(m_program); }
    CTabView1* GetCurrentTabPane() override { return m_program->GetCurrentTabPane(); }
    bool Confirm(const char* text, bool* noMore) override { return m_program->Confirm(text, noMore); }
    bool DeleteOnService(const char* entity, int32_t id) override { return m_program->DeleteOnService(entity, id); }
    bool IsLoggedIn() override { return m_program->IsLoggedIn(); }
    CMenu* GetContextMenu(int position, bool video) override { return m_program->GetContextMenu(position, video); }
    unsigned TrackMenuPopup(int popup, const std::function<void(CMenu*)>& prepare, int x, int y) override
    {
        return m_program->TrackMenuPopup(popup, prepare, x, y);
    }
    void ShowPhotoFullScreen(const char* type, int32_t album, int32_t photo) override
    {
        requests.push_back("Photo Photo Type=" + std::string(type) + " AUID=" + std::to_string(album) +
                           " UID=" + std::to_string(photo));
        m_program->ShowPhotoFullScreen(type, album, photo);
    }
    void ShowPageRequest(const char* kind, IXMLDOMElement* request) override
    {
        std::string text = std::string(kind) + " " + static_cast<const char*>(GetXMLTagName(request));
        for (const char* name : {"Name", "PUID", "AUID", "CUID", "BUID", "NUID", "Type"})
            text += std::string(" ") + name + "=" + static_cast<const char*>(GetXMLAttribute(request, name));
        requests.push_back(text);
        m_program->ShowPageRequest(kind, request);
    }
    std::vector<std::string> requests;

private:
    CBrowserHost* m_program;
};

// The photo menu's Full-screen, chosen as a person does (a right click on
// the shown photo, the item picked from the menu): the main window gets a
// "Menu" request for that photo and shows the album from it, in full view.
TEST_F(PageShowProgramTest, ThePhotoMenusFullScreenShowsTheAlbumFromThatPhoto)
{
    theApp.BuildTrayMenu();
    CTabView1* pane = m_frame->GetCurrentTabPane();
    auto* view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
    ASSERT_NE(view, nullptr);
    const std::vector<int32_t> uids = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L");
    m_grid->GetListCtrl().SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_TRUE(Pump([&] { return !view->GetPictureBox().GetDrawRect().IsRectEmpty(); }));
    Pump([] { return false; }, 300);
    CPoint at = view->GetPictureBox().GetDrawRect().CenterPoint();
    view->GetPictureBox().ClientToScreen(&at);
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    Pump([] { return false; }, 300);

    CRecordingHost host(GetBrowserHost());
    bool menuSeen = false;
    const ShowRecord show = RightClickAndChoose(at, ID_PHOTO_FULLSCREEN, "program-photo-menu-full-screen", &menuSeen);
    ASSERT_TRUE(menuSeen) << "no menu on the photo";
    const int32_t category = m_library->Category("L", "Trips");
    const std::string expected = "Menu Menu Name=Image PUID=" + std::to_string(uids[2]) + " AUID=" +
                                 std::to_string(m_album) + " CUID=" + std::to_string(category) + " BUID=" +
                                 std::to_string(g_pAlbumDB->GetBranchUID(0, "L")) + " NUID=" +
                                 std::to_string(uids[3]) + " Type=L";
    EXPECT_EQ(host.requests, std::vector<std::string>{expected});
    ASSERT_TRUE(show.closed);
    EXPECT_TRUE(show.coversScreen);
    EXPECT_TRUE(show.fullView);
    ExpectShowOfTheAlbum(show, uids[2]);
    ExpectLibraryUntouched();
}

// The album list's "Start slide display", chosen as a person does (a right
// click on the album's row, the item picked from the menu): the "Menu"
// request it sends names no photo, and the show opens on the album from its
// cover with all its photos, not as an empty show.
TEST_F(PageShowProgramTest, TheAlbumListsSlideShowShowsThatAlbumFromItsCover)
{
    theApp.BuildTrayMenu();
    CTabView1* pane = m_frame->GetCurrentTabPane();
    auto* albums = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList());
    ASSERT_NE(albums, nullptr);
    // The cover is not the first photo, so a show that merely starts at
    // the top of the list is told apart.
    const std::vector<int32_t> uids = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L");
    g_pAlbumDB->SetDUID(m_album, "AlbumG", uids[3]);
    ASSERT_EQ(g_pAlbumDB->GetAlbumDUID(m_album, false), uids[3]);
    CListCtrl& list = albums->GetListCtrl();
    int row = 0;
    while (row < list.GetItemCount() && albums->GetItemKey(row) != m_album)
        ++row;
    ASSERT_LT(row, list.GetItemCount()) << "the album has no row";
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CRect bounds;
    list.GetItemRect(row, &bounds, LVIR_LABEL);
    CPoint at = bounds.CenterPoint();
    list.ClientToScreen(&at);
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    Pump([] { return false; }, 300);

    CRecordingHost host(GetBrowserHost());
    bool menuSeen = false;
    const ShowRecord show = RightClickAndChoose(at, ID_ALBUM_SLIDESHOW, "program-album-list-slide-show", &menuSeen);
    ASSERT_TRUE(menuSeen) << "no menu on the album's row";
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].rfind("Menu Menu Name=Album PUID= AUID=" + std::to_string(m_album) + " ", 0), 0u)
        << host.requests[0];
    ASSERT_TRUE(show.closed);
    EXPECT_TRUE(show.coversScreen);
    EXPECT_FALSE(show.fullView);
    ExpectShowOfTheAlbum(show, uids[3]);
    ExpectLibraryUntouched();
}

// Where a request starts the show: the photo of UID (PUID for the menus'
// requests), an empty or 0 one the album's cover, and a request whose
// numbers are missing or not numbers at all leaves the dialog without an
// album, as its type letter must be one of the library's.
TEST_F(PageShowProgramTest, TheShowsRequestNamesItsAlbumAndStartingPhoto)
{
    const std::vector<int32_t> uids = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L");
    const int32_t cover = g_pAlbumDB->GetAlbumDUID(m_album, false);
    ASSERT_GT(cover, 0);
    const std::string album = std::to_string(m_album);
    const std::string third = std::to_string(uids[2]);
    const char* kMissing = "(missing)";
    const struct {
        const char* tag;
        std::string photo;  // UID for Popup and Photo, PUID for the others
        std::string album;
        const char* type;
        int32_t wantPhoto, wantAlbum;
        const char* wantType;
    } cases[] = {
        {"Menu", "", album, "L", cover, m_album, "L"},
        {"Menu", "0", album, "L", cover, m_album, "L"},
        {"Menu", third, album, "L", uids[2], m_album, "L"},
        {"Menu", "", "", "L", 0, 0, "L"},
        {"Album", "", album, "L", cover, m_album, "L"},
        {"Popup", third, album, "L", uids[2], m_album, "L"},
        {"Photo", "", album, "L", cover, m_album, "L"},
        {"Menu", "abc", album, "L", 0, 0, ""},
        {"Menu", third + "x", album, "L", 0, 0, ""},
        {"Menu", "99999999999", album, "L", 0, 0, ""},
        {"Menu", "-4", album, "L", 0, 0, ""},
        {"Menu", kMissing, album, "L", 0, 0, ""},
        {"Menu", "", "twelve", "L", 0, 0, ""},
        {"Menu", "", kMissing, "L", 0, 0, ""},
        {"Menu", "", album, "l", 0, 0, ""},
        {"Menu", "", album, "..", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " photo=" + c.photo + " album=" + c.album + " type=" + c.type);
        IXMLDOMDocument* document = CreateXMLDocument();
        ASSERT_NE(document, nullptr);
        IXMLDOMElement* request = nullptr;
        ASSERT_HRESULT_SUCCEEDED(document->createElement(_bstr_t(c.tag), &request));
        document->Release();
        const std::string tag = c.tag;
        const char* photoName = tag == "Popup" || tag == "Photo" ? "UID" : "PUID";
        if (c.photo != kMissing)
            SetXMLAttribute(request, photoName, c.photo.c_str());
        if (c.album != kMissing)
            SetXMLAttribute(request, "AUID", c.album.c_str());
        SetXMLAttribute(request, "Type", c.type);
        CFullScreenBrowserDlg dialog(nullptr);
        dialog.SetRequest(request);
        request->Release();
        EXPECT_EQ(dialog.m_nPhotoUID, c.wantPhoto);
        EXPECT_EQ(dialog.m_nAlbumUID, c.wantAlbum);
        EXPECT_STREQ(static_cast<const char*>(dialog.m_strType), c.wantType);
    }
}

// What every script phase starts from besides the shared checks: sending a
// request as a page does, and the dispatcher's refusal.
const char kScriptPrelude[] = R"(
function call(tag, attributes) { return window.external.VLCallBack(element(tag, attributes)); }
function refused(answer) { return !!answer && answer.nodeName === "Result" && attr(answer, "Status") === "F" &&
                                  attr(answer, "Error") !== ""; }
)";

// Every request of the table from script, with good and bad arguments,
// outside a show and inside one.
TEST_F(PageShowProgramTest, ScriptRequestsAreAnsweredAndBadOnesRefusedWithoutChange)
{
    // Three albums: five plain photos (one of them kept enciphered), two in
    // the treasure collection, one empty.
    const std::vector<int32_t> uids = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L");
    ASSERT_EQ(uids.size(), 5u);
    bool created = false;
    const int32_t treasure = g_pAlbumDB->GetOrAddCategory(&created, "A", "Treasure", 0, true, false);
    std::string error;
    ASSERT_GT(FillAlbum(*g_pAlbumDB, "A", treasure, "Gold", 2, "Gold", &error), 0) << error;
    const int32_t category = g_pAlbumDB->GetOrAddCategory(&created, "L", "Trips", 0, true, false);
    const int32_t empty = FillAlbum(*g_pAlbumDB, "L", category, "Nothing yet", 0, "None", &error);
    ASSERT_GT(empty, 0) << error;
    const CString data = g_pAlbumDB->GetDataFolder();
    const std::string plain4 = static_cast<const char*>(StorePhotoFile(data, "L", m_album, uids[3], true));
    const std::string container4 = static_cast<const char*>(StorePhotoFile(data, "L", m_album, uids[3], false));
    const std::string jpeg4 = FileBytes(plain4);
    ASSERT_FALSE(jpeg4.empty());
    ContainerSettings settings;
    ASSERT_TRUE(WriteContainerFile(container4.c_str(), settings, reinterpret_cast<const uint8_t*>(jpeg4.data()),
                                   jpeg4.size(), "<P/>", 4));
    ASSERT_TRUE(::DeleteFileA(plain4.c_str()));
    g_pAlbumDB->ExecSQL(SqlText("Update Photo Set IsJPG='N' Where UID=%d", static_cast<int>(uids[3])));
    g_pAlbumDB->SetConfigString("SS_PlayTime", "60");
    g_pAlbumDB->SetConfigInt("SS_ShowTitle", 0);
    m_filesBefore.clear();
    ListFiles(m_data, m_filesBefore);
    const int photoRows = g_pAlbumDB->QueryInt("Select count(*) From Photo");

    IDispatch* xmldoc = nullptr;
    const CLSID domDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(domDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                                reinterpret_cast<void**>(&xmldoc)));
    CWindowObject window(&m_callback);
    CScriptHost script;
    ASSERT_TRUE(script.IsReady());
    script.AddItem("window", &window);
    script.AddItem("xmldoc", xmldoc);
    xmldoc->Release();
    ASSERT_TRUE(script.Run(kScriptChecks)) << script.Error();
    ASSERT_TRUE(script.Run(kScriptPrelude)) << script.Error();
    ASSERT_TRUE(script.Run("var album = " + std::to_string(m_album) + "; var empty = " + std::to_string(empty) +
                           "; var uids = [" + std::to_string(uids[0]) + "," + std::to_string(uids[1]) + "," +
                           std::to_string(uids[2]) + "," + std::to_string(uids[3]) + "," + std::to_string(uids[4]) +
                           "]; var dataFolder = " + JsText(static_cast<const char*>(data)) + ";"))
        << script.Error();

    // Outside a show: the answers that need none, the refusals that do,
    // and what the callback itself refuses.
    ASSERT_TRUE(script.Run(R"(
var base = call("BasePath", {});
check("BasePath", base && base.nodeName === "Result" && attr(base, "Path") === dataFolder);
check("Language", attr(call("Language", {}), "Language") === "English");
check("Loaded SS without a show", refused(call("Loaded", { Name: "SS" })));
check("Loaded other", !call("Loaded", { Name: "SR" }));
check("Loaded without Name", refused(call("Loaded", {})));
check("Popup DP without a show", refused(call("Popup", { Action: "DP", UID: uids[0], AUID: album, Type: "L" })));
check("Popup without Action", refused(call("Popup", {})));
check("Popup Close without a show", !call("Popup", { Action: "Close" }));
check("Popup other", !call("Popup", { Action: "Nothing" }));
check("Slide D without a show", refused(call("Slide", { Action: "D", UID: uids[0], AUID: album, Type: "L" })));
check("Slide other", !call("Slide", { Action: "X" }));
check("Slide without Action", refused(call("Slide", {})));
check("unknown tag", !call("Delete", { UID: uids[0] }));
check("text argument", !window.external.VLCallBack("<BasePath/>"));
check("number argument", !window.external.VLCallBack(42));
check("script object argument", !window.external.VLCallBack({ nodeName: "BasePath" }));
check("no argument", throws(function () { window.external.VLCallBack(); }));
check("two arguments", throws(function () { window.external.VLCallBack(element("BasePath", {}), 1); }));
check("other case", throws(function () { window.external.vlcallback(element("BasePath", {})); }));
check("other member", throws(function () { window.external.Delete(element("BasePath", {})); }));
)")) << script.Error();
    EXPECT_EQ(script.Global("failed"), "");

    // Inside the show (a timer of its modal loop runs the script there):
    // its settings and photo list, picture files for the page, and the
    // refusals of bad letters and numbers and of a second show.
    std::string inside, paths, insideError;
    bool ran = false;
    std::set<std::string> pictureCheck;
    // What the page's show request opened: the album and its photos, from
    // the photo it named.
    ShowRecord opened;
    static std::function<void()> s_inside;
    s_inside = [&] {
        CFullScreenBrowserDlg* dialog = m_frame->GetPageDialog();
        if (ran || !dialog || !dialog->GetNativeShow() || dialog->GetNativeShow()->GetShownCount() < 1)
            return;
        ran = true;
        opened.album = dialog->m_nAlbumUID;
        opened.type = static_cast<const char*>(dialog->m_strType);
        for (const CPageShowWnd::Photo& photo : dialog->GetNativeShow()->GetPhotos())
            opened.list.push_back(photo.uid);
        opened.photos.push_back(dialog->GetNativeShow()->GetCurrentPhoto());
        opened.drawn = dialog->GetNativeShow()->GetShownCount() >= 1;
        if (!script.Run(R"(
var slide = call("Loaded", { Name: "SS" });
var photos = slide ? slide.getElementsByTagName("Photo") : [];
check("Slide answer", slide && slide.nodeName === "Slide" && photos.length === 5);
check("Slide settings", attr(slide, "UID") === String(uids[2]) && attr(slide, "AUID") === String(album) &&
      attr(slide, "Type") === "L" && attr(slide, "Interval") === "60" && attr(slide, "ShowName") === "N" &&
      attr(slide, "ShowEffect") === "Y" && attr(slide, "Repeat") === "Y" && attr(slide, "FullView") === "Y");
for (var i = 0; i < photos.length; ++i)
  check("photo " + i, attr(photos[i], "UID") === String(uids[i]) && attr(photos[i], "Name") === "Sea " + (i + 1) &&
        attr(photos[i], "W") !== "" && attr(photos[i], "Notes") === "" && photos[i].getAttribute("Notes") === null);
check("photo 4 enciphered", attr(photos[3], "IsJPG") === "N" && attr(photos[0], "IsJPG") === "Y");
var first = call("Popup", { Action: "DP", UID: uids[0], AUID: album, Type: "L" });
check("DP", attr(first, "Status") === "S" && attr(first, "Name") === "Sea 1");
var firstPath = attr(first, "Path");
var second = call("Slide", { Action: "D", UID: uids[1], AUID: album, Type: "L" });
var secondPath = attr(second, "Path");
check("Slide D", attr(second, "Status") === "S" && secondPath !== "" && secondPath !== firstPath);
check("Type climbing out", refused(call("Popup", { Action: "DP", UID: uids[0], AUID: album, Type: "..\\L" })));
check("Type as SQL", refused(call("Slide", { Action: "D", UID: uids[0], AUID: album, Type: "L' or '1'='1" })));
check("Type lower case", refused(call("Popup", { Action: "DP", UID: uids[0], AUID: album, Type: "l" })));
check("UID missing", refused(call("Popup", { Action: "DP", AUID: album, Type: "L" })));
check("UID text", refused(call("Popup", { Action: "DP", UID: "abc", AUID: album, Type: "L" })));
check("AUID negative", refused(call("Popup", { Action: "DP", UID: uids[0], AUID: -3, Type: "L" })));
check("no such photo", refused(call("Popup", { Action: "DP", UID: 99999, AUID: album, Type: "L" })));
check("second show", refused(call("Popup", { Action: "SS", UID: uids[0], AUID: album, Type: "L" })));
var fourth = call("Slide", { Action: "D", UID: uids[3], AUID: album, Type: "L" });
var fourthPath = attr(fourth, "Path");
check("enciphered photo", attr(fourth, "Status") === "S" && fourthPath !== "");
check("Language inside", attr(call("Language", {}), "Language") === "English");
)"))
            insideError = script.Error();
        inside = script.Global("failed");
        // Only the last picture is left; it is the library's photo.
        paths = script.Global("firstPath") + "|" + script.Global("secondPath") + "|" + script.Global("fourthPath");
        pictureCheck.clear();
        for (const char* name : {"firstPath", "secondPath", "fourthPath"}) {
            const std::string path = script.Global(name);
            if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
                pictureCheck.insert(name);
        }
        if (FileBytes(script.Global("fourthPath")) != jpeg4)
            pictureCheck.insert("fourth differs");
        script.Run(R"(check("Close", !call("Popup", { Action: "Close" }));)");
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        if (s_inside)
            s_inside();
    });
    ASSERT_TRUE(script.Run(R"(
var opened = call("Popup", { Action: "SS", UID: uids[2], AUID: album, Type: "L" });
check("Popup SS answers nothing", !opened);
)")) << script.Error();
    ::KillTimer(nullptr, timer);
    s_inside = nullptr;
    EXPECT_TRUE(ran);
    ExpectShowOfTheAlbum(opened, uids[2]);
    EXPECT_EQ(insideError, "");
    EXPECT_EQ(inside, "");
    EXPECT_EQ(pictureCheck, std::set<std::string>{"fourthPath"}) << paths;
    EXPECT_EQ(m_frame->GetPageDialog(), nullptr);
    EXPECT_EQ(script.Global("failed"), "");

    // An empty album's show: a Slide answer with every attribute and no
    // photo; a missing title setting reads as shown.
    g_pAlbumDB->ExecSQL("Delete From Config Where Name='SS_ShowTitle'");
    std::string emptyFailed = "not run";
    bool emptyRan = false;
    const DWORD emptyStart = ::GetTickCount();
    s_inside = [&] {
        CFullScreenBrowserDlg* dialog = m_frame->GetPageDialog();
        if (dialog && ::GetTickCount() - emptyStart > 20000)
            dialog->EndDialog(1);  // never hang the run
        if (emptyRan || !dialog || !dialog->GetNativeShow() || !dialog->GetNativeShow()->IsStarted())
            return;
        emptyRan = true;
        script.Run(R"(
failed = [];
var none = call("Loaded", { Name: "SS" });
check("empty Slide", none && none.nodeName === "Slide" && none.getElementsByTagName("Photo").length === 0);
check("empty Slide settings", attr(none, "UID") === "0" && attr(none, "AUID") === String(empty) &&
      attr(none, "Type") === "L" && attr(none, "Interval") === "60" && attr(none, "ShowName") === "Y" &&
      attr(none, "Repeat") === "Y" && attr(none, "FullView") === "N");
call("Popup", { Action: "Close" });
)");
        emptyFailed = script.Global("failed") + script.Error();
    };
    const UINT_PTR emptyTimer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        if (s_inside)
            s_inside();
    });
    m_frame->ShowAlbumShow("Album", "L", empty, 0);
    ::KillTimer(nullptr, emptyTimer);
    s_inside = nullptr;
    EXPECT_EQ(emptyFailed, "");
    EXPECT_EQ(m_frame->GetPageDialog(), nullptr);

    // Nothing of the library changed; no picture is left behind.
    std::set<std::string> after;
    ListFiles(m_data, after);
    EXPECT_EQ(after, m_filesBefore);
    EXPECT_EQ(g_pAlbumDB->QueryInt("Select count(*) From Photo"), photoRows);
    EXPECT_EQ(CountTemporaryPictures(), 0);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}


// The answers the real dispatcher gives the show page, recorded with the
// pictures it writes, for the page's test in a browser engine
// (show_page_chromium_test.py reads them from "page-recording").
TEST_F(PageShowProgramTest, RecordsTheAnswersTheShowPageGets)
{
    const std::vector<int32_t> uids = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L");
    g_pAlbumDB->SetConfigString("SS_PlayTime", "1");
    g_pAlbumDB->SetConfigString("SS_EffectTime", "0.3");
    g_pAlbumDB->SetConfigInt("SS_ShowTitle", 1);
    g_pAlbumDB->ExecSQL(SqlText("Update Photo Set Notes='By the sea' Where UID=%d", static_cast<int>(uids[1])));
    const std::string folder = ProgramFolder() + "page-recording";
    ::CreateDirectoryA(folder.c_str(), nullptr);

    IXMLDOMDocument* document = nullptr;
    const CLSID domDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
    const IID domDocumentIid = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(domDocument, nullptr, CLSCTX_INPROC_SERVER, domDocumentIid,
                                                reinterpret_cast<void**>(&document)));
    auto ask = [&](const char* tag, const std::vector<std::pair<const char*, std::string>>& attributes) {
        return AskPage(&m_callback, document, tag, attributes);
    };

    std::string json, error;
    static std::function<void()> s_record;
    bool recorded = false;
    s_record = [&] {
        CFullScreenBrowserDlg* dialog = m_frame->GetPageDialog();
        if (recorded || !dialog || !dialog->GetNativeShow() || dialog->GetNativeShow()->GetShownCount() < 1)
            return;
        recorded = true;
        json = "{\n";
        for (const char* tag : {"BasePath", "Language"}) {
            IXMLDOMElement* answer = ask(tag, {});
            json += std::string("\"") + tag + "\": " + JsonText(NodeXml(answer)) + ",\n";
            if (answer)
                answer->Release();
        }
        IXMLDOMElement* slide = ask("Loaded", {{"Name", "SS"}});
        json += "\"Loaded\": " + JsonText(NodeXml(slide)) + ",\n\"photos\": {";
        if (slide)
            slide->Release();
        for (size_t i = 0; i < uids.size(); ++i) {
            const std::string uid = std::to_string(uids[i]);
            IXMLDOMElement* answer = ask("Slide", {{"Action", "D"}, {"UID", uid}, {"AUID", std::to_string(m_album)},
                                                   {"Type", "L"}});
            const std::string path = static_cast<const char*>(GetXMLAttribute(answer, "Path"));
            const std::string copy = "photo-" + uid + ".jpg";
            if (path.empty() || !::CopyFileA(path.c_str(), (folder + "\\" + copy).c_str(), FALSE))
                error += "no picture for " + uid + "; ";
            // The page finds the copy beside the recording.
            SetXMLAttribute(answer, "Path", copy.c_str());
            json += std::string(i ? ",\n" : "\n") + "\"" + uid + "\": " + JsonText(NodeXml(answer));
            answer->Release();
        }
        json += "\n}\n}\n";
        IXMLDOMElement* closed = ask("Popup", {{"Action", "Close"}});
        if (closed)
            closed->Release();
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        if (s_record)
            s_record();
    });
    m_frame->ShowAlbumShow("Album", "L", m_album, 0);
    ::KillTimer(nullptr, timer);
    s_record = nullptr;
    document->Release();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(error, "");
    FILE* file = std::fopen((folder + "\\answers.json").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(json.data(), 1, json.size(), file);
    std::fclose(file);
    EXPECT_EQ(CountTemporaryPictures(), 0);
}

// Two albums of one category, told apart by their pictures: Summer's
// gradients, which the tab opens on, and Beach's plain blue.
class AlbumListMenuProgramTest : public PageShowProgramTest {
protected:
    // The program's texts, so that the confirmation names its album.
    void SetUp() override
    {
        PageShowProgramTest::SetUp();
        m_previousTexts = SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });
    }
    void TearDown() override
    {
        SetLangTextSource(m_previousTexts);
        PageShowProgramTest::TearDown();
    }

    void AddAlbums() override
    {
        const int32_t trips = m_library->Category("L", "Trips");
        m_beach = m_library->Album("L", trips, "Beach", 3, "Shore");
        ASSERT_GT(m_beach, 0);
        m_library->MakeDefault("L", trips, m_album);
        const CString data = g_pAlbumDB->GetDataFolder();
        for (int32_t uid : g_pAlbumDB->GetAlbumPhotoUIDs(m_beach, "L")) {
            CPixImage picture = Uniform(320, 240, Quad(0, 0, 255));
            ASSERT_TRUE(picture.Save(StorePhotoFile(data, "L", m_beach, uid, true), PIXIMAGE_FORMAT_JPG));
            ASSERT_TRUE(MakeThumbnail(&picture, StorePhotoThumb(data, "L", m_beach, uid)));
        }
        // Beach's cover is its last photo, Summer's its first.
        m_beachCover = g_pAlbumDB->GetAlbumPhotoUIDs(m_beach, "L").back();
        g_pAlbumDB->SetDUID(m_beach, "AlbumG", m_beachCover);
    }

    CRightTopSortListView* Albums() const
    {
        return DYNAMIC_DOWNCAST(CRightTopSortListView, m_frame->GetCurrentTabPane()->GetAlbumList());
    }

    int RowOf(int32_t album) const
    {
        CListCtrl& list = Albums()->GetListCtrl();
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (Albums()->GetItemKey(row) == album)
                return row;
        return -1;
    }

    // The screen point in the middle of the album's row.
    CPoint RowPoint(int32_t album) const
    {
        CRect bounds;
        Albums()->GetListCtrl().GetItemRect(RowOf(album), &bounds, LVIR_LABEL);
        CPoint at = bounds.CenterPoint();
        Albums()->ClientToScreen(&at);
        return at;
    }

    void LeftClick(CPoint screen)
    {
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(screen);
        MouseButton(true);
        MouseButton(false);
    }

    // The keys of the grid's items once its loader is done.
    std::vector<std::string> GridKeys()
    {
        Pump([&] { return !m_grid->IsLoaderRunning(); });
        std::vector<std::string> keys;
        for (int i = 0; i < m_grid->GetListCtrl().GetItemCount(); ++i)
            keys.push_back(m_grid->GetItemKey(i) ? m_grid->GetItemKey(i) : "");
        return keys;
    }

    static std::vector<std::string> PhotoKeys(int32_t album)
    {
        std::vector<std::string> keys;
        for (int32_t uid : g_pAlbumDB->GetAlbumPhotoUIDs(album, "L"))
            keys.push_back(std::to_string(uid) + ".jpg");
        return keys;
    }

    // Runs open, which brings up a dialog modally (a menu's command, say),
    // reads the text of the dialog's control textId once it is up and
    // presses its button cancelId with the mouse. "(no dialog)" when none
    // came up.
    std::string ReadDialogAndCancel(const std::function<void()>& open, int textId, int cancelId)
    {
        std::string text = "(no dialog)";
        bool cancelled = false;
        WithModalStep(
            [&] {
                open();
                Pump([&] { return cancelled && !ShownDialogWith(textId); }, 15000);
            },
            [&] {
                HWND dialog = ShownDialogWith(textId);
                if (!dialog || cancelled)
                    return cancelled;
                char buffer[512] = {0};
                ::GetDlgItemTextA(dialog, textId, buffer, sizeof(buffer));
                text = buffer;
                SaveWindowShot(dialog, ("album-list-menu-dialog-" + std::to_string(textId) + ".bmp").c_str());
                CRect button;
                ::GetWindowRect(::GetDlgItem(dialog, cancelId), &button);
                MoveMouseTo(button.CenterPoint());
                MouseButton(true);
                MouseButton(false);
                cancelled = true;
                return true;
            });
        Pump([] { return false; }, 200);
        return text;
    }

    // The album the tool strip's album menu acts on, read from the album
    // dialog its "Edit album attributes" opens.
    std::string ToolStripAlbum()
    {
        HWND button = ::GetDlgItem(m_frame->GetCurrentTabPane()->GetToolStrip()->GetSafeHwnd(),
                                   IDC_TOOLSTRIP_ALBUMMENU);
        CRect rect;
        ::GetWindowRect(button, &rect);
        TrackedMenu menu;
        menu.choose = ID_EDITALBUM_EDIT;
        ReadNextMenu(&menu);
        const std::string name =
            ReadDialogAndCancel([&] { LeftClick(rect.CenterPoint()); }, IDC_MYALBUM_NAME, IDC_MYALBUM_CANCEL);
        StopReadingMenus();
        return name;
    }

    int32_t m_beach = 0;
    int32_t m_beachCover = 0;
    LangTextSource m_previousTexts = nullptr;
};

// A right click on an album's row that is not the selected one: the row is
// chosen as a click would choose it (its pictures in the grid, the tool
// strip on it), and the menu's commands act on that album. A right click
// beside the rows opens the selected row's menu, and none without one.
TEST_F(AlbumListMenuProgramTest, TheAlbumListsMenuActsOnTheRightClickedAlbum)
{
    theApp.BuildTrayMenu();
    ASSERT_GE(RowOf(m_album), 0);
    ASSERT_GE(RowOf(m_beach), 0);
    const int albumRows = g_pAlbumDB->QueryInt("Select count(*) From AlbumG");
    enum class Where { kBeachRow, kBesideTheRows };
    const struct {
        const char* what;
        Where where;
        bool summerSelected;
        UINT command;  // 0: no menu may come up
        int32_t acted;  // the album the command and the tab are on after
    } cases[] = {
        {"slide show", Where::kBeachRow, true, ID_ALBUM_SLIDESHOW, m_beach},
        {"edit", Where::kBeachRow, true, ID_ALBUM_EDIT, m_beach},
        {"delete, cancelled", Where::kBeachRow, true, ID_ALBUM_DELETE, m_beach},
        {"beside the rows, Summer selected", Where::kBesideTheRows, true, ID_ALBUM_EDIT, m_album},
        {"beside the rows, nothing selected", Where::kBesideTheRows, false, 0, m_album},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Summer chosen with a click, its pictures shown; or no row chosen.
        LeftClick(RowPoint(m_album));
        Pump([] { return false; }, ::GetDoubleClickTime() + 100);
        ASSERT_EQ(Albums()->GetShownAlbum(), m_album);
        ASSERT_EQ(GridKeys(), PhotoKeys(m_album));
        if (!c.summerSelected) {
            Albums()->GetListCtrl().SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            ASSERT_EQ(Albums()->GetListCtrl().GetNextItem(-1, LVNI_SELECTED), -1);
        }
        CPoint at = RowPoint(m_beach);
        if (c.where == Where::kBesideTheRows) {
            CListCtrl& list = Albums()->GetListCtrl();
            CRect last, client;
            list.GetItemRect(list.GetItemCount() - 1, &last, LVIR_BOUNDS);
            Albums()->GetClientRect(&client);
            at = CPoint(last.left + 30, last.bottom + 20);
            ASSERT_LT(at.y, client.bottom - 5) << "no room beside the rows";
            Albums()->ClientToScreen(&at);
        }
        const std::string actedName = c.acted == m_beach ? "Beach" : "Summer";
        if (c.command == ID_ALBUM_SLIDESHOW) {
            bool menuSeen = false;
            const ShowRecord show = RightClickAndChoose(at, c.command, "album-list-other-album-show", &menuSeen);
            ASSERT_TRUE(menuSeen);
            ASSERT_TRUE(show.closed);
            ExpectShowOfAlbum(show, m_beach, m_beachCover);
            // What the screen showed: Beach's blue pictures (320 x 240,
            // shown at their size), each one.
            ASSERT_FALSE(show.bluePixels.empty());
            for (int blue : show.bluePixels)
                EXPECT_GT(blue, 320 * 240 * 9 / 10);
        } else {
            TrackedMenu menu;
            menu.choose = c.command;
            ReadNextMenu(&menu);
            const bool confirm = c.command == ID_ALBUM_DELETE;
            const std::string text =
                ReadDialogAndCancel([&] { RightClickAt(at); }, confirm ? IDC_CONFIRM_TEXT : IDC_MYALBUM_NAME,
                                    confirm ? IDCANCEL : IDC_MYALBUM_CANCEL);
            Pump([&] { return menu.seen && !ShownMenuOfThisThread(); }, 5000);
            StopReadingMenus();
            EXPECT_EQ(menu.seen, c.command != 0);
            if (!c.command)
                EXPECT_EQ(text, "(no dialog)");
            else if (confirm)
                EXPECT_NE(text.find("\"" + actedName + "\""), std::string::npos) << text;
            else
                EXPECT_EQ(text, actedName);
        }
        // The menu's album is the tab's: its row chosen, its pictures in
        // the grid, the tool strip on it.
        EXPECT_EQ(Albums()->GetShownAlbum(), c.acted);
        EXPECT_EQ(GridKeys(), PhotoKeys(c.acted));
        if (c.summerSelected || c.acted == m_beach) {
            EXPECT_EQ(Albums()->GetCurrentAlbum(), c.acted);
            ASSERT_GE(Albums()->GetListCtrl().GetNextItem(-1, LVNI_SELECTED), 0);
            EXPECT_EQ(Albums()->GetItemKey(Albums()->GetListCtrl().GetNextItem(-1, LVNI_SELECTED)), c.acted);
            EXPECT_EQ(ToolStripAlbum(), actedName);
        }
        SaveWindowShot(m_frame->GetSafeHwnd(), (std::string("album-list-menu-") + c.what + ".bmp").c_str());
    }
    // Nothing was deleted, no file came or went.
    EXPECT_EQ(g_pAlbumDB->QueryInt("Select count(*) From AlbumG"), albumRows);
    EXPECT_EQ(g_pAlbumDB->GetAlbumPhotoUIDs(m_beach, "L").size(), 3u);
    ExpectLibraryUntouched();
}

}  // namespace
