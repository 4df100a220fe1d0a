/*
 * Starts the screen saver, runs the one mode its command line asks for and takes everything down
 * again. InitInstance guards Start, which brings up COM, handles a register or unregister switch,
 * and otherwise sets the language and enters a mode. Preview and show return TRUE with m_pMainWnd
 * set, so the program keeps running; the other paths finish their work and return FALSE. In the
 * show, m_callback passes requests to m_pRequests, which works on m_pLibrary and m_pPictures, so
 * ExitInstance frees them users first. EndShow closes the show from inside by a posted message.
 */
#include "saver/SaverApp.h"

#include <windows.h>
#include <commctrl.h>
#include <comdef.h>

#include "base/DebugLog.h"
#include "base/DesktopHelpers.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/RegistryHelpers.h"
#include "resources/VLSaverResource.h"
#include "saver/SaverCommandLine.h"
#include "saver/SaverConfigDlg.h"
#include "saver/SaverLibrary.h"
#include "saver/SaverOccManager.h"
#include "saver/SaverRequests.h"
#include "saver/SaverShowDlg.h"
#include "saver/SaverWnd.h"
#include "sqlite/SQLiteException.h"
#include "web/page/ShowPictureFiles.h"

CSaverApp theSaverApp;

const char* const CSaverApp::kPictureFolder = "VLSaverShow";

namespace {
// This and the translator below are free functions because the language hooks take plain function
// pointers; they reach the application through theSaverApp.
CString SaverLangText(const char* key)
{
    return theSaverApp.GetLangString(key);
}

void SaverTranslateDialog(CWnd* pDialog, int dialogId, bool video)
{
    if (pDialog)
        theSaverApp.GetLanguage().TranslateDialog(pDialog->GetSafeHwnd(), dialogId, video);
}
}  // namespace

CSaverApp::CSaverApp() : CWinApp("VLSaver") {}

// After ExitInstance the first four pointers are null and deleting them does nothing. The
// container manager is freed only here, so it outlives the show dialog.
CSaverApp::~CSaverApp()
{
    delete m_pShowDlg;
    delete m_pRequests;
    delete m_pPictures;
    delete m_pLibrary;
    delete m_pOccManager;
}

