// Login against the loopback service: the token and cookie, the saved
// login, the wipe of another user's local web data, and every fault
// leaving the library and the session as they were.
#include "tests/web/WebTestSupport.h"

#include <memory>

#include "base/FileHelpers.h"
#include "framework/Afx.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

class LoginTest : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        Control("user?name=Ann&pwd=pw");
        Control("user?name=bob&pwd=pw2");
        session.reset(new CWebSession);
        session->WaitForLinksThread();
        TakeReceived();
    }
    void TearDown() override
    {
        session.reset();
        WebTest::TearDown();
    }

    // Local copies of web albums, rows and folders, beside the user's own
    // albums and videos, some of them uploaded to the account; some of the
    // user's rows share a UID with a web row of another table.
    void SeedWebData()
    {
        const char* const statements[] = {
            "Insert Into Category(UID, VLUID, Name, Type, PUID) Values(901, 11, 'Trips', 'O', 0)",
            "Insert Into Category(UID, VLUID, Name, Type, PUID) Values(902, 12, 'Friends', 'F', 0)",
            "Insert Into Category(UID, VLUID, Name, Type, PUID) Values(903, 13, 'Clips', 'V', "
            "(Select UID From Branch Where Type='V' and FID=0))",
            "Insert Into Category(UID, VLUID, Name, Type, PUID) Values(904, 14, 'Shared', 'V', "
            "(Select UID From Branch Where Type='V' and FID=0))",
            "Update Branch Set DUID=904 Where Type='V' and FID=0",
            "Insert Into AlbumG(UID, VLUID, Name, Type, PUID) Values(911, 21, 'Rome', 'O', 901)",
            "Insert Into AlbumG(UID, VLUID, Name, Type, PUID) Values(912, 22, 'Paris', 'O', 901)",
            "Insert Into AlbumKeyword(UID, Keyword) Values(911, 'sun')",
            "Insert Into Photo(UID, VLUID, Name, Type, PUID) Values(921, 31, 'a', 'O', 911)",
            "Insert Into Photo(UID, VLUID, Name, Type, PUID) Values(922, 32, 'b', 'O', 911)",
            "Insert Into PhotoKeyword(UID, Keyword) Values(921, 'sea')",
            // Uploaded video albums: 931 also holds a video of the user's
            // that never reached the service, 933 only uploaded ones.
            "Insert Into AlbumV(UID, VLUID, Name, PUID, Videos, DUID) Values(931, 41, 'Holiday', 903, 2, 941)",
            "Insert Into AlbumV(UID, VLUID, Name, PUID, Videos, DUID) Values(933, 42, 'Party', 904, 1, 944)",
            "Insert Into Video(UID, VLUID, Name, ExName, Type, PUID, OrderNum) Values(941, 51, 'v', 'avi', 'V', 931, 1)",
            "Insert Into Video(UID, Name, ExName, Type, PUID, OrderNum) Values(943, 'mine', 'avi', 'V', 931, 2)",
            "Insert Into Video(UID, VLUID, Name, ExName, Type, PUID, OrderNum) Values(944, 52, 'w', 'avi', 'V', 933, 1)",
            "Insert Into VideoKeyword(UID, Keyword) Values(941, 'v')",
            // The user's own video album (never uploaded) and video.
            "Insert Into AlbumV(UID, Name, PUID, Videos, DUID) Values(912, 'Home videos', 903, 1, 922)",
            "Insert Into AlbumVKeyword(UID, Keyword) Values(912, 'clip')",
            "Insert Into Video(UID, Name, ExName, Type, PUID, OrderNum) Values(922, 'cat', 'avi', 'V', 912, 1)",
            "Insert Into VideoKeyword(UID, Keyword) Values(922, 'cat')",
            // Local albums and photos stay whoever logs in.
            "Insert Into AlbumG(UID, Name, Type, PUID) Values(811, 'Home', 'L', 0)",
            "Insert Into AlbumG(UID, Name, Type, PUID) Values(933, 'Garden', 'L', 0)",
            "Insert Into AlbumKeyword(UID, Keyword) Values(933, 'home')",
            "Insert Into Photo(UID, Name, Type, PUID) Values(821, 'h', 'L', 811)",
            "Insert Into Photo(UID, Name, Type, PUID) Values(944, 'd', 'L', 811)",
            "Insert Into PhotoKeyword(UID, Keyword) Values(944, 'dog')",
        };
        for (const char* sql : statements)
            g_pAlbumDB->ExecSQL(sql);
        for (const char* file : {"\\O\\911\\921.jpg", "\\F\\1\\1.jpg", "\\V\\931\\941.avi",
                                 "\\V\\931\\TH\\941.avi", "\\V\\931\\943.avi", "\\V\\933\\944.avi",
                                 "\\V\\912\\922.avi", "\\L\\811\\1.jpg"}) {
            const std::string path = folder + file;
            CreateDirectoryRecursive(path.substr(0, path.rfind('\\')).c_str());
            WriteFileBytes(path, "x");
        }
    }
    // Rows that came from the service (and the link rows of web items), and
    // the account's service ids on the user's videos, albums and categories.
    int WebRows()
    {
        return Count("Select (Select count(*) From Category Where Type in ('O','F') or (Type='V' and VLUID>0))"
                     " + (Select count(*) From AlbumG Where Type in ('O','F')) + (Select count(*) From AlbumV Where VLUID>0)"
                     " + (Select count(*) From Photo Where Type in ('O','F'))"
                     " + (Select count(*) From Video Where VLUID is not null)"
                     " + (Select count(*) From AlbumKeyword Where Keyword='sun')"
                     " + (Select count(*) From PhotoKeyword Where Keyword='sea')");
    }
    static constexpr int kSeededWebRows = 14;
    // What the user made on this machine.
    std::string LocalRows()
    {
        std::string rows;
        for (const char* sql :
             {"Select group_concat(UID) From (Select UID From AlbumV order by UID)",
              "Select group_concat(UID||':'||OrderNum) From (Select UID, OrderNum From Video order by UID)",
              "Select group_concat(UID||'='||Videos||'/'||DUID||'/'||VLUID) From (Select * From AlbumV order by UID)",
              "Select group_concat(UID||'/'||DUID||'/'||VLUID) From (Select * From Category Where Type='V' order by UID)",
              "Select DUID From Branch Where Type='V' and FID=0",
              "Select group_concat(Keyword) From (Select Keyword From AlbumKeyword order by Keyword)",
              "Select group_concat(Keyword) From (Select Keyword From PhotoKeyword order by Keyword)",
              "Select group_concat(Keyword) From (Select Keyword From AlbumVKeyword order by Keyword)",
              "Select group_concat(Keyword) From (Select Keyword From VideoKeyword order by Keyword)",
              "Select group_concat(UID) From (Select UID From Photo Where Type='L' order by UID)"}) {
            rows += std::string(g_pAlbumDB->QueryString(sql)) + " | ";
        }
        return rows;
    }
    std::string SavedLogin()
    {
        BYTE* data = nullptr;
        UINT bytes = 0;
        if (!AfxGetApp()->GetProfileBinary("General", "VLDataP", &data, &bytes))
            return "<none>";
        std::string saved(reinterpret_cast<char*>(data), bytes);
        delete[] data;
        return saved;
    }

    std::unique_ptr<CWebSession> session;
};

