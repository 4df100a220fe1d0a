// Vellumar.exe itself, started as the user starts it: single instance with
// hand-off between two processes, the hidden tray start and its quit, and
// system registration. Each test runs a copy of the program in a folder of
// its own, with the library in a temporary data folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <vector>
#include <string>

#include "library/AlbumDB.h"
#include "bench/fill/LibraryFill.h"
#include "base/Language.h"
#include "base/RegistryHelpers.h"
#include "crypt/Sha256.h"
#include "sqlite/SQLiteDatabase.h"
#include "image/PixImage.h"
#include "import/ImportPhotoTopFormView.h"
#include "resources/resource.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestWindows.h"
#include "ReceivedPictureTestUtil.h"

namespace {

const char kOwnKey[] = "Software\\Vellumar";
// How long a start may take before the test gives up on it: a start takes a
// few seconds, but several times as long on a small machine running other
// tests beside this one. The cold start's time is printed, not bounded.
const int kStartWaitMs = 60000;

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
        m_started = std::chrono::steady_clock::now();
        return StartTestProcess(program.c_str(), commandLine, &m_process);
    }

    // The main frame (titled "Vellumar"), visible or not; null on time-out.
    HWND WaitForFrame(bool visible, int timeoutMs)
    {
        FoundWindow found = {m_process.dwProcessId, nullptr, visible};
        PollUntil([&] {
            EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&found));
            return found.window != nullptr;
        }, timeoutMs);
        return found.window;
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
    HANDLE Process() const { return m_process.hProcess; }

private:
    PROCESS_INFORMATION m_process = {};
    std::chrono::steady_clock::time_point m_started;
};

// Copies the folder of pictures and its sub-folders (what is missing is
// left out: the program then draws without those pictures).
void CopyImagesFolder(const std::string& from, const std::string& to)
{
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyImagesFolder(from + "\\" + name, to + "\\" + name);
        else
            CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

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
bool ConfirmQuit(DWORD pid, int timeoutMs)
{
    return PollUntil([pid] {
        HWND dialog = nullptr;
        while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(dialog, &owner);
            if (owner == pid && GetDlgItem(dialog, IDC_CONFIRM_NOMORE)) {
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                return true;
            }
        }
        return false;
    }, timeoutMs);
}

// Waits until the program has gone through its whole start-up: the hot
// keys come last, after the window appears (the wallpaper key's global atom
// is made just before the last one), and once the frame's thread answers a
// message it has left the start-up for its message loop. False when either
// takes longer than the time-out.
bool WaitForStartUpEnd(HWND frame, int timeoutMs)
{
    if (!PollUntil([] { return GlobalFindAtomA("VellumarHotKeyWP") != 0; }, timeoutMs))
        return false;
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(timeoutMs), &result) != 0;
}

