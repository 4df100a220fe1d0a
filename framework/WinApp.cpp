/*
 * Runs the program and its threads: start-up, message loop, idle work, settings, command line and
 * document templates. AfxWinMain initialises the application object, which must already exist,
 * then calls InitInstance and Run, and ExitInstance supplies the exit code. Worker threads take
 * the same InitInstance, Run and ExitInstance path from ThreadEntry. Settings go to the registry
 * once SetRegistryKey has been called and to a profile file otherwise. The per-thread state tells
 * AfxGetThread which object belongs to the calling thread.
 */
#include "framework/WinApp.h"

#include <ole2.h>
#include <shlwapi.h>

#include <cstdlib>

#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FrameWnd.h"
#include "framework/MessageBox.h"
#include "framework/ThreadState.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
// The one application object, registered by its constructor and cleared by its destructor;
// AfxGetApp and the handle helpers read it.
CWinApp* g_pApp = nullptr;
}

CWinThread::CWinThread()
{
    // This is the constructing thread's id; CreateThread replaces it when the object gets a thread
    // of its own.
    m_nThreadID = ::GetCurrentThreadId();
}

CWinThread::~CWinThread()
{
    // Closing the handle releases this object's reference to the thread; it does not stop the
    // thread.
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

// After the loop ends, m_msgCur holds WM_QUIT, whose wParam is the code given to PostQuitMessage.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    DWORD id = 0;
    // The thread may already run (and read m_nThreadID) before
    // ::CreateThread returns, so it is made suspended and started once the
    // object knows its id.
    HANDLE h = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                              dwCreateFlags | CREATE_SUSPENDED, &id);
    if (!h)
        return FALSE;
    m_hThread = h;
    m_nThreadID = id;
    // A caller that asked for a suspended thread has to resume it itself.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(h);
    return TRUE;
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID pParam)
{
    CWinThread* pThread = static_cast<CWinThread*>(pParam);
    // Must come before InitInstance, so that AfxGetThread and AfxGetMainWnd already work inside
    // it.
    AfxGetThreadState()->pThread = pThread;
    // The queue exists before InitInstance, so messages posted to the new
    // thread from then on are kept.
    MSG msg;
    ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    int code = 0;
    try {
        // When InitInstance returns FALSE the message loop is skipped, but ExitInstance still runs
        // and gives the exit code.
        code = pThread->InitInstance() ? pThread->Run() : pThread->ExitInstance();
    } catch (...) {
        AfxMessageBox("An unexpected error occurred. The last action was not completed.", MB_OK | MB_ICONSTOP);
        code = -1;
    }
    // The exit code is held in a local because the object may be gone after this. With
    // m_bAutoDelete set, others must not use the pointer once the thread may have ended.
    if (pThread->m_bAutoDelete)
        delete pThread;
    return static_cast<DWORD>(code);
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    // Searches from the most derived message map towards the base, so a derived class's handler
    // hides a base one for the same message. Each table ends with an AfxSig_end entry.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nSig == AfxSig_vThread && e->nMessage == pMsg->message) {
                (this->*AfxFromPmsg<void (CCmdTarget::*)(WPARAM, LPARAM)>(e->pfn))(pMsg->wParam, pMsg->lParam);
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    // GetMessage returns 0 for WM_QUIT, which tells Run to leave its loop.
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    // Messages posted to the thread have no window, so DispatchMessage could not deliver them;
    // they are looked up in the thread's own map first.
    if (!m_msgCur.hwnd && DispatchThreadMessageEx(&m_msgCur))
        return TRUE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

LRESULT CWinThread::ProcessWndProcException(const MSG* pMsg)
{
    // Reports the exception, then picks a result that suits the message that was being handled.
    AfxMessageBox("An unexpected error occurred. The last action was not completed.", MB_OK | MB_ICONSTOP);
    // For WM_CREATE, -1 makes the window's creation fail instead of leaving it half built.
    if (pMsg && pMsg->message == WM_CREATE)
        return -1;
    // An area left invalid would bring WM_PAINT straight back, and the error box with it, so it is
    // marked as painted.
    if (pMsg && pMsg->message == WM_PAINT && pMsg->hwnd)
        ::ValidateRect(pMsg->hwnd, nullptr);
    return 0;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // hMain is null while there is no main window; the tree walk then has no such window to stop
    // at.
    HWND hMain = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(hMain, pMsg))
        return TRUE;
    // A message for a window outside the main window (a modeless pop-up,
    // say) still gives the main window its chance.
    if (hMain && pMsg->hwnd != hMain && !::IsChild(hMain, pMsg->hwnd) && m_pMainWnd->PreTranslateMessage(pMsg))
        return TRUE;
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // The first idle pass refreshes the state of the command interface and returns TRUE to ask for
    // a second one; that pass frees temporary wrappers and returns FALSE to end the idle work.
    if (lCount <= 0) {
        if (m_pMainWnd && m_pMainWnd->m_hWnd && ::IsWindowVisible(m_pMainWnd->m_hWnd))
            m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        return TRUE;
    }
    // Temporary wrapper objects for handles are released here, so a pointer to one must not be
    // kept until the next idle time.
    AfxGetThreadState()->DeleteTempMaps();
    return FALSE;
}

