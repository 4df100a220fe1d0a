// The main window in the notification area and its global hot keys: the
// tray icon's callback, minimising and closing into the tray, and the
// daily-page, wallpaper and screen-saver keys.
#include "app/MainFrame.h"

#include "app/ImportProgress.h"
#include "app/VellumarApp.h"
#include "base/DesktopHelpers.h"
#include "library/AlbumDB.h"
#include "web/WebSession.h"

void CMainFrame::HideForTray()
{
    // A progress window laid over the tab pane is a window of its own; it
    // would stay on the desktop when the frame goes.
    if (m_bSynchRunning && m_pSynchPane && m_pSynchPane->GetSafeHwnd() && !m_bImportMode && GetCurrentTabPane())
        m_pSynchPane->ShowWindow(SW_HIDE);
    if (m_pImportProgress && m_pImportProgress->IsRunning())
        m_pImportProgress->Hide();
}

void CMainFrame::HideToTray()
{
    ShowWindow(SW_HIDE);
    theApp.m_bHiddenInTray = true;
    HideForTray();
}

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM lParam)
{
    switch (static_cast<UINT>(lParam)) {
    case WM_RBUTTONDOWN: {
        SetForegroundWindow();
        CMenu* tray = theApp.GetTrayMenu().GetSubMenu(0);
        if (tray) {
            POINT cursor;
            ::GetCursorPos(&cursor);
            ::TrackPopupMenu(tray->GetSafeHmenu(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd,
                             nullptr);
        }
        PostMessage(WM_NULL);
        break;
    }
    case WM_LBUTTONDBLCLK:
        // A minimised window is as good as away: the double-click brings it
        // back as it was before, rather than hiding it further.
        if (!theApp.m_bHiddenInTray && !IsIconic()) {
            HideToTray();
        } else {
            ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOW);
            SetForegroundWindow();
            Invalidate();
            UpdateWindow();
            theApp.m_bHiddenInTray = false;
        }
        break;
    default:
        break;
    }
    return 0;
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam)
{
    const UINT command = nID & 0xFFF0;
    if (command == SC_MINIMIZE)
        HideForTray();
    if (theApp.m_bTrayIcon && g_pAlbumDB) {
        if (command == SC_MINIMIZE && g_pAlbumDB->GetConfigInt("GR_TrayIconMin", -1) != 0) {
            HideToTray();
            return;
        }
        if (command == SC_CLOSE) {
            if (g_pAlbumDB->GetConfigInt("GR_TrayIconClose", -1) == 0)
                theApp.OnTrayQuit();
            else
                HideToTray();
            return;
        }
    }
    CAutoHideFrame::OnSysCommand(nID, lParam);
}

BOOL CMainFrame::RegisterHotKey(const char* name, const char* key)
{
    ATOM* atom = nullptr;
    const char* atomName = nullptr;
    if (lstrcmpA(name, "Daily") == 0) {
        atom = &m_atomDaily;
        atomName = "VellumarHotKeyDaily";
    } else if (lstrcmpA(name, "SS") == 0) {
        atom = &m_atomScreenSaver;
        atomName = "VellumarHotKeySS";
    } else if (lstrcmpA(name, "WP") == 0) {
        atom = &m_atomWallpaper;
        atomName = "VellumarHotKeyWP";
    } else {
        return TRUE;
    }
    if (*atom)
        return *atom;
    // The key's code is that of the setting's first character: a letter
    // (either case) or a digit is its own key's code. Any other character
    // would name some unrelated key, so it registers nothing.
    char letter = key ? key[0] : '\0';
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')))
        return FALSE;
    *atom = ::GlobalAddAtomA(atomName);
    return ::RegisterHotKey(m_hWnd, *atom, MOD_CONTROL | MOD_SHIFT, static_cast<UINT>(letter));
}

void CMainFrame::UnregisterHotKey(const char* name)
{
    ATOM* atom = nullptr;
    if (lstrcmpA(name, "Daily") == 0)
        atom = &m_atomDaily;
    else if (lstrcmpA(name, "SS") == 0)
        atom = &m_atomScreenSaver;
    else if (lstrcmpA(name, "WP") == 0)
        atom = &m_atomWallpaper;
    if (!atom)
        return;
    if (*atom) {
        ::UnregisterHotKey(m_hWnd, *atom);
        ::GlobalDeleteAtom(*atom);
        *atom = 0;
    }
    if (atom == &m_atomWallpaper && m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
}

void CMainFrame::UnregisterAllHotKeys()
{
    UnregisterHotKey("Daily");
    UnregisterHotKey("WP");
    UnregisterHotKey("SS");
}

void CMainFrame::RegisterHotKeys()
{
    struct HotKey {
        const char* name;
        const char* enabledKey;
        const char* letterKey;
        const char* defaultLetter;
    } const kHotKeys[] = {
        {"Daily", "GR_Daily", "GR_DailyKey", "F"},
        {"SS", "GR_SS", "GR_SSKey", "S"},
        {"WP", "GR_WP", "GR_WPKey", "W"},
    };
    for (const HotKey& hotKey : kHotKeys) {
        if (g_pAlbumDB->GetConfigInt(hotKey.enabledKey, -1) != 1)
            continue;
        CString letter = g_pAlbumDB->GetConfigString(hotKey.letterKey);
        if (letter.IsEmpty())
            letter = hotKey.defaultLetter;
        RegisterHotKey(hotKey.name, letter);
    }
    StartWallpaperTimer();
}

void CMainFrame::OnHotKey(UINT nHotKeyId, UINT, UINT)
{
    if (nHotKeyId == 0)
        return;
    if (nHotKeyId == m_atomDaily) {
        m_pWebSession->OpenServicePage(m_pWebSession->GetURL(kHomeURL));
    } else if (nHotKeyId == m_atomWallpaper) {
        NextWallpaper();
    } else if (nHotKeyId == m_atomScreenSaver) {
        m_pWebSession->StartScreenSaver(g_pAlbumDB);
    }
}
