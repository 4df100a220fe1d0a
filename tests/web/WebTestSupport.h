// What the web client tests share: the loopback service started for the
// test program (its port in VL_WEB_PORT), its control endpoints reached
// over a plain socket (never through the client under test), a fresh
// library per test, and message boxes answered and recorded.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "library/AlbumDB.h"
#include "tests/support/LibraryFixture.h"
#include "library/AlbumDBXml.h"

namespace webtest {

int ServicePort();
// "http://127.0.0.1:<port>" followed by path.
std::string ServiceUrl(const std::string& path);
// A loopback address on which nothing listens.
std::string DeadUrl(const std::string& path);

// Raw exchange with the service: status and body.
struct RawReply {
    int status = 0;
    std::string body;
};
RawReply ServiceRequest(const std::string& method, const std::string& path, const std::string& body = "");
// A control endpoint ("reset", "fault?path=...&kind=...") answered with XML.
XmlElementPtr Control(const std::string& what, const std::string& body = "");
// The requests the service received (and forgets them).
std::vector<XmlElementPtr> TakeReceived();
// The service's users' trees.
XmlElementPtr ServiceState();

// Children named by a "/"-separated tag path below element; empty when any
// step is missing.
XmlElementPtr Find(IXMLDOMElement* element, const std::string& path);
std::vector<XmlElementPtr> FindAll(IXMLDOMElement* element, const std::string& tag);
std::string Attr(IXMLDOMElement* element, const char* name);
// The value of a header the service received with the request.
std::string ReceivedHeader(IXMLDOMElement* request, const char* name);

std::string Sha256Hex(const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// A small real JPEG picture of the given size.
bool WriteJpeg(const std::string& path, int width, int height);

// Kill tests: the test program starts itself again to run one test (the
// child) on the parent's library folder, named by this variable, and kills
// it killAfterMs after the child signals readyEvent. A child that could
// not start or ended before its signal is started once more. False when
// that happens twice or the child outlives timeoutMs; *killed says whether
// the kill came before the child's own end.
const char kKillChildVariable[] = "VL_KILL_CHILD_LIBRARY";
std::string KillChildFolder();
bool RunAndKillChild(const char* test, const std::string& library, const char* readyEvent, DWORD killAfterMs,
                     DWORD timeoutMs, bool* killed);
// The child's side: its transfer starts now.
void SignalKillParent(const char* readyEvent);
// The kill runs of a kill test are spread over several programs run side
// by side: VL_KILL_SHARE="i/n" gives this one every n-th run from the i-th
// (1-based), the runs' numbers out of `runs`. Unset, a program makes every
// run. A malformed share fails the test rather than making none.
const char kKillShareVariable[] = "VL_KILL_SHARE";
bool KillRunsOfThisShare(int runs, std::vector<int>* mine);

// A fresh data folder and library (g_pAlbumDB), COM on the thread, the
// Config URL table pointing at the loopback service, message boxes
// recorded in `boxes`.
class WebTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Points HomeURL and every page of the table at base.
    void PointConfigAt(const std::string& base);
    int Count(const char* sql);

    std::unique_ptr<CTestLibrary> library;
    std::string folder;  // the library's
    std::vector<std::string> boxes;
    // Run as a kill test's child: the parent's folder and service state.
    bool killChild = false;
};

}  // namespace webtest
