// The camera in the import screens on real windows, with the tests' own
// camera registered in this prefix: a picture taken from the photo import
// strip is staged as "MyImageFile" (its frame within JPEG tolerance), is
// counted, and files into an album through the album picker; the video
// import screen records clips of about the right length that are listed,
// staged under names of their own even within one second, and filed; a
// camera that goes away mid-recording is said and its clip kept whole.
#include <gtest/gtest.h>

#include <comdef.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "base/XmlHelpers.h"
#include "browser/ListViewEx.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "import/FrameGrabber.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoTopFormView.h"
#include "import/ImportVideoShowVideoFormView.h"
#include "import/SelectAlbumDlg.h"
#include "tests/devices/TestDevices.h"
#include "tests/import/AviFixture.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestWindows.h"

#include <vfw.h>

namespace {

// Steps run on the album picker from inside its modal loop.
std::vector<std::function<bool(HWND)>>* g_steps = nullptr;
// Index of the next step to run. It moves on when a step succeeds, so after the picker closes it
// equals the number of steps done.
size_t g_nextStep = 0;

// Timer callback that drives the picker. While the picker's modal loop holds up the test's own
// code, that loop still dispatches timer messages, and so this gets to run.
void CALLBACK RunPickerStep(HWND, UINT, UINT_PTR, DWORD)
{
    HWND picker = nullptr;
    // "#32770" is the window class of standard dialogs, shared by message boxes and other
    // programs' dialogs. The thread, album combo and visibility checks narrow the search to this
    // test's picker.
    while ((picker = FindWindowExA(nullptr, picker, "#32770", nullptr)) != nullptr)
        if (GetWindowThreadProcessId(picker, nullptr) == GetCurrentThreadId() &&
            GetDlgItem(picker, CSelectAlbumDlg::kAlbumComboId) && IsWindowVisible(picker))
            break;
    // A step that returns false is tried again at the next tick, which covers a picker whose combo
    // is not filled yet.
    if (picker && g_steps && g_nextStep < g_steps->size() && (*g_steps)[g_nextStep](picker))
        ++g_nextStep;
}

// Chooses the album in the picker and presses its Import button.
bool ChooseAlbumAndImport(HWND picker, int32_t album)
{
    HWND combo = GetDlgItem(picker, CSelectAlbumDlg::kAlbumComboId);
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, i, 0)) == album) {
            SendMessageA(combo, CB_SETCURSEL, i, 0);
            // CB_SETCURSEL does not notify the parent, so the selection change a user would cause
            // is sent by hand.
            SendMessageA(picker, WM_COMMAND, MAKEWPARAM(CSelectAlbumDlg::kAlbumComboId, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo));
            // Posted rather than sent, so the step returns and is counted before the picker acts
            // on the button and closes.
            PostMessageA(picker, WM_COMMAND, MAKEWPARAM(CSelectAlbumDlg::kImportId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(picker, CSelectAlbumDlg::kImportId)));
            return true;
        }
    // The album is not in the list; nothing has been pressed and the caller may try again.
    return false;
}

// Length of the clip's video stream in frames, or -1 when it cannot be opened, which keeps an
// unreadable clip apart from one with no frames.
LONG ClipFrames(const CString& path)
{
    AVIFileInit();
    PAVISTREAM stream = nullptr;
    LONG frames = -1;
    if (AVIStreamOpenFromFileA(&stream, path, streamtypeVIDEO, 0, OF_READ, nullptr) == 0) {
        frames = AVIStreamLength(stream);
        AVIStreamRelease(stream);
    }
    AVIFileExit();
    return frames;
}

