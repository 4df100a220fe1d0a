// The screen saver's show page and what answers it, in one process under
// Wine: the show's requests from script (JScript with window.external bound
// to the saver's callback) over a real library, good ones and bad ones; the
// debug log's lines for wrongly made calls; the saver's own browser site,
// which lets every key reach the page and ends the show on it; and the
// shipped page's own script, run against the real answers, whose key sends
// "Close". The answers the page got are recorded for its run in a browser
// engine (saver_page_chromium_test.py reads "saver-page-recording").
#include <gtest/gtest.h>

#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <msxml.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/XmlHelpers.h"
#include "crypt/ContainerWriter.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "saver/SaverLibrary.h"
#include "saver/SaverOccManager.h"
#include "saver/SaverPageCallback.h"
#include "saver/SaverRequests.h"
#include "saver/SaverShowSite.h"
#include "tests/app/PageTestText.h"
#include "tests/app/ScriptHost.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"
#include "web/page/ShowPictureFiles.h"

namespace {

const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const CLSID kClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// One fixed file that outlives a test, so its text can only be judged by what was added after a
// known size.
const char kDebugLog[] = "C:\\temp\\VLDebugLog.txt";

// What the debug log gained since the object was made.
class CDebugLogTail {
public:
    // Takes the size at construction, so the object must be made after any set-up whose log lines
    // should not count and before the calls under test.
    CDebugLogTail() : m_start(FileBytes(kDebugLog).size()) {}
    std::string Text() const
    {
        // Reads the whole file again at each call. A log that did not grow, or became shorter than
        // m_start, gives an empty string; without that test substr() would throw for a start
        // beyond the end.
        const std::string all = FileBytes(kDebugLog);
        return all.size() > m_start ? all.substr(m_start) : std::string();
    }

private:
    size_t m_start;
};

// Counts matches that do not overlap: "aa" is found twice in "aaaa", because the search goes on
// behind each match. The part must not be empty, or the search would find the same place forever.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The request scripts' own helpers (after the shared checks): a request as
// the show page sends it, the children of an answer, an empty answer.
const char kScriptPrelude[] = R"(
function ask(name, attributes) { attributes.Name = name; return window.external.VLCallBack(element("Request", attributes)); }
function kids(answer, tag) { return answer ? answer.getElementsByTagName(tag) : []; }
function bare(answer) { return !!answer && answer.nodeName === "Result" && answer.attributes.length === 0 &&
                               answer.childNodes.length === 0; }
)";

// The page's world as far as its script touches it: the stage and caption
// elements, timers that the test runs, the request document.
const char kPageWorld[] = R"(
function Node(tag) { this.nodeName = tag; this.style = {}; this.childNodes = []; this.parentNode = null;
                     this.attributes = {}; this.innerHTML = ""; }
Node.prototype.appendChild = function (c) { this.childNodes.push(c); c.parentNode = this; return c; };
Node.prototype.removeChild = function (c) {
  for (var i = 0; i < this.childNodes.length; ++i) if (this.childNodes[i] === c) this.childNodes.splice(i, 1);
  c.parentNode = null; return c;
};
Node.prototype.setAttribute = function (n, v) { this.attributes[n] = String(v); };
Node.prototype.getAttribute = function (n) { return this.attributes.hasOwnProperty(n) ? this.attributes[n] : null; };
var nodes = { stage: new Node("div"), caption: new Node("div") };
var document = {
  readyState: "complete",
  getElementById: function (id) { return nodes[id] || null; },
  createElement: function (tag) { return new Node(tag); },
  createTextNode: function (text) { var n = new Node("#text"); n.data = text; return n; },
  implementation: { createDocument: function () { return xmldoc; } }
};
var timers = [];
function setTimeout(action, ms) { timers.push({ action: action, ms: ms }); return timers.length; }
function clearTimeout(id) { if (id > 0 && id <= timers.length) timers[id - 1].action = null; }
// Runs every timer set so far once (the ones they set wait for the next turn).
function runTimers() {
  var count = timers.length;
  for (var i = 0; i < count; ++i) { var t = timers[i]; if (t.action) { var a = t.action; t.action = null; a(); } }
}
// The photo of the picture on top of the stage.
function onStage() {
  var c = nodes.stage.childNodes;
  return c.length ? c[c.length - 1].getAttribute("data-uid") : "";
}
function captionText() {
  var c = nodes.caption.childNodes;
  return c.length ? c[c.length - 1].data : "";
}
)";

