#include "app/VellumarApp.h"

#include <comdef.h>

#include <new>

#include "app/AboutDlg.h"
#include "library/AlbumDB.h"
#include "library/LibraryFailure.h"
#include "web/page/BrowserOccManager.h"
#include "base/DesktopHelpers.h"
#include "base/FileHelpers.h"
#include "app/MainFrame.h"
#include "web/page/PageCallback.h"
#include "browser/FullScreenBrowserDlg.h"
#include "app/Prerequisites.h"
#include "base/RegistryHelpers.h"
#include "app/SingleInstance.h"
#include "app/SystemRegistration.h"
#include "app/VellumarDoc.h"
#include "app/VellumarView.h"
#include "import/ImportManager.h"
#include "library/StoreTransferMark.h"
#include "web/WebSession.h"
#include "web/WebMessages.h"
#include "platform/skin/SkinLoom.h"
#include "ui/ConfirmDlg.h"
#include "base/LangText.h"

CVellumarApp theApp;
CMainFrame* g_pMainFrame = nullptr;
bool g_bPendingHandOver = false;

namespace {
const char kDirectXDownloadURL[] = "http://www.vellumar.com/download/directx.htm";
const char kMediaPlayerDownloadURL[] = "http://www.vellumar.com/download/mediaplayer.htm";
// Spelled as it is on purpose: the settings already stored under
// HKCU\Software live under this key, and a corrected name would lose them.
const char kRegistryKey[] = "Application Wizard Genrate Local Application";
// The toolkit's dialogs take their texts from the language file too.
void TranslateToolkitDialogText(CWnd* pDialog, int dialogId, bool video)
{
    theApp.TranslateDialog(pDialog, dialogId, video);
}
}  // namespace

BEGIN_MESSAGE_MAP(CVellumarApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CVellumarApp::OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
    ON_COMMAND(ID_TRAY_OPEN, &CVellumarApp::OnTrayOpen)
    ON_COMMAND(ID_TRAY_DAILY, &CVellumarApp::OnTrayDaily)
    ON_COMMAND(ID_TRAY_TREASURE, &CVellumarApp::OnTrayTreasure)
    ON_COMMAND(ID_TRAY_STARS, &CVellumarApp::OnTrayStars)
    ON_COMMAND(ID_TRAY_SEARCH, &CVellumarApp::OnTraySearch)
    ON_COMMAND(ID_TRAY_OPTIONS, &CVellumarApp::OnTrayOptions)
    ON_COMMAND(ID_TRAY_SCREENSAVER, &CVellumarApp::OnTrayScreenSaver)
    ON_COMMAND(ID_TRAY_QUIT, &CVellumarApp::OnTrayQuit)
END_MESSAGE_MAP()

CVellumarApp::CVellumarApp() : CWinApp("Vellumar")
{
    ZeroMemory(&m_nid, sizeof(m_nid));
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

CVellumarApp::~CVellumarApp()
{
    delete g_pAlbumDB;
    g_pAlbumDB = nullptr;
    delete m_pPageCallback;
    m_pPageCallback = nullptr;
    // The manager stays enabled to the end: windows hosting controls are
    // gone by now.
    AfxEnableControlContainer(nullptr);
    delete m_pOccManager;
    m_pOccManager = nullptr;
    CoUninitialize();
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, SPIF_SENDCHANGE);
}

CString CVellumarApp::GetAppFolder() const
{
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    return ProgramFolderFromModulePath(path);
}

bool CVellumarApp::ExtractResourceFile(int id, const char* path) const
{
    return ::ExtractResourceFile(AfxGetResourceHandle(), id, path);
}

CommandLineKind CVellumarApp::ClassifyCommandLine(CString& text)
{
    const CommandLineKind kind = ::ClassifyCommandLine(text);
    if (kind == kCmdBackground)
        m_bHiddenInTray = true;
    return kind;
}

void CVellumarApp::TranslateDialog(CWnd* pDialog, int dialogId, bool video) const
{
    if (pDialog)
        m_language.TranslateDialog(pDialog->GetSafeHwnd(), dialogId, video);
}

void CVellumarApp::ChooseLanguage(const char* wanted, bool apply)
{
    m_language.ChooseLanguage(wanted, apply, AfxGetResourceHandle());
}

void CVellumarApp::FillLanguageList(CWnd* pComboBox) const
{
    if (pComboBox)
        m_language.FillLanguageList(pComboBox->GetSafeHwnd());
}

bool TranslateMenu(CMenu* pMenu, bool video)
{
    if (!pMenu)
        return false;
    if (!pMenu->IsKindOf(RUNTIME_CLASS(CIconMenu)))
        return theApp.GetLanguage().TranslateMenu(pMenu->GetSafeHmenu(), video);
    // Owner-drawn items show the menu's own texts, not the system's.
    CIconMenu* menu = static_cast<CIconMenu*>(pMenu);
    bool ok = true;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int position = 0; position < count; ++position) {
        CMenu* popup = menu->GetSubMenu(position);
        const int id = popup ? -1 : static_cast<int>(menu->GetMenuItemID(position));
        if (id == 0)
            continue;  // a separator
        if (!menu->SetMenuText(position, theApp.GetLangString(MenuTextKey(id, video)), MF_BYPOSITION))
            ok = false;
        if (!popup)
            continue;
        CIconMenu* inner = popup->IsKindOf(RUNTIME_CLASS(CIconMenu)) ? static_cast<CIconMenu*>(popup) : nullptr;
        const int innerCount = static_cast<int>(popup->GetMenuItemCount());
        for (int item = 0; item < innerCount; ++item) {
            const int innerId = ::GetSubMenu(popup->GetSafeHmenu(), item)
                                    ? -1
                                    : static_cast<int>(popup->GetMenuItemID(item));
            if (innerId == 0)
                continue;
            const CString text = theApp.GetLangString(MenuTextKey(innerId, video));
            if (!inner || !inner->SetMenuText(item, text, MF_BYPOSITION))
                ok = false;
        }
    }
    return ok;
}

