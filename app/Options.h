// COptions: the modal options sheet of the tray menu and the main frame.
//
// Five pages edit the Config table's settings. Each page loads its values
// when it is first shown; OK and Apply validate the shown pages, write
// only what changed and put it into effect at once (tray icon, hot keys,
// wallpaper timer, system screen saver, data folder, language of the next
// start).
#pragma once

#include "app/OptionsPages.h"
#include "framework/PropertySheet.h"

class COptions : public CPropertySheet {
public:
    COptions(const char* caption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Validates the normal, desktop and screen-saver pages (those shown);
    // the first failure is shown and the result is false.
    bool ValidateAll();
    // Writes and applies every shown page.
    void ApplyAll();
    // The five tab titles in the language of the program.
    void SetTabTitles();

    COptionsNormalPage m_normalPage;
    COptionsDesktopPage m_desktopPage;
    COptionsScreenSaverPage m_screenSaverPage;
    COptionsNetworkPage m_networkPage;
    COptionsAdvancedPage m_advancedPage;
};
