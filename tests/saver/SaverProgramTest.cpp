// VLSaver.scr itself, started as the system and the settings pages start
// it, on a real library under Wine: the show over the whole screen and what
// ends it, the preview inside a window of the test's own, the settings
// dialog's round trip through the Config table and the system, the
// messages of a bad switch and of a missing library, the registration of
// its COM module, and the program's "start the screen saver now".
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/DesktopHelpers.h"
#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "library/AlbumDB.h"
#include "resources/VLSaverResource.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestWindows.h"

namespace {

// The two keys under HKEY_CLASSES_ROOT that /RegServer makes and /UnregServer removes: one by the
// application's ID, one by the program's name, which points back to that ID.
const char kAppIdKey[] = "AppID\\{EFA68B32-B1E7-48A1-9F05-2EA7917122D0}";
const char kExeAppIdKey[] = "AppID\\VLSaver.EXE";

// Turns the build's path into one a Windows program accepts. Wine shows the Unix root as drive Z:,
// so "/build/VLSaver.scr" becomes "Z:\build\VLSaver.scr"; a path that has a drive letter just gets
// its slashes changed.
std::string SaverPath()
{
    std::string path = VLSAVER_SCR;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path[0] == '\\' ? "Z:" + path : path;
}

// Lets the test's own windows answer (a child made by another process
// notifies its parent) while waiting for done.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs)
{
    // The elapsed time is an unsigned difference, which stays right when the tick count wraps to
    // 0.
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        // Messages are handled before done is asked, and done before the time is checked, so the
        // condition is tried at least once even with a timeout of 0. With a condition that is
        // false throughout, the function is a pause that keeps the test's windows alive.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (done())
            return true;
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(20);
    }
}

// Owns the handles of one started saver. The destructor ends a saver that still runs, so a test
// that stops at a failed ASSERT does not leave a show covering the screen for the next one. Start
// is meant to be called once per object, because a second call would overwrite the handles.
class CSaverProcess {
public:
    ~CSaverProcess()
    {
        if (m_info.hProcess) {
            if (IsRunning())
                ::TerminateProcess(m_info.hProcess, 99);
            ::CloseHandle(m_info.hProcess);
            ::CloseHandle(m_info.hThread);
        }
    }
    bool Start(const std::string& arguments, const std::string& program = SaverPath())
    {
        // The quotes keep a program path with blanks together as the first word of the command
        // line.
        return StartTestProcess(nullptr, "\"" + program + "\" " + arguments, &m_info);
    }
    // A wait of 0 ms just polls: the process handle is signalled once the process has ended.
    bool IsRunning() const { return ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code once the process ended within timeoutMs, else -1.
    int WaitForExit(DWORD timeoutMs)
    {
        // Waiting goes through WaitFor so that a saver whose window is tied to one of the test's
        // windows can still get its answers while it closes.
        if (!WaitFor([this] { return !IsRunning(); }, timeoutMs))
            return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(m_info.hProcess, &code);
        return static_cast<int>(code);
    }
    DWORD Id() const { return m_info.dwProcessId; }

private:
    // Zeroed, so that the destructor has nothing to close when Start was not called.
    PROCESS_INFORMATION m_info = {};
};

// The question and answer passed through EnumWindows. A pid of 0 matches any process.
struct WindowSearch {
    DWORD pid;
    const char* className;  // null: any
    HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM param)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    char className[64] = {0};
    ::GetClassNameA(window, className, sizeof(className));
    // The conditions apply together: the right process, visible, and the right class if one was
    // asked for. Hidden helper windows are passed over this way.
    if ((search->pid == 0 || pid == search->pid) && ::IsWindowVisible(window) &&
        (!search->className || lstrcmpA(className, search->className) == 0)) {
        search->found = window;
        // FALSE stops the enumeration at the first match; without one, found keeps its value.
        return FALSE;
    }
    return TRUE;
}