CMainFrame* CVellumarApp::GetMainFrame() const
{
    return static_cast<CMainFrame*>(m_pMainWnd);
}

BOOL CVellumarApp::InitInstance()
{
    try {
        return StartUp();
    } catch (...) {
        // The library or a system component failed before the message loop
        // runs: the user is told, and the program ends.
        AfxMessageBox(DescribeCurrentFailure(), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
}

LRESULT CVellumarApp::ProcessWndProcException(const MSG* pMsg)
{
    AfxMessageBox(DescribeCurrentFailure(), MB_OK | MB_ICONSTOP);
    if (pMsg && pMsg->message == WM_CREATE)
        return -1;
    if (pMsg && pMsg->message == WM_PAINT && pMsg->hwnd)
        ValidateRect(pMsg->hwnd, nullptr);
    return 0;
}

CString CVellumarApp::DescribeCurrentFailure() const
{
    try {
        throw;
    } catch (const CSQLiteException& e) {
        return DescribeLibraryFailure(e, LibraryFilePath());
    } catch (const _com_error& e) {
        CString text;
        text.Format("A system component failed (error 0x%08lX), so the last action could not be completed.",
                    static_cast<unsigned long>(e.Error()));
        return text;
    } catch (const std::bad_alloc&) {
        return "There is not enough memory to complete the last action.";
    } catch (...) {
    }
    // Anything else: the program's own word for unexpected trouble, once
    // the language texts are there.
    CString text = m_language.GetString("IDS_SYNCH_SYSTEMERROR1");
    if (text.IsEmpty() || text == "Not found")
        text = "Sorry, the system meets unexpected trouble, please try again later.";
    return text;
}

BOOL CVellumarApp::StartUp()
{
    // What the command line asks for.
    CString commandLine(m_lpCmdLine);
    const CommandLineKind kind = ClassifyCommandLine(commandLine);
    int showCommand = SW_SHOWMAXIMIZED;
    bool handedOver = false;
    bool containerQueued = false;
    switch (kind) {
    case kCmdContainer:
        // Before the first start there is no library to queue it in yet;
        // then it is queued once the library exists (below).
        containerQueued = CAlbumDB::AddDownloadImage(commandLine);
        handedOver = true;
        break;
    case kCmdBackground:
        m_bStartedInBackground = true;
        showCommand = SW_HIDE;
        break;
    case kCmdDrive:
        SetUSBDriver(commandLine);
        handedOver = true;
        break;
    case kCmdRegister: {
        char path[MAX_PATH] = {0};
        GetModuleFileNameA(nullptr, path, sizeof(path));
        RegisterSystem(path, "Copy pictures to Vellumar");
        if (GetDataBasePath().IsEmpty())
            SetDataBasePath();
        SetVersionInfo();
        SetScreenSaver(true);
        SetScreenSaverTimeout(1800, true);
        SetUSBDriver("");
        return FALSE;
    }
    case kCmdUnregister:
        UnregisterSystem();
        return FALSE;
    case kCmdNormal:
        break;
    }

    // One instance per session: a second start hands over and leaves.
    CheckSingleInstance(handedOver);
    g_bPendingHandOver = handedOver;

    // The library; it keeps the import subsystem's manager.
    CImportManager::InstallFactory();
    try {
        g_pAlbumDB = new CAlbumDB;
    } catch (const CSQLiteException& e) {
        // A damaged file is told as at any later use of it, with what the
        // person can do about it.
        CString text;
        if (IsDamagedLibraryFailure(e))
            text = DescribeLibraryFailure(e, LibraryFilePath());
        else
            text.Format("The photo library cannot be opened.\n\n%s", e.GetErrorMessage() ? e.GetErrorMessage() : "");
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return FALSE;
    } catch (const _com_error&) {
        AfxMessageBox("The XML component (MSXML) is missing.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // What a filing cut off by a kill left in the photo store goes first.
    CImportManager::RecoverInterruptedFiling(*g_pAlbumDB);
    // And what a download or an upload cut off the same way left.
    RecoverInterruptedTransfers(*g_pAlbumDB);
    if (kind == kCmdContainer && !containerQueued)
        CAlbumDB::AddDownloadImage(commandLine);

    // The tray icon is in use unless switched off; a hidden start always
    // needs it, or the window could never be reached.
    m_bTrayIcon = g_pAlbumDB->GetConfigInt("GR_TrayIcon", -1) != 0 || showCommand == SW_HIDE;

    // Common controls and the skin.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    SkinLoomInitialize(m_hInstance, "Vellumar");
    SkinLoomLoadSkinFromResource(m_hInstance, "IDR_XPSTEEL", "SKIN");

    // The framework's own start.
    CWinApp::InitInstance();

    // Settings and language.
    m_strAppFolder = GetAppFolder();
    m_strSettingFile = m_strAppFolder + "setting.ini";
    m_language.SetProgramFolder(m_strAppFolder);
    if (!IsExistingFile(m_strSettingFile)) {
        ExtractResourceFile(IDR_SETTING_INI, m_strSettingFile);
        // The built-in settings name Chinese, which an English system shows
        // as garbage: a first start takes the language the system reads.
        WritePrivateProfileStringA("Setting", "Language", BuiltInLanguageFor(GetACP()), m_strSettingFile);
    }
    ChooseLanguage("", true);
    SetLangDialogTranslator(&TranslateToolkitDialogText);
    SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });

    // What the video features need.
    if (!CheckDirectX() || !CheckMediaPlayer())
        return FALSE;

    // OLE, the page callback of the embedded pages, and the
    // program's own sites for the controls its windows host.
    if (!AfxOleInit()) {
        AfxMessageBox(IDS_OLE_INIT_FAILED);
        return FALSE;
    }
    m_pPageCallback = new CPageCallback;
    m_pPageCallback->SetHandler(&AnswerPageRequest);
    // A show that ended with the program may have left its pictures.
    CFullScreenBrowserDlg::RemoveLeftoverPictures();
    m_pOccManager = new CBrowserOccManager(m_pPageCallback);
    AfxEnableControlContainer(m_pOccManager);

    // The framework's profile.
    SetRegistryKey(kRegistryKey);
    LoadStdProfileSettings(4);

    // The document template and the main frame. The command line was
    // read above; whatever it held, the frame opens on a new document.
    CSingleDocTemplate* pTemplate = new CSingleDocTemplate(
        IDR_MAINFRAME, RUNTIME_CLASS(CVellumarDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CVellumarView));
    AddDocTemplate(pTemplate);
    CCommandLineInfo cmdInfo;
    cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
    if (!ProcessShellCommand(cmdInfo) || !m_pMainWnd)
        return FALSE;

    // Menu, caption, tray icon, first display.
    BuildTrayMenu();
    m_pMainWnd->SetWindowText("Vellumar");
    m_pMainWnd->ShowWindow(SW_HIDE);
    m_pMainWnd->UpdateWindow();
    if (m_bTrayIcon)
        AddTrayIcon(IDI_TRAYICON);
    m_bMayBeShown = true;
    m_pMainWnd->ShowWindow(showCommand);

    // Outlines instead of full windows while dragging, for the
    // program's lifetime.
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, SPIF_SENDCHANGE);

    // Hot keys and wallpaper timer.
    g_pMainFrame = GetMainFrame();
    g_pMainFrame->RegisterHotKeys();
    return TRUE;
}

int CVellumarApp::ExitInstance()
{
    RemoveTrayIcon();
    g_pMainFrame = nullptr;
    return CWinApp::ExitInstance();
}

void CVellumarApp::RemoveTrayIcon()
{
    if (m_bTrayIconAdded) {
        Shell_NotifyIconA(NIM_DELETE, &m_nid);
        m_bTrayIconAdded = false;
    }
}

void CVellumarApp::AddTrayIcon(UINT iconId)
{
    if (m_bTrayIconAdded)
        return;
    ZeroMemory(&m_nid, sizeof(m_nid));
    m_nid.cbSize = sizeof(m_nid);
    m_nid.hWnd = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    m_nid.uID = 128;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = CMainFrame::WM_TRAYNOTIFY;
    m_nid.hIcon = LoadIconA(m_hInstance, MAKEINTRESOURCEA(iconId));
    lstrcpynA(m_nid.szTip, "Vellumar", sizeof(m_nid.szTip));
    if (Shell_NotifyIconA(NIM_ADD, &m_nid))
        m_bTrayIconAdded = true;
}

void CVellumarApp::BuildTrayMenu()
{
    // The flat look wherever the program runs.
    CIconMenu::m_bXpLookOnThemedXp = TRUE;
    CIconMenu::m_bXpLookElsewhere = TRUE;

    m_trayMenu.DestroyMenu();
    if (!m_trayMenu.LoadMenu(IDR_TRAYMENU))
        return;
    m_trayMenu.SetBitmapBackColor(RGB(255, 0, 255));
    CIconMenu::SetIconSize(16, 15);
    m_trayMenu.LoadToolbar(IDR_MENUIMAGES);

    const int count = static_cast<int>(m_trayMenu.GetMenuItemCount());
    for (int position = 0; position < count; ++position)
        TranslateMenu(m_trayMenu.GetSubMenu(position), false);

    // Pictures go to the items in menu order, one level of pop-ups deep.
    CImageList* images = m_trayMenu.GetImageList();
    int image = 0;
    for (int position = 0; position < count; ++position) {
        CMenu* popup = m_trayMenu.GetSubMenu(position);
        if (!popup)
            continue;
        const int items = static_cast<int>(popup->GetMenuItemCount());
        for (int item = 0; item < items; ++item) {
            const UINT id = popup->GetMenuItemID(item);
            if (id == 0)
                continue;
            if (id != static_cast<UINT>(-1)) {
                m_trayMenu.ModifyOwnerDrawnItem(static_cast<const char*>(nullptr), id, images, image++);
                continue;
            }
            CMenu* inner = popup->GetSubMenu(item);
            const int innerItems = inner ? static_cast<int>(inner->GetMenuItemCount()) : 0;
            for (int innerItem = 0; innerItem < innerItems; ++innerItem) {
                const UINT innerId = inner->GetMenuItemID(innerItem);
                if (innerId != 0 && innerId != static_cast<UINT>(-1))
                    m_trayMenu.ModifyOwnerDrawnItem(static_cast<const char*>(nullptr), innerId, images, image++);
            }
        }
    }
}

void CVellumarApp::OfferDownload(const CString& text, const char* url)
{
    if (AfxMessageBox(text, MB_YESNO | MB_ICONINFORMATION) == IDYES)
        OpenURLInBrowser(url);
}

bool CVellumarApp::CheckDirectX()
{
    DXVersion version;
    const bool found = SUCCEEDED(GetDXVersion(&version));
    const char* key = DirectXVerdict(found, version);
    if (!key)
        return true;
    CString text = GetLangString(key);
    if (lstrcmpA(key, "DX_ERROR_MSG") == 0) {
        CString format = text;
        text.Format(format, static_cast<const char*>(FormatDXVersion(version)));
    }
    OfferDownload(text, kDirectXDownloadURL);
    return false;
}

bool CVellumarApp::CheckMediaPlayer()
{
    CString version = GetMediaPlayerVersion();
    const char* key = MediaPlayerVerdict(version);
    if (!key)
        return true;
    CString text = GetLangString(key);
    if (lstrcmpA(key, "MEDIAPLAY_ERROR_MSG") == 0) {
        version.Replace(',', '.');
        CString format = text;
        text.Format(format, static_cast<const char*>(version));
    }
    OfferDownload(text, kMediaPlayerDownloadURL);
    return false;
}

void CVellumarApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CVellumarApp::OnTrayOpen()
{
    if (!m_pMainWnd)
        return;
    m_pMainWnd->SetForegroundWindow();
    if (m_bStartedInBackground) {
        m_bStartedInBackground = false;
        m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    } else {
        m_pMainWnd->ShowWindow(SW_RESTORE);
    }
    m_bHiddenInTray = false;
    m_pMainWnd->Invalidate();
    m_pMainWnd->UpdateWindow();
}

void CVellumarApp::OnTrayDaily()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->GetWebSession()->OpenServicePage(frame->GetWebSession()->GetURL(kHomeURL));
}