// The text of the program's first message box, answered with OK; empty when
// none came before the time-out.
std::string AnswerMessageBox(DWORD pid, int timeoutMs)
{
    std::string answered;
    PollUntil([pid, &answered] {
        HWND dialog = nullptr;
        while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(dialog, &owner);
            char text[1024] = {0};
            // The system message box keeps its text in the static 0xFFFF.
            if (owner == pid && GetDlgItemTextA(dialog, 0xFFFF, text, sizeof(text)) > 0) {
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                answered = text;
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return answered;
}

std::string ReadWholeFile(const std::string& path)
{
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// The SHA-256 of a whole file in hex; of no bytes when it cannot be read.
std::string FileDigest(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    uint8_t digest[CSha256::DigestSize];
    CSha256::Digest(bytes.data(), static_cast<int32_t>(bytes.size()), digest);
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return hex;
}

// Makes a new library in the test's data folder, as the program would.
void CreateLibrary()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CAlbumDB library;
    }
    CoUninitialize();
}

// A picture as the web service sends it: a JPEG in a container whose
// header describes it.
void WriteReceivedPicture(const std::string& path, int serviceId)
{
    const std::string header = "<Image Type=\"A\" UID=\"" + std::to_string(serviceId) +
                               "\" Name=\"Gift\" AUID=\"3\" AName=\"Received\" CUID=\"4\" CName=\"Gifts\"/>";
    EXPECT_TRUE(WriteReceivedContainer(path, header, 48, 32));
}

// Waits until the running program has filed the picture and emptied the
// queue of received pictures; false on time-out.
bool WaitUntilFiled(const std::string& database, int serviceId, DWORD timeoutMs)
{
    const DWORD until = GetTickCount() + timeoutMs;
    do {
        try {
            CSQLiteDatabase db;
            db.Open(database.c_str());
            CSQLiteCursor queued = db.ExecuteQuery("Select Count(*) from DownloadImages");
            CSQLiteCursor filed =
                db.ExecuteQuery(("Select Count(*) from Photo where VLUID=" + std::to_string(serviceId)).c_str());
            if (queued.GetIntColumn(0) == 0 && filed.GetIntColumn(0) == 1)
                return true;
        } catch (const CSQLiteException&) {
            // The program is writing; ask again.
        }
        Sleep(50);
    } while (GetTickCount() < until);
    return false;
}

// Memory in the program's process: the list controls' messages that take a
// pointer need one there.
class CRemoteBlock {
public:
    CRemoteBlock(HANDLE process, size_t size)
        : m_process(process), m_at(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
    {
    }
    ~CRemoteBlock()
    {
        if (m_at)
            VirtualFreeEx(m_process, m_at, 0, MEM_RELEASE);
    }
    char* At(size_t offset = 0) const { return static_cast<char*>(m_at) + offset; }
    bool Write(const void* bytes, size_t size, size_t offset = 0) const
    {
        return m_at && WriteProcessMemory(m_process, At(offset), bytes, size, nullptr);
    }
    bool Read(void* bytes, size_t size, size_t offset = 0) const
    {
        return m_at && ReadProcessMemory(m_process, At(offset), bytes, size, nullptr);
    }

private:
    HANDLE m_process;
    void* m_at;
};

// No window manager runs on the test display. For the time of a test Wine
// sizes the program's windows itself, as it does for `make run`: the main
// window then has its full size before anything in it is painted. Outside
// Wine the setting means nothing.
class CWineSizesTheWindows {
public:
    CWineSizesTheWindows()
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
            RegCloseKey(key);
        }
    }
    ~CWineSizesTheWindows() { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }

private:
    static constexpr const char* kKey = "Software\\Wine\\AppDefaults\\Vellumar.exe\\X11 Driver";
};

// The shown list controls of a window, in Z order.
std::vector<HWND> ShownLists(HWND frame)
{
    std::vector<HWND> lists;
    EnumChildWindows(
        frame,
        [](HWND window, LPARAM param) -> BOOL {
            char name[32] = {0};
            GetClassNameA(window, name, sizeof(name));
            if (lstrcmpiA(name, "SysListView32") == 0 && IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&lists));
    return lists;
}

}  // namespace

TEST_F(ProgramStartTest, SecondStartHandsOverAndLeaves)
{
    CProgram first;
    ASSERT_TRUE(first.Start(m_program, ""));
    HWND frame = first.WaitForFrame(true, kStartWaitMs);
    ASSERT_NE(nullptr, frame) << "no visible main window";
    const double coldStart = first.SecondsSinceStart();
    RecordProperty("ColdStartSeconds", std::to_string(coldStart));
    std::printf("cold start to the visible main window: %.2f s\n", coldStart);
    EXPECT_TRUE(IsZoomed(frame));
    EXPECT_TRUE(GetFileAttributesA(DatabasePath().c_str()) != INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(WaitForStartUpEnd(frame, 5000));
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

    // A received picture: queued in the library, and the running instance
    // files it into its album.
    const std::string picture = m_folder.Path() + "\\Gift.VLW";
    WriteReceivedPicture(picture, 9001);
    {
        CProgram second;
        ASSERT_TRUE(second.Start(m_program, "\"" + picture + "\""));
        EXPECT_EQ(0, second.WaitForExit(10000));
    }
    EXPECT_TRUE(WaitUntilFiled(DatabasePath(), 9001, 10000));

    // Quitting from the tray asks first (NoExitConfirm is 0 in a new
    // library), then releases the hot keys and ends.
    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(first.Pid(), 10000));
    EXPECT_EQ(0, first.WaitForExit(10000));
    EXPECT_TRUE(HotKeyIsFree('F'));
    EXPECT_TRUE(HotKeyIsFree('W'));
    EXPECT_EQ(0, GlobalFindAtomA("VellumarHotKeyWP")) << "the atoms go with the hot keys";
}

// The first tab as the user meets it on a first start: its album list in
// the system's language and its thumbnail grid laid out in rows across the
// pane, read back from the running program's controls.
TEST_F(ProgramStartTest, FirstTabShowsItsAlbumInTheSystemsLanguageWithThumbnailsInRows)
{
    const int kPhotos = 40;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CAlbumDB library;
        std::string error;
        ASSERT_TRUE(FillLibrary(library, "W", 1, 1, kPhotos, &error)) << error;
    }
    CoUninitialize();

    // The program's pictures beside it, so the screen shows the tab strip of
    // the system's language.
    CopyImagesFolder(BuiltProgram().substr(0, BuiltProgram().find_last_of('\\')) + "\\images",
                     m_folder.Path() + "\\Program Files\\images");

    CWineSizesTheWindows sizing;
    CProgram program;
    ASSERT_TRUE(program.Start(m_program, ""));
    HWND frame = program.WaitForFrame(true, kStartWaitMs);
    ASSERT_NE(nullptr, frame);
    // The album list holds the one album, the grid its photos once the
    // loader has selected the first.
    HWND albums = nullptr, grid = nullptr;
    const DWORD until = GetTickCount() + 20000;
    while (GetTickCount() < until) {
        for (HWND list : ShownLists(frame)) {
            const LRESULT count = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
            if (count == 1)
                albums = list;
            else if (count == kPhotos && SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0)
                grid = list;
        }
        if (albums && grid)
            break;
        Sleep(50);
    }
    ASSERT_NE(nullptr, albums);
    ASSERT_NE(nullptr, grid) << "no grid with the album's photos";

    // The run under the Chinese locale (chinese_start_test.sh) says which
    // code page it must meet: a locale the system lacks runs as Western.
    if (const char* expected = std::getenv("VL_EXPECT_ANSI_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
    }
    // A run that takes the screen (chinese_start_test.sh, on its own
    // display) names a file: the test writes it once the program has painted
    // its rows and waits until the script has taken the screen and removed it.
    if (const char* ready = std::getenv("VL_SCREEN_READY_FILE")) {
        Sleep(1500);
        if (FILE* file = std::fopen(ready, "w"))
            std::fclose(file);
        for (const DWORD until = GetTickCount() + 15000;
             GetFileAttributesA(ready) != INVALID_FILE_ATTRIBUTES && GetTickCount() < until;)
            Sleep(100);
    }

    // The album list's columns in the language the system reads, which the
    // settings keep for the next start.
    const std::string setting = ReadTextFile(m_folder.Path() + "\\Program Files\\setting.ini");
    EXPECT_NE(std::string::npos, setting.find(std::string("Language=") + BuiltInLanguageFor(GetACP()))) << setting;
    char expected[256] = {0};
    GetPrivateProfileStringA(
        "String", "SORT_LISTVIEW_COL1", "", expected, sizeof(expected),
        (m_folder.Path() + (GetACP() == 936 ? "\\Program Files\\Language\\Multi_ch.ini"
                                              : "\\Program Files\\Language\\Multi_eng.ini"))
            .c_str());
    ASSERT_NE('\0', expected[0]);
    std::vector<std::string> headers;
    {
        CRemoteBlock block(program.Process(), sizeof(LVCOLUMNA) + 256);
        for (int column = 0; column < 8; ++column) {
            LVCOLUMNA info = {};
            info.mask = LVCF_TEXT;
            info.pszText = block.At(sizeof(LVCOLUMNA));
            info.cchTextMax = 256;
            ASSERT_TRUE(block.Write(&info, sizeof(info)));
            if (!SendMessageA(albums, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(block.At())))
                break;
            char text[256] = {0};
            ASSERT_TRUE(block.Read(text, sizeof(text) - 1, sizeof(LVCOLUMNA)));
            headers.push_back(text);
        }
    }
    EXPECT_NE(std::find(headers.begin(), headers.end(), std::string(expected)), headers.end())
        << "no column \"" << expected << "\"";

    // The grid: rows 108 pixels apart from x = 8, a new row once the next
    // picture would reach the pane's right edge, as many in a row as fit.
    RECT client = {};
    GetClientRect(grid, &client);
    ASSERT_GE(client.right, 8 + 108 + 100 + 1) << "the pane is too narrow for two thumbnails in a row";
    std::vector<POINT> at(kPhotos);
    {
        CRemoteBlock block(program.Process(), sizeof(POINT));
        for (int i = 0; i < kPhotos; ++i) {
            ASSERT_TRUE(SendMessageA(grid, LVM_GETITEMPOSITION, static_cast<WPARAM>(i),
                                     reinterpret_cast<LPARAM>(block.At())));
            ASSERT_TRUE(block.Read(&at[static_cast<size_t>(i)], sizeof(POINT)));
        }
    }
    int x = 8, row = 0, rowY = at[0].y;
    for (int i = 0; i < kPhotos; ++i) {
        if (i > 0 && x + 100 >= client.right) {
            x = 8;
            ++row;
            EXPECT_GT(at[static_cast<size_t>(i)].y, rowY) << "item " << i << " starts a new row";
            rowY = at[static_cast<size_t>(i)].y;
        }
        EXPECT_EQ(at[static_cast<size_t>(i)].x - at[0].x, x - 8) << "item " << i;
        EXPECT_EQ(at[static_cast<size_t>(i)].y, rowY) << "item " << i;
        x += 108;
    }

    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(program.Pid(), 10000));
    EXPECT_EQ(0, program.WaitForExit(10000));
}

