// Album uploads, the tool strip's synchronisation and the deletes and
// renames of web albums, on the program's real tab panes under Wine
// against the loopback service: what reaches the service, what the library
// holds afterwards, and that faults and stops leave both consistent.
#include "tests/web/WebTestSupport.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include <functional>
#include <memory>
#include <mutex>
#include <algorithm>
#include <random>
#include <set>

#include "app/MainFrameRows.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumRecord.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "library/StoreTransferMark.h"
#include "bench/fill/LibraryFill.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/LefTopTreeView.h"
#include "browser/ProgressDlg.h"
#include "browser/RightTopFormView.h"
#include "browser/RightTopSortListView.h"
#include "framework/Afx.h"
#include "resources/resource.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestRows.h"
#include "tests/support/TestWindows.h"
#include "ui/TabView1.h"
#include "web/HttpClient.h"
#include "web/WebAlbumService.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

// Handles this thread's messages until done() or the deadline.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000)
{
    return PumpMessagesUntil(done, timeoutMs);
}

// The English language file's texts of the tool strip, the progress and
// the messages; other keys stand for themselves.
CString EnglishText(const char* key)
{
    static const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"BMP_ALBUM_USEFULL", "albumuseful.bmp"},
        {"BMP_DOWNLOAD_ALBUM", "downloadalbum.bmp"},
        {"BMP_SHARE_ALBUM", "sharealbum.bmp"},
        {"BMP_SLIDESHOW_ALBUM", "slideshowalbum.bmp"},
        {"BMP_WALLPAPERSAVER_ALBUM", "wallpapersaveralbum.bmp"},
        {"IDS_ADDONLINE_ALBUM", "Uploading photo(%d/%d): %s"},
        {"PROGRESS_UPLOAD_TITLE", "Uploading to your web album"},
        {"PROGRESS_DOWNLOAD_TITLE", "Downloading from your web album"},
        {"PROGRESS_PHOTO", "Downloading pic (%d/%d): %s"},
        {"IDS_SYNCH_CONFLICT", "There is another module processing pic download, please try again later."},
        {"IDS_SYNCH_DOWNLOADING", "There is another module processing pic upload, please try again later."},
        {"IDS_SYNCH_CONNECTIONFAILED", "Sorry, failure to connect to server, please try again later!"},
    };
    for (const auto& text : texts)
        if (std::strcmp(text.key, key) == 0)
            return text.text;
    return key;
}

// What the upload's progress window shows in its status line.
std::string StatusText()
{
    if (!g_pUploadProgress || !g_pUploadProgress->m_status.GetSafeHwnd())
        return std::string();
    char text[512] = {0};
    ::GetWindowTextA(g_pUploadProgress->m_status.m_hWnd, text, sizeof(text));
    return text;
}

// The program's host as the main frame installs it, over a real session:
// the tab panes of the test's own rows instead of the main window's.
class ServiceHost : public CBrowserHost {
public:
    CTabView1* GetCurrentTabPane() override { return showTab ? showTab(-1) : nullptr; }
    bool Confirm(const char*, bool* noMore) override
    {
        if (noMore)
            *noMore = false;
        return true;
    }
    bool DeleteOnService(const char* entity, int32_t serviceId) override
    {
        std::unique_ptr<CHttpClient> request(session->OpenRequest());
        if (!request) {
            AfxMessageBox(LangString("IDS_SYNCH_CONNECTIONFAILED"));
            return false;
        }
        const int result = session->SynchDelete(serviceId, entity, request.get());
        request->Close();
        return result > 0;
    }
    CAlbumService* OpenAlbumService() override
    {
        std::unique_ptr<CWebAlbumService> service(new CWebAlbumService(*session));
        return service->IsOpen() ? service.release() : nullptr;
    }
    int GetSynchKind() override { return kind; }
    void SetSynchKind(int value) override { kind = value; }
    void SetSynchRunning(CWnd* window) override { progress = window; }
    bool IsWebSynchRunning() override { return session->IsSynchRunning(); }
    bool StartWebSynch(const char* type, HWND receiver, HWND label1, HWND label2, HWND label3) override
    {
        session->SetSynchProgress(receiver, label1, label2, label3, "");
        XmlElementPtr answer = session->StartSynch(type);
        return answer && GetXMLAttribute(answer.Get(), "Status") == "S";
    }
    void StopWebSynch() override { session->StopSynch(); }
    CString GetTransferText() override { return GetProgressText(); }
    void SetTransferWindow(HWND window) override { g_hProgressWnd = window; }
    void ShowTab(int tab) override
    {
        if (showTab)
            showTab(tab);
    }
    bool IsLoggedIn() override { return session->IsLoggedIn(); }

    CWebSession* session = nullptr;
    std::function<CTabView1*(int)> showTab;
    int kind = 0;
    CWnd* progress = nullptr;
};

