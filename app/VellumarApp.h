// CVellumarApp: the one application object (theApp).
//
// Its InitInstance runs the start-up: the command line, the single
// instance, the album database, the skin, the settings and language files,
// the prerequisite check, OLE, the document template with the main frame,
// the tray icon, the first display and the hot keys. It keeps the program
// folder, the language texts, the tray icon and the translated menu whose
// first pop-up is the tray menu, and handles the tray menu's commands.
#pragma once

#include "framework/Afx.h"

#include <shellapi.h>

#include "base/CommandLine.h"
#include "base/Language.h"
#include "resources/resource.h"
#include "ui/IconMenu.h"

class CBrowserOccManager;
class CMainFrame;
class CPageCallback;

class CVellumarApp : public CWinApp {
public:
    CVellumarApp();
    ~CVellumarApp() override;

    // Runs the start-up; a failure that escapes it is shown and ends the
    // program.
    BOOL InitInstance() override;
    int ExitInstance() override;
    // A handler let a failure out: the user is told what failed (for the
    // library, which file and why) and the program goes on; the library
    // file is left as the failed statement found it.
    LRESULT ProcessWndProcException(const MSG* pMsg) override;

    // Language texts of the chosen language file.
    CString GetLangString(const char* key) const { return m_language.GetString(key); }
    void TranslateDialog(CWnd* pDialog, int dialogId, bool video) const;
    void ChooseLanguage(const char* wanted, bool apply);
    void FillLanguageList(CWnd* pComboBox) const;
    const CLanguage& GetLanguage() const { return m_language; }

    // The folder of the program file, lower case, with a trailing backslash.
    CString GetAppFolder() const;
    // Writes the OWNER_DATA resource id to path; false on any failure.
    bool ExtractResourceFile(int id, const char* path) const;
    // Trims quotes and classifies; "/background" sets the hidden-in-tray
    // flag.
    CommandLineKind ClassifyCommandLine(CString& text);

    // Adds the tray icon unless it is there; RemoveTrayIcon takes it away.
    void AddTrayIcon(UINT iconId);
    void RemoveTrayIcon();
    // Loads menu 151 owner-drawn with its pictures and translates it.
    void BuildTrayMenu();
    CIconMenu& GetTrayMenu() { return m_trayMenu; }

    // The DirectX and Media Player checks; on refusal the user is offered
    // the download page and the result is false.
    bool CheckDirectX();
    bool CheckMediaPlayer();

    // The tray menu's Quit: asks unless NoExitConfirm says not to, then
    // closes the main frame, which ends the program.
    afx_msg void OnTrayQuit();

    CString m_strAppFolder;
    CString m_strSettingFile;
    NOTIFYICONDATAA m_nid;
    bool m_bMayBeShown = false;
    bool m_bHiddenInTray = false;
    bool m_bTrayIcon = false;
    bool m_bStartedInBackground = false;
    CPageCallback* m_pPageCallback = nullptr;

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnTrayOpen();
    afx_msg void OnTrayDaily();
    afx_msg void OnTrayTreasure();
    afx_msg void OnTrayStars();
    afx_msg void OnTraySearch();
    afx_msg void OnTrayOptions();
    afx_msg void OnTrayScreenSaver();

    DECLARE_MESSAGE_MAP()

private:
    BOOL StartUp();
    // Inside a catch handler: the user's text for what was thrown.
    CString DescribeCurrentFailure() const;
    // Shows a refusal of the prerequisite check and offers the download.
    void OfferDownload(const CString& text, const char* url);
    CMainFrame* GetMainFrame() const;

    CLanguage m_language;
    CIconMenu m_trayMenu;
    CBrowserOccManager* m_pOccManager = nullptr;
    bool m_bTrayIconAdded = false;
};

extern CVellumarApp theApp;

// The main frame once start-up has made it; null before.
extern CMainFrame* g_pMainFrame;
// True while a hand-off of this start (a drive or a received picture)
// waits for the main frame.
extern bool g_bPendingHandOver;

// Sets every item of the menu (and one level of pop-ups) to the language
// text of its command id, through the owner-drawn menu's own texts when it
// is one; false when one could not be set.
bool TranslateMenu(CMenu* pMenu, bool video);