// The script of the shipped page, as the browser runs it.
std::string PageScript()
{
    // Cuts out what lies between the first "<script>" and the first "</script>"; 8 is the length
    // of the opening tag. With the tags at 100 and 150 it returns 42 characters from 108. A
    // missing tag, or a closing one that comes first, gives an empty string, and a script tag with
    // attributes is not found.
    const std::string page = FileBytes(HostPath(VL_SAVER_PAGE_SOURCE));
    const size_t open = page.find("<script>");
    const size_t close = page.find("</script>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    return page.substr(open + 8, close - open - 8);
}

// The caller owns the returned reference and must release it. The result code is not looked at: a
// failed creation shows as null, so the caller has to test the pointer.
IDispatch* NewXmlDocument()
{
    IDispatch* document = nullptr;
    ::CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                       reinterpret_cast<void**>(&document));
    return document;
}

// A library as the main program leaves it for the saver: two chosen
// wallpaper albums with different Interval columns, one photo of the first
// kept enciphered; an empty album and one not chosen for the saver.
class SaverShowPageTest : public ::testing::Test {
protected:
    // Works in two halves: the library is filled and closed through the main program's classes,
    // then opened again through the saver's. A failed ASSERT leaves the later members null, and
    // TearDown() still runs and copes with that.
    void SetUp() override
    {
        ::CoInitialize(nullptr);
        m_library.reset(new CTestLibrary("vl-saver-page-"));
        CAlbumDB& db = m_library->Db();
        const int32_t category = m_library->Category("W", "Screens");
        m_sea = m_library->Album("W", category, "Sea", 3, "Sea");
        m_hills = m_library->Album("W", category, "Hills", 2, "Hill");
        m_empty = m_library->Album("W", category, "Nothing", 0, "None");
        m_hidden = m_library->Album("W", category, "Hidden", 1, "Hidden");
        // Takes "Hidden" out of the saver's choice though it has a photo, while "Nothing" is
        // chosen but has none. "Loaded" must leave out both, each for its own reason.
        db.ExecSQL(SqlText("Update AlbumW Set IsActive='N' Where UID=%d", static_cast<int>(m_hidden)));
        // Differs from the play time of 1 set below. The tests expect "1" for both albums, which
        // shows that the setting wins over the album's own column.
        db.ExecSQL(SqlText("Update AlbumW Set Interval=9 Where UID=%d", static_cast<int>(m_hills)));
        // The order of these lists matters: the scripts compare the n-th photo of an answer with
        // the n-th number here.
        m_seaPhotos = db.GetAlbumPhotoUIDs(m_sea, "W");
        m_hillPhotos = db.GetAlbumPhotoUIDs(m_hills, "W");
        m_hiddenPhotos = db.GetAlbumPhotoUIDs(m_hidden, "W");
        // Must stop the set-up when it fails, since m_seaPhotos[1] is used right below.
        ASSERT_EQ(m_seaPhotos.size(), 3u);
        ASSERT_EQ(m_hillPhotos.size(), 2u);
        const CString data = db.GetDataFolder();
        const std::string plain = static_cast<const char*>(StorePhotoFile(data, "W", m_sea, m_seaPhotos[1], true));
        const std::string container =
            static_cast<const char*>(StorePhotoFile(data, "W", m_sea, m_seaPhotos[1], false));
        // The bytes are kept before the plain file is deleted; the first test compares them with
        // the picture the saver writes.
        m_enciphered = FileBytes(plain);
        ASSERT_FALSE(m_enciphered.empty());
        ContainerSettings settings;
        // Stores the same bytes again as a container. The last argument, 4, is the length of
        // "<P/>".
        ASSERT_TRUE(WriteContainerFile(container.c_str(), settings,
                                       reinterpret_cast<const uint8_t*>(m_enciphered.data()), m_enciphered.size(),
                                       "<P/>", 4));
        // With the plain file gone, the container is the only source in the library for this
        // photo, so a right picture proves that it was deciphered.
        ASSERT_TRUE(::DeleteFileA(plain.c_str()));
        db.ExecSQL(SqlText("Update Photo Set IsJPG='N' Where UID=%d", static_cast<int>(m_seaPhotos[1])));
        // The answers carry these values in their own form: "1" becomes Interval "1" (1000 ms in
        // the page), "0.3" stays EffectTime "0.3", the title setting "2" becomes ShowName "Y" and
        // the effect setting "0" becomes ShowEffect "N".
        db.SetConfigString("SS_PlayTime", "1");
        db.SetConfigString("SS_EffectTime", "0.3");
        db.SetConfigString("SS_ShowTitle", "2");
        db.SetConfigString("SS_EnableEffect", "0");
        // The main program's side lets go of the database before the saver's side opens the same
        // folder. The reference db must not be used after this.
        m_library->Close();

        m_saverLibrary.reset(new CSaverLibrary(m_library->Folder().c_str()));
        ASSERT_TRUE(m_saverLibrary->IsOpen()) << m_saverLibrary->GetError();
        m_pictures.reset(new CShowPictureFiles("VLSaverShowTest"));
        // Gets plain pointers to the two objects above and owns neither, so both have to live
        // longer than it does.
        m_requests.reset(new CSaverRequests(m_saverLibrary.get(), m_pictures.get()));
        m_requests->SetCloseHandler([this] { ++m_closes; });
        // The handler goes through m_requests at each call, so it must be taken away before
        // m_requests is destroyed.
        m_callback.SetHandler([this](IXMLDOMElement* request) { return m_requests->Answer(request); });
    }
    void TearDown() override
    {
        // Takes down in the reverse order of use: first the handler that calls m_requests, then
        // the requests, then the pictures and the library they were given. All of it comes before
        // COM is closed. Resetting a pointer that was never set does nothing.
        m_callback.SetHandler(nullptr);
        m_requests.reset();
        m_pictures.reset();
        m_saverLibrary.reset();
        m_library.reset();
        ::CoUninitialize();
    }

