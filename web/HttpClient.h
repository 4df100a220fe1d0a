// CHttpClient: one conversation path with the album web service over
// WinINet.
//
// Connect to a URL, then send any number of requests to that URL's path:
// a request document (an XML element) as a POST, with one or two local
// files as the body, or a GET that fetches a document or downloads a file.
// Short request documents ride in the VLXML header; long ones (past 1000
// characters) go into the body as UTF-16 with "<XMLBody/>" in the header.
// The client never throws: a failure is a result of 0 or an empty element,
// and its text is kept as the last error text.
//
// Transfers report their progress process-wide: the progress text holds
// the last ": N%" text and the window g_hProgressWnd, when set, is sent the
// registered progress message.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <string>

#include "framework/CString.h"
#include "library/AlbumDBXml.h"

// The window that receives progress notices; zero when nobody listens.
extern HWND g_hProgressWnd;
// ": <percent>%" of the last progress notice. Transfers on several threads
// (an album upload beside a synchronisation) report at once, and the
// window reads it on its own thread: the text is kept under a lock.
CString GetProgressText();
void SetProgressText(const char* text);
// The registered progress message (wParam 0, lParam 0).
UINT GetRequestStatusMessage();

// The client's agent string; the login request carries the same code.
extern const char* const kVellumarClientCode;

class CHttpClient {
public:
    // extraHeader: one header line ("Name: value\r\n") added to every
    // request when not empty.
    explicit CHttpClient(const char* extraHeader = nullptr);
    virtual ~CHttpClient();

    // Opens the session and the connection to the URL's host and port and
    // keeps its path. timeoutMs not above 0 means 60000. 1 or 0.
    int Connect(const char* url, int timeoutMs);
    // POSTs the request document, with the file (when given) as the body.
    // Returns the reply's document element, also when its Status is "F";
    // empty when nothing usable came back.
    XmlElementPtr PostRequest(IXMLDOMElement* request, const char* filePath, bool logSuccess);
    // The same with two files sent one after the other as the body.
    XmlElementPtr PostRequestFiles(IXMLDOMElement* request, const char* firstPath, bool logSuccess,
                                   const char* secondPath);
    // GETs the connected path and parses the reply as XML.
    XmlElementPtr GetDocument();
    // GETs the connected path into localPath. 1 only for a 200 reply whose
    // VLStatus header is "S" and whose body arrived in full (as long as its
    // Content-Length, when it has one); otherwise 0 and localPath is left
    // as it was.
    int DownloadFile(const char* localPath);
    // GETs url, on the connected host and port, into body over the kept
    // connection (the connected path becomes url's path), under the same
    // rules as DownloadFile. A url on another host or port is not fetched.
    // Reports no progress: it fetches one of many photos, often several at
    // once, and the caller reports per photo. 1 or 0; on 0 body is empty.
    int DownloadData(const char* url, std::string& body);
    // Closes the request, connection and session handles.
    void Close();

    // Kinds: 'S' success, 'I' information, 'F' failure, 'A' progress. Only a
    // failure is kept (as the last error text).
    void WriteSynchLog(const char* text, char kind);
    // Sets the progress text and notifies g_hProgressWnd. A total not above
    // 0 reports nothing.
    void ReportProgress(int64_t done, int64_t total);

    const CString& GetLastErrorText() const { return m_strLastError; }
    const CString& GetUrlPath() const { return m_strUrlPath; }

private:
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    XmlElementPtr Post(IXMLDOMElement* request, const char* firstPath, const char* secondPath, bool twoFiles,
                       bool logSuccess);
    bool OpenRequest(const char* verb, DWORD flags);
    // GETs the connected path: true for a 200 reply whose VLStatus header
    // is "S", with its Content-Length (-1 when it has none) in length.
    bool SendDownloadRequest(int64_t& length);
    void CloseRequest();
    DWORD QueryStatusCode();
    // Content-Length of the reply; -1 when absent or not a number.
    int64_t QueryContentLength();
    CString QueryCustomHeader(const char* name);
    // Reads the whole reply body; false when a read failed.
    bool ReadBody(std::string& body, int64_t expected);
    XmlElementPtr ParseReply(const std::string& body);

    HINTERNET m_hSession = nullptr;
    HINTERNET m_hConnect = nullptr;
    HINTERNET m_hRequest = nullptr;
    CString m_strUrlPath;
    CString m_strHost;
    INTERNET_PORT m_nPort = 0;
    IXMLDOMDocument* m_pReplyDoc = nullptr;
    CString m_strExtraHeader;
    CString m_strLastError;
};
