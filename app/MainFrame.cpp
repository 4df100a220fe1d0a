#include "app/MainFrame.h"

#include "app/AboutDlg.h"
#include "app/AlbumDB.h"
#include "app/DesktopHelpers.h"
#include "app/RegistryHelpers.h"
#include "app/VellumarApp.h"
#include "edit/EidtPhoto.h"
#include "edit/EidtPhotoColor.h"
#include "edit/EidtPhotoEffect.h"
#include "edit/EidtPhotoNamed.h"
#include "web/WebSession.h"

namespace {
const UINT UWM_VLONLYONE = RegisterWindowMessageA("Vellumar-SingleRunning-UWM_VLONLYONE");
const UINT UWM_VLSHOWPHOTO = RegisterWindowMessageA("Vellumar-ShowPhoto-UWM_VLSHOWPHOTO");
const UINT kPageBarId = 123;
const UINT kPageIconId = 128;
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CAutoHideFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CAutoHideFrame)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_SYSCOMMAND()
    ON_WM_HOTKEY()
    ON_WM_TIMER()
    ON_MESSAGE(CMainFrame::WM_TRAYNOTIFY, &CMainFrame::OnTrayNotify)
    ON_REGISTERED_MESSAGE(UWM_VLONLYONE, &CMainFrame::OnSingleRunning)
    ON_REGISTERED_MESSAGE(UWM_VLSHOWPHOTO, &CMainFrame::OnShowPhoto)
    ON_COMMAND(ID_HELP_ONLINE, &CMainFrame::OnHelpOnline)
    ON_COMMAND(ID_HELP_UPDATE, &CMainFrame::OnHelpUpdate)
    ON_COMMAND(ID_HELP_ABOUT, &CMainFrame::OnHelpAbout)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    CreateWebSession();
}

CMainFrame::~CMainFrame()
{
    delete m_pWebSession;
}

void CMainFrame::CreateWebSession()
{
    m_pWebSession = new CWebSession;
    m_pWebSession->m_pOwner = this;
    m_atomDaily = m_atomWallpaper = m_atomScreenSaver = 0;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!CAutoHideFrame::PreCreateWindow(cs))
        return FALSE;
    // The frame has no menu bar: its menus are the translated pop-ups.
    if (cs.hMenu) {
        ::DestroyMenu(cs.hMenu);
        cs.hMenu = nullptr;
    }
    m_hMenuDefault = nullptr;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CAutoHideFrame::OnCreate(lpcs) == -1)
        return -1;
    if (!m_wndPageBar.Create("TabbedPaneBar", this, CSize(160, 260), TRUE, kPageBarId, WS_CHILD | WS_VISIBLE))
        return -1;
    m_wndPageBar.SetBarStyle(m_wndPageBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndPageBar.EnableDocking(CBRS_ALIGN_LEFT);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndPageBar, AFX_IDW_DOCKBAR_LEFT);
    struct Panel {
        CRuntimeClass* runtimeClass;
        UINT id;
        const char* captionKey;
    } const kPanels[] = {
        {RUNTIME_CLASS(CEidtPhoto), 186, "IDC_FULLEDIT_CAPTION1"},
        {RUNTIME_CLASS(CEidtPhotoEffect), 187, "IDC_FULLEDIT_CAPTION2"},
        {RUNTIME_CLASS(CEidtPhotoNamed), 188, "IDC_FULLEDIT_CAPTION3"},
        {RUNTIME_CLASS(CEidtPhotoColor), 189, "IDC_FULLEDIT_CAPTION4"},
    };
    for (const Panel& panel : kPanels)
        m_wndPageBar.AddPage(panel.runtimeClass, panel.id, theApp.GetLangString(panel.captionKey), kPageIconId);
    ShowEditBar(FALSE);
    if (g_bPendingHandOver) {
        m_pWebSession->WaitForLinksThread();
        HandleHandOver();
        g_bPendingHandOver = false;
    }
    return 0;
}

void CMainFrame::OnDestroy()
{
    // Whatever ends the frame (the tray's Quit, the close box, the system
    // shutting down), the hot keys and the timer go with it.
    UnregisterAllHotKeys();
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    CAutoHideFrame::OnDestroy();
}

void CMainFrame::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    // Until start-up is done the frame stays invisible, whatever the
    // framework's steps ask for.
    if (!theApp.m_bMayBeShown)
        lpwndpos->flags &= ~SWP_SHOWWINDOW;
    CAutoHideFrame::OnWindowPosChanging(lpwndpos);
}

LRESULT CMainFrame::OnSingleRunning(WPARAM, LPARAM)
{
    return UWM_VLONLYONE;
}

LRESULT CMainFrame::OnShowPhoto(WPARAM, LPARAM)
{
    HandleHandOver();
    return UWM_VLSHOWPHOTO;
}

void CMainFrame::HandleHandOver()
{
    const CString drive = GetUSBDriver();
    if (!drive.IsEmpty() && drive.Find(':') >= 0) {
        SetUSBDriver("");
        // The import screens read the drive from here when they open.
        m_strHandOffDrive = drive;
    }
    // Received pictures stay queued in DownloadImages until the frame can
    // file them; nothing is dropped here.
}

void CMainFrame::HideForTray()
{
    // No progress window of an upload, synchronisation or import exists in
    // this form of the frame.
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
        if (!theApp.m_bHiddenInTray) {
            HideToTray();
        } else {
            ShowWindow(SW_SHOW);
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
    *atom = ::GlobalAddAtomA(atomName);
    // The key's code is that of the setting's first character, so an
    // upper-case letter stands for its key.
    const UINT virtualKey = key && *key ? static_cast<unsigned char>(key[0]) : 0;
    return ::RegisterHotKey(m_hWnd, *atom, MOD_CONTROL | MOD_SHIFT, virtualKey);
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

void CMainFrame::StartWallpaperTimer()
{
    m_bWallpaperRotation = g_pAlbumDB->GetConfigInt("WP_UseVL", -1) != 0;
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    if (!m_bWallpaperRotation)
        return;
    const int minutes = g_pAlbumDB->GetConfigInt("WP_PlayTime", -1);
    // A broken setting must not turn into a timer that fires all the time.
    if (minutes > 0)
        m_nTimer = SetTimer(kWallpaperTimer, static_cast<UINT>(minutes) * 60000u);
}

void CMainFrame::NextWallpaper()
{
    // The wallpaper rotation fills this in; the timer and hot key that call
    // it are already in place.
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kWallpaperTimer)
        NextWallpaper();
    CAutoHideFrame::OnTimer(nIDEvent);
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
        m_pWebSession->ApplyScreenSaverSettings(g_pAlbumDB);
        LaunchScreenSaver();
    }
}

void CMainFrame::OnHelpOnline()
{
    m_pWebSession->OpenServicePage(m_pWebSession->GetURL(kOnlineHelpURL));
}

void CMainFrame::OnHelpUpdate()
{
    m_pWebSession->OpenServicePage(m_pWebSession->GetURL(kSoftwareUpdateURL));
}

void CMainFrame::OnHelpAbout()
{
    CAboutDlg about;
    about.DoModal();
}