class AlbumUploadTest : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The worker's message boxes come from its own thread.
        AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            std::lock_guard<std::mutex> guard(boxLock);
            boxes.push_back(text);
            return IDOK;
        });
        SetLangTextSource(&EnglishText);
        Control("user?name=ann&pwd=pw");
        session.reset(new CWebSession);
        session->WaitForLinksThread();
        ASSERT_TRUE(session->Login("ann", "pw", true))
            << "service port " << ServicePort() << ", message: " << (Boxes().empty() ? "none" : Boxes().back());
        TakeReceived();

        host.session = session.get();
        host.showTab = [this](int row) { return row < 0 ? Pane(rows.Current()) : OpenTab(row); };
        SetBrowserHost(&host);
        ASSERT_TRUE(rows.Create("upload"));
        frame = rows.Frame();
    }
    void TearDown() override
    {
        rows.Destroy();
        frame = nullptr;
        SetBrowserHost(nullptr);
        session.reset();
        SetLangTextSource(nullptr);
        WebTest::TearDown();
    }

    CTabView1* Pane(int row) { return rows.TabPane(row); }
    CTabView1* OpenTab(int row)
    {
        CTabView1* pane = rows.OpenTab(row);
        if (pane) {
            if (CRightTopFormView* strip = Strip(pane)) {
                if (pane->m_strType == "O" || pane->m_strType == "F")
                    strip->ShowAllButtons();
                else
                    strip->HideOnlineButtons();
            }
        }
        return pane;
    }
    static CRightTopSortListView* Albums(CTabView1* pane)
    {
        return DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList());
    }
    static CRightTopFormView* Strip(CTabView1* pane)
    {
        return DYNAMIC_DOWNCAST(CRightTopFormView, pane->GetToolStrip());
    }
    // Selects the album's row as a click would leave it.
    static void SelectRow(CTabView1* pane, int32_t album)
    {
        CRightTopSortListView* list = Albums(pane);
        CListCtrl& control = list->GetListCtrl();
        for (int row = 0; row < control.GetItemCount(); ++row) {
            if (list->GetItemKey(row) != album)
                continue;
            LVITEMA item = {};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(control.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            return;
        }
        ADD_FAILURE() << "no row of album " << album;
    }

    // A local category "Trips" with the album "Rome" of `photos` pictures.
    int32_t LocalAlbum(int photos)
    {
        return library->Album("L", library->Category("L", "Trips"), "Rome", photos, "Forum");
    }

    // Presses the album menu's "Add web album" for the album on tab L and
    // waits for the upload's end.
    bool UploadFromStrip(int32_t album)
    {
        CTabView1* local = OpenTab(2);
        SelectRow(local, album);
        uploadList = Albums(local);
        Strip(local)->SendMessage(WM_COMMAND, ID_EDITALBUM_ADDWEB, 0);
        return PumpUntil([this] { return !uploadList->IsUploadRunning() && host.kind == 0; });
    }

    std::vector<XmlElementPtr> ServiceItems(const char* tag)
    {
        XmlElementPtr state = ServiceState();
        std::vector<XmlElementPtr> items;
        for (const XmlElementPtr& user : FindAll(state.Get(), "User"))
            for (const XmlElementPtr& item : FindAll(user.Get(), tag))
                items.push_back(item);
        return items;
    }

    // Every web photo row has its service id, its picture and thumbnail,
    // and each web album's count is its rows'.
    void ExpectConsistentWebAlbums()
    {
        EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O' and (VLUID is null or VLUID<=0)"));
        EXPECT_EQ(0, Count("Select count(*) From AlbumG A Where Type='O' and Photos != "
                           "(Select count(*) From Photo P Where P.PUID=A.UID and P.Type='O')"));
        CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery("Select UID, PUID, IsJPG From Photo Where Type='O'");
        for (; !rows.AtEnd(); rows.MoveNext()) {
            const int32_t photo = rows.GetIntColumn(0), album = rows.GetIntColumn(1);
            EXPECT_TRUE(IsExistingFile(StorePhotoFile(g_pAlbumDB->GetDataFolder(), "O", album, photo, true)))
                << "picture of photo " << photo;
            EXPECT_TRUE(IsExistingFile(StorePhotoThumb(g_pAlbumDB->GetDataFolder(), "O", album, photo)))
                << "thumbnail of photo " << photo;
        }
    }

    std::vector<std::string> Boxes()
    {
        std::lock_guard<std::mutex> guard(boxLock);
        return boxes;
    }

    std::unique_ptr<CWebSession> session;
    ServiceHost host;
    CTestRows rows;
    CFrameWnd* frame = nullptr;
    CRightTopSortListView* uploadList = nullptr;
    std::mutex boxLock;
};

