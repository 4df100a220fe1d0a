// The full download of a web tab against the loopback service: the tree,
// rows, files and thumbnails it builds, what a second run transfers, what
// a change on the service updates, what every fault leaves behind, and
// stopping in the middle.
#include "tests/web/WebTestSupport.h"

#include <functional>
#include <map>
#include <memory>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "framework/Afx.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

// A progress window as the program's progress dialog stands to the
// synchronisation: three labels, and the end message counted.
class ProgressWindow {
public:
    ProgressWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &ProgressWindow::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VlSynchTestProgress";
        RegisterClassA(&wc);
        window = CreateWindowA("VlSynchTestProgress", "progress", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr,
                               nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        for (HWND& label : labels)
            label = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, wc.hInstance, nullptr);
    }
    ~ProgressWindow() { DestroyWindow(window); }
    std::string Label(int i)
    {
        char text[512] = {0};
        GetWindowTextA(labels[i], text, sizeof(text));
        return text;
    }

    HWND window = nullptr;
    HWND labels[3] = {};
    int ends = 0;
    int progress = 0;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self && message == RegisterWindowMessageA("VELLUMAR_DAA6288CD39540faBEFDE222CB318E58"))
            ++self->ends;
        if (self && message == RegisterWindowMessageA("VELLUMAR_91DEE28C96DB41e896E5D9D6D0388CF2"))
            ++self->progress;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
};