// The language text is itself the format string, so it may hold at most two %s and no other
// specifier. Both arguments are passed each time, and a text with fewer places leaves the rest
// unused.
void CSaverApp::Tell(const char* key, const char* first, const char* second, HWND owner)
{
    CString text;
    text.Format(LangString(key), first, second);
    if (owner)
        AfxShowMessageBox(owner, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

CString CSaverApp::DataFolder()
{
    // The main program's rule: the recorded folder, else My Documents\Vellumar
    // recorded from now on.
    CString folder = GetDataBasePath();
    // The path is read again after recording, so the caller gets the folder as it was stored.
    if (folder.IsEmpty()) {
        SetDataBasePath();
        folder = GetDataBasePath();
    }
    return folder;
}

// Last stop for whatever Start throws. Each handler shows a message and falls through to exit code
// 1 and FALSE, so a failed start does not go on to the message loop.
BOOL CSaverApp::InitInstance()
{
    try {
        return Start();
    } catch (const CSQLiteException& error) {
        // The message may be null, and the fixed text stands in for it.
        AfxMessageBox(error.GetErrorMessage() ? error.GetErrorMessage() : "SQLite", MB_OK | MB_ICONWARNING);
    } catch (const _com_error& error) {
        CString text;
        text.Format("0x%08lX", static_cast<unsigned long>(error.Error()));
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    } catch (const std::exception& error) {
        AfxMessageBox(error.what(), MB_OK | MB_ICONWARNING);
    } catch (...) {
        AfxMessageBox("VLSaver: unexpected failure at start-up", MB_OK | MB_ICONWARNING);
    }
    m_nExitCode = 1;
    return FALSE;
}

BOOL CSaverApp::Start()
{
    // CoInitialize also succeeds, with S_FALSE, when COM is already up on this thread, and that
    // call needs its CoUninitialize too. m_bComStarted tells ExitInstance that one is due.
    if (FAILED(::CoInitialize(nullptr))) {
        m_nExitCode = 1;
        return FALSE;
    }
    m_bComStarted = true;
    const char* commandLine = ::GetCommandLineA();
    // Looked for before the mode letter, because ParseSaverCommandLine sees just the "R" of
    // "/RegServer" and would report an unknown mode.
    const ServerSwitch server = FindServerSwitch(commandLine);
    if (server != ServerSwitch::None) {
        bool parsed = false;
        const auto script = CSaverComModule::ParseScript(CSaverComModule::LoadScript(AfxGetResourceHandle()), &parsed);
        // An absent resource loads as an empty string, which parses without error into no lines.
        // The empty() test makes that a failure instead of a registration that wrote nothing.
        const HRESULT hr = !parsed || script.empty() ? E_UNEXPECTED
                           : server == ServerSwitch::Register ? CSaverComModule::ApplyScript(HKEY_CLASSES_ROOT, script)
                                                              : CSaverComModule::RemoveScript(HKEY_CLASSES_ROOT, script);
        // Registering is the whole run, so FALSE follows on success too; the exit code is what
        // tells the caller how it went.
        m_nExitCode = SUCCEEDED(hr) ? 0 : 1;
        return FALSE;
    }
    // The module offers no creatable class of its own.
    m_module.RegisterClassObjects(nullptr, 0);

    CWinApp::InitInstance();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&controls);
    SetUpLanguage();

    const SaverCommand command = ParseSaverCommandLine(commandLine);
    switch (command.mode) {
    case SaverMode::Settings:
        // The dialog runs its own modal loop in here, so nothing is left to do on return and FALSE
        // ends the program.
        RunSettings(SettingsOwner(command));
        return FALSE;
    case SaverMode::PasswordChange:
        ChangeSaverPassword(reinterpret_cast<HWND>(command.window));
        return FALSE;
    case SaverMode::Preview:
        return StartPreview(reinterpret_cast<HWND>(command.window));
    case SaverMode::Show:
        return StartShow();
    case SaverMode::Unknown:
    default: {
        // The system starts the saver with its own switches only: another
        // one shows nothing, so no window comes up over whatever started it.
        CString reason;
        reason.Format("VLSaver: unknown switch \"%c\", nothing done", command.letter);
        DebugLog(reason);
        m_nExitCode = 1;
        return FALSE;
    }
    }
}

HWND CSaverApp::SettingsOwner(const SaverCommand& command)
{
    // The window the settings were asked from, which waits behind them:
    // the number given, else (a "/c" alone) the window in front now.
    HWND owner = nullptr;
    // "/c 1234" takes window 1234 and "/c" the foreground window. A start with no letter at all
    // gets no owner.
    if (command.hasWindow)
        owner = reinterpret_cast<HWND>(command.window);
    else if (command.letter)
        owner = ::GetForegroundWindow();
    // The handle may be stale by now. The desktop is refused because a modal dialog disables its
    // owner.
    if (!owner || !::IsWindow(owner) || owner == ::GetDesktopWindow())
        return nullptr;
    return owner;
}

void CSaverApp::SetUpLanguage()
{
    const CString folder = GetProgramFolder();
    const CString settings = folder + "setting.ini";
    m_language.SetProgramFolder(folder);
    HMODULE module = AfxGetResourceHandle();
    // On the first run the built-in settings file is written out and its language set from the
    // system's ANSI code page. An existing file is left alone, which keeps the language chosen
    // earlier.
    if (!IsExistingFile(settings)) {
        ExtractResourceFile(module, IDR_SETTING_INI, settings);
        WritePrivateProfileStringA("Setting", "Language", BuiltInLanguageFor(GetACP()), settings);
    }
    m_language.ChooseLanguage("", true, module);
    SetLangTextSource(&SaverLangText);
    SetLangDialogTranslator(&SaverTranslateDialog);
}

void CSaverApp::RunSettings(HWND owner)
{
    try {
        m_pLibrary = new CSaverLibrary(DataFolder());
        // Just the unusable state is announced. With no library file the dialog still opens and
        // shows the defaults.
        if (m_pLibrary->GetState() == CSaverLibrary::State::Unusable)
            Tell("IDS_SAVER_UNUSABLE", m_pLibrary->GetFileName(), m_pLibrary->GetError(), owner);
        // Modal over its owner, which stays disabled behind it until it
        // closes.
        CSaverConfigDlg dialog(m_pLibrary, owner ? CWnd::FromHandle(owner) : nullptr);
        dialog.DoModal();
    } catch (...) {
        DebugLog("Error when display config dialog");
        m_nExitCode = 1;
    }
}

BOOL CSaverApp::StartPreview(HWND parent)
{
    // The handle is a number from the command line: 0 when none was given, and possibly a window
    // that has closed since.
    if (!parent || !::IsWindow(parent)) {
        Tell("IDS_SAVER_NOWINDOW");
        m_nExitCode = 1;
        return FALSE;
    }
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(parent, &client);
    CSaverPreviewWnd* preview = new CSaverPreviewWnd;
    CString caption;
    if (!caption.LoadString(IDS_SAVER_PREVIEW))
        caption = "Preview";
    // GetClientRect gives a rectangle that starts at 0,0, so the child covers the parent's whole
    // client area.
    if (!preview->CreateSaverWindow(0, caption, WS_CHILD | WS_VISIBLE, client, CWnd::FromHandle(parent), 0)) {
        delete preview;
        m_nExitCode = 1;
        return FALSE;
    }
    m_pMainWnd = preview;
    return TRUE;
}

BOOL CSaverApp::StartShow()
{
    m_pLibrary = new CSaverLibrary(DataFolder());
    // Checked before the full-screen window exists, so the message is not hidden behind it.
    if (m_pLibrary->GetState() == CSaverLibrary::State::Missing) {
        Tell("IDS_SAVER_NOLIBRARY", m_pLibrary->GetDataFolder());
        m_nExitCode = 1;
        return FALSE;
    }
    // A library that is busy or damaged leaves the show black; it still
    // ends on the user's first sign.
    if (m_pLibrary->GetState() == CSaverLibrary::State::Unusable)
        DebugLog(CString("VLSaver: the library cannot be read: ") + m_pLibrary->GetError());
    m_pPictures = new CShowPictureFiles(kPictureFolder);
    // Runs before m_pRequests exists, so no picture made for this show can be among those removed.
    m_pPictures->RemoveLeftovers();
    m_pRequests = new CSaverRequests(m_pLibrary, m_pPictures);

    CSaverWnd* saver = new CSaverWnd;
    if (!saver->CreateFullScreen(m_pszAppName)) {
        delete saver;
        m_nExitCode = 1;
        return FALSE;
    }
    m_pMainWnd = saver;
    // The user's first key must reach the saver.
    ::SetForegroundWindow(saver->GetSafeHwnd());
    m_pRequests->SetCloseHandler([this] { EndShow(); });
    // Exceptions stop here instead of passing into the code that called the callback. A failed
    // request is answered with null, just as when m_pRequests is null.
    m_callback.SetHandler([this](IXMLDOMElement* request) -> IXMLDOMElement* {
        try {
            return m_pRequests ? m_pRequests->Answer(request) : nullptr;
        } catch (...) {
            DebugLog("VLSaver: a show request failed");
            return nullptr;
        }
    });
    m_pOccManager = new CSaverOccManager(&m_callback, [this] { EndShow(); });
    // ActiveX controls are hosted through the container manager, so it has to be in place before
    // the show dialog is created.
    AfxEnableControlContainer(m_pOccManager);
    delete m_pShowDlg;
    m_pShowDlg = new CSaverShowDlg(&m_callback, saver);
    // Still returns TRUE: the saver window is up and stays the main window, only without the show
    // on it.
    if (!m_pShowDlg->Create())
        DebugLog("VLSaver: the show could not be made");
    return TRUE;
}

// The message is posted, not sent, so the request or key handling that led here can return before
// the saver window acts on it. Without a window only the exit code is set.
void CSaverApp::EndShow()
{
    m_nExitCode = 1;
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        ::PostMessageA(m_pMainWnd->GetSafeHwnd(), CSaverWnd::kEndMessage, 0, 0);
}

int CSaverApp::ExitInstance()
{
    // Every way out comes here: the show's window, files and library go
    // before COM does.
    delete m_pShowDlg;
    m_pShowDlg = nullptr;
    // The handler captures this and uses m_pRequests, so it is dropped before that object goes.
    m_callback.SetHandler(nullptr);
    delete m_pRequests;
    m_pRequests = nullptr;
    delete m_pPictures;
    m_pPictures = nullptr;
    delete m_pLibrary;
    m_pLibrary = nullptr;
    if (m_bComStarted) {
        // Revoking is itself a COM call and has to come before CoUninitialize.
        m_module.RevokeClassObjects();
        ::CoUninitialize();
        m_bComStarted = false;
    }
    // A nonzero code set by this class wins over the framework's.
    const int frameworkCode = CWinApp::ExitInstance();
    return m_nExitCode ? m_nExitCode : frameworkCode;
}
