// A full download of 200 photos killed at random moments, twenty times: the
// library the program opens next keeps every rule (rows, files, counts,
// covers, no synchronisation mark left) and the next download completes.
#include "tests/web/WebTestSupport.h"

#include <cstdio>
#include <random>
#include <set>

#include "base/FileHelpers.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "library/StoreTransferMark.h"
#include "tests/support/LibraryFixture.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

const char kReadyEvent[] = "VellumarSynchKillTestReady";
const int kAlbums = 2;
const int kPhotosPerAlbum = 100;
const int kRuns = 20;

class SynchKillTest : public WebTest {
protected:
    int Put(const std::string& kind, const std::string& query, const std::string& body = "")
    {
        XmlElementPtr reply = Control("put?user=ann&kind=" + kind + "&" + query, body);
        return reply ? GetXMLAttributeNumber(reply.Get(), "UID", 0) : 0;
    }
    // One download to its end, as the program's web tab starts it.
    bool RunSynch()
    {
        CWebSession session;
        session.WaitForLinksThread();
        if (!session.Login("ann", "pw", false))
            return false;
        XmlElementPtr answer = session.StartSynch("O");
        return Attr(answer.Get(), "Status") == "S" && session.WaitForSynch(120000);
    }
    // The web tab emptied locally, so the next download fetches every photo.
    void ForgetWebTab()
    {
        std::vector<int32_t> categories;
        for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery("Select UID From Category Where Type='O'");
             !rows.AtEnd(); rows.MoveNext())
            categories.push_back(rows.GetIntColumn(0));
        for (int32_t category : categories)
            g_pAlbumDB->DeleteCategory(category, "O", true);
    }
    // The program's start: the library opened again and what a cut-off
    // transfer left settled.
    void Reopen()
    {
        library->Reopen();
        EXPECT_TRUE(RecoverInterruptedTransfers(*g_pAlbumDB));
        EXPECT_FALSE(IsExistingFile(JoinPath(folder.c_str(), "WebTransfer-O.mark")));
    }
    void ExpectWholeDownload(const std::set<int>& photos)
    {
        EXPECT_EQ(static_cast<int>(photos.size()), Count("Select count(*) From Photo Where Type='O'"));
        for (CSQLiteCursor rows = g_pAlbumDB->ExecuteQuery("Select VLUID, FileSize, UID, PUID From Photo Where Type='O'");
             !rows.AtEnd(); rows.MoveNext()) {
            EXPECT_TRUE(photos.count(rows.GetIntColumn(0))) << rows.GetIntColumn(0);
            EXPECT_EQ(rows.GetIntColumn(1),
                      GetFileLength(StorePhotoFile(folder.c_str(), "O", rows.GetIntColumn(3), rows.GetIntColumn(2),
                                                   true)));
        }
        EXPECT_EQ(kAlbums, Count("Select count(*) From AlbumG Where Type='O' and Photos=100 and DUID>0"));
    }
};

}  // namespace

// The child's side, started by the test below with its library.
TEST_F(SynchKillTest, ChildDownloads)
{
    if (!killChild)
        GTEST_SKIP() << "run by the kill test only";
    CWebSession session;
    session.WaitForLinksThread();
    ASSERT_TRUE(session.Login("ann", "pw", false));
    SignalKillParent(kReadyEvent);
    XmlElementPtr answer = session.StartSynch("O");
    ASSERT_EQ("S", Attr(answer.Get(), "Status"));
    session.WaitForSynch(120000);
}

TEST_F(SynchKillTest, KilledAtRandomMomentsTheLibraryStaysConsistentAndTheNextRunCompletes)
{
    Control("user?name=ann&pwd=pw");
    std::string pictures[3];
    for (int i = 0; i < 3; ++i) {
        const std::string path = folder + "\\kill" + std::to_string(i) + ".jpg";
        ASSERT_TRUE(WriteJpeg(path, 240 + 40 * i, 180));
        pictures[i] = ReadFileBytes(path);
        DeleteFileA(path.c_str());
    }
    const int category = Put("C", "name=Kills");
    std::set<int> photos;
    for (int a = 0; a < kAlbums; ++a) {
        const int album = Put("A", "name=Album" + std::to_string(a) + "&parent=" + std::to_string(category));
        for (int i = 0; i < kPhotosPerAlbum; ++i)
            photos.insert(Put("P", "name=P" + std::to_string(i) + "&parent=" + std::to_string(album),
                              pictures[i % 3]));
    }
    ASSERT_EQ(static_cast<size_t>(kAlbums * kPhotosPerAlbum), photos.size());

    // How long a whole download takes here: the kills fall inside it.
    ASSERT_TRUE(RunSynch());
    ForgetWebTab();
    const DWORD start = GetTickCount();
    ASSERT_TRUE(RunSynch());
    const DWORD whole = std::max<DWORD>(GetTickCount() - start, 100);
    ExpectWholeDownload(photos);
    ExpectLibraryConsistent(*g_pAlbumDB);

    std::vector<int> runs;
    ASSERT_TRUE(KillRunsOfThisShare(kRuns, &runs)) << kKillShareVariable << " is not \"i/n\" with 1 <= i <= n";
    const unsigned seed = GetTickCount();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", a whole download " + std::to_string(whole) + " ms");
    std::mt19937 random(seed);
    int killed = 0;
    DWORD span = whole;
    for (int run : runs) {
        SCOPED_TRACE("run " + std::to_string(run));
        ForgetWebTab();
        library->Close();
        const DWORD at = std::uniform_int_distribution<DWORD>(0, span)(random);
        bool wasKilled = false;
        ASSERT_TRUE(RunAndKillChild("SynchKillTest.ChildDownloads", folder, kReadyEvent, at, 120000, &wasKilled));
        killed += wasKilled ? 1 : 0;
        // A child that finished before its moment was quicker than the
        // measured whole (a warm program): the next kills fall earlier.
        if (!wasKilled)
            span = std::max<DWORD>(span / 2, 50);

        Reopen();
        ExpectLibraryConsistent(*g_pAlbumDB);
        EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O' and Synching<>'N'"));
        EXPECT_EQ(0, Count("Select count(*) From AlbumG Where Type='O' and Synching<>'N'"));
        EXPECT_EQ(0, Count("Select count(*) From Category Where Type='O' and Synching<>'N'"));

        boxes.clear();
        ASSERT_TRUE(RunSynch());
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        ExpectWholeDownload(photos);
        ExpectLibraryConsistent(*g_pAlbumDB);
        if (HasFailure())
            break;
    }
    std::printf("%d of %d downloads killed; a whole download took %lu ms\n", killed, static_cast<int>(runs.size()),
                static_cast<unsigned long>(whole));
    // At least half of this program's runs, rounded up.
    if (!HasFailure()) {
        EXPECT_GE(2 * killed, static_cast<int>(runs.size())) << "most downloads ended before their kill";
    }
}
