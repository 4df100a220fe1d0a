// The camera and the scanner in the running program's window, with the
// tests' own devices installed in this prefix, as a person uses them: the
// import screen's device menu starts the camera, takes a picture and stops
// it, then scans a page from the scanner source; Import files both into an
// album through the album picker and the local tab opens on it. In the
// video import screen the camera records a clip (Motion-JPEG frames with the
// camera microphone's tone beside them) that files into a video album, with
// an MPEG clip chosen in the file dialog beside it, and the video tab opens
// on it. An import of 200 photos stops from
// the progress window over the import screen, and what was staged files.
// Ending the program while a still and a scan are staged asks first, and
// the data folder does not move away from under them. Every way out while a
// clip is being recorded ends the recording and keeps the clip, asked about;
// while the camera shows, the screen's buttons stop it and go on. A picture
// deleted in the preview neither blocks the import nor is filed, and a full
// path typed into the file dialog is staged.
#include <gtest/gtest.h>

#include <windows.h>
#include <comdef.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/OptionsPages.h"
#include "app/VellumarApp.h"
#include "base/FileHelpers.h"
#include "base/XmlHelpers.h"
#include "browser/ProgressDlg.h"
#include "browser/ListViewEx.h"
#include "browser/ShowImageFormView.h"
#include "framework/MessageBox.h"
#include "import/ImportFileDlg.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoShowImageFormView.h"
#include "import/ImportPhotoTopFormView.h"
#include "import/ImportVideoShowVideoFormView.h"
#include "import/SelectAlbumDlg.h"
#include "image/PixImage.h"
#include "image/codecs/PixImageJPG.h"
#include "image/codecs/AviWriter.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "resources/resource.h"
#include "tests/devices/TestDevices.h"
#include "tests/import/AviFixture.h"
#include "tests/support/AviContents.h"
#include "tests/support/ConditionWatch.h"
#include "tests/support/HostTools.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestPixels.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestWindows.h"
#include "ui/TabView1.h"

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

// Clicks the item of the shown menu whose command or text is the wanted
// one, as a person would; true once the menu has closed after a click (a
// click that came too early for the menu is given again).
struct MenuPick {
    HWND clicked = nullptr;
    DWORD at = 0;
};

bool PickMenuItem(MenuPick& pick, UINT command, const CString& text)
{
    HWND window = ShownMenuOfThisThread();
    if (!window)
        return pick.clicked != nullptr;
    if (pick.clicked == window && ::GetTickCount() - pick.at < 500)
        return false;
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0));
    if (!menu)
        return false;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        MENUITEMINFOA item = {};
        char itemText[256] = {0};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        item.dwTypeData = itemText;
        item.cch = sizeof(itemText);
        if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item) || (item.fType & MFT_SEPARATOR))
            continue;
        if ((command && item.wID == command) || (!text.IsEmpty() && text == itemText)) {
            RECT rect = {};
            if (!::GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &rect))
                return false;
            MoveMouseTo(CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
            MouseButton(true);
            MouseButton(false);
            pick.clicked = window;
            pick.at = ::GetTickCount();
            return false;
        }
    }
    // Not in the menu: the menu closes and the caller fails.
    ::EndMenu();
    return false;
}

// The album picker of this thread, shown.
HWND ShownPicker()
{
    HWND picker = nullptr;
    while ((picker = ::FindWindowExA(nullptr, picker, "#32770", nullptr)) != nullptr)
        if (::GetWindowThreadProcessId(picker, nullptr) == ::GetCurrentThreadId() &&
            ::GetDlgItem(picker, CSelectAlbumDlg::kAlbumComboId) && ::IsWindowVisible(picker))
            return picker;
    return nullptr;
}

// Chooses the album in the shown picker and presses its Import button.
bool ChooseAlbumAndImport(int32_t album)
{
    HWND picker = ShownPicker();
    if (!picker)
        return false;
    HWND combo = ::GetDlgItem(picker, CSelectAlbumDlg::kAlbumComboId);
    const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (static_cast<int32_t>(::SendMessageA(combo, CB_GETITEMDATA, i, 0)) == album) {
            ::SendMessageA(combo, CB_SETCURSEL, i, 0);
            ::SendMessageA(picker, WM_COMMAND, MAKEWPARAM(CSelectAlbumDlg::kAlbumComboId, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo));
            ::PostMessageA(::GetDlgItem(picker, CSelectAlbumDlg::kImportId), BM_CLICK, 0, 0);
            return true;
        }
    return false;
}

const char kScanner[] = "Vellumar Test Scanner";

