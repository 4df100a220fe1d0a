// The placement rectangle's arithmetic: the tracker's adjustment while it is
// dragged, its first placement per edit mode and its mapping onto the
// picture's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "edit/EditGeometry.h"

// Found by the test macros through the argument's namespace.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

TEST(EditGeometry, AdjustKeepsTheRectangleOnThePictureAndAtLeastItsMinimum)
{
    const RECT bounds{10, 10, 210, 160};
    struct Case {
        const char* what;
        int handle;
        RECT in, out;
    } const cases[] = {
        {"moved past the left edge keeps its size", 8, {0, 50, 60, 90}, {10, 50, 70, 90}},
        {"moved past the bottom-right keeps its size", 8, {180, 140, 230, 170}, {160, 130, 210, 160}},
        {"moved inside stays", 8, {50, 50, 90, 90}, {50, 50, 90, 90}},
        {"left handle below 20 wide stops at 20", 7, {95, 50, 100, 90}, {80, 50, 100, 90}},
        {"left handle past the edge stops at it", 7, {2, 50, 100, 90}, {10, 50, 100, 90}},
        {"right handle past the edge stops at it", 5, {50, 50, 300, 90}, {50, 50, 210, 90}},
        {"right handle below 20 wide stops at 20", 5, {50, 50, 55, 90}, {50, 50, 70, 90}},
        {"top handle below 20 high stops at 20", 4, {50, 85, 90, 90}, {50, 70, 90, 90}},
        {"bottom-right corner past both edges", 2, {50, 50, 400, 400}, {50, 50, 210, 160}},
        {"top-left corner too small both ways", 0, {89, 89, 90, 90}, {70, 70, 90, 90}},
    };
    for (const Case& c : cases) {
        RECT r = c.in;
        AdjustTrackerRect(c.handle, r, bounds, 20, 20);
        EXPECT_EQ(r, c.out) << c.what;
    }
}

TEST(EditGeometry, FirstPlacementPerMode)
{
    const RECT shown{100, 50, 500, 350};  // 400 x 300
    EXPECT_EQ(PlaceTrackerRect(kEditModeCrop, shown, 0, 0), (RECT{101, 51, 301, 201}));
    EXPECT_EQ(PlaceTrackerRect(kEditModeSignaturePicture, shown, 125, 50), (RECT{101, 51, 226, 101}));
    EXPECT_EQ(PlaceTrackerRect(kEditModeSignatureText, shown, 80, 16), (RECT{101, 51, 179, 65}));
    EXPECT_EQ(PlaceTrackerRect(kEditModeRedEye, shown, 10, 10), (RECT{-1, -1, -1, -1}));
    // A crop may reach the picture's edges; placed items stay one pixel in.
    EXPECT_EQ(TrackerBounds(kEditModeCrop, shown), shown);
    EXPECT_EQ(TrackerBounds(kEditModeSignatureText, shown), (RECT{101, 51, 499, 349}));

    int32_t w = 0, h = 0;
    const struct {
        int32_t inW, inH, outW, outH;
    } signatures[] = {{500, 100, 125, 25}, {100, 400, 25, 100}, {1000, 1000, 100, 100}, {60, 40, 60, 40}};
    for (const auto& s : signatures) {
        FitSignatureSize(s.inW, s.inH, w, h);
        EXPECT_EQ(w, s.outW) << s.inW << "x" << s.inH;
        EXPECT_EQ(h, s.outH) << s.inW << "x" << s.inH;
    }
    // A text wider than the picture: the picture's width, as many lines as
    // it was wrapped into (a word that moves down whole may take one more
    // than the width says).
    FitSignatureText(1000, 16, 3, 400, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 48);
    FitSignatureText(1000, 16, 4, 400, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 64);
    FitSignatureText(300, 16, 1, 400, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 16);
}

