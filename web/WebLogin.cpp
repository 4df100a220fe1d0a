// Login: the token and cookie of the service, the saved login, and the
// wipe of the previous user's local web albums and of the service ids of
// uploaded videos.
#include "web/WebSession.h"

#include <wininet.h>

#include <memory>

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "base/FileHelpers.h"
#include "framework/Afx.h"
#include "web/HttpClient.h"
#include "web/WebMessages.h"

namespace {

void RunAll(CAlbumDB& db, const char* const* statements, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        db.ExecSQL(statements[i]);
}

}  // namespace

void CWebSession::ClearOnlineData()
{
    CAlbumDB* db = g_pAlbumDB;
    if (!db)
        return;
    static const char* const statements[] = {
        "Delete From Category Where Type='O' or Type='F'",
        "Delete From AlbumKeyword Where UID in (Select UID from AlbumG Where Type='O')",
        "Delete From AlbumPerson Where UID in (Select UID from AlbumG Where Type='O')",
        "Delete From AlbumG Where Type='O' or Type='F'",
        "Delete From PhotoKeyword Where UID in (Select UID from Photo Where Type='O')",
        "Delete From PhotoPerson Where UID in (Select UID from Photo Where Type='O')",
        "Delete From Photo Where Type='O' or Type='F'",
        "Update Branch Set DUID=0 Where FID>-1 and (Type='O' or Type='F')",
    };
    {
        CLibraryTransaction transaction(*db);
        RunAll(*db, statements, sizeof(statements) / sizeof(statements[0]));
        transaction.Commit();
    }
    // The folders go only after the rows are gone for good.
    for (const char* type : {"O", "F"}) {
        const CString folder = StoreTypeFolder(db->GetDataFolder(), type);
        if (IsExistingFolder(folder))
            DeleteFolderRecursive(folder, false);
    }
}

void CWebSession::ClearVideoData()
{
    // Every video here was imported on this computer (the synchronisation
    // brings no video down from an account): an uploaded one is the
    // person's own clip as well as a copy in the old account, and may be
    // their only copy. It stays with its album, category and file; only
    // the old account's service ids go, so that the new account takes it
    // as a new upload. A video never uploaded has no id and is left as is.
    CAlbumDB* db = g_pAlbumDB;
    if (!db)
        return;
    static const char* const statements[] = {
        // NULL, as the import leaves a video that never reached a service.
        "Update video Set VLUID=NULL Where VLUID is not null",
        "Update AlbumV Set VLUID=0 Where VLUID<>0",
        "Update Category Set VLUID=0 Where Type='V' and VLUID<>0",
    };
    CLibraryTransaction transaction(*db);
    RunAll(*db, statements, sizeof(statements) / sizeof(statements[0]));
    transaction.Commit();
}

void CWebSession::SaveLogin(bool withPassword)
{
    CString saved;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        saved = m_strUserName + "|" + (withPassword ? m_strPassword : CString());
    }
    CWinApp* app = AfxGetApp();
    if (app && saved.GetLength() > 1)
        app->WriteProfileBinary("General", "VLDataP",
                                reinterpret_cast<LPBYTE>(const_cast<char*>(saved.GetString())),
                                static_cast<UINT>(saved.GetLength()));
}

bool CWebSession::Login(const char* userName, const char* password, bool rememberPassword)
{
    XmlElementPtr login = CreateXmlElement(g_pAlbumDB, "Login");
    SetXMLAttribute(login.Get(), "UserName", userName);
    SetXMLAttribute(login.Get(), "PWD", password);
    SetXMLAttribute(login.Get(), "VLCode", kVellumarClientCode);

    std::unique_ptr<CHttpClient> client(OpenRequest(GetURL(kLoginURL)));
    if (!client) {
        ShowConnectionFailed();
        return false;
    }
    XmlElementPtr reply = client->PostRequest(login.Get(), nullptr, true);
    client->Close();
    client.reset();
    if (!reply) {
        ShowConnectionFailed();
        return false;
    }

    const CString token = GetXMLAttribute(reply.Get(), "Token");
    const CString cookieName = GetXMLAttribute(reply.Get(), "CookieName");
    const CString cookieValue = GetXMLAttribute(reply.Get(), "CookieValue");
    CString previousUser;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_strToken = token;
        m_strCookieName = cookieName;
        m_strCookieValue = cookieValue;
        m_strCookieHeader.Format("%s: %s\r\n", static_cast<const char*>(cookieName),
                                 static_cast<const char*>(cookieValue));
        previousUser = m_strUserName;
    }
    if (!cookieName.IsEmpty())
        InternetSetCookieA(GetURL(kSynchURL), cookieName, cookieValue);

    if (token.IsEmpty()) {
        WebMessageBoxKey("IDS_LOGINFAILED");
        return false;
    }
    if (previousUser.IsEmpty() || previousUser.CompareNoCase(userName) != 0) {
        try {
            ClearOnlineData();
            ClearVideoData();
        } catch (...) {
            // The previous user's albums are still here: the new user must
            // not synchronise into them.
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_strToken.Empty();
            }
            WebMessageBoxKey("IDS_SYNCH_SYSTEMERROR1");
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_strUserName = userName;
        m_strPassword = password;
    }
    SaveLogin(rememberPassword);
    return true;
}
