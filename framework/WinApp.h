// CWinThread, CWinApp and CCommandLineInfo.
//
// Behave as the framework's documented application classes. The program
// has one global CWinApp-derived object; the entry (AfxWinMain) calls its
// InitInstance, and when that succeeds Run pumps messages (each message is
// first offered to PreTranslateMessage, walked from the window it is for up
// to the main window) until WM_QUIT, then returns ExitInstance's result. A
// failed InitInstance destroys any main window and ends the program with
// ExitInstance's result. Commands that no window handles reach the
// application last (frame -> view -> document -> application).
//
// Profile settings: after SetRegistryKey(key) they live under
// HKEY_CURRENT_USER\Software\<key>\<application name>\<section>; without
// it, in the private profile file m_pszProfileName.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/CString.h"
#include "framework/CmdTarget.h"

class CWnd;
class CDocTemplate;
class CDocument;
class CCommandLineInfo;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    // Whether the thread deletes this object when it ends (threads started
    // by CreateThread only).
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur = {};

    virtual BOOL InitInstance() { return FALSE; }
    // Returns the exit code: the WM_QUIT wParam.
    virtual int ExitInstance();
    // The message loop; returns ExitInstance's result.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Called when a message or command handler lets an exception out of the
    // window procedure. It runs inside the framework's catch handler, so an
    // override may rethrow (`throw;`) to learn what was thrown. The result
    // is the message's result: the default tells the user, answers -1 to
    // WM_CREATE (the window is not made) and validates the window for
    // WM_PAINT (no endless repaint), 0 otherwise.
    virtual LRESULT ProcessWndProcException(const MSG* pMsg);
    // Idle work between messages: count 0 updates the main window's bars
    // (WM_IDLEUPDATECMDUI), count 1 frees the temporary handle objects.
    // Returns TRUE while more idle work is wanted.
    virtual BOOL OnIdle(LONG lCount);
    // Gets and dispatches one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    CWnd* GetMainWnd() { return m_pMainWnd; }

    // Starts a thread of its own for this object: it calls InitInstance,
    // then Run when that succeeded (else ExitInstance), and deletes the
    // object at its end when m_bAutoDelete is set. CREATE_SUSPENDED in the
    // flags leaves it for ResumeThread. FALSE when no thread was made.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread() { return m_hThread ? ::ResumeThread(m_hThread) : (DWORD)-1; }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
    }
    // Hands a message without a window to the ON_THREAD_MESSAGE entries of
    // the object's message map; TRUE when one took it.
    virtual BOOL DispatchThreadMessageEx(MSG* pMsg);

private:
    static DWORD WINAPI ThreadEntry(LPVOID pParam);
};

// The shell command a command line asks for (the framework's own values).
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    CCommandLineInfo() = default;
    // Called for each argument: bFlag when it began with '-' or '/' (which
    // is removed), bLast for the final one. The first plain argument is the
    // file to open.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The one application object; lpszAppName names it (else the string
    // resource AFX_IDS_APP_TITLE, else the program file's name).
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;

    // Profile. Missing values give the default (Int, String) or FALSE
    // (Binary). GetProfileBinary allocates *ppData with new[]; the caller
    // delete[]s it. WriteProfileString with a null entry removes the
    // section, with a null value removes the entry.
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes);
    // HKEY_CURRENT_USER\Software\<key>\<app>, created when missing; the
    // caller closes it. Null without a registry key.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCSTR lpszSection);

    // Document templates and the shell command.
    void AddDocTemplate(CDocTemplate* pTemplate);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Carries out the command: FileNew makes a new document (and with it
    // the main frame), FileOpen opens the file, FileNothing does nothing.
    // FALSE when it failed or the program should end (AppRegister,
    // AppUnregister).
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    // Asks every document to save its changes; FALSE when one refused.
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    const std::vector<CString>& GetRecentFileList() const { return m_recentFiles; }
    UINT GetMaxRecentFiles() const { return m_nMaxMRU; }

    // Commands of the framework the program maps to its own ids.
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();

protected:
    // Sets the registry key the profile uses (and switches the profile to
    // the registry).
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    // Reads the recent-file list (nMaxMRU entries, section "Recent File
    // List", entries File1..FileN) from the profile.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();

private:
    std::vector<CDocTemplate*> m_templates;
    std::vector<CString> m_recentFiles;
    UINT m_nMaxMRU = 0;
    CString m_appName, m_exeName, m_registryKey, m_profileName;
    bool m_profileSettingsLoaded = false;

    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
    friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
};

// The framework's entry: the program's WinMain returns AfxWinMain(...).
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Fills the application object's instance, command line and names; called
// by AfxWinMain (and by tests that build an application without running it).
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCSTR AfxGetAppName();

// OLE for the calling thread (OleInitialize); FALSE on failure.
BOOL AfxOleInit();

// The framework's command ids used by the program.
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