TEST_F(ProgramStartTest, ReceivedPictureOnTheVeryFirstStartIsKept)
{
    // No library yet: the picture waits until the library exists, then the
    // new main window files it.
    const std::string picture = m_folder.Path() + "\\first.vlw";
    WriteReceivedPicture(picture, 9002);
    CProgram program;
    ASSERT_TRUE(program.Start(m_program, "\"" + picture + "\""));
    HWND frame = program.WaitForFrame(true, kStartWaitMs);
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(WaitUntilFiled(DatabasePath(), 9002, 10000));
    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(program.Pid(), 10000));
    EXPECT_EQ(0, program.WaitForExit(10000));
}

// A visible thumbnail list of the program's frame that shows `count` items;
// null until one does.
struct FoundList {
    int count;
    HWND list;
};

BOOL CALLBACK FindThumbnailList(HWND window, LPARAM param)
{
    FoundList* found = reinterpret_cast<FoundList*>(param);
    char name[32] = {0};
    GetClassNameA(window, name, sizeof(name));
    if (lstrcmpiA(name, "SysListView32") == 0 && IsWindowVisible(window) &&
        SendMessageA(window, LVM_GETITEMCOUNT, 0, 0) == found->count) {
        found->list = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForThumbnails(HWND frame, int count, DWORD timeoutMs)
{
    FoundList found = {count, nullptr};
    for (DWORD until = GetTickCount() + timeoutMs; !found.list && GetTickCount() < until; Sleep(50))
        EnumChildWindows(frame, FindThumbnailList, reinterpret_cast<LPARAM>(&found));
    return found.list;
}

struct FoundControl {
    int id;
    HWND control;
};

BOOL CALLBACK FindVisibleControl(HWND window, LPARAM param)
{
    FoundControl* found = reinterpret_cast<FoundControl*>(param);
    if (GetDlgCtrlID(window) == found->id && IsWindowVisible(window)) {
        found->control = window;
        return FALSE;
    }
    return TRUE;
}

// The program's dialog that has a control of that id; null on time-out.
HWND WaitForDialogWith(DWORD pid, int controlId, DWORD timeoutMs)
{
    const DWORD until = GetTickCount() + timeoutMs;
    do {
        HWND dialog = nullptr;
        while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(dialog, &owner);
            if (owner == pid && IsWindowVisible(dialog) && GetDlgItem(dialog, controlId))
                return dialog;
        }
        Sleep(20);
    } while (GetTickCount() < until);
    return nullptr;
}

// Saves what the screen shows of the window as a 24-bit bitmap in
// "screenshots" beside the test's working folder.
void SaveScreenShot(HWND window, const char* name)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER header = {sizeof(header), width, height, 1, 24, BI_RGB};
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    std::vector<BYTE> pixels(stride * static_cast<DWORD>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
              DIB_RGB_COLORS);
    BITMAPFILEHEADER file = {0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof(header)};
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    CreateDirectoryA("screenshots", nullptr);
    if (FILE* out = std::fopen((std::string("screenshots\\") + name).c_str(), "wb")) {
        std::fwrite(&file, sizeof(file), 1, out);
        std::fwrite(&header, sizeof(header), 1, out);
        std::fwrite(pixels.data(), 1, pixels.size(), out);
        std::fclose(out);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST_F(ProgramStartTest, HandedOverFolderIsStagedAndFiledIntoAnAlbumThatThenShowsIt)
{
    // What AutoPlay hands over: a folder with two pictures at its top, a
    // text file and a picture in a sub-folder, which are not taken.
    const std::string card = m_folder.Path() + "\\card";
    CreateDirectoryA(card.c_str(), nullptr);
    CreateDirectoryA((card + "\\DCIM").c_str(), nullptr);
    int shade = 0;
    for (const char* name : {"\\IMG_0001.JPG", "\\beach.jpeg", "\\DCIM\\deep.jpg"}) {
        CPixImage image;
        ASSERT_TRUE(image.Create(160, 120, 24, PIXIMAGE_FORMAT_JPG));
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                image.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(x + shade), static_cast<BYTE>(2 * y), 160, 0});
        shade += 90;
        ASSERT_TRUE(image.Save((card + name).c_str(), PIXIMAGE_FORMAT_JPG));
    }
    WriteTextFile(card + "\\notes.txt", "not a picture");
    char appData[MAX_PATH] = {0};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE));
    const std::string temp = std::string(appData) + "\\Vellumar\\Tem";
    // The library has one photo album the pictures can go into.
    int32_t album = 0;
    int32_t category = 0;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CAlbumDB library;
        bool created = false;
        category = library.GetOrAddCategory(&created, "L", "Trips", 0, true, false);
        album = library.GetOrAddAlbum(&created, "L", "Coast", category, 0, false);
        ASSERT_TRUE(library.CreateAlbumThumbFolder(album, "L"));
    }
    CoUninitialize();

    CProgram program;
    ASSERT_TRUE(program.Start(m_program, "\"" + card + "\""));
    HWND frame = program.WaitForFrame(true, kStartWaitMs);
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, WaitForThumbnails(frame, 2, 20000)) << "the import screen shows the two staged pictures";
    for (const char* name : {"\\IMG_0001.JPG", "\\beach.jpeg", "\\Th\\IMG_0001.JPG", "\\Th\\beach.jpeg"})
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((temp + name).c_str())) << name;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((temp + "\\deep.jpg").c_str()));
    EXPECT_STREQ("", GetUSBDriver()) << "the hand-off is read once";
    SaveScreenShot(frame, "import-staged.bmp");

    // Import: the album picker opens on the library's album.
    FoundControl import = {CImportPhotoTopFormView::kImportId, nullptr};
    EnumChildWindows(frame, FindVisibleControl, reinterpret_cast<LPARAM>(&import));
    ASSERT_NE(nullptr, import.control);
    PostMessageA(GetParent(import.control), WM_COMMAND, MAKEWPARAM(CImportPhotoTopFormView::kImportId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(import.control));
    HWND picker = WaitForDialogWith(program.Pid(), IDC_SELECTALBUM_ALBUM, 10000);
    ASSERT_NE(nullptr, picker);
    HWND categories = GetDlgItem(picker, IDC_SELECTALBUM_CATEGORY);
    HWND albums = GetDlgItem(picker, IDC_SELECTALBUM_ALBUM);
    ASSERT_EQ(1, SendMessageA(categories, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(category, SendMessageA(categories, CB_GETITEMDATA, SendMessageA(categories, CB_GETCURSEL, 0, 0), 0));
    ASSERT_EQ(1, SendMessageA(albums, CB_GETCOUNT, 0, 0));
    SaveScreenShot(picker, "import-album-picker.bmp");
    // Without an album chosen the picker refuses and stays.
    SendMessageA(albums, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDC_SELECTALBUM_IMPORT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(picker, IDC_SELECTALBUM_IMPORT)));
    EXPECT_FALSE(AnswerMessageBox(program.Pid(), 10000).empty()) << "the picker asks for an album";
    ASSERT_TRUE(IsWindow(picker));
    SendMessageA(albums, CB_SETCURSEL, 0, 0);
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDC_SELECTALBUM_ALBUM, CBN_SELCHANGE), reinterpret_cast<LPARAM>(albums));
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDC_SELECTALBUM_IMPORT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(picker, IDC_SELECTALBUM_IMPORT)));
    for (DWORD until = GetTickCount() + 10000; IsWindow(picker) && GetTickCount() < until;)
        Sleep(20);
    ASSERT_FALSE(IsWindow(picker));

    // The photo tab shows the album with the two pictures.
    ASSERT_NE(nullptr, WaitForThumbnails(frame, 2, 20000)) << "the album's grid shows the filed pictures";
    import.control = nullptr;
    EnumChildWindows(frame, FindVisibleControl, reinterpret_cast<LPARAM>(&import));
    EXPECT_EQ(nullptr, import.control) << "the import screen was left";
    SaveScreenShot(frame, "import-filed-album.bmp");
    {
        CSQLiteDatabase database;
        database.Open(DatabasePath().c_str());
        CSQLiteCursor row = database.ExecuteQuery(
            ("Select Photos, (Select count(*) from Photo where PUID=" + std::to_string(album) +
             ") from AlbumG where UID=" + std::to_string(album))
                .c_str());
        ASSERT_FALSE(row.AtEnd());
        EXPECT_EQ(2, row.GetIntColumn(0)) << "the album's count";
        EXPECT_EQ(2, row.GetIntColumn(1)) << "the album's rows";
    }
    for (const char* name : {"\\IMG_0001.JPG", "\\beach.jpeg", "\\Th\\IMG_0001.JPG"})
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((temp + name).c_str())) << "staging emptied: " << name;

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
    HWND frame = program.WaitForFrame(false, kStartWaitMs);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(WaitForStartUpEnd(frame, 20000));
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

