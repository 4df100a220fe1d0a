// The camera capture window over the system's capture graph, driven with
// the tests' own camera (a source filter registered in this prefix that
// plays an AVI file of known frames): the device is listed and bound, its
// picture runs in a window, a still equals the known frame, a recording of
// about three seconds is a Motion-JPEG clip of about the right length that
// plays, with the camera's microphone (or, without one, the wave-in
// device) as its sound for as long, a camera that vanishes mid-recording
// leaves a whole clip and is reported, and without the device nothing
// binds. The picture's 4:3 fit in its
// window is checked on its own.
#include <gtest/gtest.h>

#include "framework/Afx.h"

#include <vfw.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/MessageBox.h"
#include "image/codecs/MjpegFrameCodec.h"
#include "import/CaptureVideo.h"
#include "import/FrameGrabber.h"
#include "tests/devices/TestDevices.h"
#include "tests/import/AviFixture.h"
#include "tests/support/AviContents.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestWindows.h"

namespace {

// The colour of the frame's pixel (x, y from the top) in bottom-up rows.
RGBQUAD PixelAt(const BYTE* bits, int width, int height, int x, int y)
{
    const int stride = (width * 3 + 3) & ~3;
    const BYTE* p = bits + static_cast<size_t>(height - 1 - y) * stride + x * 3;
    RGBQUAD c = {p[0], p[1], p[2], 0};
    return c;
}

void ExpectQuadrants(const BYTE* bits, int width, int height, int tolerance)
{
    const struct {
        int x, y;
        RGBQUAD colour;
    } probes[] = {
        {width / 4, height / 4, kTopLeft},
        {width * 3 / 4, height / 4, kTopRight},
        {width / 4, height * 3 / 4, kBottomLeft},
        {width * 3 / 4, height * 3 / 4, kBottomRight},
    };
    for (const auto& probe : probes) {
        const RGBQUAD got = PixelAt(bits, width, height, probe.x, probe.y);
        EXPECT_NEAR(got.rgbRed, probe.colour.rgbRed, tolerance) << probe.x << "," << probe.y;
        EXPECT_NEAR(got.rgbGreen, probe.colour.rgbGreen, tolerance) << probe.x << "," << probe.y;
        EXPECT_NEAR(got.rgbBlue, probe.colour.rgbBlue, tolerance) << probe.x << "," << probe.y;
    }
}

// The clip as its file holds it, with its first frame decoded; false when
// it is not a whole AVI file of Motion-JPEG frames.
bool ReadClip(const std::string& path, AviContents* clip, std::vector<BYTE>* first)
{
    if (!ReadAviContents(path, clip) || clip->frames.empty() ||
        clip->compression != AviFourCC('M', 'J', 'P', 'G'))
        return false;
    CMjpegFrameCodec codec;
    first->resize(CMjpegFrameCodec::RowBytes(clip->width) * clip->height);
    return codec.Decompress(clip->frames[0].data(), clip->frames[0].size(), clip->width, clip->height, true,
                            first->data());
}

// The root mean square of the 16-bit samples, and how often a second they
// cross zero upwards (a tone's pitch), between the first and the last sample
// that is not silence.
void MeasureSound(const AviContents& clip, double* level, double* crossings)
{
    std::vector<int16_t> samples(clip.sound.size() / 2);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<int16_t>(clip.sound[2 * k] | clip.sound[2 * k + 1] << 8);
    size_t from = 0, to = samples.size();
    while (from < to && samples[from] == 0)
        ++from;
    while (to > from && samples[to - 1] == 0)
        --to;
    double sum = 0;
    int ups = 0;
    for (size_t k = from; k < to; ++k) {
        sum += static_cast<double>(samples[k]) * samples[k];
        ups += k > from && samples[k - 1] < 0 && samples[k] >= 0 ? 1 : 0;
    }
    *level = to > from ? std::sqrt(sum / (to - from)) : 0;
    *crossings = to > from ? ups * static_cast<double>(clip.samplesPerSecond) / (to - from) : 0;
}

class CaptureVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        char temp[MAX_PATH] = {0};
        GetTempPathA(sizeof(temp), temp);
        m_folder = std::string(temp) + "vl_capture_test";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_footage = m_folder + "\\footage.avi";
        DeleteFileA(m_footage.c_str());
        ASSERT_TRUE(WriteQuadrantAvi(m_footage.c_str(), kWidth, kHeight, 10));
        m_owner = CreateWindowExA(0, "STATIC", "camera", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 340, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_owner);
    }
    void TearDown() override
    {
        if (m_owner)
            DestroyWindow(m_owner);
        testdevices::RemoveTestCamera();
        AfxSetMessageBoxHandler(m_previousBox);
        CoUninitialize();
    }

    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    std::string m_folder;
    std::string m_footage;
    HWND m_owner = nullptr;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(CaptureVideoTest, PictureFitsFourByThreeIntoTheWindow)
{
    const struct {
        int w, h;
        RECT expected;
    } cases[] = {
        {400, 300, {0, 0, 399, 300}},
        {300, 400, {0, 87, 300, 87 + 225}},
        {640, 300, {120, 0, 120 + 399, 300}},
        {200, 200, {0, 25, 200, 175}},
    };
    for (const auto& c : cases) {
        const RECT r = CCaptureVideo::FitPicture(c.w, c.h);
        EXPECT_EQ(c.expected.left, r.left) << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.top, r.top) << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.right, r.right) << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.bottom, r.bottom) << c.w << "x" << c.h;
    }
}

