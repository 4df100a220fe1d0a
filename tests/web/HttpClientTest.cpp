// The transport against the loopback service: where the request document
// travels, what the body carries, replies that are refusals or no replies
// at all, downloads, and the progress notices.
#include "tests/web/WebTestSupport.h"

#include <atomic>
#include <memory>
#include <thread>

#include "base/FileHelpers.h"
#include "web/HttpClient.h"

using namespace webtest;

namespace {

class HttpClientTest : public WebTest {
protected:
    std::unique_ptr<CHttpClient> Connected(const std::string& path)
    {
        std::unique_ptr<CHttpClient> client(new CHttpClient("VLTest: yes\r\n"));
        EXPECT_EQ(client->Connect(ServiceUrl(path).c_str(), 5000), 1);
        return client;
    }
    // A Login document whose serialised text is exactly `chars` long.
    XmlElementPtr LoginOfLength(int chars)
    {
        XmlElementPtr login = CreateXmlElement(g_pAlbumDB, "Login");
        SetXMLAttribute(login.Get(), "PWD", "");
        SetXMLAttribute(login.Get(), "VLCode", kVellumarClientCode);
        SetXMLAttribute(login.Get(), "UserName", "");
        BSTR xml = nullptr;
        login->get_xml(&xml);
        const int base = static_cast<int>(SysStringLen(xml));
        SysFreeString(xml);
        SetXMLAttribute(login.Get(), "UserName", std::string(chars - base, 'u').c_str());
        return login;
    }
};

TEST_F(HttpClientTest, DocumentRidesInTheHeaderUpTo1000CharactersThenInAUtf16Body)
{
    const struct {
        int chars;
        bool withFile;
        const char* via;
    } cases[] = {
        {1000, false, "header"},
        {1001, false, "body"},
        {1500, true, "header"},  // a request with a file keeps its document in the header
    };
    const std::string file = folder + "\\body.bin";
    WriteFileBytes(file, "0123456789");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chars);
        auto client = Connected("/Login.aspx");
        XmlElementPtr login = LoginOfLength(c.chars);
        XmlElementPtr reply = client->PostRequest(login.Get(), c.withFile ? file.c_str() : nullptr, true);
        ASSERT_TRUE(reply);
        EXPECT_EQ(Attr(reply.Get(), "Token"), "");  // refused, but a reply

        auto received = TakeReceived();
        ASSERT_EQ(received.size(), 1u);
        IXMLDOMElement* request = received[0].Get();
        EXPECT_EQ(Attr(request, "Via"), c.via);
        EXPECT_EQ(Attr(request, "XmlChars"), std::to_string(c.chars));
        EXPECT_EQ(Attr(request, "Shape"), "");
        EXPECT_EQ(Attr(Find(request, "Xml/Login").Get(), "UserName"), Attr(login.Get(), "UserName"));
        EXPECT_EQ(ReceivedHeader(request, "VLTest"), "yes");
        EXPECT_EQ(ReceivedHeader(request, "User-Agent"), kVellumarClientCode);
        if (std::string(c.via) == "body") {
            EXPECT_EQ(ReceivedHeader(request, "VLXML"), "<XMLBody/>");
            EXPECT_EQ(Attr(request, "BodyLength"), std::to_string(2 * c.chars));
        }
    }
}