// Builds the import screen in a real frame window: the camera strip on top, the clip list and the
// player side by side below. All three work on one import manager's staging folder, and the host
// callbacks record what the strip asks of its surroundings, so tests can check the outcome without
// the rest of the application.
class CameraImportTest : public LibraryTest {
protected:
    void SetUp() override
    {
        // Comes first because the steps below use the library folder and database of the base
        // fixture.
        LibraryTest::SetUp();
        // Message boxes are recorded and answered at once with m_answer, so none waits for a user.
        // Tests compare the recorded texts with resource names such as IDS_CAMERA_LOST.
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return m_answer;
        });
        m_footage = m_folder + "\\footage.avi";
        // Ten frames at 10 a second make one second of footage, with quadrants of 80 x 60 pixels.
        ASSERT_TRUE(WriteQuadrantAvi(m_footage.c_str(), 160, 120, 10));
        m_manager.reset(new CImportManager);
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, "camera import", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 560)));
        m_splitter.reset(new CSplitterWnd);
        ASSERT_TRUE(m_splitter->CreateStatic(m_frame, 2, 1));
        ASSERT_TRUE(m_splitter->CreateView(0, 0, RUNTIME_CLASS(CImportPhotoTopFormView), CSize(900, 48), nullptr));
        m_bottom.reset(new CSplitterWnd);
        // The inner splitter takes the id of the outer one's second row, which is how the outer
        // splitter finds it as its pane and lays it out.
        ASSERT_TRUE(m_bottom->CreateStatic(m_splitter.get(), 1, 2, WS_CHILD | WS_VISIBLE,
                                           m_splitter->IdFromRowCol(1, 0)));
        ASSERT_TRUE(m_bottom->CreateView(0, 0, RUNTIME_CLASS(CListViewEx), CSize(400, 450), nullptr));
        ASSERT_TRUE(m_bottom->CreateView(0, 1, RUNTIME_CLASS(CImportVideoShowVideoFormView), CSize(480, 450), nullptr));
        m_frame->RecalcLayout();
        m_frame->ShowWindow(SW_SHOW);
        m_strip = static_cast<CImportPhotoTopFormView*>(m_splitter->GetPane(0, 0));
        m_list = static_cast<CListViewEx*>(m_bottom->GetPane(0, 0));
        m_list->SetThumbnailMode(true);
        m_player = static_cast<CImportVideoShowVideoFormView*>(m_bottom->GetPane(0, 1));
        // The player and the strip share one manager, so clips, stills and scans are counted
        // together.
        m_player->SetImportManager(m_manager.get());
        m_player->SetCameraStrip(m_strip);
        // Gives the player the list control and a way to have it refilled.
        m_player->SetClipList(&m_list->GetListCtrl(), [this]() { Refill(); });
        CImportPhotoTopFormView::Host host;
        host.refreshStaged = [this]() { Refill(); };
        // Records that the screen was left and for which album. The initial -1 means it was not
        // left; 0 means it was left without an album.
        host.leave = [this](int32_t, int32_t album) { m_leftFor = album; };
        host.lastShownAlbum = [this]() { return m_album; };
        // The strip shows the camera picture inside the player's window, asked for when needed
        // instead of being stored here.
        host.cameraWindow = [this]() { return m_player->GetPlayer().GetSafeHwnd(); };
        m_strip->SetHost(host);
        m_strip->SetImportManager(&db(), m_manager.get());
    }

    void TearDown() override
    {
        // The pointer is still null when an assertion ended SetUp early. Otherwise the loader is
        // stopped before the window it fills goes away.
        if (m_list)
            m_list->StopLoader();
        // Windows go first, then the splitters, then the manager, because the views hold plain
        // pointers to the manager.
        m_frame->DestroyWindow();
        m_bottom.reset();
        m_splitter.reset();
        m_manager.reset();
        testdevices::RemoveTestCamera();
        // The handler captures this fixture, so the previous one is put back before the fixture is
        // destroyed.
        AfxSetMessageBoxHandler(m_previousBox);
        LibraryTest::TearDown();
    }

    void Refill()
    {
        ++m_refills;
        // The list is filled from the thumbnail folder, so a staged file shows up through its
        // thumbnail and not through the file itself.
        m_list->FillFromFolder(JoinPath(m_manager->GetTempFolder(), "Th"), 0);
    }

    int ListedAfterLoading()
    {
        // Items are counted once the loader has finished, or after 20 seconds if it has not; the
        // caller's check on the count then shows the trouble.
        PumpUntil([this]() { return !m_list->IsLoaderRunning(); }, 20000);
        return m_list->GetListCtrl().GetItemCount();
    }

    // Runs the Import command with the album picker filing into the album.
    void ImportInto(int32_t album)
    {
        std::vector<std::function<bool(HWND)>> steps = {
            [album](HWND picker) { return ChooseAlbumAndImport(picker, album); }};
        // Points at a local vector, so it is valid just while ImportStaged runs and is cleared
        // before this method returns.
        g_steps = &steps;
        g_nextStep = 0;
        // The timer must be started before ImportStaged, which does not return until the picker is
        // closed. It belongs to no window and ticks every 50 ms.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, RunPickerStep);
        m_strip->ImportStaged();
        KillTimer(nullptr, timer);
        g_steps = nullptr;
        // 0 here means that no picker appeared or that it did not offer the album.
        EXPECT_EQ(1u, g_nextStep) << "the picker was shown and chose the album";
    }

    std::string m_footage;
    std::unique_ptr<CImportManager> m_manager;
    CFrameWnd* m_frame = nullptr;
    std::unique_ptr<CSplitterWnd> m_splitter;
    std::unique_ptr<CSplitterWnd> m_bottom;
    CImportPhotoTopFormView* m_strip = nullptr;
    CListViewEx* m_list = nullptr;
    CImportVideoShowVideoFormView* m_player = nullptr;
    // The album reported to the strip as last shown, and the one tests file into.
    int32_t m_album = 0;
    int32_t m_leftFor = -1;
    int m_refills = 0;
    std::vector<std::string> m_messages;
    int m_answer = IDOK;  // what the message boxes are answered with
    // The handler in force before SetUp, restored by TearDown.
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(CameraImportTest, PictureTakenFromTheCameraIsStagedAndFiledIntoAnAlbum)
{
    ASSERT_TRUE(testdevices::InstallTestCamera(m_footage));
    const int32_t category = AddCategory("L", "Camera");
    m_album = AddAlbum("L", category, "Stills");

    m_strip->ChooseSource(CImportPhotoTopFormView::kCameraId);
    ASSERT_TRUE(m_strip->IsCapturing()) << (m_messages.empty() ? "" : m_messages.back());
    // Waits until frames have arrived, so there is a picture to take.
    PumpUntil([this]() { return m_strip->GetCamera().FramesSeen() > 2; }, 5000);
    // A condition that stays false pumps messages for the full 300 ms, giving the window time to
    // paint before the screenshot.
    PumpUntil([]() { return false; }, 300);
    SaveScreenAsShown(m_frame->GetSafeHwnd(), "import-camera-picture.bmp");
    // Taken twice on purpose: the second still finds the first name in use and must become
    // MyImageFile_1.jpg.
    m_strip->ChooseSource(CImportPhotoTopFormView::kTakePictureId);
    m_strip->ChooseSource(CImportPhotoTopFormView::kTakePictureId);
    const CString temp = m_manager->GetTempFolder();
    for (const char* name : {"MyImageFile.jpg", "MyImageFile_1.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(IsExistingFile(JoinPath(temp, name)));
        EXPECT_TRUE(IsExistingFile(JoinPath(temp, CString("Th\\") + name)));
        CPixImageJPG still;
        ASSERT_TRUE(still.Load(JoinPath(temp, name)));
        EXPECT_EQ(160u, still.GetWidth());
        EXPECT_EQ(120u, still.GetHeight());
        // The camera's frame, as JPEG keeps it: GetPixelColor counts rows
        // from the bottom.
        const struct {
            int x, y;
            // Each probe is the centre of a quadrant, far from the edges where JPEG blurs colours.
            // Counted from the bottom, y = 90 of 120 lies in the upper half, so (40, 90) must be
            // the top left colour.
            RGBQUAD colour;
        } probes[] = {{40, 90, kTopLeft}, {120, 90, kTopRight}, {40, 30, kBottomLeft}, {120, 30, kBottomRight}};
        for (const auto& probe : probes) {
            const RGBQUAD got = still.GetPixelColor(probe.x, probe.y);
            // JPEG is lossy, so each channel may differ by up to 12.
            EXPECT_NEAR(got.rgbRed, probe.colour.rgbRed, 12) << probe.x << "," << probe.y;
            EXPECT_NEAR(got.rgbGreen, probe.colour.rgbGreen, 12) << probe.x << "," << probe.y;
            EXPECT_NEAR(got.rgbBlue, probe.colour.rgbBlue, 12) << probe.x << "," << probe.y;
        }
    }
    EXPECT_EQ(2, m_manager->GetStagedTotal()) << "stills count, so Import files them";
    EXPECT_EQ(2, ListedAfterLoading());
    SaveWindowShot(m_frame->GetSafeHwnd(), "import-camera-stills.bmp");

    // While the camera runs, Import stops it first and goes on to file.
    ImportInto(m_album);
    EXPECT_FALSE(m_strip->IsCapturing());
    EXPECT_FALSE(m_strip->GetCamera().HasGraph());
    EXPECT_EQ(m_album, m_leftFor);
    EXPECT_EQ((std::vector<std::string>{"MyImageFile", "MyImageFile_1"}),
              Column(("select Name from Photo where PUID=" + std::to_string(m_album) + " order by OrderNum").c_str()));
    // The album's stored photo count has to follow the rows added to Photo.
    EXPECT_EQ((std::vector<std::string>{"2"}),
              Column(("select Photos from AlbumG where UID=" + std::to_string(m_album)).c_str()));
    ExpectConsistent();
    // The streamed text is evaluated just when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(CameraImportTest, ClipsRecordedInTheVideoScreenAreListedStagedAndFiled)
{
    ASSERT_TRUE(testdevices::InstallTestCamera(m_footage));
    // Set before the camera is started, so that it runs for recording clips.
    m_strip->SetVideoMode(true);
    m_strip->ChooseSource(CImportPhotoTopFormView::kCameraId);
    ASSERT_TRUE(m_strip->IsCapturing());

    // Two clips, the second within the same second as the first ended.
    std::vector<CString> clips;
    for (DWORD length : {3000u, 300u}) {
        // Frames were already counted during preview, so the wait below looks for a change from
        // this value.
        const uint32_t before = m_strip->GetCamera().FramesSeen();
        m_player->StartRecording();
        ASSERT_TRUE(m_player->IsRecording()) << (m_messages.empty() ? "" : m_messages.back());
        // The clip's time runs from its first frame (a loaded machine takes
        // a while to start the graph's threads).
        PumpUntil([this, before]() { return m_strip->GetCamera().FramesSeen() != before; }, 2000);
        // Records for the given time: nothing ends the wait early.
        PumpUntil([]() { return false; }, length);
        if (clips.empty())
            SaveScreenAsShown(m_frame->GetSafeHwnd(), "import-camera-recording.bmp");
        m_player->StopRecording();
        EXPECT_FALSE(m_player->IsRecording());
        clips.push_back(m_player->GetClipName());
    }
    // Clip names carry the time to the second, so a second clip begun within that second needs a
    // name of its own.
    ASSERT_NE(clips[0], clips[1]);
    const CString temp = m_manager->GetTempFolder();
    const LONG frames = ClipFrames(JoinPath(temp, clips[0]));
    // About 14 frames a second for 3 seconds; fewer where the machine is
    // loaded several times over.
    EXPECT_GE(frames, 25) << "about 14 frames a second for 3 seconds";
    EXPECT_LE(frames, 55);
    // 300 ms allows about four frames at best, so a single one is enough. The check also fails on
    // the -1 of a clip that cannot be opened.
    EXPECT_GT(ClipFrames(JoinPath(temp, clips[1])), 0);
    EXPECT_EQ(2, m_manager->GetStagedTotal());
    EXPECT_EQ(2, ListedAfterLoading());
    // A still is no clip: the video screen stages none (it would be filed
    // as a video).
    m_strip->ChooseSource(CImportPhotoTopFormView::kTakePictureId);
    EXPECT_EQ(2, m_manager->GetStagedTotal());
    // The picture comes back after each clip.
    EXPECT_TRUE(m_strip->IsCapturing());
    EXPECT_TRUE(m_strip->GetCamera().HasGraph());
    // The camera is stopped before the clips are filed.
    m_strip->ChooseSource(CImportPhotoTopFormView::kStopCameraId);

    const int32_t category = AddCategory("V", "Clips");
    const int32_t album = AddAlbum("V", category, "Recorded");
    CString error;
    // FileVideos returns how many clips it filed; both must go through.
    EXPECT_EQ(2, m_manager->FileVideos(db(), album, &error, nullptr)) << error;
    EXPECT_EQ((std::vector<std::string>{"2"}),
              Column(("select count(*) from Video where PUID=" + std::to_string(album)).c_str()));
    ExpectConsistent();
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// The clip list shows what the staging folder's thumbnails name: a clip
// whose first frame cannot be made a picture is listed all the same, to be
// played or deleted, and filed with the others.
TEST_F(CameraImportTest, ARecordedClipWhoseFirstFrameCannotBeGrabbedIsListed)
{
    ASSERT_TRUE(testdevices::InstallTestCamera(m_footage));
    m_strip->SetVideoMode(true);
    m_strip->ChooseSource(CImportPhotoTopFormView::kCameraId);
    ASSERT_TRUE(m_strip->IsCapturing());
    m_player->StartRecording();
    ASSERT_TRUE(m_player->IsRecording()) << (m_messages.empty() ? "" : m_messages.back());
    // The name is already known while recording runs, which leaves time to block the picture's
    // path before the clip ends.
    const CString clip = JoinPath(m_manager->GetTempFolder(), m_player->GetClipName());
    // A folder where the grabber writes the frame's picture.
    const CString frame = clip.Left(clip.GetLength() - 3) + "jpg";
    // No file can be created under the name of an existing folder, so writing the first frame's
    // picture fails.
    ASSERT_TRUE(::CreateDirectoryA(frame, nullptr));
    PumpUntil([]() { return false; }, 1000);
    m_player->StopRecording();
    ::RemoveDirectoryA(frame);
    m_strip->ChooseSource(CImportPhotoTopFormView::kStopCameraId);
    EXPECT_EQ(1, m_manager->GetStagedTotal());
    // An assertion, because item 0 is read next.
    ASSERT_EQ(1, ListedAfterLoading());
    // List keys are in lower case, so the clip's name is lowered before comparing.
    EXPECT_STREQ(CString(m_player->GetClipName()).MakeLower(), m_list->GetItemKey(0));

    const int32_t album = AddAlbum("V", AddCategory("V", "Clips"), "Recorded");
    CString error;
    EXPECT_EQ(1, m_manager->FileVideos(db(), album, &error, nullptr)) << error;
    ExpectConsistent();
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(CameraImportTest, CameraGoneWhileRecordingIsSaidAndItsClipKept)
{
    // The footage is given with a limit of 10, and the clip is checked below to hold no more
    // frames than that.
    ASSERT_TRUE(testdevices::InstallTestCamera(m_footage, 10));
    m_strip->SetVideoMode(true);
    m_strip->ChooseSource(CImportPhotoTopFormView::kCameraId);
    ASSERT_TRUE(m_strip->IsCapturing());
    m_player->StartRecording();
    ASSERT_TRUE(m_player->IsRecording());
    // The recorded message is the sign that the loss was noticed; nothing here stops the
    // recording.
    ASSERT_TRUE(PumpUntil([this]() { return !m_messages.empty(); }, 8000));
    // Comparing the whole vector also makes sure the loss is said once and not repeated.
    EXPECT_EQ(std::vector<std::string>{"IDS_CAMERA_LOST"}, m_messages);
    EXPECT_FALSE(m_player->IsRecording());
    EXPECT_FALSE(m_strip->IsCapturing());
    const LONG frames = ClipFrames(JoinPath(m_manager->GetTempFolder(), m_player->GetClipName()));
    // Above zero means the clip was closed properly enough to open and holds frames from before
    // the loss.
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 10);
    EXPECT_EQ(1, m_manager->GetStagedTotal());
    EXPECT_EQ(1, ListedAfterLoading());
}

TEST_F(CameraImportTest, ClipNamesOfOneSecondStayApart)
{
    tm when = {};
    // tm_mon counts from 0, so 11 is December and the name starts with 12, followed by day 08 and
    // the time 14:25:30.
    when.tm_mon = 11;
    when.tm_mday = 8;
    when.tm_hour = 14;
    when.tm_min = 25;
    when.tm_sec = 30;
    const CString folder(m_folder.c_str());
    EXPECT_EQ(CString("1208142530.avi"), CImportVideoShowVideoFormView::MakeFreeClipName(folder, when));
    // One byte is enough: a name counts as taken because the file exists, whatever it contains.
    LibraryTest::WriteFile(JoinPath(folder, "1208142530.avi"), "x");
    EXPECT_EQ(CString("1208142530_1.avi"), CImportVideoShowVideoFormView::MakeFreeClipName(folder, when));
    LibraryTest::WriteFile(JoinPath(folder, "1208142530_1.avi"), "x");
    EXPECT_EQ(CString("1208142530_2.avi"), CImportVideoShowVideoFormView::MakeFreeClipName(folder, when));
}

}  // namespace

namespace {

// A BMP file of width x height in the given depth: 24-bit pictures are
// filled with colour, paletted ones with palette entry 1 = colour. cut
// takes bytes off the end; compression is written as it is given.
void WriteBmp(const std::string& path, int width, int height, int bits, RGBQUAD colour, size_t cut = 0,
              DWORD compression = BI_RGB)
{
    // Paletted depths carry a full palette, 256 entries at 8 bits; deeper ones have none.
    const int colours = bits <= 8 ? (1 << bits) : 0;
    // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes.
    const int stride = ((width * bits + 31) / 32) * 4;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = compression;
    header.biSizeImage = static_cast<DWORD>(stride * height);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof(header));
    for (int i = 0; i < colours; ++i) {
        const RGBQUAD entry = i == 1 ? colour : RGBQUAD{0, 0, 0, 0};
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof(entry));
    }
    // Starts as zeros, and the loop fills in 24-bit and 8-bit pixels alone. Other depths keep zero
    // pixels.
    std::string rows(static_cast<size_t>(stride) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* p = &rows[static_cast<size_t>(y) * stride];
            if (bits == 24) {
                p[x * 3] = static_cast<char>(colour.rgbBlue);
                p[x * 3 + 1] = static_cast<char>(colour.rgbGreen);
                p[x * 3 + 2] = static_cast<char>(colour.rgbRed);
            } else if (bits == 8) {
                // Index 1 is the palette entry that holds the colour; all the others are black.
                p[x] = 1;
            }
        }
    bytes += rows;
    // Cuts the pixel rows after the header was written, so biSizeImage still promises the full
    // size and the picture really is short.
    bytes.resize(bytes.size() - cut);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // Worked out after the cut, so the file header agrees with the true length of the file.
    file.bfSize = static_cast<DWORD>(sizeof(file) + bytes.size());
    // Pixels start after both headers and the palette: 14 + 40 + 256 * 4 = 1078 at 8 bits, or 54
    // without a palette.
    file.bfOffBits = static_cast<DWORD>(sizeof(file) + sizeof(header) + colours * sizeof(RGBQUAD));
    const std::string all = std::string(reinterpret_cast<const char*>(&file), sizeof(file)) + bytes;
    FILE* out = fopen(path.c_str(), "wb");
    // A failed assertion leaves just this function; the calling test goes on.
    ASSERT_NE(nullptr, out);
    fwrite(all.data(), 1, all.size(), out);
    fclose(out);
}

// Must match the name under which the test scanner appears in ListScanners.
const char kScanner[] = "Vellumar Test Scanner";

// Runs before the scanner tests of this file: a source the manager has
// loaded stays listed for the life of the process.
TEST_F(CameraImportTest, WithoutTheDevicesTheUserIsToldAndNothingWaits)
{
    // Makes sure no test scanner is installed when the sources are listed.
    testdevices::RemoveTestScanner();
    const DWORD began = GetTickCount();
    const std::vector<CString> scanners = m_strip->ListScanners();
    EXPECT_EQ(scanners.end(), std::find(scanners.begin(), scanners.end(), CString(kScanner)));
    // Asks for the scanner by name although it is not listed, as if it had gone after the list was
    // made.
    EXPECT_FALSE(m_strip->AcquireFrom(kScanner));
    m_strip->ChooseSource(CImportPhotoTopFormView::kCameraId);
    EXPECT_FALSE(m_strip->IsCapturing());
    // One message for each device, in the order they were tried.
    EXPECT_EQ((std::vector<std::string>{"IDS_SCANNER_FAILED", "IDS_NO_CAMERA"}), m_messages);
    // The unsigned difference stays right even if the tick count wraps round to zero in between.
    EXPECT_LT(GetTickCount() - began, 10000u);
    EXPECT_EQ(0, m_manager->GetStagedTotal());
}

TEST_F(CameraImportTest, ScannedPicturesAreStagedAndFiledIntoAnAlbum)
{
    // RGBQUAD lists blue first, so this is red 240, green 128, blue 0.
    const RGBQUAD orange = {0, 128, 240, 0};
    const RGBQUAD teal = {150, 140, 0, 0};
    const std::string first = m_folder + "\\scan1.bmp", second = m_folder + "\\scan2.bmp";
    // The two pages differ in size, depth and colour, so a mix-up of pages or a misread palette
    // shows in the checks below.
    WriteBmp(first, 200, 150, 24, orange);
    WriteBmp(second, 120, 90, 8, teal);
    // The scanner takes its pages as one string of paths parted by semicolons, and hands them over
    // in that order.
    ASSERT_TRUE(testdevices::InstallTestScanner(first + ";" + second));
    const std::vector<CString> scanners = m_strip->ListScanners();
    ASSERT_NE(scanners.end(), std::find(scanners.begin(), scanners.end(), CString(kScanner)));

    ASSERT_TRUE(m_strip->AcquireFrom(kScanner)) << (m_messages.empty() ? "" : m_messages.back());
    // Pages arrive through messages after AcquireFrom has returned, so both the staged count and
    // the closing of the source are waited for.
    ASSERT_TRUE(PumpUntil([this]() { return m_manager->GetStagedTotal() == 2 && !m_strip->IsSourceOpen(); }, 10000))
        << m_manager->GetStagedTotal();
    // Called for the wait alone, so that the screenshot shows loaded thumbnails.
    ListedAfterLoading();
    SaveWindowShot(m_frame->GetSafeHwnd(), "import-scanned.bmp");
    const CString temp = m_manager->GetTempFolder();
    const struct {
        const char* name;
        uint32_t width, height;
        RGBQUAD colour;
    } staged[] = {{"MyImageFile.jpg", 200, 150, orange}, {"MyImageFile_1.jpg", 120, 90, teal}};
    for (const auto& picture : staged) {
        SCOPED_TRACE(picture.name);
        CPixImageJPG scan;
        ASSERT_TRUE(scan.Load(JoinPath(temp, picture.name)));
        EXPECT_EQ(picture.width, scan.GetWidth());
        EXPECT_EQ(picture.height, scan.GetHeight());
        // The page has one colour throughout, so its centre stands for the whole; 8 a channel
        // allows for JPEG loss.
        const RGBQUAD got = scan.GetPixelColor(picture.width / 2, picture.height / 2);
        EXPECT_NEAR(got.rgbRed, picture.colour.rgbRed, 8);
        EXPECT_NEAR(got.rgbGreen, picture.colour.rgbGreen, 8);
        EXPECT_NEAR(got.rgbBlue, picture.colour.rgbBlue, 8);
        EXPECT_TRUE(IsExistingFile(JoinPath(temp, CString("Th\\") + picture.name)));
    }
    const int32_t category = AddCategory("L", "Scans");
    m_album = AddAlbum("L", category, "Paper");
    ImportInto(m_album);
    EXPECT_EQ((std::vector<std::string>{"2"}),
              Column(("select count(*) from Photo where PUID=" + std::to_string(m_album)).c_str()));
    ExpectConsistent();
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    testdevices::RemoveTestScanner();
}

TEST_F(CameraImportTest, FinishAsksBeforeDiscardingStillsAndScansThatExistNowhereElse)
{
    const RGBQUAD orange = {0, 128, 240, 0};
    const std::string page = m_folder + "\\page.bmp";
    WriteBmp(page, 200, 150, 24, orange);
    ASSERT_TRUE(testdevices::InstallTestScanner(page));
    ASSERT_TRUE(testdevices::InstallTestCamera(m_footage));
    const CString temp = m_manager->GetTempFolder();
    // Clicks the real Finish button. The message is sent, not posted, so this returns after the
    // click was handled, including any question or picker it brought up.
    const auto finish = [this]() {
        ::SendMessageA(::GetDlgItem(m_strip->GetSafeHwnd(), CImportPhotoTopFormView::kFinishId), BM_CLICK, 0, 0);
    };
    // A still from the camera and a scanned page: only the staging area
    // holds them.
    const auto stageFromDevices = [&]() {
        m_strip->ChooseSource(CImportPhotoTopFormView::kCameraId);
        ASSERT_TRUE(m_strip->IsCapturing());
        PumpUntil([this]() { return m_strip->GetCamera().FramesSeen() > 2; }, 5000);
        ASSERT_TRUE(m_strip->TakePicture());
        m_strip->ChooseSource(CImportPhotoTopFormView::kStopCameraId);
        ASSERT_TRUE(m_strip->AcquireFrom(kScanner));
        ASSERT_TRUE(PumpUntil([this]() { return m_manager->GetStagedTotal() == 2 && !m_strip->IsSourceOpen(); }, 10000));
    };
    // The one question expected each time the staging area holds pictures without originals.
    const std::vector<std::string> asked = {"IDS_IMPORT_ONLY_COPIES"};

    // Pictures staged from a folder keep their originals: Finish leaves at once.
    const std::string photo = m_folder + "\\photo.jpg";
    CPixImage picture;
    ASSERT_TRUE(picture.Create(64, 48, 24, PIXIMAGE_FORMAT_JPG));
    ASSERT_TRUE(picture.Save(photo.c_str(), PIXIMAGE_FORMAT_JPG));
    XmlElementPtr list;
    // Builds by hand the list StartRun takes: an ImportRoot element with one Import child that
    // names the action and the file.
    ASSERT_EQ(S_OK, db().GetXmlDocument()->createElement(_bstr_t("ImportRoot"), list.GetAddressOf()));
    {
        Microsoft::WRL::ComPtr<IXMLDOMNode> node;
        // Attach takes over the returned reference without adding one, so the smart pointer
        // releases it at the end of the block.
        node.Attach(AppendXMLChild(nullptr, list.Get(), "Import"));
        XmlElementPtr child;
        // Attributes are set on an element, while the appended child comes back as a plain node.
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
        SetXMLAttribute(child.Get(), "Action", "Image");
        SetXMLAttribute(child.Get(), "Name", photo.c_str());
    }
    ASSERT_TRUE(m_strip->StartRun(list.Get()));
    // The import goes on after StartRun returns, so the test waits for it to end and for the copy
    // to be staged.
    ASSERT_TRUE(PumpUntil([this]() { return !m_manager->IsImportRunning() && m_manager->GetStagedTotal() == 1; }, 10000));
    finish();
    EXPECT_TRUE(m_messages.empty());
    // 0 shows that the screen was left with no album to go to, and the empty message list that
    // nothing was asked.
    EXPECT_EQ(0, m_leftFor);
    EXPECT_FALSE(IsExistingFile(JoinPath(temp, "photo.jpg")));

    // Cancel: the screen stays with both.
    m_leftFor = -1;
    stageFromDevices();
    m_answer = IDCANCEL;
    finish();
    EXPECT_EQ(asked, m_messages);
    EXPECT_EQ(-1, m_leftFor);
    EXPECT_TRUE(IsExistingFile(JoinPath(temp, "MyImageFile.jpg")));
    EXPECT_TRUE(IsExistingFile(JoinPath(temp, "MyImageFile_1.jpg")));
    // Cancelling must leave the staging area as it was; the same two pictures are used for the
    // next answer.
    EXPECT_EQ(2, m_manager->GetStagedTotal());

    // Yes: the album picker files them, and the screen is left for the album.
    m_messages.clear();
    m_answer = IDYES;
    // Set before the click, because the picker step reads m_album when it runs.
    m_album = AddAlbum("L", AddCategory("L", "Devices"), "Kept");
    std::vector<std::function<bool(HWND)>> steps = {
        [this](HWND picker) { return ChooseAlbumAndImport(picker, m_album); }};
    // The same arrangement as in ImportInto, written out because here the picker is opened by the
    // Finish click.
    g_steps = &steps;
    g_nextStep = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, RunPickerStep);
    finish();
    KillTimer(nullptr, timer);
    g_steps = nullptr;
    EXPECT_EQ(asked, m_messages);
    EXPECT_EQ(m_album, m_leftFor);
    EXPECT_EQ((std::vector<std::string>{"2"}),
              Column(("select count(*) from Photo where PUID=" + std::to_string(m_album)).c_str()));

    // No: they are discarded and the screen is left.
    m_messages.clear();
    m_leftFor = -1;
    // The earlier pair has been filed, so the staging names are free again and the new pictures
    // get the same two.
    stageFromDevices();
    m_answer = IDNO;
    finish();
    EXPECT_EQ(asked, m_messages);
    // The screen was left, but with no album, unlike after Yes.
    EXPECT_EQ(0, m_leftFor);
    EXPECT_FALSE(IsExistingFile(JoinPath(temp, "MyImageFile.jpg")));
    EXPECT_FALSE(IsExistingFile(JoinPath(temp, "MyImageFile_1.jpg")));
    EXPECT_EQ(0, m_manager->GetStagedTotal());
    ExpectConsistent();
    testdevices::RemoveTestScanner();
}

