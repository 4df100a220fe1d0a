// The web album tab in the running program's main window under Wine,
// against the loopback service: logging in through the login view, the
// tool strip's Sync button under the real mouse, a session the service no
// longer knows, and the progress view of a synchronisation that failed.
#include "tests/web/WebTestSupport.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/LangText.h"
#include "browser/ProgressDlg.h"
#include "browser/RightTopFormView.h"
#include "framework/Afx.h"
#include "resources/resource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestWindows.h"
#include "ui/TabView1.h"
#include "web/LoginVellumarFormView.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 30000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

std::string WindowText(HWND window)
{
    char text[256] = {0};
    ::SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

class WebTabProgramTest : public WebTest {
protected:
    // A message box as the user met it: its text, and whether the
    // synchronisation's progress view still covered the tab then.
    struct Shown {
        std::string text;
        bool progressShown = false;
    };

    void SetUp() override
    {
        WebTest::SetUp();
        // The service holds ann's category with an album of one photo.
        Control("user?name=ann&pwd=pw");
        const std::string category = Attr(Control("put?user=ann&kind=C&name=Sea").Get(), "UID");
        const std::string album = Attr(Control("put?user=ann&kind=A&name=Waves&parent=" + category).Get(), "UID");
        const std::string picture = folder + "\\wave.jpg";
        ASSERT_TRUE(WriteJpeg(picture, 80, 60));
        m_photoPath = "/files/" +
                      Attr(Control("put?user=ann&kind=P&name=Wave&parent=" + album, webtest::ReadFileBytes(picture)).Get(),
                           "UID") +
                      ".jpg";

        m_previousTexts = SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });
        ASSERT_TRUE(m_main.Create(m_programFolder.Path(), "English"));
        m_frame = m_main.Frame();
        // The failures come from the synchronisation's own thread.
        AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_shown.push_back({text, g_pSyncProgress && ::IsWindowVisible(g_pSyncProgress->GetSafeHwnd())});
            return IDOK;
        });
        m_session = m_frame->GetWebSession();
        ASSERT_TRUE(m_session->WaitForLinksThread());
        for (int row = kFirstTabRow; row <= kLastTabRow; ++row)
            if (std::string(TabTypeOfRow(row)) == "O")
                m_webRow = row;
        ASSERT_GT(m_webRow, 0);
    }
    void TearDown() override
    {
        m_main.Destroy();
        m_frame = nullptr;
        SetLangTextSource(m_previousTexts);
        WebTest::TearDown();
    }

    std::vector<Shown> TakeShown()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<Shown> shown;
        shown.swap(m_shown);
        return shown;
    }
    CLoginVellumarFormView* LoginView()
    {
        return DYNAMIC_DOWNCAST(CLoginVellumarFormView, m_frame->GetSplitter().GetRowPane(kLoginRow));
    }
    HWND LoginField(int id) { return ::GetDlgItem(LoginView()->GetSafeHwnd(), id); }
    // Types into the field of the login view as a person does: a click in
    // it, what it held selected, the text.
    void TypeInto(int id, const char* text)
    {
        HWND field = LoginField(id);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        CRect client;
        ::GetClientRect(field, &client);
        ClickInWindow(field, client.CenterPoint());
        Pump([field] { return ::GetFocus() == field; }, 5000);
        ::SendMessageA(field, EM_SETSEL, 0, -1);
        ASSERT_TRUE(TypeText(text));
        Pump([field, text] { return WindowText(field) == text; }, 5000);
    }
    // Enter in the password field; the web tab shows once the session is in.
    bool PressEnterToLogIn()
    {
        HWND password = LoginField(IDC_LOGIN_PASSWORD);
        CRect client;
        ::GetClientRect(password, &client);
        ClickInWindow(password, client.CenterPoint());
        Pump([password] { return ::GetFocus() == password; }, 5000);
        PressKey(VK_RETURN);
        return Pump([this] { return m_session->IsLoggedIn() && m_frame->GetCurrentRow() == m_webRow; });
    }
    // The web tab's Sync button under the real mouse, then the end of the
    // synchronisation it started.
    bool PressSyncAndWait()
    {
        CTabView1* pane = m_frame->GetCurrentTabPane();
        HWND button = pane ? ::GetDlgItem(pane->GetToolStrip()->GetSafeHwnd(), IDC_TOOLSTRIP_SYNCH) : nullptr;
        if (!button || !::IsWindowVisible(button)) {
            ADD_FAILURE() << "no Sync button on the web tab";
            return false;
        }
        // A second click as quick as a double-click is one to the button.
        Pump([] { return false; }, ::GetDoubleClickTime() + 100);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        CRect client;
        ::GetClientRect(button, &client);
        ClickInWindow(button, client.CenterPoint());
        if (!Pump([] { return g_pSyncProgress != nullptr; }, 10000)) {
            ADD_FAILURE() << "the Sync button started nothing";
            return false;
        }
        return Pump([this] {
            return !m_session->IsSynchRunning() && g_pSyncProgress == nullptr && m_frame->m_nSynchKind == 0;
        });
    }

    CTempFolder m_programFolder;
    CTestMainFrame m_main;
    CMainFrame* m_frame = nullptr;
    CWebSession* m_session = nullptr;
    int m_webRow = 0;
    std::string m_photoPath;
    LangTextSource m_previousTexts = nullptr;
    std::mutex m_lock;
    std::vector<Shown> m_shown;
};

