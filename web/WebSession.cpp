// The session object: URL table, links-info thread, request clients and
// service pages.
#include "web/WebSession.h"

#include <process.h>

#include <cstring>
#include <memory>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/RegistryHelpers.h"
#include "library/AlbumDB.h"
#include "library/LibraryFailure.h"
#include "base/DesktopHelpers.h"
#include "framework/Afx.h"
#include "web/HttpClient.h"
#include "web/WebMessages.h"

namespace {

const int kDefaultJpegQuality = 75;
const DWORD kSynchThreadWaitMs = 120000;

// "user|password" as the profile keeps it; without "|" the whole text is
// the password.
void SplitSavedLogin(const CString& saved, CString& user, CString& password)
{
    const int bar = saved.Find('|');
    if (bar < 0) {
        user.Empty();
        password = saved;
    } else {
        user = saved.Left(bar);
        password = saved.Mid(bar + 1);
    }
}

}  // namespace

CWebSession::CWebSession()
{
    LoadUrlTable();
    m_hLinksThread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CWebSession::LinksInfoThreadProc, this, 0, &m_nLinksThreadId));
}

CWebSession::~CWebSession()
{
    m_nStop = 1;
    if (m_hLinksThread) {
        WaitForThread(m_hLinksThread, INFINITE);
        CloseHandle(m_hLinksThread);
        m_hLinksThread = nullptr;
    }
    if (m_hSynchThread) {
        // The thread checks the stop flag between requests, and a request
        // ends within its time-out; it reports by SendMessage, so the wait
        // handles those messages.
        const bool ended = WaitForThread(m_hSynchThread, kSynchThreadWaitMs);
        CloseHandle(m_hSynchThread);
        m_hSynchThread = nullptr;
        // A thread that is still running uses its database: leave it.
        if (!ended)
            return;
    }
    delete m_pSynchDB;
    m_pSynchDB = nullptr;
}

bool CWebSession::WaitForThread(HANDLE thread, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= timeoutMs)
                return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
            wait = timeoutMs - spent;
        }
        const DWORD result = MsgWaitForMultipleObjects(1, &thread, FALSE, wait, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0)
            return true;
        if (result != WAIT_OBJECT_0 + 1)
            return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        // Only messages sent from other threads are handled here; posted
        // ones wait for the message loop.
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

bool CWebSession::WaitForLinksThread()
{
    if (m_hLinksThread)
        WaitForThread(m_hLinksThread, INFINITE);
    return true;
}

unsigned __stdcall CWebSession::LinksInfoThreadProc(void* param)
{
    CWebSession* session = static_cast<CWebSession*>(param);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CAlbumDB* db = nullptr;
    try {
        db = new CAlbumDB;
        session->QueryLinksInfo(db);
        session->m_nLinksLoaded = 1;
    } catch (const CSQLiteException& e) {
        // The library itself failed (held busy by another program, damaged):
        // the table stays as Config had it, and the user learns which file.
        const CString file = JoinPath(db ? db->GetDataFolder() : GetDataBasePath(), CAlbumDB::kDatabaseFileName);
        AfxShowMessageBox(nullptr, DescribeLibraryFailure(e, file), "Vellumar",
                          MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
    } catch (...) {
        // A failed links query (no answer, a reply it cannot read) leaves
        // the table as Config had it.
    }
    delete db;
    CoUninitialize();
    return 1;
}

// --- URL table ---------------------------------------------------------------

void CWebSession::SetUrl(WebUrl which, const CString& url)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_strUrls[which] = url;
}

