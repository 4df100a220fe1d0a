// The wallpaper: the bitmap fitted to the screen, the system's wallpaper
// setting, and the wallpaper thread under bursts of requests.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "ReceivedPictureTestUtil.h"
#include "app/Wallpaper.h"
#include "base/RegistryHelpers.h"
#include "framework/Afx.h"
#include "image/PixImage.h"

// Checks how pictures become the desktop wallpaper and how requests for them are run in the
// background. The fixture-based tests build pictures in a temporary folder, convert them to one
// bitmap there, and compare its size with the screen, or apply it and read the result back from
// the registry and the system. The worker tests pass a callback in place of real wallpaper work,
// so a mutex guards the list of paths that the worker's thread and the test thread share. Events
// hold the first callback still while further requests arrive, and the list is read after WaitIdle
// has succeeded.
CWinApp theTestApp("VellumarWallpaperTest");

namespace {

SIZE ScreenSize()
{
    HDC screen = GetDC(nullptr);
    SIZE size = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    ReleaseDC(nullptr, screen);
    return size;
}

// The size of the largest 4:3 picture on the screen.
SIZE FourByThreeOnScreen()
{
    const SIZE screen = ScreenSize();
    // Full width is tried first, then full height if that is too tall. At 1920 x 1080 the width
    // gives 1440 rows, more than 1080, so the result is 1440 x 1080; at 1280 x 1024 it stays 1280
    // x 960.
    SIZE fit = {screen.cx, screen.cx * 3 / 4};
    if (fit.cy > screen.cy)
        fit = {screen.cy * 4 / 3, screen.cy};
    return fit;
}

// Redirects the data base path to a temporary folder for each test, so the bitmap is written
// there. TearDown puts the old path back before m_folder is destroyed.
class WallpaperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetDataBasePath();
        SetDataBasePath(m_folder.Path().c_str());
    }
    void TearDown() override { SetDataBasePath(m_saved); }

    // One fixed name serves every picture, so each conversion replaces the result of the one
    // before.
    std::string Bitmap() const { return m_folder.Path() + "\\VLWP.bmp"; }

    CTempFolder m_folder;
    CString m_saved;
};


void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed assertion here leaves only this helper; the calling test carries on. The macro also
    // requires the function to return void.
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The file is opened without sharing, so it must be closed before the code under test can read
    // it.
    CloseHandle(file);
}

}  // namespace

