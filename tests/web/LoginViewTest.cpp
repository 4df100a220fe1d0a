// The web tabs' login view on a real window against the loopback service:
// its layout over the picture, the tooltips of its two areas, logging in
// with Enter and with a click, the refusals it reports, and a full download
// once the user is in.
#include "tests/web/WebTestSupport.h"

#include <memory>

#include "base/FileHelpers.h"
#include "framework/Afx.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "resources/resource.h"
#include "tests/support/TestWindows.h"
#include "web/LoginVellumarFormView.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

class LoginViewTest : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        Control("user?name=ann&pwd=pw");
        session.reset(new CWebSession);
        session->WaitForLinksThread();
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Login view", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 420)));
        AfxGetApp()->m_pMainWnd = frame;
        view = new CLoginVellumarFormView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                                 AFX_IDW_PANE_FIRST, nullptr));
        view->SetSession(session.get());
        view->SetLoggedInHandler([this]() { ++loggedIn; });
        view->OnInitialUpdate();
        frame->ShowWindow(SW_SHOW);
        FitView();
        TakeReceived();
    }
    void TearDown() override
    {
        AfxGetApp()->m_pMainWnd = nullptr;
        frame->DestroyWindow();
        session.reset();
        WebTest::TearDown();
    }
    void FitView()
    {
        CRect client;
        frame->GetClientRect(&client);
        view->MoveWindow(client);
        Pump();
    }
    // The program's message loop, briefly: what is queued goes through the
    // windows' pre-translation as in the running program.
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxGetApp()->PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
    HWND Item(int id) { return ::GetDlgItem(view->GetSafeHwnd(), id); }
    void Type(int id, const char* text) { ::SendMessageA(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
    void PressEnterIn(int id)
    {
        ::SetFocus(Item(id));
        ::PostMessageA(Item(id), WM_KEYDOWN, VK_RETURN, 1);
        Pump();
    }
    void ClickAt(CPoint client)
    {
        ::PostMessageA(view->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
        ::PostMessageA(view->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
        Pump();
    }
    CRect ItemRect(int id)
    {
        CRect rect;
        ::GetWindowRect(Item(id), &rect);
        ::MapWindowPoints(nullptr, view->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    std::unique_ptr<CWebSession> session;
    CFrameWnd* frame = nullptr;
    CLoginVellumarFormView* view = nullptr;
    int loggedIn = 0;
};

TEST_F(LoginViewTest, FieldsAndAreasLieOverTheCentredPicture)
{
    CRect client;
    view->GetClientRect(&client);
    const int x = (client.Width() - 402) / 2;
    const int y = (client.Height() - 240) / 2;
    EXPECT_EQ(CRect(x, y, x + 402, y + 240), ItemRect(IDC_LOGIN_PICTURE));
    EXPECT_EQ(CRect(x + 121, y + 76, x + 286, y + 96), ItemRect(IDC_LOGIN_USER));
    EXPECT_EQ(CRect(x + 121, y + 109, x + 286, y + 129), ItemRect(IDC_LOGIN_PASSWORD));
    EXPECT_EQ(CRect(x + 124, y + 144, x + 136, y + 157), ItemRect(IDC_LOGIN_REMEMBER));
    EXPECT_EQ(CRect(x + 302, y + 80, x + 353, y + 155), view->GetLoginArea());
    EXPECT_EQ(CRect(x + 265, y + 190, x + 375, y + 217), view->GetRegisterArea());
    EXPECT_EQ(::GetFocus(), Item(IDC_LOGIN_USER));
    // The password field hides what is typed.
    EXPECT_NE(0, ::GetWindowLongA(Item(IDC_LOGIN_PASSWORD), GWL_STYLE) & ES_PASSWORD);

    // Over each area the tooltip gets its tool with the area's text.
    const CPoint overLogin = view->GetLoginArea().CenterPoint();
    ::PostMessageA(view->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(overLogin.x, overLogin.y));
    Pump();
    EXPECT_EQ("IDC_USER_LOGIN_TIPS",
              std::string(view->GetToolTip().GetText(view, CLoginVellumarFormView::kLoginToolId)));
    EXPECT_EQ(RGB(231, 235, 247), view->GetToolTip().GetTipBkColor());
    const CPoint overRegister = view->GetRegisterArea().CenterPoint();
    ::PostMessageA(view->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(overRegister.x, overRegister.y));
    Pump();
    EXPECT_EQ("IDC_USER_REGISTER_TIPS",
              std::string(view->GetToolTip().GetText(view, CLoginVellumarFormView::kRegisterToolId)));
    // A new layout takes the tools away; they come back with the mouse.
    EXPECT_EQ(2, view->GetToolTip().GetToolCount());

    // A pane smaller than the picture cuts it at the top and the left.
    frame->MoveWindow(0, 0, 300, 200);
    FitView();
    view->GetClientRect(&client);
    EXPECT_EQ((client.Width() - 402) / 2, ItemRect(IDC_LOGIN_PICTURE).left);
    EXPECT_LT(ItemRect(IDC_LOGIN_PICTURE).top, 0);
    EXPECT_EQ(0, view->GetToolTip().GetToolCount());
}

TEST_F(LoginViewTest, EnterLogsInAndADownloadFillsTheLibrary)
{
    // Empty fields are refused before anything is sent.
    Type(IDC_LOGIN_USER, "ann");
    PressEnterIn(IDC_LOGIN_USER);
    EXPECT_EQ(std::vector<std::string>{"IDC_NAMEPWD_NOTEMPTY"}, boxes);
    EXPECT_TRUE(TakeReceived().empty());

    // A refusal is reported and the view stays.
    boxes.clear();
    Type(IDC_LOGIN_PASSWORD, "wrong");
    PressEnterIn(IDC_LOGIN_PASSWORD);
    EXPECT_EQ(std::vector<std::string>{"IDS_LOGINFAILED"}, boxes);
    EXPECT_EQ(0, loggedIn);
    EXPECT_FALSE(session->IsLoggedIn());

    // The right password with Enter: the session is in and the frame told.
    boxes.clear();
    TakeReceived();
    ::SendMessageA(Item(IDC_LOGIN_REMEMBER), BM_SETCHECK, BST_UNCHECKED, 0);
    Type(IDC_LOGIN_PASSWORD, "pw");
    SaveWindowShot(frame->GetSafeHwnd(), "login_view");
    PressEnterIn(IDC_LOGIN_PASSWORD);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(1, loggedIn);
    EXPECT_TRUE(session->IsLoggedIn());
    std::vector<XmlElementPtr> sent = TakeReceived();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("ann", Attr(Find(sent[0].Get(), "Xml/Login").Get(), "UserName"));
    // The box's new state is kept for the next start.
    EXPECT_EQ(0, g_pAlbumDB->GetConfigInt("LoginRememberMe", -1));

    // Logged in, the web tab's download brings the user's albums.
    const int category = GetXMLAttributeNumber(Control("put?user=ann&kind=C&name=Trips").Get(), "UID", 0);
    const int album = GetXMLAttributeNumber(
        Control("put?user=ann&kind=A&name=Rome&parent=" + std::to_string(category)).Get(), "UID", 0);
    const std::string picture = folder + "\\p.jpg";
    ASSERT_TRUE(WriteJpeg(picture, 64, 48));
    Control("put?user=ann&kind=P&name=Forum&parent=" + std::to_string(album), ReadFileBytes(picture));
    ASSERT_EQ("S", Attr(session->StartSynch("O").Get(), "Status"));
    ASSERT_TRUE(session->WaitForSynch(60000));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(1, Count("Select count(*) From Category Where Type='O' and Name='Trips'"));
    EXPECT_EQ(1, Count("Select Photos From AlbumG Where Type='O' and Name='Rome'"));
    EXPECT_EQ(64, Count("Select Width From Photo Where Type='O' and Name='Forum'"));
}

TEST_F(LoginViewTest, AClickOnTheLoginAreaLogsInAndTheSavedLoginFillsTheFields)
{
    Type(IDC_LOGIN_USER, "ann");
    Type(IDC_LOGIN_PASSWORD, "pw");
    // A click beside the areas does nothing.
    ClickAt(view->GetLoginArea().TopLeft() - CSize(5, 5));
    EXPECT_EQ(0, loggedIn);
    ClickAt(view->GetLoginArea().CenterPoint());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(1, loggedIn);
    // Once in, another log-in sends nothing.
    TakeReceived();
    ClickAt(view->GetLoginArea().CenterPoint());
    EXPECT_EQ(1, loggedIn);
    EXPECT_TRUE(TakeReceived().empty());

    // With remember-me on, the next view starts with the saved login.
    CLoginVellumarFormView* second = new CLoginVellumarFormView;
    ASSERT_TRUE(second->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST + 1,
                               nullptr));
    second->OnInitialUpdate();
    char user[64] = {0}, password[64] = {0};
    ::GetDlgItemTextA(second->GetSafeHwnd(), IDC_LOGIN_USER, user, sizeof(user));
    ::GetDlgItemTextA(second->GetSafeHwnd(), IDC_LOGIN_PASSWORD, password, sizeof(password));
    EXPECT_EQ("ann", std::string(user));
    EXPECT_EQ("pw", std::string(password));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(second->GetSafeHwnd(), IDC_LOGIN_REMEMBER));
    second->DestroyWindow();
}

// Another user's login through the view, after the person uploaded a clip
// of their own to the previous account: nothing of theirs goes, neither
// the uploaded clip nor one never uploaded, with their albums, categories,
// words and files; the uploaded one only forgets the old account's ids and
// goes up to the new account as a new video.
TEST_F(LoginViewTest, AnotherUsersLoginKeepsThePersonsVideosAndTheirFiles)
{
    Control("user?name=bob&pwd=pw2");
    const int32_t branch = g_pAlbumDB->GetRootBranchDUID("V");
    struct Clip {
        const char* category;
        const char* album;
        const char* name;
        int32_t categoryUID, albumUID, videoUID;
    };
    Clip clips[] = {{"Movies", "Clips", "boats"}, {"Home videos", "Mine", "cat"}};
    for (Clip& clip : clips) {
        clip.categoryUID = g_pAlbumDB->ExecSQL(
            SqlText("Insert Into Category(Name, Type, PUID) Values('%q', 'V', %d)", clip.category, branch), true);
        clip.albumUID = g_pAlbumDB->ExecSQL(
            SqlText("Insert Into AlbumV(Name, PUID, Videos) Values('%q', %d, 1)", clip.album, clip.categoryUID), true);
        clip.videoUID = g_pAlbumDB->ExecSQL(SqlText("Insert Into Video(Name, ExName, Type, PUID, OrderNum, Width, "
                                                    "Height) Values('%q', 'avi', 'V', %d, 1, 320, 240)",
                                                    clip.name, clip.albumUID),
                                            true);
        g_pAlbumDB->SetDUID(clip.albumUID, "AlbumV", clip.videoUID);
        g_pAlbumDB->SetKeywords(clip.videoUID, clip.name, CAlbumDB::LinkOwner::Video, true);
        for (const CString& file :
             {StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", clip.albumUID, clip.videoUID, "avi"),
              StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", clip.albumUID, clip.videoUID, "avi")}) {
            const std::string path(file);
            CreateDirectoryRecursive(path.substr(0, path.rfind('\\')).c_str());
            WriteFileBytes(path, "clip");
        }
    }
    const Clip& uploaded = clips[0];
    const std::string flv = folder + "\\up.flv", jpg = folder + "\\up.jpg";
    WriteFileBytes(flv, std::string(3000, 'v'));
    WriteFileBytes(jpg, std::string(300, 'f'));

    // As bob, the first clip goes to his account; the account also knows
    // its category by an id.
    ASSERT_TRUE(session->Login("bob", "pw2", true));
    ASSERT_EQ(1, session->SynchUploadVideo(uploaded.videoUID, nullptr, flv.c_str(), jpg.c_str(), nullptr));
    ASSERT_GT(Count(SqlText("Select VLUID From Video Where UID=%d", uploaded.videoUID)), 0);
    ASSERT_GT(Count(SqlText("Select VLUID From AlbumV Where UID=%d", uploaded.albumUID)), 0);
    g_pAlbumDB->ExecSQL(SqlText("Update Category Set VLUID=77 Where UID=%d", uploaded.categoryUID));
    const std::string before = std::string(g_pAlbumDB->QueryString(
        "Select group_concat(UID||'/'||Name||'/'||PUID||'/'||OrderNum) From (Select * From Video Order by UID)"));

    // The next start remembers bob; ann logs in through the view.
    std::unique_ptr<CWebSession> started(new CWebSession);
    started->WaitForLinksThread();
    ASSERT_EQ("bob", std::string(started->GetUserName()));
    view->SetSession(started.get());
    session.swap(started);
    started.reset();
    boxes.clear();
    Type(IDC_LOGIN_USER, "ann");
    Type(IDC_LOGIN_PASSWORD, "pw");
    PressEnterIn(IDC_LOGIN_PASSWORD);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    ASSERT_EQ(1, loggedIn);

    EXPECT_EQ(before, std::string(g_pAlbumDB->QueryString("Select group_concat(UID||'/'||Name||'/'||PUID||'/'||"
                                                          "OrderNum) From (Select * From Video Order by UID)")));
    for (const Clip& clip : clips) {
        SCOPED_TRACE(clip.name);
        EXPECT_EQ(1, Count(SqlText("Select count(*) From Category Where UID=%d and Type='V'", clip.categoryUID)));
        EXPECT_EQ(1, Count(SqlText("Select count(*) From AlbumV Where UID=%d and PUID=%d and Videos=1 and DUID=%d",
                                   clip.albumUID, clip.categoryUID, clip.videoUID)));
        EXPECT_EQ(clip.name, std::string(g_pAlbumDB->GetKeywords(clip.videoUID, CAlbumDB::LinkOwner::Video)));
        EXPECT_TRUE(IsExistingFile(StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", clip.albumUID, clip.videoUID,
                                                  "avi")));
        EXPECT_TRUE(IsExistingFile(StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", clip.albumUID, clip.videoUID,
                                                   "avi")));
        // None of bob's ids is left, as on a clip never uploaded.
        EXPECT_EQ(1, Count(SqlText("Select Video.VLUID is null and AlbumV.VLUID=0 and Category.VLUID=0 From Video"
                                   " join AlbumV on AlbumV.UID=Video.PUID join Category on Category.UID=AlbumV.PUID"
                                   " Where Video.UID=%d",
                                   clip.videoUID)));
    }

    // The clip goes up to ann's account as a new video in a new album.
    TakeReceived();
    ASSERT_EQ(1, session->SynchUploadVideo(uploaded.videoUID, nullptr, flv.c_str(), jpg.c_str(), nullptr));
    std::vector<XmlElementPtr> sent = TakeReceived();
    ASSERT_EQ(1u, sent.size());
    XmlElementPtr upload = Find(sent[0].Get(), "Xml/Synch");
    EXPECT_EQ("", Attr(upload.Get(), "VLUID"));
    EXPECT_EQ("0", Attr(upload.Get(), "VLAUID"));
    EXPECT_EQ("boats", Attr(upload.Get(), "Keywords"));
    for (XmlElementPtr& user : FindAll(ServiceState().Get(), "User")) {
        SCOPED_TRACE(Attr(user.Get(), "Name"));
        EXPECT_EQ(1u, FindAll(user.Get(), "V").size());
        EXPECT_EQ(1u, FindAll(user.Get(), "VA").size());
    }
    EXPECT_GT(Count(SqlText("Select VLUID From Video Where UID=%d", uploaded.videoUID)), 0);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

}  // namespace