class SynchTest : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        Control("user?name=ann&pwd=pw");
        session.reset(new CWebSession);
        session->WaitForLinksThread();
        ASSERT_TRUE(session->Login("ann", "pw", false));
        for (int i = 0; i < 3; ++i) {
            const std::string path = folder + "\\pic" + std::to_string(i) + ".jpg";
            ASSERT_TRUE(WriteJpeg(path, 120 + 40 * i, 90 + 10 * i));
            pictures[i] = ReadFileBytes(path);
        }
        TakeReceived();
    }
    void TearDown() override
    {
        session.reset();
        WebTest::TearDown();
    }

    int Put(const std::string& kind, const std::string& query, const std::string& body = "")
    {
        XmlElementPtr reply = Control("put?user=ann&kind=" + kind + "&" + query, body);
        return reply ? GetXMLAttributeNumber(reply.Get(), "UID", 0) : 0;
    }
    // Two categories, three albums (one empty), four photos.
    void SeedService()
    {
        trips = Put("C", "name=Trips");
        family = Put("C", "name=Family");
        rome = Put("A", "name=Rome&parent=" + std::to_string(trips));
        paris = Put("A", "name=Paris&parent=" + std::to_string(trips));
        Put("A", "name=Empty&parent=" + std::to_string(family));
        forum = Put("P", "name=Forum&parent=" + std::to_string(rome), pictures[0]);
        tiber = Put("P", "name=Tiber&parent=" + std::to_string(rome), pictures[1]);
        louvre = Put("P", "name=Louvre&parent=" + std::to_string(paris), pictures[2]);
        seine = Put("P", "name=Seine&parent=" + std::to_string(paris), pictures[1]);
    }

    // Runs one synchronisation of the "O" tab to its end.
    bool RunSynch()
    {
        session->SetSynchProgress(progress.window, progress.labels[0], progress.labels[1], progress.labels[2],
                                  "");
        XmlElementPtr answer = session->StartSynch("O");
        if (Attr(answer.Get(), "Status") != "S")
            return false;
        return session->WaitForSynch(60000);
    }

    int LocalId(const char* table, int serviceId)
    {
        return Count(SqlText("Select UID From %s Where VLUID=%d", table, serviceId));
    }
    std::string PhotoFile(int serviceId)
    {
        const int uid = LocalId("Photo", serviceId);
        const int album = Count(SqlText("Select PUID From Photo Where UID=%d", uid));
        return std::string(StorePhotoFile(folder.c_str(), "O", album, uid, true));
    }
    std::string ThumbFile(int serviceId)
    {
        const int uid = LocalId("Photo", serviceId);
        const int album = Count(SqlText("Select PUID From Photo Where UID=%d", uid));
        return std::string(StorePhotoThumb(folder.c_str(), "O", album, uid));
    }
    // Everything of the "O" tab that a synchronisation may change, rows and
    // files, as one text.
    std::string Snapshot()
    {
        std::string out;
        for (const char* sql :
             {"Select group_concat(x, ';') From (Select UID||'/'||VLUID||'/'||Name||'/'||Synching||'/'||DUID as x "
              "From Category Where Type='O' order by UID)",
              "Select group_concat(x, ';') From (Select UID||'/'||VLUID||'/'||PUID||'/'||Name||'/'||Photos||'/'||"
              "DUID||'/'||Synching||'/'||LastUpdate as x From AlbumG Where Type='O' order by UID)",
              "Select group_concat(x, ';') From (Select UID||'/'||VLUID||'/'||PUID||'/'||Name||'/'||OrderNum||'/'||"
              "Synching||'/'||LastUpdate||'/'||LastUpdateF||'/'||FileSize as x From Photo Where Type='O' order by "
              "UID)"})
            out += std::string(g_pAlbumDB->QueryString(sql)) + "\n";
        for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery("Select UID, PUID From Photo Where Type='O' order by UID");
             !rows.AtEnd(); rows.MoveNext()) {
            const std::string file =
                std::string(StorePhotoFile(folder.c_str(), "O", rows.GetIntColumn(1), rows.GetIntColumn(0), true));
            out += file + "=" + Sha256Hex(ReadFileBytes(file)).substr(0, 12) + "\n";
        }
        return out;
    }
    // The library keeps its rules: every photo row has its picture and
    // thumbnail, counts equal rows, covers name photos of the album, no
    // row is left marked.
    void ExpectConsistent()
    {
        for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery("Select UID, PUID From Photo Where Type='O'");
             !rows.AtEnd(); rows.MoveNext()) {
            EXPECT_TRUE(IsExistingFile(StorePhotoFile(folder.c_str(), "O", rows.GetIntColumn(1),
                                                      rows.GetIntColumn(0), true)));
            EXPECT_TRUE(IsExistingFile(StorePhotoThumb(folder.c_str(), "O", rows.GetIntColumn(1),
                                                       rows.GetIntColumn(0))));
        }
        EXPECT_EQ(0, Count("Select count(*) From AlbumG a Where Type='O' and Photos <> "
                           "(Select count(*) From Photo p Where p.PUID=a.UID)"));
        EXPECT_EQ(0, Count("Select count(*) From AlbumG a Where Type='O' and DUID>0 and DUID not in "
                           "(Select UID From Photo p Where p.PUID=a.UID)"));
        EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O' and Synching<>'N'"));
        EXPECT_EQ(0, Count("Select count(*) From AlbumG Where Type='O' and Synching<>'N'"));
        EXPECT_EQ(0, Count("Select count(*) From Category Where Type='O' and Synching<>'N'"));
    }
    // Requests of the last run: "ALL", "Detail" or "GET <path>".
    std::vector<std::string> Requests()
    {
        std::vector<std::string> out;
        for (const XmlElementPtr& request : TakeReceived()) {
            if (Attr(request.Get(), "Method") == "GET") {
                out.push_back("GET " + Attr(request.Get(), "Path"));
                continue;
            }
            XmlElementPtr synch = Find(request.Get(), "Xml/Synch");
            out.push_back(synch ? Attr(synch.Get(), "Action") : "?");
        }
        return out;
    }

    std::unique_ptr<CWebSession> session;
    ProgressWindow progress;
    std::string pictures[3];
    int trips = 0, family = 0, rome = 0, paris = 0, forum = 0, tiber = 0, louvre = 0, seine = 0;
};