TEST_F(ProgramStartTest, LibraryHeldBusyByAnotherProgramIsReportedAndLeftAsItWas)
{
    CreateLibrary();
    CProgram program;
    ASSERT_TRUE(program.Start(m_program, ""));
    HWND frame = program.WaitForFrame(true, kStartWaitMs);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(WaitForStartUpEnd(frame, 5000));

    // Another program takes the library whole; every statement of Vellumar
    // then fails once its busy time-out has passed.
    CSQLiteDatabase other;
    other.Open(DatabasePath().c_str());
    other.ExecuteUpdate("BEGIN EXCLUSIVE");
    const std::string before = ReadWholeFile(DatabasePath());
    ASSERT_FALSE(before.empty());

    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"a tray command while working", WM_COMMAND, ID_TRAY_SCREENSAVER},
        {"closing the window", WM_SYSCOMMAND, SC_CLOSE},
        {"quitting", WM_COMMAND, ID_TRAY_QUIT},
    };
    for (const Case& c : cases) {
        PostMessageA(frame, c.message, c.wParam, 0);
        const std::string text = AnswerMessageBox(program.Pid(), 30000);
        EXPECT_NE(std::string::npos, text.find(DatabasePath())) << c.what << ": " << text;
        EXPECT_NE(std::string::npos, text.find("in use by another program")) << c.what << ": " << text;
        EXPECT_EQ(-1, program.WaitForExit(500)) << c.what << ": the program goes on";
        EXPECT_TRUE(IsWindow(frame)) << c.what;
    }
    EXPECT_EQ(before, ReadWholeFile(DatabasePath())) << "the library file is as it was";

    // Once the other program lets go, the same quit works.
    other.ExecuteUpdate("ROLLBACK");
    other.Close();
    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(program.Pid(), 15000));
    EXPECT_EQ(0, program.WaitForExit(10000));
}