TEST_F(AlbumUploadTest, UploadFromTheToolStripPutsTheTreeOnTheServiceAndWritesItsIdsBack)
{
    const int32_t album = LocalAlbum(3);
    // Each photo takes a moment, so the progress can be seen and read.
    Control("fault?path=/synch.aspx&kind=delay&ms=400&count=-1&skip=2");
    CTabView1* local = OpenTab(2);
    SelectRow(local, album);
    uploadList = Albums(local);
    Strip(local)->SendMessage(WM_COMMAND, ID_EDITALBUM_ADDWEB, 0);
    // The web tab shows, with the progress laid over it.
    EXPECT_EQ(3, rows.Current());
    // The status line names the photo on its way: "... (0/3): Forum 1".
    CString expected;
    expected.Format(LangString("IDS_ADDONLINE_ALBUM"), 0, 3, "Forum 1");
    ASSERT_TRUE(PumpUntil([&expected] { return StatusText().find(std::string(expected)) == 0; }))
        << StatusText();
    EXPECT_TRUE(g_pUploadProgress->IsWindowVisible());
    EXPECT_EQ(host.progress, g_pUploadProgress);
    EXPECT_EQ(1, host.kind);
    PumpUntil([] { return false; }, 300);
    SaveWindowShot(frame->m_hWnd, "album-upload-frame");
    SaveWindowShot(g_pUploadProgress->m_hWnd, "album-upload-progress");
    // A second upload while one runs does nothing, and says so.
    EXPECT_FALSE(uploadList->StartAlbumUpload());
    ASSERT_TRUE(PumpUntil([this] { return !uploadList->IsUploadRunning() && host.kind == 0; }));
    Control("clearfaults");
    EXPECT_EQ(nullptr, g_pUploadProgress);
    EXPECT_EQ(nullptr, host.progress);
    {
        auto shown = Boxes();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(std::string(LangString("IDS_SYNCH_DOWNLOADING")), shown[0]);
    }

    // On the service: the category, the album in it, three photos in it.
    auto categories = ServiceItems("C");
    auto albums = ServiceItems("A");
    auto photos = ServiceItems("P");
    ASSERT_EQ(1u, categories.size());
    ASSERT_EQ(1u, albums.size());
    ASSERT_EQ(3u, photos.size());
    EXPECT_EQ("Trips", Attr(categories[0].Get(), "Name"));
    EXPECT_EQ("Rome", Attr(albums[0].Get(), "Name"));
    EXPECT_EQ(Attr(categories[0].Get(), "UID"), Attr(albums[0].Get(), "CUID"));
    for (const XmlElementPtr& photo : photos) {
        EXPECT_EQ(Attr(albums[0].Get(), "UID"), Attr(photo.Get(), "AUID"));
        EXPECT_GT(std::stoi(Attr(photo.Get(), "FileLength")), 100);
    }

    // In the library: the same tree with the service's ids.
    const int32_t webCategory = g_pAlbumDB->QueryInt(
        "Select UID From Category Where Type='O' and Name='Trips' and PUID=(Select UID From Branch Where Type='O' "
        "and FID=0)");
    ASSERT_GT(webCategory, 0);
    EXPECT_EQ(std::stoi(Attr(categories[0].Get(), "UID")), g_pAlbumDB->GetVLUID(webCategory, "Category"));
    const int32_t webAlbum =
        g_pAlbumDB->QueryInt(SqlText("Select UID From AlbumG Where Type='O' and Name='Rome' and PUID=%d", webCategory));
    ASSERT_GT(webAlbum, 0);
    EXPECT_EQ(std::stoi(Attr(albums[0].Get(), "UID")), g_pAlbumDB->GetVLUID(webAlbum, "AlbumG"));
    EXPECT_EQ(webAlbum, uploadList->GetUploadedAlbum());
    EXPECT_EQ(webCategory, uploadList->GetUploadedCategory());
    EXPECT_EQ(3, g_pAlbumDB->GetAlbumPhotoCount(webAlbum, "O"));
    std::set<int> serviceIds;
    for (const XmlElementPtr& photo : photos)
        serviceIds.insert(std::stoi(Attr(photo.Get(), "UID")));
    std::set<int> localIds;
    for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery(
             SqlText("Select VLUID, SUID, SType, OrderNum, LastUpdate From Photo Where PUID=%d and Type='O' "
                     "Order By OrderNum",
                     webAlbum));
         !rows.AtEnd(); rows.MoveNext()) {
        localIds.insert(rows.GetIntColumn(0));
        EXPECT_EQ("L", std::string(rows.GetTextColumn(2)));
        EXPECT_FALSE(CString(rows.GetTextColumn(4)).IsEmpty());
    }
    EXPECT_EQ(serviceIds, localIds);
    // The first photo is the web album's cover.
    EXPECT_GT(g_pAlbumDB->GetAlbumDUID(webAlbum, false), 0);
    ExpectConsistentWebAlbums();
    // The web tab's list now shows the uploaded album.
    EXPECT_EQ(webAlbum, g_pAlbumDB->GetDUID(webCategory, "Category"));

    // Uploading again sends no photo and keeps the count and the web
    // album's Last update, which its row in the list shows.
    const std::string lastUpdate(
        g_pAlbumDB->QueryString(SqlText("Select LastUpdate From AlbumG Where UID=%d", webAlbum)));
    EXPECT_EQ(Attr(albums[0].Get(), "UD"), lastUpdate);
    TakeReceived();
    ASSERT_TRUE(UploadFromStrip(album));
    for (const XmlElementPtr& request : TakeReceived())
        EXPECT_NE("P", Attr(Find(request.Get(), "Xml/Synch/Action").Get(), "Entity"));
    EXPECT_EQ(3u, ServiceItems("P").size());
    EXPECT_EQ(3, g_pAlbumDB->GetAlbumPhotoCount(webAlbum, "O"));
    EXPECT_EQ(lastUpdate,
              std::string(g_pAlbumDB->QueryString(SqlText("Select LastUpdate From AlbumG Where UID=%d", webAlbum))));
    ExpectConsistentWebAlbums();
}

