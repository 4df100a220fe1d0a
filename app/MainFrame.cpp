#include "app/MainFrame.h"

#include "browser/BrowserHost.h"

#include "app/AboutDlg.h"
#include "app/ImportProgress.h"
#include "app/Options.h"
#include "library/AlbumDB.h"
#include "base/RegistryHelpers.h"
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
// The profile name under which the bars keep their sizes and places.
const char kBarProfile[] = "Vellumar";
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CAutoHideFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CAutoHideFrame)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_SYSCOMMAND()
    ON_WM_HOTKEY()
    ON_WM_TIMER()
    ON_MESSAGE(CMainFrame::WM_TRAYNOTIFY, &CMainFrame::OnTrayNotify)
    ON_MESSAGE(CMainFrame::WM_SESSIONENDED, &CMainFrame::OnSessionEnded)
    ON_REGISTERED_MESSAGE(UWM_VLONLYONE, &CMainFrame::OnSingleRunning)
    ON_REGISTERED_MESSAGE(UWM_VLSHOWPHOTO, &CMainFrame::OnShowPhoto)
    ON_COMMAND(ID_HELP_ONLINE, &CMainFrame::OnHelpOnline)
    ON_COMMAND(ID_HELP_UPDATE, &CMainFrame::OnHelpUpdate)
    ON_COMMAND(ID_HELP_ABOUT, &CMainFrame::OnHelpAbout)
    ON_WM_MENUCHAR()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_wallpaper([](const CString& path) { return ApplyWantedWallpaper(path); })
{
    CreateWebSession();
    InstallBrowserHost();
}

CMainFrame::~CMainFrame()
{
    FreeEditorSite();
    FreeVideoEditorSite();
    if (GetBrowserHost() == m_pBrowserHost.get())
        SetBrowserHost(nullptr);
    m_pBrowserHost.reset();
    delete m_pWebSession;
}

void CMainFrame::CreateWebSession()
{
    m_pWebSession = new CWebSession;
    m_pWebSession->m_pOwner = this;
    // The refusal is met on whichever thread sent the request (the
    // synchronisation's, an upload's): the frame's own thread shows the
    // login.
    m_pWebSession->SetSessionEndedHandler([this]() {
        if (HWND frame = GetSafeHwnd())
            ::PostMessageA(frame, WM_SESSIONENDED, 0, 0);
    });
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
    // The sizes the user gave the bar last time, then its place.
    m_wndPageBar.LoadState(kBarProfile);
    m_wndPageBar.EnableDocking(CBRS_ALIGN_LEFT);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndPageBar, AFX_IDW_DOCKBAR_LEFT);
    struct Panel {
        CRuntimeClass* runtimeClass;
        UINT id;
        const char* captionKey;
        UINT iconId;  // four tabs in the bar's width leave room for little more than the icon
    } const kPanels[] = {
        {RUNTIME_CLASS(CEidtPhoto), IDD_EIDTPHOTO, "IDC_FULLEDIT_CAPTION1", IDI_EDITPAGE_TURN},
        {RUNTIME_CLASS(CEidtPhotoEffect), IDD_EIDTPHOTO_EFFECT, "IDC_FULLEDIT_CAPTION2", IDI_EDITPAGE_EFFECTS},
        {RUNTIME_CLASS(CEidtPhotoNamed), IDD_EIDTPHOTO_NAMED, "IDC_FULLEDIT_CAPTION3", IDI_EDITPAGE_SIGNATURE},
        {RUNTIME_CLASS(CEidtPhotoColor), IDD_EIDTPHOTO_COLOR, "IDC_FULLEDIT_CAPTION4", IDI_EDITPAGE_COLOUR},
    };
    for (const Panel& panel : kPanels)
        m_wndPageBar.AddPage(panel.runtimeClass, panel.id, theApp.GetLangString(panel.captionKey), panel.iconId);
    LoadBarState(kBarProfile);
    ShowEditBar(FALSE);
    if (g_bPendingHandOver) {
        m_pWebSession->WaitForLinksThread();
        HandleHandOver();
        g_bPendingHandOver = false;
    }
    return 0;
}

void CMainFrame::OnClose()
{
    // Closed without the tray (the close box, Alt+F4): the program ends.
    if (!MayDiscardStaged())
        return;
    CAutoHideFrame::OnClose();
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
    if (m_wndPageBar.GetSafeHwnd()) {
        m_wndPageBar.SaveState(kBarProfile);
        SaveBarState(kBarProfile);
    }
    // The import's progress window goes while its pane is still there.
    m_pImportProgress.reset();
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
        ImportDrivePictures(nullptr);
        return;
    }
    ProcessDownloadImages();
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

void CMainFrame::ShowOptions()
{
    COptions options(theApp.GetLangString("IDS_OPTIONS_CAPTION"), this);
    options.DoModal();
}