TEST_F(ProgramStartTest, DamagedLibraryAtStartIsReportedAndLeftAsItWas)
{
    // A library of this version, and one of an older version, which an
    // accepted start would give its order indexes: neither is written.
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older library" : "current library");
        DeleteFileA(DatabasePath().c_str());
        CreateLibrary();
        int pageSize = 0;
        int configPage = 0;
        {
            CSQLiteDatabase db;
            db.Open(DatabasePath().c_str());
            if (older)
                db.ExecuteUpdate("drop index Photo_TypePUIDOrderNum; drop index Video_PUIDOrderNum;");
            CSQLiteCursor size = db.ExecuteQuery("PRAGMA page_size");
            pageSize = size.GetIntColumn(0);
            CSQLiteCursor root = db.ExecuteQuery("Select rootpage from sqlite_master where name='Config'");
            ASSERT_FALSE(root.AtEnd());
            configPage = root.GetIntColumn(0);
        }
        ASSERT_GT(pageSize, 0);
        ASSERT_GT(configPage, 1);
        // The Config table's page, read first at every start, is overwritten.
        {
            HANDLE file = CreateFileA(DatabasePath().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, file);
            SetFilePointer(file, (configPage - 1) * pageSize, nullptr, FILE_BEGIN);
            const std::string junk(static_cast<size_t>(pageSize), '\x5A');
            DWORD written = 0;
            WriteFile(file, junk.data(), static_cast<DWORD>(junk.size()), &written, nullptr);
            CloseHandle(file);
        }
        const std::string before = FileDigest(DatabasePath());

        CProgram program;
        ASSERT_TRUE(program.Start(m_program, ""));
        const std::string text = AnswerMessageBox(program.Pid(), 20000);
        EXPECT_NE(std::string::npos, text.find(DatabasePath())) << text;
        EXPECT_NE(std::string::npos, text.find("is damaged and cannot be read. The file has been left as it is")) << text;
        EXPECT_NE(-1, program.WaitForExit(10000)) << "start-up ends after the message";
        EXPECT_EQ(before, FileDigest(DatabasePath())) << "the damaged library is not replaced or changed";
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((DatabasePath() + "-journal").c_str()))
            << "no journal is left beside it";
    }
}