// The shown window of this thread with a visible Stop button: the import's
// progress window.
HWND ShownProgressWindow()
{
    struct Search {
        HWND found = nullptr;
    } search;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            HWND stop = ::GetDlgItem(window, CProgressDlg::IDC_STOP);
            if (::IsWindowVisible(window) && stop && ::IsWindowVisible(stop)) {
                reinterpret_cast<Search*>(param)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int CountFiles(const CString& pattern)
{
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++count;
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return count;
}

// How many pixels of the window, as the screen shows it now (nothing is
// redrawn first), match.
int CountShownPixels(HWND window, const std::function<bool(COLORREF)>& match)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = rect.Width();
    info.bmiHeader.biHeight = -rect.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int count = 0;
    if (bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, rect.Width(), rect.Height(), screen, rect.left, rect.top, SRCCOPY);
        ::GdiFlush();
        const auto* pixel = static_cast<const DWORD*>(bits);
        for (int i = 0; i < rect.Width() * rect.Height(); ++i)
            count += match(RGB((pixel[i] >> 16) & 0xFF, (pixel[i] >> 8) & 0xFF, pixel[i] & 0xFF)) ? 1 : 0;
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return count;
}

class ImportDevicesProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_footage = m_folder.Path() + "\\footage.avi";
        ASSERT_TRUE(WriteQuadrantAvi(m_footage.c_str(), 160, 120, 10));
        ASSERT_TRUE(testdevices::InstallTestCamera(m_footage));
        // The source manager keeps the sources it listed first for the
        // life of the process: the scanner is there from the start.
        m_page = m_folder.Path() + "\\page.bmp";
        ASSERT_TRUE(WriteBitmapFile(m_page, 240, 180, RGB(240, 128, 0)));
        ASSERT_TRUE(testdevices::InstallTestScanner(m_page));
        CImportManager::InstallFactory();
        m_library.reset(new CTestLibrary("vl-devices-"));
        ASSERT_TRUE(m_main.Create(m_folder.Path()));
        m_frame = m_main.Frame();
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
    }

    void TearDown() override
    {
        m_main.Destroy();
        m_frame = nullptr;
        m_library.reset();
        testdevices::RemoveTestCamera();
        testdevices::RemoveTestScanner();
    }

    CImportPhotoTopFormView* Strip()
    {
        CTabView1* pane = m_frame->GetCurrentTabPane();
        return pane ? DYNAMIC_DOWNCAST(CImportPhotoTopFormView, pane->GetImportStrip()) : nullptr;
    }

    // Opens the strip's device menu with its button and picks the item.
    bool ChooseFromDeviceMenu(CImportPhotoTopFormView* strip, UINT command, const CString& text = CString())
    {
        HWND button = ::GetDlgItem(strip->GetSafeHwnd(), CImportPhotoTopFormView::kSelectDeviceId);
        if (!button || !::IsWindowVisible(button))
            return false;
        MenuPick pick;
        return WithModalStep([button]() { ::SendMessageA(button, BM_CLICK, 0, 0); },
                             [&pick, command, text]() { return PickMenuItem(pick, command, text); });
    }

    // Presses Import and files what is staged into the album.
    bool ImportInto(CImportPhotoTopFormView* strip, int32_t album)
    {
        HWND button = ::GetDlgItem(strip->GetSafeHwnd(), CImportPhotoTopFormView::kImportId);
        return WithModalStep([button]() { ::SendMessageA(button, BM_CLICK, 0, 0); },
                             [album]() { return ChooseAlbumAndImport(album); });
    }

    int Count(const CString& sql) { return g_pAlbumDB->QueryInt(sql); }

    // Opens "Files" from the device menu and runs the steps on the shown
    // file dialog, one a tick, each until it has done its part.
    bool ChooseFiles(CImportPhotoTopFormView* strip, std::vector<std::function<bool(HWND dialog)>> steps)
    {
        HWND device = ::GetDlgItem(strip->GetSafeHwnd(), CImportPhotoTopFormView::kSelectDeviceId);
        MenuPick pick;
        size_t next = 0;
        return WithModalStep([device]() { ::SendMessageA(device, BM_CLICK, 0, 0); },
                             [&]() {
                                 if (!PickMenuItem(pick, CImportPhotoTopFormView::kFilesId, CString()))
                                     return false;
                                 CImportFileDlg* files = CImportFileDlg::GetRunning();
                                 HWND window = files ? files->GetFileDialog() : nullptr;
                                 if (!window || !::IsWindowVisible(window))
                                     return false;
                                 if (next < steps.size() && steps[next](window))
                                     ++next;
                                 return next == steps.size();
                             });
    }

    // The thumbnail list of the import screen shown, once it shows `count`
    // items and its loader has ended; null when it does not.
    CListCtrl* StagedList(int count)
    {
        auto* thumbnails = DYNAMIC_DOWNCAST(CListViewEx, m_frame->GetCurrentTabPane()->GetListView());
        if (!thumbnails ||
            !Pump([&] { return !thumbnails->IsLoaderRunning() && thumbnails->GetListCtrl().GetItemCount() == count; }))
            return nullptr;
        return &thumbnails->GetListCtrl();
    }

    // One of the screen's two buttons that leave it, as they stand from
    // the left: ✓ (0) or ✗ (1).
    HWND LeaveButton(CImportPhotoTopFormView* strip, int which)
    {
        std::vector<HWND> buttons;
        for (HWND child = ::GetWindow(strip->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgCtrlID(child) == CImportPhotoTopFormView::kFinishId)
                buttons.push_back(child);
        std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
            RECT ra, rb;
            ::GetWindowRect(a, &ra);
            ::GetWindowRect(b, &rb);
            return ra.left < rb.left;
        });
        return which < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(which)] : nullptr;
    }

    // A card folder of `count` photos of a camera's size (each takes a
    // moment to stage, as a card's do) and the import list that names them.
    XmlElementPtr CardOfPhotos(int count)
    {
        const CString card = JoinPath(CString(m_folder.Path().c_str()), "card");
        ::CreateDirectoryA(card, nullptr);
        const CString firstPhoto = JoinPath(card, "photo000.jpg");
        EXPECT_TRUE(PhotoLike(1600, 1200).Save(firstPhoto, PIXIMAGE_FORMAT_JPG));
        XmlElementPtr list;
        EXPECT_EQ(S_OK, g_pAlbumDB->GetXmlDocument()->createElement(_bstr_t("ImportRoot"), list.GetAddressOf()));
        for (int i = 0; i < count && list; ++i) {
            CString name;
            name.Format("photo%03d.jpg", i);
            const CString path = JoinPath(card, name);
            if (i > 0) {
                EXPECT_TRUE(::CreateHardLinkA(path, firstPhoto, nullptr) || ::CopyFileA(firstPhoto, path, TRUE));
            }
            IXMLDOMNode* node = AppendXMLChild(g_pAlbumDB->GetXmlDocument(), list.Get(), "Import");
            XmlElementPtr child;
            node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
            node->Release();
            SetXMLAttribute(child.Get(), "Action", "Image");
            SetXMLAttribute(child.Get(), "Name", path);
        }
        return list;
    }

    CTempFolder m_folder;
    std::string m_footage;
    std::string m_page;
    std::unique_ptr<CTestLibrary> m_library;
    CTestMainFrame m_main;
    CMainFrame* m_frame = nullptr;
    std::vector<std::string>& m_messages = m_main.messages;
};

