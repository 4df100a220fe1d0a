// CSaverApp: VLSaver's application object. It reads the switch the system
// started it with and runs one mode: the settings dialog, the password
// change, the preview inside the system's little monitor, or the show over
// the whole screen. The show and the settings use the main program's
// library and data folder.
#pragma once

#include "base/Language.h"
#include "framework/Afx.h"
#include "saver/SaverCommandLine.h"
#include "saver/SaverComModule.h"
#include "saver/SaverPageCallback.h"

class CSaverOccManager;
class CSaverLibrary;
class CSaverRequests;
class CSaverShowDlg;
class CShowPictureFiles;

class CSaverApp : public CWinApp {
public:
    CSaverApp();
    ~CSaverApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CString GetLangString(const char* key) const { return m_language.GetString(key); }
    const CLanguage& GetLanguage() const { return m_language; }

    // The temporary folder of the show's pictures (under the system's).
    static const char* const kPictureFolder;

private:
    BOOL Start();
    void SetUpLanguage();
    // The settings dialog, modal over `owner` (none: on its own).
    void RunSettings(HWND owner);
    // The window a settings switch names (a "/c" alone: the foreground
    // window); null when it names none.
    static HWND SettingsOwner(const SaverCommand& command);
    BOOL StartPreview(HWND parent);
    BOOL StartShow();
    // Shows a message of the language file (a format with up to two texts),
    // owned by `owner` when one is given.
    void Tell(const char* key, const char* first = "", const char* second = "", HWND owner = nullptr);
    CString DataFolder();
    // The show's one way out for the page's "Close" and the page's keys: the
    // saver window ends (no password), and the program with exit code 1.
    void EndShow();

    bool m_bComStarted = false;
    int m_nExitCode = 0;
    CLanguage m_language;
    CSaverComModule m_module;
    CSaverPageCallback m_callback;
    CSaverOccManager* m_pOccManager = nullptr;
    CSaverLibrary* m_pLibrary = nullptr;
    CShowPictureFiles* m_pPictures = nullptr;
    CSaverRequests* m_pRequests = nullptr;
    CSaverShowDlg* m_pShowDlg = nullptr;
};

extern CSaverApp theSaverApp;
