// The session: the shared XML document, the links page and the URL table
// in Config, the saved login, and waiting for a worker that reports with
// SendMessage.
#include "tests/web/WebTestSupport.h"

#include <comdef.h>
#include <process.h>

#include <atomic>
#include <thread>

#include "framework/Afx.h"
#include "web/WebSession.h"

using namespace webtest;

namespace {

class WebSessionTest : public WebTest {
protected:
    // Reads a setting straight from the database, so a test can compare what was stored with what
    // the session's own getters return.
    std::string Config(const char* key) { return std::string(g_pAlbumDB->GetConfigString(key)); }
};

TEST_F(WebSessionTest, ElementsAreDistinctUnattachedAndJoinable)
{
    XmlElementPtr a = CreateXmlElement(g_pAlbumDB, "A");
    XmlElementPtr b = CreateXmlElement(g_pAlbumDB, "B");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    // A new element belongs to the document but hangs nowhere in its tree, so it has no parent
    // until AppendXMLChild gives it one.
    Microsoft::WRL::ComPtr<IXMLDOMNode> parent;
    a->get_parentNode(parent.GetAddressOf());
    EXPECT_FALSE(parent);
    ASSERT_NO_THROW(AppendXMLChild(a.Get(), b.Get()));
    auto children = GetXMLChildElements(a.Get());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(std::string(GetXMLTagName(children[0].Get())), "B");
    EXPECT_TRUE(GetXMLChildElements(b.Get()).empty());
}

TEST_F(WebSessionTest, MissingDocumentRaisesEPointer)
{
    try {
        CreateXmlElement(nullptr, "Login");
        // FAIL returns from the test, so reaching it cannot be mistaken for the caught error. The
        // catch is there because the HRESULT matters, not just that something was thrown.
        FAIL() << "no error raised";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

// Three threads, the test's own among them, run 300 rounds each against the one document behind
// g_pAlbumDB. The counter is atomic because all three may raise it, and it counts failed rounds,
// not threads.
TEST_F(WebSessionTest, ThreadsBuildOnTheSharedDocumentTogether)
{
    std::atomic<int> wrong{0};
    auto build = [&wrong](const char* tag) {
        // COM is entered per thread, so each worker needs its own call before it touches an
        // element. The element pointers live inside the loop body and are released before
        // CoUninitialize.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        for (int i = 0; i < 300; ++i) {
            XmlElementPtr root = CreateXmlElement(g_pAlbumDB, tag);
            XmlElementPtr child = CreateXmlElement(g_pAlbumDB, "P");
            SetXMLAttributeInt(child.Get(), "UID", i);
            AppendXMLChild(root.Get(), child.Get());
            // A second child would mean another thread's element landed under this root. The
            // fallback of -1 can't pass for a stored UID, since i starts at 0.
            if (GetXMLChildElements(root.Get()).size() != 1 || GetXMLAttributeNumber(child.Get(), "UID", -1) != i)
                ++wrong;
        }
        CoUninitialize();
    };
    std::thread first(build, "Synch");
    std::thread second(build, "Import");
    build("Login");
    // Both joins must come before the count is read and before it goes out of scope, because the
    // workers hold it by reference.
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(WebSessionTest, LinksPageFillsTheTableAndConfig)
{
    CWebSession session;
    // The page is read on a thread of its own, so nothing it fills can be checked before this wait
    // ends.
    session.WaitForLinksThread();
    EXPECT_TRUE(session.IsLinksLoaded());
    EXPECT_EQ(Config("SynchURL"), ServiceUrl("/synch.aspx"));
    EXPECT_EQ(std::string(session.GetURL(kSynchURL)), ServiceUrl("/synch.aspx"));
    EXPECT_EQ(Config("UserFeedbackURL"), ServiceUrl("/UserFeedback.aspx"));
    EXPECT_EQ(Config("VideoWebViewURL"), ServiceUrl("/videowebview.aspx"));
    EXPECT_EQ(g_pAlbumDB->GetConfigInt("VLJPEGQUALITY"), 80);
    EXPECT_EQ(g_pAlbumDB->GetConfigInt("PERVIDEOMAXSIZE"), 50 * 1024 * 1024);
    EXPECT_EQ(session.GetJpegQuality(), 80);
    // HomeURL is ours, never the page's.
    EXPECT_EQ(Config("HomeURL"), ServiceUrl(""));
    auto received = TakeReceived();
    // Starting a session costs the service exactly one request, the one for the links page.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Attr(received[0].Get(), "Path"), "/VLLinksInfoQuery.html");
}

// A page that arrives without an entry clears the stored value, whereas a page that never arrives
// leaves it alone, as NoLinksPageLeavesConfigAsItWas checks.
TEST_F(WebSessionTest, LinksPageWithoutEntriesEmptiesThemUntilTheNextStart)
{
    Control("links?omit=SynchURL,VLJPEGQUALITY");
    {
        CWebSession session;
        session.WaitForLinksThread();
        EXPECT_EQ(Config("SynchURL"), "");
        EXPECT_EQ(std::string(session.GetURL(kSynchURL)), "");
        EXPECT_EQ(g_pAlbumDB->GetConfigInt("VLJPEGQUALITY"), 0);
        // Pictures still go out at the usual quality.
        EXPECT_EQ(session.GetJpegQuality(), 75);
    }
    Control("links");
    // The second session gets no page, so it has only the 0 that the first one left in Config, and
    // the quality must again come out as 75.
    Control("fault?path=/VLLinksInfoQuery.html&kind=404&count=-1");
    CWebSession next;
    next.WaitForLinksThread();
    EXPECT_EQ(next.GetJpegQuality(), 75);
}

TEST_F(WebSessionTest, NoLinksPageLeavesConfigAsItWas)
{
    const struct {
        const char* fault;
        bool deadServer;
    } cases[] = {{"404", false}, {"notxml", false}, {"close", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        PointConfigAt(c.deadServer ? DeadUrl("") : ServiceUrl(""));
        g_pAlbumDB->SetConfigString("SynchURL", "http://kept.example/synch.aspx");
        // 61 is neither the page's 80 nor the fallback 75, so reading it back proves that the
        // stored value was kept and used.
        g_pAlbumDB->SetConfigInt("VLJPEGQUALITY", 61);
        if (*c.fault)
            Control(std::string("fault?path=/VLLinksInfoQuery.html&count=-1&kind=") + c.fault);
        CWebSession session;
        session.WaitForLinksThread();
        EXPECT_EQ(Config("SynchURL"), "http://kept.example/synch.aspx");
        EXPECT_EQ(g_pAlbumDB->GetConfigInt("VLJPEGQUALITY"), 61);
        EXPECT_EQ(std::string(session.GetURL(kSynchURL)), "http://kept.example/synch.aspx");
        EXPECT_EQ(session.GetJpegQuality(), 61);
        Control("reset");
    }
    EXPECT_TRUE(boxes.empty());
}

// The first bar divides user from password and later bars belong to the password: "ann|p|w" gives
// "ann" and "p|w". Without a bar the whole text is the password and the user is empty.
TEST_F(WebSessionTest, SavedLoginIsSplitAtTheBar)
{
    const struct {
        std::string saved;
        const char* user;
        const char* password;
    } cases[] = {
        {"ann|pw", "ann", "pw"},
        {"secret", "", "secret"},
        {"ann|", "ann", ""},
        {"ann|p|w", "ann", "p|w"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // The value is stored as bare bytes without a closing null, so "ann|pw" takes 6 bytes. It
        // has to be in place before the session below is created.
        AfxGetApp()->WriteProfileBinary("General", "VLDataP",
                                        reinterpret_cast<LPBYTE>(const_cast<char*>(c.saved.data())),
                                        static_cast<UINT>(c.saved.size()));
        CWebSession session;
        session.WaitForLinksThread();
        EXPECT_EQ(std::string(session.GetUserName()), c.user);
        EXPECT_EQ(std::string(session.GetPassword()), c.password);
    }
}

// The token follows "?" on a plain page and "&" on one that already has a query. An empty token
// still leaves "token=" in the address, and a null extra adds nothing.
TEST(ServicePageTest, TokenJoinsThePageQuery)
{
    const struct {
        const char* page;
        const char* token;
        const char* extra;
        const char* url;
    } cases[] = {
        {"http://s/search.aspx", "T1", "type=A", "http://s/search.aspx?token=T1&type=A"},
        {"http://s/help.aspx", "T1", nullptr, "http://s/help.aspx?token=T1"},
        {"http://s/help.aspx", "", nullptr, "http://s/help.aspx?token="},  // logged out
        {"http://s/Register.aspx?Action=Register", "", nullptr, "http://s/Register.aspx?Action=Register&token="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(BuildServicePageURL(c.page, c.token, c.extra)), c.url);
}

// Lets the test wait the way the session waits for its threads.
struct CWaitingSession : CWebSession {
    using CWebSession::WaitForThread;
};

// 42 differs from the 0 that a failed SendMessage returns. Everything else must reach
// DefWindowProcA, or the window could not even be created.
LRESULT CALLBACK AnsweringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_APP ? 42 : DefWindowProcA(window, message, wParam, lParam);
}

unsigned __stdcall ReportingWorker(void* window)
{
    // Like a worker reporting progress to the window of the waiting thread.
    const LRESULT answer = SendMessageA(static_cast<HWND>(window), WM_APP, 0, 0);
    // This becomes the thread's exit code, 0 only if the window procedure really answered.
    return answer == 42 ? 0 : 1;
}

// SendMessage blocks the worker until the window's thread handles the message, and that thread is
// the one waiting here. A wait that handled no sent messages would hold both up until the timeout.
TEST_F(WebSessionTest, WaitingForAWorkerAnswersItsSentMessages)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = AnsweringProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VLAnswering";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("VLAnswering", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // A handle from _beginthreadex stays open after the thread ends, so its exit code can still be
    // read, and it must be closed here.
    HANDLE worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ReportingWorker, window, 0, nullptr));
    EXPECT_TRUE(CWaitingSession::WaitForThread(worker, 10000));
    // 99 is a code the worker never returns, so the check also fails if the exit code could not be
    // read.
    DWORD code = 99;
    GetExitCodeThread(worker, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(worker);
    DestroyWindow(window);
}

}  // namespace
