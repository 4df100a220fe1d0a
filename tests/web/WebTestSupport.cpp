/*
 * These helpers drive a loopback HTTP service from inside a test and prepare the library each test
 * works on. ServiceRequest talks to the service over a plain socket, and Control parses the
 * reply's body into an XML element that Find, FindAll and Attr then read. WebTest::SetUp has to
 * run before Control and PointConfigAt are used, because it initialises COM for the parser and
 * opens the library behind g_pAlbumDB. For kill tests the executable starts itself again with an
 * environment variable naming the parent's library. The child recognises itself by that variable
 * and signals a named event, from which the parent counts the time to the kill.
 */
#include "tests/web/WebTestSupport.h"

#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "library/SqlText.h"
#include "crypt/Sha256.h"
#include "framework/Afx.h"
#include "image/PixImage.h"
#include "web/WebSession.h"
#include "web/WebMessages.h"
#include "tests/support/TestProcess.h"

namespace webtest {

namespace {

// The sockets of the control requests, started once whichever program
// (the client's tests, the running program's) makes the first.
void StartSockets()
{
    // A function-local static runs its initialiser on the first call only, so DeadUrl and
    // ServiceRequest can both call this freely.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const CLSID kClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Returns the root element, or an empty pointer when the parser can't be created or the text is
// not well-formed. The root holds its own reference, so it outlives doc.
XmlElementPtr ParseXml(const std::string& text)
{
    Microsoft::WRL::ComPtr<IXMLDOMDocument> doc;
    if (FAILED(CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument,
                                reinterpret_cast<void**>(doc.GetAddressOf()))))
        return XmlElementPtr();
    // Loading has to be synchronous, so that the tree is complete when the root is asked for
    // below.
    doc->put_async(VARIANT_FALSE);
    // The first conversion only counts UTF-16 units. The byte count is passed explicitly, so no
    // terminator is counted; SysAllocStringLen adds one itself.
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR bstr = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bstr, wide);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(bstr, &ok);
    SysFreeString(bstr);
    XmlElementPtr root;
    // The flag is tested because loadXML reports malformed text with S_FALSE, which counts as a
    // success code.
    if (ok == VARIANT_TRUE)
        doc->get_documentElement(root.GetAddressOf());
    return root;
}

}  // namespace

// Zero stands for no service: the variable is unset or doesn't begin with a number. SetUp fails
// the test in that case.
int ServicePort()
{
    const char* port = std::getenv("VL_WEB_PORT");
    return port ? std::atoi(port) : 0;
}

std::string ServiceUrl(const std::string& path) { return "http://127.0.0.1:" + std::to_string(ServicePort()) + path; }

std::string DeadUrl(const std::string& path)
{
    // A port that was just free: bind, read the number, close.
    StartSockets();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays zero from this initialiser, which asks bind for any free port; getsockname
    // then reads back the one chosen.
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    int length = sizeof(addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length);
    closesocket(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
}

// A status of 0 means that the connection failed or the reply had no complete header.
RawReply ServiceRequest(const std::string& method, const std::string& path, const std::string& body)
{
    RawReply reply;
    StartSockets();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<u_short>(ServicePort()));
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        closesocket(s);
        return reply;
    }
    // With HTTP/1.0 and no keep-alive the service closes the connection after its reply, and that
    // close is what ends the receive loop.
    std::string request = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    send(s, request.data(), static_cast<int>(request.size()), 0);
    std::string all;
    char buffer[65536];
    int got;
    while ((got = recv(s, buffer, sizeof(buffer), 0)) > 0)
        all.append(buffer, got);
    closesocket(s);
    const size_t headerEnd = all.find("\r\n\r\n");
    // In "HTTP/1.0 200 OK" the code starts at offset 9 and atoi stops at the space after it. More
    // than 12 bytes guarantees that its three digits are there.
    if (all.size() > 12 && headerEnd != std::string::npos) {
        reply.status = std::atoi(all.c_str() + 9);
        reply.body = all.substr(headerEnd + 4);
    }
    return reply;
}

// The body decides the method: empty sends GET, anything else POST. A failed exchange leaves an
// empty body, so the result is an empty pointer, which SetUp uses to detect a silent service.
XmlElementPtr Control(const std::string& what, const std::string& body)
{
    return ParseXml(ServiceRequest(body.empty() ? "GET" : "POST", "/_control/" + what, body).body);
}

std::vector<XmlElementPtr> TakeReceived()
{
    XmlElementPtr all = Control("received?clear=1");
    return all ? GetXMLChildElements(all.Get()) : std::vector<XmlElementPtr>();
}

