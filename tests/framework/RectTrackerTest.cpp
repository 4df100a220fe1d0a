// The rectangle tracker: where its handles are hit, and rectangles drawn
// and moved with the real mouse (SendInput) inside the tracking loop.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/TestApp.h"

namespace {

struct HitCase {
    UINT style;
    POINT point;
    int expected;
};

TEST(RectTracker, HitTestFindsHandlesBodyAndOutside)
{
    // Rectangle 50,50 - 150,130 with 7-pixel handles: outside handles end
    // at the edges, inside ones start there; side handles sit mid-edge.
    const UINT outside = CRectTracker::solidLine | CRectTracker::resizeOutside;
    const UINT inside = CRectTracker::dottedLine | CRectTracker::resizeInside;
    const HitCase cases[] = {
        {outside, {46, 46}, CRectTracker::hitTopLeft},
        {outside, {153, 46}, CRectTracker::hitTopRight},
        {outside, {153, 133}, CRectTracker::hitBottomRight},
        {outside, {46, 133}, CRectTracker::hitBottomLeft},
        {outside, {100, 46}, CRectTracker::hitTop},
        {outside, {153, 90}, CRectTracker::hitRight},
        {outside, {100, 133}, CRectTracker::hitBottom},
        {outside, {46, 90}, CRectTracker::hitLeft},
        {outside, {100, 90}, CRectTracker::hitMiddle},
        {outside, {52, 52}, CRectTracker::hitMiddle},
        {outside, {10, 10}, CRectTracker::hitNothing},
        {outside, {160, 90}, CRectTracker::hitNothing},
        {inside, {52, 52}, CRectTracker::hitTopLeft},
        {inside, {147, 127}, CRectTracker::hitBottomRight},
        {inside, {46, 46}, CRectTracker::hitNothing},
        {inside, {100, 90}, CRectTracker::hitMiddle},
        // Without resize handles only the body counts.
        {CRectTracker::solidLine, {52, 52}, CRectTracker::hitMiddle},
        {CRectTracker::solidLine, {46, 46}, CRectTracker::hitNothing},
    };
    for (const HitCase& c : cases) {
        CRectTracker tracker(CRect(50, 50, 150, 130), c.style);
        EXPECT_EQ(c.expected, tracker.HitTest(c.point)) << "style " << c.style << " at " << c.point.x << ","
                                                        << c.point.y;
    }

    CRectTracker tracker(CRect(50, 50, 150, 130), outside);
    CRect trueRect;
    tracker.GetTrueRect(&trueRect);
    EXPECT_EQ(CRect(43, 43, 157, 137), trueRect);
    EXPECT_EQ(0xFFu, tracker.GetHandleMask());
    // A small rectangle has no room for side handles.
    tracker.m_rect.SetRect(0, 0, 20, 20);
    EXPECT_EQ(0x0Fu, tracker.GetHandleMask());
}

TEST(RectTracker, NormalizeHitFollowsAnInvertedRectangle)
{
    struct Case {
        RECT rect;
        int hit;
        int expected;
    };
    const Case cases[] = {
        {{50, 50, 150, 130}, CRectTracker::hitTopLeft, CRectTracker::hitTopLeft},
        {{150, 50, 50, 130}, CRectTracker::hitTopLeft, CRectTracker::hitTopRight},
        {{150, 50, 50, 130}, CRectTracker::hitRight, CRectTracker::hitLeft},
        {{150, 50, 50, 130}, CRectTracker::hitTop, CRectTracker::hitTop},
        {{50, 130, 150, 50}, CRectTracker::hitTopLeft, CRectTracker::hitBottomLeft},
        {{50, 130, 150, 50}, CRectTracker::hitBottom, CRectTracker::hitTop},
        {{150, 130, 50, 50}, CRectTracker::hitTopLeft, CRectTracker::hitBottomRight},
        {{150, 130, 50, 50}, CRectTracker::hitMiddle, CRectTracker::hitMiddle},
    };
    for (const Case& c : cases) {
        CRectTracker tracker(&c.rect, CRectTracker::resizeOutside);
        EXPECT_EQ(c.expected, tracker.NormalizeHit(c.hit)) << c.hit;
    }
}

// Keeps the rectangle inside 0,0 - 200,150 without changing its size when
// it is moved, as a cropping tracker does.
class CBoundedTracker : public CRectTracker {
public:
    using CRectTracker::CRectTracker;
    int adjustments = 0;
    void AdjustRect(int nHandle, LPRECT r) override
    {
        ++adjustments;
        if (nHandle == hitMiddle && r->right > 200)
            ::OffsetRect(r, 200 - r->right, 0);
    }
};

class TrackerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_wnd.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                                   "Tracker", WS_POPUP | WS_VISIBLE, 100, 100, 300, 220, nullptr, nullptr));
        m_wnd.SetForegroundWindow();
        PumpPending();
    }
    void TearDown() override { m_wnd.DestroyWindow(); }

    POINT Screen(int x, int y) const
    {
        POINT p = {x, y};
        ::ClientToScreen(m_wnd.GetSafeHwnd(), &p);
        return p;
    }
    static void Send(DWORD flags, POINT screen)
    {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = static_cast<LONG>((screen.x * 65535 + ::GetSystemMetrics(SM_CXSCREEN) / 2) /
                                     (::GetSystemMetrics(SM_CXSCREEN) - 1));
        in.mi.dy = static_cast<LONG>((screen.y * 65535 + ::GetSystemMetrics(SM_CYSCREEN) / 2) /
                                     (::GetSystemMetrics(SM_CYSCREEN) - 1));
        in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        ::SendInput(1, &in, sizeof(in));
    }
    // Presses the button at `from`, then runs `track` (which enters the
    // tracking loop) while a timer moves the mouse to `to` and lets go.
    template <typename Track>
    BOOL Drag(POINT from, POINT to, Track track)
    {
        Send(0, Screen(from.x, from.y));
        Send(MOUSEEVENTF_LEFTDOWN, Screen(from.x, from.y));
        EXPECT_TRUE(PumpUntil([] { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }));
        PumpPending();
        s_steps = {
            [=] { Send(0, Screen((from.x + to.x) / 2, (from.y + to.y) / 2)); },
            [=] { Send(0, Screen(to.x, to.y)); },
            [=] { Send(MOUSEEVENTF_LEFTUP, Screen(to.x, to.y)); },
        };
        s_next = 0;
        UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &Step);
        BOOL result = track(CPoint(from));
        ::KillTimer(nullptr, timer);
        PumpPending();
        return result;
    }
    static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_next < s_steps.size())
            s_steps[s_next++]();
    }
    static std::vector<std::function<void()>> s_steps;
    static size_t s_next;
    CWnd m_wnd;
};
std::vector<std::function<void()>> TrackerWindow::s_steps;
size_t TrackerWindow::s_next = 0;