TEST_F(ImportDevicesProgramTest, AStillAndAScanReachAnAlbumThroughTheDeviceMenu)
{
    const int32_t category = m_library->Category("L", "Devices");
    const int32_t album = m_library->Album("L", category, "From devices", 0);
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    ASSERT_NE(nullptr, manager);

    m_frame->ShowImportPhotoView();
    ASSERT_TRUE(m_frame->IsImportMode());
    CImportPhotoTopFormView* strip = Strip();
    ASSERT_NE(nullptr, strip);

    // The camera's picture in the preview pane.
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kCameraId));
    ASSERT_TRUE(strip->IsCapturing()) << (m_messages.empty() ? "" : m_messages.back());
    EXPECT_TRUE(Pump([&] { return strip->GetCamera().FramesSeen() > 3; }, 10000));
    Pump([] { return false; }, 300);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-import-camera.bmp");
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kTakePictureId));
    EXPECT_EQ(1, manager->GetStagedTotal());
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kStopCameraId));
    EXPECT_FALSE(strip->IsCapturing());

    // A page from the scanner source the menu lists by name.
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, 0, kScanner)) << "the scanner is not in the device menu";
    ASSERT_TRUE(Pump([&] { return manager->GetStagedTotal() == 2 && !strip->IsSourceOpen(); }, 15000))
        << manager->GetStagedTotal();
    CTabView1* pane = m_frame->GetCurrentTabPane();
    auto* thumbnails = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView());
    ASSERT_NE(nullptr, thumbnails);
    EXPECT_TRUE(Pump([&] { return !thumbnails->IsLoaderRunning() && thumbnails->GetListCtrl().GetItemCount() == 2; }));
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-import-staged.bmp");

    ASSERT_TRUE(ImportInto(strip, album)) << "the album picker did not show the album";
    EXPECT_FALSE(m_frame->IsImportMode());
    EXPECT_EQ(static_cast<int>(kLocalPhotoRow), m_frame->GetCurrentRow());
    EXPECT_EQ(2, Count(SqlText("select count(*) from Photo where PUID=%d", album)));
    EXPECT_EQ(2, Count(SqlText("select Photos from AlbumG where UID=%d", album)));
    CTabView1* local = m_frame->GetCurrentTabPane();
    auto* grid = local ? DYNAMIC_DOWNCAST(CListViewEx, local->GetListView()) : nullptr;
    ASSERT_NE(nullptr, grid);
    EXPECT_TRUE(Pump([&] { return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() == 2; }));
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-import-filed.bmp");
    ExpectLibraryConsistent(*g_pAlbumDB);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(ImportDevicesProgramTest, QuittingAsksBeforeDiscardingAStillAndAScanThatExistNowhereElse)
{
    const int32_t category = m_library->Category("L", "Devices");
    const int32_t album = m_library->Album("L", category, "Kept at the end", 0);
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    m_frame->ShowImportPhotoView();
    CImportPhotoTopFormView* strip = Strip();
    ASSERT_NE(nullptr, strip);
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kCameraId));
    ASSERT_TRUE(Pump([&] { return strip->GetCamera().FramesSeen() > 2; }, 10000));
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kTakePictureId));
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kStopCameraId));
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, 0, kScanner)) << "the scanner is not in the device menu";
    ASSERT_TRUE(Pump([&] { return manager->GetStagedTotal() == 2 && !strip->IsSourceOpen(); }, 15000));
    const CString staged = JoinPath(manager->GetTempFolder(), "*.jpg");
    ASSERT_EQ(2, CountFiles(staged));

    int answer = IDCANCEL;
    AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        m_messages.push_back(text);
        return answer;
    });
    // The import screen's question (its texts are keys here).
    const std::vector<std::string> asked = {"IDS_IMPORT_ONLY_COPIES"};
    const HWND frame = m_frame->GetSafeHwnd();
    const bool trayIcon = theApp.m_bTrayIcon;

    // Ends the program the road's way, answering the quit question (the one
    // with the check box) with OK when it comes, then trying next in the
    // modal loops that follow; whether the quit question came.
    const auto quit = [frame](UINT message, WPARAM command, std::function<bool()> next) {
        bool confirmed = false;
        WithModalStep([frame, message, command]() { ::SendMessageA(frame, message, command, 0); },
                      [&confirmed, next]() {
                          HWND dialog = nullptr;
                          while ((dialog = ::FindWindowExA(nullptr, dialog, "#32770", nullptr)))
                              if (!confirmed && ::GetDlgItem(dialog, IDC_CONFIRM_NOMORE) &&
                                  ::IsWindowVisible(dialog)) {
                                  confirmed = true;
                                  ::PostMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                                  return false;
                              }
                          return next();
                      });
        return confirmed;
    };

    // Every way of ending the program asks; staying keeps the screen and
    // both pictures.
    struct Road {
        const char* name;
        bool trayIcon;
        int closeIntoTray;
        UINT message;
        WPARAM command;
        bool confirms;  // the quit question comes first
    } const roads[] = {
        {"the tray menu's Quit", true, 1, WM_COMMAND, ID_TRAY_QUIT, true},
        {"the close box without a tray icon", false, 1, WM_SYSCOMMAND, SC_CLOSE, false},
        {"the close box, closing into the tray off", true, 0, WM_SYSCOMMAND, SC_CLOSE, true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        m_messages.clear();
        theApp.m_bTrayIcon = road.trayIcon;
        g_pAlbumDB->SetConfigString("NoExitConfirm", "0");
        g_pAlbumDB->SetConfigInt("GR_TrayIconClose", road.closeIntoTray);
        EXPECT_EQ(road.confirms, quit(road.message, road.command, [] { return false; }));
        ASSERT_TRUE(::IsWindow(frame)) << "the program ended and took the pictures with it";
        EXPECT_EQ(asked, m_messages);
        EXPECT_TRUE(m_frame->IsImportMode());
        EXPECT_EQ(2, manager->GetStagedTotal());
        EXPECT_EQ(2, CountFiles(staged));
    }

    // Moving the data folder closes the library, and its staging area with
    // it: refused while they are here, as while an import runs.
    m_messages.clear();
    const CString data = g_pAlbumDB->GetDataFolder();
    EXPECT_FALSE(MoveDataFolderTo((m_folder.Path() + "\\moved").c_str()));
    EXPECT_EQ(std::vector<std::string>{static_cast<const char*>(theApp.GetLangString("IDS_DATAFOLDER_BUSY"))},
              m_messages);
    EXPECT_EQ(data, g_pAlbumDB->GetDataFolder());
    EXPECT_EQ(2, CountFiles(staged));

    // Filing them on the way out: they reach the album through the picker,
    // and the program ends.
    m_messages.clear();
    answer = IDYES;
    theApp.m_bTrayIcon = true;
    bool filed = false;
    const bool confirmed =
        quit(WM_COMMAND, ID_TRAY_QUIT, [&filed, album]() { return filed = ChooseAlbumAndImport(album); });
    AfxSetMessageBoxHandler(previous);
    theApp.m_bTrayIcon = trayIcon;
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(filed) << "the album picker did not show the album";
    EXPECT_EQ(asked, m_messages);
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(2, Count(SqlText("select count(*) from Photo where PUID=%d", album)));
    EXPECT_EQ(0, CountFiles(staged));
    ExpectLibraryConsistent(*g_pAlbumDB);
}