// The first visible top-level window of the process (of that class).
HWND WaitForWindow(DWORD pid, const char* className, DWORD timeoutMs = 15000)
{
    // The windows are enumerated anew on each pass until one matches. After a timeout found is
    // still null, which is what callers test for.
    WindowSearch search = {pid, className, nullptr};
    WaitFor(
        [&] {
            ::EnumWindows(&FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

// Called for each child window; TRUE keeps the enumeration going so that the texts add up, one per
// line.
BOOL CALLBACK CollectText(HWND window, LPARAM param)
{
    char text[512] = {0};
    ::GetWindowTextA(window, text, sizeof(text));
    *reinterpret_cast<std::string*>(param) += std::string(text) + "\n";
    return TRUE;
}

// Every text of a message box (or dialog): its children's.
std::string WindowTexts(HWND window)
{
    // The caption of the window itself is not included, since the enumeration visits just its
    // descendants.
    std::string texts;
    ::EnumChildWindows(window, &CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

std::string ItemText(HWND dialog, int id)
{
    char text[64] = {0};
    ::GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// A hash of the screen's middle: a different picture gives another one.
unsigned long ScreenPrint()
{
    // A 160-pixel square around the screen's centre is sampled every 8 pixels, which makes 20 x 20
    // = 400 points.
    const int size = 160;
    const int x = ::GetSystemMetrics(SM_CXSCREEN) / 2 - size / 2, y = ::GetSystemMetrics(SM_CYSCREEN) / 2 - size / 2;
    HDC screen = ::GetDC(nullptr);
    unsigned long hash = 5381;
    bool black = true;
    for (int j = 0; j < size; j += 8) {
        for (int i = 0; i < size; i += 8) {
            const COLORREF pixel = ::GetPixel(screen, x + i, y + j);
            // The mask keeps the upper four bits of each channel, so values up to 15 count as
            // black. A single brighter sample makes the square not black.
            black = black && (pixel & 0xF0F0F0) == 0;
            // Multiplying before adding makes the result depend on the order of the samples, so
            // the same colours in other places give another hash.
            hash = hash * 33 + pixel;
        }
    }
    ::ReleaseDC(nullptr, screen);
    // 0 is kept for a black screen, and callers read it as "no picture yet".
    return black ? 0 : hash;
}

void ListFiles(const std::string& folder, std::set<std::string>& out)
{
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that does not exist adds nothing, so the show's folder counts as empty before the
    // first picture.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        // Following these two entries would walk the same folder, or the one above it, without
        // end.
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(folder + "\\" + name, out);
        else if (name.find("VellumarXP.data") != 0)
            out.insert(folder + "\\" + name);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

std::string ShowPictureFolder()
{
    char temp[MAX_PATH] = {0};
    ::GetTempPathA(sizeof(temp), temp);
    // GetTempPath returns a path that ends in a backslash, so the folder's name is appended
    // directly.
    return std::string(temp) + "VLSaverShow";
}

int CountShowPictures()
{
    std::set<std::string> files;
    ListFiles(ShowPictureFolder(), files);
    return static_cast<int>(files.size());
}

// A library with two chosen wallpaper albums, a picture a second.
void FillShowLibrary(CTestLibrary& library)
{
    // Both albums hold two photos, so the show has pictures to change between. Effects are off to
    // avoid a slow blend from one picture to the next, and the fixture is closed at the end
    // because another process opens the library.
    const int32_t category = library.Category("W", "Screens");
    library.Album("W", category, "Sea", 2, "Sea");
    library.Album("W", category, "Hills", 2, "Hill");
    library.Db().SetConfigString("SS_PlayTime", "1");
    library.Db().SetConfigString("SS_EnableEffect", "0");
    library.Db().SetConfigString("SS_ShowTitle", "1");
    library.Close();
}

// What StartShow hands back: the show's window and the hashes of the different pictures seen.
// Black is not among them.
struct ShowRun {
    HWND window = nullptr;
    std::set<unsigned long> pictures;
};

// Starts the show and waits until it covers the screen and two different
// pictures were seen on it.
void StartShow(CSaverProcess& saver, ShowRun& run, const char* shotPrefix)
{
    ::SetCursorPos(200, 200);
    // The cursor was put at a known place first, because a later test moves it by exact distances
    // to end the show or to leave it running.
    ASSERT_TRUE(saver.Start("/s"));
    run.window = WaitForWindow(saver.Id(), nullptr);
    ASSERT_NE(nullptr, run.window);
    ASSERT_TRUE(WaitFor(
        [&] {
            // A black screen gives 0 and is ignored. insert reports true for a hash not seen
            // before, so each picture is saved once, numbered by the size of the set:
            // saver_show_1.bmp, then saver_show_2.bmp.
            const unsigned long print = ScreenPrint();
            if (print && run.pictures.insert(print).second && shotPrefix)
                SaveScreenAsShown(run.window, (std::string(shotPrefix) + std::to_string(run.pictures.size()) + ".bmp")
                                                  .c_str());
            return run.pictures.size() >= 2;
        },
        20000))
        << "the show did not change its picture";
}

TEST(SaverProgram, ShowCoversTheScreenChangesPicturesAndEndsOnAMouseMovePastTheThreshold)
{
    CTestLibrary library("vl-saver-show-");
    FillShowLibrary(library);
    // The library's files are listed before the saver starts, to be compared with the list after
    // it has ended. The comparison is by name, not by content.
    std::set<std::string> before;
    ListFiles(library.Folder(), before);

    CSaverProcess saver;
    ShowRun run;
    StartShow(saver, run, "saver_show_");
    // A failed ASSERT inside StartShow returns from that function alone, so the test has to stop
    // itself here before it uses a null window.
    if (::testing::Test::HasFatalFailure())
        return;
    RECT rect;
    ::GetWindowRect(run.window, &rect);
    // The virtual screen spans all monitors and can start at negative coordinates, so the show is
    // compared with it rather than with the primary screen.
    EXPECT_EQ(::GetSystemMetrics(SM_XVIRTUALSCREEN), rect.left);
    EXPECT_EQ(::GetSystemMetrics(SM_YVIRTUALSCREEN), rect.top);
    EXPECT_EQ(::GetSystemMetrics(SM_CXVIRTUALSCREEN), rect.right - rect.left);
    EXPECT_EQ(::GetSystemMetrics(SM_CYVIRTUALSCREEN), rect.bottom - rect.top);
    EXPECT_TRUE(::GetWindowLongA(run.window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The pictures the show is given lie outside the library: one at a
    // time, and none for the moment between one picture's file going and
    // the next one's being written.
    EXPECT_TRUE(WaitFor([] { return CountShowPictures() >= 1; }, 3000)) << "no picture beside the show";
    // A count of 2 is allowed because the folder is read while the show goes on, and a change of
    // picture can fall into the reading.
    EXPECT_LE(CountShowPictures(), 2);

    // Two pixels is a hand resting on the mouse.
    MoveMouseTo(CPoint(202, 202));
    ::Sleep(800);
    // The pause before this gives the saver time to act on the move, so that still running means
    // it chose to ignore it.
    EXPECT_TRUE(saver.IsRunning()) << "a 2-pixel move ended the show";
    MoveMouseTo(CPoint(230, 215));
    // From its start at (200, 200) the mouse is now 30 and 15 pixels away. Any exit code will do
    // here; -1 stands for a saver that did not end in time.
    EXPECT_GE(saver.WaitForExit(10000), 0) << "a mouse move past the threshold did not end the show";

    std::set<std::string> after;
    ListFiles(library.Folder(), after);
    EXPECT_EQ(before, after) << "the show left files in the library";
    EXPECT_EQ(0, CountShowPictures()) << "the show's pictures stayed";
    // Starts as TRUE so that a call that fails to fill it cannot pass the test.
    BOOL running = TRUE;
    ::SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_FALSE(running);
}

TEST(SaverProgram, ShowEndsOnAKey)
{
    CTestLibrary library("vl-saver-key-");
    FillShowLibrary(library);
    CSaverProcess saver;
    ShowRun run;
    StartShow(saver, run, nullptr);
    if (::testing::Test::HasFatalFailure())
        return;
    // The show has already changed its picture by now, so the key meets a show in full swing and
    // not one still starting.
    PressKey('A');
    EXPECT_GE(saver.WaitForExit(10000), 0) << "a key did not end the show";
    EXPECT_EQ(0, CountShowPictures());
}

// With the settings a library comes with (a picture every few seconds,
// effects on), the first picture is there as soon as the saver is, not
// after a black interval.
TEST(SaverProgram, ShowsItsFirstPictureAtOnceWithTheSettingsAsTheyCome)
{
    // FillShowLibrary is not used here, because it would replace the settings this test is about.
    CTestLibrary library("vl-saver-first-");
    const int32_t category = library.Category("W", "Screens");
    library.Album("W", category, "Sea", 2, "Sea");
    library.Close();
    CSaverProcess saver;
    ::SetCursorPos(250, 250);
    ASSERT_TRUE(saver.Start("/s"));
    HWND window = WaitForWindow(saver.Id(), nullptr);
    ASSERT_NE(nullptr, window);
    // The clock starts when the window is visible, so the time the process needs to start does not
    // count.
    const DWORD shown = ::GetTickCount();
    // The wait is longer than the 3 seconds allowed, so that a late picture is reported with its
    // real delay.
    const bool picture = WaitFor([] { return ScreenPrint() != 0; }, 8000);
    const DWORD after = ::GetTickCount() - shown;
    SaveScreenAsShown(window, "saver_first_picture.bmp");
    EXPECT_TRUE(picture && after <= 3000) << "the screen stayed black for " << after << " ms";
    PressKey('A');
    EXPECT_GE(saver.WaitForExit(10000), 0);
}

TEST(SaverProgram, ShowOfADamagedLibraryIsBlackAndStillEndsOnTheUser)
{
    CTestLibrary library("vl-saver-damaged-");
    library.Close();
    // Closed first, then overwritten: the file exists but is no database. A missing library gives
    // a message instead, as a later test shows.
    WriteTextFile(library.Folder() + "\\VellumarXP.data", std::string(4096, 'x'));
    CSaverProcess saver;
    ::SetCursorPos(300, 300);
    ASSERT_TRUE(saver.Start("/s"));
    HWND window = WaitForWindow(saver.Id(), nullptr);
    ASSERT_NE(nullptr, window);
    ::Sleep(2500);
    // Long enough after the start for a picture to have come, the screen's middle must still be
    // black.
    EXPECT_EQ(0ul, ScreenPrint()) << "the screen is not black";
    EXPECT_TRUE(saver.IsRunning());
    // A press and a release make a full click and leave no button held down for the tests that
    // follow.
    MouseButton(true);
    MouseButton(false);
    EXPECT_GE(saver.WaitForExit(10000), 0);
}

TEST(SaverProgram, PreviewSitsInsideTheGivenWindowAndEndsWithIt)
{
    // A white window standing in for the display settings' little monitor.
    HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | SS_WHITERECT, 40, 40,
                                    320, 240, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent);
    CSaverProcess saver;
    // The window goes onto the command line as a decimal number, which is how the display settings
    // pass it.
    ASSERT_TRUE(saver.Start("/p " + std::to_string(reinterpret_cast<uintptr_t>(parent))));
    HWND preview = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The preview is found by its title among the parent's children. WaitFor keeps
            // handling messages meanwhile, which the parent needs when another process puts a
            // child into it.
            preview = ::FindWindowExA(parent, nullptr, nullptr, "Preview");
            return preview && ::IsWindowVisible(preview);
        },
        15000));
    RECT client, child;
    ::GetClientRect(parent, &client);
    ::GetWindowRect(preview, &child);
    // A client area starts at (0, 0), so its right and bottom are its width and height; the
    // preview has to fill it exactly.
    EXPECT_EQ(client.right, child.right - child.left);
    EXPECT_EQ(client.bottom, child.bottom - child.top);
    // Its black is not read back: Wine shows nothing that a process draws
    // into another process's window, and gives no other process its class.
    EXPECT_EQ(WS_CHILD | WS_VISIBLE, static_cast<DWORD>(::GetWindowLongA(preview, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE));
    ::DestroyWindow(parent);
    // Destroying the parent destroys its child too, and the saver must take that as its signal to
    // end, with exit code 0.
    EXPECT_EQ(0, saver.WaitForExit(10000)) << "the preview outlived its window";
}

// Like WindowSearch, but for a second dialog of the same process, such as a message box over the
// settings.
struct OtherDialogSearch {
    DWORD pid;
    HWND except;
    HWND found;
};

BOOL CALLBACK FindOtherDialogWindow(HWND window, LPARAM param)
{
    OtherDialogSearch* search = reinterpret_cast<OtherDialogSearch*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    char className[16] = {0};
    ::GetClassNameA(window, className, sizeof(className));
    // "#32770" is the system's class for dialogs and for message boxes alike, so the known dialog
    // has to be excluded by its handle.
    if (pid == search->pid && window != search->except && ::IsWindowVisible(window) &&
        lstrcmpA(className, "#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog of the process other than except (a message box over it).
HWND FindOtherDialog(DWORD pid, HWND except)
{
    // One look without waiting; the caller repeats it inside WaitFor.
    OtherDialogSearch search = {pid, except, nullptr};
    ::EnumWindows(&FindOtherDialogWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The dialog of a running "/c".
HWND OpenSettings(CSaverProcess& saver)
{
    // Null stands for a start that failed as well as for a dialog that did not come in time.
    if (!saver.Start("/c"))
        return nullptr;
    return WaitForWindow(saver.Id(), "#32770");
}

TEST(SaverProgram, SettingsRoundTripThroughTheLibraryAndReachTheSystem)
{
    CTestLibrary library("vl-saver-settings-");
    library.Close();
    {
        CSaverProcess saver;
        HWND dialog = OpenSettings(saver);
        ASSERT_NE(nullptr, dialog);
        char caption[128] = {0};
        ::GetWindowTextA(dialog, caption, sizeof(caption));
        EXPECT_STREQ("Vellumar screen saver settings", caption);
        // The library's own defaults.
        EXPECT_EQ("30", ItemText(dialog, IDC_SAVER_IDLE));
        EXPECT_EQ("6", ItemText(dialog, IDC_SAVER_PLAY));
        EXPECT_EQ("4", ItemText(dialog, IDC_SAVER_EFFECTTIME));
        EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(dialog, IDC_SAVER_PASSWORD));
        EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(dialog, IDC_SAVER_SHOWTITLE));
        EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(dialog, IDC_SAVER_EFFECT));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_SAVER_EFFECTTIME)));
        // A pause that keeps handling messages, so the dialog can finish painting before the
        // picture is taken.
        WaitFor([] { return false; }, 800);
        SaveScreenAsShown(dialog, "saver_settings_en.bmp");

        // The up-downs stop at their ends.
        const struct {
            // The up-down control and the highest value it may reach.
            int spin;
            int top;
        } ends[] = {{IDC_SAVER_IDLESPIN, 1000}, {IDC_SAVER_PLAYSPIN, 300}, {IDC_SAVER_EFFECTSPIN, 300}};
        for (const auto& end : ends) {
            HWND spin = ::GetDlgItem(dialog, end.spin);
            ::SendMessageA(spin, UDM_SETPOS32, 0, 100000);
            // The position asked for, 100000, is far past each end and must be cut to the top.
            // These messages carry plain numbers, so they work across processes.
            EXPECT_EQ(end.top, static_cast<int>(::SendMessageA(spin, UDM_GETPOS32, 0, 0))) << end.spin;
        }

        ::SetDlgItemTextA(dialog, IDC_SAVER_IDLE, "12");
        ::SetDlgItemTextA(dialog, IDC_SAVER_PLAY, "9");
        ::SetDlgItemTextA(dialog, IDC_SAVER_EFFECTTIME, "3");
        ::SendMessageA(::GetDlgItem(dialog, IDC_SAVER_SHOWTITLE), BM_CLICK, 0, 0);
        ::SendMessageA(::GetDlgItem(dialog, IDC_SAVER_EFFECT), BM_CLICK, 0, 0);
        // Without effects their duration greys out at once.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_SAVER_EFFECTTIME)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_SAVER_EFFECTSPIN)));
        // The label is expected to stay enabled while the field and its up-down go grey.
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_SAVER_EFFECTLABEL)));
        ::PostMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        // The click on OK was posted, not sent, so the test does not hang inside the dialog's
        // handling of it and can wait for the end here.
        EXPECT_EQ(0, saver.WaitForExit(10000));
    }
    CAlbumDB& db = library.Reopen();
    // The password box was left alone and keeps its 1. The two boxes clicked have flipped: title
    // from 0 to 1, effects from 1 to 0. The effect time was typed before it went grey and is
    // stored all the same.
    const struct {
        const char* key;
        const char* value;
    } stored[] = {{"SS_IdleTime", "12"},   {"SS_PlayTime", "9"},     {"SS_EffectTime", "3"},
                  {"SS_PwdProtect", "1"}, {"SS_ShowTitle", "1"},    {"SS_EnableEffect", "0"}};
    for (const auto& row : stored)
        EXPECT_STREQ(row.value, db.GetConfigString(row.key)) << row.key;
    library.Close();

    UINT timeout = 0;
    ::SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    // The dialog counts in minutes and the system in seconds: 12 x 60 = 720.
    EXPECT_EQ(720u, timeout);
    EXPECT_STREQ("1", ReadRegString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure"));
    char selected[MAX_PATH] = {0};
    ::GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", selected, sizeof(selected), "system.ini");
    // Windows paths do not depend on case, so neither does the comparison.
    EXPECT_EQ(0, lstrcmpiA(SaverPath().c_str(), selected)) << selected;

    // Opened again: the stored values, the duration still grey.
    CSaverProcess again;
    HWND dialog = OpenSettings(again);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("12", ItemText(dialog, IDC_SAVER_IDLE));
    EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(dialog, IDC_SAVER_EFFECT));
    // The grey state has to be set from the stored value when the dialog opens, not just when the
    // box is clicked.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_SAVER_EFFECTTIME)));
    ::PostMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(0, again.WaitForExit(10000));
}

// Reads the text as UTF-16, so Chinese text compares the same whatever the code page. Room for 128
// characters, the last kept as the terminating zero.
std::wstring WideItemText(HWND window)
{
    wchar_t text[128] = {0};
    ::GetWindowTextW(window, text, 127);
    return text;
}

// A first start (no settings beside the saver yet) takes the language the
// system's code page shows: Chinese under 936, else English.
TEST(SaverProgram, SettingsSpeakTheSystemsLanguageOnAFirstStart)
{
    CTestLibrary library("vl-saver-language-");
    library.Close();
    const std::string folder = FreshLibraryFolder("vl-saver-program-");
    ASSERT_TRUE(CreateDirectoryRecursive(folder.c_str()));
    // The saver is copied alone into a fresh folder, because settings lying beside the original
    // would decide the language.
    const std::string program = folder + "\\VLSaver.scr";
    ASSERT_TRUE(::CopyFileA(SaverPath().c_str(), program.c_str(), FALSE));
    // 936 is the code page of simplified Chinese, so the texts expected depend on the system the
    // test runs on.
    const bool chinese = ::GetACP() == 936;
    CSaverProcess saver;
    ASSERT_TRUE(saver.Start("/c", program));
    HWND dialog = WaitForWindow(saver.Id(), "#32770");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(chinese ? L"Vellumar\x5C4F\x4FDD\x8BBE\x5B9A" : L"Vellumar screen saver settings", WideItemText(dialog));
    EXPECT_EQ(chinese ? L"\x5C4F\x4FDD\x6062\x590D\x65F6\x5BC6\x7801\x4FDD\x62A4" : L"Ask for the password on resume",
              WideItemText(::GetDlgItem(dialog, IDC_SAVER_PASSWORD)));
    WaitFor([] { return false; }, 800);
    SaveScreenAsShown(dialog, chinese ? "saver_settings_zh.bmp" : "saver_settings_first_start.bmp");
    // A script around the test may take the screen now.
    if (const char* ready = std::getenv("VL_SCREEN_READY_FILE")) {
        // A handshake by file: the test writes it to say that the dialog is up, and the script
        // deletes it when done. After 10 seconds the test goes on anyway.
        WriteTextFile(ready, "ready");
        WaitFor([ready] { return !IsExistingFile(ready); }, 10000);
    }
    ::PostMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(0, saver.WaitForExit(10000));
    // The folder goes after the process has ended, since Windows does not delete the file of a
    // running program.
    DeleteFolderRecursive(folder.c_str(), false);
}

// The message box the process shows; its texts; it is answered.
std::string AnswerMessage(CSaverProcess& saver)
{
    // No box in time gives an empty string, so a caller's search for its words fails with a clear
    // message.
    HWND box = WaitForWindow(saver.Id(), "#32770");
    if (!box)
        return std::string();
    // The texts are read before the answer is posted, because the box may be gone right after it.
    const std::string texts = WindowTexts(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    return texts;
}

TEST(SaverProgram, SettingsWithoutALibrarySayTheyWereNotStored)
{
    const std::string folder = FreshLibraryFolder("vl-saver-nolib-");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    // The saver reads the path of its library from this stored setting, so it is kept and put back
    // at the end for the tests that follow.
    const CString saved = GetDataBasePath();
    SetDataBasePath(folder.c_str());
    CSaverProcess saver;
    HWND dialog = OpenSettings(saver);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("30", ItemText(dialog, IDC_SAVER_IDLE));
    ::PostMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    HWND box = nullptr;
    // The result is not used: box stays null after a timeout, and the ASSERT below reports that
    // with its own text.
    WaitFor(
        [&] {
            box = FindOtherDialog(saver.Id(), dialog);
            return box != nullptr;
        },
        10000);
    ASSERT_NE(nullptr, box) << "OK without a library said nothing";
    EXPECT_NE(std::string::npos, WindowTexts(box).find("could not be stored")) << WindowTexts(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0, saver.WaitForExit(10000));
    // Pressing OK must not have made a library in order to store the settings.
    EXPECT_FALSE(IsExistingFile((folder + "\\VellumarXP.data").c_str()));
    SetDataBasePath(saved);
    ::RemoveDirectoryA(folder.c_str());
}

TEST(SaverProgram, SettingsOfADamagedLibrarySaySoBeforeShowingTheDefaults)
{
    CTestLibrary library("vl-saver-damaged-settings-");
    library.Close();
    WriteTextFile(library.Folder() + "\\VellumarXP.data", std::string(4096, 'x'));
    CSaverProcess saver;
    ASSERT_TRUE(saver.Start("/c"));
    // The message comes up before the dialog and shares its window class, so the first window
    // found here is the message.
    const std::string texts = AnswerMessage(saver);
    EXPECT_NE(std::string::npos, texts.find("cannot be read now")) << texts;
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The inner wait is short, so the outer one can ask again. The message box may still
            // be closing and would match the class; it has no idle field, so the text 30 tells the
            // dialog from it.
            dialog = WaitForWindow(saver.Id(), "#32770", 200);
            return dialog && ItemText(dialog, IDC_SAVER_IDLE) == "30";
        },
        10000));
    ::PostMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(0, saver.WaitForExit(10000));
}

// The display settings start "/c:<window>" (or "/c" with their window in
// front): the dialog is owned by that window and modal over it, which is
// disabled while it runs and enabled again once it closes.
TEST(SaverProgram, SettingsAreModalOverTheWindowThatAskedForThem)
{
    CTestLibrary library("vl-saver-owner-");
    library.Close();
    // A window of the test's own stands in for the display settings.
    HWND owner = ::CreateWindowExA(0, "STATIC", "Display Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 560,
                                   440, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    const std::string number = std::to_string(reinterpret_cast<uintptr_t>(owner));
    // The first case names the owner by number. The second gives none, so the saver has to take
    // the window in front.
    const struct {
        std::string arguments;
        const char* shot;
    } cases[] = {{"/c:" + number, "saver_settings_over_owner.bmp"}, {"/c", nullptr}};
    for (const auto& run : cases) {
        SCOPED_TRACE(run.arguments);
        ::SetForegroundWindow(owner);
        // Lets the owner handle its activation messages before the saver looks for the window in
        // front.
        WaitFor([] { return false; }, 100);
        // Just the bare "/c" depends on which window is in front, so the check is limited to it.
        if (run.arguments == "/c")
            ASSERT_EQ(owner, ::GetForegroundWindow()) << "the stand-in is not in front";
        CSaverProcess saver;
        ASSERT_TRUE(saver.Start(run.arguments));
        HWND dialog = WaitForWindow(saver.Id(), "#32770");
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(owner, ::GetWindow(dialog, GW_OWNER));
        // The owner may be disabled a moment after the dialog becomes visible, so this is waited
        // for.
        EXPECT_TRUE(WaitFor([&] { return !::IsWindowEnabled(owner); }, 5000)) << "the owner stayed enabled";
        if (run.shot) {
            WaitFor([] { return false; }, 800);
            SaveScreenAsShown(dialog, run.shot);
        }
        ::PostMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        EXPECT_EQ(0, saver.WaitForExit(10000));
        // The owner is checked after the process has ended: it belongs to the test, so nothing
        // else would enable it again.
        EXPECT_TRUE(::IsWindowEnabled(owner)) << "the owner stayed disabled after the dialog";
    }
    ::DestroyWindow(owner);
}

// Whether the process ended within timeoutMs without ever showing a window
// (a window that comes is answered, so the process can end).
bool EndsWithoutAWindow(CSaverProcess& saver, DWORD timeoutMs)
{
    bool shown = false;
    const bool ended = WaitFor(
        [&] {
            // The search is built anew on each pass, so a window found earlier and already closed
            // is not answered again.
            WindowSearch search = {saver.Id(), nullptr, nullptr};
            ::EnumWindows(&FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                // Once set, this stays set: a window that was answered and went away still counts
                // as shown.
                shown = true;
                ::PostMessageA(search.found, WM_COMMAND, IDOK, 0);
            }
            return !saver.IsRunning();
        },
        timeoutMs);
    // A timeout gives false too, even if no window came.
    return ended && !shown;
}

TEST(SaverProgram, AnUnknownSwitchEndsWithoutAWindowAndAMissingLibraryWithAMessage)
{
    {
        // Unknown switches: the program ends, with only a line in the debug
        // log.
        for (const char* arguments : {"/x", "z 1234"}) {
            SCOPED_TRACE(arguments);
            CSaverProcess saver;
            ASSERT_TRUE(saver.Start(arguments));
            EXPECT_TRUE(EndsWithoutAWindow(saver, 10000)) << "a window came up";
            // The process has already ended by now, so the short wait just fetches its exit code,
            // 1 for a refused command line.
            EXPECT_EQ(1, saver.WaitForExit(1000));
        }
        const std::vector<unsigned char> log = ReadFileBytes("C:\\temp\\VLDebugLog.txt");
        // The log names the switch alone, without the number that followed it.
        EXPECT_NE(std::string::npos, std::string(log.begin(), log.end()).find("unknown switch \"z\""));
    }
    {
        CSaverProcess saver;
        // A preview without a window has nowhere to draw. Unlike an unknown switch it gets a
        // message, which names the switch.
        ASSERT_TRUE(saver.Start("/p"));
        EXPECT_NE(std::string::npos, AnswerMessage(saver).find("/p"));
        EXPECT_EQ(1, saver.WaitForExit(10000));
    }
    const std::string folder = FreshLibraryFolder("vl-saver-missing-");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const CString saved = GetDataBasePath();
    SetDataBasePath(folder.c_str());
    {
        CSaverProcess saver;
        // A show without a library ends with a message and exit code 1, in contrast to a damaged
        // library, where it stays black until the user acts.
        ASSERT_TRUE(saver.Start("/s"));
        const std::string texts = AnswerMessage(saver);
        EXPECT_NE(std::string::npos, texts.find("no Vellumar library")) << texts;
        EXPECT_EQ(1, saver.WaitForExit(10000));
    }
    EXPECT_FALSE(IsExistingFile((folder + "\\VellumarXP.data").c_str())) << "the saver made a library";
    SetDataBasePath(saved);
    ::RemoveDirectoryA(folder.c_str());
}

TEST(SaverProgram, RegistrationOfTheComModuleRoundTrips)
{
    CSaverProcess reg;
    ASSERT_TRUE(reg.Start("/RegServer"));
    // The registry is read after the process has ended, when its writing is finished.
    ASSERT_EQ(0, reg.WaitForExit(15000));
    char value[260] = {0};
    EXPECT_EQ(ERROR_SUCCESS, ReadRegDefault(HKEY_CLASSES_ROOT, kAppIdKey, value));
    EXPECT_STREQ("VLSaver", value);
    EXPECT_STREQ("{EFA68B32-B1E7-48A1-9F05-2EA7917122D0}", ReadRegString(HKEY_CLASSES_ROOT, kExeAppIdKey, "AppID"));

    CSaverProcess unreg;
    // Other case and a dash instead of the slash: both spellings must reach the same code.
    ASSERT_TRUE(unreg.Start("-unregserver"));
    ASSERT_EQ(0, unreg.WaitForExit(15000));
    HKEY key = nullptr;
    // Both keys must be gone, so neither open returns a handle to close.
    EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CLASSES_ROOT, kAppIdKey, 0, KEY_READ, &key));
    EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CLASSES_ROOT, kExeAppIdKey, 0, KEY_READ, &key));
}

