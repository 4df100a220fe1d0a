// Login against the loopback service: the token and cookie, the saved
// login, the wipe of another user's local web data, and every fault
// leaving the library and the session as they were.
#include "tests/web/WebTestSupport.h"

#include <memory>

#include "app/base/FileHelpers.h"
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

    // Local copies of web albums and videos, rows and folders.
    void SeedWebData()
    {
        const char* const statements[] = {
            "Insert Into Category(UID, VLUID, Name, Type, PUID) Values(901, 11, 'Trips', 'O', 0)",
            "Insert Into Category(UID, VLUID, Name, Type, PUID) Values(902, 12, 'Friends', 'F', 0)",
            "Insert Into Category(UID, VLUID, Name, Type, PUID) Values(903, 13, 'Clips', 'V', 0)",
            "Insert Into AlbumG(UID, VLUID, Name, Type, PUID) Values(911, 21, 'Rome', 'O', 901)",
            "Insert Into AlbumKeyword(UID, Keyword) Values(911, 'sun')",
            "Insert Into Photo(UID, VLUID, Name, Type, PUID) Values(921, 31, 'a', 'O', 911)",
            "Insert Into PhotoKeyword(UID, Keyword) Values(921, 'sea')",
            "Insert Into AlbumV(UID, VLUID, Name, PUID) Values(931, 41, 'Holiday', 903)",
            "Insert Into Video(UID, VLUID, Name, ExName, Type, PUID) Values(941, 51, 'v', 'avi', 'V', 931)",
            // Local albums and photos stay whoever logs in.
            "Insert Into AlbumG(UID, Name, Type, PUID) Values(811, 'Home', 'L', 0)",
            "Insert Into Photo(UID, Name, Type, PUID) Values(821, 'h', 'L', 811)",
        };
        for (const char* sql : statements)
            g_pAlbumDB->ExecSQL(sql);
        for (const char* sub : {"\\O\\911", "\\F\\1", "\\V\\931", "\\L\\811"}) {
            CreateDirectoryRecursive((folder + sub).c_str());
            WriteFileBytes(folder + sub + "\\1.jpg", "x");
        }
    }
    int WebRows()
    {
        return Count("Select (Select count(*) From Category Where Type in ('O','F','V'))"
                     " + (Select count(*) From AlbumG Where Type in ('O','F')) + (Select count(*) From AlbumV)"
                     " + (Select count(*) From Photo Where Type in ('O','F')) + (Select count(*) From Video)"
                     " + (Select count(*) From AlbumKeyword) + (Select count(*) From PhotoKeyword)");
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
    EXPECT_EQ(WebRows(), 9);
}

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        AfxGetApp()->WriteProfileString("General", nullptr, nullptr);
        session.reset(new CWebSession);
        session->WaitForLinksThread();
        if (c.first)
            ASSERT_TRUE(session->Login(c.first, std::string(c.first) == "bob" ? "pw2" : "pw", true));
        g_pAlbumDB->ExecSQL("Delete From Category Where UID>900");
        g_pAlbumDB->ExecSQL("Delete From AlbumG");
        g_pAlbumDB->ExecSQL("Delete From Photo");
        g_pAlbumDB->ExecSQL("Delete From AlbumV");
        g_pAlbumDB->ExecSQL("Delete From Video");
        g_pAlbumDB->ExecSQL("Delete From AlbumKeyword");
        g_pAlbumDB->ExecSQL("Delete From PhotoKeyword");
        SeedWebData();
        ASSERT_TRUE(session->Login(c.second, "pw", true));
        EXPECT_EQ(WebRows(), c.wiped ? 0 : 9);
        EXPECT_EQ(IsExistingFolder((folder + "\\O").c_str()), !c.wiped);
        EXPECT_EQ(IsExistingFolder((folder + "\\F").c_str()), !c.wiped);
        EXPECT_EQ(IsExistingFolder((folder + "\\V").c_str()), !c.wiped);
        // The local library is never touched.
        EXPECT_EQ(Count("Select count(*) From Photo Where Type='L'"), 1);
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
        EXPECT_EQ(WebRows(), 9);
        EXPECT_EQ(SavedLogin(), "bob|pw2");
    }
}

}  // namespace
