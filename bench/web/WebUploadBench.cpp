// Photo uploads through CHttpClient to the loopback web service: logs in,
// makes a category and an album, then posts every file of a folder as a
// photo of that album. Prints the bytes sent, the seconds and MB/s, and
// the token and cookie (for the curl run beside it).
//
// web_upload_bench <service base URL> <folder> <file count>
#include <windows.h>
#include <comdef.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "web/HttpClient.h"

namespace {

const CLSID kClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// The one document that creates every request element here. It must be set before the first call
// of Element.
IXMLDOMDocument* g_doc = nullptr;

// The new element stands in no tree until AppendXMLChild puts it under a parent.
XmlElementPtr Element(const char* tag)
{
    XmlElementPtr element;
    g_doc->createElement(_bstr_t(tag), element.GetAddressOf());
    return element;
}

// The service id a reply hands back; 0 when there was no reply.
int ReplyUid(const XmlElementPtr& reply) { return reply ? GetXMLAttributeNumber(reply.Get(), "UID", 0) : 0; }

// Builds a request of a root that carries the token and a single action under it. The root is
// returned for posting, while the action comes back through the reference so that the caller can
// add ids and children to it first.
XmlElementPtr Synch(const char* token, const char* op, const char* entity, XmlElementPtr& action)
{
    XmlElementPtr root = Element("Synch");
    SetXMLAttribute(root.Get(), "Token", token);
    action = Element("Action");
    SetXMLAttribute(action.Get(), "Name", op);
    SetXMLAttribute(action.Get(), "Entity", entity);
    AppendXMLChild(root.Get(), action.Get());
    return root;
}

// The names end with a null pointer, which stops the loop. Each one becomes an attribute with an
// empty value, and the caller can set some of them afterwards through the returned element.
XmlElementPtr Child(IXMLDOMElement* action, const char* tag, const char* const* names)
{
    XmlElementPtr child = Element(tag);
    for (; *names; ++names)
        SetXMLAttribute(child.Get(), *names, "");
    AppendXMLChild(action, child.Get());
    return child;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: web_upload_bench <base URL> <folder> <count>\n");
        return 2;
    }
    const std::string base = argv[1], folder = argv[2];
    const int count = std::atoi(argv[3]);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // COM must be initialised on this thread before the document can be created. A failure shows
    // as a null g_doc, tested next.
    CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument,
                     reinterpret_cast<void**>(&g_doc));
    if (!g_doc)
        return 1;

    // Login has a client of its own because the one for the uploads is constructed with a header
    // that only the login reply can supply.
    CHttpClient login;
    if (!login.Connect((base + "/Login.aspx").c_str(), 0))
        return 1;
    XmlElementPtr request = Element("Login");
    SetXMLAttribute(request.Get(), "UserName", "bench");
    SetXMLAttribute(request.Get(), "PWD", "bench");
    SetXMLAttribute(request.Get(), "VLCode", kVellumarClientCode);
    XmlElementPtr reply = login.PostRequest(request.Get(), nullptr, false);
    if (!reply) {
        std::fprintf(stderr, "no login reply\n");
        return 1;
    }
    const CString token = GetXMLAttribute(reply.Get(), "Token");
    const CString cookieName = GetXMLAttribute(reply.Get(), "CookieName");
    const CString cookieValue = GetXMLAttribute(reply.Get(), "CookieValue");
    // A reply without a token counts as a refusal, told apart from no reply at all above.
    if (token.IsEmpty()) {
        std::fprintf(stderr, "login refused\n");
        return 1;
    }
    // The reply chooses the cookie's name and value. They go into WinINet's cookie store for the
    // synch address and also into the header line handed to the second client.
    InternetSetCookieA((base + "/synch.aspx").c_str(), cookieName, cookieValue);
    CString header;
    header.Format("%s: %s\r\n", static_cast<const char*>(cookieName), static_cast<const char*>(cookieValue));

    CHttpClient client(header);
    if (!client.Connect((base + "/synch.aspx").c_str(), 0))
        return 1;
    static const char* const categoryAttrs[] = {"Name", "Notes", nullptr};
    static const char* const albumAttrs[] = {"Name", "Notes", "Date", "Place", "Keywords", "Persons", nullptr};
    XmlElementPtr action;
    // Each call of Synch replaces both root and action, so the attributes set below belong to the
    // newest request only.
    XmlElementPtr root = Synch(token, "A", "C", action);
    Child(action.Get(), "C", categoryAttrs);
    const int category = ReplyUid(client.PostRequest(root.Get(), nullptr, false));
    root = Synch(token, "A", "A", action);
    SetXMLAttributeInt(action.Get(), "CUID", category);
    SetXMLAttributeInt(action.Get(), "UID", 0);
    Child(action.Get(), "A", albumAttrs);
    const int album = ReplyUid(client.PostRequest(root.Get(), nullptr, false));
    // ReplyUid gives 0 when no reply came, so a lost connection stops here as well as a refused
    // album.
    if (album <= 0)
        return 1;

    // One photo request is built before the clock starts and posted again for every file; only the
    // path changes between uploads.
    root = Synch(token, "A", "P", action);
    SetXMLAttributeInt(action.Get(), "AUID", album);
    XmlElementPtr photo = Child(action.Get(), "P", albumAttrs);
    SetXMLAttribute(photo.Get(), "ImageType", "JPG");

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    double bytes = 0;
    for (int i = 0; i < count; ++i) {
        char path[MAX_PATH];
        // Files must be numbered from 000 without gaps: a count of 3 posts photo000.jpg,
        // photo001.jpg and photo002.jpg.
        std::snprintf(path, sizeof(path), "%s\\photo%03d.jpg", folder.c_str(), i);
        XmlElementPtr answer = client.PostRequest(root.Get(), path, false);
        // Any upload without a positive id ends the run, so the printed speed stands for a
        // complete set.
        if (ReplyUid(answer) <= 0) {
            std::fprintf(stderr, "upload %d failed\n", i);
            return 1;
        }
        WIN32_FILE_ATTRIBUTE_DATA data;
        GetFileAttributesExA(path, GetFileExInfoStandard, &data);
        // The size comes in two 32-bit halves. A file of 5,000,000,000 bytes has a high half of 1
        // and a low half of 705,032,704. Only file sizes are summed, not the XML or the headers
        // sent with them.
        bytes += static_cast<double>(data.nFileSizeLow) + 4294967296.0 * data.nFileSizeHigh;
    }
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    client.Close();
    // The rate divides by 1,048,576, so its MB is 1024 * 1024 bytes.
    std::printf("bytes %.0f seconds %.3f MBps %.1f album %d token %s cookie %s=%s\n", bytes, seconds,
                bytes / 1048576.0 / seconds, album, static_cast<const char*>(token), static_cast<const char*>(cookieName),
                static_cast<const char*>(cookieValue));
    g_doc->Release();
    CoUninitialize();
    return 0;
}
