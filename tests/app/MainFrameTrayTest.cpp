// The main window in the notification area, its hot keys and the options
// sheet, on the real frame and real windows: system commands, the tray
// icon's double-click, hot keys changed through the sheet, every page of
// the sheet read and applied, its checks, moving the data folder, and the
// screen saver started from the tray and the banner.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/OptionsPages.h"
#include "app/VellumarApp.h"
#include "browser/ListViewEx.h"
#include "browser/ShowImageFormView.h"
#include "base/DesktopHelpers.h"
#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "library/AlbumDB.h"
#include "library/SqlText.h"
#include "image/PixImage.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoShowImageFormView.h"
#include "framework/MessageBox.h"
#include "resources/resource.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestWindows.h"
#include "ui/TabView1.h"
#include "ui/TopTabBar.h"
#include "tests/app/ReceivedPictureTestUtil.h"

namespace {

// Windows refuses a second registration of the same combination, even within one process, so a
// failed attempt shows that Ctrl+Shift+key is taken. A successful one is undone at once, or the
// probe itself would hold the key. Pass capital letters: the virtual key code of a letter is its
// capital's ASCII code.
bool HotKeyIsFree(char key)
{
    if (!RegisterHotKey(nullptr, 0x7001, MOD_CONTROL | MOD_SHIFT, static_cast<UINT>(key)))
        return false;
    UnregisterHotKey(nullptr, 0x7001);
    return true;
}

struct SheetSearch {
    DWORD thread;
    HWND found;
};

// Enumeration callback that stops at the first visible window titled "Options". A sheet that
// exists but is not shown yet is passed over, so the caller has to keep polling.
BOOL CALLBACK FindSheet(HWND window, LPARAM param)
{
    SheetSearch* search = reinterpret_cast<SheetSearch*>(param);
    char caption[64] = {0};
    GetWindowTextA(window, caption, sizeof(caption));
    if (IsWindowVisible(window) && lstrcmpA(caption, "Options") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Drives the options sheet that `open` shows modally on this thread: the
// script runs on a helper thread with the sheet's window once it is up,
// and the sheet is closed with `closeWith` (IDOK or IDCANCEL) afterwards.
// A sheet that stays open is reported and its loop ended, so the test
// fails instead of waiting for ever.
void DriveOptions(const std::function<void()>& open, const std::function<void(HWND)>& script, int closeWith)
{
    // Read before the helper starts: inside the helper the same call would give the helper's own
    // id, and the sheet belongs to the calling thread.
    const DWORD uiThread = GetCurrentThreadId();
    // The two threads share these flags. The helper only records what happened; the assertions
    // wait until it has been joined, because a fatal assertion merely returns from the function it
    // stands in.
    std::atomic<bool> found{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> returned{false};
    // While the script runs, the calling thread sits in the sheet's modal loop and carries out the
    // messages the script sends. Everything is captured by reference, which holds because the
    // helper is joined before this function returns.
    std::thread helper([&] {
        SheetSearch search = {uiThread, nullptr};
        const DWORD until = GetTickCount() + 15000;
        // Once `open` is back no sheet is coming.
        while (!search.found && !returned && GetTickCount() < until) {
            EnumThreadWindows(uiThread, FindSheet, reinterpret_cast<LPARAM>(&search));
            if (!search.found)
                Sleep(20);
        }
        // Reached after 15 seconds without a sheet, or sooner when `open` has returned without
        // showing one.
        if (!search.found) {
            // Whatever came up instead must not keep the test waiting.
            EnumThreadWindows(uiThread, [](HWND window, LPARAM) -> BOOL {
                char caption[64] = {0}, kind[64] = {0};
                GetWindowTextA(window, caption, sizeof(caption));
                GetClassNameA(window, kind, sizeof(kind));
                std::fprintf(stderr, "window \"%s\" of class %s\n", caption, kind);
                if (lstrcmpA(kind, "#32770") == 0)
                    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }, 0);
            return;
        }
        found = true;
        script(search.found);
        // The close goes through the sheet's queue, as a click's own
        // notification does. A BM_CLICK sent from here was lost once in a
        // CI run (the sheet stayed open with nothing else on the screen):
        // the button's press lasts from its button-down to its button-up,
        // and anything that takes the capture between the two cancels it.
        PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(closeWith, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(search.found, closeWith)));
        // Applying every page (wallpaper, screen saver, registry) took over
        // ten seconds once with eight Wine sessions busy beside it.
        const DWORD closeUntil = GetTickCount() + 30000;
        // A hidden sheet counts as closed too. When the script itself has already ended the sheet,
        // the message posted above finds nothing to close and this loop ends at once.
        while (IsWindow(search.found) && IsWindowVisible(search.found) && GetTickCount() < closeUntil)
            Sleep(20);
        closed = !IsWindow(search.found) || !IsWindowVisible(search.found);
        if (!closed) {
            // Ended with its loop still waiting, or never ended?
            std::fprintf(stderr, "the sheet %s\n",
                         SendMessageA(search.found, PSM_GETCURRENTPAGEHWND, 0, 0) ? "did not end" : "ended");
            EnumThreadWindows(uiThread, [](HWND window, LPARAM) -> BOOL {
                char caption[64] = {0}, kind[64] = {0};
                GetWindowTextA(window, caption, sizeof(caption));
                GetClassNameA(window, kind, sizeof(kind));
                std::fprintf(stderr, "still open: window \"%s\" of class %s, %s\n", caption, kind,
                             IsWindowVisible(window) ? "visible" : "hidden");
                return TRUE;
            }, 0);
            // The modal loop takes a quit message as the end of the sheet.
            PostThreadMessageA(uiThread, WM_QUIT, 0, 0);
        }
    });
    // Blocks until the modal sheet is over. `returned` is set only after that, so the helper stops
    // searching when no sheet came up at all.
    open();
    returned = true;
    helper.join();
    // These checks must stay below the join: leaving the function with a joinable std::thread
    // would terminate the whole test program. A failure here ends DriveOptions only, and the
    // calling test goes on to its own checks.
    ASSERT_TRUE(found) << "the options sheet did not appear";
    ASSERT_TRUE(closed) << "the options sheet did not close";
}

// A property sheet creates a page's window when the page is first selected, so controls can be
// reached only after this call. Both messages are sent, not posted, so the page is current when
// its handle is read.
HWND ShowPage(HWND sheet, int index)
{
    SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Text beyond MAX_PATH - 1 characters is cut. A missing control reads as an empty string, just
// like an empty field.
std::string ControlText(HWND page, int id)
{
    char text[MAX_PATH] = {0};
    GetWindowTextA(GetDlgItem(page, id), text, sizeof(text));
    return text;
}

void SetControlText(HWND page, int id, const char* text)
{
    SendMessageA(GetDlgItem(page, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

bool IsChecked(HWND page, int id)
{
    return SendMessageA(GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Clicks the box instead of setting its state, so that the page is notified and can react, for
// example by disabling other boxes. A click toggles, hence the comparison first: asking for the
// state the box already has does nothing.
void SetChecked(HWND page, int id, bool on)
{
    if (IsChecked(page, id) != on)
        SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0);
}

// The click is sent, so the sheet has finished applying, message boxes included, when this
// returns. Scripts depend on that when they read the result on their next line.
void PressApply(HWND sheet)
{
    SendMessageA(GetDlgItem(sheet, ID_APPLY_NOW), BM_CLICK, 0, 0);
}

// Zero-based positions of the pages, handed to PSM_SETCURSEL as they are. They have to follow the
// order in which the sheet adds its pages.
enum { kNormal = 0, kDesktop = 1, kScreenSaver = 2, kNetwork = 3, kAdvanced = 4 };

// Gives each test a temporary data folder, a new album database and a real main frame. The
// database pointer, the data path and theApp are global to the process, so the tests must run one
// after another.
class MainFrameTrayTest : public ::testing::Test {
protected:
    // The data path is redirected before the database and the frame are created, so whatever they
    // look up through it lies in the temporary folder. If creating the frame fails, the test body
    // is skipped but TearDown still runs.
    void SetUp() override
    {
        m_savedData = GetDataBasePath();
        m_data = m_folder.Path() + "\\Vellumar";
        SetDataBasePath(m_data.c_str());
        g_pAlbumDB = new CAlbumDB;
        // The texts the user reads: the built-in English file, written
        // into the test's folder.
        ASSERT_TRUE(m_main.Create(m_folder.Path()));
        m_frame = m_main.Frame();
    }

    // Undoes SetUp backwards: the frame goes while the database it works with still exists, and
    // the user's data path comes back last.
    void TearDown() override
    {
        m_main.Destroy();
        delete g_pAlbumDB;
        g_pAlbumDB = nullptr;
        SetDataBasePath(m_savedData);
    }

    HWND m_hFrame() const { return m_frame->GetSafeHwnd(); }

    std::string Text(const char* key) const { return std::string(theApp.GetLangString(key)); }

    // Sent, so it returns only once the modal sheet has ended. Call it through DriveOptions, or
    // nobody closes the sheet and the test stays here.
    void OpenOptions() { m_frame->SendMessage(WM_COMMAND, ID_TRAY_OPTIONS); }

    CTempFolder m_folder;
    std::string m_data;
    CString m_savedData;
    CTestMainFrame m_main;
    CMainFrame* m_frame = nullptr;
    // Another name for the list in m_main, so it has to be declared after m_main. It gathers
    // message texts until it is cleared, so tests clear it before a step whose messages they
    // count.
    std::vector<std::string>& m_messages = m_main.messages;
};

}  // namespace

TEST_F(MainFrameTrayTest, SystemCommandsGoToTheTrayAndComeBack)
{
    // One row holds the settings to store, the system command to send and whether the window
    // should end up hidden in the tray. A trayMin of -1 plays the part of a setting never made,
    // and is expected to behave like 1.
    struct Case {
        const char* name;
        bool trayIcon;
        int trayMin, trayClose;
        bool minimisedFirst;
        UINT command;
        bool hiddenInTray;
    } const cases[] = {
        {"minimise into the tray", true, 1, 1, false, SC_MINIMIZE, true},
        {"minimise, missing setting", true, -1, 1, false, SC_MINIMIZE, true},
        {"minimise, tray minimise off", true, 0, 1, false, SC_MINIMIZE, false},
        {"close into the tray", true, 1, 1, false, SC_CLOSE, true},
        {"close a minimised window into the tray", true, 0, 1, true, SC_CLOSE, true},
        {"minimise without tray icon", false, 1, 1, false, SC_MINIMIZE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the flag is set here; no icon is added. The double-clicks further down are sent to
        // the frame as the notification message itself, so the real notification area is not
        // involved.
        theApp.m_bTrayIcon = c.trayIcon;
        g_pAlbumDB->SetConfigInt("GR_TrayIconMin", c.trayMin);
        g_pAlbumDB->SetConfigInt("GR_TrayIconClose", c.trayClose);
        // The case that uses this has trayMin 0, so the first command leaves an ordinary minimised
        // window. SC_CLOSE must then hide a window that is already minimised, and the double-click
        // must still bring it back unminimised.
        if (c.minimisedFirst)
            m_frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        m_frame->SendMessage(WM_SYSCOMMAND, c.command);
        // Fatal on purpose: had SC_CLOSE destroyed the window, the remaining steps would be
        // talking to a dead frame.
        ASSERT_TRUE(IsWindow(m_hFrame()));
        EXPECT_EQ(c.hiddenInTray, theApp.m_bHiddenInTray);
        if (c.hiddenInTray) {
            EXPECT_FALSE(IsWindowVisible(m_hFrame()));
            // A double-click on the tray icon brings the window back, not
            // minimised.
            m_frame->SendMessage(CMainFrame::WM_TRAYNOTIFY, 128, WM_LBUTTONDBLCLK);
            EXPECT_TRUE(IsWindowVisible(m_hFrame()));
            EXPECT_FALSE(IsIconic(m_hFrame()));
            EXPECT_FALSE(theApp.m_bHiddenInTray);
            // And a second one hides it again.
            m_frame->SendMessage(CMainFrame::WM_TRAYNOTIFY, 128, WM_LBUTTONDBLCLK);
            EXPECT_FALSE(IsWindowVisible(m_hFrame()));
            // The third double-click shows the window again, so the next case starts from a
            // visible, unminimised window like the first one did.
            m_frame->SendMessage(CMainFrame::WM_TRAYNOTIFY, 128, WM_LBUTTONDBLCLK);
        } else {
            // Windows reports a minimised window as visible, so this pair tells "minimised on the
            // taskbar" from "hidden in the tray", where IsWindowVisible is false.
            EXPECT_TRUE(IsWindowVisible(m_hFrame()));
            EXPECT_TRUE(IsIconic(m_hFrame()));
            if (c.trayIcon) {
                // A double-click on the icon of the minimised window brings
                // it back as it was before.
                m_frame->SendMessage(CMainFrame::WM_TRAYNOTIFY, 128, WM_LBUTTONDBLCLK);
                EXPECT_TRUE(IsWindowVisible(m_hFrame()));
                EXPECT_FALSE(IsIconic(m_hFrame()));
                EXPECT_FALSE(theApp.m_bHiddenInTray);
            }
            m_frame->ShowWindow(SW_RESTORE);
        }
    }
    // Close with "close into the tray" off asks the quit question; saying
    // no keeps the window.
    theApp.m_bTrayIcon = true;
    g_pAlbumDB->SetConfigInt("GR_TrayIconClose", 0);
    g_pAlbumDB->SetConfigString("NoExitConfirm", "0");
    std::atomic<bool> asked{false};
    // The SC_CLOSE sent below does not return while its question is open, so the answer has to
    // come from a second thread that is already running by then.
    std::thread answer([&] {
        const DWORD until = GetTickCount() + 10000;
        while (GetTickCount() < until) {
            HWND dialog = nullptr;
            // Passing the previous hit back in walks through all top-level dialogs on the desktop,
            // those of other programs included. The "no more" check box is what identifies the
            // quit question among them.
            while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr) {
                // The question is made hidden and shown once it is filled
                // in; a click before it shows can be lost to its activation
                // (the focus it moves takes the button's capture away), as
                // a person could not click it then either.
                if (GetDlgItem(dialog, IDC_CONFIRM_NOMORE) && IsWindowVisible(dialog)) {
                    asked = true;
                    SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                    return;
                }
            }
            Sleep(20);
        }
    });
    m_frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    answer.join();
    // Without this check the test would also pass if SC_CLOSE did nothing at all, as the window
    // stays in that case too.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(IsWindow(m_hFrame()));
    EXPECT_TRUE(IsWindowVisible(m_hFrame()));
}

// The sheet opened from the tray while the window is hidden there: with
// the tray icon switched off the window comes back, or nothing would be
// left to reach it by.
TEST_F(MainFrameTrayTest, SwitchingTheTrayIconOffBringsBackAWindowHiddenInTheTray)
{
    // The stored setting, the flag and a real icon are all put in place, so that switching the
    // option off has something to undo in each of them.
    g_pAlbumDB->SetConfigInt("GR_TrayIcon", 1);
    g_pAlbumDB->SetConfigInt("GR_TrayIconMin", 1);
    theApp.m_bTrayIcon = true;
    theApp.AddTrayIcon(IDI_TRAYICON);
    m_frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    ASSERT_TRUE(theApp.m_bHiddenInTray);
    ASSERT_FALSE(IsWindowVisible(m_hFrame()));
    DriveOptions([this] { OpenOptions(); },
                 [&](HWND sheet) { SetChecked(ShowPage(sheet, kNormal), IDC_OPT_TRAYICON, false); }, IDOK);
    // The default of -1 keeps a missing setting apart from a stored 0.
    EXPECT_EQ(0, g_pAlbumDB->GetConfigInt("GR_TrayIcon", -1));
    EXPECT_FALSE(theApp.m_bTrayIcon);
    EXPECT_TRUE(IsWindowVisible(m_hFrame())) << "neither window nor icon is left";
    EXPECT_FALSE(IsIconic(m_hFrame()));
    EXPECT_FALSE(theApp.m_bHiddenInTray);
}

TEST_F(MainFrameTrayTest, HotKeysChangeThroughTheSheetAndTheTimerKeepsRunning)
{
    // Three hot keys with different letters, plus the wallpaper rotation with an interval. After
    // RegisterHotKeys the letters must be taken and the rotation timer must be running.
    g_pAlbumDB->SetConfigInt("GR_Daily", 1);
    g_pAlbumDB->SetConfigInt("GR_WP", 1);
    g_pAlbumDB->SetConfigInt("GR_SS", 1);
    g_pAlbumDB->SetConfigString("GR_DailyKey", "F");
    g_pAlbumDB->SetConfigString("GR_WPKey", "W");
    g_pAlbumDB->SetConfigString("GR_SSKey", "S");
    g_pAlbumDB->SetConfigInt("WP_UseVL", 1);
    g_pAlbumDB->SetConfigInt("WP_PlayTime", 10);
    m_frame->RegisterHotKeys();
    for (char key : {'F', 'W', 'S'})
        EXPECT_FALSE(HotKeyIsFree(key)) << key;
    ASSERT_NE(0u, m_frame->GetTimerId());

    // `taken` is the letter that must be in use after the step and `freed` the one that must be
    // available again; 0 means there is nothing to check. `message` is the key of the expected
    // text, not the text itself.
    struct Step {
        const char* key;
        const char* message;  // null: accepted
        char taken, freed;
    } const steps[] = {
        {"'", "IDS_VALIDATE_HOTKEYCHAR", 'W', 0},
        {"F", "IDS_VALIDATE_HOTKEY", 'W', 0},
        {" ", "IDS_VALIDATE_CANNOTEMPTY", 'W', 0},
        {"q", nullptr, 'Q', 'W'},
        {"W", nullptr, 'W', 'Q'},
    };
    // The order of the steps matters, since each starts from the key the last one left. Three
    // refused entries keep W, then "q" moves the key from W to Q and "W" moves it back, which the
    // checks after the loop need.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        m_messages.clear();
        DriveOptions([this] { OpenOptions(); },
                     [&](HWND sheet) {
                         HWND page = ShowPage(sheet, kNormal);
                         SetControlText(page, IDC_OPT_WPKEY, step.key);
                         PressApply(sheet);
                     },
                     IDCANCEL);
        if (step.message) {
            ASSERT_EQ(1u, m_messages.size());
            EXPECT_EQ(Text(step.message), m_messages[0]);
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
        // A refused entry must leave W stored; an accepted one must be stored as typed. Both sides
        // are compared in capitals, so "q" is expected as "Q" whichever case was saved.
        EXPECT_STREQ(step.message ? "W" : CString(step.key).MakeUpper().GetString(),
                     g_pAlbumDB->GetConfigString("GR_WPKey").MakeUpper());
        EXPECT_FALSE(HotKeyIsFree(step.taken));
        if (step.freed) {
            EXPECT_TRUE(HotKeyIsFree(step.freed));
        }
        // The other two hot keys must survive a change to the wallpaper key, whether it was
        // accepted or refused.
        EXPECT_FALSE(HotKeyIsFree('F'));
        EXPECT_FALSE(HotKeyIsFree('S'));
        EXPECT_NE(0u, m_frame->GetTimerId()) << "changing the wallpaper key keeps the rotation going";
    }

    // Switching the wallpaper key off frees it; the rotation goes on.
    DriveOptions([this] { OpenOptions(); },
                 [&](HWND sheet) { SetChecked(ShowPage(sheet, kNormal), IDC_OPT_WP, false); }, IDOK);
    EXPECT_TRUE(HotKeyIsFree('W'));
    EXPECT_EQ(0, g_pAlbumDB->GetConfigInt("GR_WP", -1));
    EXPECT_NE(0u, m_frame->GetTimerId());

    // This one call is expected to release all three letters and to stop the rotation timer as
    // well, as the checks below show.
    m_frame->UnregisterAllHotKeys();
    for (char key : {'F', 'W', 'S'})
        EXPECT_TRUE(HotKeyIsFree(key)) << key;
    EXPECT_EQ(0u, m_frame->GetTimerId());
}

TEST_F(MainFrameTrayTest, EveryPageShowsItsSettingsAndAppliesAtOnce)
{
    // `before` is stored and must appear in the control; `after` is put into the control and must
    // then be stored. Check boxes use "1" and "0", so both kinds of control can go through the
    // same string calls. Rows with equal values must come through Apply unchanged.
    struct Setting {
        int page;
        int control;
        bool checkBox;
        const char* key;
        const char* before;
        const char* after;
    } const settings[] = {
        // The tray boxes go before the box that disables them.
        {kNormal, IDC_OPT_TRAYMIN, true, "GR_TrayIconMin", "1", "0"},
        {kNormal, IDC_OPT_TRAYCLOSE, true, "GR_TrayIconClose", "0", "1"},
        {kNormal, IDC_OPT_TRAYICON, true, "GR_TrayIcon", "1", "0"},
        {kNormal, IDC_OPT_DAILY, true, "GR_Daily", "0", "1"},
        {kNormal, IDC_OPT_DAILYKEY, false, "GR_DailyKey", "F", "D"},
        {kDesktop, IDC_OPT_WPUSEVL, true, "WP_UseVL", "0", "1"},
        {kDesktop, IDC_OPT_WPPLAY, false, "WP_PlayTime", "10", "3"},
        {kScreenSaver, IDC_OPT_SSUSEVL, true, "SS_UseVL", "1", "1"},
        {kScreenSaver, IDC_OPT_SSPASSWORD, true, "SS_PwdProtect", "0", "1"},
        {kScreenSaver, IDC_OPT_SSIDLE, false, "SS_IdleTime", "15", "20"},
        {kScreenSaver, IDC_OPT_SSPLAY, false, "SS_PlayTime", "8", "9"},
        {kScreenSaver, IDC_OPT_SSSHOWTITLE, true, "SS_ShowTitle", "1", "0"},
        {kScreenSaver, IDC_OPT_SSEFFECT, true, "SS_EnableEffect", "1", "1"},
        {kScreenSaver, IDC_OPT_SSEFFECTTIME, false, "SS_EffectTime", "2", "3"},
        {kNetwork, IDC_OPT_NEWASWP, true, "IT_NewAsWP", "0", "1"},
        {kNetwork, IDC_OPT_NEWFULLSCREEN, true, "IT_NewFullScreen", "1", "0"},
    };
    for (const Setting& s : settings)
        g_pAlbumDB->SetConfigString(s.key, s.before);
    // These two letters are not under test, but they must be present and differ from F and D: a
    // blank or repeated hot key letter makes the sheet refuse to apply, even for a hot key that is
    // switched off.
    g_pAlbumDB->SetConfigString("GR_WPKey", "W");
    g_pAlbumDB->SetConfigString("GR_SSKey", "S");
    theApp.m_bTrayIcon = true;
    theApp.AddTrayIcon(IDI_TRAYICON);
    m_frame->RegisterHotKeys();
    // WP_UseVL was stored as "0" above. The timer found running at the end can therefore only come
    // from applying the sheet.
    ASSERT_EQ(0u, m_frame->GetTimerId()) << "rotation off";

    std::map<std::string, std::string> shown, written;
    // Both flags start with the value that fails the check below, so a script that never ran
    // cannot pass unnoticed.
    bool proxyEditable = true;
    bool trayIconAfterApply = true;
    std::string dataFolderShown;
    DriveOptions([this] { OpenOptions(); },
                 [&](HWND sheet) {
                     // Each control is read before it is changed, in a single pass. The effect
                     // time of 3 stays below the new picture time of 9, so the range check lets
                     // the Apply through.
                     for (const Setting& s : settings) {
                         HWND page = ShowPage(sheet, s.page);
                         shown[s.key] = s.checkBox ? (IsChecked(page, s.control) ? "1" : "0")
                                                   : ControlText(page, s.control);
                         if (s.checkBox)
                             SetChecked(page, s.control, std::string(s.after) == "1");
                         else
                             SetControlText(page, s.control, s.after);
                     }
                     HWND network = ShowPage(sheet, kNetwork);
                     proxyEditable = IsWindowEnabled(GetDlgItem(network, IDC_OPT_PROXYSERVER)) ||
                                     IsWindowEnabled(GetDlgItem(network, IDC_OPT_USEPROXY));
                     dataFolderShown = ControlText(ShowPage(sheet, kAdvanced), IDC_OPT_DATAFOLDER);
                     PressApply(sheet);
                     // Taken while the sheet is still open; afterwards it could not be told
                     // whether Apply or the closing of the sheet removed the icon.
                     trayIconAfterApply = theApp.m_bTrayIcon;
                 },
                 IDCANCEL);
    // The streamed part is evaluated only when the check fails, and then there is at least one
    // message, so front() has something to return.
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(s.before, shown[s.key]);
        EXPECT_STREQ(s.after, g_pAlbumDB->GetConfigString(s.key)) << "Cancel after Apply keeps what was applied";
    }
    EXPECT_FALSE(proxyEditable);
    // The page shows the parent folder, without the "Vellumar" part that m_data has at its end.
    EXPECT_EQ(m_folder.Path(), dataFolderShown);
    EXPECT_FALSE(trayIconAfterApply) << "the tray icon goes before the sheet closes";
    EXPECT_FALSE(HotKeyIsFree('D')) << "the daily key was switched on with its new letter";
    EXPECT_NE(0u, m_frame->GetTimerId()) << "the rotation was switched on";
    UINT timeout = 0;
    SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    // The idle time is entered in minutes and Windows keeps seconds: 20 becomes 1200.
    EXPECT_EQ(20u * 60u, timeout);
}

TEST_F(MainFrameTrayTest, ChecksStopOkAndWriteNothing)
{
    // `change` runs on DriveOptions' helper thread and gets the sheet, not a page, so each case
    // picks its page itself. With a null `message`, OK must close the sheet and write the
    // settings.
    struct Case {
        const char* name;
        std::function<void(HWND sheet)> change;
        const char* message;  // null: accepted
    } const cases[] = {
        {"two keys alike",
         [](HWND sheet) {
             HWND page = ShowPage(sheet, kNormal);
             SetControlText(page, IDC_OPT_DAILYKEY, "F");
             SetControlText(page, IDC_OPT_WPKEY, "F");
         },
         "IDS_VALIDATE_HOTKEY"},
        {"blank key of a switched-off hot key",
         [](HWND sheet) {
             // A switched-off hot key still needs its letter. WM_SETTEXT also reaches a disabled
             // edit field, so it does not matter whether unticking the box greys the field out.
             HWND page = ShowPage(sheet, kNormal);
             SetChecked(page, IDC_OPT_SS, false);
             SetControlText(page, IDC_OPT_SSKEY, "");
         },
         "IDS_VALIDATE_CANNOTEMPTY"},
        {"wallpaper interval 0", [](HWND sheet) { SetControlText(ShowPage(sheet, kDesktop), IDC_OPT_WPPLAY, "0"); },
         "IDS_VALIDATE_ZERO4"},
        {"effect as long as a picture",
         [](HWND sheet) {
             // The effect has to be shorter than the time a picture is shown, so 4 against 4 is
             // already refused. The box is ticked here because the loop stores effects as off for
             // every case.
             HWND page = ShowPage(sheet, kScreenSaver);
             SetChecked(page, IDC_OPT_SSEFFECT, true);
             SetControlText(page, IDC_OPT_SSPLAY, "4");
             SetControlText(page, IDC_OPT_SSEFFECTTIME, "4");
         },
         "IDS_VALIDATE_RANGE"},
        {"idle time 0", [](HWND sheet) { SetControlText(ShowPage(sheet, kScreenSaver), IDC_OPT_SSIDLE, "0"); },
         "IDS_VALIDATE_ZERO1"},
        {"effect time 0 with effects off",
         [](HWND sheet) {
             // A zero effect time is refused even with effects off; the next case shows that only
             // the comparison with the picture time is dropped then.
             HWND page = ShowPage(sheet, kScreenSaver);
             SetChecked(page, IDC_OPT_SSEFFECT, false);
             SetControlText(page, IDC_OPT_SSEFFECTTIME, "0");
         },
         "IDS_VALIDATE_ZERO3"},
        {"effect as long as a picture, effects off",
         [](HWND sheet) {
             HWND page = ShowPage(sheet, kScreenSaver);
             SetChecked(page, IDC_OPT_SSEFFECT, false);
             SetControlText(page, IDC_OPT_SSPLAY, "4");
             SetControlText(page, IDC_OPT_SSEFFECTTIME, "4");
         },
         nullptr},
        {"screen saver off, idle time 0",
         [](HWND sheet) {
             // With the program's saver switched off, the idle time is no longer checked and even
             // 0 passes.
             HWND page = ShowPage(sheet, kScreenSaver);
             SetChecked(page, IDC_OPT_SSUSEVL, false);
             SetControlText(page, IDC_OPT_SSIDLE, "0");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything the cases touch is stored anew each time, because an accepted case writes its
        // values. The one with effects off, for instance, would otherwise leave a picture time of
        // 4 behind.
        g_pAlbumDB->SetConfigString("GR_DailyKey", "F");
        g_pAlbumDB->SetConfigString("GR_WPKey", "W");
        g_pAlbumDB->SetConfigString("GR_SSKey", "S");
        g_pAlbumDB->SetConfigInt("GR_SS", 1);
        g_pAlbumDB->SetConfigInt("WP_PlayTime", 10);
        g_pAlbumDB->SetConfigInt("SS_UseVL", 1);
        g_pAlbumDB->SetConfigInt("SS_IdleTime", 10);
        g_pAlbumDB->SetConfigInt("SS_PlayTime", 8);
        g_pAlbumDB->SetConfigInt("SS_EffectTime", 2);
        g_pAlbumDB->SetConfigInt("SS_EnableEffect", 0);
        g_pAlbumDB->SetConfigInt("IT_NewAsWP", 0);
        m_messages.clear();
        bool stayedOpen = false;
        DriveOptions([this] { OpenOptions(); },
                     [&](HWND sheet) {
                         // A change on another page that must not be written
                         // when a check fails.
                         SetChecked(ShowPage(sheet, kNetwork), IDC_OPT_NEWASWP, true);
                         c.change(sheet);
                         // OK is pressed inside the script, so the script can see whether the
                         // sheet survived it. DriveOptions then cancels a sheet that stayed open;
                         // after an accepted OK there is nothing left to cancel.
                         SendMessageA(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
                         // A sheet that OK closes has no current page any more.
                         stayedOpen = SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
                     },
                     IDCANCEL);
        if (c.message) {
            ASSERT_EQ(1u, m_messages.size());
            EXPECT_EQ(Text(c.message), m_messages[0]);
            EXPECT_TRUE(stayedOpen);
            // The box ticked on the network page must not have been stored, although that page has
            // no mistake. The checks of all pages therefore have to pass before the first setting
            // is written.
            EXPECT_EQ(0, g_pAlbumDB->GetConfigInt("IT_NewAsWP", -1));
        } else {
            EXPECT_TRUE(m_messages.empty());
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(1, g_pAlbumDB->GetConfigInt("IT_NewAsWP", -1));
        }
    }
}

namespace {

// Every file below the folder with its size, by path relative to it.
void ListFiles(const std::string& folder, const std::string& prefix, std::map<std::string, DWORD>& files)
{
    // Adds to `files` without emptying it, which lets the recursion gather the whole tree in one
    // map. `prefix` is empty or ends in a backslash, giving keys such as "A\1\TH\5.jpg". A folder
    // that does not exist adds nothing.
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = entry.cFileName;
        // Following these two entries would make the recursion go round for ever.
        if (name == "." || name == "..")
            continue;
        // SQLite's "-journal" files come and go with transactions. Counting them would make two
        // listings of an unchanged library differ.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(folder + "\\" + name, prefix + name + "\\", files);
        else if (name.find("-journal") == std::string::npos)
            files[prefix + name] = entry.nFileSizeLow;
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

// Asks through g_pAlbumDB, so the comparison after a refused move also shows that the database
// still answers. A map lets a failed comparison print the table that differs.
std::map<std::string, int> RowCounts()
{
    std::map<std::string, int> counts;
    for (const char* table : {"Config", "Branch", "Category", "AlbumW", "AlbumG", "AlbumV", "Photo", "Video"})
        counts[table] = g_pAlbumDB->QueryInt(SqlText("Select Count(*) from %s", table));
    return counts;
}

}  // namespace

TEST_F(MainFrameTrayTest, MovingTheDataFolderKeepsEveryFileAndRow)
{
    // A small library of real files: albums with pictures and thumbnails.
    bool created = false;
    const int32_t category = g_pAlbumDB->GetOrAddCategory(&created, "A", "Trips", 0, true, true);
    for (int a = 0; a < 2; ++a) {
        const int32_t album =
            g_pAlbumDB->GetOrAddAlbum(&created, "A", a ? "Sea" : "Hills", category, 0, true);
        for (int p = 1; p <= 3; ++p) {
            // The id of the new row becomes the name of the picture file and of its thumbnail, so
            // the rows and the files on disk belong together.
            const int32_t photo = g_pAlbumDB->ExecSQL(
                SqlText("Insert into Photo(Name,Type,PUID,OrderNum) values('p%d','A',%d,%d)", p, album, p), true);
            const std::string folder = m_data + "\\A\\" + std::to_string(album);
            CreateDirectoryRecursive((folder + "\\TH").c_str());
            // Pictures of 1000, 2000 and 3000 bytes: as files are compared by path and size, one
            // that was cut short or swapped with a neighbour would be noticed.
            WriteTextFile(folder + "\\" + std::to_string(photo) + ".jpg", std::string(1000 * p, 'x'));
            WriteTextFile(folder + "\\TH\\" + std::to_string(photo) + ".jpg", "thumb");
        }
    }
    // And a video album of one clip, which the video tab plays while the
    // folder moves.
    const int32_t clips = g_pAlbumDB->GetOrAddCategory(&created, "V", "Clips", 0, true, true);
    const int32_t videoAlbum =
        g_pAlbumDB->ExecSQL(SqlText("Insert into AlbumV(Name,Type,PUID) values('Trip','V',%d)", clips), true);
    g_pAlbumDB->CreateAlbumThumbFolder(videoAlbum, "V");
    const int32_t clip = g_pAlbumDB->ExecSQL(
        SqlText("Insert into Video(Name,ExName,Type,PUID,OrderNum,Width,Height) values('Clip','avi','V',%d,1,160,120)",
                videoAlbum),
        true);
    g_pAlbumDB->AddVideoAlbumCount(videoAlbum, 1);
    g_pAlbumDB->UpdateNodeDUID(videoAlbum, clip, 3, "V");
    g_pAlbumDB->SetDUID(clips, "Category", videoAlbum);
    const std::string clipFile = "V\\" + std::to_string(videoAlbum) + "\\" + std::to_string(clip) + ".avi";
    const std::string clipThumb = "V\\" + std::to_string(videoAlbum) + "\\TH\\" + std::to_string(clip) + ".avi";
    ASSERT_TRUE(WriteNumberedClip((m_data + "\\" + clipFile).c_str(), 160, 120, 30, false));
    // The thumbnail has the clip's .avi name but holds a bitmap.
    ASSERT_TRUE(WriteBitmapFile(m_data + "\\" + clipThumb, 100, 75, RGB(90, 120, 200)));
    std::map<std::string, DWORD> filesBefore;
    ListFiles(m_data, "", filesBefore);
    const std::map<std::string, int> rowsBefore = RowCounts();
    // Two albums of three pictures with thumbnails make 12 files, and the clip with its thumbnail
    // makes 14. At least one more has to be there from the program itself, or the listing missed
    // something.
    ASSERT_GE(filesBefore.size(), 15u);

    // Takes the parent folder; the library is expected in its "Vellumar" subfolder. Apply starts
    // the move and OK then closes the sheet. Since the refusals below expect exactly one message,
    // that OK must not bring a second one.
    auto moveTo = [&](const std::string& parent) {
        m_messages.clear();
        DriveOptions([this] { OpenOptions(); },
                     [&](HWND sheet) {
                         SetControlText(ShowPage(sheet, kAdvanced), IDC_OPT_DATAFOLDER, parent.c_str());
                         PressApply(sheet);
                     },
                     IDOK);
    };

    // Refused: other work uses the library.
    m_frame->m_bSynchRunning = true;
    moveTo(m_folder.Path() + "\\elsewhere");
    m_frame->m_bSynchRunning = false;
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_EQ(Text("IDS_DATAFOLDER_BUSY"), m_messages[0]);
    EXPECT_STREQ(m_data.c_str(), GetDataBasePath());
    EXPECT_FALSE(IsExistingFolder((m_folder.Path() + "\\elsewhere").c_str()));

    // Refused: the target already holds a folder of that name.
    const std::string occupied = m_folder.Path() + "\\occupied";
    CreateDirectoryRecursive((occupied + "\\Vellumar").c_str());
    WriteTextFile(occupied + "\\Vellumar\\theirs.txt", "not ours");
    moveTo(occupied);
    ASSERT_EQ(1u, m_messages.size());
    // The text names the folder in the way, so it is searched for the path instead of being
    // compared as a whole.
    EXPECT_NE(std::string::npos, m_messages[0].find(occupied + "\\Vellumar")) << m_messages[0];
    EXPECT_STREQ(m_data.c_str(), GetDataBasePath());
    std::map<std::string, DWORD> filesNow;
    ListFiles(m_data, "", filesNow);
    EXPECT_EQ(filesBefore, filesNow);
    EXPECT_EQ(rowsBefore, RowCounts()) << "the library stays open and whole";

    // Moved while the video tab plays the clip, from the options sheet over
    // it: the player lets go of the clip, which moves with the rest.
    m_frame->SelectTab(kVideoRow);
    CTabView1* videoPane = m_frame->GetCurrentTabPane();
    auto* grid = videoPane ? DYNAMIC_DOWNCAST(CListViewEx, videoPane->GetListView()) : nullptr;
    auto* view = videoPane ? DYNAMIC_DOWNCAST(CShowImageFormView, videoPane->GetPhotoView()) : nullptr;
    // DYNAMIC_DOWNCAST gives null for an object of another class, so this catches a wrong view as
    // well as a missing one.
    ASSERT_TRUE(grid && view);
    // Waits by pumping messages, not by sleeping, because the windows being waited for live on
    // this thread and need its message loop to make progress.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() == 1; },
                                  10000, true));
    COcx1& player = view->GetPlayer();
    // Without a player on the machine this whole part is skipped. m_data then still names the
    // first location, and the next move starts from there.
    if (player.HasPlayer()) {
        grid->GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // A position past the start proves that the clip is really playing, and so in use, when
        // the move begins.
        ASSERT_TRUE(PumpMessagesUntil([&] { return player.GetPosition() > 0.3; }, 10000, true));
        const std::string first = m_folder.Path() + "\\first place";
        moveTo(first);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_STREQ((first + "\\Vellumar").c_str(), GetDataBasePath());
        EXPECT_EQ(COcx1::kNoClip, player.GetPlayState()) << "the clip plays on from the moved folder";
        const std::string moved = first + "\\Vellumar\\" + clipFile;
        // Share mode 0 succeeds only if nobody else has the file open, which makes this a test
        // that the player has released it.
        HANDLE file = ::CreateFileA(moved.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, file) << "the moved clip is held";
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        // ListFiles only adds entries, so leftovers from the earlier listing have to go first.
        filesNow.clear();
        ListFiles(first + "\\Vellumar", "", filesNow);
        EXPECT_EQ(filesBefore, filesNow);
        m_data = first + "\\Vellumar";
    }

    // Moved, with the import screen open: it lets go of the old library's
    // import manager and works with the new one's.
    CImportManager::InstallFactory();
    m_frame->ShowImportPhotoView();
    CTabView1* importPane = DYNAMIC_DOWNCAST(CTabView1, m_frame->GetSplitter().GetRowPane(kPhotoImportRow));
    ASSERT_NE(nullptr, importPane);
    CImportPhotoShowImageFormView* importView =
        DYNAMIC_DOWNCAST(CImportPhotoShowImageFormView, importPane->GetPhotoView());
    ASSERT_NE(nullptr, importView);
    ASSERT_NE(nullptr, importView->GetImportManager());
    const std::string target = m_folder.Path() + "\\new place";
    moveTo(target);
    // The global pointer is read again here instead of being remembered from before the move, so
    // the view is compared with the manager of the library now in use.
    EXPECT_EQ(g_pAlbumDB->GetImportManager(), importView->GetImportManager());
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_STREQ((target + "\\Vellumar").c_str(), GetDataBasePath());
    EXPECT_STREQ((target + "\\Vellumar").c_str(), g_pAlbumDB->GetDataFolder());
    // The old folder must be gone altogether: a move that copied the files and left the originals
    // would fail here.
    EXPECT_FALSE(IsExistingFolder(m_data.c_str()));
    filesNow.clear();
    ListFiles(target + "\\Vellumar", "", filesNow);
    EXPECT_EQ(filesBefore, filesNow);
    EXPECT_EQ(rowsBefore, RowCounts());
    m_data = target + "\\Vellumar";
}

namespace {

// A received container as the web service sends it.
std::string WriteReceived(const std::string& folder, const char* name, const std::string& header, uint32_t width,
                          uint32_t height)
{
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. On failure the path is still returned.
    const std::string path = folder + "\\" + name;
    EXPECT_TRUE(WriteReceivedContainer(path, header, width, height));
    return path;
}

// The values go into the XML unescaped, so they must not contain a double quote, an ampersand or
// "<". An apostrophe is fine inside double-quoted attributes, and "O'Neil's album" uses that.
std::string Description(const char* type, int uid, const char* name, int album, const char* albumName)
{
    char text[512];
    std::snprintf(text, sizeof(text),
                  "<Image Type=\"%s\" UID=\"%d\" Name=\"%s\" AUID=\"%d\" AName=\"%s\" CUID=\"7\" "
                  "CName=\"Gifts\" Notes=\"\" PHName=\"\"/>",
                  type, uid, name, album, albumName);
    return text;
}

}  // namespace

TEST_F(MainFrameTrayTest, ReceivedPicturesAreFiledOnceAndTheLastBecomesTheWallpaper)
{
    g_pAlbumDB->SetConfigInt("IT_NewAsWP", 1);
    g_pAlbumDB->SetConfigInt("IT_NewFullScreen", 0);
    const std::string inbox = m_folder.Path();
    // A picture that cannot be filed is named in a message of its own.
    struct Received {
        // A width of 0 means that no container is written: the file is then missing, or filled
        // with junk if `damaged` is set. `told` marks the entries whose path must turn up in a
        // message; the repeated picture is dropped silently.
        const char* file;
        std::string header;
        uint32_t width, height;
        bool damaged;
        bool told;
    } const queue[] = {
        {"one.vlw", Description("A", 501, "Dawn", 31, "O'Neil's album"), 64, 48, false, false},
        {"again.vlw", Description("A", 501, "Dawn", 31, "O'Neil's album"), 64, 48, false, false},
        {"bad-type.vlw", Description("..\\W", 502, "Escape", 32, "x"), 40, 30, false, true},
        {"missing.vlw", "", 0, 0, false, true},
        {"damaged.vlw", "", 0, 0, true, true},
        {"no-description.vlw", "", 40, 30, false, true},
        {"three.VLW", Description("G", 503, "Dusk", 31, "O'Neil's album"), 80, 60, false, false},
    };
    std::vector<std::string> told;
    for (const Received& r : queue) {
        std::string path = inbox + "\\" + r.file;
        if (r.width)
            path = WriteReceived(inbox, r.file, r.header, r.width, r.height);
        if (r.damaged) {
            const std::string junk = "not a container";
            WriteFileBytes(path, std::vector<unsigned char>(junk.begin(), junk.end()));
        }
        // %q doubles single quotes, so a path containing one cannot end the SQL string early.
        g_pAlbumDB->ExecSQL(SqlText("Insert into DownloadImages(Path) values('%q')", path.c_str()));
        if (r.told) {
            CString text;
            text.Format(theApp.GetLangString("IDS_RECEIVED_UNREADABLE"), path.c_str());
            // Collected in queue order and later compared as a whole list, so the order and the
            // number of messages count as well as their texts.
            told.push_back(static_cast<const char*>(text));
        }
    }
    const int photosBefore = g_pAlbumDB->QueryInt("Select Count(*) from Photo");
    SetUSBDriver("");
    m_messages.clear();
    m_frame->HandleHandOver();

    EXPECT_EQ(told, m_messages);
    // Entries that could not be read leave the queue too; otherwise the same messages would come
    // back at the next hand-over.
    EXPECT_EQ(0, g_pAlbumDB->QueryInt("Select Count(*) from DownloadImages"));
    // Of seven entries four are reported and one repeats picture 501, which leaves 501 and 503.
    EXPECT_EQ(photosBefore + 2, g_pAlbumDB->QueryInt("Select Count(*) from Photo"))
        << "the repeated picture and the unknown type are not filed";
    // VLUID holds the id from the description, here 31, while UID is the library's own id that
    // names the folder. The last picture came with type "G" and is still expected in this same
    // album under "A".
    const int32_t album = g_pAlbumDB->QueryInt("Select UID from AlbumG where VLUID=31 and Type='A'");
    ASSERT_GT(album, 0);
    EXPECT_STREQ("O'Neil's album", g_pAlbumDB->QueryString(SqlText("Select Name from AlbumG where UID=%d", album)));
    for (int serviceId : {501, 503}) {
        SCOPED_TRACE(serviceId);
        const int32_t photo = g_pAlbumDB->QueryInt(SqlText("Select UID from Photo where VLUID=%d", serviceId));
        ASSERT_GT(photo, 0);
        const std::string folder = m_data + "\\A\\" + std::to_string(album);
        EXPECT_TRUE(IsExistingFile((folder + "\\" + std::to_string(photo) + ".vlw").c_str()));
        EXPECT_TRUE(IsExistingFile((folder + "\\TH\\" + std::to_string(photo) + ".jpg").c_str()));
    }
    // Used as a folder name, the type "..\W" would lead from the data folder up into its parent,
    // so that is where a stray "W" would appear.
    EXPECT_FALSE(IsExistingFolder((m_folder.Path() + "\\W").c_str())) << "a type letter never leads out of the store";
    // The default path of the "A" tree leads to the last picture.
    const int32_t last = g_pAlbumDB->QueryInt("Select UID from Photo where VLUID=503");
    EXPECT_EQ(last, g_pAlbumDB->GetDUID(album, "AlbumG"));
    // Only the last one became the wallpaper: the bitmap has its size.
    char wallpaper[MAX_PATH] = {0};
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof(wallpaper), wallpaper, 0);
    EXPECT_STREQ((m_data + "\\VLWP.bmp").c_str(), wallpaper);
    CPixImage bitmap(wallpaper, PIXIMAGE_FORMAT_BMP);
    // The filed pictures differ in size, 64 by 48 and 80 by 60, so the bitmap's size tells which
    // of them it was made from.
    EXPECT_EQ(80u, bitmap.GetWidth());
    EXPECT_EQ(60u, bitmap.GetHeight());
}

namespace {

// The system's screen saver as the system keeps it: system.ini's saver and
// the stored "screen saving on".
std::string SystemSaverSettings()
{
    // Both values are joined into one string, such as "C:\windows\system32\other.scr|1", so a
    // single comparison shows whether either has changed.
    char saver[MAX_PATH] = {0};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", saver, sizeof(saver), "system.ini");
    return std::string(saver) + "|" + static_cast<const char*>(ReadRegString(HKEY_CURRENT_USER, "Control Panel\\Desktop",
                                                                              "ScreenSaveActive"));
}

// Waits for a show of the program's saver, then ends it with a key, as a
// person would; its process, or 0 when none showed.
DWORD EndShownSaver()
{
    HWND saver = nullptr;
    const DWORD until = GetTickCount() + 15000;
    while (GetTickCount() < until) {
        // The show runs in a process of its own, so its window is looked up by title across the
        // desktop. One that is not visible yet is forgotten again, so that running out of time
        // returns 0.
        saver = FindWindowA(nullptr, "VLSaver");
        if (saver && IsWindowVisible(saver))
            break;
        saver = nullptr;
        // The condition is never met, so this is a pause of 100 ms that still serves the frame's
        // messages. A plain Sleep would leave the frame on this thread unresponsive meanwhile.
        PumpMessagesUntil([] { return false; }, 100);
    }
    if (!saver)
        return 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(saver, &pid);
    // Opened before the key is pressed: once the process has ended, its id may no longer lead to
    // it, while an open handle can still be waited on.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    // A saver takes no key in its first moment (the key that started it).
    Sleep(1500);
    PressKey(VK_SPACE);
    if (process) {
        // A show that ignores the key is recorded as a failure and then killed, so that the next
        // case does not find its window and take it for a new one.
        if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the show did not end on a key";
            TerminateProcess(process, 1);
        }
        CloseHandle(process);
    }
    return pid;
}

}  // namespace

// The tray's "Start up screen saver" and the banner's Preview start the
// program's show. With "Use Vellumar screen saver" off they leave the
// system's saver as it was; on, they make the program's saver the
// system's first.
TEST(MainFrameScreenSaver, AStartTakesTheSystemsSaverOnlyWhileTheOptionIsOn)
{
    CTestLibrary library("vl-saver-start-");
    library.Album("W", library.Category("W", "Screens"), "Sea", 2, "Sea");
    library.Db().SetConfigInt("SS_UseVL", 0);
    // Differs from the 300 seconds set before each case: 7 minutes are 420 seconds, so the timeout
    // tells whether the program's setting was taken over.
    library.Db().SetConfigInt("SS_IdleTime", 7);
    CTempFolder folder;
    CTestMainFrame main;
    ASSERT_TRUE(main.Create(folder.Path()));
    CMainFrame* frame = main.Frame();
    // The program's saver beside the program, as installed.
    const CString saver = GetDefaultSaverPath();
    std::string built = VLSAVER_SCR;
    // The build gives the path with forward slashes. Under Wine the Unix root appears as drive Z:,
    // so "/build/x.scr" becomes "Z:\build\x.scr"; a path that already has a drive letter only gets
    // its slashes turned.
    for (char& c : built)
        if (c == '/')
            c = '\\';
    if (built[0] == '\\')
        built = "Z:" + built;
    ASSERT_TRUE(CopyFileA(built.c_str(), saver, FALSE)) << static_cast<const char*>(saver);
    // Only this test finds a saver beside the test programs.
    struct SaverCopy {
        CString path;
        // Runs however the test is left, including through a fatal assertion, so the copy does not
        // stay beside the other test programs.
        ~SaverCopy() { DeleteFileA(path); }
    } const copy{saver};

    struct Case {
        const char* name;
        int useVL;
        std::function<void()> start;
    } const cases[] = {
        {"tray, option off", 0, [&] { frame->SendMessage(WM_COMMAND, ID_TRAY_SCREENSAVER); }},
        {"banner, option off", 0, [&] { frame->OnBannerHotArea(CTopTabBar::kScreenSaver, CPoint(10, 60)); }},
        {"tray, option on", 1, [&] { frame->SendMessage(WM_COMMAND, ID_TRAY_SCREENSAVER); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_pAlbumDB->SetConfigInt("SS_UseVL", c.useVL);
        // Every case starts from another program's saver, switched off, with 300 seconds.
        // SPIF_UPDATEINIFILE also stores the change in the user's profile, where
        // SystemSaverSettings reads the "on" value.
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "C:\\windows\\system32\\other.scr", "system.ini");
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
        SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, 300, nullptr, SPIF_UPDATEINIFILE);
        const std::string before = SystemSaverSettings();
        main.messages.clear();
        c.start();
        EXPECT_NE(0u, EndShownSaver()) << "no show started";
        EXPECT_TRUE(main.messages.empty()) << main.messages[0];
        UINT timeout = 0;
        SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
        if (c.useVL) {
            CString expected = saver;
            // With the option on, the system must now name the program's saver and have screen
            // saving switched on, although the case began with it off.
            EXPECT_EQ(std::string(expected) + "|1", SystemSaverSettings());
            EXPECT_EQ(7u * 60u, timeout);
        } else {
            EXPECT_EQ(before, SystemSaverSettings());
            EXPECT_EQ(300u, timeout);
        }
    }
    main.Destroy();
}
