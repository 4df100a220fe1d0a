// CWebSession: the user's session with the maker's album web service.
//
// The main frame makes one for the program's lifetime. The session keeps the
// service's page addresses (the URL table of the Config table), the login
// token (empty while logged out) and opens the service's pages in the
// user's browser with the token. This first form serves the start-up and
// the tray: it holds no connection yet and starts no thread.
#pragma once

#include "framework/CString.h"

class CAlbumDB;
class CWnd;

class CWebSession {
public:
    // Reads the URL table from the shared database object.
    CWebSession();
    virtual ~CWebSession();

    // Opens "<page>?token=<token>&<extra>" (or without the extra query) in
    // the browser.
    void OpenServicePage(const char* page, const char* extraQuery = nullptr);
    // Makes VLSaver.scr of the program folder the system screen saver with
    // the configured idle time (SS_IdleTime minutes) and password flag
    // (SS_PwdProtect).
    void ApplyScreenSaverSettings(CAlbumDB* db);
    // Waits until the links-info query has ended; true.
    bool WaitForLinksThread();

    CWnd* m_pOwner = nullptr;
    CString m_strToken;
    CString m_strHomeURL;
    CString m_strArchiveURL;
    CString m_strCelebrityURL;
    CString m_strSearchURL;
    CString m_strOnlineHelpURL;
    CString m_strSoftwareUpdateURL;
};