TEST_F(HttpClientTest, FileBodiesArriveWholeWhateverTheirSize)
{
    std::string big(250 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 131 + (i >> 9));
    const struct {
        const char* name;
        std::string first;
        std::string second;
        bool two;
    } cases[] = {
        {"empty file", "", "", false},
        {"under 100 bytes", "tiny body", "", false},
        {"99 bytes", std::string(99, 'x'), "", false},
        {"large", big, "", false},
        {"two files", big.substr(0, 1234), "second file", true},
        {"two small files", "a", "bc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(folder + "\\first.bin", c.first);
        WriteFileBytes(folder + "\\second.bin", c.second);
        auto client = Connected("/synch.aspx");
        XmlElementPtr synch = CreateXmlElement(g_pAlbumDB, "Synch");
        SetXMLAttribute(synch.Get(), "Token", "none");
        XmlElementPtr reply =
            c.two ? client->PostRequestFiles(synch.Get(), (folder + "\\first.bin").c_str(), true,
                                             (folder + "\\second.bin").c_str())
                  : client->PostRequest(synch.Get(), (folder + "\\first.bin").c_str(), true);
        ASSERT_TRUE(reply);
        EXPECT_EQ(Attr(reply.Get(), "Status"), "F");
        EXPECT_EQ(std::string(client->GetLastErrorText()), "NotLoggedIn");

        auto received = TakeReceived();
        ASSERT_EQ(received.size(), 1u);
        const std::string body = c.first + c.second;
        EXPECT_EQ(Attr(received[0].Get(), "BodyLength"), std::to_string(body.size()));
        auto parts = FindAll(received[0].Get(), "Part");
        if (body.empty()) {
            EXPECT_TRUE(parts.empty());
        } else {
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_EQ(Attr(parts[0].Get(), "Sha256"), Sha256Hex(body));
        }
    }
}

TEST_F(HttpClientTest, UnreadableFileSendsNothing)
{
    auto client = Connected("/synch.aspx");
    XmlElementPtr synch = CreateXmlElement(g_pAlbumDB, "Synch");
    EXPECT_FALSE(client->PostRequest(synch.Get(), (folder + "\\missing.jpg").c_str(), true));
    EXPECT_FALSE(client->PostRequestFiles(synch.Get(), (folder + "\\missing.flv").c_str(), true,
                                          (folder + "\\missing.jpg").c_str()));
    EXPECT_TRUE(TakeReceived().empty());
}

TEST_F(HttpClientTest, LineBreaksInValuesReachTheServiceUnchanged)
{
    auto client = Connected("/Login.aspx");
    XmlElementPtr login = CreateXmlElement(g_pAlbumDB, "Login");
    SetXMLAttribute(login.Get(), "UserName", "first line\r\nsecond line\nthird");
    SetXMLAttribute(login.Get(), "PWD", "it's <100%> & \"quoted\"");
    SetXMLAttribute(login.Get(), "VLCode", kVellumarClientCode);
    ASSERT_TRUE(client->PostRequest(login.Get(), nullptr, true));
    auto received = TakeReceived();
    ASSERT_EQ(received.size(), 1u);
    XmlElementPtr seen = Find(received[0].Get(), "Xml/Login");
    EXPECT_EQ(Attr(seen.Get(), "UserName"), "first line\r\nsecond line\nthird");
    EXPECT_EQ(Attr(seen.Get(), "PWD"), "it's <100%> & \"quoted\"");
}

TEST_F(HttpClientTest, RefusedReplyIsStillReturnedWithItsError)
{
    Control("fault?path=/Login.aspx&kind=refuse&error=Service%20busy");
    auto client = Connected("/Login.aspx");
    XmlElementPtr reply = client->PostRequest(LoginOfLength(100).Get(), nullptr, true);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Attr(reply.Get(), "Status"), "F");
    EXPECT_EQ(std::string(client->GetLastErrorText()), "Service busy");
}

TEST_F(HttpClientTest, BrokenRepliesGiveNoElement)
{
    for (const char* kind : {"close", "notxml", "404"}) {
        SCOPED_TRACE(kind);
        Control(std::string("fault?path=/Login.aspx&kind=") + kind);
        auto client = Connected("/Login.aspx");
        EXPECT_FALSE(client->PostRequest(LoginOfLength(100).Get(), nullptr, true));
        // The same client carries on with the next request.
        EXPECT_TRUE(client->PostRequest(LoginOfLength(100).Get(), nullptr, true));
    }
    CHttpClient dead;
    if (dead.Connect(DeadUrl("/Login.aspx").c_str(), 2000)) {
        EXPECT_FALSE(dead.PostRequest(LoginOfLength(100).Get(), nullptr, true));
    }
}

std::string QueryEscaped(const std::string& text)
{
    std::string out;
    for (unsigned char ch : text) {
        if (isalnum(ch) || ch == '-' || ch == '_' || ch == '.') {
            out += static_cast<char>(ch);
        } else {
            char hex[4];
            wsprintfA(hex, "%%%02X", ch);
            out += hex;
        }
    }
    return out;
}

// Replies are data, never instructions to the parser: a reply that brings a
// document type definition (internal entities that would expand, external
// ones that would read a local file) is refused; a plain one still reads.
TEST_F(HttpClientTest, RepliesWithADocumentTypeAreRefused)
{
    const std::string secret = folder + "\\secret.txt";
    WriteFileBytes(secret, "SECRET");
    std::string fileUrl = "file:///" + secret;
    for (char& ch : fileUrl)
        if (ch == '\\')
            ch = '/';
    const std::string bodies[] = {
        "<!DOCTYPE Login [<!ENTITY t \"EXPANDED\">]><Login Token=\"&t;\" CookieName=\"c\"/>",
        "<!DOCTYPE Login [<!ENTITY x SYSTEM \"" + fileUrl + "\">]><Login Token=\"t\">&x;</Login>",
        "<!DOCTYPE Login [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><Login Token=\"&c;\"/>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Login SYSTEM \"" + fileUrl + "\"><Login Token=\"t\"/>",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        Control("fault?path=/Login.aspx&kind=body&error=" + QueryEscaped(body));
        auto client = Connected("/Login.aspx");
        XmlElementPtr reply = client->PostRequest(LoginOfLength(100).Get(), nullptr, true);
        EXPECT_FALSE(reply);
        if (reply) {
            EXPECT_EQ(Attr(reply.Get(), "Token").find("EXPANDED"), std::string::npos);
            EXPECT_EQ(Attr(reply.Get(), "Token").find("aaaa"), std::string::npos);
        }
    }
    Control("fault?path=/Login.aspx&kind=body&error=" + QueryEscaped("<?xml version=\"1.0\"?><Login Token=\"t&amp;1\"/>"));
    auto client = Connected("/Login.aspx");
    XmlElementPtr reply = client->PostRequest(LoginOfLength(100).Get(), nullptr, true);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Attr(reply.Get(), "Token"), "t&1");
}

