// CWebSession: the program's one connection to the album web service.
//
// The main frame makes it in its constructor and keeps it for the
// program's lifetime. It holds the service's URL table (mirrored in the
// Config table and refreshed from the service's links page by the
// links-info thread it starts), the login (user name, password, token,
// cookie), and the requests that carry local changes to the service.
// Logged in = the token is not empty.
//
// The links-info thread fills the URL table and the saved login while the
// user interface already runs, so every text of the session is read through
// the accessors below, which copy it under the session's lock.
//
// Web operations return 1 or 0 (or the service id; uploads of photos and
// videos return -100 when the service refused) and show their own message
// boxes.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "library/WebAddresses.h"
#include "framework/CString.h"
#include "library/AlbumDBXml.h"

class CAlbumDB;
class CHttpClient;
class CSynchFileWorkers;
class CStoreTransferMark;
class CWnd;

// What an album upload sends and receives back (the album browser's album
// record fills it).
struct WebAlbumInfo {
    int32_t localId = 0;        // 0: the album is new on the service ("A"), else updated ("U")
    int32_t serviceId = 0;      // set from the reply of an add
    int32_t categoryServiceId = 0;
    CString name, notes, keywords, persons, takePlace, takeDate;
    CString updateStamp;        // set from the reply
};

// What a photo information update sends and receives back.
struct WebPhotoInfo {
    int32_t serviceId = 0;
    int32_t albumServiceId = 0;
    CString name, notes, keywords, persons, takePlace, takeDate;
    CString updateStamp;        // set from the reply
};

class CWebSession {
public:
    // Reads the URL table from the shared database object and starts the
    // links-info thread; nothing waits for it here.
    CWebSession();
    // Stops and waits for the session's threads (pumping the messages they
    // send meanwhile), then frees what they left.
    virtual ~CWebSession();

    // --- URL table --------------------------------------------------------
    // Reads the URL table, VLJPEGQUALITY (below 1 gives 75) and
    // VideoWebViewURL from Config through the shared database object. 1.
    int LoadUrlTable();
    // Writes the table (all but HomeURL), VLJPEGQUALITY, PERVIDEOMAXSIZE
    // and VideoWebViewURL into db's Config rows.
    void SaveUrlTable(CAlbumDB* db);
    // Reads the saved login, applies the screen-saver settings when Config
    // SS_UseVL is 1, fetches the links page and stores it. 1, or 0 when no
    // links page came (the table and Config then stay as they were).
    int QueryLinksInfo(CAlbumDB* db);
    bool WaitForLinksThread();
    bool IsLinksLoaded() const { return m_nLinksLoaded.load() != 0; }

    // --- requests ---------------------------------------------------------
    // A client connected to url (null: SynchURL) after up to 3 attempts, or
    // null. The caller closes and deletes it.
    CHttpClient* OpenRequest(const char* url = nullptr);
    // The document element fetched from url; quick makes 2 attempts of
    // 3000 ms instead of OpenRequest's.
    XmlElementPtr GetXmlDocument(const char* url, bool quick);
    // Downloads url into localPath; the client's result.
    int DownloadURL(const char* url, const char* localPath);
    // Opens "<page>?token=<token>[&<extra>]" in the user's browser (with
    // "&" when the page address already has a query).
    void OpenServicePage(const char* page, const char* extraQuery = nullptr);
    void ShowConnectionFailed();

    // --- login ------------------------------------------------------------
    // Signs the user in. A different user (letter case aside) wipes the
    // local web albums and the uploaded videos first. The login is
    // remembered; the password only with rememberPassword.
    bool Login(const char* userName, const char* password, bool rememberPassword);
    // Web albums and photos (O, F) with their folders.
    void ClearOnlineData();
    // Forgets the service ids of videos, video albums and video
    // categories; every video, album, category and file stays.
    void ClearVideoData();
    // Writes "<user>|<password>" (the password only when asked) as the
    // profile value VLDataP.
    void SaveLogin(bool withPassword);
    // True when the reply says the service no longer knows the session (it
    // restarted, or the session lapsed): Error "NotLoggedIn".
    static bool IsSessionRefused(IXMLDOMElement* reply);
    // Ends a session the service refused: the token and cookie are
    // forgotten, so that every web command asks for a new login, and the
    // handler is told. Any thread.
    void EndSession();
    // Called by EndSession on the thread that met the refusal; the owner
    // shows the login again. The saved login stays for the login view.
    void SetSessionEndedHandler(std::function<void()> handler);