// The signature text's area is the tracker grown by its dotted line (the
// extent the text was measured for); on a picture shown smaller than its
// own size it maps edge by edge and stays inside the picture.
TEST(EditGeometry, SignatureTextAreaOnThePicturePixels)
{
    const RECT shown{100, 50, 500, 350};  // 400 x 300 shown
    struct Case {
        const char* what;
        RECT tracker;
        int32_t realW, realH;
        int32_t x, y, width, height;
    } const cases[] = {
        {"shown at its size: the text's own extent", {101, 51, 179, 65}, 400, 300, 0, 0, 80, 16},
        {"shown at a quarter: everything times four", {111, 61, 179, 65}, 1600, 1200, 40, 40, 280, 24},
        {"shown at 0.4: edges rounded down", {101, 51, 179, 65}, 1000, 750, 0, 0, 200, 40},
        {"reaching the picture's edges", {101, 333, 499, 349}, 1000, 750, 0, 705, 1000, 45},
    };
    for (const Case& c : cases) {
        const SignatureTextArea a = MapSignatureTextArea(c.tracker, shown, c.realW, c.realH);
        EXPECT_EQ(a.shownWidth, c.tracker.right - c.tracker.left + 2) << c.what;
        EXPECT_EQ(a.shownHeight, c.tracker.bottom - c.tracker.top + 2) << c.what;
        EXPECT_EQ(a.x, c.x) << c.what;
        EXPECT_EQ(a.y, c.y) << c.what;
        EXPECT_EQ(a.width, c.width) << c.what;
        EXPECT_EQ(a.height, c.height) << c.what;
        EXPECT_LE(a.x + a.width, c.realW) << c.what;
        EXPECT_LE(a.y + a.height, c.realH) << c.what;
        EXPECT_DOUBLE_EQ(a.scaleX, c.realW / 400.0) << c.what;
    }
}

TEST(EditGeometry, MappingOntoThePicturePixels)
{
    const RECT shown{100, 50, 500, 350};  // 400 x 300 shown
    const RECT tracker{110, 60, 150, 100};
    struct Case {
        int32_t mode;
        int32_t realW, realH;
        TrackerMapping expected;
    } const cases[] = {
        {kEditModeSignatureText, 400, 300, {400, 300, 40, 40, 10, 50}},
        {kEditModeSignaturePicture, 400, 300, {400, 300, 40, 40, 10, 251}},
        {kEditModeRedEye, 400, 300, {400, 300, 40, 40, 10, 251}},
        {kEditModeCrop, 400, 300, {400, 300, 40, 40, 10, 10}},
        // Shown at a quarter of its size, everything times four (truncated).
        {kEditModeCrop, 1600, 1200, {400, 300, 160, 160, 40, 40}},
        {kEditModeCrop, 1000, 750, {400, 300, 100, 100, 25, 25}},
    };
    for (const Case& c : cases) {
        const TrackerMapping m = MapTrackerToPicture(c.mode, tracker, shown, c.realW, c.realH);
        EXPECT_EQ(m.displayWidth, c.expected.displayWidth) << c.mode;
        EXPECT_EQ(m.width, c.expected.width) << c.mode << " " << c.realW;
        EXPECT_EQ(m.height, c.expected.height) << c.mode << " " << c.realW;
        EXPECT_EQ(m.x, c.expected.x) << c.mode << " " << c.realW;
        EXPECT_EQ(m.y, c.expected.y) << c.mode << " " << c.realW;
    }
}

// The tracker kept on the picture: a rectangle taken onto the picture comes
// back to the same screen pixels while the picture is shown as before, and
// over the same spot of the picture wherever and however large it is shown
// after a layout, inside the bounds there.
TEST(EditGeometry, TrackerKeepsItsSpotOfThePictureAcrossLayouts)
{
    const int32_t realW = 1600, realH = 1200;
    const RECT before{100, 50, 500, 350};  // shown at a quarter
    const struct {
        const char* what;
        int32_t mode;
        RECT tracker;
    } trackers[] = {
        {"crop at the corner", kEditModeCrop, {100, 50, 300, 200}},
        {"text inside", kEditModeSignatureText, {131, 71, 209, 85}},
        {"picture at the bottom right", kEditModeSignaturePicture, {374, 298, 499, 349}},
    };
    const struct {
        const char* what;
        RECT shown;
    } layouts[] = {
        {"the same", {100, 50, 500, 350}},
        {"moved, same size", {37, 12, 437, 312}},
        {"smaller, at 0.3", {20, 80, 500, 440}},
        {"larger, at 0.71", {6, 61, 1142, 913}},
        {"at its size", {0, 0, 1600, 1200}},
    };
    for (const auto& t : trackers) {
        const PictureRect spot = TrackerOnPicture(t.tracker, before, realW, realH);
        for (const auto& l : layouts) {
            SCOPED_TRACE(std::string(t.what) + ", " + l.what);
            const RECT r = TrackerOnScreen(t.mode, spot, l.shown, realW, realH);
            const double sx = (l.shown.right - l.shown.left) / 400.0, sy = (l.shown.bottom - l.shown.top) / 300.0;
            const RECT bounds = TrackerBounds(t.mode, l.shown);
            // The spot, to the nearest pixel, kept inside the bounds.
            auto closeTo = [](LONG shownAt, double wanted, LONG low, LONG high) {
                const double inside = wanted < low ? low : wanted > high ? high : wanted;
                return std::fabs(shownAt - inside) <= 1.0;
            };
            const double left = l.shown.left + (t.tracker.left - before.left) * sx;
            const double top = l.shown.top + (t.tracker.top - before.top) * sy;
            const double right = l.shown.left + (t.tracker.right - before.left) * sx;
            const double bottom = l.shown.top + (t.tracker.bottom - before.top) * sy;
            EXPECT_TRUE(closeTo(r.left, left, bounds.left, bounds.right)) << r;
            EXPECT_TRUE(closeTo(r.top, top, bounds.top, bounds.bottom)) << r;
            EXPECT_TRUE(closeTo(r.right, right, bounds.left, bounds.right)) << r;
            EXPECT_TRUE(closeTo(r.bottom, bottom, bounds.top, bounds.bottom)) << r;
            EXPECT_GE(r.left, bounds.left) << r;
            EXPECT_GE(r.top, bounds.top) << r;
            EXPECT_LE(r.right, bounds.right) << r;
            EXPECT_LE(r.bottom, bounds.bottom) << r;
            if (l.shown.left == before.left && l.shown.right == before.right && l.shown.top == before.top) {
                EXPECT_EQ(r, t.tracker) << "not back on its pixels";
            }
            if (l.shown.right - l.shown.left == 400) {
                // Moved only: the same size, moved with the picture.
                EXPECT_EQ(r.right - r.left, t.tracker.right - t.tracker.left);
                EXPECT_EQ(r.left - l.shown.left, t.tracker.left - before.left);
            }
        }
    }
    // A rectangle wider than the bounds there (a pixel of rounding) is cut
    // to them, not pushed past the other edge.
    const PictureRect whole{0, 0, 1600, 1200};
    EXPECT_EQ(TrackerOnScreen(kEditModeSignatureText, whole, before, realW, realH),
              TrackerBounds(kEditModeSignatureText, before));
}