TEST_F(CameraImportTest, BrokenScansAreRefusedAndNothingIsStaged)
{
    const RGBQUAD grey = {90, 90, 90, 0};
    const struct {
        const char* what;
        int bits;
        size_t cut;
        DWORD compression;
    } cases[] = {
        {"rows cut short", 24, 500, BI_RGB},
        {"compressed", 8, 0, BI_RLE8},
        {"16 bits a pixel", 16, 0, BI_RGB},
        {"32 bits a pixel", 32, 0, BI_RGB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each round, so the check below sees the messages of this case alone.
        m_messages.clear();
        const std::string path = m_folder + "\\broken.bmp";
        // Each case overwrites the same file, and the scanner is installed again for it.
        WriteBmp(path, 64, 48, c.bits, grey, c.cut, c.compression);
        ASSERT_TRUE(testdevices::InstallTestScanner(path));
        // Opening the source succeeds even here; the picture is refused later, when it has been
        // handed over.
        ASSERT_TRUE(m_strip->AcquireFrom(kScanner));
        PumpUntil([this]() { return !m_strip->IsSourceOpen(); }, 10000);
        // One message for the broken page, and the source is closed again without help from the
        // user.
        EXPECT_EQ(std::vector<std::string>{"IDS_SCAN_BROKEN"}, m_messages);
        EXPECT_EQ(0, m_manager->GetStagedTotal());
        // Checks the folder as well as the count, so a half-written file left behind would be
        // noticed.
        EXPECT_FALSE(IsExistingFile(JoinPath(m_manager->GetTempFolder(), "MyImageFile.jpg")));
    }
    testdevices::RemoveTestScanner();
}

}  // namespace
