#include "web/HttpClient.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "base/XmlHelpers.h"

HWND g_hProgressWnd = nullptr;

namespace {
std::mutex g_progressLock;
CString g_strProgressText;
}  // namespace

CString GetProgressText()
{
    std::lock_guard<std::mutex> guard(g_progressLock);
    return g_strProgressText;
}

void SetProgressText(const char* text)
{
    std::lock_guard<std::mutex> guard(g_progressLock);
    g_strProgressText = text;
}

const char* const kVellumarClientCode = "VvbfvroFqjEkmmbv34593996";

namespace {

// setProperty of the document's second interface (IXMLDOMDocument2), called
// by name through its dispatch interface: msxml.h, which the program
// uses, does not declare that interface.
void SetBoolProperty(IXMLDOMDocument* doc, const wchar_t* name, bool value)
{
    LPOLESTR method = const_cast<LPOLESTR>(L"setProperty");
    DISPID id = 0;
    if (FAILED(doc->GetIDsOfNames(IID_NULL, &method, 1, LOCALE_USER_DEFAULT, &id)))
        return;
    // Arguments go in reverse order.
    VARIANT args[2];
    VariantInit(&args[0]);
    args[0].vt = VT_BOOL;
    args[0].boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    VariantInit(&args[1]);
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(name);
    DISPPARAMS params = {args, nullptr, 2, 0};
    doc->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    VariantClear(&args[1]);
}

// A service reply is data: no document type definition, no entity that
// expands (a few bytes can grow into gigabytes) or reads a local file or
// another address. MSXML is told so, and since not every MSXML honours
// those settings, a reply that declares a document type is refused before
// it reaches the parser.
void LockDownParser(IXMLDOMDocument* doc)
{
    doc->put_validateOnParse(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    SetBoolProperty(doc, L"ProhibitDTD", true);
    SetBoolProperty(doc, L"ResolveExternals", false);
}

bool DeclaresDocumentType(const std::string& body)
{
    return body.find("<!DOCTYPE") != std::string::npos || body.find("<!ENTITY") != std::string::npos;
}

// Request documents up to this many characters travel in the header.
const int kMaxHeaderXml = 1000;
const DWORD kPostFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
const DWORD kDownloadFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                             INTERNET_FLAG_RESYNCHRONIZE | INTERNET_FLAG_PRAGMA_NOCACHE;
const DWORD kReadPiece = 64 * 1024;
const int64_t kMinWritePiece = 64 * 1024;

// A header line may not break: line ends inside attribute values become
// character references, which the XML reader turns back into the same text.
CString EscapeLineBreaks(const CString& text)
{
    CString out = text;
    out.Replace("\r", "&#13;");
    out.Replace("\n", "&#10;");
    return out;
}

struct BodyFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int64_t length = 0;
    ~BodyFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    bool Open(const char* path)
    {
        handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                             nullptr);
        LARGE_INTEGER size;
        if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size))
            return false;
        length = size.QuadPart;
        return true;
    }
};

