// Login: the token and cookie of the service, the saved login, and the
// wipe of the previous user's local web albums and videos.
#include "web/WebSession.h"

#include <wininet.h>

#include <memory>

#include "app/library/AlbumDB.h"
#include "app/library/PhotoStore.h"
#include "app/base/FileHelpers.h"
#include "framework/Afx.h"
#include "web/HttpClient.h"
#include "web/WebMessages.h"

namespace {

// Runs the statements in one transaction; the folders go only after the
// rows are gone for good. A failed statement rolls back and is passed on.
void WipeWebData(const char* const* statements, int count, const char* const* folders, int folderCount)
{
    CAlbumDB* db = g_pAlbumDB;
    if (!db)
        return;
    db->BeginTransaction();
    try {
        for (int i = 0; i < count; ++i)
            db->ExecSQL(statements[i]);
    } catch (...) {
        db->RollbackTransaction();
        throw;
    }
    db->CommitTransaction();
    for (int i = 0; i < folderCount; ++i) {
        const CString folder = StoreTypeFolder(db->GetDataFolder(), folders[i]);
        if (IsExistingFolder(folder))
            DeleteFolderRecursive(folder, false);
    }
}

}  // namespace

void CWebSession::ClearOnlineData()
{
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
    static const char* const folders[] = {"O", "F"};
    WipeWebData(statements, sizeof(statements) / sizeof(statements[0]), folders, 2);
}

void CWebSession::ClearVideoData()
{
    static const char* const statements[] = {
        "Delete From Category Where Type='V' ",
        "Delete From AlbumKeyword Where UID in (Select UID from AlbumV )",
        "Delete From AlbumPerson Where UID in (Select UID from AlbumV)",
        "Delete From AlbumV ",
        "Delete From PhotoKeyword Where UID in (Select UID from video)",
        "Delete From PhotoPerson Where UID in (Select UID from video)",
        "Delete From video ",
        "Update Branch Set DUID=0 Where FID>-1 and Type='V'",
    };
    static const char* const folders[] = {"V"};
    WipeWebData(statements, sizeof(statements) / sizeof(statements[0]), folders, 1);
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