TEST_F(LoginTest, AcceptedLoginKeepsTokenCookieAndLogin)
{
    EXPECT_TRUE(session->Login("Ann", "pw", true));
    EXPECT_TRUE(session->IsLoggedIn());
    EXPECT_EQ(std::string(session->GetUserName()), "Ann");
    EXPECT_EQ(SavedLogin(), "Ann|pw");
    EXPECT_TRUE(boxes.empty());

    auto received = TakeReceived();
    ASSERT_EQ(received.size(), 1u);
    XmlElementPtr login = Find(received[0].Get(), "Xml/Login");
    EXPECT_EQ(Attr(login.Get(), "UserName"), "Ann");
    EXPECT_EQ(Attr(login.Get(), "PWD"), "pw");
    EXPECT_EQ(Attr(login.Get(), "VLCode"), "VvbfvroFqjEkmmbv34593996");
    EXPECT_EQ(Attr(received[0].Get(), "Shape"), "");

    // Later requests carry the session's cookie line and WinINet's cookie.
    EXPECT_EQ(session->SynchDelete(12345, "C", nullptr), 0);  // no such category: refused
    received = TakeReceived();
    ASSERT_EQ(received.size(), 1u);
    const std::string cookie = ReceivedHeader(received[0].Get(), "VLSession");
    EXPECT_FALSE(cookie.empty());
    EXPECT_NE(ReceivedHeader(received[0].Get(), "Cookie").find("VLSession=" + cookie), std::string::npos);
    EXPECT_EQ(Attr(received[0].Get(), "Shape"), "");
}

TEST_F(LoginTest, PasswordIsSavedOnlyWhenRemembered)
{
    EXPECT_TRUE(session->Login("Ann", "pw", false));
    EXPECT_EQ(SavedLogin(), "Ann|");
}