    // --- uploads ----------------------------------------------------------
    // 0 when reply is empty or its Status is "F", else 1.
    static int IsReplySuccess(IXMLDOMElement* reply);
    // What became of a request, by its reply. Every reply is checked here:
    // no reply shows the connection message, a refused session ends the
    // session and asks for a new login, another refusal shows the service's
    // Error text or else the language text of refusalKey.
    enum ReplyCheck { kReplyAccepted, kReplyMissing, kReplyRefused };
    ReplyCheck CheckReply(IXMLDOMElement* reply, const char* refusalKey);
    // The Synch root with the token, on db's document.
    XmlElementPtr BuildSynchRequest(CAlbumDB* db);
    // Posts the action (entity type "V": the element as it is, with both
    // files) or a Synch root holding it, on client or on a client opened on
    // SynchURL. The reply, or empty (after the connection message when no
    // client could be opened).
    XmlElementPtr SendSynchRequest(IXMLDOMElement* action, const char* bodyFile, CHttpClient* client,
                                   const char* entityType, const char* secondFile);
    int SynchAddCategory(const char* name, const char* notes, CHttpClient* client);
    // On client when given, else on a client of its own.
    int SynchAlbum(WebAlbumInfo& album, CHttpClient* client = nullptr);
    int SynchUploadPhoto(int albumServiceId, int photoId, CHttpClient* client, CString& updateStamp,
                         CString& tempPath, CAlbumDB* db);
    int SynchUpdatePhotoInfo(WebPhotoInfo& photo);
    int SynchReplacePhotoFile(int photoServiceId, int photoId, CHttpClient* client, int albumId);
    int SynchDelete(int serviceId, const char* entity, CHttpClient* client);

    // --- video and signature ----------------------------------------------
    int SynchUploadVideo(int videoId, CHttpClient* client, const char* videoPath, const char* secondPath,
                         CAlbumDB* db);
    bool SetSignaturePicture(const char* picturePath);
    int SynchUploadSignature(const char* filePath);
    // Brings the signature up to the stamp of the full download's Signature
    // element, fetching it from the element's Path. client is the caller's
    // connected synchronisation client (its cookie line is reused).
    int DownloadSignature(IXMLDOMElement* signature, CHttpClient* client, CAlbumDB* db);

    // --- synchronisation bookkeeping ---------------------------------------
    // Rows of a synchronised type carry a mark in their Synching column:
    // 'N' settled, 'Y' being synchronised and not yet confirmed, '' a photo
    // row whose picture has not arrived. db null: the sync database.
    //
    // Marks the type's categories (of its top branch), albums and photos.
    void MarkSynching(const char* type, const char* mark, CAlbumDB* db = nullptr);
    // table: "Category", "AlbumG" or "Photo".
    void MarkSynched(int32_t uid, const char* type, const char* table);
    // Removes the album's photo rows whose picture never arrived, with
    // their files; one transaction.
    void DeleteFilelessPhotos(const char* type, int32_t albumId, CAlbumDB* db = nullptr);
    // After a complete download: removes what is still marked 'Y' (the
    // service no longer has it): categories with their albums and photos,
    // then albums, then photos.
    void DeleteUnsynched(const char* type, CAlbumDB* db);

    // --- synchronisation thread and full download ---------------------------
    // Where the running synchronisation reports: the progress window gets
    // the end message, the three labels (any may be null) get their lines
    // as WM_SETTEXT, itemLine goes ahead of album and photo names.
    void SetSynchProgress(HWND window, HWND label1, HWND label2, HWND label3, const char* itemLine);
    // The page's request for a full download of page ("O" or "F"). The
    // answer is a Result element with Status "S" (started) or "F" (one runs
    // already: IDS_SYNCH_CONFLICT was shown).
    XmlElementPtr StartSynch(const char* page);
    bool IsSynchRunning() const { return m_nSynchRunning.load() != 0; }
    // Asks the running synchronisation to stop at its next check.
    void StopSynch() { m_nStop = 1; }
    // Waits for the synchronisation thread, handling the messages it sends
    // meanwhile; true when none runs any more.
    bool WaitForSynch(DWORD timeoutMs);
    // The download itself (on the synchronisation thread): 1 complete, 0
    // failed or abandoned. A failed or abandoned download removes nothing
    // the service still has and leaves no photo row without its picture.
    int DownloadAll();
    // End message to the progress window, which is then forgotten.
    void ReportSynchEnd();

    // Screen saver of the program folder with the Config settings.
    void ApplyScreenSaverSettings(CAlbumDB* db);
    // The screen saver started now: with "use the program's screen saver"
    // on, the settings applied first; off, the program's saver started
    // with the system's settings left as they are. A message and false
    // when no saver could be started.
    bool StartScreenSaver(CAlbumDB* db);