XmlElementPtr ServiceState() { return Control("state"); }

// Takes the first child matching each tag and doesn't go back: for "A/B", only the first A is
// searched for a B. An empty path returns the element itself.
XmlElementPtr Find(IXMLDOMElement* element, const std::string& path)
{
    XmlElementPtr current = element;
    std::stringstream steps(path);
    std::string tag;
    while (current && std::getline(steps, tag, '/')) {
        XmlElementPtr next;
        for (const XmlElementPtr& child : GetXMLChildElements(current.Get())) {
            if (std::string(GetXMLTagName(child.Get())) == tag) {
                next = child;
                break;
            }
        }
        current = next;
    }
    return current;
}

std::vector<XmlElementPtr> FindAll(IXMLDOMElement* element, const std::string& tag)
{
    std::vector<XmlElementPtr> out;
    for (const XmlElementPtr& child : GetXMLChildElements(element))
        if (std::string(GetXMLTagName(child.Get())) == tag)
            out.push_back(child);
    return out;
}

std::string Attr(IXMLDOMElement* element, const char* name)
{
    return std::string(GetXMLAttribute(element, name));
}

std::string ReceivedHeader(IXMLDOMElement* request, const char* name)
{
    // HTTP header names ignore case, so the comparison does too; the first match wins.
    for (const XmlElementPtr& header : FindAll(request, "Header"))
        if (CString(GetXMLAttribute(header.Get(), "Name")).CompareNoCase(name) == 0)
            return Attr(header.Get(), "Value");
    return "";
}

std::string Sha256Hex(const std::string& bytes)
{
    uint8_t digest[CSha256::DigestSize];
    CSha256::Digest(bytes.data(), static_cast<int32_t>(bytes.size()), digest);
    char hex[2 * CSha256::DigestSize + 1];
    // Each call writes two digits and a terminator, which the next call overwrites. The last
    // terminator lands in the extra byte of hex.
    for (int i = 0; i < CSha256::DigestSize; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Binary mode keeps line ends as they are. A file that can't be opened reads as an empty string.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool WriteJpeg(const std::string& path, int width, int height)
{
    CPixImage image;
    if (!image.Create(width, height, 24, PIXIMAGE_FORMAT_JPG))
        return false;
    // The casts wrap at 256, so the colours repeat over a wide picture: x = 40 gives 280, stored
    // as 24.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(x * 7), static_cast<BYTE>(y * 5),
                                              static_cast<BYTE>(x ^ y), 0});
    return image.Save(path.c_str(), PIXIMAGE_FORMAT_JPG);
}

void WebTest::SetUp()
{
    ASSERT_NE(ServicePort(), 0) << "run through tests/webservice/run_with_service.py";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A kill test's child works on its parent's library and service.
    const std::string parentFolder = KillChildFolder();
    killChild = !parentFolder.empty();
    library.reset(new CTestLibrary("vl-web-", parentFolder));
    folder = library->Folder();
    PointConfigAt(ServiceUrl(""));
    // The screen saver is left alone by the links query.
    g_pAlbumDB->SetConfigInt("SS_UseVL", 0);
    // No saved login from an earlier test.
    AfxGetApp()->WriteProfileString("General", nullptr, nullptr);
    boxes.clear();
    // The handler captures this fixture, so TearDown has to remove it. Answering IDOK keeps a
    // message box from stopping an unattended run.
    AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    SetLangTextSource(nullptr);
    // A reset from the child would discard the service state its parent had prepared.
    if (!killChild) {
        ASSERT_TRUE(Control("reset")) << "no answer from the loopback service on port " << ServicePort();
    }
}

// The handler goes first because it points into this object, and the library is closed while COM
// is still initialised.
void WebTest::TearDown()
{
    AfxSetMessageBoxHandler(nullptr);
    library.reset();
    CoUninitialize();
}

void WebTest::PointConfigAt(const std::string& base)
{
    for (int i = 0; i < kWebUrlCount; ++i)
        g_pAlbumDB->SetConfigString(kWebAddresses[i].key, (base + kWebAddresses[i].defaultPath).c_str());
}

int WebTest::Count(const char* sql) { return g_pAlbumDB->QueryInt(sql); }

std::string KillChildFolder()
{
    char value[MAX_PATH] = {0};
    // The call returns 0 for an unset variable and the needed size for a value that doesn't fit.
    // Both give an empty string, meaning that this is not a child.
    const DWORD length = GetEnvironmentVariableA(kKillChildVariable, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value) : std::string();
}