// The system's own view of the network; without any, no connection is
// tried. Asked once per connection: under Wine each query costs tens of
// milliseconds, as much as a whole photo upload.
bool IsOnline()
{
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

// The host, port and path (with its query) of an address; false when it
// is not one or names no host.
bool CrackServiceUrl(const char* url, CString& host, INTERNET_PORT& port, CString& path)
{
    char hostText[1024] = {0};
    char pathText[1024] = {0};
    char extra[1024] = {0};
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = hostText;
    parts.dwHostNameLength = sizeof(hostText);
    parts.lpszUrlPath = pathText;
    parts.dwUrlPathLength = sizeof(pathText);
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof(extra);
    if (!url || !InternetCrackUrlA(url, 0, 0, &parts) || !hostText[0])
        return false;
    host = hostText;
    port = parts.nPort;
    path = pathText[0] ? pathText : "/";
    path += extra;
    return true;
}

bool IsValidUtf8(const std::string& bytes)
{
    return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace

UINT GetRequestStatusMessage()
{
    static const UINT message = RegisterWindowMessageA("VELLUMAR_91DEE28C96DB41e896E5D9D6D0388CF2");
    return message;
}

CHttpClient::CHttpClient(const char* extraHeader) : m_strExtraHeader(extraHeader)
{
    if (IXMLDOMDocument* doc = CreateXMLDocument()) {
        doc->put_async(VARIANT_FALSE);
        LockDownParser(doc);
        m_pReplyDoc = doc;
    }
}

CHttpClient::~CHttpClient()
{
    Close();
    if (m_pReplyDoc)
        m_pReplyDoc->Release();
}

void CHttpClient::WriteSynchLog(const char* text, char kind)
{
    if (kind == 'F')
        m_strLastError = text ? text : "";
}

void CHttpClient::ReportProgress(int64_t done, int64_t total)
{
    if (total <= 0)
        return;
    CString text;
    text.Format(": %d%%", static_cast<int>(done * 100 / total));
    SetProgressText(text);
    if (g_hProgressWnd)
        SendMessageA(g_hProgressWnd, GetRequestStatusMessage(), 0, 0);
    WriteSynchLog(text, 'A');
}

int CHttpClient::Connect(const char* url, int timeoutMs)
{
    if (timeoutMs <= 0)
        timeoutMs = 60000;
    Close();
    if (!IsOnline()) {
        WriteSynchLog("", 'F');
        return 0;
    }
    WriteSynchLog(url, 'I');

    CString host, path;
    INTERNET_PORT port = 0;
    if (!CrackServiceUrl(url, host, port, path)) {
        WriteSynchLog("", 'F');
        return 0;
    }
    m_strUrlPath = path;
    m_strHost = host;
    m_nPort = port;

    m_hSession = InternetOpenA(kVellumarClientCode, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!m_hSession) {
        WriteSynchLog("", 'F');
        return 0;
    }
    DWORD timeout = static_cast<DWORD>(timeoutMs);
    InternetSetOptionA(m_hSession, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionA(m_hSession, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionA(m_hSession, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
    // The URL's own port: a service on another port than 80 is still the
    // service.
    m_hConnect = InternetConnectA(m_hSession, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!m_hConnect) {
        WriteSynchLog("", 'F');
        return 0;
    }
    WriteSynchLog(url, 'I');
    return 1;
}

void CHttpClient::CloseRequest()
{
    if (m_hRequest) {
        InternetCloseHandle(m_hRequest);
        m_hRequest = nullptr;
    }
}

void CHttpClient::Close()
{
    CloseRequest();
    if (m_hConnect) {
        InternetCloseHandle(m_hConnect);
        m_hConnect = nullptr;
    }
    if (m_hSession) {
        InternetCloseHandle(m_hSession);
        m_hSession = nullptr;
    }
}

bool CHttpClient::OpenRequest(const char* verb, DWORD flags)
{
    CloseRequest();
    if (!m_hConnect) {
        WriteSynchLog("", 'F');
        return false;
    }
    m_hRequest = HttpOpenRequestA(m_hConnect, verb, m_strUrlPath, nullptr, nullptr, nullptr, flags, 0);
    if (!m_hRequest) {
        WriteSynchLog("", 'F');
        return false;
    }
    if (!m_strExtraHeader.IsEmpty())
        HttpAddRequestHeadersA(m_hRequest, m_strExtraHeader, static_cast<DWORD>(-1), 0);
    return true;
}

DWORD CHttpClient::QueryStatusCode()
{
    DWORD code = 0;
    DWORD size = sizeof(code);
    if (!HttpQueryInfoA(m_hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr))
        return 0;
    return code;
}

int64_t CHttpClient::QueryContentLength()
{
    char text[32] = {0};
    DWORD size = sizeof(text);
    if (!HttpQueryInfoA(m_hRequest, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return -1;
    char* end = nullptr;
    const long long value = strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 0)
        return -1;
    return value;
}

CString CHttpClient::QueryCustomHeader(const char* name)
{
    char buffer[256] = {0};
    lstrcpynA(buffer, name, sizeof(buffer));
    DWORD size = sizeof(buffer);
    if (!HttpQueryInfoA(m_hRequest, HTTP_QUERY_CUSTOM, buffer, &size, nullptr))
        return CString();
    return CString(buffer, static_cast<int>(size));
}

bool CHttpClient::ReadBody(std::string& body, int64_t expected)
{
    std::vector<char> piece(kReadPiece);
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(m_hRequest, piece.data(), kReadPiece, &got)) {
            WriteSynchLog("", 'F');
            return false;
        }
        if (got == 0)
            return true;
        body.append(piece.data(), got);
        ReportProgress(static_cast<int64_t>(body.size()), expected);
    }
}

XmlElementPtr CHttpClient::ParseReply(const std::string& body)
{
    XmlElementPtr root;
    if (!m_pReplyDoc || body.empty() || DeclaresDocumentType(body)) {
        WriteSynchLog("", 'F');
        return root;
    }
    // The service answers in UTF-8; anything that is not UTF-8 is read in
    // the ANSI code page.
    const UINT codePage = IsValidUtf8(body) ? CP_UTF8 : CP_ACP;
    const int wide = MultiByteToWideChar(codePage, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    MultiByteToWideChar(codePage, 0, body.data(), static_cast<int>(body.size()), text, wide);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = m_pReplyDoc->loadXML(text, &loaded);
    SysFreeString(text);
    if (FAILED(hr) || loaded != VARIANT_TRUE || FAILED(m_pReplyDoc->get_documentElement(root.GetAddressOf())) ||
        !root) {
        WriteSynchLog("", 'F');
        return XmlElementPtr();
    }
    return root;
}

XmlElementPtr CHttpClient::PostRequest(IXMLDOMElement* request, const char* filePath, bool logSuccess)
{
    return Post(request, filePath, nullptr, false, logSuccess);
}

XmlElementPtr CHttpClient::PostRequestFiles(IXMLDOMElement* request, const char* firstPath, bool logSuccess,
                                            const char* secondPath)
{
    return Post(request, firstPath, secondPath, true, logSuccess);
}

XmlElementPtr CHttpClient::Post(IXMLDOMElement* request, const char* firstPath, const char* secondPath,
                                bool twoFiles, bool logSuccess)
{
    if (!request || !OpenRequest("POST", kPostFlags))
        return XmlElementPtr();

    // A named file that cannot be read fails the request: the service must
    // never take an empty body for the picture.
    BodyFile files[2];
    const char* paths[2] = {firstPath, secondPath};
    const int fileCount = twoFiles ? ((firstPath && *firstPath && secondPath && *secondPath) ? 2 : 0)
                                   : ((firstPath && *firstPath) ? 1 : 0);
    int64_t fileTotal = 0;
    for (int i = 0; i < fileCount; ++i) {
        if (!files[i].Open(paths[i])) {
            WriteSynchLog("", 'F');
            CloseRequest();
            return XmlElementPtr();
        }
        fileTotal += files[i].length;
    }

    BSTR xml = nullptr;
    {
        CXmlDocumentLock lock;
        if (FAILED(request->get_xml(&xml)) || !xml) {
            WriteSynchLog("", 'F');
            CloseRequest();
            return XmlElementPtr();
        }
    }
    const int xmlChars = static_cast<int>(SysStringLen(xml));
    const bool xmlInBody = fileCount == 0 && xmlChars > kMaxHeaderXml;
    CString header = "VLXML: ";
    header += xmlInBody ? CString("<XMLBody/>") : EscapeLineBreaks(BstrToAnsi(xml));
    header += "\r\n";
    HttpAddRequestHeadersA(m_hRequest, header, static_cast<DWORD>(-1), 0);

    const int64_t total = xmlInBody ? static_cast<int64_t>(xmlChars) * 2 : fileTotal;
    if (total > 0xFFFFFFFFll) {
        SysFreeString(xml);
        WriteSynchLog("", 'F');
        CloseRequest();
        return XmlElementPtr();
    }
    INTERNET_BUFFERSA buffers = {};
    buffers.dwStructSize = sizeof(buffers);
    buffers.dwBufferTotal = static_cast<DWORD>(total);
    if (!HttpSendRequestExA(m_hRequest, &buffers, nullptr, 0, 0)) {
        SysFreeString(xml);
        WriteSynchLog("", 'F');
        CloseRequest();
        return XmlElementPtr();
    }

    bool failed = false;
    if (xmlInBody) {
        DWORD written = 0;
        failed = !InternetWriteFile(m_hRequest, xml, static_cast<DWORD>(total), &written) ||
                 written != static_cast<DWORD>(total);
    } else if (fileTotal > 0) {
        // A hundredth of the body per write, so progress moves in whole
        // per cent, but never less than kMinWritePiece: each write costs a
        // round through WinINet, and pieces of a few kilobytes halve the
        // rate of a photo upload (short files then go in one piece, and
        // never in pieces of 0 bytes). A piece never spans the two files.
        const int64_t pieceSize = fileTotal / 100 > kMinWritePiece ? fileTotal / 100 : kMinWritePiece;
        std::vector<char> piece(static_cast<size_t>(pieceSize < fileTotal ? pieceSize : fileTotal));
        int64_t sent = 0;
        for (int i = 0; i < fileCount && !failed; ++i) {
            int64_t left = files[i].length;
            while (left > 0) {
                const DWORD want = static_cast<DWORD>(left < pieceSize ? left : pieceSize);
                DWORD got = 0;
                DWORD written = 0;
                if (!ReadFile(files[i].handle, piece.data(), want, &got, nullptr) || got != want ||
                    !InternetWriteFile(m_hRequest, piece.data(), got, &written) || written != got) {
                    failed = true;
                    break;
                }
                left -= got;
                sent += got;
                ReportProgress(sent, fileTotal);
            }
        }
    }
    SysFreeString(xml);
    if (failed)
        WriteSynchLog("", 'F');

    if (!HttpEndRequestA(m_hRequest, nullptr, 0, 0)) {
        if (!failed)
            WriteSynchLog("", 'F');
        CloseRequest();
        return XmlElementPtr();
    }
    const DWORD status = QueryStatusCode();
    std::string body;
    const bool read = ReadBody(body, -1);
    CloseRequest();
    if (failed || !read)
        return XmlElementPtr();
    if (fileTotal > 0)
        ReportProgress(fileTotal, fileTotal);
    // An error page is no reply, whatever its body says.
    if (status != HTTP_STATUS_OK) {
        WriteSynchLog("", 'F');
        return XmlElementPtr();
    }
    XmlElementPtr reply = ParseReply(body);
    if (!reply)
        return reply;
    if (GetXMLAttribute(reply.Get(), "Status") == "F")
        WriteSynchLog(GetXMLAttribute(reply.Get(), "Error"), 'F');
    else if (logSuccess)
        WriteSynchLog("", 'S');
    return reply;
}

XmlElementPtr CHttpClient::GetDocument()
{
    if (!OpenRequest("GET", kPostFlags))
        return XmlElementPtr();
    if (!HttpSendRequestA(m_hRequest, nullptr, 0, nullptr, 0)) {
        WriteSynchLog("", 'F');
        CloseRequest();
        return XmlElementPtr();
    }
    const DWORD status = QueryStatusCode();
    const int64_t length = QueryContentLength();
    std::string body;
    const bool read = ReadBody(body, length);
    CloseRequest();
    if (!read || status != HTTP_STATUS_OK) {
        WriteSynchLog("", 'F');
        return XmlElementPtr();
    }
    XmlElementPtr root = ParseReply(body);
    if (root)
        WriteSynchLog("", 'S');
    return root;
}

int CHttpClient::DownloadData(const char* url, std::string& body)
{
    body.clear();
    CString host, path;
    INTERNET_PORT port = 0;
    if (!CrackServiceUrl(url, host, port, path) || m_strHost.CompareNoCase(host) != 0 || port != m_nPort) {
        WriteSynchLog("", 'F');
        return 0;
    }
    m_strUrlPath = path;
    int64_t length = -1;
    if (!SendDownloadRequest(length))
        return 0;
    // Read straight into the body, a file of known length in one call:
    // under Wine every call into the network layer costs about as much
    // processor time as a megabyte of data (a 2 MB photo read in 1 MB
    // pieces took a third more than in one piece).
    const size_t piece = 1024 * 1024;
    const size_t mostAtOnce = size_t(1) << 30;
    size_t size = 0;
    bool ok = true;
    body.resize(length > 0 ? static_cast<size_t>(length) : piece);
    for (;;) {
        if (body.size() - size < piece / 4)
            body.resize(body.size() + piece);
        DWORD got = 0;
        const DWORD room = static_cast<DWORD>(std::min(body.size() - size, mostAtOnce));
        if (!InternetReadFile(m_hRequest, &body[size], room, &got)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        size += got;
    }
    CloseRequest();
    body.resize(size);
    if (ok && length >= 0 && static_cast<int64_t>(size) != length)
        ok = false;
    if (!ok) {
        body.clear();
        WriteSynchLog("", 'F');
        return 0;
    }
    WriteSynchLog("", 'S');
    return 1;
}

bool CHttpClient::SendDownloadRequest(int64_t& length)
{
    if (!OpenRequest(nullptr, kDownloadFlags))
        return false;
    if (!HttpSendRequestA(m_hRequest, nullptr, 0, nullptr, 0)) {
        CloseRequest();
        WriteSynchLog("", 'F');
        return false;
    }
    const DWORD status = QueryStatusCode();
    length = QueryContentLength();
    if (status != HTTP_STATUS_OK || QueryCustomHeader("VLStatus") != "S") {
        CloseRequest();
        WriteSynchLog("", 'F');
        return false;
    }
    return true;
}

int CHttpClient::DownloadFile(const char* localPath)
{
    int64_t length = -1;
    if (!localPath || !*localPath || !SendDownloadRequest(length))
        return 0;

    // The file is received beside the target and takes its place only when
    // complete, so a broken download never replaces a good file.
    const CString partPath = CString(localPath) + ".part";
    HANDLE file = CreateFileA(partPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        CloseRequest();
        WriteSynchLog("", 'F');
        return 0;
    }
    std::vector<char> piece(kReadPiece);
    int64_t received = 0;
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(m_hRequest, piece.data(), kReadPiece, &got)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(file, piece.data(), got, &written, nullptr) || written != got) {
            ok = false;
            break;
        }
        received += got;
        ReportProgress(received, length);
    }
    CloseHandle(file);
    CloseRequest();
    if (ok && length >= 0 && received != length)
        ok = false;
    if (ok && !MoveFileExA(partPath, localPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        ok = false;
    if (!ok) {
        DeleteFileA(partPath);
        WriteSynchLog("", 'F');
        return 0;
    }
    ReportProgress(received, received);
    WriteSynchLog("", 'S');
    return 1;
}