TEST_F(TrackerWindow, RubberBandFollowsTheMouse)
{
    CRectTracker tracker;
    BOOL drawn = Drag({40, 30}, {140, 110}, [&](CPoint p) { return tracker.TrackRubberBand(&m_wnd, p, FALSE); });
    EXPECT_TRUE(drawn);
    EXPECT_EQ(CRect(40, 30, 140, 110), tracker.m_rect);
    EXPECT_EQ(nullptr, ::GetCapture());

    // Drawn up and to the left with inversion allowed the rectangle stays inverted.
    drawn = Drag({150, 120}, {60, 50}, [&](CPoint p) { return tracker.TrackRubberBand(&m_wnd, p, TRUE); });
    EXPECT_TRUE(drawn);
    EXPECT_EQ(CRect(150, 120, 60, 50), tracker.m_rect);
}

TEST_F(TrackerWindow, TrackMovesThroughAdjustRect)
{
    CBoundedTracker tracker(CRect(50, 40, 130, 100), CRectTracker::solidLine | CRectTracker::resizeOutside);
    // Grabbed in the middle and pushed 120 to the right: stopped at 200.
    BOOL done = Drag({90, 70}, {210, 80}, [&](CPoint p) { return tracker.Track(&m_wnd, p, FALSE); });
    EXPECT_TRUE(done);
    EXPECT_EQ(CRect(120, 50, 200, 110), tracker.m_rect);
    EXPECT_GT(tracker.adjustments, 0);

    // The top-left handle resizes; without inversion it stops m_sizeMin short.
    tracker.m_sizeMin = CSize(20, 20);
    done = Drag({116, 46}, {250, 200}, [&](CPoint p) { return tracker.Track(&m_wnd, p, FALSE); });
    EXPECT_TRUE(done);
    EXPECT_EQ(CRect(180, 90, 200, 110), tracker.m_rect);

    // Off the tracker nothing is tracked.
    EXPECT_FALSE(tracker.Track(&m_wnd, CPoint(5, 5)));
}

}  // namespace