TEST_F(AlbumUploadTest, AFaultInTheMiddleLeavesTheLibraryConsistentAndReports)
{
    struct Case {
        const char* fault;
        int skip;             // requests that pass first: category, album, photos
        int photosFiled;      // web photos in the library afterwards
        const char* message;  // what the user is told last (a language key, or the service's text)
    };
    const Case cases[] = {
        {"kind=refuse&error=Quota", 4, 2, "Quota"},
        {"kind=close", 4, 2, "IDS_SYNCH_CONNECTIONFAILED"},
        // An accepted category add without a usable id files nothing.
        {"kind=attrs&error=UID:x1", 0, 0, "IDS_SYNCH_INCONSISTENT"},
    };
    const int32_t album = LocalAlbum(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(Control("reset"));
        Control("user?name=ann&pwd=pw");
        ASSERT_TRUE(session->Login("ann", "pw", true));
        g_pAlbumDB->ExecSQL("Delete From Photo Where Type='O'");
        g_pAlbumDB->ExecSQL("Delete From AlbumG Where Type='O'");
        g_pAlbumDB->ExecSQL("Delete From Category Where Type='O' and PUID=(Select UID From Branch Where "
                            "Type='O' and FID=0)");
        {
            std::lock_guard<std::mutex> guard(boxLock);
            boxes.clear();
        }
        Control(std::string("fault?path=/synch.aspx&") + c.fault + "&skip=" + std::to_string(c.skip));
        ASSERT_TRUE(UploadFromStrip(album));
        Control("clearfaults");
        EXPECT_EQ(c.photosFiled, Count("Select count(*) From Photo Where Type='O'"));
        if (c.photosFiled == 0) {
            EXPECT_EQ(0, Count("Select count(*) From Category Where Type='O' and VLUID>0"));
        }
        ExpectConsistentWebAlbums();
        auto shown = Boxes();
        ASSERT_FALSE(shown.empty());
        const CString expected = std::strncmp(c.message, "IDS_", 4) == 0 ? LangString(c.message) : CString(c.message);
        EXPECT_EQ(std::string(expected), shown.back());

        // The next upload sends only what is missing.
        ASSERT_TRUE(UploadFromStrip(album));
        EXPECT_EQ(4, Count("Select count(*) From Photo Where Type='O'"));
        EXPECT_EQ(4, Count("Select Photos From AlbumG Where Type='O'"));
        EXPECT_EQ(4u, ServiceItems("P").size());
        ExpectConsistentWebAlbums();
    }
}

TEST_F(AlbumUploadTest, ClosingTheAlbumListDuringAnUploadStopsItWithoutHanging)
{
    const int32_t album = LocalAlbum(6);
    Control("fault?path=/synch.aspx&kind=delay&ms=500&count=-1&skip=2");
    CTabView1* local = OpenTab(2);
    SelectRow(local, album);
    uploadList = Albums(local);
    Strip(local)->SendMessage(WM_COMMAND, ID_EDITALBUM_ADDWEB, 0);
    ASSERT_TRUE(PumpUntil([this] { return Count("Select count(*) From Photo Where Type='O'") >= 1; }));
    // The worker is inside a photo's request and reports to the list's
    // thread while the list waits for it.
    const DWORD start = GetTickCount();
    frame->DestroyWindow();
    frame = nullptr;
    EXPECT_LT(GetTickCount() - start, 8000u);
    Control("clearfaults");
    EXPECT_LT(Count("Select count(*) From Photo Where Type='O'"), 6);
    EXPECT_EQ(0, host.kind);
    EXPECT_EQ(nullptr, g_pUploadProgress);
    ExpectConsistentWebAlbums();
}

