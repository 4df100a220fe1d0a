/*
 * Reads the service addresses once from the shared database, builds page addresses around the
 * login token and passes the saver settings to the desktop helpers. The shared database object
 * must exist before a session is made, or the addresses stay empty.
 */
#include "app/WebSession.h"

#include "app/AlbumDB.h"
#include "app/DesktopHelpers.h"

CWebSession::CWebSession()
{
    if (!g_pAlbumDB)
        return;
    m_strHomeURL = g_pAlbumDB->GetConfigString("HomeURL");
    m_strArchiveURL = g_pAlbumDB->GetConfigString("ArchiveURL");
    m_strCelebrityURL = g_pAlbumDB->GetConfigString("CelebrityURL");
    m_strSearchURL = g_pAlbumDB->GetConfigString("SearchURL");
    m_strOnlineHelpURL = g_pAlbumDB->GetConfigString("OnlineHelpURL");
    m_strSoftwareUpdateURL = g_pAlbumDB->GetConfigString("SoftwareUpdateURL");
}

CWebSession::~CWebSession() = default;

void CWebSession::OpenServicePage(const char* page, const char* extraQuery)
{
    CString url;
    if (extraQuery && *extraQuery)
        url.Format("%s?token=%s&%s", page, static_cast<const char*>(m_strToken), extraQuery);
    else
        url.Format("%s?token=%s", page, static_cast<const char*>(m_strToken));
    OpenURLInBrowser(url);
}

void CWebSession::ApplyScreenSaverSettings(CAlbumDB* db)
{
    SetScreenSaver(true, GetDefaultSaverPath());
    const int minutes = db ? db->GetConfigInt("SS_IdleTime", -1) : -1;
    const int password = db ? db->GetConfigInt("SS_PwdProtect", -1) : -1;
    // The setting is in minutes and the system wants seconds: 10 gives 600. A null database yields
    // -1, which leaves time-out and password flag alone.
    if (minutes > 0)
        SetScreenSaverTimeout(minutes * 60, password == 1);
}

bool CWebSession::WaitForLinksThread() { return true; }