TEST_F(HttpClientTest, DownloadSucceedsOnlyWithStatusAndFullBody)
{
    const std::string picture = "\xFF\xD8 picture bytes " + std::string(70000, 'p');
    Control("file?path=/files/pic.jpg", picture);
    const struct {
        const char* fault;
        int result;
    } cases[] = {
        {"", 1},
        {"nolength", 1},   // no length, but VLStatus "S": read to the end
        {"nostatus", 0},
        {"refuse", 0},     // VLStatus "F"
        {"404", 0},
        {"close", 0},
    };
    const std::string target = folder + "\\pic.jpg";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        WriteFileBytes(target, "old contents");
        // Every request of this case meets the fault: WinINet itself sends
        // a GET again when the connection drops.
        if (*c.fault)
            Control(std::string("fault?path=/files/pic.jpg&count=-1&kind=") + c.fault);
        auto client = Connected("/files/pic.jpg");
        EXPECT_EQ(client->DownloadFile(target.c_str()), c.result);
        EXPECT_TRUE(ReadFileBytes(target) == (c.result ? picture : "old contents"));
        EXPECT_FALSE(IsExistingFile((target + ".part").c_str()));
        // The same rules for a download into memory.
        std::string body = "old";
        EXPECT_EQ(client->DownloadData(ServiceUrl("/files/pic.jpg").c_str(), body), c.result);
        EXPECT_TRUE(body == (c.result ? picture : ""));
        Control("clearfaults");
    }
    auto client = Connected("/files/none.jpg");
    EXPECT_EQ(client->DownloadFile(target.c_str()), 0);
    std::string body;
    EXPECT_EQ(client->DownloadData(ServiceUrl("/files/none.jpg").c_str(), body), 0);
}

TEST_F(HttpClientTest, DownloadsIntoMemoryKeepTheConnectionAndStayOnItsHost)
{
    const std::string first = "\xFF\xD8 first " + std::string(3 << 20, 'a');
    const std::string second = "\xFF\xD8 second " + std::string(1000, 'b');
    Control("file?path=/files/1.jpg", first);
    Control("file?path=/files/2.jpg", second);
    auto client = Connected("/synch.aspx");
    TakeReceived();
    std::string body;
    ASSERT_EQ(client->DownloadData(ServiceUrl("/files/1.jpg").c_str(), body), 1);
    EXPECT_TRUE(body == first);
    ASSERT_EQ(client->DownloadData(ServiceUrl("/files/2.jpg").c_str(), body), 1);
    EXPECT_TRUE(body == second);
    const std::vector<XmlElementPtr> received = TakeReceived();
    ASSERT_EQ(2u, received.size());
    // One connection carried both.
    EXPECT_EQ(Attr(received[0].Get(), "Connection"), Attr(received[1].Get(), "Connection"));
    // Another host or port is not this connection's to fetch.
    EXPECT_EQ(client->DownloadData(DeadUrl("/files/1.jpg").c_str(), body), 0);
    EXPECT_TRUE(body.empty());
}

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == GetRequestStatusMessage())
        SetWindowLongPtrA(window, GWLP_USERDATA, GetWindowLongPtrA(window, GWLP_USERDATA) + 1);
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(HttpClientTest, UploadReportsProgressInWholePercent)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VLProgressCounter";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("VLProgressCounter", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    // A body of 100 pieces or more moves by one per cent; a short one goes
    // in pieces of 64 KiB.
    const struct {
        size_t bytes;
        LONG_PTR fewest, most;
    } cases[] = {{100 * 65536 + 37, 100, 103}, {200 * 1000, 4, 6}, {50, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        SetProgressText("");
        g_hProgressWnd = window;
        WriteFileBytes(folder + "\\upload.bin", std::string(c.bytes, 'z'));
        auto client = Connected("/synch.aspx");
        XmlElementPtr synch = CreateXmlElement(g_pAlbumDB, "Synch");
        EXPECT_TRUE(client->PostRequest(synch.Get(), (folder + "\\upload.bin").c_str(), true));
        g_hProgressWnd = nullptr;
        const LONG_PTR notices = GetWindowLongPtrA(window, GWLP_USERDATA);
        EXPECT_GE(notices, c.fewest);
        EXPECT_LE(notices, c.most);
        EXPECT_EQ(std::string(GetProgressText()), ": 100%");
    }
    DestroyWindow(window);
}

// Two transfers report at once while the window's thread reads: every text
// read is one whole report.
TEST_F(HttpClientTest, ProgressFromTwoThreadsIsReadWhole)
{
    std::atomic<bool> stop(false);
    std::atomic<int> torn(0);
    std::thread reader([&] {
        while (!stop) {
            const std::string text(GetProgressText());
            if (!text.empty() && (text.size() < 4 || text.compare(0, 2, ": ") != 0 || text.back() != '%'))
                ++torn;
        }
    });
    auto report = [](int64_t total) {
        CHttpClient client;
        for (int i = 0; i < 20000; ++i)
            client.ReportProgress(i % total, total);
    };
    std::thread first(report, 7);
    std::thread second(report, 1000003);
    first.join();
    second.join();
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
