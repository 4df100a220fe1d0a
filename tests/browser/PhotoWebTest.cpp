// The photo view's web commands on real windows under Wine, against the
// loopback album web service over real HTTP and on a real library: a local
// photo copied into a web album, a video checked and sent, the on-line
// options pop-up and the service page addresses.
#include "tests/web/WebTestSupport.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrameRows.h"
#include "app/PhotoWebRequest.h"
#include "app/VellumarView.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/PhotoWebRequest.h"
#include "browser/ShowImageFormView.h"
#include "framework/Afx.h"
#include "image/codecs/PixImageJPG.h"
#include "browser/ProgressDlg.h"
#include "resources/resource.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/TestWindows.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestRows.h"
#include "ui/TabView1.h"
#include "web/HttpClient.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs);
}

std::string WindowText(HWND window)
{
    char text[512] = {0};
    ::SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

// The upload's progress window: a shown window of this thread with the
// progress status line.
HWND FindProgressWindow()
{
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            if (!::IsWindowVisible(window) || !::GetDlgItem(window, CProgressDlg::IDC_STATUS))
                return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The program's host seam over a real web session; the browser launch and
// the menu are recorded instead of shown.
class WebHost : public CBrowserHost {
public:
    CTabView1* GetCurrentTabPane() override { return pane; }
    bool Confirm(const char*, bool*) override { return true; }
    bool DeleteOnService(const char*, int32_t) override { return false; }
    void ShowAlbumInTab(const char* type, int32_t category, int32_t album) override
    {
        shownAlbums.push_back(std::string(type) + " " + std::to_string(category) + " " + std::to_string(album));
    }
    unsigned TrackMenuPopup(int popup, const std::function<void(CMenu*)>& prepare, int, int) override
    {
        CMenu menu;
        if (!menu.LoadMenu(IDR_TRAYMENU))
            return 0;
        CMenu* items = menu.GetSubMenu(popup);
        prepare(items);
        greyed.clear();
        for (UINT i = 0; i < items->GetMenuItemCount(); ++i)
            if (items->GetMenuState(i, MF_BYPOSITION) & MF_GRAYED)
                greyed.push_back(static_cast<int>(i));
        return menuAnswer;
    }
    CPhotoWebRequest* OpenPhotoWebRequest() override { return OpenSessionPhotoRequest(*session); }
    bool IsWebSynchRunning() override { return session->IsSynchRunning(); }
    int GetSynchKind() override { return synchKind; }
    void SetSynchKind(int kind, bool running) override
    {
        synchKind = kind;
        kinds.push_back(kind);
    }
    CString EmptyImportTempFolder() override
    {
        DeleteFolderRecursive(tempFolder.c_str(), true);
        return tempFolder.c_str();
    }
    void SetTransferWindow(HWND window) override { g_hProgressWnd = window; }
    // Asked while the view writes a transfer's progress: the progress
    // window's status line shows the report before.
    CString GetTransferText() override
    {
        if (HWND progress = FindProgressWindow()) {
            statusLines.push_back(WindowText(::GetDlgItem(progress, CProgressDlg::IDC_STATUS)));
            if (statusLines.size() == 2)
                SaveWindowShot(progress, "photo-web-upload.bmp");
        }
        return GetProgressText();
    }
    CString GetServicePageURL(int page) override
    {
        return page < kWebUrlCount ? session->GetURL(static_cast<WebUrl>(page)) : session->GetVideoWebViewURL();
    }
    CString GetLoginToken() override { return session->GetToken(); }
    void OpenURL(const char* url) override { opened.push_back(url); }

    CWebSession* session = nullptr;
    CTabView1* pane = nullptr;
    std::string tempFolder;
    int synchKind = 0;
    std::vector<int> kinds;
    unsigned menuAnswer = 0;
    std::vector<int> greyed;
    std::vector<std::string> opened;
    std::vector<std::string> shownAlbums;
    std::vector<std::string> statusLines;
};

// A folder of converters first on the search path for the test's lifetime:
// the stand-ins built beside the test program (`StandInConverters`), or the
// converters shipped in the program's folder (`ShippedConverters`:
// mencoder.exe, flvmdi.exe and ffmpeg.exe), where the program finds them.
class ConvertersOnPath {
public:
    explicit ConvertersOnPath(const std::string& folder, bool hang = false) : m_folder(folder)
    {
        char old[32767] = {0};
        ::GetEnvironmentVariableA("PATH", old, sizeof(old));
        m_old = old;
        ::SetEnvironmentVariableA("PATH", (m_folder + ";" + m_old).c_str());
        ::SetEnvironmentVariableA("VL_CONVERTER_HANG", hang ? "1" : nullptr);
    }
    ~ConvertersOnPath()
    {
        ::SetEnvironmentVariableA("PATH", m_old.c_str());
        ::SetEnvironmentVariableA("VL_CONVERTER_HANG", nullptr);
    }
    bool Complete() const
    {
        for (const char* name : {"mencoder.exe", "flvmdi.exe", "ffmpeg.exe"})
            if (!IsExistingFile((m_folder + "\\" + name).c_str()))
                return false;
        return true;
    }

private:
    std::string m_folder, m_old;
};

std::string StandInConverters() { return ProgramFolder() + "converters"; }
std::string ShippedConverters() { return ProgramFolder() + "..\\bin"; }

class PhotoWebTest : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The videos here are files of a few bytes, not clips: the player
        // says it cannot play one when a selection starts it, which is not
        // what these tests are about.
        AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            if (std::string(text) != "IDS_PLAYER_CANNOTPLAY")
                boxes.push_back(text);
            return IDOK;
        });
        Control("user?name=ann&pwd=pw");
        m_session.reset(new CWebSession);
        m_session->WaitForLinksThread();
        ASSERT_TRUE(m_session->Login("ann", "pw", true));
        m_host.session = m_session.get();
        m_host.tempFolder = folder + "\\Tem";
        CreateDirectoryRecursive((m_host.tempFolder + "\\Th").c_str());
        SetBrowserHost(&m_host);
        ASSERT_TRUE(m_rows.Create("photo web", CRect(0, 0, 1100, 760)));
        TakeReceived();
    }
    void TearDown() override
    {
        g_hProgressWnd = nullptr;
        m_rows.Destroy();
        SetBrowserHost(nullptr);
        m_session.reset();
        WebTest::TearDown();
    }

    CTabView1* OpenTab(const char* type)
    {
        m_host.pane = m_rows.TabPane(CTestRows::RowOfType(type));
        CTabView1* pane = m_rows.OpenTab(type);
        if (!pane)
            return nullptr;
        View(pane)->UpdateToolButtons();
        EXPECT_TRUE(Pump([&] { return !Grid(pane)->IsLoaderRunning(); }));
        return pane;
    }
    static CVellumarView* Grid(CTabView1* pane) { return DYNAMIC_DOWNCAST(CVellumarView, pane->GetListView()); }
    static CShowImageFormView* View(CTabView1* pane)
    {
        return DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
    }
    static void Select(CTabView1* pane, int index)
    {
        HWND grid = Grid(pane)->GetSafeHwnd();
        LVITEMA item = {};
        item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(grid, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    static void Command(CTabView1* pane, UINT id) { View(pane)->SendMessage(WM_COMMAND, id, 0); }

    // A category "Trips" with an album "Summer" of generated photos, the
    // tab's default so the tab opens on it.
    int32_t OpenableAlbum(const char* type, int photos) { return library->OpenableAlbum(type, photos); }
    // A video album with one video of `bytes` bytes, opened on the V tab.
    int32_t OpenableVideo(int32_t* album)
    {
        CAlbumDB& db = *g_pAlbumDB;
        const int32_t category = db.ExecSQL(
            SqlText("Insert into Category(Name,Type,PUID) values('Clips','V',%d)", db.GetBranchUID(0, "V")), true);
        *album = db.ExecSQL(SqlText("Insert into AlbumV(Name,Type,PUID) values('Party','V',%d)", category), true);
        db.CreateAlbumThumbFolder(*album, "V");
        const int32_t uid = db.ExecSQL(SqlText("Insert into Video(Name,ExName,Type,PUID,OrderNum,Width,Height,"
                                               "FileSize) values('Clip','avi','V',%d,1,320,240,5)",
                                               *album),
                                       true);
        db.AddVideoAlbumCount(*album, 1);
        WriteFileBytes(std::string(StoreVideoFile(db.GetDataFolder(), "V", *album, uid, "avi")), "video");
        CPixImageJPG thumb;
        thumb.Create(100, 100, 24);
        EXPECT_TRUE(thumb.Save(StoreVideoThumb(db.GetDataFolder(), "V", *album, uid, "avi")));
        db.SetDUID(category, "Category", *album);
        db.SetDUID(db.GetBranchUID(0, "V"), "Branch", category);
        return uid;
    }
    // The video tab's clip sent with "Add web video", through the converters
    // shipped in the program's folder.
    void AddWebVideoWithShippedConverters()
    {
        CTabView1* pane = OpenTab("V");
        ASSERT_NE(pane, nullptr);
        ConvertersOnPath converters(ShippedConverters());
        ASSERT_TRUE(converters.Complete()) << "the converters are not in the program's folder";
        Select(pane, 0);
        TakeReceived();
        Command(pane, ID_VIDEO_ADDWEB);
    }
    int Int(const char* sql) { return g_pAlbumDB->QueryInt(sql); }

    std::unique_ptr<CWebSession> m_session;
    WebHost m_host;
    CTestRows m_rows;
};

TEST_F(PhotoWebTest, AddWebAlbumMakesThePlacesCopiesTheRowAndFilesOnceAndSendsThePhoto)
{
    const int32_t album = OpenableAlbum("L", 2);
    const int32_t photo = g_pAlbumDB->GetAlbumPhotoUIDs(album, "L")[1];
    g_pAlbumDB->ExecSQL(SqlText("Update Photo set Notes='It''s warm', PhotographerName='Ann' Where UID=%d", photo));
    g_pAlbumDB->ExecSQL(SqlText("Insert into PhotoKeyword(UID, Keyword) values(%d, 'sand')", photo));
    g_pAlbumDB->ExecSQL(SqlText("Insert into PhotoPerson(UID, Person) values(%d, 'Bob')", photo));
    CTabView1* pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    Select(pane, 1);
    Command(pane, ID_PHOTO_ADDWEBALBUM);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // On the service: the category, the album in it, the photo in that.
    XmlElementPtr state = ServiceState();
    XmlElementPtr category = Find(state.Get(), "User/C");
    XmlElementPtr webAlbum = Find(state.Get(), "User/A");
    XmlElementPtr webPhoto = Find(state.Get(), "User/P");
    ASSERT_TRUE(category && webAlbum && webPhoto);
    EXPECT_EQ(Attr(category.Get(), "Name"), "Trips");
    EXPECT_EQ(Attr(webAlbum.Get(), "Name"), "Summer");
    EXPECT_EQ(Attr(webAlbum.Get(), "CUID"), Attr(category.Get(), "UID"));
    EXPECT_EQ(Attr(webPhoto.Get(), "AUID"), Attr(webAlbum.Get(), "UID"));

    // Here: the same places with the service's ids, and the copy.
    const int32_t localCategory = Int("Select UID From Category Where Type='O' and Name='Trips'");
    const int32_t localAlbum = Int("Select UID From AlbumG Where Type='O' and Name='Summer'");
    ASSERT_GT(localCategory, 0);
    ASSERT_GT(localAlbum, 0);
    EXPECT_EQ(std::to_string(Int(SqlText("Select VLUID From Category Where UID=%d", localCategory))),
              Attr(category.Get(), "UID"));
    EXPECT_EQ(std::to_string(Int(SqlText("Select VLUID From AlbumG Where UID=%d", localAlbum))),
              Attr(webAlbum.Get(), "UID"));
    EXPECT_EQ(Int(SqlText("Select PUID From AlbumG Where UID=%d", localAlbum)), localCategory);
    EXPECT_EQ(Int(SqlText("Select Photos From AlbumG Where UID=%d", localAlbum)), 1);
    const int32_t copy = Int("Select UID From Photo Where Type='O'");
    ASSERT_GT(copy, 0);
    EXPECT_EQ(std::to_string(Int(SqlText("Select VLUID From Photo Where UID=%d", copy))), Attr(webPhoto.Get(), "UID"));
    EXPECT_EQ(Int(SqlText("Select PUID From Photo Where UID=%d", copy)), localAlbum);
    EXPECT_EQ(Int(SqlText("Select SUID From Photo Where UID=%d", copy)), photo);
    EXPECT_EQ(Int(SqlText("Select OrderNum From Photo Where UID=%d", copy)), 1);
    EXPECT_EQ(Int(SqlText("Select count(*) From Photo Where UID=%d and SType='L' and Notes='It''s warm' and "
                          "PhotographerName='Ann' and Name='Sea 2' and LastUpdate<>''",
                          copy)),
              1);
    EXPECT_EQ(Int(SqlText("Select count(*) From PhotoKeyword Where UID=%d and Keyword='sand'", copy)), 1);
    EXPECT_EQ(Int(SqlText("Select count(*) From PhotoPerson Where UID=%d and Person='Bob'", copy)), 1);
    const CString root = g_pAlbumDB->GetDataFolder();
    EXPECT_EQ(ReadFileBytes(std::string(StorePhotoFile(root, "O", localAlbum, copy, true))),
              ReadFileBytes(std::string(StorePhotoFile(root, "L", album, photo, true))));
    EXPECT_TRUE(IsExistingFile(StorePhotoThumb(root, "O", localAlbum, copy)));
    EXPECT_EQ(m_host.shownAlbums,
              std::vector<std::string>{"O " + std::to_string(localCategory) + " " + std::to_string(localAlbum)});

    // A second time nothing is sent or copied, and that is a success.
    TakeReceived();
    EXPECT_TRUE(View(pane)->AddPhotoToWebAlbum(photo, album));
    EXPECT_TRUE(TakeReceived().empty());
    EXPECT_EQ(Int("Select count(*) From Photo Where Type='O'"), 1);
    EXPECT_EQ(Int(SqlText("Select Photos From AlbumG Where UID=%d", localAlbum)), 1);
    EXPECT_TRUE(boxes.empty());

    // The album's other photo joins the same web album, which keeps its
    // Last update.
    const auto lastUpdate = [&] {
        return std::string(g_pAlbumDB->QueryString(SqlText("Select LastUpdate From AlbumG Where UID=%d", localAlbum)));
    };
    const std::string before = lastUpdate();
    EXPECT_EQ(Attr(webAlbum.Get(), "UD"), before);
    Select(pane, 0);
    Command(pane, ID_PHOTO_ADDWEBALBUM);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(1u, TakeReceived().size());
    EXPECT_EQ(Int("Select count(*) From AlbumG Where Type='O'"), 1);
    EXPECT_EQ(Int(SqlText("Select Photos From AlbumG Where UID=%d", localAlbum)), 2);
    EXPECT_EQ(before, lastUpdate());
}

// The places exist already, so the only request is the photo's: what the
// service refuses or never answers leaves no row, count or file.
TEST_F(PhotoWebTest, ARefusedOrLostUploadLeavesTheLibraryUnchanged)
{
    const int32_t album = OpenableAlbum("L", 1);
    const int32_t photo = g_pAlbumDB->GetAlbumPhotoUIDs(album, "L")[0];
    bool created = false;
    const int32_t category = g_pAlbumDB->GetOrAddCategory(&created, "O", "Trips", 0, true, false);
    g_pAlbumDB->ExecSQL(SqlText("Update Category Set VLUID=501 Where UID=%d", category));
    const int32_t webAlbum =
        g_pAlbumDB->ExecSQL(SqlText("Insert into AlbumG(Name,Type,PUID,VLUID) values('Summer','O',%d,502)", category), true);
    OpenTab("L");
    const struct {
        const char* fault;
        const char* box;
        bool loggedIn;  // afterwards
    } cases[] = {
        {"kind=refuse&error=Quota%20full", "Quota full", true},
        {"kind=close", "IDS_SYNCH_CONNECTIONFAILED", true},
        // The service no longer knows the session: it ends, and the user is
        // asked to log in again.
        {"kind=refuse&error=NotLoggedIn", "IDS_SESSION_ENDED", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        boxes.clear();
        Control(std::string("fault?path=/synch.aspx&") + c.fault);
        EXPECT_FALSE(View(m_host.pane)->AddPhotoToWebAlbum(photo, album));
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(c.loggedIn, m_session->IsLoggedIn());
        EXPECT_EQ(Int("Select count(*) From Photo Where Type='O'"), 0);
        EXPECT_EQ(Int(SqlText("Select Photos From AlbumG Where UID=%d", webAlbum)), 0);
        EXPECT_EQ(Int("Select count(*) From AlbumG Where Type='O'"), 1);
        WIN32_FIND_DATAA found;
        HANDLE files = ::FindFirstFileA((folder + "\\O\\" + std::to_string(webAlbum) + "\\*.jpg").c_str(), &found);
        EXPECT_EQ(files, INVALID_HANDLE_VALUE) << found.cFileName;
        if (files != INVALID_HANDLE_VALUE)
            ::FindClose(files);
        EXPECT_TRUE(m_host.shownAlbums.empty());
    }
}

// None of the converters is where the test program looks (they ship in the
// program's folder, not the tests'): the first that cannot be started ends
// the command with the message, and nothing goes out.
TEST_F(PhotoWebTest, AVideoWithoutItsConverterShowsTheMessageAndSendsNothing)
{
    int32_t album = 0;
    OpenableVideo(&album);
    CTabView1* pane = OpenTab("V");
    ASSERT_NE(pane, nullptr);
    WriteFileBytes(m_host.tempFolder + "\\old.flv", "left over");
    // A clip that plays: the command lets the player go of its file first.
    const int32_t video = Int("Select UID From Video");
    ASSERT_TRUE(WriteNumberedClip(StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", album, video, "avi"), 160, 120, 30,
                                  false));
    Select(pane, 0);
    COcx1& player = View(pane)->GetPlayer();
    ASSERT_TRUE(Pump([&] { return !player.GetURL().IsEmpty(); }, 5000)) << "the clip does not play";
    TakeReceived();
    Command(pane, ID_VIDEO_ADDWEB);
    EXPECT_STREQ("", player.GetURL());
    EXPECT_EQ(boxes, std::vector<std::string>{"IDS_SYNCH_SYSTEMERROR1"});
    EXPECT_TRUE(TakeReceived().empty());
    EXPECT_TRUE(m_host.kinds.empty());
    // The staging folder was emptied for the conversion.
    EXPECT_FALSE(IsExistingFile((m_host.tempFolder + "\\old.flv").c_str()));
}

TEST_F(PhotoWebTest, AConvertedVideoIsSentWithItsFrame)
{
    int32_t album = 0;
    const int32_t video = OpenableVideo(&album);
    CTabView1* pane = OpenTab("V");
    ASSERT_NE(pane, nullptr);
    ConvertersOnPath converters(StandInConverters());
    Select(pane, 0);
    TakeReceived();
    Command(pane, ID_VIDEO_ADDWEB);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string flv = m_host.tempFolder + "\\" + std::to_string(video) + ".avi.flv";
    EXPECT_EQ(ReadFileBytes(flv), "video");
    EXPECT_TRUE(IsExistingFile((m_host.tempFolder + "\\" + std::to_string(video) + ".avi.jpg").c_str()));
    // The check, then the send with the Flash video first.
    const std::vector<XmlElementPtr> received = TakeReceived();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(Attr(Find(received[0].Get(), "Xml/Synch").Get(), "Action"), "Check");
    EXPECT_EQ(Attr(Find(received[0].Get(), "Xml/Synch").Get(), "Size"), "5");
    const std::vector<XmlElementPtr> parts = FindAll(received[1].Get(), "Part");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Attr(parts[0].Get(), "Sha256"), Sha256Hex("video"));
    XmlElementPtr sent = Find(ServiceState().Get(), "User/V");
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::to_string(Int(SqlText("Select VLUID From Video Where UID=%d", video))), Attr(sent.Get(), "UID"));
}