TEST_F(WallpaperTest, PicturesAreFittedToTheScreenAndNeverEnlarged)
{
    const SIZE fit = FourByThreeOnScreen();
    struct Case {
        const char* name;
        uint32_t width, height;
        bool container;
        LONG wantWidth, wantHeight;
    } const cases[] = {
        {"big.jpg", 4000, 3000, false, fit.cx, fit.cy},
        {"big.VLW", 4000, 3000, true, fit.cx, fit.cy},
        {"small.jpg", 320, 240, false, 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.Path() + "\\" + c.name;
        if (c.container) {
            ASSERT_TRUE(WriteReceivedContainer(path, "", c.width, c.height));
        }
        else
            WriteBytes(path, JpegBytes(c.width, c.height, 0x40));
        // Without this, the bitmap of the previous case could pass for the result of a conversion
        // that wrote nothing.
        DeleteFileA(Bitmap().c_str());
        EXPECT_STREQ(Bitmap().c_str(), WallpaperFromPicture(path.c_str(), kWallpaperLogoId));
        CPixImage result(Bitmap().c_str(), PIXIMAGE_FORMAT_BMP);
        ASSERT_TRUE(result.IsValid());
        EXPECT_EQ(c.wantWidth, static_cast<LONG>(result.GetWidth()));
        EXPECT_EQ(c.wantHeight, static_cast<LONG>(result.GetHeight()));
    }
    // What cannot be read makes no wallpaper.
    const std::string broken = m_folder.Path() + "\\broken.vlw";
    WriteTextFile(broken, "not a container");
    EXPECT_STREQ("", WallpaperFromPicture(broken.c_str(), kWallpaperLogoId));
    EXPECT_STREQ("", WallpaperFromPicture((m_folder.Path() + "\\missing.jpg").c_str(), 0));
}

TEST_F(WallpaperTest, StylesGoToTheDesktopSettings)
{
    const std::string picture = m_folder.Path() + "\\p.jpg";
    WriteBytes(picture, JpegBytes(64, 48, 0x40));
    const CString bitmap = WallpaperFromPicture(picture.c_str(), 0);
    ASSERT_FALSE(bitmap.IsEmpty());
    // Styles 2 and 5 are both expected to store "2" untiled, and only style 1 turns tiling on.
    struct Case {
        int style;
        const char* tile;
        const char* wallpaperStyle;
    } const cases[] = {{0, "0", "0"}, {1, "1", "0"}, {2, "0", "2"}, {5, "0", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ApplyWallpaper(bitmap, c.style);
        EXPECT_STREQ(c.tile, ReadRegString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallpaper"));
        EXPECT_STREQ(c.wallpaperStyle, ReadRegString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WallpaperStyle"));
    }
    char current[MAX_PATH] = {0};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof(current), current, 0));
    EXPECT_STREQ(bitmap, current);
}

TEST(WallpaperWorkerTest, ABurstOfRequestsEndsWithTheLastOne)
{
    std::mutex lock;
    std::vector<std::string> applied;
    std::atomic<int> calls{0};
    // Both events are manual-reset and start unset, so a signal sent before the other thread
    // begins to wait is not lost.
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CWallpaperWorker worker([&](const CString& path) {
        // The first picture takes long, so the burst arrives while it runs.
        if (calls++ == 0) {
            SetEvent(started);
            // The time limit lets the worker go on even if the test ends early and never opens the
            // gate.
            WaitForSingleObject(gate, 10000);
        }
        // Locked only after the wait, so the mutex is not held while the first picture is blocked.
        std::lock_guard<std::mutex> guard(lock);
        // Recorded before the throw, so a path that throws still counts as attempted.
        applied.push_back(path.GetString());
        if (path.Find("throws") >= 0)
            throw 1;
        return true;
    });
    EXPECT_EQ(1, worker.Request("C:\\w\\1\\1.jpg"));
    // Differs from the first path in letter case alone, and still yields 1 rather than the 0 that
    // other paths get while the worker is busy.
    EXPECT_EQ(1, worker.Request("c:\\W\\1\\1.JPG")) << "the wanted picture again is taken as set";
    // The burst may start only once the first callback is running; otherwise a later path could
    // replace the first before it is applied.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started, 10000));
    for (int i = 2; i <= 50; ++i) {
        // Number 30 becomes "30throws.jpg", which would throw if it were ever applied; being
        // skipped, it never reaches the callback.
        const std::string path = "C:\\w\\1\\" + std::to_string(i) + (i == 30 ? "throws.jpg" : ".jpg");
        EXPECT_EQ(0, worker.Request(path.c_str())) << i;
    }
    EXPECT_TRUE(worker.IsRunning());
    SetEvent(gate);
    ASSERT_TRUE(worker.WaitIdle(10000));
    EXPECT_FALSE(worker.IsRunning());
    {
        // The inner scope frees the mutex before the next request, whose callback needs it;
        // holding it would make WaitIdle time out.
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_EQ(2u, applied.size()) << "the pictures in between are skipped, not queued";
        EXPECT_EQ("C:\\w\\1\\1.jpg", applied[0]);
        EXPECT_EQ("C:\\w\\1\\50.jpg", applied[1]);
    }
    // A picture that throws does not stop the worker; the next request
    // starts a new thread.
    EXPECT_EQ(1, worker.Request("C:\\w\\1\\throws.jpg"));
    ASSERT_TRUE(worker.WaitIdle(10000));
    EXPECT_EQ(1, worker.Request("C:\\w\\1\\51.jpg"));
    ASSERT_TRUE(worker.WaitIdle(10000));
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ("C:\\w\\1\\51.jpg", applied.back());
    CloseHandle(gate);
    CloseHandle(started);
}

// The picture last asked for, asked for again once the worker is idle, is
// applied again: its first attempt failed, then the desktop was changed
// by another program meanwhile.
TEST(WallpaperWorkerTest, ThePictureAskedForAgainIsAppliedAgain)
{
    std::mutex lock;
    std::vector<std::string> applied;
    CWallpaperWorker worker([&](const CString& path) {
        std::lock_guard<std::mutex> guard(lock);
        applied.push_back(path.GetString());
        // Reports failure for the first attempt, when the list holds one path, and success from
        // the second on.
        return applied.size() > 1;
    });
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(1, worker.Request("C:\\w\\1\\7.jpg"));
        ASSERT_TRUE(worker.WaitIdle(10000));
        // Released at the end of each pass, so the next attempt's callback can take the mutex.
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(static_cast<size_t>(attempt), applied.size());
        EXPECT_EQ("C:\\w\\1\\7.jpg", applied.back());
    }
}