TEST_F(ImportDevicesProgramTest, AClipRecordedInTheVideoScreenReachesAVideoAlbum)
{
    const int32_t category = m_library->Category("V", "Devices");
    const int32_t album = g_pAlbumDB->ExecSQL(
        SqlText("Insert into AlbumV(Name,Type,PUID) values('Recorded','V',%d)", category), true);
    g_pAlbumDB->CreateAlbumThumbFolder(album, "V");
    CImportManager* manager = g_pAlbumDB->GetImportManager();

    m_frame->ShowImportVideoView();
    CImportPhotoTopFormView* strip = Strip();
    ASSERT_NE(nullptr, strip);
    CTabView1* pane = m_frame->GetCurrentTabPane();
    auto* recorder = DYNAMIC_DOWNCAST(CImportVideoShowVideoFormView, pane->GetPhotoView());
    ASSERT_NE(nullptr, recorder);
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kCameraId));
    ASSERT_TRUE(strip->IsCapturing()) << (m_messages.empty() ? "" : m_messages.back());

    HWND record = ::GetDlgItem(recorder->GetSafeHwnd(), CImportVideoShowVideoFormView::kStartRecordId);
    HWND stop = ::GetDlgItem(recorder->GetSafeHwnd(), CImportVideoShowVideoFormView::kStopRecordId);
    ASSERT_TRUE(record && stop);
    ::SendMessageA(record, BM_CLICK, 0, 0);
    ASSERT_TRUE(recorder->IsRecording()) << (m_messages.empty() ? "" : m_messages.back());
    const DWORD began = ::GetTickCount();
    Pump([] { return false; }, 3000);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-import-recording.bmp");
    // What is being recorded shows in the player: the footage's red quarter.
    const RGBQUAD red = kTopLeft;
    EXPECT_GT(CountShownPixels(recorder->GetPlayer().GetSafeHwnd(),
                               [red](COLORREF c) {
                                   return abs(GetRValue(c) - red.rgbRed) < 30 && GetGValue(c) < 40 && GetBValue(c) < 40;
                               }),
              1000)
        << "the camera's picture is not shown while recording";
    ::SendMessageA(stop, BM_CLICK, 0, 0);
    const double seconds = (::GetTickCount() - began) / 1000.0;
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(1, manager->GetStagedTotal());
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kStopCameraId));

    // Beside it a clip from a file, an MPEG one as cameras and discs wrote
    // them: the device menu's "Files", its name typed and opened, stages it
    // with a thumbnail of its first frame made through the frame grabber.
    const std::string mpeg = m_folder.Path() + "\\holiday.mpg";
    ASSERT_TRUE(WriteMpegClip(m_footage, mpeg));
    HWND device = ::GetDlgItem(strip->GetSafeHwnd(), CImportPhotoTopFormView::kSelectDeviceId);
    MenuPick pick;
    ASSERT_TRUE(WithModalStep([device]() { ::SendMessageA(device, BM_CLICK, 0, 0); },
                              [&pick, &mpeg]() {
                                  if (!PickMenuItem(pick, CImportPhotoTopFormView::kFilesId, CString()))
                                      return false;
                                  CImportFileDlg* files = CImportFileDlg::GetRunning();
                                  HWND window = files ? files->GetFileDialog() : nullptr;
                                  if (!window || !::IsWindowVisible(window))
                                      return false;
                                  HWND name = ::GetDlgItem(window, 1148);  // the name combo box
                                  if (!name)
                                      name = ::GetDlgItem(window, 1152);  // or the plain field
                                  if (!name)
                                      return false;
                                  ::SetWindowTextA(name, mpeg.c_str());
                                  ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                                 reinterpret_cast<LPARAM>(::GetDlgItem(window, IDOK)));
                                  return true;
                              }))
        << "the file dialog did not open";
    EXPECT_TRUE(Pump([&] { return !manager->IsImportRunning() && manager->GetStagedTotal() == 2; }, 30000))
        << manager->GetStagedTotal() << " staged" << (m_messages.empty() ? "" : ": " + m_messages.back());

    ASSERT_TRUE(ImportInto(strip, album)) << "the album picker did not show the album";
    EXPECT_TRUE(Pump([&] { return !m_frame->IsImportMode(); }, 20000));
    EXPECT_EQ(static_cast<int>(kVideoRow), m_frame->GetCurrentRow());
    EXPECT_EQ(2, Count(SqlText("select count(*) from Video where PUID=%d", album)));
    // The filed MPEG clip: the file as it was, under its own extension, its
    // size and name in the row, and the thumbnail of its first frame (the
    // footage's red quarter at the top left).
    const int32_t mpegVideo = Count(SqlText("select UID from Video where PUID=%d and ExName='mpg'", album));
    ASSERT_GT(mpegVideo, 0) << "no MPEG clip was filed";
    EXPECT_STREQ("holiday", g_pAlbumDB->QueryString(SqlText("select Name from Video where UID=%d", mpegVideo)));
    EXPECT_EQ(160, Count(SqlText("select Width from Video where UID=%d", mpegVideo)));
    EXPECT_EQ(120, Count(SqlText("select Height from Video where UID=%d", mpegVideo)));
    const std::vector<unsigned char> source = ReadFileBytes(mpeg);
    EXPECT_EQ(source, ReadFileBytes(static_cast<const char*>(
                          StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", album, mpegVideo, "mpg"))));
    EXPECT_EQ(static_cast<int>(source.size()), Count(SqlText("select FileSize from Video where UID=%d", mpegVideo)));
    CPixImageJPG thumb;
    ASSERT_TRUE(thumb.Load(StoreVideoThumb(g_pAlbumDB->GetDataFolder(), "V", album, mpegVideo, "mpg")));
    EXPECT_EQ(100u, thumb.GetWidth());
    // Inside the picture's top left quarter, clear of the square's margins
    // (rows count from the bottom).
    const RGBQUAD corner = thumb.GetPixelColor(25, static_cast<int32_t>(thumb.GetHeight()) / 2 + 18);
    EXPECT_TRUE(corner.rgbRed > 150 && corner.rgbGreen < 80 && corner.rgbBlue < 80)
        << "thumbnail corner " << int(corner.rgbRed) << "," << int(corner.rgbGreen) << "," << int(corner.rgbBlue);
    // The recorded clip: Motion-JPEG frames at the camera's 14 a second, and
    // the microphone's tone beside them for as long.
    const int32_t video = Count(SqlText("select UID from Video where PUID=%d and ExName<>'mpg'", album));
    CString exName = g_pAlbumDB->QueryString(SqlText("select ExName from Video where UID=%d", video));
    AviContents clip;
    ASSERT_TRUE(ReadAviContents(static_cast<const char*>(StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", album,
                                                                        video, exName.TrimLeft('.'))),
                                &clip));
    EXPECT_EQ(AviFourCC('M', 'J', 'P', 'G'), clip.compression);
    EXPECT_GE(clip.VideoSeconds(), 2.0) << clip.frames.size() << " frames";
    EXPECT_LE(clip.VideoSeconds(), seconds + 0.5) << clip.frames.size() << " frames";
    ASSERT_TRUE(clip.hasSound) << "the clip has no sound";
    EXPECT_NEAR(clip.VideoSeconds(), clip.SoundSeconds(), 1.0 / 14);
    double loud = 0;
    for (size_t k = 0; k + 1 < clip.sound.size(); k += 2)
        loud += std::abs(static_cast<int16_t>(clip.sound[k] | clip.sound[k + 1] << 8)) > 4000 ? 1 : 0;
    EXPECT_GT(loud / (clip.sound.size() / 2), 0.4) << "the microphone's tone is not in the clip";
    CTabView1* videos = m_frame->GetCurrentTabPane();
    auto* grid = videos ? DYNAMIC_DOWNCAST(CListViewEx, videos->GetListView()) : nullptr;
    ASSERT_NE(nullptr, grid);
    EXPECT_TRUE(Pump([&] { return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() == 2; }));
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-import-clip-filed.bmp");
    ExpectLibraryConsistent(*g_pAlbumDB);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(ImportDevicesProgramTest, AnImportOf200PhotosStopsFromItsProgressWindow)
{
    // Photos with a camera photo's grain, staged on two threads, so that the
    // run is still going when Stop is pressed on a machine of many processors.
    XmlElementPtr list = CardOfPhotos(200);
    ASSERT_TRUE(list);
    const int32_t category = m_library->Category("L", "Card");
    const int32_t album = m_library->Album("L", category, "Stopped", 0);

    m_frame->ShowImportPhotoView();
    CImportPhotoTopFormView* strip = Strip();
    ASSERT_NE(nullptr, strip);
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    // The run the drive and file choices start.
    manager->SetStagingThreads(2);
    ASSERT_TRUE(strip->StartRun(list.Get()));
    HWND progress = nullptr;
    ASSERT_TRUE(Pump([&] { return (progress = ShownProgressWindow()) != nullptr; }, 5000))
        << "no progress window with a Stop button";
    const CString staged = JoinPath(manager->GetTempFolder(), "*.jpg");
    ASSERT_TRUE(Pump([&] { return CountFiles(staged) >= 10 || !manager->IsImportRunning(); }, 30000));
    ASSERT_TRUE(manager->IsImportRunning()) << "the run ended before Stop could be pressed";

    // The window shows its texts and Stop while the run goes on.
    HWND status = ::GetDlgItem(progress, CProgressDlg::IDC_STATUS);
    EXPECT_TRUE(Pump([&] { return ::GetWindowTextLengthA(status) > 0; }, 3000)) << "no progress text";
    Pump([] { return false; }, 200);
    EXPECT_GT(CountShownPixels(progress, [](COLORREF c) { return c != RGB(0xF7, 0xF7, 0xF7); }), 200)
        << "the window shows an empty box";
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-import-progress.bmp");
    ASSERT_TRUE(manager->IsImportRunning());

    // The window was busy for a moment (the screenshot, a slow paint): the
    // files staged meanwhile must not hold up the click.
    ::Sleep(300);
    // Stop, clicked with the mouse as a person does.
    HWND stop = ::GetDlgItem(progress, CProgressDlg::IDC_STOP);
    ASSERT_TRUE(::IsWindowVisible(stop));
    CRect button;
    ::GetWindowRect(stop, &button);
    ASSERT_EQ(stop, ::WindowFromPoint(button.CenterPoint())) << "Stop is covered";
    MoveMouseTo(button.CenterPoint());
    CConditionWatch stopped([&]() { return !manager->IsImportRunning(); });
    const DWORD pressed = ::GetTickCount();
    MouseButton(true);
    MouseButton(false);
    ASSERT_TRUE(Pump([&] { return stopped.Seen() != 0; }, 5000));
    EXPECT_LT(stopped.Seen() - pressed, 1000u);
    EXPECT_TRUE(Pump([&] { return !::IsWindowVisible(progress); }, 3000)) << "the window hides when the run ends";
    const int kept = CountFiles(staged);
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 200);
    EXPECT_EQ(kept, manager->GetStagedTotal());
    EXPECT_EQ(kept, CountFiles(JoinPath(manager->GetTempFolder(), "Th\\*.jpg")));

    // What was staged files into the album.
    ASSERT_TRUE(ImportInto(strip, album)) << "the album picker did not show the album";
    EXPECT_FALSE(m_frame->IsImportMode());
    EXPECT_EQ(kept, Count(SqlText("select count(*) from Photo where PUID=%d", album)));
    EXPECT_EQ(kept, Count(SqlText("select Photos from AlbumG where UID=%d", album)));
    ExpectLibraryConsistent(*g_pAlbumDB);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// A camera shown on one import screen is stopped and its device let go when
// the other import screen is entered (in both directions; a clip being
// recorded is closed and kept, and asked about as staged), and when the
// camera is stopped.
TEST_F(ImportDevicesProgramTest, EnteringAnImportScreenLetsGoOfTheCameraTheOtherOneShows)
{
    int answer = IDCANCEL;
    AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        m_messages.push_back(text);
        return answer;
    });
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    ASSERT_NE(nullptr, manager);
    const auto startCamera = [this](CImportPhotoTopFormView* strip) {
        ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kCameraId));
        ASSERT_TRUE(strip->IsCapturing()) << (m_messages.empty() ? "" : m_messages.back());
        ASSERT_TRUE(Pump([&] { return strip->GetCamera().FramesSeen() > 3; }, 10000));
        ASSERT_TRUE(testdevices::CameraFilterAlive());
    };
    const auto expectLetGo = [](CImportPhotoTopFormView* strip) {
        EXPECT_FALSE(strip->IsCapturing());
        EXPECT_FALSE(strip->GetCamera().HasGraph());
        EXPECT_FALSE(testdevices::CameraFilterAlive()) << "the camera's device is still held";
    };

    // Photo screen to video screen.
    m_frame->ShowImportPhotoView();
    CImportPhotoTopFormView* photoStrip = Strip();
    ASSERT_NE(nullptr, photoStrip);
    startCamera(photoStrip);
    m_frame->ShowImportVideoView();
    ASSERT_EQ(static_cast<int>(kVideoImportRow), m_frame->GetCurrentRow());
    expectLetGo(photoStrip);

    // The device opens again there, and records.
    CImportPhotoTopFormView* videoStrip = Strip();
    ASSERT_NE(nullptr, videoStrip);
    ASSERT_NE(photoStrip, videoStrip);
    auto* recorder = DYNAMIC_DOWNCAST(CImportVideoShowVideoFormView, m_frame->GetCurrentTabPane()->GetPhotoView());
    ASSERT_NE(nullptr, recorder);
    startCamera(videoStrip);
    ::SendMessageA(::GetDlgItem(recorder->GetSafeHwnd(), CImportVideoShowVideoFormView::kStartRecordId), BM_CLICK,
                   0, 0);
    ASSERT_TRUE(recorder->IsRecording()) << (m_messages.empty() ? "" : m_messages.back());
    const uint32_t before = videoStrip->GetCamera().FramesSeen();
    ASSERT_TRUE(Pump([&] { return videoStrip->GetCamera().FramesSeen() > before + 10; }, 10000));

    // Video screen to photo screen while recording: the clip is closed and
    // kept first, so the question counts it; staying keeps it, listed.
    m_frame->ShowImportPhotoView();
    EXPECT_EQ(std::vector<std::string>{"IDS_IMPORT_ONLY_COPIES"}, m_messages);
    EXPECT_EQ(static_cast<int>(kVideoImportRow), m_frame->GetCurrentRow());
    expectLetGo(videoStrip);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(1, manager->GetStagedTotal());
    AviContents clip;
    ASSERT_TRUE(ReadAviContents(static_cast<const char*>(JoinPath(manager->GetTempFolder(), recorder->GetClipName())),
                                &clip));
    EXPECT_GT(clip.frames.size(), 5u);
    auto* clips = DYNAMIC_DOWNCAST(CListViewEx, m_frame->GetCurrentTabPane()->GetListView());
    ASSERT_NE(nullptr, clips);
    EXPECT_TRUE(Pump([&] { return !clips->IsLoaderRunning() && clips->GetListCtrl().GetItemCount() == 1; }));

    // Once more with the camera on, the clip discarded: the photo screen.
    startCamera(videoStrip);
    m_messages.clear();
    answer = IDNO;
    m_frame->ShowImportPhotoView();
    EXPECT_EQ(std::vector<std::string>{"IDS_IMPORT_ONLY_COPIES"}, m_messages);
    ASSERT_EQ(static_cast<int>(kPhotoImportRow), m_frame->GetCurrentRow());
    expectLetGo(videoStrip);
    EXPECT_EQ(0, manager->GetStagedTotal());
    Pump([] { return false; }, 300);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "program-import-switched.bmp");

    // Stopping the camera lets go of it too (as the screen needs before it
    // can be left).
    m_messages.clear();
    startCamera(photoStrip);
    ASSERT_TRUE(ChooseFromDeviceMenu(photoStrip, CImportPhotoTopFormView::kStopCameraId));
    expectLetGo(photoStrip);
    ::SendMessageA(::GetDlgItem(photoStrip->GetSafeHwnd(), CImportPhotoTopFormView::kFinishId), BM_CLICK, 0, 0);
    EXPECT_FALSE(m_frame->IsImportMode());
    AfxSetMessageBoxHandler(previous);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// Every way out of the program or of the video import screen while a clip