TEST_F(AlbumUploadTest, TheSynchroniseButtonStartsTheDownloadAndAStopLeavesTheLibraryConsistent)
{
    // The service holds a category with an album of three photos.
    auto put = [](const std::string& query) { return Attr(Control("put?user=ann&" + query).Get(), "UID"); };
    const std::string category = put("kind=C&name=Sea");
    const std::string album = put("kind=A&name=Waves&parent=" + category);
    for (int i = 0; i < 3; ++i) {
        const std::string picture = folder + "\\seed.jpg";
        ASSERT_TRUE(WriteJpeg(picture, 80, 60));
        RawReply reply = ServiceRequest("POST", "/_control/put?user=ann&kind=P&name=Wave" + std::to_string(i) +
                                                    "&parent=" + album,
                                        ReadFileBytes(picture));
        ASSERT_EQ(200, reply.status);
    }
    CTabView1* web = OpenTab(3);
    CRightTopFormView* strip = Strip(web);
    HWND button = ::GetDlgItem(strip->m_hWnd, IDC_TOOLSTRIP_SYNCH);
    ASSERT_TRUE(button && ::IsWindowVisible(button));
    SaveWindowShot(strip->m_hWnd, "album-tool-strip");

    // Pictures travel slowly: the stop comes while they do.
    Control("fault?path=*&kind=delay&ms=600&count=-1&skip=1");
    ::SendMessageA(strip->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TOOLSTRIP_SYNCH, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    EXPECT_TRUE(session->IsSynchRunning());
    EXPECT_EQ(2, host.kind);
    ASSERT_NE(nullptr, g_pSyncProgress);
    EXPECT_TRUE(g_pSyncProgress->IsWindowVisible());
    // A second press while it runs is refused and says so.
    ::SendMessageA(strip->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TOOLSTRIP_SYNCH, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    {
        auto shown = Boxes();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(std::string(LangString("IDS_SYNCH_CONFLICT")), shown[0]);
    }
    ASSERT_TRUE(PumpUntil([this] { return Count("Select count(*) From Category Where Type='O' and VLUID>0") > 0; }));
    // The status line names the picture in hand ahead of its transfer.
    std::string status;
    EXPECT_TRUE(PumpUntil(
        [&] {
            status = g_pSyncProgress ? std::string(g_pSyncProgress->m_status.GetText()) : std::string();
            return status.find("Downloading pic (") == 0 && status.find(": Wave") != std::string::npos &&
                   status.find('%') != std::string::npos;
        },
        8000))
        << status;
    PumpUntil([] { return false; }, 200);
    SaveWindowShot(g_pSyncProgress->m_hWnd, "album-sync-progress");
    const DWORD stopAt = GetTickCount();
    session->StopSynch();
    ASSERT_TRUE(PumpUntil([this] { return !session->IsSynchRunning() && host.kind == 0; }, 15000));
    EXPECT_LT(GetTickCount() - stopAt, 8000u);
    Control("clearfaults");
    EXPECT_EQ(nullptr, g_pSyncProgress);
    EXPECT_EQ(nullptr, host.progress);
    EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O' and (Synching='' or Synching is null)"));
    EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O' and Synching='Y'"));

    // Pressed again, the download completes and the tree shows it.
    ::SendMessageA(strip->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TOOLSTRIP_SYNCH, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    ASSERT_TRUE(PumpUntil([this] { return !session->IsSynchRunning() && host.kind == 0; }));
    EXPECT_EQ(3, Count("Select count(*) From Photo Where Type='O'"));
    ExpectConsistentWebAlbums();
    HWND tree = web->GetTreeView()->m_hWnd;
    EXPECT_GT(::SendMessageA(tree, TVM_GETCOUNT, 0, 0), 1);

    // While an album upload runs, the button refuses.
    host.kind = 1;
    ::SendMessageA(strip->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TOOLSTRIP_SYNCH, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    EXPECT_FALSE(session->IsSynchRunning());
    EXPECT_EQ(std::string(LangString("IDS_SYNCH_DOWNLOADING")), Boxes().back());
    host.kind = 0;
}

TEST_F(AlbumUploadTest, RenameAndDeleteOfAWebAlbumReachTheServiceFirst)
{
    ASSERT_TRUE(UploadFromStrip(LocalAlbum(1)));
    const int32_t webAlbum = g_pAlbumDB->QueryInt("Select UID From AlbumG Where Type='O'");
    const int32_t serviceId = g_pAlbumDB->GetVLUID(webAlbum, "AlbumG");
    ASSERT_GT(serviceId, 0);
    const int photos = Count("Select count(*) From Photo Where Type='O'");
    ASSERT_EQ(1, photos);

    // A rename goes to the service as an update of the same album.
    {
        CWebAlbumService service(*session);
        ASSERT_TRUE(service.IsOpen());
        CAlbumRecord record("O");
        record.m_pService = &service;
        record.m_nUID = webAlbum;
        record.m_nPUID = g_pAlbumDB->GetParentUID(webAlbum, "AlbumG");
        record.m_strName = "Roma";
        record.LoadVLUIDs();
        ASSERT_TRUE(record.SynchToService());
        EXPECT_EQ(serviceId, record.m_nVLUID);
        EXPECT_EQ("Roma", Attr(ServiceItems("A")[0].Get(), "Name"));

        // Refused: the record keeps its id and stamp, the service its name.
        const CString stamp = record.m_strLastUpdate;
        Control("fault?path=/synch.aspx&kind=refuse&error=Locked");
        record.m_strName = "Rome again";
        EXPECT_FALSE(record.SynchToService());
        EXPECT_EQ(serviceId, record.m_nVLUID);
        EXPECT_EQ(stamp, record.m_strLastUpdate);
        EXPECT_EQ("Roma", Attr(ServiceItems("A")[0].Get(), "Name"));
        EXPECT_EQ("Locked", Boxes().back());
    }

    // A delete the service refuses leaves the album, its photos and files.
    CTabView1* web = OpenTab(3);
    CRightTopSortListView* list = Albums(web);
    struct Case {
        const char* fault;
        const char* message;
    };
    const Case refusals[] = {{"refuse", nullptr}, {"close", "IDS_SYNCH_CONNECTIONFAILED"}};
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.fault);
        Control(std::string("fault?path=/synch.aspx&kind=") + c.fault + "&error=Locked");
        EXPECT_FALSE(list->DeleteAlbum("O", webAlbum, false, true));
        Control("clearfaults");
        EXPECT_EQ(1, Count(SqlText("Select count(*) From AlbumG Where UID=%d", webAlbum)));
        EXPECT_EQ(photos, Count("Select count(*) From Photo Where Type='O'"));
        EXPECT_EQ(1u, ServiceItems("A").size());
        ExpectConsistentWebAlbums();
        EXPECT_EQ(c.message ? std::string(LangString(c.message)) : std::string("Locked"), Boxes().back());
    }
    // Accepted: gone on the service, then locally.
    TakeReceived();
    EXPECT_TRUE(list->DeleteAlbum("O", webAlbum, false, true));
    auto received = TakeReceived();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("D", Attr(Find(received[0].Get(), "Xml/Synch/Action").Get(), "Name"));
    EXPECT_EQ(std::to_string(serviceId), Attr(Find(received[0].Get(), "Xml/Synch/Action").Get(), "UID"));
    EXPECT_EQ(0u, ServiceItems("A").size());
    EXPECT_EQ(0, Count(SqlText("Select count(*) From AlbumG Where UID=%d", webAlbum)));
    EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O'"));
}

// A web category's delete from the tree: the albums go on the service and
// here one by one, the category last. Whichever delete the service
// refuses, the library and the service hold the same albums and category
// afterwards, and the album list shows the library's.
TEST_F(AlbumUploadTest, DeleteOfAWebCategoryLeavesTheLibraryAndTheServiceAgreeingWhicheverCallFails)
{
    const int32_t rome = LocalAlbum(1);
    const int32_t trips = CAlbumDB::GetAlbumParent("L", rome);
    const int32_t naples = library->Album("L", trips, "Naples", 1, "Bay");
    const int32_t venice = library->Album("L", trips, "Venice", 1, "Canal");
    for (int32_t album : {rome, naples, venice}) {
        // Only this album's row is selected, as a click leaves it.
        LVITEMA none = {};
        none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(Albums(OpenTab(2))->GetListCtrl().m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(&none));
        ASSERT_TRUE(UploadFromStrip(album));
    }
    // The albums' one web category (beside the year categories of the
    // time-ordered branch, which the service does not know).
    const int32_t branch = g_pAlbumDB->GetBranchUID(0, "O");
    ASSERT_EQ(1, Count(SqlText("Select count(*) From Category Where Type='O' and PUID=%d", branch)));
    const int32_t category = g_pAlbumDB->QueryInt(SqlText("Select UID From Category Where PUID=%d", branch));
    ASSERT_EQ(3, Count(SqlText("Select count(*) From AlbumG Where Type='O' and PUID=%d", category)));

    // The service ids each side holds, of categories and of albums.
    auto libraryIds = [&](const char* table) {
        std::set<std::string> ids;
        for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery(SqlText("Select VLUID From %s Where Type='O' and VLUID>0", table));
             !rows.AtEnd(); rows.MoveNext())
            ids.insert(rows.GetTextColumn(0, ""));
        return ids;
    };
    auto serviceIds = [&](const char* tag) {
        std::set<std::string> ids;
        for (const XmlElementPtr& item : ServiceItems(tag))
            ids.insert(Attr(item.Get(), "UID"));
        return ids;
    };
    auto expectAgreement = [&](size_t categories, size_t albums) {
        EXPECT_EQ(libraryIds("Category"), serviceIds("C"));
        EXPECT_EQ(libraryIds("AlbumG"), serviceIds("A"));
        EXPECT_EQ(categories, serviceIds("C").size());
        EXPECT_EQ(albums, serviceIds("A").size());
        ExpectConsistentWebAlbums();
    };
    CTabView1* web = OpenTab(3);
    CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, web->GetTreeView());
    ASSERT_NE(tree, nullptr);
    CRightTopSortListView* list = Albums(web);
    // The album list shows the category, as it does once the person chose it.
    auto showCategory = [&] {
        HTREEITEM item = tree->FindChildByData(tree->GetTreeCtrl().GetRootItem(), category);
        tree->GetTreeCtrl().SelectItem(item);
        tree->SelectNode(item, TRUE);
        return item;
    };
    auto listedAlbums = [&] {
        std::set<int32_t> keys;
        for (int row = 0; row < list->GetListCtrl().GetItemCount(); ++row)
            keys.insert(list->GetItemKey(row));
        return keys;
    };
    auto libraryAlbums = [&] {
        std::set<int32_t> uids;
        for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery(
                 SqlText("Select UID From AlbumG Where Type='O' and PUID=%d", category));
             !rows.AtEnd(); rows.MoveNext())
            uids.insert(rows.GetIntColumn(0));
        return uids;
    };

    // Refused at the first album (the last listed goes first), at the
    // next one, and at the category once its last album went.
    struct Case {
        const char* what;
        int skip;  // deletes the service takes before it refuses
        size_t albumsLeft;
    };
    const Case refusals[] = {{"first album", 0, 3}, {"second album", 1, 2}, {"category", 2, 0}};
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        showCategory();
        ASSERT_EQ(libraryAlbums(), listedAlbums());
        Control("fault?path=/synch.aspx&kind=refuse&error=Locked&skip=" + std::to_string(c.skip));
        const size_t boxesBefore = Boxes().size();
        HTREEITEM item = tree->FindChildByData(tree->GetTreeCtrl().GetRootItem(), category);
        ASSERT_NE(item, nullptr);
        tree->DeleteCategory(item);
        Control("clearfaults");
        EXPECT_TRUE(CAlbumDB::CategoryExists(category));
        EXPECT_EQ(c.albumsLeft, libraryAlbums().size());
        expectAgreement(1, c.albumsLeft);
        ASSERT_EQ(boxesBefore + 1, Boxes().size()) << "the refusal is reported";
        EXPECT_EQ("Locked", Boxes().back());
        EXPECT_EQ(libraryAlbums(), listedAlbums()) << "the list shows no album that is gone";
    }

    // Accepted: the category is gone on both sides, and from the tree.
    HTREEITEM item = showCategory();
    ASSERT_NE(item, nullptr);
    tree->DeleteCategory(item);
    EXPECT_FALSE(CAlbumDB::CategoryExists(category));
    expectAgreement(0, 0);
    EXPECT_EQ(nullptr, tree->FindChildByData(tree->GetTreeCtrl().GetRootItem(), category));
}

