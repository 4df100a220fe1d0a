// CBrowserHost: what the album browser's windows need of the program around
// them: the tab pane the main window shows, the confirmation dialog (whose
// template the program owns) and the album web service. The program
// installs its host at start-up; tests install their own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "library/AlbumService.h"
#include "library/WebAddresses.h"
#include "framework/CString.h"

class CAlbumRecord;
class CAlbumService;
class CMenu;
class CPhotoRecord;
class CPhotoWebRequest;
class CTabView1;
class CWnd;
struct IXMLDOMElement;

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

    // --- uploads and synchronisations, kept apart by the main frame -------
    // The album service over a newly opened request (the caller deletes
    // it); null when no connection could be made (nothing shown).
    virtual CAlbumService* OpenAlbumService() { return nullptr; }
    // The running upload or synchronisation: 0 none, 1 album upload, 2 and
    // 3 synchronisation of the "O" and "F" tabs, 4 video upload.
    virtual int GetSynchKind() { return 0; }
    virtual void SetSynchKind(int kind) {}
    // Marks the frame's synchronisation as running with the progress window
    // laid over the tab pane, or (progress null) as ended.
    virtual void SetSynchRunning(CWnd* progress) {}
    // True while the web client's synchronisation thread runs.
    virtual bool IsWebSynchRunning() { return false; }
    // Starts the download synchronisation of a web tab ("O" or "F"):
    // receiver gets the status texts and the end message, the labels their
    // lines. False when it did not start (the client told the user).
    virtual bool StartWebSynch(const char* type, HWND receiver, HWND label1, HWND label2, HWND label3)
    {
        return false;
    }
    // Asks the running synchronisation to stop; its end message follows.
    virtual void StopWebSynch() {}
    // The text of the transfer the web client reports last (": N%").
    virtual CString GetTransferText() { return CString(); }
    // Where the web client's transfers report (zero: nobody).
    virtual void SetTransferWindow(HWND window) {}
    // Shows tab 1 to 7 of the main window.
    virtual void ShowTab(int tab) {}
    // True while the user is signed in to the service.
    virtual bool IsLoggedIn() { return false; }
    // The album tool strip's menu, translated (video wording for the video
    // tab); null when the program has none.
    virtual CMenu* GetAlbumMenu(bool video) { return nullptr; }
    // Opens the service's page of a web category, album or photo (entity
    // "Category", "AlbumG" or "Photo") in the user's browser.
    virtual void OpenAlbumWebPage(const char* type, const char* entity, int32_t serviceId) {}
    // The full-screen slide show of an album.
    virtual void StartAlbumSlideShow(const char* type, int32_t albumUID) {}
    // What the album and photo windows need besides. The program's host
    // gives all of it and reports its own failures; what a test's host
    // leaves out answers false (or null).
    //
    // The shared context menu's pop-up at that position, translated (with
    // the video wording when asked); it reports its commands to owner.
    virtual CMenu* GetContextMenu(int position, bool video) { return nullptr; }
    // The web category service for web album records (null when none).
    virtual CAlbumService* GetAlbumService() { return nullptr; }
    // Adds or updates a web album on the service: its VLUID and LastUpdate
    // come back in the record. False when the service refused or could not
    // be reached (the host reports).
    virtual bool SynchAlbumOnService(CAlbumRecord& album) { return false; }
    // Sends a web photo's texts and album to the service; its LastUpdate
    // comes back in the record. False as above.
    virtual bool SynchPhotoInfoOnService(CPhotoRecord& photo) { return false; }
    // The main window shows the move-album bar over the album's pictures
    // (ticked ones move), or the picture order bar over them in drag mode.
    virtual bool EnterMoveMode(const char* type, int32_t albumUID) { return false; }
    virtual bool EnterOrderMode(const char* type, int32_t albumUID) { return false; }
    // Back to the tab shown before either mode; with refreshTree the tab's
    // tree is filled again.
    virtual void LeaveMode(bool refreshTree) {}
    // The photo view's ways out of the album browser. Each reports its own
    // failures to the user.
    // Makes the stored photo the desktop wallpaper; false when it could not.
    virtual bool SetWallpaperPhoto(const char* type, int32_t album, int32_t photo) { return false; }
    // Sends the photo file now at its place in the store as the new file of
    // the web photo; false when the service could not be reached or
    // refused it (the host has told the user).
    virtual bool ReplacePhotoOnService(int32_t photo, int32_t album) { return false; }
    // Shows the photo editor on the stored photo in place of the tab pane;
    // leaving the editor comes back to the pane. False when not opened.
    virtual bool OpenPhotoEditor(const char* type, int32_t album, int32_t photo) { return false; }
    // Runs the video compression dialog on the video file at `path`; true
    // when a whole compressed file waits at *output, false (no file left)
    // when the user cancelled or the run failed (the dialog has said why).
    virtual bool CompressVideoFile(const char* path, CString* output) { return false; }
    // Reads a video file's picture size and writes its thumbnail anew;
    // false when no frame could be read (the thumbnail is left as it was).
    virtual bool ProbeVideoFile(const char* path, const char* thumbnail, int32_t* width, int32_t* height)
    {
        return false;
    }
    // Shows the video editor on the stored video file in place of the tab
    // pane; leaving the editor comes back to the pane. False when not opened.
    virtual bool OpenVideoEditor(const char* videoPath) { return false; }
    // The item's properties dialog (photo or video by the tab's letter);
    // true when it ended with OK and may have changed the item.
    virtual bool EditItemProperties(const char* type, int32_t album, int32_t uid) { return false; }
    // Shows the tab of the type letter opened on that category and album.
    virtual void ShowAlbumInTab(const char* type, int32_t category, int32_t album) {}
    // Shows pop-up `popup` of the program's translated menu at the screen
    // point after `prepare` has greyed its items; the chosen command, 0 for
    // none.
    virtual unsigned TrackMenuPopup(int popup, const std::function<void(CMenu*)>& prepare, int x, int y)
    {
        return 0;
    }
    // The full-screen show of the album starting at the photo.
    virtual void ShowPhotoFullScreen(const char* type, int32_t album, int32_t photo) {}
    // Hands a request element the view made to the main window's
    // page-request router, which opens the full-screen show for it (kind
    // "Menu": the request's PUID is the photo it starts at); returns when
    // the show has closed.
    virtual void ShowPageRequest(const char* kind, IXMLDOMElement* request) {}

    // --- the photo view's uploads and service pages ------------------------
    // A request on the service's synchronisation address; null when none
    // could be opened (nothing shown). The caller deletes it.
    virtual CPhotoWebRequest* OpenPhotoWebRequest() { return nullptr; }
    // Sets the main window's running kind (as SetSynchKind) and the flag
    // the other starters look at, for an upload without a progress pane.
    virtual void SetSynchKind(int kind, bool running) {}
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