// is being recorded ends the recording as Stop recording does: the clip is
// kept, listed and counted in the question; staying keeps them all, and
// filing them on the way out files each whole, the one recorded up to the
// Quit too. With the camera stopped, Start recording asks for one.
TEST_F(ImportDevicesProgramTest, EveryWayOutOfARecordingKeepsTheClipAndAsksAboutIt)
{
    const int32_t category = m_library->Category("V", "Devices");
    const int32_t album = g_pAlbumDB->ExecSQL(
        SqlText("Insert into AlbumV(Name,Type,PUID) values('Kept clips','V',%d)", category), true);
    g_pAlbumDB->CreateAlbumThumbFolder(album, "V");
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    int answer = IDCANCEL;
    AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        m_messages.push_back(text);
        return answer;
    });
    const HWND frame = m_frame->GetSafeHwnd();
    const bool trayIcon = theApp.m_bTrayIcon;
    g_pAlbumDB->SetConfigString("NoExitConfirm", "1");
    g_pAlbumDB->SetConfigInt("GR_TrayIconClose", 0);
    const std::vector<std::string> asked = {"IDS_IMPORT_ONLY_COPIES"};

    m_frame->ShowImportVideoView();
    CImportPhotoTopFormView* strip = Strip();
    ASSERT_NE(nullptr, strip);
    auto* recorder = DYNAMIC_DOWNCAST(CImportVideoShowVideoFormView, m_frame->GetCurrentTabPane()->GetPhotoView());
    ASSERT_NE(nullptr, recorder);
    HWND record = ::GetDlgItem(recorder->GetSafeHwnd(), CImportVideoShowVideoFormView::kStartRecordId);
    ASSERT_NE(nullptr, record);

    // The camera is there but stopped: it is to be chosen first.
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kCameraId));
    ASSERT_TRUE(ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kStopCameraId));
    ::SendMessageA(record, BM_CLICK, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"IDS_NOSELECTED_CAMERA"}, m_messages);
    EXPECT_FALSE(recorder->IsRecording());

    // Records a second and more, with the camera started when none shows;
    // the clip's name.
    const auto recordAWhile = [&]() -> CString {
        if (!strip->IsCapturing() && !ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kCameraId))
            return CString();
        ::SendMessageA(record, BM_CLICK, 0, 0);
        const uint32_t before = strip->GetCamera().FramesSeen();
        if (!recorder->IsRecording() || !Pump([&] { return strip->GetCamera().FramesSeen() > before + 20; }, 10000))
            return CString();
        return recorder->GetClipName();
    };
    struct Road {
        const char* name;
        std::function<void()> take;
    } const roads[] = {
        {"the tray menu's Quit",
         [&] {
             theApp.m_bTrayIcon = true;
             ::SendMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
         }},
        {"the close box",
         [&] {
             theApp.m_bTrayIcon = false;
             ::SendMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
         }},
        {"the screen's finish", [&] { ::SendMessageA(LeaveButton(strip, 0), BM_CLICK, 0, 0); }},
        {"the screen's cancel", [&] { ::SendMessageA(LeaveButton(strip, 1), BM_CLICK, 0, 0); }},
    };
    std::vector<CString> clips;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        m_messages.clear();
        const CString name = recordAWhile();
        ASSERT_FALSE(name.IsEmpty()) << "no recording" << (m_messages.empty() ? "" : ": " + m_messages.back());
        clips.push_back(name);
        road.take();
        ASSERT_TRUE(::IsWindow(frame)) << "the program ended and took the clip with it";
        ASSERT_TRUE(m_frame->IsImportMode()) << "the screen was left and took the clip with it";
        EXPECT_EQ(asked, m_messages);
        EXPECT_FALSE(recorder->IsRecording());
        EXPECT_EQ(static_cast<int32_t>(clips.size()), manager->GetStagedTotal());
        EXPECT_EQ(static_cast<int32_t>(clips.size()), manager->CountOnlyCopies());
        EXPECT_NE(nullptr, StagedList(static_cast<int>(clips.size()))) << "the clip is not listed";
        AviContents clip;
        ASSERT_TRUE(ReadAviContents(static_cast<const char*>(JoinPath(manager->GetTempFolder(), name)), &clip));
        EXPECT_GT(clip.frames.size(), 10u);
    }
    std::vector<std::vector<unsigned char>> kept;
    for (const CString& name : clips)
        kept.push_back(ReadFileBytes(static_cast<const char*>(JoinPath(manager->GetTempFolder(), name))));

    // Yes on the way out of the program: the camera, showing again after
    // the recording was ended, stops, and every clip is filed.
    m_messages.clear();
    const CString last = recordAWhile();
    ASSERT_FALSE(last.IsEmpty());
    clips.push_back(last);
    answer = IDYES;
    theApp.m_bTrayIcon = true;
    bool filed = false;
    WithModalStep([frame]() { ::SendMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0); },
                  [&filed, album]() { return filed = ChooseAlbumAndImport(album); });
    AfxSetMessageBoxHandler(previous);
    theApp.m_bTrayIcon = trayIcon;
    EXPECT_TRUE(filed) << "the album picker did not show the album";
    EXPECT_EQ(asked, m_messages);
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(static_cast<int>(clips.size()), Count(SqlText("select count(*) from Video where PUID=%d", album)));
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(static_cast<const char*>(clips[i]));
        const int32_t video = Count(SqlText("select UID from Video where PUID=%d and Name='%q'", album,
                                            static_cast<const char*>(CImportManager::StripExtension(clips[i]))));
        ASSERT_GT(video, 0) << "not filed";
        const std::string file =
            static_cast<const char*>(StoreVideoFile(g_pAlbumDB->GetDataFolder(), "V", album, video, "avi"));
        if (i < kept.size()) {
            EXPECT_TRUE(kept[i] == ReadFileBytes(file)) << "the clip changed on its way into the album";
        }
        AviContents clip;
        ASSERT_TRUE(ReadAviContents(file, &clip));
        EXPECT_GT(clip.frames.size(), 10u);
        ASSERT_TRUE(clip.hasSound);
        EXPECT_NEAR(clip.VideoSeconds(), clip.SoundSeconds(), 1.0 / 14);
    }
    ExpectLibraryConsistent(*g_pAlbumDB);
}