int CWebSession::LoadUrlTable()
{
    if (!g_pAlbumDB)
        return 1;
    CString urls[kWebUrlCount];
    for (int i = 0; i < kWebUrlCount; ++i)
        urls[i] = g_pAlbumDB->GetConfigString(kWebAddresses[i].key);
    int quality = g_pAlbumDB->GetConfigInt("VLJPEGQUALITY", -1);
    if (quality < 1)
        quality = kDefaultJpegQuality;
    const CString videoView = g_pAlbumDB->GetConfigString(kVideoWebViewAddress.key);

    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 0; i < kWebUrlCount; ++i)
        m_strUrls[i] = urls[i];
    m_nJpegQuality = quality;
    m_strVideoWebViewURL = videoView;
    return 1;
}

void CWebSession::SaveUrlTable(CAlbumDB* db)
{
    CString urls[kWebUrlCount];
    int quality, limit;
    CString videoView;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (int i = 0; i < kWebUrlCount; ++i)
            urls[i] = m_strUrls[i];
        quality = m_nJpegQuality;
        limit = m_nVideoSizeLimit;
        videoView = m_strVideoWebViewURL;
    }
    for (int i = kArchiveURL; i < kWebUrlCount; ++i)
        db->SetConfigString(kWebAddresses[i].key, urls[i]);
    db->SetConfigInt("VLJPEGQUALITY", quality);
    db->SetConfigInt("PERVIDEOMAXSIZE", limit);
    db->SetConfigString(kVideoWebViewAddress.key, videoView);
}

bool CWebSession::ReadSavedLogin(CString& user, CString& password)
{
    CWinApp* app = AfxGetApp();
    BYTE* data = nullptr;
    UINT bytes = 0;
    const bool found = app && app->GetProfileBinary("General", "VLDataP", &data, &bytes) && data;
    if (found)
        SplitSavedLogin(CString(reinterpret_cast<const char*>(data), static_cast<int>(bytes)), user, password);
    delete[] data;
    return found;
}

int CWebSession::QueryLinksInfo(CAlbumDB* db)
{
    CString user, password;
    if (ReadSavedLogin(user, password)) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_strUserName = user;
        m_strPassword = password;
    }
    m_nLinksLoaded = 1;

    if (db->GetConfigInt("SS_UseVL", -1) == 1)
        ApplyScreenSaverSettings(db);

    CString url;
    url.Format("%s/%s", static_cast<const char*>(GetURL(kHomeURL)), static_cast<const char*>(m_strLinksPage));
    XmlElementPtr links = GetXmlDocument(url, true);
    if (!links)
        return 0;

    // Read everything first, then publish it in one step.
    CString urls[kWebUrlCount];
    for (int i = kArchiveURL; i < kWebUrlCount; ++i)
        urls[i] = GetXMLAttribute(links.Get(), kWebAddresses[i].key);
    const int quality = GetXMLAttributeNumber(links.Get(), "VLJPEGQUALITY", 0);
    const int limit = GetXMLAttributeNumber(links.Get(), "VIDEOLIMIT", 0);
    const CString videoView = GetXMLAttribute(links.Get(), "VideoViewURL");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (int i = kArchiveURL; i < kWebUrlCount; ++i)
            m_strUrls[i] = urls[i];
        m_nJpegQuality = quality;
        m_nVideoSizeLimit = limit;
        m_strVideoWebViewURL = videoView;
    }
    SaveUrlTable(db);
    return 1;
}

// --- requests ----------------------------------------------------------------

CHttpClient* CWebSession::OpenRequest(const char* url)
{
    const CString target = url ? CString(url) : GetURL(kSynchURL);
    std::unique_ptr<CHttpClient> client(new CHttpClient(GetCookieHeader()));
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (client->Connect(target, 0))
            return client.release();
    }
    return nullptr;
}

XmlElementPtr CWebSession::GetXmlDocument(const char* url, bool quick)
{
    std::unique_ptr<CHttpClient> client;
    if (quick) {
        client.reset(new CHttpClient(GetCookieHeader()));
        bool connected = false;
        for (int attempt = 0; attempt < 2 && !connected; ++attempt)
            connected = client->Connect(url, 3000) != 0;
        if (!connected)
            return XmlElementPtr();
    } else {
        client.reset(OpenRequest(url));
        if (!client)
            return XmlElementPtr();
    }
    XmlElementPtr root = client->GetDocument();
    client->Close();
    return root;
}