// A converter that never ends is stopped after the view's bound and named
// in the one message; nothing goes out.
TEST_F(PhotoWebTest, AConverterThatNeverEndsIsStoppedAndReported)
{
    int32_t album = 0;
    OpenableVideo(&album);
    CTabView1* pane = OpenTab("V");
    ASSERT_NE(pane, nullptr);
    ConvertersOnPath converters(StandInConverters(), true);
    SetLangTextSource([](const char* key) {
        return std::string(key) == "IDS_VIDEO_CONVERTER_TIMEOUT" ? CString("stopped %s") : CString(key);
    });
    View(pane)->m_nConverterTimeoutMs = 1500;
    Select(pane, 0);
    TakeReceived();
    const DWORD start = ::GetTickCount();
    Command(pane, ID_VIDEO_ADDWEB);
    EXPECT_LT(::GetTickCount() - start, 15000u);
    EXPECT_EQ(boxes, std::vector<std::string>{"stopped mencoder.exe"});
    EXPECT_TRUE(TakeReceived().empty());
    SetLangTextSource(nullptr);
}

// A real clip (raw pictures and a tone in AVI) through the shipped
// converters: the service gets a Flash video and a JPEG frame of the clip's
// size, and the video row its service id.
TEST_F(PhotoWebTest, AClipGoesThroughTheShippedConvertersAndIsSentAsFlashVideoWithItsFrame)
{
    int32_t album = 0;
    const int32_t video = OpenableVideo(&album);
    ASSERT_TRUE(WriteNumberedClip(StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", album, video, "avi"), 160, 120, 30,
                                  true));
    ASSERT_NO_FATAL_FAILURE(AddWebVideoWithShippedConverters());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string flv = m_host.tempFolder + "\\" + std::to_string(video) + ".avi.flv";
    const std::string jpg = m_host.tempFolder + "\\" + std::to_string(video) + ".avi.jpg";
    const std::string flvBytes = ReadFileBytes(flv), jpgBytes = ReadFileBytes(jpg);
    ASSERT_GT(flvBytes.size(), 13u);
    EXPECT_EQ(flvBytes.substr(0, 3), "FLV");
    // Sorenson H.263 pictures (codec 2) and MP3 sound (format 2), and the
    // key frame index that lets a Flash player seek.
    int videoCodec = -1, soundFormat = -1;
    for (size_t at = 13; at + 11 < flvBytes.size();) {
        const unsigned char* tag = reinterpret_cast<const unsigned char*>(flvBytes.data() + at);
        const size_t size = (size_t(tag[1]) << 16) | (size_t(tag[2]) << 8) | tag[3];
        if (at + 11 + size > flvBytes.size() || size == 0)
            break;
        if (tag[0] == 9 && videoCodec < 0)
            videoCodec = tag[11] & 0x0F;
        if (tag[0] == 8 && soundFormat < 0)
            soundFormat = tag[11] >> 4;
        at += 11 + size + 4;
    }
    EXPECT_EQ(videoCodec, 2);
    EXPECT_EQ(soundFormat, 2);
    EXPECT_NE(flvBytes.find("keyframes"), std::string::npos);
    CPixImageJPG frame;
    ASSERT_TRUE(frame.Load(jpg.c_str()));
    EXPECT_EQ(frame.GetWidth(), 160u);
    EXPECT_EQ(frame.GetHeight(), 120u);
    const std::vector<XmlElementPtr> received = TakeReceived();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(Attr(Find(received[0].Get(), "Xml/Synch").Get(), "Action"), "Check");
    EXPECT_EQ(Attr(Find(received[0].Get(), "Xml/Synch").Get(), "Size"), std::to_string(flvBytes.size()));
    const std::vector<XmlElementPtr> parts = FindAll(received[1].Get(), "Part");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Attr(parts[0].Get(), "Sha256"), Sha256Hex(flvBytes));
    EXPECT_EQ(Attr(parts[1].Get(), "Sha256"), Sha256Hex(jpgBytes));
    XmlElementPtr sent = Find(ServiceState().Get(), "User/V");
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::to_string(Int(SqlText("Select VLUID From Video Where UID=%d", video))), Attr(sent.Get(), "UID"));
}