void CVellumarApp::OnTrayTreasure()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->GetWebSession()->OpenServicePage(frame->GetWebSession()->GetURL(kArchiveURL));
}

void CVellumarApp::OnTrayStars()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->GetWebSession()->OpenServicePage(frame->GetWebSession()->GetURL(kCelebrityURL));
}

void CVellumarApp::OnTraySearch()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->GetWebSession()->OpenServicePage(frame->GetWebSession()->GetURL(kSearchURL), "type=A");
}

void CVellumarApp::OnTrayOptions()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowOptions();
}

void CVellumarApp::OnTrayScreenSaver()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->StartScreenSaver();
}

void CVellumarApp::OnTrayQuit()
{
    if (g_pAlbumDB && g_pAlbumDB->GetConfigInt("NoExitConfirm", -1) == 0) {
        CConfirmDlg confirm({IDD_CONFIRM, IDC_CONFIRM_TEXT, IDC_CONFIRM_NOMORE}, m_pMainWnd);
        confirm.SetMessage(GetLangString("IDS_CONFIRM_TRAYEXIT"));
        if (confirm.DoModal() != IDOK)
            return;
        if (confirm.m_bNoMore)
            g_pAlbumDB->SetConfigString("NoExitConfirm", "1");
    }
    // Camera stills, scans and clips that exist only in the import's staging
    // area would go with the program.
    if (CMainFrame* frame = GetMainFrame())
        if (!frame->MayDiscardStaged())
            return;
    // Destroying the frame runs its clean-up (hot keys, timer) and ends the
    // message loop.
    if (m_pMainWnd)
        m_pMainWnd->DestroyWindow();
    else
        PostQuitMessage(0);
}