TEST_F(ProgramStartTest, TrayIconHidesAndBringsBackTheWindow)
{
    // Minimising goes to the tray too; closing does by default.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CAlbumDB library;
        library.SetConfigInt("GR_TrayIconMin", 1);
    }
    CoUninitialize();
    CProgram program;
    ASSERT_TRUE(program.Start(m_program, ""));
    HWND frame = program.WaitForFrame(true, kStartWaitMs);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(WaitForStartUpEnd(frame, 5000));

    const UINT trayNotify = WM_USER + 100;
    auto waitVisible = [&](bool visible) {
        return PollUntil([&] { return (IsWindowVisible(frame) != FALSE) == visible; }, 5000);
    };
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case hides[] = {
        {"a tray double-click", trayNotify, 128, WM_LBUTTONDBLCLK},
        {"minimising", WM_SYSCOMMAND, SC_MINIMIZE, 0},
        {"the close box", WM_SYSCOMMAND, SC_CLOSE, 0},
    };
    for (const Case& c : hides) {
        PostMessageA(frame, c.message, c.wParam, c.lParam);
        EXPECT_TRUE(waitVisible(false)) << c.what << " hides the window";
        EXPECT_EQ(-1, program.WaitForExit(0)) << c.what << " keeps the program running";
        // Other mouse messages on the icon change nothing.
        PostMessageA(frame, trayNotify, 128, WM_MOUSEMOVE);
        PostMessageA(frame, trayNotify, 128, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(waitVisible(true)) << "a tray double-click after " << c.what << " brings it back";
    }
    EXPECT_FALSE(HotKeyIsFree('W')) << "the hot keys stay while the window is in the tray";

    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(program.Pid(), 10000));
    EXPECT_EQ(0, program.WaitForExit(10000));
}