int CWinThread::Run()
{
    LONG idleCount = 0;
    bool idle = true;
    for (;;) {
        MSG peek;
        // With an empty queue this calls OnIdle(0), which returns TRUE, then OnIdle(1), which
        // returns FALSE. The loop then falls through to PumpMessage, which waits for a message
        // without using processor time. A message that arrives in between ends the idle work
        // early.
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Mouse moves and timer ticks arrive constantly; only other
            // messages start a new round of idle work.
            UINT m = m_msgCur.message;
            // Without this filter, the messages listed here would restart the idle work over and
            // over.
            if (m != WM_MOUSEMOVE && m != WM_NCMOUSEMOVE && m != WM_TIMER && m != WM_PAINT && m != 0x0118) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    // Flags arrive without their leading dash or slash and are compared without regard to case. An
    // unknown flag is ignored.
    if (bFlag) {
        if (lstrcmpiA(pszParam, "Embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
            m_nShellCommand = FileNothing;
        } else if (lstrcmpiA(pszParam, "Automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
            m_nShellCommand = FileNothing;
        } else if (lstrcmpiA(pszParam, "Register") == 0 || lstrcmpiA(pszParam, "Regserver") == 0) {
            m_nShellCommand = AppRegister;
        } else if (lstrcmpiA(pszParam, "Unregister") == 0 || lstrcmpiA(pszParam, "Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        }
        return;
    }
    // Only the first file name is kept. It turns the default FileNew into FileOpen but leaves a
    // command set by an earlier flag alone: after "/Embedding", a file name is stored while the
    // command stays FileNothing.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    // Without a name m_pszAppName is left as it was, and AfxWinInit finds one later. The pointer
    // refers to the text held by m_appName, so it has to be set again whenever that string is
    // assigned.
    if (lpszAppName) {
        m_appName = lpszAppName;
        m_pszAppName = m_appName;
    }
    g_pApp = this;
    // Lets AfxGetThread find the application before AfxWinInit has run, for instance from
    // constructors of global objects.
    AfxGetThreadState()->pThread = this;
}

CWinApp::~CWinApp()
{
    // The application owns the templates passed to AddDocTemplate, so they must be allocated with
    // new and not be deleted elsewhere.
    for (CDocTemplate* pTemplate : m_templates)
        delete pTemplate;
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance()
{
    // Saving is tied to an earlier LoadStdProfileSettings; otherwise an empty list would erase the
    // stored entries.
    if (m_profileSettingsLoaded)
        SaveStdProfileSettings();
    return static_cast<int>(m_msgCur.wParam);
}

int CWinApp::Run()
{
    // With no main window nothing would be there to end the loop, so a quit message is posted and
    // Run returns through ExitInstance.
    if (!m_pMainWnd)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    // From here on, m_pszRegistryKey being set sends the profile methods to the registry. Call
    // this before LoadStdProfileSettings, or the recent files are read from the profile file and
    // later saved to the registry.
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_registryKey;
    // The registry path uses the application name, replacing the file name that AfxWinInit derived
    // from the program file.
    m_profileName = m_appName;
    m_pszProfileName = m_profileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    char text[256] = {};
    ::LoadStringA(AfxGetResourceHandle(), nIDRegistryKey, text, static_cast<int>(sizeof(text)));
    SetRegistryKey(text);
}

HKEY CWinApp::GetAppRegistryKey()
{
    // Both parts of the path are needed; without them there is no key and the callers fall back or
    // fail.
    if (!m_pszRegistryKey || !*m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    CString path;
    path.Format("Software\\%s\\%s", m_pszRegistryKey, m_pszProfileName);
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creates the key when it is absent, so even reading a setting can add it. The caller must
    // close the handle returned.
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                          &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR lpszSection)
{
    HKEY appKey = GetAppRegistryKey();
    if (!appKey)
        return nullptr;
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The section key stays usable after its parent is closed. The caller closes it.
    LONG rc = ::RegCreateKeyExA(appKey, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                nullptr, &key, &disposition);
    ::RegCloseKey(appKey);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

namespace {

// The private profile file when no registry key is set: a bare name lives
// in the Windows folder, as GetPrivateProfileString does it.
CString ProfileFile(LPCSTR name) { return name ? CString(name) : CString(); }

}  // namespace

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return static_cast<UINT>(nDefault);
        DWORD value = 0;
        DWORD type = 0;
        DWORD size = sizeof(value);
        LONG rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        ::RegCloseKey(key);
        // A value of another type or size counts as absent, so text stored under the same name
        // yields the default.
        if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
            return static_cast<UINT>(nDefault);
        // A negative number comes back as its unsigned pattern: -1 is stored as 0xFFFFFFFF, and
        // casting the result to int gives -1 again.
        return value;
    }
    return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, ProfileFile(m_pszProfileName));
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return FALSE;
        DWORD value = static_cast<DWORD>(nValue);
        LONG rc = ::RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        ::RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }
    CString text;
    // The profile file holds text, so the number is written in decimal, which GetPrivateProfileInt
    // reads back.
    text.Format("%d", nValue);
    return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, ProfileFile(m_pszProfileName));
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    // This copy also stands in for a null default, which could not be turned into a string
    // directly.
    CString fallback = lpszDefault ? lpszDefault : "";
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return fallback;
        DWORD type = 0;
        DWORD size = 0;
        // The first query fetches only type and size; the second reads into a buffer of that size.
        LONG rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size);
        CString value;
        if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // The stored bytes may or may not include the terminator.
            char* buffer = value.GetBuffer(static_cast<int>(size));
            rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
            // Ends the text in either case: "abc" stored as 4 bytes with its zero, or as 3 without
            // it, both give length 3 once ReleaseBuffer measures to the first zero. Index size
            // lies just past the bytes read, so GetBuffer has to reserve one character beyond the
            // length asked for.
            buffer[rc == ERROR_SUCCESS ? size : 0] = '\0';
            value.ReleaseBuffer();
        }
        ::RegCloseKey(key);
        // The type is tested again because the first query also succeeds for values that are not
        // text. Variables in a REG_EXPAND_SZ value are returned unexpanded.
        return (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) ? value : fallback;
    }
    CString value;
    for (DWORD capacity = 256;; capacity *= 2) {
        char* buffer = value.GetBuffer(static_cast<int>(capacity));
        DWORD got = ::GetPrivateProfileStringA(lpszSection, lpszEntry, fallback, buffer, capacity,
                                               ProfileFile(m_pszProfileName));
        value.ReleaseBuffer(static_cast<int>(got));
        // A truncated value returns capacity - 1. With 256, a result of 255 means there may be
        // more, so the loop tries 512; a result of 254 or less is complete.
        if (got + 1 < capacity)
            break;
    }
    return value;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    if (m_pszRegistryKey) {
        // A null entry deletes the whole section with its subkeys, and a null value deletes one
        // entry, matching what WritePrivateProfileString does for a profile file. Deleting
        // something that is not there counts as success.
        if (!lpszEntry) {
            HKEY appKey = GetAppRegistryKey();
            if (!appKey)
                return FALSE;
            LONG rc = ::SHDeleteKeyA(appKey, lpszSection);
            ::RegCloseKey(appKey);
            return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
        }
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return FALSE;
        LONG rc;
        if (!lpszValue) {
            rc = ::RegDeleteValueA(key, lpszEntry);
            if (rc == ERROR_FILE_NOT_FOUND)
                rc = ERROR_SUCCESS;
        } else {
            // The stored size counts the terminating zero.
            rc = ::RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                  static_cast<DWORD>(lstrlenA(lpszValue) + 1));
        }
        ::RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }
    return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, ProfileFile(m_pszProfileName));
}