TEST_F(SynchTest, FullDownloadBuildsTheTreeRowsFilesAndThumbnails)
{
    SeedService();
    ASSERT_TRUE(RunSynch());
    EXPECT_TRUE(boxes.empty()) << boxes[0];

    EXPECT_EQ(2, Count("Select count(*) From Category Where Type='O'"));
    EXPECT_EQ(3, Count("Select count(*) From AlbumG Where Type='O'"));
    EXPECT_EQ(4, Count("Select count(*) From Photo Where Type='O'"));
    EXPECT_EQ(LocalId("Category", trips), Count(SqlText("Select PUID From AlbumG Where VLUID=%d", rome)));
    EXPECT_EQ("Rome", std::string(g_pAlbumDB->QueryString(SqlText("Select Name From AlbumG Where VLUID=%d", rome))));
    EXPECT_EQ(2, Count(SqlText("Select Photos From AlbumG Where VLUID=%d", paris)));
    EXPECT_EQ(LocalId("Photo", forum), Count(SqlText("Select DUID From AlbumG Where VLUID=%d", rome)));
    // The picture as the service holds it, its real size and its thumbnail.
    EXPECT_EQ(Sha256Hex(pictures[2]), Sha256Hex(ReadFileBytes(PhotoFile(louvre))));
    EXPECT_EQ(static_cast<int>(pictures[2].size()),
              Count(SqlText("Select FileSize From Photo Where VLUID=%d", louvre)));
    EXPECT_EQ(200, Count(SqlText("Select Width From Photo Where VLUID=%d", louvre)));
    EXPECT_EQ(110, Count(SqlText("Select Height From Photo Where VLUID=%d", louvre)));
    EXPECT_TRUE(IsExistingFile(ThumbFile(louvre).c_str()));
    EXPECT_FALSE(IsExistingFile((PhotoFile(louvre) + ".jpg").c_str()));
    ExpectConsistent();
    // The progress dialog heard the categories and the end.
    EXPECT_EQ(1, progress.ends);
    EXPECT_GT(progress.progress, 0);
    EXPECT_FALSE(progress.Label(0).empty());

    // Nothing changed: only the tree is asked for.
    TakeReceived();
    const std::string before = Snapshot();
    ASSERT_TRUE(RunSynch());
    EXPECT_EQ(std::vector<std::string>{"ALL"}, Requests());
    EXPECT_EQ(before, Snapshot());

    // One album renamed and one picture replaced on the service: only
    // they travel.
    Put("A", "uid=" + std::to_string(paris) + "&name=Paris%20by%20night");
    Put("P", "uid=" + std::to_string(forum), pictures[2]);
    ASSERT_TRUE(RunSynch());
    EXPECT_EQ((std::vector<std::string>{"ALL", "Detail", "GET /files/" + std::to_string(forum) + ".jpg", "Detail"}),
              Requests());
    EXPECT_EQ("Paris by night",
              std::string(g_pAlbumDB->QueryString(SqlText("Select Name From AlbumG Where VLUID=%d", paris))));
    EXPECT_EQ(Sha256Hex(pictures[2]), Sha256Hex(ReadFileBytes(PhotoFile(forum))));
    ExpectConsistent();

    // What the service dropped goes locally, with its files.
    const std::string romeFolder = std::string(StoreAlbumFolder(folder.c_str(), "O", LocalId("AlbumG", rome)));
    Control("remove?user=ann&kind=C&uid=" + std::to_string(trips));
    ASSERT_TRUE(RunSynch());
    EXPECT_EQ(1, Count("Select count(*) From Category Where Type='O'"));
    EXPECT_EQ(1, Count("Select count(*) From AlbumG Where Type='O'"));
    EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O'"));
    EXPECT_FALSE(IsExistingFolder(romeFolder.c_str()));
    EXPECT_TRUE(boxes.empty());
}

// Each fault hits the first request of its kind after the service changed
// an album (new name, one new photo, one replaced picture). The download
// reports, ends with the library as it was before the failed step, and
// removes nothing; the next run without the fault completes.
// The files of an album are fetched and checked several at once: every
// photo still gets its own picture, and a bad picture in the middle takes
// only its own new row, while the photos fetched beside it are whole.
TEST_F(SynchTest, AManyPhotoAlbumArrivesWholeAndABadPictureInItTakesOnlyItsRow)
{
    const int category = Put("C", "name=Many");
    const int album = Put("A", "name=Big&parent=" + std::to_string(category));
    std::vector<int> photos;
    for (int i = 0; i < 40; ++i)
        photos.push_back(Put("P", "name=P" + std::to_string(i) + "&parent=" + std::to_string(album), pictures[i % 3]));
    Control("fault?path=/files/" + std::to_string(photos[17]) + ".jpg&kind=notjpeg&count=-1");
    RunSynch();
    Control("clearfaults");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(std::string(LangString("IDS_SYNCH_SYSTEMERROR")), boxes[0]);
    EXPECT_EQ(0, Count(SqlText("Select count(*) From Photo Where VLUID=%d", photos[17])));
    ExpectConsistent();

    boxes.clear();
    ASSERT_TRUE(RunSynch());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(40, Count("Select count(*) From Photo Where Type='O'"));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Sha256Hex(pictures[i % 3]), Sha256Hex(ReadFileBytes(PhotoFile(photos[i]))));
        EXPECT_EQ(120 + 40 * (i % 3), Count(SqlText("Select Width From Photo Where VLUID=%d", photos[i])));
        EXPECT_TRUE(IsExistingFile(ThumbFile(photos[i]).c_str()));
    }
    EXPECT_EQ(40, Count(SqlText("Select Photos From AlbumG Where VLUID=%d", album)));
    ExpectConsistent();
}