// The child of the kill test below: uploads the parent's album "Rome".
TEST_F(AlbumUploadTest, KillChildUploads)
{
    if (!killChild)
        GTEST_SKIP() << "run by the kill test only";
    const int32_t album = Count("Select UID From AlbumG Where Type='L' and Name='Rome'");
    ASSERT_GT(album, 0);
    CTabView1* local = OpenTab(2);
    SelectRow(local, album);
    uploadList = Albums(local);
    SignalKillParent("VellumarUploadKillTestReady");
    Strip(local)->SendMessage(WM_COMMAND, ID_EDITALBUM_ADDWEB, 0);
    PumpUntil([this] { return !uploadList->IsUploadRunning() && host.kind == 0; }, 120000);
}

// The child of the test below: uploads "Rome" and dies at the program's
// first message, which comes when the first photo's copy cannot be filed:
// after the service took the photo, before the library has its copy.
TEST_F(AlbumUploadTest, KillChildDiesBeforeTheFirstCopyIsFiled)
{
    if (!killChild)
        GTEST_SKIP() << "run by the kill test only";
    const int32_t album = Count("Select UID From AlbumG Where Type='L' and Name='Rome'");
    ASSERT_GT(album, 0);
    AfxSetMessageBoxHandler([](HWND, const char*, const char*, UINT) {
        ::TerminateProcess(::GetCurrentProcess(), 9);
        return IDOK;
    });
    CTabView1* local = OpenTab(2);
    SelectRow(local, album);
    uploadList = Albums(local);
    SignalKillParent("VellumarUploadFilingKillReady");
    Strip(local)->SendMessage(WM_COMMAND, ID_EDITALBUM_ADDWEB, 0);
    PumpUntil([this] { return !uploadList->IsUploadRunning() && host.kind == 0; }, 120000);
}