// While the camera shows, the photo import screen's Import, finish and
// cancel stop it first and go on: Import files the picture taken, the
// others leave, after the question when a picture is here and nowhere
// else, whose Yes files it. Yes to that question on the way out of the
// program, with the camera showing, files the picture too.
TEST_F(ImportDevicesProgramTest, WhileTheCameraShowsTheScreensButtonsStopItAndGoOn)
{
    const int32_t category = m_library->Category("L", "Devices");
    const int32_t album = m_library->Album("L", category, "Taken", 0);
    AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        m_messages.push_back(text);
        return IDYES;
    });
    const std::vector<std::string> asked = {"IDS_IMPORT_ONLY_COPIES"};
    // The photo import screen with the camera shown, and a picture taken.
    const auto cameraOn = [this](bool takePicture) -> CImportPhotoTopFormView* {
        m_frame->ShowImportPhotoView();
        CImportPhotoTopFormView* strip = Strip();
        if (!strip || !ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kCameraId) ||
            !Pump([&] { return strip->GetCamera().FramesSeen() > 2; }, 10000) ||
            (takePicture && !ChooseFromDeviceMenu(strip, CImportPhotoTopFormView::kTakePictureId)))
            return nullptr;
        return strip;
    };
    struct Press {
        const char* name;
        int button;  // -1 Import, else the leaving button from the left
        bool picture;
        std::vector<std::string> messages;
        int filed;  // the album's photos after it
    } const presses[] = {
        {"Import, a picture taken", -1, true, {}, 1},
        {"finish, nothing taken", 0, false, {}, 1},
        {"cancel, nothing taken", 1, false, {}, 1},
        {"cancel, a picture taken and Yes to the question", 1, true, asked, 2},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        m_messages.clear();
        CImportPhotoTopFormView* strip = cameraOn(press.picture);
        ASSERT_NE(nullptr, strip) << (m_messages.empty() ? "" : m_messages.back());
        HWND button = press.button < 0 ? ::GetDlgItem(strip->GetSafeHwnd(), CImportPhotoTopFormView::kImportId)
                                       : LeaveButton(strip, press.button);
        ASSERT_NE(nullptr, button);
        bool picked = false;
        WithModalStep([button]() { ::SendMessageA(button, BM_CLICK, 0, 0); },
                      [&picked, album]() { return picked = ChooseAlbumAndImport(album); });
        EXPECT_EQ(press.picture, picked);
        EXPECT_FALSE(m_frame->IsImportMode()) << "the screen stayed";
        EXPECT_FALSE(strip->IsCapturing());
        EXPECT_FALSE(testdevices::CameraFilterAlive()) << "the camera's device is still held";
        EXPECT_EQ(press.messages, m_messages);
        EXPECT_EQ(press.filed, Count(SqlText("select count(*) from Photo where PUID=%d", album)));
    }

    // The program's Quit with the camera showing, a picture taken.
    m_messages.clear();
    ASSERT_NE(nullptr, cameraOn(true));
    const HWND frame = m_frame->GetSafeHwnd();
    const bool trayIcon = theApp.m_bTrayIcon;
    theApp.m_bTrayIcon = true;
    g_pAlbumDB->SetConfigString("NoExitConfirm", "1");
    bool filed = false;
    WithModalStep([frame]() { ::SendMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0); },
                  [&filed, album]() { return filed = ChooseAlbumAndImport(album); });
    AfxSetMessageBoxHandler(previous);
    theApp.m_bTrayIcon = trayIcon;
    EXPECT_TRUE(filed) << "the album picker did not show the album";
    EXPECT_EQ(asked, m_messages);
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(3, Count(SqlText("select count(*) from Photo where PUID=%d", album)));
    ExpectLibraryConsistent(*g_pAlbumDB);
}

