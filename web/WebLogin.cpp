// Login: the token and cookie of the service, the saved login, and the
// wipe of the previous user's local web albums and uploaded videos.
#include "web/WebSession.h"

#include <wininet.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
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

std::vector<int32_t> QueryUIDs(CAlbumDB& db, const char* sql)
{
    std::vector<int32_t> uids;
    for (CSQLiteCursor rows = db.ExecuteQuery(sql); !rows.AtEnd(); rows.MoveNext())
        uids.push_back(rows.GetIntColumn(0));
    return uids;
}

// A video album that lost videos keeps the rules of the library: its count,
// a cover that exists, order numbers 1..n.
void RepairVideoAlbum(CAlbumDB& db, int32_t album)
{
    const std::vector<int32_t> videos =
        QueryUIDs(db, SqlText("Select UID From video Where PUID=%d Order by OrderNum, UID", album));
    db.ExecSQL(SqlText("Update AlbumV Set Videos=%d Where UID=%d", static_cast<int>(videos.size()), album));
    for (size_t i = 0; i < videos.size(); ++i)
        db.ExecSQL(SqlText("Update video Set OrderNum=%d Where UID=%d", static_cast<int>(i + 1), videos[i]));
    const int32_t cover = db.QueryInt(SqlText("Select DUID From AlbumV Where UID=%d", album));
    if (cover > 0 && std::find(videos.begin(), videos.end(), cover) == videos.end())
        db.ExecSQL(SqlText("Update AlbumV Set DUID=%d Where UID=%d", videos.empty() ? 0 : videos[0], album));
}

}  // namespace

void CWebSession::ClearOnlineData()
{
    CAlbumDB* db = g_pAlbumDB;
    if (!db)
        return;
    // The link tables are keyed by UID alone, and videos and video albums
    // number their UIDs apart from photos and albums: rows stay while an
    // item of the other table still has that UID.
    static const char* const statements[] = {
        "Delete From Category Where Type='O' or Type='F'",
        "Delete From AlbumKeyword Where UID in (Select UID from AlbumG Where Type='O')"
        " and UID not in (Select UID From AlbumV)",
        "Delete From AlbumPerson Where UID in (Select UID from AlbumG Where Type='O')"
        " and UID not in (Select UID From AlbumV)",
        "Delete From AlbumG Where Type='O' or Type='F'",
        "Delete From PhotoKeyword Where UID in (Select UID from Photo Where Type='O')"
        " and UID not in (Select UID From video)",
        "Delete From PhotoPerson Where UID in (Select UID from Photo Where Type='O')"
        " and UID not in (Select UID From video)",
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
    // Only what came from the previous user's account goes: the videos
    // that carry a service id. Videos imported here that never reached the
    // service are the user's own and stay with their albums and files; an
    // uploaded album or category that still holds some of them stays as
    // the user's, without the old account's service id.
    CAlbumDB* db = g_pAlbumDB;
    if (!db)
        return;
    std::vector<CString> files;
    std::vector<CString> folders;
    {
        CLibraryTransaction transaction(*db);
        std::vector<int32_t> touchedAlbums;
        for (CSQLiteCursor rows = db->ExecuteQuery("Select UID, PUID, Type, ExName From video Where VLUID>0");
             !rows.AtEnd(); rows.MoveNext()) {
            const int32_t video = rows.GetIntColumn(0);
            const int32_t album = rows.GetIntColumn(1);
            const CString type = rows.GetTextColumn(2, "V");
            const CString exName = rows.GetTextColumn(3, "");
            files.push_back(StoreVideoFile(db->GetDataFolder(), type, album, video, exName));
            files.push_back(StoreVideoThumb(db->GetDataFolder(), type, album, video, exName));
            touchedAlbums.push_back(album);
        }
        static const char* const videoRows[] = {
            "Delete From PhotoKeyword Where UID in (Select UID From video Where VLUID>0)"
            " and UID not in (Select UID From Photo)",
            "Delete From PhotoPerson Where UID in (Select UID From video Where VLUID>0)"
            " and UID not in (Select UID From Photo)",
            "Delete From video Where VLUID>0",
        };
        RunAll(*db, videoRows, sizeof(videoRows) / sizeof(videoRows[0]));

        const char* const emptyAccountAlbums =
            "Select UID From AlbumV Where VLUID>0 and UID not in (Select PUID From video)";
        for (CSQLiteCursor rows = db->ExecuteQuery(SqlText("Select UID, Type From AlbumV Where UID in (%s)",
                                                           emptyAccountAlbums));
             !rows.AtEnd(); rows.MoveNext())
            folders.push_back(StoreAlbumFolder(db->GetDataFolder(), rows.GetTextColumn(1, "V"), rows.GetIntColumn(0)));
        const CString albumRows[] = {
            SqlText("Delete From AlbumKeyword Where UID in (%s) and UID not in (Select UID From AlbumG Where Type in "
                    "('L','O'))",
                    emptyAccountAlbums),
            SqlText("Delete From AlbumPerson Where UID in (%s) and UID not in (Select UID From AlbumG Where Type in "
                    "('L','O'))",
                    emptyAccountAlbums),
            SqlText("Delete From AlbumV Where UID in (%s)", emptyAccountAlbums),
            "Update AlbumV Set VLUID=0 Where VLUID>0",
            "Delete From Category Where Type='V' and VLUID>0 and UID not in (Select PUID From AlbumV)",
            "Update Category Set VLUID=0 Where Type='V' and VLUID>0",
            // Defaults that named a removed row move to the first one left.
            "Update Category Set DUID=coalesce((Select UID From AlbumV Where AlbumV.PUID=Category.UID LIMIT 1),0)"
            " Where Type='V' and DUID>0 and DUID not in (Select UID From AlbumV)",
            "Update Branch Set DUID=coalesce((Select UID From Category Where Category.PUID=Branch.UID LIMIT 1),0)"
            " Where Type='V' and FID>-1 and DUID>0 and DUID not in (Select UID From Category)",
        };
        for (const CString& sql : albumRows)
            db->ExecSQL(sql);
        std::sort(touchedAlbums.begin(), touchedAlbums.end());
        touchedAlbums.erase(std::unique(touchedAlbums.begin(), touchedAlbums.end()), touchedAlbums.end());
        for (int32_t album : touchedAlbums)
            RepairVideoAlbum(*db, album);
        transaction.Commit();
    }
    for (const CString& file : files)
        RemoveStoreFile(file);
    for (const CString& folder : folders)
        RemoveStoreFolder(folder);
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