TEST_F(SynchTest, EveryFaultLeavesTheLibraryAsItWasAndReports)
{
    struct Case {
        const char* name;
        // "synch" the synchronisation page, "file" the new photo's picture,
        // "old" the replaced picture of a photo the library has
        const char* path;
        const char* kind;
        int skip;          // requests of that path that pass first
        bool reports;
    };
    const Case cases[] = {
        {"refused tree", "synch", "refuse", 0, true},
        {"tree connection closed", "synch", "close", 0, true},
        {"tree error page", "synch", "404", 0, true},
        {"tree without length", "synch", "nolength", 0, false},
        {"refused detail", "synch", "refuse", 1, true},
        {"detail connection closed", "synch", "close", 1, true},
        {"detail of the wrong shape", "synch", "body", 1, true},
        {"picture connection closed", "file", "close", 0, true},
        {"picture without VLStatus", "file", "nostatus", 0, true},
        {"picture refused", "file", "refuse", 0, true},
        {"picture error page", "file", "404", 0, true},
        {"picture not a JPEG", "file", "notjpeg", 0, true},
        {"picture without length", "file", "nolength", 0, false},
        {"replaced picture refused", "old", "refuse", 0, true},
        {"replaced picture not a JPEG", "old", "notjpeg", 0, true},
    };
    SeedService();
    ASSERT_TRUE(RunSynch());
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service changes Rome: a new name, a new photo, a new picture.
        Put("A", "uid=" + std::to_string(rome) + "&name=Rome" + std::to_string(++round));
        const int added = Put("P", "name=New&parent=" + std::to_string(rome), pictures[round % 3]);
        Put("P", "uid=" + std::to_string(tiber), pictures[(round + 1) % 3]);
        const std::string before = Snapshot();
        const std::string oldPicture = Sha256Hex(ReadFileBytes(PhotoFile(tiber)));
        const std::string where = c.path;
        const std::string path = where == "file"  ? "/files/" + std::to_string(added) + ".jpg"
                                 : where == "old" ? "/files/" + std::to_string(tiber) + ".jpg"
                                                  : "/synch.aspx";
        std::string fault = "fault?path=" + path + "&kind=" + c.kind;
        if (std::string(c.kind) == "body")
            fault += "&error=%3CResult%20Status=%22S%22/%3E";
        // A picture is asked for twice before the download gives up on it,
        // and the network layer itself asks again when a kept-alive
        // connection breaks: a picture's fault holds for the whole run.
        if (where != "synch")
            fault += "&count=-1";
        // Requests of the path that must pass first are let through by
        // faults that change nothing of a reply.
        for (int i = 0; i < c.skip; ++i)
            Control("fault?path=" + path + "&kind=delay&ms=0");
        Control(fault);
        boxes.clear();
        RunSynch();
        Control("clearfaults");
        if (c.reports) {
            EXPECT_FALSE(boxes.empty());
            const std::string after = Snapshot();
            // A picture that failed takes its new row with it; the rest of
            // the album's step may have been saved before it.
            if (where == "synch") {
                EXPECT_EQ(before, after);
            }
            // A photo the library had keeps its picture until a new one
            // arrived whole (when the new photo's picture failed, the
            // replaced one may have come whole before it).
            const std::string tiberNow = Sha256Hex(ReadFileBytes(PhotoFile(tiber)));
            if (where == "file") {
                EXPECT_TRUE(tiberNow == oldPicture || tiberNow == Sha256Hex(pictures[(round + 1) % 3]));
            }
            else
                EXPECT_EQ(oldPicture, tiberNow);
            // Photos are fetched several at once: when the replaced picture
            // fails, the new photo's may have come whole beside it (and is
            // then kept, whole). A failed new picture takes its row along.
            const int addedRows = Count(SqlText("Select count(*) From Photo Where VLUID=%d", added));
            if (where == "old") {
                EXPECT_LE(addedRows, 1);
            }
            else
                EXPECT_EQ(0, addedRows);
            EXPECT_EQ(4 + addedRows, Count("Select count(*) From Photo Where Type='O'"));
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            EXPECT_EQ(5, Count("Select count(*) From Photo Where Type='O'"));
        }
        ExpectConsistent();
        // Nothing the service still holds was removed.
        EXPECT_EQ(3, Count("Select count(*) From AlbumG Where Type='O'"));
        EXPECT_EQ(2, Count("Select count(*) From Category Where Type='O'"));
        // Without the fault the next run completes.
        boxes.clear();
        ASSERT_TRUE(RunSynch());
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_EQ(5, Count("Select count(*) From Photo Where Type='O'"));
        EXPECT_EQ(Sha256Hex(pictures[(round + 1) % 3]), Sha256Hex(ReadFileBytes(PhotoFile(tiber))));
        ExpectConsistent();
        Control("remove?user=ann&kind=P&uid=" + std::to_string(added));
        ASSERT_TRUE(RunSynch());
        TakeReceived();
    }
}