// On success the caller owns the buffer and must release it with delete[]; on failure the pointer
// is null and the count 0.
BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes)
{
    *ppData = nullptr;
    *pBytes = 0;
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return FALSE;
        DWORD type = 0;
        DWORD size = 0;
        LONG rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size);
        if (rc == ERROR_SUCCESS && type == REG_BINARY) {
            // A value of zero bytes still gets a buffer, so the result is TRUE with a count of 0.
            BYTE* data = new BYTE[size ? size : 1];
            rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, data, &size);
            if (rc == ERROR_SUCCESS) {
                *ppData = data;
                *pBytes = size;
            } else {
                delete[] data;
            }
        }
        ::RegCloseKey(key);
        // The pointer was cleared on entry and is set only after a complete read, so it doubles as
        // the success flag.
        return *ppData != nullptr;
    }
    // The profile file holds the bytes as hexadecimal text.
    CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
    // Two digits make one byte, so text of odd length cannot be whole data and is refused.
    if (text.IsEmpty() || text.GetLength() % 2 != 0)
        return FALSE;
    UINT count = static_cast<UINT>(text.GetLength() / 2);
    BYTE* data = new BYTE[count];
    // Takes two characters at a time: "0AFF" becomes the bytes 10 and 255.
    for (UINT i = 0; i < count; ++i) {
        char pair[3] = {text[static_cast<int>(2 * i)], text[static_cast<int>(2 * i + 1)], 0};
        char* end = nullptr;
        unsigned long value = std::strtoul(pair, &end, 16);
        // The conversion must use both characters. For "1G" it stops after the first, so the whole
        // value is refused and the buffer freed.
        if (end != pair + 2) {
            delete[] data;
            return FALSE;
        }
        data[i] = static_cast<BYTE>(value);
    }
    *ppData = data;
    *pBytes = count;
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return FALSE;
        LONG rc = ::RegSetValueExA(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
        ::RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }
    CString text;
    // Two digits per byte, with a leading zero where needed, keep the text in the form
    // GetProfileBinary expects: 10 and 255 become "0AFF".
    for (UINT i = 0; i < nBytes; ++i)
        text.AppendFormat("%02X", pData[i]);
    return WriteProfileString(lpszSection, lpszEntry, text);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_nMaxMRU = nMaxMRU;
    // Clearing first lets a repeated call replace the list instead of adding to it.
    m_recentFiles.clear();
    for (UINT i = 1; i <= nMaxMRU; ++i) {
        CString entry;
        entry.Format("File%u", i);
        CString path = GetProfileString("Recent File List", entry, nullptr);
        // The list is stored without gaps, so the first missing entry ends it.
        if (path.IsEmpty())
            break;
        m_recentFiles.push_back(path);
    }
    m_profileSettingsLoaded = true;
}