    // A script host whose window.external is external, with the request
    // document and the numbers of the library.
    void Prepare(CScriptHost& script, CWindowObject& window, const char* extra)
    {
        // A failed ASSERT returns from this helper only, not from the test that called it;
        // HasFatalFailure() tells the caller that the script is not ready.
        ASSERT_TRUE(script.IsReady());
        script.AddItem("window", &window);
        IDispatch* xmldoc = NewXmlDocument();
        ASSERT_NE(xmldoc, nullptr);
        script.AddItem("xmldoc", xmldoc);
        // Gives back the reference NewXmlDocument() handed over; from here on the scripts reach
        // the document by its name.
        xmldoc->Release();
        // The shared checks go in first: the later scripts call helpers such as element(), attr()
        // and check() that they do not define themselves.
        ASSERT_TRUE(script.Run(kScriptChecks)) << script.Error();
        ASSERT_TRUE(script.Run(extra)) << script.Error();
        // Writes a JScript array: {4, 7} becomes "[4,7]" and an empty list "[]". The comma stands
        // before each number but the first.
        auto list = [](const std::vector<int32_t>& uids) {
            std::string text = "[";
            for (size_t i = 0; i < uids.size(); ++i)
                text += (i ? "," : "") + std::to_string(uids[i]);
            return text + "]";
        };
        // The numbers go in as literals. The data folder is a Windows path, whose backslashes a
        // script string would read as escapes, so it passes through JsText().
        ASSERT_TRUE(script.Run(
            "var sea = " + std::to_string(m_sea) + ", hills = " + std::to_string(m_hills) +
            ", empty = " + std::to_string(m_empty) + ", hidden = " + std::to_string(m_hidden) +
            "; var seaPhotos = " + list(m_seaPhotos) + ", hillPhotos = " + list(m_hillPhotos) +
            ", hiddenPhotos = " + list(m_hiddenPhotos) +
            "; var dataFolder = " + JsText(static_cast<const char*>(m_saverLibrary->GetDataFolder())) + ";"))
            << script.Error();
    }

    std::unique_ptr<CTestLibrary> m_library;
    std::unique_ptr<CSaverLibrary> m_saverLibrary;
    std::unique_ptr<CShowPictureFiles> m_pictures;
    std::unique_ptr<CSaverRequests> m_requests;
    CSaverPageCallback m_callback;
    // Counts the "Close" requests that reached m_requests. The key handling of the browser site
    // has a counter of its own in its test.
    int m_closes = 0;
    int32_t m_sea = 0, m_hills = 0, m_empty = 0, m_hidden = 0;
    std::vector<int32_t> m_seaPhotos, m_hillPhotos, m_hiddenPhotos;
    // Holds the plain bytes of the second "Sea" photo, the one that the library keeps only as a
    // container.
    std::string m_enciphered;
};