TEST(SaverProgram, TheProgramSelectsAndStartsTheSaver)
{
    CTestLibrary library("vl-saver-launch-");
    FillShowLibrary(library);
    // Selecting comes first, because LaunchScreenSaver is not told which saver to start.
    ASSERT_TRUE(SetScreenSaver(true, SaverPath().c_str()));
    char selected[MAX_PATH] = {0};
    ::GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", selected, sizeof(selected), "system.ini");
    EXPECT_EQ(0, lstrcmpiA(SaverPath().c_str(), selected));
    ::SetCursorPos(100, 100);
    ASSERT_TRUE(LaunchScreenSaver());
    HWND saver = nullptr;
    WaitFor(
        [&] {
            // The launch gives back no process, so the saver is found by its window's title and
            // its process through that window.
            saver = ::FindWindowA(nullptr, "VLSaver");
            return saver && ::IsWindowVisible(saver);
        },
        15000);
    ASSERT_NE(nullptr, saver) << "no saver started";
    DWORD pid = 0;
    ::GetWindowThreadProcessId(saver, &pid);
    // SYNCHRONIZE is the right needed to wait for a process. The handle is opened before the key
    // is pressed, so the end can be seen even if the process is gone at once.
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    ::Sleep(1500);
    PressKey(VK_SPACE);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process, 10000));
    ::CloseHandle(process);
}

}  // namespace
