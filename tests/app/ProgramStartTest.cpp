// Vellumar.exe itself, started as the user starts it: single instance with
// hand-off between two processes, the hidden tray start and its quit, and
// system registration. Each test runs a copy of the program in a folder of
// its own, with the library in a temporary data folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <string>

#include "app/library/AlbumDB.h"
#include "app/base/RegistryHelpers.h"
#include "app/sqlite/SQLiteDatabase.h"
#include "resources/resource.h"
#include "AppTestUtil.h"

namespace {

const char kOwnKey[] = "Software\\Vellumar";

// The program built next to the tests, as a Windows path.
std::string BuiltProgram()
{
    std::string path = VELLUMAR_EXE;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path[0] == '\\' ? "Z:" + path : path;
}

struct FoundWindow {
    DWORD pid;
    HWND window;
    bool visibleOnly;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM param)
{
    FoundWindow* found = reinterpret_cast<FoundWindow*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char caption[64] = {0};
    GetWindowTextA(window, caption, sizeof(caption));
    if (pid == found->pid && lstrcmpA(caption, "Vellumar") == 0 && GetWindow(window, GW_OWNER) == nullptr &&
        (!found->visibleOnly || IsWindowVisible(window))) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

class CProgram {
public:
    ~CProgram()
    {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    bool Start(const std::string& program, const std::string& arguments)
    {
        std::string commandLine = "\"" + program + "\"";
        if (!arguments.empty())
            commandLine += " " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        m_started = std::chrono::steady_clock::now();
        return CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &m_process) != FALSE;
    }

    // The main frame (titled "Vellumar"), visible or not; null on time-out.
    HWND WaitForFrame(bool visible, DWORD timeoutMs)
    {
        const DWORD until = GetTickCount() + timeoutMs;
        do {
            FoundWindow found = {m_process.dwProcessId, nullptr, visible};
            EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&found));
            if (found.window)
                return found.window;
            Sleep(20);
        } while (GetTickCount() < until);
        return nullptr;
    }

    double SecondsSinceStart() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    }

    // The exit code, or -1 when the program still runs after the time-out.
    long WaitForExit(DWORD timeoutMs)
    {
        if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<long>(code);
    }

    DWORD Pid() const { return m_process.dwProcessId; }

private:
    PROCESS_INFORMATION m_process = {};
    std::chrono::steady_clock::time_point m_started;
};

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedDataPath = GetDataBasePath();
        m_program = m_folder.Path() + "\\Program Files\\Vellumar.exe";
        CreateDirectoryA((m_folder.Path() + "\\Program Files").c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), m_program.c_str(), FALSE)) << BuiltProgram();
        m_data = m_folder.Path() + "\\data";
        SetDataBasePath(m_data.c_str());
        SetUSBDriver("");
    }

    void TearDown() override
    {
        if (m_savedDataPath.IsEmpty())
            DeleteRegValue("VLDataBasePath");
        else
            SetDataBasePath(m_savedDataPath);
        DeleteRegValue("USBDriver");
    }

    static void DeleteRegValue(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kOwnKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, name);
            RegCloseKey(key);
        }
    }

    std::string DatabasePath() const { return m_data + "\\VellumarXP.data"; }

    CTempFolder m_folder;
    std::string m_program;
    std::string m_data;
    CString m_savedDataPath;
};

// True when this process can take Ctrl+Shift+key, so nobody holds it.
bool HotKeyIsFree(char key)
{
    if (!RegisterHotKey(nullptr, 0x7001, MOD_CONTROL | MOD_SHIFT, static_cast<UINT>(key)))
        return false;
    UnregisterHotKey(nullptr, 0x7001);
    return true;
}

// Answers the program's quit question with OK; false when none came.
bool ConfirmQuit(DWORD pid, DWORD timeoutMs)
{
    const DWORD until = GetTickCount() + timeoutMs;
    do {
        HWND dialog = nullptr;
        while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(dialog, &owner);
            if (owner == pid && GetDlgItem(dialog, IDC_CONFIRM_NOMORE)) {
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                return true;
            }
        }
        Sleep(20);
    } while (GetTickCount() < until);
    return false;
}

}  // namespace