// Every command with good and bad arguments, and the calls the callback
// refuses, each with its line in the debug log.
TEST_F(SaverShowPageTest, RequestsGetTheSaversAnswersAndBadOnesAnEmptyResult)
{
    // Declared before the script host and so destroyed after it: the host is given this object's
    // address.
    CWindowObject window(&m_callback);
    CScriptHost script;
    Prepare(script, window, kScriptPrelude);
    if (HasFatalFailure())
        return;
    // Made after Prepare(), so only lines written during the script below are counted.
    CDebugLogTail log;
    // The order of the requests matters. "first" is asked for before "second", so its file must be
    // gone afterwards, and the bad Photo requests that follow must leave the second file as it is.
    // Many bad ones are nearly right: a real photo with the wrong album, or a real number with a
    // quote or a path in front or behind. The results stay in global variables for the C++ checks.
    ASSERT_TRUE(script.Run(R"(
check("BasePath", attr(ask("BasePath", {}), "BasePath") === dataFolder);

var albums = kids(ask("Loaded", {}), "Album");
check("Loaded: the chosen albums with photos", albums.length === 2 && attr(albums[0], "UID") === String(sea) &&
      attr(albums[0], "Name") === "Sea" && attr(albums[1], "UID") === String(hills) && attr(albums[1], "Name") === "Hills");
for (var i = 0; i < albums.length; ++i)
  check("Loaded: the settings of album " + i, attr(albums[i], "Interval") === "1" &&
        attr(albums[i], "EffectTime") === "0.3" && attr(albums[i], "ShowName") === "Y" &&
        attr(albums[i], "ShowEffect") === "N");

var photos = kids(ask("Album", { UID: sea }), "Photo");
check("Album: its photos", photos.length === 3);
for (var i = 0; i < photos.length; ++i)
  check("Album: photo " + i, attr(photos[i], "UID") === String(seaPhotos[i]) &&
        attr(photos[i], "Name") === "Sea " + (i + 1) && Number(attr(photos[i], "W")) > 0 &&
        Number(attr(photos[i], "H")) > 0 && attr(photos[i], "IsJPG") === (i === 1 ? "N" : "Y"));
check("Album: the empty album", bare(ask("Album", { UID: empty })));

var first = attr(ask("Photo", { UID: seaPhotos[0], AUID: sea }), "Path");
var second = attr(ask("Photo", { UID: seaPhotos[1], AUID: sea }), "Path");
check("Photo: a path each", first !== "" && second !== "" && first !== second);

// Bad requests: an empty Result, nothing read, nothing written.
var bad = [
  ["Album", {}], ["Album", { UID: "abc" }], ["Album", { UID: -3 }], ["Album", { UID: 99999 }],
  ["Album", { UID: "1 or 1=1" }], ["Album", { UID: hidden + "'" }],
  ["Photo", {}], ["Photo", { UID: seaPhotos[0] }], ["Photo", { AUID: sea }],
  ["Photo", { UID: seaPhotos[0], AUID: hills }], ["Photo", { UID: "..\\..\\" + seaPhotos[0], AUID: sea }],
  ["Photo", { UID: seaPhotos[0], AUID: "..\\" + sea }], ["Photo", { UID: 99999, AUID: sea }],
  ["Photo", { UID: seaPhotos[0], AUID: -1 }],
  ["Delete", { UID: seaPhotos[0] }], ["basepath", {}], ["", {}]
];
for (var i = 0; i < bad.length; ++i) {
  var answer = ask(bad[i][0], bad[i][1]);
  check("bad request " + i + " " + bad[i][0], bare(answer));
}
check("no Name at all", bare(window.external.VLCallBack(element("Request", {}))));

// Wrongly made calls: no answer.
check("text argument", !window.external.VLCallBack("<Request Name='BasePath'/>"));
check("number argument", !window.external.VLCallBack(42));
check("script object argument", !window.external.VLCallBack({ Name: "BasePath" }));
check("null argument", !window.external.VLCallBack(null));
check("undefined argument", !window.external.VLCallBack(undefined));
check("no argument", throws(function () { window.external.VLCallBack(); }));
var property = window.external.VLCallBack;
check("read as a property", !property);
check("other member", throws(function () { window.external.Close(element("Request", { Name: "Close" })); }));
)")) << script.Error();
    // Run() succeeds even when a check in the script did not hold, so the failed checks have to be
    // read separately.
    EXPECT_EQ(script.Global("failed"), "");
    // Neither the bad requests nor the call of a member named Close may end the show.
    EXPECT_EQ(m_closes, 0);

    // The second picture is the enciphered photo, deciphered; the first is
    // gone; the library's folder holds no copy.
    const std::string first = script.Global("first"), second = script.Global("second");
    // Asking for a picture removes the one before it, so a path from an answer is good only until
    // the next Photo request that succeeds.
    EXPECT_EQ(::GetFileAttributesA(first.c_str()), INVALID_FILE_ATTRIBUTES) << first;
    EXPECT_EQ(FileBytes(second), m_enciphered);
    EXPECT_EQ(second.find(m_library->Folder()), std::string::npos) << second;

    const std::string lines = log.Text();
    // Exact counts, matching the calls above: three passed something that is no element (text,
    // number, script object), three passed nothing (null, undefined, no argument), and one read
    // the member as a property. The bad requests are proper elements and add no such line.
    EXPECT_EQ(CountOf(lines, "Input parameter for VLCALLBack is not IXMLDOMElement!"), 3) << lines;
    EXPECT_EQ(CountOf(lines, "Input Elt is empty!"), 3) << lines;
    EXPECT_EQ(CountOf(lines, "VLCALLBack is not called as method!"), 1) << lines;

    // "Close": no answer; the show's end is asked for once per request.
    ASSERT_TRUE(script.Run(R"(check("Close answers nothing", !ask("Close", {}));)")) << script.Error();
    EXPECT_EQ(script.Global("failed"), "");
    EXPECT_EQ(m_closes, 1);
}

TEST_F(SaverShowPageTest, WithoutALibraryTheAnswersHaveNoChildren)
{
    // The folder does not exist, but the album and photo numbers asked for below are real ones
    // from the fixture's library. The empty answers therefore come from the missing library and
    // not from bad numbers.
    CSaverLibrary none((m_library->Folder() + "\\missing").c_str());
    ASSERT_EQ(none.GetState(), CSaverLibrary::State::Missing);
    CSaverRequests requests(&none, m_pictures.get());
    CSaverPageCallback callback;
    // Uses the local requests object by reference, so this callback must not be called once that
    // object is gone.
    callback.SetHandler([&](IXMLDOMElement* request) { return requests.Answer(request); });
    CWindowObject window(&callback);
    CScriptHost script;
    Prepare(script, window, kScriptPrelude);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(script.Run(R"(
var loaded = ask("Loaded", {});
check("Loaded", !!loaded && kids(loaded, "Album").length === 0);
check("Album", bare(ask("Album", { UID: sea })));
check("Photo", bare(ask("Photo", { UID: seaPhotos[0], AUID: sea })));
)")) << script.Error();
    EXPECT_EQ(script.Global("failed"), "");
    callback.SetHandler(nullptr);
}

// The show's browser sits in the saver's own site: the page is its
// window.external's, no key is kept from the page, every key going down
// ends the show, and the page's own script, run against the real answers,
// sends "Close" on the key it is given.
TEST_F(SaverShowPageTest, KeysReachThePageWhoseCloseEndsTheShow)
{
    // Hosting an ActiveX control needs OLE, not just the COM start made in SetUp(). The call at
    // the end of the test balances this one.
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    int hostEnds = 0;
    // Two ways to end the show are counted apart: hostEnds for keys seen by the browser's site,
    // m_closes for "Close" requests sent by the page.
    CSaverOccManager manager(&m_callback, [&] { ++hostEnds; });
    // Has to come before CreateControl(), because MFC asks the current manager for the site when
    // it creates the control.
    AfxEnableControlContainer(&manager);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "show", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr));
    CWnd browser;
    const RECT rect = {0, 0, 400, 300};
    ASSERT_TRUE(browser.CreateControl(kClsidWebBrowser, nullptr, WS_CHILD | WS_VISIBLE, rect, &parent, 1));
    // Proves that the manager's own site class was used; with MFC's default site the checks below
    // would test nothing of the saver's.
    ASSERT_NE(dynamic_cast<CSaverShowSite*>(browser.m_pCtrlSite), nullptr);
    // QueryInterface() and GetExternal() each hand over a reference, which the test releases at
    // its end.
    IDocHostUIHandler* handler = nullptr;
    ASSERT_TRUE(SUCCEEDED(browser.m_pCtrlSite->QueryInterface(IID_IDocHostUIHandler,
                                                              reinterpret_cast<void**>(&handler))));
    IDispatch* external = nullptr;
    ASSERT_EQ(handler->GetExternal(&external), S_OK);
    ASSERT_EQ(external, static_cast<IDispatch*>(&m_callback));

    // The page's own script, its window.external the one the host gave.
    CWindowObject window(external);
    CScriptHost page;
    Prepare(page, window, kPageWorld);
    const std::string script = PageScript();
    // Also catches an empty result of PageScript(), which would otherwise run without an error and
    // define nothing.
    ASSERT_NE(script.find("onkeydown"), std::string::npos);
    ASSERT_TRUE(page.Run(script)) << page.Error();
    // Each runTimers() is one turn of the show, as timers set during a turn wait for the next. The
    // first turn brings up the first photo and the second turn the next one, without any real
    // waiting.
    ASSERT_TRUE(page.Run("runTimers(); var firstShown = onStage(), firstCaption = captionText();"
                         "runTimers(); var secondShown = onStage();"))
        << page.Error();
    EXPECT_EQ(page.Global("firstShown"), std::to_string(m_seaPhotos[0]));
    EXPECT_EQ(page.Global("firstCaption"), "Sea 1");
    EXPECT_EQ(page.Global("secondShown"), std::to_string(m_seaPhotos[1]));
    // Five photos are the three of "Sea" and the two of "Hills"; the hidden album's photo is not
    // among them. The interval is the play time of 1 second in milliseconds; the column value 9
    // would have given 9000.
    ASSERT_TRUE(page.Run("var photoCount = show.photos.length, interval = show.interval;")) << page.Error();
    EXPECT_EQ(page.Global("photoCount"), "5");
    EXPECT_EQ(page.Global("interval"), "1000");

    // The keys the program's other pages never get, and the rest.
    BYTE keys[256] = {0};
    ::GetKeyboardState(keys);
    // Only the two messages for a key going down end the show. Key up and character messages must
    // not, or one key press would count more than once.
    struct Case {
        UINT message;
        WPARAM key;
        bool ctrl;
        bool ends;
    } cases[] = {
        {WM_KEYDOWN, VK_ESCAPE, false, true}, {WM_KEYDOWN, VK_F5, false, true}, {WM_KEYDOWN, 'O', true, true},
        {WM_KEYDOWN, 'P', true, true},        {WM_KEYDOWN, 'N', true, true},    {WM_KEYDOWN, 'A', false, true},
        {WM_SYSKEYDOWN, VK_F4, false, true},  {WM_KEYUP, VK_ESCAPE, false, false}, {WM_CHAR, 'a', false, false},
        {WM_SYSKEYUP, VK_MENU, false, false},
    };
    for (const Case& c : cases) {
        BYTE state[256];
        // Each case starts from the saved state, so a Ctrl key set for one case does not leak into
        // the next.
        std::memcpy(state, keys, sizeof(state));
        // The high bit, 0x80, marks a key as held down in the keyboard state.
        state[VK_CONTROL] = c.ctrl ? 0x80 : 0;
        ::SetKeyboardState(state);
        MSG msg = {};
        msg.hwnd = browser.GetSafeHwnd();
        msg.message = c.message;
        msg.wParam = c.key;
        // Compares with the count before the call, so each case is judged alone: exactly one end
        // for a key going down, none for the others.
        const int before = hostEnds;
        // S_FALSE tells the browser that the host did not use the message, so the key goes on to
        // the page. S_OK would swallow it.
        EXPECT_EQ(handler->TranslateAccelerator(&msg, nullptr, 0), S_FALSE) << c.message << " " << c.key;
        EXPECT_EQ(hostEnds - before, c.ends ? 1 : 0) << c.message << " " << c.key;
    }
    ::SetKeyboardState(keys);

    // Escape goes on to the page, whose script asks to close, once.
    MSG escape = {};
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    ASSERT_EQ(handler->TranslateAccelerator(&escape, nullptr, 0), S_FALSE);
    // The site reports its end through its own handler and sends no "Close", so the count is still
    // zero after all the keys above.
    EXPECT_EQ(m_closes, 0);
    // The handler is called by hand, since the script runs in the test's host and not in the
    // browser. Two calls may send only one "Close", and the first must return false.
    ASSERT_TRUE(page.Run("var kept = String(document.onkeydown()); document.onkeydown();")) << page.Error();
    EXPECT_EQ(page.Global("kept"), "false");
    EXPECT_EQ(m_closes, 1);
    // One more turn would bring up the third photo if a timer were still live; the stage has to
    // keep the second.
    EXPECT_EQ(page.Run("runTimers(); var afterClose = onStage();"), true) << page.Error();
    EXPECT_EQ(page.Global("afterClose"), page.Global("secondShown")) << "the show went on after Close";

    // The references go first, then the window with the browser in it, while the manager that made
    // its site still exists.
    external->Release();
    handler->Release();
    parent.DestroyWindow();
    // The manager is a local variable, so MFC must stop using it before the test returns.
    AfxEnableControlContainer(nullptr);
    ::OleUninitialize();
}