// A clip the converters cannot read: the user is told the system met
// trouble, nothing is left to send and nothing goes out.
TEST_F(PhotoWebTest, ADamagedClipIsReportedAndNothingIsSent)
{
    int32_t album = 0;
    const int32_t video = OpenableVideo(&album);
    std::string damaged = "RIFF";
    for (int i = 0; i < 4096; ++i)
        damaged += static_cast<char>((i * 7919) >> 3);
    WriteFileBytes(std::string(StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", album, video, "avi")), damaged);
    ASSERT_NO_FATAL_FAILURE(AddWebVideoWithShippedConverters());
    EXPECT_EQ(boxes, std::vector<std::string>{"IDS_SYNCH_SYSTEMERROR1"});
    EXPECT_FALSE(IsExistingFile((m_host.tempFolder + "\\" + std::to_string(video) + ".avi.flv").c_str()));
    EXPECT_TRUE(TakeReceived().empty());
    EXPECT_TRUE(m_host.kinds.empty());
    EXPECT_EQ(Int(SqlText("Select ifnull(VLUID,0) From Video Where UID=%d", video)), 0);
}

// The size check and the send on converted files as the converters leave
// them: the limit here, the service's answers to the check, and a send
// that fails is not taken for one that worked.
TEST_F(PhotoWebTest, AVideoIsCheckedThenSentAndEveryRefusalIsReported)
{
    int32_t album = 0;
    const int32_t video = OpenableVideo(&album);
    CTabView1* pane = OpenTab("V");
    ASSERT_NE(pane, nullptr);
    const std::string flv = m_host.tempFolder + "\\1.avi.flv", jpg = m_host.tempFolder + "\\1.avi.jpg";
    WriteFileBytes(flv, std::string(3000, 'F'));
    ASSERT_TRUE(WriteJpeg(jpg, 32, 24));
    SetLangTextSource([](const char* key) {
        return std::string(key) == "UPLOAD_VIDEO_LIMIT" ? CString("Sorry,No single video file can be larger than %0.1f(M)")
                                                         : CString(key);
    });
    // The links page stored the service's limit: each case sets its own.
    const struct {
        const char* limit;    // Config PERVIDEOMAXSIZE, null: none
        const char* control;  // the service's video settings
        BOOL result;
        const char* box;
        size_t requests;      // the check, then the send
    } cases[] = {
        {"1", nullptr, FALSE, "Sorry,No single video file can be larger than 0.0(M)", 0},
        {nullptr, "video?space=10", FALSE, "UPLOAD_VIDEO_OVERSPACE", 1},
        // The send itself refused: the service's own word is shown.
        {nullptr, "video?space=100000&limit=10", FALSE, "OV", 2},
        {"100000", "video?limit=100000", TRUE, nullptr, 2},
        {nullptr, nullptr, FALSE, "UPLOAD_VIDEO_EXSIT", 1},  // sent already
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit ? c.limit : c.control ? c.control : "sent already");
        boxes.clear();
        m_host.kinds.clear();
        g_pAlbumDB->ExecSQL("Delete From Config Where Name='PERVIDEOMAXSIZE'");
        if (c.limit)
            g_pAlbumDB->ExecSQL(SqlText("Insert into Config(Name, Value) values('PERVIDEOMAXSIZE', '%q')", c.limit));
        if (c.control)
            Control(c.control);
        const int before = Int(SqlText("Select ifnull(VLUID,0) From Video Where UID=%d", video));
        TakeReceived();
        EXPECT_EQ(View(pane)->UploadVideo(video, album, jpg.c_str(), flv.c_str()), c.result);
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(TakeReceived().size(), c.requests);
        // The kind is 4 while the send runs and 0 after, whatever came of it.
        EXPECT_EQ(m_host.kinds, (c.requests == 2 ? std::vector<int>{4, 0} : std::vector<int>{}));
        EXPECT_EQ(m_host.synchKind, 0);
        const int after = Int(SqlText("Select ifnull(VLUID,0) From Video Where UID=%d", video));
        if (c.result) {
            // The progress window showed the transfer's reports.
            ASSERT_GE(m_host.statusLines.size(), 2u);
            EXPECT_EQ(m_host.statusLines.back().rfind("UPLOAD_VIDEO_TITLE: ", 0), 0u) << m_host.statusLines.back();
            EXPECT_EQ(m_host.statusLines.back().back(), '%');
            EXPECT_EQ(FindProgressWindow(), nullptr);
            XmlElementPtr sent = Find(ServiceState().Get(), "User/V");
            ASSERT_TRUE(sent);
            EXPECT_EQ(std::to_string(after), Attr(sent.Get(), "UID"));
        } else {
            EXPECT_EQ(after, before);
        }
    }

    // A check the service refuses because it no longer knows the session
    // ends the session and asks for a new login; nothing is sent.
    boxes.clear();
    Control("video?space=100000&limit=100000");
    Control("logout?user=ann");
    TakeReceived();
    EXPECT_FALSE(View(pane)->UploadVideo(video, album, jpg.c_str(), flv.c_str()));
    EXPECT_EQ(boxes, std::vector<std::string>{"IDS_SESSION_ENDED"});
    EXPECT_EQ(TakeReceived().size(), 1u);
    EXPECT_FALSE(m_session->IsLoggedIn());
    SetLangTextSource(nullptr);
}

TEST_F(PhotoWebTest, TheOnlineOptionsAreGreyedByWhereThePhotoCameFrom)
{
    OpenableAlbum("W", 1);
    CTabView1* pane = OpenTab("W");
    ASSERT_NE(pane, nullptr);
    Select(pane, 0);
    const struct {
        const char* source;
        std::vector<int> greyed;
    } cases[] = {
        {"O", {}}, {"L", {}}, {"F", {0, 1, 2}}, {"f", {0, 1, 2}}, {"A", {0}}, {"C", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        g_pAlbumDB->ExecSQL(SqlText("Update Photo Set SType='%q'", c.source));
        ::SendMessageA(::GetDlgItem(View(pane)->GetSafeHwnd(), IDC_PHOTO_ONLINE), BM_CLICK, 0, 0);
        EXPECT_EQ(m_host.greyed, c.greyed);
    }
    // The chosen item's page opens, with the photo's type for the service.
    m_host.menuAnswer = ID_ONLINE_BROWSE;
    ::SendMessageA(::GetDlgItem(View(pane)->GetSafeHwnd(), IDC_PHOTO_ONLINE), BM_CLICK, 0, 0);
    ASSERT_EQ(m_host.opened.size(), 1u);
    EXPECT_NE(m_host.opened[0].find("/webview.aspx?uid=0&type=C&token="), std::string::npos) << m_host.opened[0];
}

TEST_F(PhotoWebTest, EachPageCommandOpensItsAddressForTheSelectedItem)
{
    const int32_t album = OpenableAlbum("W", 1);
    const int32_t photo = g_pAlbumDB->GetAlbumPhotoUIDs(album, "W")[0];
    g_pAlbumDB->ExecSQL(SqlText("Update Photo Set SType='O', VLUID=77 Where UID=%d", photo));
    CTabView1* pane = OpenTab("W");
    ASSERT_NE(pane, nullptr);
    Select(pane, 0);
    const std::string token = std::string(m_session->GetToken());
    ASSERT_FALSE(token.empty());
    const struct {
        UINT command;
        const char* page;
    } cases[] = {
        {ID_PHOTO_ORDERPRINT, "/print.aspx"}, {ID_ONLINE_PRINT, "/print.aspx"},     {ID_PHOTO_ORDERGIFT, "/gift.aspx"},
        {ID_ONLINE_GIFT, "/gift.aspx"},       {ID_PHOTO_SENDECARD, "/ecard.aspx"}, {ID_ONLINE_ECARD, "/ecard.aspx"},
        {ID_PHOTO_BROWSEONLINE, "/webview.aspx"}, {ID_ONLINE_BROWSE, "/webview.aspx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        m_host.opened.clear();
        Command(pane, c.command);
        EXPECT_EQ(m_host.opened, std::vector<std::string>{ServiceUrl(c.page) + "?uid=77&type=O&token=" + token});
    }

    // A photo never sent goes with uid 0 and the tab's letter; without a
    // login the token is empty and the page still opens.
    OpenableAlbum("L", 1);
    pane = OpenTab("L");
    ASSERT_NE(pane, nullptr);
    Select(pane, 0);
    m_session.reset(new CWebSession);
    m_session->WaitForLinksThread();
    m_host.session = m_session.get();
    m_host.opened.clear();
    Command(pane, ID_PHOTO_ORDERPRINT);
    EXPECT_EQ(m_host.opened, std::vector<std::string>{ServiceUrl("/print.aspx") + "?uid=0&type=L&token="});

    // The video page.
    ASSERT_TRUE(m_session->Login("ann", "pw", true));
    int32_t videoAlbum = 0;
    const int32_t video = OpenableVideo(&videoAlbum);
    g_pAlbumDB->ExecSQL(SqlText("Update Video Set VLUID=91 Where UID=%d", video));
    pane = OpenTab("V");
    ASSERT_NE(pane, nullptr);
    Select(pane, 0);
    m_host.opened.clear();
    Command(pane, ID_VIDEO_BROWSEONLINE);
    EXPECT_EQ(m_host.opened, std::vector<std::string>{ServiceUrl("/videowebview.aspx") + "?token=" +
                                                      std::string(m_session->GetToken()) + "&vluid=91"});
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