void CWinApp::SaveStdProfileSettings()
{
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        CString entry;
        entry.Format("File%u", i);
        // Entry names count from 1 and the vector from 0. With a maximum of 4 and 2 files, File1
        // and File2 are written while File3 and File4 are deleted, so no old names linger.
        if (i <= m_recentFiles.size())
            WriteProfileString("Recent File List", entry, m_recentFiles[i - 1]);
        else
            WriteProfileString("Recent File List", entry, nullptr);
    }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // A null pointer is ignored, since the loops over m_templates use each entry unchecked.
    if (pTemplate)
        m_templates.push_back(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    int argc = 0;
    LPWSTR* argvW = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    // Starts at 1 because the first argument is the program itself.
    for (int i = 1; i < argc; ++i) {
        // A length of -1 converts up to and including the terminating zero, so bytes already has
        // room for it.
        int bytes = ::WideCharToMultiByte(CP_ACP, 0, argvW[i], -1, nullptr, 0, nullptr, nullptr);
        CString arg;
        char* buffer = arg.GetBuffer(bytes);
        ::WideCharToMultiByte(CP_ACP, 0, argvW[i], -1, buffer, bytes, nullptr, nullptr);
        arg.ReleaseBuffer();
        // The length is tested first, because an empty quoted argument has no first character.
        BOOL bFlag = arg.GetLength() > 0 && (arg[0] == '-' || arg[0] == '/');
        if (bFlag)
            arg = arg.Mid(1);
        rCmdInfo.ParseParam(arg, bFlag, i == argc - 1);
    }
    if (argvW)
        ::LocalFree(argvW);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The program's own map may route ID_FILE_NEW; otherwise the
        // framework's handler runs.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        // Success is judged by whether a main window exists afterwards, as neither route reports
        // whether a document was made.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    // The register and unregister commands end up here: FALSE, with nothing opened.
    default:
        return FALSE;
    }
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    // Only the first template is asked, whatever the file's type, so the order of the
    // AddDocTemplate calls matters.
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(lpszFileName);
}

