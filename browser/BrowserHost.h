// CBrowserHost: what the album browser's windows need of the program around
// them: the tab pane the main window shows, the confirmation dialog (whose
// template the program owns) and the album web service. The program
// installs its host at start-up; tests install their own.
#pragma once

#include <cstdint>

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
};

void SetBrowserHost(CBrowserHost* host);
// Null until the program installed its host.
CBrowserHost* GetBrowserHost();

// The album whose contents the category tree of the L or V tab showed
// last; the import's and the upload's album pickers preselect it.
extern int32_t g_nLastShownAlbum;