TEST_F(ProgramStartTest, SecondStartHandsOverAndLeaves)
{
    CProgram first;
    ASSERT_TRUE(first.Start(m_program, ""));
    HWND frame = first.WaitForFrame(true, 20000);
    ASSERT_NE(nullptr, frame) << "no visible main window";
    const double coldStart = first.SecondsSinceStart();
    RecordProperty("ColdStartSeconds", std::to_string(coldStart));
    std::printf("cold start to the visible main window: %.2f s\n", coldStart);
    EXPECT_TRUE(IsZoomed(frame));
    EXPECT_TRUE(GetFileAttributesA(DatabasePath().c_str()) != INVALID_FILE_ATTRIBUTES);
    // The hot keys come last in the start-up, after the window appears; the
    // wallpaper key's global atom is made just before the last one.
    for (int i = 0; i < 200 && !GlobalFindAtomA("VellumarHotKeyWP"); ++i)
        Sleep(25);
    ASSERT_NE(0, GlobalFindAtomA("VellumarHotKeyWP"));
    Sleep(200);
    EXPECT_FALSE(HotKeyIsFree('F')) << "the daily-page hot key is the program's";
    EXPECT_FALSE(HotKeyIsFree('W'));
    EXPECT_FALSE(HotKeyIsFree('S'));

    // A start without argument: the running window comes back, nothing is
    // handed over (a stale drive value stays unread).
    ShowWindow(frame, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(frame));
    SetUSBDriver("G:\\");
    {
        CProgram second;
        ASSERT_TRUE(second.Start(m_program, ""));
        EXPECT_EQ(0, second.WaitForExit(10000));
    }
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_TRUE(IsZoomed(frame));
    EXPECT_STREQ("G:\\", GetUSBDriver());

    // A drive from AutoPlay: the running instance takes it over.
    SetUSBDriver("");
    ShowWindow(frame, SW_MINIMIZE);
    {
        CProgram second;
        ASSERT_TRUE(second.Start(m_program, "E:\\"));
        EXPECT_EQ(0, second.WaitForExit(10000));
    }
    EXPECT_STREQ("", GetUSBDriver()) << "the running instance read and cleared the hand-off";
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_EQ(frame, GetForegroundWindow());

    // A received picture: queued in the library for the running instance.
    const std::string picture = m_folder.Path() + "\\Gift.VLW";
    WriteTextFile(picture, "container");
    {
        CProgram second;
        ASSERT_TRUE(second.Start(m_program, "\"" + picture + "\""));
        EXPECT_EQ(0, second.WaitForExit(10000));
    }
    {
        CSQLiteDatabase db;
        db.Open(DatabasePath().c_str());
        CSQLiteCursor rows = db.ExecuteQuery("Select Path from DownloadImages");
        ASSERT_FALSE(rows.AtEnd());
        EXPECT_STREQ(picture.c_str(), rows.GetTextColumn(0));
    }

    // Quitting from the tray asks first (NoExitConfirm is 0 in a new
    // library), then releases the hot keys and ends.
    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(first.Pid(), 10000));
    EXPECT_EQ(0, first.WaitForExit(10000));
    EXPECT_TRUE(HotKeyIsFree('F'));
    EXPECT_TRUE(HotKeyIsFree('W'));
    EXPECT_EQ(0, GlobalFindAtomA("VellumarHotKeyWP")) << "the atoms go with the hot keys";
}

TEST_F(ProgramStartTest, ReceivedPictureOnTheVeryFirstStartIsKept)
{
    // No library yet: the picture waits until the library exists.
    const std::string picture = m_folder.Path() + "\\first.vlw";
    WriteTextFile(picture, "container");
    CProgram program;
    ASSERT_TRUE(program.Start(m_program, "\"" + picture + "\""));
    HWND frame = program.WaitForFrame(true, 20000);
    ASSERT_NE(nullptr, frame);
    {
        CSQLiteDatabase db;
        db.Open(DatabasePath().c_str());
        CSQLiteCursor rows = db.ExecuteQuery("Select Path from DownloadImages");
        ASSERT_FALSE(rows.AtEnd());
        EXPECT_STREQ(picture.c_str(), rows.GetTextColumn(0));
    }
    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(program.Pid(), 10000));
    EXPECT_EQ(0, program.WaitForExit(10000));
}