// A picture deleted in the preview leaves the staged list: a picture staged
// later under its name (cameras reuse names), here from a full path typed
// into the file dialog's name box and its Import, files with the others,
// each once. With every picture deleted, Import says there is nothing to
// import and opens no album picker.
TEST_F(ImportDevicesProgramTest, APictureDeletedInThePreviewNeitherBlocksTheImportNorIsFiledTwice)
{
    const int32_t category = m_library->Category("L", "Cards");
    const int32_t album = m_library->Album("L", category, "Reused names", 0);
    const std::string first = m_folder.Path() + "\\first";
    const std::string second = m_folder.Path() + "\\second";
    ASSERT_TRUE(::CreateDirectoryA(first.c_str(), nullptr) && ::CreateDirectoryA(second.c_str(), nullptr));
    ASSERT_TRUE(PhotoLike(64, 48, 1).Save((first + "\\a.jpg").c_str(), PIXIMAGE_FORMAT_JPG));
    ASSERT_TRUE(PhotoLike(72, 54, 2).Save((first + "\\b.jpg").c_str(), PIXIMAGE_FORMAT_JPG));
    ASSERT_TRUE(PhotoLike(80, 60, 3).Save((second + "\\a.jpg").c_str(), PIXIMAGE_FORMAT_JPG));
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    const CString staged = manager->GetTempFolder();

    m_frame->ShowImportPhotoView();
    CImportPhotoTopFormView* strip = Strip();
    ASSERT_NE(nullptr, strip);
    CTabView1* pane = m_frame->GetCurrentTabPane();
    auto* preview = DYNAMIC_DOWNCAST(CImportPhotoShowImageFormView, pane->GetPhotoView());
    auto* thumbnails = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView());
    ASSERT_TRUE(preview && thumbnails);

    // Steps on the file dialog: a text typed into its name box, then Enter
    // (its own Open) or its Import button.
    const auto typed = [](const std::string& text, bool import) {
        return [text, import](HWND dialog) {
            HWND name = ::GetDlgItem(dialog, 1148);  // the name combo box
            if (!name)
                name = ::GetDlgItem(dialog, 1152);  // or the plain field
            CImportFileDlg* files = CImportFileDlg::GetRunning();
            if (!name || !files)
                return false;
            ::SetWindowTextA(name, text.c_str());
            if (import)
                ::PostMessageA(::GetDlgItem(files->GetChild(), CImportFileDlg::kInsertId), BM_CLICK, 0, 0);
            else
                ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
            return true;
        };
    };
    const auto stagedAfterRun = [&](const char* name) {
        return Pump([&] { return !manager->IsImportRunning() && IsExistingFile(JoinPath(staged, name)); }, 30000);
    };
    // Selects the staged picture in the list and presses the preview's bin.
    const auto deleteInPreview = [&](const char* name) {
        CListCtrl& list = thumbnails->GetListCtrl();
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (thumbnails->GetItemKey(i) && CString(thumbnails->GetItemKey(i)).CompareNoCase(name) == 0) {
                list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                ::SendMessageA(::GetDlgItem(preview->GetSafeHwnd(), CImportPhotoShowImageFormView::kDeleteId),
                               BM_CLICK, 0, 0);
                return !IsExistingFile(JoinPath(staged, name));
            }
        return false;
    };
    // Presses Import; whether the album picker showed. It files into the
    // album; a picker that stays after a message is closed.
    const auto pressImport = [&]() {
        bool shown = false;
        bool chosen = false;
        HWND button = ::GetDlgItem(strip->GetSafeHwnd(), CImportPhotoTopFormView::kImportId);
        WithModalStep([button]() { ::SendMessageA(button, BM_CLICK, 0, 0); },
                      [&]() {
                          HWND picker = ShownPicker();
                          shown = shown || picker;
                          if (!chosen) {
                              chosen = ChooseAlbumAndImport(album);
                              return false;
                          }
                          if (picker && !m_messages.empty())
                              ::PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
                          return !picker || !m_messages.empty();
                      });
        return shown;
    };

    ASSERT_TRUE(ChooseFiles(strip, {typed(first + "\\", false), typed("\"a.jpg\" \"b.jpg\"", false)}));
    ASSERT_TRUE(stagedAfterRun("a.jpg") && stagedAfterRun("b.jpg"));
    ASSERT_NE(nullptr, StagedList(2));
    ASSERT_TRUE(deleteInPreview("a.jpg"));
    EXPECT_EQ(1, thumbnails->GetListCtrl().GetItemCount());

    // The other card's a.jpg, by its full path.
    ASSERT_TRUE(ChooseFiles(strip, {typed(second + "\\a.jpg", true)}));
    ASSERT_TRUE(stagedAfterRun("a.jpg")) << "the typed picture was not staged"
                                         << (m_messages.empty() ? "" : ": " + m_messages.back());
    ASSERT_NE(nullptr, StagedList(2));
    EXPECT_TRUE(pressImport());
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_FALSE(m_frame->IsImportMode());
    EXPECT_EQ(2, Count(SqlText("select count(*) from Photo where PUID=%d", album)));
    EXPECT_EQ(80, Count(SqlText("select Width from Photo where PUID=%d and Name='a'", album)))
        << "the picture staged last under the name";
    EXPECT_EQ(72, Count(SqlText("select Width from Photo where PUID=%d and Name='b'", album)));

    // Every picture deleted: nothing to import, said; no picker.
    m_frame->ShowImportPhotoView();
    ASSERT_TRUE(ChooseFiles(strip, {typed(first + "\\b.jpg", false)}));
    ASSERT_TRUE(stagedAfterRun("b.jpg"));
    ASSERT_NE(nullptr, StagedList(1));
    const auto stripText = [strip]() {
        char text[128] = {0};
        ::GetDlgItemTextA(strip->GetSafeHwnd(), CImportPhotoTopFormView::kProgressLabelId, text, sizeof(text));
        return std::string(text);
    };
    const auto editing = [preview]() {
        std::vector<bool> enabled;
        for (int id : {CImportPhotoShowImageFormView::kTurnLeftId, CImportPhotoShowImageFormView::kTurnRightId,
                       CImportPhotoShowImageFormView::kDeleteId})
            enabled.push_back(::IsWindowEnabled(::GetDlgItem(preview->GetSafeHwnd(), id)) != FALSE);
        return enabled;
    };
    EXPECT_NE("", stripText()) << "the run's progress";
    // Once the run's end has refilled the list.
    EXPECT_TRUE(Pump([&] { return editing() == std::vector<bool>({true, true, true}); }, 10000));
    ASSERT_TRUE(deleteInPreview("b.jpg"));
    // Nothing staged: the strip claims no run of pictures, and the turns
    // and the bin are greyed.
    EXPECT_EQ("", stripText());
    EXPECT_EQ(std::vector<bool>({false, false, false}), editing());
    EXPECT_FALSE(pressImport()) << "the album picker opened with nothing to import";
    EXPECT_EQ(std::vector<std::string>{"IDS_IMPORT_NOTHING"}, m_messages);
    EXPECT_TRUE(m_frame->IsImportMode());
    EXPECT_EQ(2, Count(SqlText("select count(*) from Photo where PUID=%d", album)));
    ExpectLibraryConsistent(*g_pAlbumDB);
}