// The answers the saver gives its page, with the pictures it writes, for
// the page's run in a browser engine.
TEST_F(SaverShowPageTest, RecordsTheAnswersTheShowPageGets)
{
    // The folder lies beside the test program. It may be left from an earlier run, so the result
    // of creating it is not checked.
    const std::string folder = ProgramFolder() + "saver-page-recording";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    IXMLDOMDocument* document = nullptr;
    const IID domDocumentIid = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, domDocumentIid,
                                                reinterpret_cast<void**>(&document)));
    // The caller gets a reference to the answer and must release it; the answer can be null.
    auto ask = [&](const std::vector<std::pair<const char*, std::string>>& attributes) {
        return AskPage(&m_callback, document, "Request", attributes);
    };
    // For answers that are stored as they came: it turns the answer into its XML text, releases
    // it, and gives that text as a JSON value.
    auto record = [&](const std::vector<std::pair<const char*, std::string>>& attributes) {
        IXMLDOMElement* answer = ask(attributes);
        const std::string xml = NodeXml(answer);
        if (answer)
            answer->Release();
        return JsonText(xml);
    };
    std::string json = "{\n\"BasePath\": " + record({{"Name", "BasePath"}}) + ",\n\"Loaded\": " +
                       record({{"Name", "Loaded"}}) + ",\n\"albums\": {";
    // Just the two albums that "Loaded" lists, the ones the page will ask for.
    const int32_t albums[] = {m_sea, m_hills};
    for (size_t i = 0; i < 2; ++i)
        json += std::string(i ? ",\n" : "\n") + "\"" + std::to_string(albums[i]) +
                "\": " + record({{"Name", "Album"}, {"UID", std::to_string(albums[i])}});
    json += "\n},\n\"photos\": {";
    std::string error;
    // Lives outside both loops, so the comma is also written between the last photo of one album
    // and the first of the next.
    bool firstPhoto = true;
    for (const auto& album : {std::make_pair(m_sea, m_seaPhotos), std::make_pair(m_hills, m_hillPhotos)}) {
        for (int32_t uid : album.second) {
            IXMLDOMElement* answer =
                ask({{"Name", "Photo"}, {"UID", std::to_string(uid)}, {"AUID", std::to_string(album.first)}});
            const std::string path = static_cast<const char*>(GetXMLAttribute(answer, "Path"));
            const std::string copy = "photo-" + std::to_string(uid) + ".jpg";
            // The picture is copied at once, because the next Photo request removes it. FALSE lets
            // the copy replace one from an earlier run. A failure is noted and the loop goes on,
            // so the message at the end names each photo that had no picture.
            if (path.empty() || !::CopyFileA(path.c_str(), (folder + "\\" + copy).c_str(), FALSE))
                error += "no picture for " + std::to_string(uid) + "; ";
            // The page finds the copy beside the recording.
            if (answer)
                SetXMLAttribute(answer, "Path", copy.c_str());
            // Written after the path was replaced, so the entry for photo 12 names "photo-12.jpg"
            // and not the saver's temporary file, which will be gone when the recording is read.
            json += std::string(firstPhoto ? "\n" : ",\n") + "\"" + std::to_string(uid) + "\": " +
                    JsonText(NodeXml(answer));
            firstPhoto = false;
            if (answer)
                answer->Release();
        }
    }
    json += "\n}\n}\n";
    document->Release();
    EXPECT_EQ(error, "");
    // Binary mode keeps the line ends as they were built, without a carriage return added on
    // Windows.
    std::ofstream out(folder + "\\answers.json", std::ios::binary);
    out << json;
    EXPECT_TRUE(out.good());
}

}  // namespace
