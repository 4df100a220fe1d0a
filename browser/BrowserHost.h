// CBrowserHost: what the album browser's windows need of the program around
// them: the tab pane the main window shows, the confirmation dialog (whose
// template the program owns) and the album web service. The program
// installs its host at start-up; tests install their own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "app/library/WebAddresses.h"
#include "framework/CString.h"

class CMenu;
class CPhotoWebRequest;
class CTabView1;

class CBrowserHost {
public:
    virtual ~CBrowserHost() = default;
    // The album tab pane the main window shows now (null when none).
    virtual CTabView1* GetCurrentTabPane() = 0;
    // Asks the user to confirm `text`; true for OK. *noMore becomes true
    // when the user asked not to be asked again.
    virtual bool Confirm(const char* text, bool* noMore) = 0;
    // Deletes a web category ("C") or album ("A") on the service; false
    // when the service refused or could not be reached (the host reports).
    virtual bool DeleteOnService(const char* entity, int32_t serviceId) = 0;

    // The photo view's ways out of the album browser. Each reports its own
    // failures to the user; the defaults are for hosts without a program.
    // Makes the stored photo the desktop wallpaper; false when it could not.
    virtual bool SetWallpaperPhoto(const char* type, int32_t album, int32_t photo) { return false; }
    // Sends the photo file now at its place in the store as the new file of
    // the web photo; false when the service could not be reached or
    // refused it (the host has told the user).
    virtual bool ReplacePhotoOnService(int32_t photo, int32_t album) { return false; }
    // Shows the photo editor on the stored photo in place of the tab pane;
    // leaving the editor comes back to the pane. False when not opened.
    virtual bool OpenPhotoEditor(const char* type, int32_t album, int32_t photo) { return false; }
    // The item's properties dialog (photo or video by the tab's letter);
    // true when it ended with OK and may have changed the item.
    virtual bool EditItemProperties(const char* type, int32_t album, int32_t uid) { return false; }
    // Shows the tab of the type letter opened on that category and album.
    virtual void ShowAlbumInTab(const char* type, int32_t category, int32_t album) {}
    // Whether the web session holds a login.
    virtual bool IsLoggedIn() { return false; }
    // Shows pop-up `popup` of the program's translated menu at the screen
    // point after `prepare` has greyed its items; the chosen command, 0 for
    // none.
    virtual unsigned TrackMenuPopup(int popup, const std::function<void(CMenu*)>& prepare, int x, int y)
    {
        return 0;
    }
    // The full-screen show of the album starting at the photo.
    virtual void ShowPhotoFullScreen(const char* type, int32_t album, int32_t photo) {}

    // --- the photo view's uploads and service pages ------------------------
    // A request on the service's synchronisation address; null when none
    // could be opened (nothing shown). The caller deletes it.
    virtual CPhotoWebRequest* OpenPhotoWebRequest() { return nullptr; }
    // True while the web client's synchronisation thread runs.
    virtual bool IsWebSynchRunning() { return false; }
    // The main window's running upload or synchronisation: 0 none, 1 album
    // upload, 2 and 3 synchronisation of the "O" and "F" tabs, 4 video
    // upload; `running` is the flag the other starters look at.
    virtual int GetSynchKind() { return 0; }
    virtual void SetSynchKind(int kind, bool running) {}
    // Where the web client's transfers report progress (zero: nobody), and
    // the text of the last report (": N%").
    virtual void SetTransferWindow(HWND window) {}
    virtual CString GetTransferText() { return CString(); }
    // The import's staging folder (no trailing backslash), emptied of its
    // files and those of its "Th" folder; empty when there is none.
    virtual CString EmptyImportTempFolder() { return CString(); }
    // The session's address of a service page (the video page: kWebUrlCount)
    // and the login token (empty without a login).
    virtual CString GetServicePageURL(int page) { return CString(); }
    virtual CString GetLoginToken() { return CString(); }
    // Opens the address in the user's web browser.
    virtual void OpenURL(const char* url) {}
};

void SetBrowserHost(CBrowserHost* host);
// Null until the program installed its host.
CBrowserHost* GetBrowserHost();

// The album whose contents the category tree of the L or V tab showed
// last; the import's and the upload's album pickers preselect it.
extern int32_t g_nLastShownAlbum;