    // The saved login (profile value VLDataP): "user|password", or the whole
    // text as the password when it has no "|". False when none is saved.
    static bool ReadSavedLogin(CString& user, CString& password);

    // --- the session's texts (copies, taken under the lock) ---------------
    CString GetURL(WebUrl which) const;
    CString GetToken() const;
    bool IsLoggedIn() const { return !GetToken().IsEmpty(); }
    CString GetUserName() const;
    CString GetPassword() const;
    CString GetCookieHeader() const;
    CString GetVideoWebViewURL() const;
    int GetJpegQuality() const;
    int GetVideoSizeLimit() const;

    // The main frame; its window is the parent of browser launches.
    CWnd* m_pOwner = nullptr;

protected:
    static unsigned __stdcall LinksInfoThreadProc(void* session);
    // Waits for the thread to end, at most timeoutMs (INFINITE for no
    // limit), handling the messages other threads send to this thread
    // meanwhile: a worker that reports with SendMessage must not block the
    // thread that waits for it. True when the thread ended.
    static bool WaitForThread(HANDLE thread, DWORD timeoutMs);
    void SetUrl(WebUrl which, const CString& url);

    static unsigned __stdcall SynchThreadProc(void* session);
    // The steps of the full download (WebSynch.cpp); each 1 or 0.
    int SynchCategory(CHttpClient* client, IXMLDOMElement* category, int number, int total);
    int SynchAlbum(CHttpClient* client, IXMLDOMElement* album, int32_t categoryId);
    int SaveAlbumInfo(IXMLDOMElement* albumChild, int32_t& albumId, int32_t categoryId, CString& name);
    int SavePhotoInfo(IXMLDOMElement* photos, int32_t albumId);
    int DownloadPhotoFiles(IXMLDOMElement* files, int32_t albumId);
    // A failed or abandoned download: photo rows still waiting for their
    // picture go, every mark goes back to 'N'.
    void SettleAfterPartialDownload();
    bool IsStopping() const { return m_nStop.load() != 0; }
    void SetProgressLine(int label, const char* text);
    CString GetItemLine() const;
    CAlbumDB* SynchDB() const { return m_pSynchDB; }

    mutable std::mutex m_lock;
    std::atomic<int> m_nLinksLoaded{0};
    HANDLE m_hLinksThread = nullptr;
    unsigned m_nLinksThreadId = 0;
    // The synchronisation thread (started by the download side); the
    // destructor waits for it.
    HANDLE m_hSynchThread = nullptr;
    unsigned m_nSynchThreadId = 0;
    // 1 from the start of a synchronisation until its thread's last act;
    // the thread handle itself stays with the session, which closes it.
    std::atomic<int> m_nSynchRunning{0};
    std::atomic<int> m_nStop{0};
    CAlbumDB* m_pSynchDB = nullptr;
    // The download's file workers, kept from album to album (their
    // connections with them); the synchronisation thread's own.
    CSynchFileWorkers* m_pFileWorkers = nullptr;
    // Present from the first mark of a download to its last write: a kill
    // in between is settled at the next start.
    CStoreTransferMark* m_pTransferMark = nullptr;
    CString m_strSynchPage;
    HWND m_hProgressWnd = nullptr;
    HWND m_hProgressLabels[3] = {nullptr, nullptr, nullptr};
    CString m_strItemLine;

    CString m_strUserName;
    CString m_strPassword;
    CString m_strToken;
    std::function<void()> m_onSessionEnded;
    const CString m_strLinksPage = "VLLinksInfoQuery.html";
    CString m_strUrls[kWebUrlCount];
    int m_nJpegQuality = 75;
    CString m_strCookieName;
    CString m_strCookieValue;
    CString m_strCookieHeader;
    int m_nVideoSizeLimit = 0;
    CString m_strVideoWebViewURL;
};

// "<page>?token=<token>[&<extra>]", with "&" before the token when the page
// address already has a query. The token goes in as it is, also empty.
CString BuildServicePageURL(const char* page, const char* token, const char* extraQuery);
// CreateSynchAction (operation): an Action element (with Name unless op is
// null) on the shared database object's document.
XmlElementPtr CreateSynchAction(const char* operation);
// "<data folder>\Signature.jpg" of the shared database object.
CString GetSignatureFilePath();
// True when Config SignatureUD (of db, or of the shared object) differs
// from stamp.
bool IsSignatureChanged(const char* stamp, CAlbumDB* db);