// An upload killed after the service took a photo but before its copy was
// filed: the next start files the copy under the id the service gave, and
// the next upload sends only the photos the service does not have.
TEST_F(AlbumUploadTest, KilledAfterTheServiceTookAPhotoTheNextUploadDoesNotSendItAgain)
{
    const int kPhotos = 3;
    const int32_t album = LocalAlbum(kPhotos);
    ASSERT_GT(album, 0);
    // A plain file where the web albums' store folder goes: the first
    // copy's files cannot be written, and the program says so.
    const CString webStore = StoreTypeFolder(folder.c_str(), "O");
    ASSERT_FALSE(IsExistingFolder(webStore));
    WriteFileBytes(std::string(webStore), "in the way");
    library->Close();
    bool killed = false;
    ASSERT_TRUE(RunAndKillChild("AlbumUploadTest.KillChildDiesBeforeTheFirstCopyIsFiled", folder,
                                "VellumarUploadFilingKillReady", 120000, 180000, &killed));
    library->Reopen();
    ASSERT_EQ(1u, ServiceItems("P").size()) << "the child died before the service took a photo";
    ASSERT_EQ(0, Count("Select count(*) From Photo Where Type='O'"));
    ::DeleteFileA(webStore);
    ::DeleteFileA(webStore + ".bk");

    // The program's start, then the upload once more.
    EXPECT_TRUE(RecoverInterruptedTransfers(*g_pAlbumDB));
    ASSERT_TRUE(UploadFromStrip(album));
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    std::set<int> onService;
    for (const XmlElementPtr& photo : ServiceItems("P"))
        onService.insert(std::atoi(Attr(photo.Get(), "UID").c_str()));
    EXPECT_EQ(static_cast<size_t>(kPhotos), onService.size());
    EXPECT_EQ(kPhotos, Count("Select count(*) From Photo Where Type='O'"));
    EXPECT_EQ(kPhotos, Count("Select count(distinct SUID) From Photo Where Type='O'"));
    for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery("Select VLUID From Photo Where Type='O'"); !rows.AtEnd();
         rows.MoveNext())
        EXPECT_TRUE(onService.count(rows.GetIntColumn(0))) << rows.GetIntColumn(0);
    ExpectConsistentWebAlbums();
    ExpectLibraryConsistent(*g_pAlbumDB);
}