BOOL CWinApp::SaveAllModified()
{
    for (CDocTemplate* pTemplate : m_templates) {
        // The first template that refuses stops the round; later ones are not asked.
        if (!pTemplate->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate* pTemplate : m_templates)
        pTemplate->CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew()
{
    // A null file name asks the template for a new, empty document.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    // The filter is a list of description and pattern pairs split by zeros. It must end with two
    // zeros, the second being the literal's own terminator.
    ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = static_cast<DWORD>(sizeof(path));
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // A cancelled dialog returns 0 and nothing is opened.
    if (::GetOpenFileNameA(&ofn))
        OpenDocumentFile(path);
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    // The application object must have been constructed before this, normally as a global.
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    pApp->m_hInstance = hInstance ? hInstance : ::GetModuleHandleA(nullptr);
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    pApp->m_nThreadID = ::GetCurrentThreadId();
    // Ties the object to the thread that runs the program.
    AfxGetThreadState()->pThread = pApp;

    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(pApp->m_hInstance, module, static_cast<DWORD>(sizeof(module)));
    CString exe = ::PathFindFileNameA(module);
    // Cuts the extension at the last dot: "Tool.exe" gives "Tool". A name whose only dot comes
    // first is kept whole.
    int dot = exe.ReverseFind('.');
    if (dot > 0)
        exe = exe.Left(dot);
    pApp->m_exeName = exe;
    pApp->m_pszExeName = pApp->m_exeName;
    // A name given to the constructor wins, then the title from the resources, then the program
    // file's name.
    if (!pApp->m_pszAppName) {
        char title[256] = {};
        if (::LoadStringA(pApp->m_hInstance, AFX_IDS_APP_TITLE, title, static_cast<int>(sizeof(title))) > 0)
            pApp->m_appName = title;
        else
            pApp->m_appName = exe;
        pApp->m_pszAppName = pApp->m_appName;
    }
    // Gives the profile methods a file such as "Tool.INI" unless a profile name was already set.
    if (!pApp->m_pszProfileName) {
        pApp->m_profileName = pApp->m_exeName + ".INI";
        pApp->m_pszProfileName = pApp->m_profileName;
    }
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow))
        return -1;
    if (!pApp->InitInstance()) {
        // InitInstance may have made the main window before it failed, so the window is destroyed
        // before ExitInstance runs.
        if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd)
            pApp->m_pMainWnd->DestroyWindow();
        return pApp->ExitInstance();
    }
    return pApp->Run();
}

CWinApp* AfxGetApp() { return g_pApp; }

CWinThread* AfxGetThread()
{
    CWinThread* pThread = AfxGetThreadState()->pThread;
    // Covers the main thread when its state holds no object. The id check keeps other threads from
    // being given the application object.
    if (!pThread && g_pApp && g_pApp->m_nThreadID == ::GetCurrentThreadId())
        pThread = g_pApp;
    return pThread;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread ? pThread->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Before AfxWinInit has stored the handle, the program's own module handle stands in.
    return (g_pApp && g_pApp->m_hInstance) ? g_pApp->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

LPCSTR AfxGetAppName() { return (g_pApp && g_pApp->m_pszAppName) ? g_pApp->m_pszAppName : ""; }

BOOL AfxOleInit()
{
    // OLE is initialised for the calling thread only. Success includes the case where it had
    // already been initialised there.
    HRESULT hr = ::OleInitialize(nullptr);
    return SUCCEEDED(hr);
}