// Hidden in the tray, by a double-click on its icon or by a background
// start, the window is brought back by a second start of the program; it
// is then out of the tray, so the next double-click on the icon hides it
// at once (it once "showed" the shown window, and only the one after hid
// it).
TEST_F(ProgramStartTest, TrayIconHidesTheWindowThatASecondStartBroughtBack)
{
    const UINT trayNotify = WM_USER + 100;
    const struct {
        const char* how;
        const char* arguments;
        bool doubleClick;
    } cases[] = {
        {"hidden with a double-click", "", true},
        {"started in the background", "/BACKGROUND", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        CProgram program;
        ASSERT_TRUE(program.Start(m_program, c.arguments));
        HWND frame = program.WaitForFrame(c.doubleClick, kStartWaitMs);
        ASSERT_NE(nullptr, frame);
        ASSERT_TRUE(WaitForStartUpEnd(frame, 20000));
        auto waitVisible = [&](bool visible) {
            return PollUntil([&] { return (IsWindowVisible(frame) != FALSE) == visible; }, 5000);
        };
        if (c.doubleClick)
            PostMessageA(frame, trayNotify, 128, WM_LBUTTONDBLCLK);
        ASSERT_TRUE(waitVisible(false)) << "the window is not in the tray";
        {
            CProgram second;
            ASSERT_TRUE(second.Start(m_program, ""));
            EXPECT_EQ(0, second.WaitForExit(10000));
        }
        ASSERT_TRUE(waitVisible(true)) << "the second start did not bring the window back";
        PostMessageA(frame, trayNotify, 128, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(waitVisible(false)) << "one double-click did not hide the window";
        PostMessageA(frame, trayNotify, 128, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(waitVisible(true)) << "the next double-click did not bring it back";

        PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
        ASSERT_TRUE(ConfirmQuit(program.Pid(), 10000));
        EXPECT_EQ(0, program.WaitForExit(10000));
    }
}

TEST_F(ProgramStartTest, OptionsCommandOpensTheOptionsSheet)
{
    // A user who picked English: the program's own language files written
    // next to it and English chosen, as its language page leaves them.
    {
        HMODULE texts = LoadLibraryExA(m_program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, texts);
        CLanguage language;
        language.SetProgramFolder((m_folder.Path() + "\\Program Files\\").c_str());
        language.ChooseLanguage("English", true, texts);
        language.ChooseLanguage("English", true, texts);
        FreeLibrary(texts);
        ASSERT_STREQ("Confirm", language.GetString("IDD_PropertySheet_OK"));
    }
    CProgram program;
    ASSERT_TRUE(program.Start(m_program, ""));
    HWND frame = program.WaitForFrame(true, kStartWaitMs);
    ASSERT_NE(nullptr, frame);

    // "Set up options" of the tray menu, as the menu sends it.
    PostMessageA(frame, WM_COMMAND, ID_TRAY_OPTIONS, 0);
    HWND sheet = nullptr;
    const DWORD until = GetTickCount() + 15000;
    while (!sheet && GetTickCount() < until) {
        HWND window = nullptr;
        while ((window = FindWindowExA(nullptr, window, "#32770", "Options")) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == program.Pid() && IsWindowVisible(window))
                sheet = window;
        }
        if (!sheet)
            Sleep(25);
    }
    ASSERT_NE(nullptr, sheet) << "no options sheet came up";
    EXPECT_EQ(frame, GetWindow(sheet, GW_OWNER));

    auto text = [](HWND window) {
        char buffer[256] = {0};
        GetWindowTextA(window, buffer, sizeof(buffer));
        return std::string(buffer);
    };
    EXPECT_EQ("Confirm", text(GetDlgItem(sheet, IDOK)));
    EXPECT_EQ("Cancel", text(GetDlgItem(sheet, IDCANCEL)));
    EXPECT_EQ("Apply", text(GetDlgItem(sheet, 0x3021)));  // the sheet's Apply button
    HWND help = GetDlgItem(sheet, IDHELP);
    EXPECT_TRUE(!help || !IsWindowVisible(help));
    HWND tabs = FindWindowExA(sheet, nullptr, "SysTabControl32", nullptr);
    ASSERT_NE(nullptr, tabs);
    EXPECT_EQ(5, SendMessageA(tabs, 0x1304, 0, 0));  // TCM_GETITEMCOUNT
    // The first page is the normal page, in the program's language.
    HWND page = FindWindowExA(sheet, nullptr, "#32770", nullptr);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("Show the icon in the notification area", text(GetDlgItem(page, IDC_OPT_TRAYICON)));
    SaveWindowShot(sheet, "options_sheet.bmp");

    PostMessageA(GetDlgItem(sheet, IDCANCEL), BM_CLICK, 0, 0);
    for (int i = 0; i < 400 && IsWindow(sheet); ++i)
        Sleep(25);
    EXPECT_FALSE(IsWindow(sheet)) << "Cancel closes the sheet";

    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(program.Pid(), 10000));
    EXPECT_EQ(0, program.WaitForExit(10000));
}

TEST_F(ProgramStartTest, AlbumListCommandsEditAnAlbumAndMoveItsPhotosInTheRunningProgram)
{
    const int kPhotos = 3;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CAlbumDB library;
        std::string error;
        ASSERT_TRUE(FillLibrary(library, "W", 1, 2, kPhotos, &error)) << error;
    }
    CoUninitialize();
    auto query = [&](const std::string& sql) {
        CSQLiteDatabase database;
        database.Open(DatabasePath().c_str());
        CSQLiteCursor row = database.ExecuteQuery(sql.c_str());
        return row.AtEnd() ? std::string() : std::string(row.GetTextColumn(0));
    };

    CProgram program;
    ASSERT_TRUE(program.Start(m_program, ""));
    HWND frame = program.WaitForFrame(true, kStartWaitMs);
    ASSERT_NE(nullptr, frame);
    HWND albums = nullptr;
    for (DWORD until = GetTickCount() + 20000; !albums && GetTickCount() < until; Sleep(50))
        for (HWND list : ShownLists(frame))
            if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 2 &&
                SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0)
                albums = list;
    ASSERT_NE(nullptr, albums) << "no album list with a chosen album";
    const std::string chosen = query("Select DUID from Category where Type='W' and DUID>0");
    ASSERT_FALSE(chosen.empty());

    // Edit album attributes: the wallpaper album dialog, on the chosen album.
    PostMessageA(albums, WM_COMMAND, ID_ALBUM_EDIT, 0);
    HWND dialog = WaitForDialogWith(program.Pid(), IDC_ALBUMDLG_NAME, 10000);
    ASSERT_NE(nullptr, dialog) << "the album dialog did not open";
    SaveScreenShot(dialog, "album-dialog-in-program.bmp");
    SetDlgItemTextA(dialog, IDC_ALBUMDLG_NAME, "Renamed in the program");
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ALBUMDLG_SUBMIT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_ALBUMDLG_SUBMIT)));
    for (DWORD until = GetTickCount() + 10000; IsWindow(dialog) && GetTickCount() < until;)
        Sleep(20);
    ASSERT_FALSE(IsWindow(dialog));
    EXPECT_EQ("Renamed in the program", query("Select Name from AlbumW where UID=" + chosen));

    // Move graphics to another album: the move bar over the album's
    // photos; all of them ticked go to the other album.
    albums = nullptr;
    for (DWORD until = GetTickCount() + 20000; !albums && GetTickCount() < until; Sleep(50))
        for (HWND list : ShownLists(frame))
            if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 2)
                albums = list;
    ASSERT_NE(nullptr, albums);
    PostMessageA(albums, WM_COMMAND, ID_ALBUM_MOVEPHOTOS, 0);
    FoundControl selectAll = {IDC_MOVEALBUM_SELECTALL, nullptr};
    for (DWORD until = GetTickCount() + 10000; !selectAll.control && GetTickCount() < until; Sleep(50))
        EnumChildWindows(frame, FindVisibleControl, reinterpret_cast<LPARAM>(&selectAll));
    ASSERT_NE(nullptr, selectAll.control) << "the move bar did not show";
    ASSERT_NE(nullptr, WaitForThumbnails(frame, kPhotos, 20000));
    SaveScreenShot(frame, "move-album-bar-in-program.bmp");
    SendMessageA(selectAll.control, BM_CLICK, 0, 0);
    FoundControl finish = {IDC_MOVEALBUM_FINISH, nullptr};
    EnumChildWindows(frame, FindVisibleControl, reinterpret_cast<LPARAM>(&finish));
    ASSERT_NE(nullptr, finish.control);
    SendMessageA(finish.control, BM_CLICK, 0, 0);
    for (DWORD until = GetTickCount() + 10000; IsWindowVisible(selectAll.control) && GetTickCount() < until;)
        Sleep(20);
    EXPECT_FALSE(IsWindowVisible(selectAll.control)) << "move mode was left";
    EXPECT_EQ("0", query("Select Photos from AlbumW where UID=" + chosen));
    EXPECT_EQ(std::to_string(2 * kPhotos), query("Select sum(Photos) from AlbumW"));
    EXPECT_EQ("1", query("Select count(distinct PUID) from Photo where Type='W'"));
    EXPECT_EQ("1", query("Select min(OrderNum)=1 and max(OrderNum)=count(*) and count(distinct OrderNum)=count(*) "
                         "from Photo where Type='W'"));

    PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
    ASSERT_TRUE(ConfirmQuit(program.Pid(), 10000));
    EXPECT_EQ(0, program.WaitForExit(10000));
}