TEST_F(ProgramStartTest, BackgroundStartStaysInTheTray)
{
    // Even with the tray icon switched off, a hidden start must leave a way
    // back to the window.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CAlbumDB library;
        library.SetConfigInt("GR_TrayIcon", 0);
        ASSERT_EQ(0, library.GetConfigInt("GR_TrayIcon", -1));
    }
    CoUninitialize();

    CProgram program;
    ASSERT_TRUE(program.Start(m_program, "/BACKGROUND"));
    HWND frame = program.WaitForFrame(false, 20000);
    ASSERT_NE(nullptr, frame);
    Sleep(1500);
    EXPECT_FALSE(IsWindowVisible(frame)) << "a background start shows no window";

    // Its tray icon exists: the shell knows the frame's icon 128.
    NOTIFYICONDATAA icon = {};
    icon.cbSize = sizeof(icon);
    icon.hWnd = frame;
    icon.uID = 128;
    icon.uFlags = NIF_TIP;
    lstrcpyA(icon.szTip, "Vellumar");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &icon));

    // The tray's Open shows it maximised the first time.
    PostMessageA(frame, WM_COMMAND, ID_TRAY_OPEN, 0);
    EXPECT_EQ(frame, program.WaitForFrame(true, 5000));
    EXPECT_TRUE(IsZoomed(frame));

    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(program.Pid(), 10000));
    EXPECT_EQ(0, program.WaitForExit(10000));
}

TEST_F(ProgramStartTest, RegisterAndUnregister)
{
    char folder[MAX_PATH];
    GetWindowsDirectoryA(folder, sizeof(folder));
    const std::string systemIni = std::string(folder) + "\\system.ini";

    // The screen saver is installed only when it lies beside the program.
    const std::string saverFile = m_program.substr(0, m_program.rfind('\\')) + "\\VLSaver.scr";
    HANDLE file = CreateFileA(saverFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);

    CProgram reg;
    ASSERT_TRUE(reg.Start(m_program, "/register"));
    EXPECT_EQ(nullptr, reg.WaitForFrame(false, 1000));
    EXPECT_NE(-1, reg.WaitForExit(20000));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(DatabasePath().c_str())) << "no library is made";

    EXPECT_STREQ("Vellumar.Extension", ReadRegString(HKEY_CLASSES_ROOT, ".vlw", nullptr));
    EXPECT_STREQ(("\"" + m_program + "\" \"%1\"").c_str(),
                 ReadRegString(HKEY_CLASSES_ROOT, "Vellumar.Extension\\shell\\open\\command", nullptr));
    EXPECT_STREQ("Copy pictures to Vellumar",
                 ReadRegString(HKEY_LOCAL_MACHINE,
                               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\Handlers\\"
                               "VellumarImportPicturesOnArrival",
                               "Action"));
    EXPECT_STREQ(m_data.c_str(), GetDataBasePath()) << "a set data folder is kept";
    EXPECT_STREQ("1", ReadRegString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure"));
    char saver[MAX_PATH] = {0};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", saver, sizeof(saver), systemIni.c_str());
    CString expectedSaver(m_program.c_str());
    expectedSaver.MakeLower();
    expectedSaver.Replace("vellumar.exe", "VLSaver.scr");
    EXPECT_STREQ(expectedSaver, saver) << "the saver beside the program, not in the current folder";
    HKEY own = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kOwnKey, 0, KEY_READ, &own));
    DWORD version = 0;
    DWORD size = sizeof(version);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(own, "VersionMS", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(&version), &size));
    EXPECT_EQ(0x00010000u, version);
    RegCloseKey(own);

    CProgram unreg;
    ASSERT_TRUE(unreg.Start(m_program, "/unregister"));
    EXPECT_NE(-1, unreg.WaitForExit(20000));
    EXPECT_STREQ("", ReadRegString(HKEY_CLASSES_ROOT, ".vlw", nullptr));
    HKEY gone = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kOwnKey, 0, KEY_READ, &gone));
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, "vellumar.autoplay", 0, KEY_READ, &gone));
}