int CWebSession::DownloadURL(const char* url, const char* localPath)
{
    std::unique_ptr<CHttpClient> client(OpenRequest(url));
    if (!client)
        return 0;
    const int result = client->DownloadFile(localPath);
    client->Close();
    return result;
}

CString BuildServicePageURL(const char* page, const char* token, const char* extraQuery)
{
    // A page address that already has a query takes the token as one more
    // parameter.
    if (!page)
        page = "";
    const char* joint = std::strchr(page, '?') ? "&" : "?";
    CString url;
    if (extraQuery)
        url.Format("%s%stoken=%s&%s", page, joint, token ? token : "", extraQuery);
    else
        url.Format("%s%stoken=%s", page, joint, token ? token : "");
    return url;
}

void CWebSession::OpenServicePage(const char* page, const char* extraQuery)
{
    OpenURLInBrowser(BuildServicePageURL(page, GetToken(), extraQuery));
}

void CWebSession::ShowConnectionFailed() { WebMessageBoxKey("IDS_SYNCH_CONNECTIONFAILED"); }

// --- the end of a session ------------------------------------------------------

bool CWebSession::IsSessionRefused(IXMLDOMElement* reply)
{
    return reply && GetXMLAttribute(reply, "Error").CompareNoCase("NotLoggedIn") == 0;
}

void CWebSession::EndSession()
{
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Logged in means a token: without it the web tabs show the login
        // view and the web commands are greyed, as after a start. The user
        // name stays: a login as the same user keeps the web albums.
        m_strToken.Empty();
        m_strCookieName.Empty();
        m_strCookieValue.Empty();
        m_strCookieHeader.Empty();
        handler = m_onSessionEnded;
    }
    if (handler)
        handler();
}

void CWebSession::SetSessionEndedHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_onSessionEnded = std::move(handler);
}

void CWebSession::ApplyScreenSaverSettings(CAlbumDB* db)
{
    SetScreenSaver(true, GetDefaultSaverPath());
    const int minutes = db ? db->GetConfigInt("SS_IdleTime", -1) : -1;
    const int password = db ? db->GetConfigInt("SS_PwdProtect", -1) : -1;
    if (minutes > 0)
        SetScreenSaverTimeout(minutes * 60, password >= 1);
}

bool CWebSession::StartScreenSaver(CAlbumDB* db)
{
    // Only while the person chose this program's saver for the system may
    // a start make it the system's again; otherwise the show starts on its
    // own and the system keeps the saver and settings it has.
    if (db && db->GetConfigInt("SS_UseVL", -1) == 1) {
        ApplyScreenSaverSettings(db);
        if (LaunchScreenSaver())
            return true;
    } else if (LaunchScreenSaverFile(GetDefaultSaverPath())) {
        return true;
    }
    CString text;
    text.Format(LangString("IDS_SCREENSAVER_MISSING"), static_cast<const char*>(GetDefaultSaverPath()));
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    return false;
}

// --- accessors ---------------------------------------------------------------

CString CWebSession::GetURL(WebUrl which) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strUrls[which];
}

CString CWebSession::GetToken() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strToken;
}

CString CWebSession::GetUserName() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strUserName;
}

CString CWebSession::GetPassword() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strPassword;
}

CString CWebSession::GetCookieHeader() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strCookieHeader;
}

CString CWebSession::GetVideoWebViewURL() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strVideoWebViewURL;
}

int CWebSession::GetJpegQuality() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A links page without a quality stores 0; pictures still go out at the
    // usual quality.
    return m_nJpegQuality >= 1 && m_nJpegQuality <= 100 ? m_nJpegQuality : kDefaultJpegQuality;
}

int CWebSession::GetVideoSizeLimit() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nVideoSizeLimit;
}