// The placed signature text keeps its lines and its size on the picture at
// another layout: the stamp takes its corner from where the tracker is now
// and the rest from the placement; the tracker shows it grown by how much
// larger the picture is shown now.
TEST(EditGeometry, PlacedSignatureTextAtAnotherLayout)
{
    const RECT placedOn{100, 50, 500, 350};  // 1600 x 1200 shown at a quarter
    const SignatureTextArea placed = MapSignatureTextArea(RECT{131, 71, 209, 85}, placedOn, 1600, 1200);
    ASSERT_EQ(placed.width, 320);
    ASSERT_EQ(placed.x, 120);
    // Shown at 0.3 now, the tracker where the same spot is.
    const RECT now{20, 80, 500, 440};
    const PictureRect spot = TrackerOnPicture(RECT{131, 71, 209, 85}, placedOn, 1600, 1200);
    const RECT tracker = TrackerOnScreen(kEditModeSignatureText, spot, now, 1600, 1200);
    const SignatureTextArea moved =
        MoveSignatureTextArea(placed, MapSignatureTextArea(tracker, now, 1600, 1200), 1600, 1200);
    EXPECT_NEAR(moved.x, placed.x, 4);
    EXPECT_NEAR(moved.y, placed.y, 4);
    EXPECT_EQ(moved.width, placed.width);
    EXPECT_EQ(moved.height, placed.height);
    EXPECT_EQ(moved.shownWidth, placed.shownWidth);
    EXPECT_DOUBLE_EQ(moved.scaleX, placed.scaleX);
    // Near the picture's right edge the size is cut there.
    SignatureTextArea atEdge = MapSignatureTextArea(tracker, now, 1600, 1200);
    atEdge.x = 1500;
    EXPECT_EQ(MoveSignatureTextArea(placed, atEdge, 1600, 1200).width, 100);
    // Without a placement, the area as the tracker is now.
    EXPECT_EQ(MoveSignatureTextArea(SignatureTextArea{}, atEdge, 1600, 1200).x, 1500);
    EXPECT_EQ(MoveSignatureTextArea(SignatureTextArea{}, atEdge, 1600, 1200).shownWidth, atEdge.shownWidth);

    // In the tracker: the placement's lines, grown by 480 / 400.
    const SignatureTextArea shown = ShownSignatureTextArea(placed, 96, 19, 480, 360, 1600, 1200);
    EXPECT_EQ(shown.shownWidth, placed.shownWidth);
    EXPECT_DOUBLE_EQ(shown.scaleX, 1.2);
    EXPECT_DOUBLE_EQ(shown.scaleY, 1.2);
    EXPECT_EQ(shown.width, 96);
    EXPECT_EQ(shown.height, 19);
    EXPECT_EQ(shown.x, 0);
}

}  // namespace