// The service restarted (or let the session lapse) while the user was
// logged in: the next Sync says so in the user's words, the login view
// stands in for the web tab with the saved login, and a login there brings
// the web albums without a restart of the program.
TEST_F(WebTabProgramTest, ARefusedSessionShowsTheLoginViewAndANewLoginSynchronisesWithoutARestart)
{
    m_frame->SelectTab(m_webRow);
    ASSERT_EQ(static_cast<int>(kLoginRow), m_frame->GetCurrentRow());
    TypeInto(IDC_LOGIN_USER, "ann");
    TypeInto(IDC_LOGIN_PASSWORD, "pw");
    ASSERT_TRUE(PressEnterToLogIn());
    ASSERT_TRUE(TakeShown().empty());

    Control("logout?user=ann");
    ASSERT_TRUE(PressSyncAndWait());
    const std::vector<Shown> shown = TakeShown();
    ASSERT_EQ(1u, shown.size());
    const std::string expected(theApp.GetLangString("IDS_SESSION_ENDED"));
    EXPECT_NE("IDS_SESSION_ENDED", expected) << "the text is in the language file";
    EXPECT_EQ(expected, shown[0].text);
    EXPECT_FALSE(shown[0].progressShown) << "the progress view was still over the tab";
    EXPECT_FALSE(m_session->IsLoggedIn());
    ASSERT_TRUE(Pump([this] { return m_frame->GetCurrentRow() == kLoginRow; }, 10000))
        << "row " << m_frame->GetCurrentRow();
    EXPECT_TRUE(LoginView()->IsWindowVisible());
    SaveWindowShot(m_frame->GetSafeHwnd(), "web-tab-session-ended");
    // Remember-me was on: the saved login fills the view.
    EXPECT_EQ("ann", WindowText(LoginField(IDC_LOGIN_USER)));
    EXPECT_EQ("pw", WindowText(LoginField(IDC_LOGIN_PASSWORD)));
    EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O'"));

    // Logged in again, Sync brings the album.
    ASSERT_TRUE(PressEnterToLogIn());
    ASSERT_TRUE(PressSyncAndWait());
    for (const Shown& box : TakeShown())
        ADD_FAILURE() << box.text;
    EXPECT_EQ(1, Count("Select count(*) From Photo Where Type='O' and Name='Wave' and Synching='N'"));
    EXPECT_EQ(1, Count("Select Photos From AlbumG Where Type='O' and Name='Waves'"));
}

// However the synchronisation fails, the user reads the failure with the
// progress view gone, and the session stays: only a refused session ends
// it.
TEST_F(WebTabProgramTest, AFailedSynchronisationTakesItsProgressViewAwayBeforeItTellsOfTheFailure)
{
    m_frame->SelectTab(m_webRow);
    TypeInto(IDC_LOGIN_USER, "ann");
    TypeInto(IDC_LOGIN_PASSWORD, "pw");
    ASSERT_TRUE(PressEnterToLogIn());
    const struct {
        const char* what;
        std::string fault;
        const char* message;  // a language key, or the service's text
    } cases[] = {
        {"the request dropped", "path=/synch.aspx&kind=close", "IDS_SYNCH_CONNECTIONFAILED"},
        {"the service refused", "path=/synch.aspx&kind=refuse&error=Busy", "Busy"},
        {"the photo's file missing", "path=" + m_photoPath + "&kind=404&count=-1", "IDS_SYNCH_CONNECTIONFAILED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Control("fault?" + c.fault);
        ASSERT_TRUE(PressSyncAndWait());
        Control("clearfaults");
        const std::vector<Shown> shown = TakeShown();
        ASSERT_EQ(1u, shown.size());
        const std::string expected =
            std::string(c.message).rfind("IDS_", 0) == 0 ? std::string(theApp.GetLangString(c.message)) : c.message;
        EXPECT_EQ(expected, shown[0].text);
        EXPECT_FALSE(shown[0].progressShown) << "the progress view was still over the tab";
        EXPECT_TRUE(m_session->IsLoggedIn());
        EXPECT_EQ(m_webRow, m_frame->GetCurrentRow());
        EXPECT_EQ(0, Count("Select count(*) From Photo Where Type='O'"));
    }
    ASSERT_TRUE(PressSyncAndWait());
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(1, Count("Select count(*) From Photo Where Type='O'"));
}

}  // namespace