namespace {

// kCouldNotStart and kNeverReady earn a second attempt in RunAndKillChild; the other two are
// final.
enum class ChildRun { kEnded, kCouldNotStart, kNeverReady, kOutlived };

ChildRun RunAndKillChildOnce(const char* test, const std::string& library, const char* readyEvent, DWORD killAfterMs,
                             DWORD timeoutMs, bool* killed)
{
    *killed = false;
    // The event exists before the child starts, so the child can open it by name. It is
    // manual-reset and stays signalled once set.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyEvent);
    char self[MAX_PATH] = {0};
    if (!ready || GetModuleFileNameA(nullptr, self, sizeof(self)) == 0) {
        std::printf("the child's event or path: error %lu\n", static_cast<unsigned long>(GetLastError()));
        if (ready)
            CloseHandle(ready);
        return ChildRun::kCouldNotStart;
    }
    std::string command = std::string("\"") + self + "\" --gtest_filter=" + test;
    // The variable is set only around the start, for the child to inherit. Left in place, it would
    // make KillChildFolder take this process for a child as well.
    SetEnvironmentVariableA(kKillChildVariable, library.c_str());
    PROCESS_INFORMATION process = {};
    const bool started = StartTestProcess(nullptr, command, &process);
    // The error is read at once, before the next API call can replace it.
    const DWORD startError = started ? 0 : GetLastError();
    SetEnvironmentVariableA(kKillChildVariable, nullptr);
    if (!started) {
        std::printf("the child could not start: error %lu\n", static_cast<unsigned long>(startError));
        CloseHandle(ready);
        return ChildRun::kCouldNotStart;
    }
    // The moment counts from the start of the transfer, not of the
    // process: starting a program under Wine takes longer than many a
    // transfer.
    HANDLE both[2] = {ready, process.hProcess};
    // If both handles are signalled the lower index is reported, so a child that signalled and
    // ended quickly still counts as ready.
    const DWORD woke = WaitForMultipleObjects(2, both, FALSE, timeoutMs);
    // A timeout here means the child is still running when its moment comes. If it ends by itself
    // first, *killed stays false.
    if (woke == WAIT_OBJECT_0 && WaitForSingleObject(process.hProcess, killAfterMs) == WAIT_TIMEOUT)
        *killed = TerminateProcess(process.hProcess, 9) != FALSE;
    ChildRun result = ChildRun::kEnded;
    // Termination is asynchronous, so the end is awaited after a kill too. A child that neither
    // signals nor ends uses up timeoutMs twice, once above and once here.
    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        std::printf("the child outlived %lu ms\n", static_cast<unsigned long>(timeoutMs));
        TerminateProcess(process.hProcess, 9);
        result = ChildRun::kOutlived;
    } else if (woke != WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        std::printf("the child ended before it was ready: exit code 0x%lx\n", static_cast<unsigned long>(code));
        result = ChildRun::kNeverReady;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(ready);
    return result;
}

}  // namespace

bool RunAndKillChild(const char* test, const std::string& library, const char* readyEvent, DWORD killAfterMs,
                     DWORD timeoutMs, bool* killed)
{
    // What is tested starts at the child's ready signal. A child that
    // could not start or died before it (seen once in a CI run under full
    // load, without a word from the child) is started once more, its
    // reason printed above.
    ChildRun run = RunAndKillChildOnce(test, library, readyEvent, killAfterMs, timeoutMs, killed);
    if (run == ChildRun::kCouldNotStart || run == ChildRun::kNeverReady)
        run = RunAndKillChildOnce(test, library, readyEvent, killAfterMs, timeoutMs, killed);
    return run == ChildRun::kEnded;
}

// Also returns false when the share is valid but holds no run, as with share 4/4 of 3 runs.
bool KillRunsOfThisShare(int runs, std::vector<int>* mine)
{
    mine->clear();
    char value[32] = {0};
    const DWORD length = GetEnvironmentVariableA(kKillShareVariable, value, sizeof(value));
    int share = 1, shares = 1;
    if (length >= sizeof(value))
        return false;
    if (length > 0) {
        char end = 0;
        // The third conversion succeeds only on trailing text, so "2/4x" yields 3 and is refused.
        if (std::sscanf(value, "%d/%d%c", &share, &shares, &end) != 2 || shares < 1 || share < 1 || share > shares)
            return false;
    }
    // Share 2/4 of 10 runs gets runs 1, 5 and 9, counted from zero.
    for (int run = share - 1; run < runs; run += shares)
        mine->push_back(run);
    return !mine->empty();
}

// Without a waiting parent the event doesn't exist and the call does nothing.
void SignalKillParent(const char* readyEvent)
{
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyEvent)) {
        SetEvent(ready);
        CloseHandle(ready);
    }
}

}  // namespace webtest
