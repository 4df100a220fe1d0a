// CSaverConfigDlg: dialog 136, the screen saver's settings. They are rows
// of the library's Config table, shared with the program's options; OK
// stores them and gives the idle time and the password setting to the
// system at once, with this saver as the system's screen saver.
#pragma once

#include "framework/Afx.h"

class CSaverLibrary;

class CSaverConfigDlg : public CDialog {
public:
    // library: the user's library (not owned; may have no database, then
    // the defaults are shown and OK says the settings were not stored).
    CSaverConfigDlg(CSaverLibrary* library, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The upper ends of the three up-down controls.
    static constexpr int kMaxIdleMinutes = 1000;
    static constexpr int kMaxSeconds = 300;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void EnableEffectTime();
    CString ItemText(int id) const;

    CSaverLibrary* m_pLibrary;
};

// Gives the system the idle time (minutes) and password setting, and makes
// the saver file the system's screen saver.
void ApplySaverToSystem(int idleMinutes, bool password, const char* saverPath);