TEST_F(CaptureVideoTest, WithoutCameraNothingBinds)
{
    testdevices::RemoveTestCamera();
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_CHILD, 0, 0, 100, 100, m_owner, nullptr,
                                 nullptr, nullptr);
    EXPECT_EQ(0, CCaptureVideo::EnumDevices(combo));
    EXPECT_EQ(0, SendMessageA(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(-1, CCaptureVideo::EnumDevices(nullptr));
    IBaseFilter* filter = nullptr;
    EXPECT_FALSE(CCaptureVideo::BindDevice(0, &filter));
    EXPECT_FALSE(CCaptureVideo::BindDevice(-1, &filter));
    CCaptureVideo camera;
    EXPECT_EQ(1, camera.StartPreview(0, m_owner));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(CaptureVideoTest, StillFromTheCameraIsItsFrame)
{
    ASSERT_TRUE(testdevices::InstallTestCamera(m_footage));
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_CHILD, 0, 0, 100, 100, m_owner, nullptr,
                                 nullptr, nullptr);
    ASSERT_EQ(1, CCaptureVideo::EnumDevices(combo));
    char name[256] = {0};
    SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(name));
    EXPECT_STREQ("Vellumar Test Camera", name);
    IBaseFilter* filter = nullptr;
    EXPECT_FALSE(CCaptureVideo::BindDevice(1, &filter));

    CCaptureVideo camera;
    ASSERT_EQ(0, camera.StartPreview(0, m_owner)) << (m_messages.empty() ? "" : m_messages.back());
    PumpMessagesFor(1000);
    // The video window draws the camera's frames: red at the top left,
    // white at the bottom right, as the screen shows them.
    {
        HDC screen = GetDC(nullptr);
        RECT r;
        GetWindowRect(m_owner, &r);
        const COLORREF topLeft = GetPixel(screen, r.left + 100, r.top + 100);
        const COLORREF bottomRight = GetPixel(screen, r.right - 100, r.bottom - 100);
        ReleaseDC(nullptr, screen);
        EXPECT_GT(GetRValue(topLeft), 180);
        EXPECT_LT(GetGValue(topLeft), 60);
        EXPECT_GT(GetBValue(bottomRight), 200);
    }
    SaveScreenAsShown(m_owner, "capture-window.bmp");
    HBITMAP still = camera.TakeStill(3000);
    ASSERT_NE(nullptr, still);
    DIBSECTION dib = {};
    ASSERT_TRUE(GetObjectA(still, sizeof(dib), &dib));
    EXPECT_EQ(kWidth, dib.dsBm.bmWidth);
    EXPECT_EQ(kHeight, dib.dsBm.bmHeight);
    ExpectQuadrants(static_cast<const BYTE*>(dib.dsBm.bmBits), kWidth, kHeight, 0);
    DeleteObject(still);
    // About 14 frames a second reach the picture.
    EXPECT_GE(camera.FramesSeen(), 5u);
    // The picture sits in the owner window, 4:3.
    HWND video = GetWindow(m_owner, GW_CHILD);
    ASSERT_NE(nullptr, video);
    RECT client, shown;
    GetClientRect(m_owner, &client);
    GetWindowRect(video, &shown);
    const RECT fit = CCaptureVideo::FitPicture(client.right, client.bottom);
    EXPECT_EQ(fit.right - fit.left, shown.right - shown.left);
    EXPECT_EQ(fit.bottom - fit.top, shown.bottom - shown.top);
    camera.Stop();
    EXPECT_FALSE(camera.HasGraph());
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(CaptureVideoTest, RecordingIsAMotionJpegClipWithSoundThatPlays)
{
    // The camera's microphone hears a tone of 440 Hz; without one the clip's
    // sound is the wave-in device's (the session's null device: silence).
    const struct {
        bool microphone;
        bool tone;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.microphone ? "the camera's microphone" : "the wave-in device");
        ASSERT_TRUE(testdevices::InstallTestCamera(m_footage, 0, c.microphone));
        CCaptureVideo camera;
        ASSERT_EQ(0, camera.StartPreview(0, m_owner));
        const std::string clip = m_folder + "\\clip.avi";
        DeleteFileA(clip.c_str());
        const uint32_t before = camera.FramesSeen();
        ASSERT_TRUE(camera.StartRecording(clip.c_str(), m_owner)) << (m_messages.empty() ? "" : m_messages.back());
        EXPECT_TRUE(camera.IsRecording());
        // The clip's time runs from its first frame: a loaded machine takes
        // a while to start the graph's threads.
        for (int i = 0; i < 100 && camera.FramesSeen() == before; ++i)
            PumpMessagesFor(20);
        const DWORD began = GetTickCount();
        PumpMessagesFor(3000);
        const double seconds = (GetTickCount() - began) / 1000.0;
        const uint32_t ours = camera.FinishRecording();
        printf("recorded by %s\n", ours ? "our writer" : "the system's writer");
        EXPECT_FALSE(camera.IsRecording());
        AviContents read;
        std::vector<BYTE> first;
        ASSERT_TRUE(ReadClip(clip, &read, &first));
        EXPECT_EQ(kWidth, read.width);
        EXPECT_EQ(kHeight, read.height);
        // 14 frames a second, whatever the scheduler did: a frame the camera
        // was late with repeats the one before.
        const double expected = seconds * 14.0;
        const LONG frames = static_cast<LONG>(read.frames.size());
        EXPECT_GE(frames, static_cast<LONG>(expected * 0.9)) << frames << " frames in " << seconds << " s";
        EXPECT_LE(frames, static_cast<LONG>(expected * 1.2) + 2) << frames << " frames in " << seconds << " s";
        // Motion-JPEG's loss is small on flat colours.
        ExpectQuadrants(first.data(), read.width, read.height, 12);
        // The sound lasts as long as the frames.
        ASSERT_TRUE(read.hasSound);
        EXPECT_EQ(1, read.soundFormat);
        EXPECT_EQ(16, read.bitsPerSample);
        EXPECT_NEAR(read.VideoSeconds(), read.SoundSeconds(), 1.0 / 14);
        double level = 0, crossings = 0;
        MeasureSound(read, &level, &crossings);
        if (c.tone) {
            EXPECT_EQ(22050u, read.samplesPerSecond);
            EXPECT_GT(level, 4000) << "the microphone's tone is missing";
            EXPECT_NEAR(440, crossings, 20) << "the tone's samples are out of order";
        }
        // The system's own reader plays it: a frame grabbed from it.
        CFrameGrabber grabber;
        const std::string bmp = m_folder + "\\clip_frame.bmp";
        EXPECT_EQ(S_OK, grabber.GrabFrame(clip.c_str(), bmp.c_str(), 0));
        EXPECT_EQ(kWidth, grabber.GetWidth());
        EXPECT_EQ(kHeight, grabber.GetHeight());
        DeleteFileA((m_folder + "\\clip_frame.jpg").c_str());
        // The picture goes on after the recording.
        ASSERT_EQ(0, camera.StartPreview(0, m_owner));
        HBITMAP still = camera.TakeStill(3000);
        EXPECT_NE(nullptr, still);
        DeleteObject(still);
        camera.Stop();
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(CaptureVideoTest, CameraGoneMidRecordingLeavesAWholeClip)
{
    ASSERT_TRUE(testdevices::InstallTestCamera(m_footage, 12));
    CCaptureVideo camera;
    int lost = 0;
    camera.SetLostHandler([&lost]() { ++lost; });
    const std::string clip = m_folder + "\\gone.avi";
    DeleteFileA(clip.c_str());
    ASSERT_EQ(0, camera.StartPreview(0, m_owner));
    ASSERT_TRUE(camera.StartRecording(clip.c_str(), m_owner));
    for (int i = 0; i < 50 && !lost; ++i)
        PumpMessagesFor(100);
    EXPECT_EQ(1, lost);
    EXPECT_FALSE(camera.IsRecording());
    AviContents read;
    std::vector<BYTE> first;
    ASSERT_TRUE(ReadClip(clip, &read, &first));
    EXPECT_GT(read.frames.size(), 0u);
    EXPECT_LE(read.frames.size(), 12u);
    camera.Stop();
}

}  // namespace
