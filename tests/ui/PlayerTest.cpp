// The player window as a person meets it under Xvfb: a clip of numbered
// frames plays and its picture shows in the pane, pause and seek land on
// the asked frame, stop goes back to the start, a clip played to its end
// stops at the start, and a damaged clip is said, not hung on, also when
// the system's splitter never comes back with it; what is asked of the
// player while a clip opens stands, and the clip opening is let go.
#include <gtest/gtest.h>

#include <windows.h>

#include <comdef.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"
#include "media/ClipHeader.h"
#include "media/DirectShowPlayer.h"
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
        EXPECT_LT(::GetTickCount() - start, CDirectShowPlayer::kRenderTimeoutMs + 5000);
        EXPECT_EQ(1u, m_messages.size());
        EXPECT_EQ(COcx1::kNoClip, player.GetPlayState());
    }
    // A good clip after them plays.
    m_messages.clear();
    EXPECT_TRUE(player.SetURL(m_clip.c_str()));
    EXPECT_TRUE(m_messages.empty());
}

// Whether a program could open the file for writing with no one else let
// in: nothing holds it any more.
bool NothingHolds(const std::string& path)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

// Another thread sends a window of the test's thread a message again and
// again, as the thumbnail list's loader sends the view its "done" (which
// the view answers by playing its chosen clip); the first one answered
// while `armed` is set runs `act`.
class CMessageWhileOpening {
public:
    explicit CMessageWhileOpening(std::function<void()> act) : m_act(std::move(act))
    {
        m_window = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Answer));
        m_sender = std::thread([this] {
            while (!m_stop)
                ::SendMessageA(m_window, WM_APP, 0, 0);
        });
    }
    ~CMessageWhileOpening()
    {
        // The sender may be waiting for this thread to answer.
        m_stop = true;
        Pump([] { return false; }, 100);
        m_sender.join();
        ::DestroyWindow(m_window);
    }
    bool armed = false;
    bool acted = false;

private:
    static LRESULT CALLBACK Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<CMessageWhileOpening*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message != WM_APP || !self)
            return ::DefWindowProcA(window, message, wParam, lParam);
        if (self->armed && !self->acted) {
            self->acted = true;
            self->m_act();
        }
        return 0;
    }

    std::function<void()> m_act;
    HWND m_window = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_sender;
};

