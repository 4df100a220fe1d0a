// The player window as a person meets it under Xvfb: a clip of numbered
// frames plays and its picture shows in the pane, pause and seek land on
// the asked frame, stop goes back to the start, a clip played to its end
// stops at the start, and a damaged clip is said, not hung on.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"
#include "ui/Ocx1.h"

namespace {

const int kFrames = 20;
const int kTolerance = 14;

bool Pump(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (!done()) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(DWORD ms)
{
    Pump([] { return false; }, ms);
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, "player", WS_OVERLAPPEDWINDOW, CRect(0, 0, 420, 360)));
        m_frame->ShowWindow(SW_SHOW);
        m_clip = m_folder.Path() + "\\clip.avi";
        ASSERT_TRUE(WriteNumberedClip(m_clip.c_str(), 160, 120, kFrames, true));
    }
    void TearDown() override
    {
        m_frame->DestroyWindow();
        AfxSetMessageBoxHandler(m_previousBox);
        CoUninitialize();
    }

    // The frame the centre of the player's picture shows, -1 for none.
    int ShownFrame(COcx1& player)
    {
        const CRect picture = player.GetPictureRect();
        const COLORREF centre = ScreenPixelOf(player.m_hWnd, picture.CenterPoint());
        return ClipFrameOfColour(centre, kFrames, kTolerance);
    }

    CTempFolder m_folder;
    std::string m_clip;
    CFrameWnd* m_frame = nullptr;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(PlayerTest, AClipPlaysInThePaneAndPauseSeekAndStopLandWhereAsked)
{
    COcx1 player;
    ASSERT_TRUE(player.Create(CRect(10, 10, 390, 310), m_frame, 1194));
    if (!player.HasPlayer())
        GTEST_SKIP() << "no player on this system";
    player.SetUiMode("full");
    ASSERT_TRUE(player.SetURL(m_clip.c_str())) << (m_messages.empty() ? "" : m_messages[0]);
    EXPECT_NEAR(2.0, player.GetDuration(), 0.11);
    // It plays: the position moves and a frame of the clip is on screen.
    ASSERT_TRUE(Pump([&] { return player.GetPosition() > 0.3; }, 10000)) << "the clip does not advance";
    EXPECT_EQ(COcx1::kPlaying, player.GetPlayState());
    EXPECT_GE(ShownFrame(player), 0) << "no frame of the clip in the pane";
    SaveScreenAsShown(m_frame->m_hWnd, "player-playing.bmp");

    // Paused and sought, the picture is the asked frame and stays.
    ASSERT_TRUE(player.Pause());
    struct Case {
        double seconds;
        int frame;
    };
    for (const Case& c : {Case{0.55, 5}, Case{1.25, 12}, Case{0.05, 0}, Case{1.85, 18}}) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(player.SetPosition(c.seconds));
        EXPECT_TRUE(player.WaitUntilShown(3000));
        EXPECT_TRUE(Pump([&] { return ShownFrame(player) == c.frame; }, 3000)) << "shown: " << ShownFrame(player);
        EXPECT_NEAR(c.seconds, player.GetPosition(), 0.06);
        EXPECT_EQ(COcx1::kPaused, player.GetPlayState());
    }
    PumpFor(300);
    EXPECT_EQ(18, ShownFrame(player)) << "a paused clip does not move on";

    // Stop: back to the start.
    ASSERT_TRUE(player.Stop());
    EXPECT_EQ(COcx1::kStopped, player.GetPlayState());
    EXPECT_NEAR(0.0, player.GetPosition(), 0.01);

    // Played from near its end, the clip stops at its start by itself.
    ASSERT_TRUE(player.SetPosition(1.4));
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(Pump([&] { return player.GetPlayState() == COcx1::kStopped; }, 8000)) << "the end was not noticed";
    EXPECT_NEAR(0.0, player.GetPosition(), 0.01);

    EXPECT_TRUE(player.Close());
    EXPECT_STREQ("", player.GetURL());
    EXPECT_TRUE(m_messages.empty()) << m_messages[0];
}

TEST_F(PlayerTest, TheTransportButtonsDriveTheClip)
{
    COcx1 player;
    ASSERT_TRUE(player.Create(CRect(10, 10, 390, 310), m_frame, 1194));
    if (!player.PlaysThroughGraph())
        GTEST_SKIP() << "the system's own player draws its own buttons";
    player.SetUiMode("full");
    HWND pause = ::GetDlgItem(player.m_hWnd, COcx1::kPauseButtonId);
    HWND stop = ::GetDlgItem(player.m_hWnd, COcx1::kStopButtonId);
    HWND play = ::GetDlgItem(player.m_hWnd, COcx1::kPlayButtonId);
    ASSERT_TRUE(pause && stop && play);
    EXPECT_TRUE(::IsWindowVisible(play));
    ASSERT_TRUE(player.SetURL(m_clip.c_str()));
    ::SendMessageA(pause, BM_CLICK, 0, 0);
    EXPECT_EQ(COcx1::kPaused, player.GetPlayState());
    ::SendMessageA(play, BM_CLICK, 0, 0);
    EXPECT_EQ(COcx1::kPlaying, player.GetPlayState());
    ::SendMessageA(stop, BM_CLICK, 0, 0);
    EXPECT_EQ(COcx1::kStopped, player.GetPlayState());
    EXPECT_NEAR(0.0, player.GetPosition(), 0.01);
    // Without controls the picture takes the whole pane.
    player.SetUiMode("none");
    EXPECT_FALSE(::IsWindowVisible(play));
    CRect client;
    player.GetClientRect(&client);
    EXPECT_EQ(client, player.GetPictureRect());
}

TEST_F(PlayerTest, ADamagedClipIsSaidAndThePaneCarriesOn)
{
    COcx1 player;
    ASSERT_TRUE(player.Create(CRect(10, 10, 390, 310), m_frame, 1194));
    if (!player.PlaysThroughGraph())
        GTEST_SKIP() << "the system's own player reports its own way";
    // The clip's first 300 bytes only: headers cut off before any frame.
    std::ifstream whole(m_clip, std::ios::binary);
    std::vector<char> head(300);
    whole.read(head.data(), static_cast<std::streamsize>(head.size()));
    const std::string damaged = m_folder.Path() + "\\damaged.avi";
    std::ofstream(damaged, std::ios::binary).write(head.data(), static_cast<std::streamsize>(head.size()));
    const std::string noise = m_folder.Path() + "\\noise.avi";
    std::ofstream(noise, std::ios::binary) << std::string(4096, 'x');
    for (const std::string& path : {damaged, noise}) {
        SCOPED_TRACE(path);
        m_messages.clear();
        const DWORD start = ::GetTickCount();
        EXPECT_FALSE(player.SetURL(path.c_str()));
        EXPECT_LT(::GetTickCount() - start, 10000u);
        EXPECT_EQ(1u, m_messages.size());
        EXPECT_EQ(COcx1::kNoClip, player.GetPlayState());
    }
    // A good clip after them plays.
    m_messages.clear();
    EXPECT_TRUE(player.SetURL(m_clip.c_str()));
    EXPECT_TRUE(m_messages.empty());
}

}  // namespace