// The signature picture comes first: when it cannot be fetched the
// download ends there, says so, and leaves the library and the signature
// as they were; once the picture is there the next run completes.
TEST_F(SynchTest, ASignaturePictureThatCannotBeFetchedIsReported)
{
    SeedService();
    ASSERT_TRUE(RunSynch());
    g_pAlbumDB->SetConfigString("SignatureUD", "mine");
    const std::string before = Snapshot();
    Control("signature?user=ann&ud=S7&path=" + ServiceUrl("/files/no-such-signature.jpg"));
    boxes.clear();
    const int endsBefore = progress.ends;
    RunSynch();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(std::string(LangString("IDS_SYNCH_CONNECTIONFAILED")), boxes[0]);
    EXPECT_EQ(before, Snapshot());
    EXPECT_EQ("mine", std::string(g_pAlbumDB->GetConfigString("SignatureUD")));
    EXPECT_EQ(endsBefore + 1, progress.ends) << "the progress heard the end";
    ExpectConsistent();

    Control("signature?user=ann&ud=S7&path=" + ServiceUrl("/files/" + std::to_string(forum) + ".jpg"));
    boxes.clear();
    ASSERT_TRUE(RunSynch());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ("S7", std::string(g_pAlbumDB->GetConfigString("SignatureUD")));
    EXPECT_EQ(Sha256Hex(pictures[0]), Sha256Hex(ReadFileBytes(std::string(GetSignatureFilePath()))));
}

TEST_F(SynchTest, StoppingInTheMiddleEndsSoonAndLeavesAConsistentLibrary)
{
    SeedService();
    // Each picture takes a while, so the stop comes while they travel.
    Control("fault?path=*&kind=delay&ms=700&count=-1");
    session->SetSynchProgress(progress.window, progress.labels[0], progress.labels[1], progress.labels[2], "");
    ASSERT_EQ("S", Attr(session->StartSynch("O").Get(), "Status"));
    // A second start while one runs is refused and says so.
    EXPECT_EQ("F", Attr(session->StartSynch("O").Get(), "Status"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(std::string(LangString("IDS_SYNCH_CONFLICT")), boxes[0]);
    // Stop once the first picture was asked for.
    const DWORD deadline = GetTickCount() + 30000;
    bool fetching = false;
    while (!fetching && GetTickCount() < deadline) {
        session->WaitForSynch(100);
        XmlElementPtr received = Control("received");
        for (const XmlElementPtr& request : GetXMLChildElements(received.Get()))
            fetching = fetching || Attr(request.Get(), "Method") == "GET";
    }
    ASSERT_TRUE(fetching);
    const DWORD stopAt = GetTickCount();
    session->StopSynch();
    ASSERT_TRUE(session->WaitForSynch(10000));
    EXPECT_LT(GetTickCount() - stopAt, 5000u);
    Control("clearfaults");
    EXPECT_LT(Count("Select count(*) From Photo Where Type='O'"), 4);
    ExpectConsistent();
    EXPECT_EQ(1, progress.ends);

    // The next run finishes the work.
    ASSERT_TRUE(RunSynch());
    EXPECT_EQ(4, Count("Select count(*) From Photo Where Type='O'"));
    ExpectConsistent();
}

TEST_F(SynchTest, ReleasingTheSessionDuringADownloadDoesNotHang)
{
    SeedService();
    Control("fault?path=*&kind=delay&ms=500&count=-1");
    session->SetSynchProgress(progress.window, progress.labels[0], progress.labels[1], progress.labels[2], "");
    ASSERT_EQ("S", Attr(session->StartSynch("O").Get(), "Status"));
    session->WaitForSynch(1500);
    const DWORD start = GetTickCount();
    // The thread reports to a window of this thread with SendMessage while
    // the session waits for it.
    session.reset();
    EXPECT_LT(GetTickCount() - start, 10000u);
    Control("clearfaults");
    ExpectConsistent();
}

}  // namespace