// An upload of 200 photos killed at random moments, twenty times: the
// library the program opens next keeps every rule (the web album's rows,
// files, count and cover; no file without its row) and the next upload
// completes, every local photo then having its copy.
TEST_F(AlbumUploadTest, KilledAtRandomMomentsTheLibraryStaysConsistentAndTheNextUploadCompletes)
{
    const int kPhotos = 200, kRuns = 20;
    const int32_t album = LocalAlbum(kPhotos);
    ASSERT_GT(album, 0);
    auto upload = [this, album]() {
        CTabView1* local = OpenTab(2);
        SelectRow(local, album);
        uploadList = Albums(local);
        Strip(local)->SendMessage(WM_COMMAND, ID_EDITALBUM_ADDWEB, 0);
        return PumpUntil([this] { return !uploadList->IsUploadRunning() && host.kind == 0; }, 120000);
    };
    // Every run starts from nothing on the web side.
    auto forgetWebSide = [this]() {
        ASSERT_TRUE(Control("reset"));
        Control("user?name=ann&pwd=pw");
        ASSERT_TRUE(session->Login("ann", "pw", true));
        std::vector<int32_t> categories;
        for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery("Select UID From Category Where Type='O'");
             !rows.AtEnd(); rows.MoveNext())
            categories.push_back(rows.GetIntColumn(0));
        for (int32_t category : categories)
            g_pAlbumDB->DeleteCategory(category, "O", true);
    };
    auto expectWholeUpload = [&]() {
        EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
        EXPECT_EQ(kPhotos, Count("Select count(*) From Photo Where Type='O'"));
        EXPECT_EQ(kPhotos, Count("Select Photos From AlbumG Where Type='O'"));
        // Each copy names a photo the service holds; at most the photo on
        // its way at the kill went twice.
        std::set<int> onService;
        for (const XmlElementPtr& photo : ServiceItems("P"))
            onService.insert(std::atoi(Attr(photo.Get(), "UID").c_str()));
        EXPECT_LE(onService.size(), static_cast<size_t>(kPhotos + 1));
        for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery("Select VLUID From Photo Where Type='O'"); !rows.AtEnd();
             rows.MoveNext())
            EXPECT_TRUE(onService.count(rows.GetIntColumn(0))) << rows.GetIntColumn(0);
        ExpectConsistentWebAlbums();
        ExpectLibraryConsistent(*g_pAlbumDB);
    };

    // How long a whole upload takes here: the kills fall inside it.
    const DWORD start = GetTickCount();
    ASSERT_TRUE(upload());
    const DWORD whole = std::max<DWORD>(GetTickCount() - start, 100);
    expectWholeUpload();

    std::vector<int> runs;
    ASSERT_TRUE(KillRunsOfThisShare(kRuns, &runs)) << kKillShareVariable << " is not \"i/n\" with 1 <= i <= n";
    const unsigned seed = GetTickCount();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", a whole upload " + std::to_string(whole) + " ms");
    std::mt19937 random(seed);
    int killed = 0;
    DWORD span = whole;
    for (int run : runs) {
        SCOPED_TRACE("run " + std::to_string(run));
        forgetWebSide();
        library->Close();
        const DWORD at = std::uniform_int_distribution<DWORD>(0, span)(random);
        bool wasKilled = false;
        ASSERT_TRUE(RunAndKillChild("AlbumUploadTest.KillChildUploads", folder, "VellumarUploadKillTestReady", at,
                                    180000, &wasKilled));
        killed += wasKilled ? 1 : 0;
        // A child that finished before its moment was quicker than the
        // measured whole (a warm program): the next kills fall earlier.
        if (!wasKilled)
            span = std::max<DWORD>(span / 2, 50);

        // The program's start.
        library->Reopen();
        EXPECT_TRUE(RecoverInterruptedTransfers(*g_pAlbumDB));
        EXPECT_FALSE(IsExistingFile(JoinPath(folder.c_str(), "WebTransfer-O.mark")));
        ExpectConsistentWebAlbums();
        ExpectLibraryConsistent(*g_pAlbumDB);

        {
            std::lock_guard<std::mutex> guard(boxLock);
            boxes.clear();
        }
        ASSERT_TRUE(upload());
        expectWholeUpload();
        if (HasFailure())
            break;
    }
    std::printf("%d of %d uploads killed; a whole upload took %lu ms\n", killed, static_cast<int>(runs.size()),
                static_cast<unsigned long>(whole));
    // At least half of this program's runs, rounded up.
    if (!HasFailure()) {
        EXPECT_GE(2 * killed, static_cast<int>(runs.size())) << "most uploads ended before their kill";
    }
}

}  // namespace
