// CBrowserHost: what the album browser's windows need of the program around
// them: the tab pane the main window shows, the confirmation dialog (whose
// template the program owns) and the album web service. The program
// installs its host at start-up; tests install their own.
#pragma once

#include <cstdint>

class CAlbumRecord;
class CAlbumService;
class CMenu;
class CPhotoRecord;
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

    // What the album and photo windows need besides. A host that does not
    // give one says so to the user and answers false (or null).
    //
    // The shared context menu's pop-up at that position, translated (with
    // the video wording when asked); it reports its commands to owner.
    virtual CMenu* GetContextMenu(int position, bool video);
    // The web category service for web album records (null when none).
    virtual CAlbumService* GetAlbumService();
    // Adds or updates a web album on the service: its VLUID and LastUpdate
    // come back in the record. False when the service refused or could not
    // be reached (the host reports).
    virtual bool SynchAlbumOnService(CAlbumRecord& album);
    // Sends a web photo's texts and album to the service; its LastUpdate
    // comes back in the record. False as above.
    virtual bool SynchPhotoInfoOnService(CPhotoRecord& photo);
    // The main window shows the move-album bar over the album's pictures
    // (ticked ones move), or the picture order bar over them in drag mode.
    virtual bool EnterMoveMode(const char* type, int32_t albumUID);
    virtual bool EnterOrderMode(const char* type, int32_t albumUID);
    // Back to the tab shown before either mode; with refreshTree the tab's
    // tree is filled again.
    virtual void LeaveMode(bool refreshTree);
};

void SetBrowserHost(CBrowserHost* host);
// Null until the program installed its host.
CBrowserHost* GetBrowserHost();

// The album whose contents the category tree of the L or V tab showed
// last; the import's and the upload's album pickers preselect it.
extern int32_t g_nLastShownAlbum;