TEST_F(LoginTest, RefusedLoginShowsTheLoginTextAndLogsOut)
{
    ASSERT_TRUE(session->Login("Ann", "pw", true));
    SeedWebData();
    EXPECT_FALSE(session->Login("Ann", "wrong", true));
    EXPECT_EQ(boxes, std::vector<std::string>{"IDS_LOGINFAILED"});
    EXPECT_FALSE(session->IsLoggedIn());
    EXPECT_EQ(std::string(session->GetUserName()), "Ann");
    EXPECT_EQ(SavedLogin(), "Ann|pw");
    EXPECT_EQ(WebRows(), kSeededWebRows);
}

// Another user's login wipes what came from the previous account: the web
// albums and photos. Every video is the user's own, uploaded or not: it
// stays with its album, category, words and file, and only forgets the old
// account's service ids. Link rows of the user's items that share a UID
// with a wiped row stay.
TEST_F(LoginTest, AnotherUserWipesTheWebDataAndACaseChangeKeepsIt)
{
    const struct {
        const char* first;   // null: no earlier login
        const char* second;
        bool wiped;
    } cases[] = {
        {nullptr, "Ann", true},   // the previous user name is empty
        {"bob", "Ann", true},
        {"Ann", "ANN", false},
        {"Ann", "Ann", false},
    };
    std::string seeded;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        AfxGetApp()->WriteProfileString("General", nullptr, nullptr);
        session.reset(new CWebSession);
        session->WaitForLinksThread();
        if (c.first) {
            ASSERT_TRUE(session->Login(c.first, std::string(c.first) == "bob" ? "pw2" : "pw", true));
        }
        for (const char* table : {"Category Where UID>900", "AlbumG", "Photo", "AlbumV", "Video", "AlbumKeyword",
                                  "PhotoKeyword", "AlbumVKeyword", "VideoKeyword"})
            g_pAlbumDB->ExecSQL((std::string("Delete From ") + table).c_str());
        SeedWebData();
        ASSERT_EQ(WebRows(), kSeededWebRows);
        if (seeded.empty())
            seeded = LocalRows();
        ASSERT_TRUE(session->Login(c.second, "pw", true));
        EXPECT_EQ(WebRows(), c.wiped ? 0 : kSeededWebRows);
        EXPECT_EQ(IsExistingFolder((folder + "\\O").c_str()), !c.wiped);
        EXPECT_EQ(IsExistingFolder((folder + "\\F").c_str()), !c.wiped);
        if (c.wiped) {
            // Only the service ids of the videos' albums and categories go.
            EXPECT_EQ(LocalRows(), "912,931,933 | 922:1,941:1,943:2,944:1 | 912=1/922/0,931=2/941/0,933=1/944/0 | "
                                   "903/0/0,904/0/0 | 904 | home | dog | clip | cat,v | 821,944 | ");
        } else {
            EXPECT_EQ(LocalRows(), seeded);
        }
        // The user's own files are never touched.
        for (const char* file : {"\\V\\931\\941.avi", "\\V\\931\\TH\\941.avi", "\\V\\933\\944.avi"})
            EXPECT_TRUE(IsExistingFile((folder + file).c_str())) << file;
        EXPECT_TRUE(IsExistingFile((folder + "\\V\\931\\943.avi").c_str()));
        EXPECT_TRUE(IsExistingFile((folder + "\\V\\912\\922.avi").c_str()));
        EXPECT_TRUE(IsExistingFile((folder + "\\L\\811\\1.jpg").c_str()));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoginTest, FaultsShowTheConnectionTextAndChangeNothing)
{
    ASSERT_TRUE(session->Login("bob", "pw2", true));
    SeedWebData();
    const CString token = session->GetToken();
    for (const char* kind : {"close", "notxml", "404", "dead"}) {
        SCOPED_TRACE(kind);
        boxes.clear();
        if (std::string(kind) == "dead") {
            PointConfigAt(DeadUrl(""));
            session.reset(new CWebSession);
            session->WaitForLinksThread();
        } else {
            Control(std::string("fault?path=/Login.aspx&kind=") + kind);
        }
        EXPECT_FALSE(session->Login("Ann", "pw", true));
        EXPECT_EQ(boxes, std::vector<std::string>{"IDS_SYNCH_CONNECTIONFAILED"});
        if (std::string(kind) != "dead") {
            EXPECT_EQ(std::string(session->GetToken()), std::string(token));
            EXPECT_EQ(std::string(session->GetUserName()), "bob");
        }
        EXPECT_EQ(WebRows(), kSeededWebRows);
        EXPECT_EQ(SavedLogin(), "bob|pw2");
    }
}

}  // namespace