// A clip chosen, or the player closed, by a message answered while another
// clip opens: what came last stands, the first clip is let go with its
// file, and no failure is said. The graph of the clip opening, taken for
// the one the message made, left that one's file held for good; a close
// meanwhile left the opening without a graph to finish.
TEST_F(PlayerTest, WhatIsAskedWhileAClipOpensStandsAndTheClipOpeningIsLetGo)
{
    const std::string second = m_folder.Path() + "\\second.avi";
    ASSERT_TRUE(WriteNumberedClip(second.c_str(), 160, 120, kFrames, true));
    struct Case {
        const char* name;
        bool anotherClip;
    } const cases[] = {{"another clip chosen", true}, {"the player closed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        COcx1 player;
        ASSERT_TRUE(player.Create(CRect(10, 10, 390, 310), m_frame, 1194));
        if (!player.PlaysThroughGraph())
            GTEST_SKIP() << "the system's own player opens its clips its own way";
        bool taken = true;
        {
            CMessageWhileOpening message([&] {
                if (c.anotherClip)
                    player.SetURL(second.c_str());
                else
                    player.Close();
            });
            message.armed = true;
            taken = player.SetURL(m_clip.c_str());
            message.armed = false;
            ASSERT_TRUE(message.acted) << "no message was answered while the clip opened: this test shows nothing";
        }
        EXPECT_FALSE(taken) << "the clip that was opening counts as taken";
        if (c.anotherClip) {
            EXPECT_STREQ(second.c_str(), player.GetURL());
            EXPECT_TRUE(Pump([&] { return player.GetPosition() > 0.3; }, 10000)) << "the clip chosen does not play";
            EXPECT_EQ(COcx1::kPlaying, player.GetPlayState());
        } else {
            EXPECT_STREQ("", player.GetURL());
            EXPECT_EQ(COcx1::kNoClip, player.GetPlayState());
        }
        EXPECT_TRUE(Pump([&] { return NothingHolds(m_clip); }, 10000)) << "the clip that was opening is held";
        player.Close();
        EXPECT_TRUE(Pump([&] { return NothingHolds(second); }, 10000)) << "the clip chosen is held after its close";
        EXPECT_TRUE(m_messages.empty()) << m_messages[0];
    }
}

// A graph whose RenderFile first sends a message to a window of the
// caller's thread (as the renderer does when its pin connects), then
// comes back at once or only when released.
class FakeGraph : public IGraphBuilder {
public:
    FakeGraph(HWND callerWindow, bool finishes)
        : m_callerWindow(callerWindow), m_release(::CreateEventA(nullptr, TRUE, finishes, nullptr))
    {
    }
    ~FakeGraph() { ::CloseHandle(m_release); }
    void Finish() { ::SetEvent(m_release); }
    LONG refs = 1;
    bool answered = false;

    STDMETHODIMP QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs)); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(::InterlockedDecrement(&refs)); }
    STDMETHODIMP AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    STDMETHODIMP ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP Reconnect(IPin*) override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect(IPin*) override { return E_NOTIMPL; }
    STDMETHODIMP SetDefaultSyncSource() override { return E_NOTIMPL; }
    STDMETHODIMP Connect(IPin*, IPin*) override { return E_NOTIMPL; }
    STDMETHODIMP Render(IPin*) override { return E_NOTIMPL; }
    STDMETHODIMP RenderFile(LPCWSTR, LPCWSTR) override
    {
        DWORD_PTR result = 0;
        answered = ::SendMessageTimeoutA(m_callerWindow, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
        ::WaitForSingleObject(m_release, INFINITE);
        return S_OK;
    }
    STDMETHODIMP AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    STDMETHODIMP SetLogFile(DWORD_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP Abort() override { return E_NOTIMPL; }
    STDMETHODIMP ShouldOperationContinue() override { return E_NOTIMPL; }

private:
    HWND m_callerWindow;
    HANDLE m_release;
};

TEST_F(PlayerTest, FilesThatAreNoClipOrCutOffInTheirHeadersAreRefusedUnopened)
{
    std::ifstream in(m_clip, std::ios::binary);
    const std::string clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(clip.size(), 4096u);
    const std::string mpeg = std::string("\0\0\x01\xBA", 4) + std::string(2044, '\0');
    const std::string mp4 = std::string("\0\0\0\x18", 4) + "ftypmp42" + std::string(500, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        ClipHeader expected;
    } const cases[] = {
        {"whole", clip, ClipHeader::kPlayable},
        {"cut among its frames", clip.substr(0, clip.size() / 2), ClipHeader::kPlayable},
        {"cut in its headers", clip.substr(0, 300), ClipHeader::kDamaged},
        {"only its first chunk", clip.substr(0, 12), ClipHeader::kDamaged},
        {"noise", std::string(4096, 'x'), ClipHeader::kDamaged},
        {"empty", std::string(), ClipHeader::kDamaged},
        {"MPEG program stream", mpeg, ClipHeader::kPlayable},
        {"MPEG-4", mp4, ClipHeader::kPlayable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.Path() + "\\case.avi";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(c.expected, CheckClipHeader(_bstr_t(path.c_str())));
    }
    EXPECT_EQ(ClipHeader::kUnreadable, CheckClipHeader(L"C:\\no such folder\\clip.avi"));
}

TEST_F(PlayerTest, AGraphThatNeverComesBackIsGivenUpOnTime)
{
    {
        // Coming back: its result, the caller's window answering meanwhile.
        FakeGraph graph(m_frame->m_hWnd, true);
        EXPECT_EQ(S_OK, CDirectShowPlayer::RenderWithin(&graph, L"clip.avi", 5000));
        EXPECT_TRUE(graph.answered);
        EXPECT_TRUE(Pump([&] { return graph.refs == 1; }, 5000));
    }
    // Never coming back: the caller goes on after the time given, and the
    // graph stays held by its thread until that ends.
    FakeGraph graph(m_frame->m_hWnd, false);
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_TIMEOUT), CDirectShowPlayer::RenderWithin(&graph, L"clip.avi", 1000));
    const DWORD waited = ::GetTickCount() - start;
    EXPECT_GE(waited, 900u);
    EXPECT_LT(waited, 5000u);
    EXPECT_TRUE(graph.answered);
    EXPECT_EQ(2, graph.refs);
    graph.Finish();
    EXPECT_TRUE(Pump([&] { return graph.refs == 1; }, 5000));
}

}  // namespace