// Entering the import screen leaves the album tab without its photo; the
// import's progress window stays at the import screen's top-left corner
// when the frame moves or changes size, and goes into the tray with it.
TEST_F(ImportDevicesProgramTest, TheImportProgressWindowFollowsTheFrameIntoTheTrayAndBack)
{
    m_library->OpenableAlbum("L", 2);
    m_frame->SelectTab(kLocalPhotoRow);
    CTabView1* tab = m_frame->GetCurrentTabPane();
    ASSERT_NE(tab, nullptr);
    auto* grid = DYNAMIC_DOWNCAST(CListViewEx, tab->GetListView());
    auto* view = DYNAMIC_DOWNCAST(CShowImageFormView, tab->GetPhotoView());
    ASSERT_TRUE(grid && view);
    ASSERT_TRUE(Pump([&] { return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() == 2; }, 20000));
    grid->GetListCtrl().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_TRUE(Pump([&] { return view->GetPictureBox().GetImage() != nullptr; }, 10000));
    m_frame->ShowImportPhotoView();
    EXPECT_EQ(view->GetPictureBox().GetImage(), nullptr);
    EXPECT_FALSE(view->GetPictureBox().IsWindowVisible());

    CImportPhotoTopFormView* strip = Strip();
    ASSERT_NE(nullptr, strip);
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    XmlElementPtr list = CardOfPhotos(200);
    ASSERT_TRUE(list);
    manager->SetStagingThreads(1);
    ASSERT_TRUE(strip->StartRun(list.Get()));
    HWND progress = nullptr;
    ASSERT_TRUE(Pump([&] { return (progress = ShownProgressWindow()) != nullptr; }, 5000));
    CWnd* screen = m_frame->GetSplitter().GetRowPane(m_frame->ImportRow());
    auto atCorner = [&] {
        CRect pane, window;
        screen->GetWindowRect(&pane);
        ::GetWindowRect(progress, &window);
        return ::IsWindowVisible(progress) && window.TopLeft() == pane.TopLeft();
    };
    EXPECT_TRUE(atCorner());
    m_frame->SetWindowPos(nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(atCorner()) << "after a move";
    m_frame->SetWindowPos(nullptr, 0, 0, 1000, 720, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(atCorner()) << "after a size";

    // Into the tray and back, while the run goes on.
    ASSERT_TRUE(manager->IsImportRunning()) << "the run ended too soon";
    theApp.m_bTrayIcon = true;
    g_pAlbumDB->SetConfigInt("GR_TrayIconMin", 1);
    m_frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    ASSERT_FALSE(m_frame->IsWindowVisible());
    EXPECT_FALSE(::IsWindowVisible(progress)) << "left on the desktop";
    m_frame->SendMessage(CMainFrame::WM_TRAYNOTIFY, 128, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(m_frame->IsWindowVisible());
    if (manager->IsImportRunning()) {
        EXPECT_TRUE(atCorner()) << "back with the frame";
    }
    manager->RequestStop();
    ASSERT_TRUE(Pump([&] { return !manager->IsImportRunning(); }, 10000));
    EXPECT_TRUE(Pump([&] { return !::IsWindowVisible(progress); }, 3000));
}

}  // namespace
