// The row arithmetic of the sizing bars: sharing a row's length, where the
// bars stand, and what dragging an edge between two of them may and does do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/BarRowLayout.h"

namespace {

using barrow::RowBar;

// A sizing bar for the tables below. The sizing flag stays at RowBar's default and the minimum
// thickness is 32 throughout, so a case states only what it varies.
RowBar Bar(int32_t length, int32_t thickness, int32_t minLength = 33, bool keep = false)
{
    RowBar bar;
    bar.length = length;
    bar.thickness = thickness;
    bar.minLength = minLength;
    bar.minThickness = 32;
    bar.keepSize = keep;
    return bar;
}

// A bar that cannot change length: its minimum equals its length and sizing is off. Its thickness
// of 20 differs from the other bars' 100, and the thickness check leaves it out.
RowBar Fixed(int32_t length)
{
    RowBar bar = Bar(length, 20, length);
    bar.sizing = false;
    return bar;
}

// Reduces a row to its lengths, so that one comparison covers the whole row and a failure prints
// all of them.
std::vector<int32_t> Lengths(const std::vector<RowBar>& row)
{
    std::vector<int32_t> lengths;
    for (const RowBar& bar : row)
        lengths.push_back(bar.length);
    return lengths;
}

struct ShareCase {
    const char* name;
    std::vector<RowBar> row;
    // Index of the bar that asks for the sharing. The same shortage can end differently depending
    // on whether this bar or one before it fails to fit.
    size_t self;
    int32_t total;
    bool settled;
    // Index of the first bar that leaves the row, or -1 when the row stays whole.
    int breakAt;
    std::vector<int32_t> lengths;
    int32_t thickness;  // of every sizing bar before the break, 0: unchanged
};

TEST(BarRowLayout, SharingARowsLength)
{
    // Sizing bars add up to the total: 205 over two bars of 100 leaves 5 pixels, shared 3 and 2,
    // giving 103 and 102. A fixed bar counts 2 less than its length, so 300 - (50 - 2) leaves 252
    // for the other. The expected thickness is the largest among the sizing bars, 180 for 150 and
    // 180.
    const ShareCase cases[] = {
        {"one bar takes the whole difference", {Bar(260, 160)}, 0, 600, true, -1, {600}, 160},
        {"one bar gives back when the row shrinks", {Bar(600, 160)}, 0, 300, true, -1, {300}, 160},
        {"two bars share a growth pixel by pixel", {Bar(100, 150), Bar(100, 180)}, 0, 205, true, -1, {103, 102}, 180},
        {"two bars share a loss", {Bar(200, 150), Bar(100, 150)}, 0, 296, true, -1, {198, 98}, 150},
        {"a bar at its minimum gives no more",
         {Bar(40, 100, 40), Bar(200, 100)}, 0, 140, true, -1, {40, 100}, 100},
        {"a bar just shown keeps its size while others can give",
         {Bar(100, 100, 33, true), Bar(100, 100)}, 0, 180, true, -1, {100, 80}, 100},
        {"kept sizes give way when nothing else can",
         {Bar(100, 100, 33, true), Bar(40, 100, 40)}, 0, 120, true, -1, {80, 40}, 100},
        {"a fixed bar keeps its length and takes it from the total",
         {Bar(100, 100), Fixed(50)}, 0, 300, true, -1, {252, 50}, 100},
        {"bars past the total move to a row of their own",
         {Bar(100, 100, 60), Bar(100, 100, 60), Bar(100, 100, 60)}, 0, 120, true, 2, {60, 60, 100}, 100},
        {"the asking bar alone too long takes its minimum",
         {Bar(100, 100, 60), Bar(100, 100, 200)}, 1, 150, true, -1, {100, 200}, 0},
        {"a bar before the asking one that no longer fits breaks the row above it",
         {Bar(100, 100, 200), Bar(100, 100, 33)}, 1, 150, false, 1, {100, 100}, 0},
        {"every bar at its minimum and still too long stops there",
         {Bar(40, 100, 40), Bar(40, 100, 40)}, 0, 79, true, -1, {40, 40}, 100},
    };
    for (const ShareCase& c : cases) {
        // Sharing changes the row in place, so each case works on a copy of its constant table
        // entry.
        std::vector<RowBar> row = c.row;
        const barrow::ShareResult result = barrow::ShareRowLength(row, c.self, c.total);
        EXPECT_EQ(result.settled, c.settled) << c.name;
        EXPECT_EQ(result.breakAt, c.breakAt) << c.name;
        EXPECT_EQ(Lengths(row), c.lengths) << c.name;
        for (size_t i = 0; i < row.size(); ++i) {
            // The keep mark lasts for one sharing only: it is gone from every bar afterwards, even
            // when the row breaks.
            EXPECT_FALSE(row[i].keepSize) << c.name << " bar " << i;
            // A zero thickness skips the check, as do fixed bars and bars from the break onwards.
            // The cast keeps the comparison with breakAt signed.
            if (c.thickness && row[i].sizing && (c.breakAt < 0 || static_cast<int>(i) < c.breakAt)) {
                EXPECT_EQ(row[i].thickness, c.thickness) << c.name << " bar " << i;
            }
        }
    }
}

TEST(BarRowLayout, BarsStandOneAfterTheOtherOverlappingByTwo)
{
    EXPECT_EQ(barrow::AlignRow({}), std::vector<int32_t>{});
    EXPECT_EQ(barrow::AlignRow({Bar(300, 1)}), std::vector<int32_t>({0}));
    // Each bar starts 2 before the end of the previous one: 0 + 100 - 2 = 98, then 98 + 50 - 2 =
    // 146. The last bar's length has no effect.
    EXPECT_EQ(barrow::AlignRow({Bar(100, 1), Bar(50, 1), Bar(70, 1)}), std::vector<int32_t>({0, 98, 146}));
}

struct EdgeCase {
    const char* name;
    std::vector<int32_t> lengths;
    // Index of the bar just after the edge, so 1 lies between bars 0 and 1, and the bar count
    // means the row's end.
    size_t edge;
    int32_t d;
    std::vector<int32_t> after;
};

// The sum of the lengths never changes. Moving edge 1 of 100, 40, 100 by 20 takes 7 from the
// middle bar, down to its minimum of 33, and the other 13 from the last: 120, 33, 87.
TEST(BarRowLayout, DraggingTheEdgeBetweenTwoBars)
{
    // Minimum length 33 throughout.
    const EdgeCase cases[] = {
        {"forward: the bar before grows, the next gives", {100, 100}, 1, 30, {130, 70}},
        {"back: the bar after grows, the one before gives", {100, 100}, 1, -30, {70, 130}},
        {"bars further on give once the nearest is at its minimum", {100, 40, 100}, 1, 20, {120, 33, 87}},
        {"bars further back give in turn", {100, 40, 100}, 2, -20, {87, 33, 120}},
        {"nothing left to give: nothing grows past it", {100, 33}, 1, 50, {100, 33}},
        {"an edge at the row's end moves nothing", {100, 100}, 2, 10, {100, 100}},
    };
    for (const EdgeCase& c : cases) {
        std::vector<RowBar> row;
        for (int32_t length : c.lengths)
            row.push_back(Bar(length, 100));
        barrow::MoveInnerEdge(row, c.edge, c.d);
        EXPECT_EQ(Lengths(row), c.after) << c.name;
    }
}

TEST(BarRowLayout, AnEdgeGoesNoFurtherThanTheBarsCanGive)
{
    // With a minimum of 33 the bars can give 67, 17, 0 and 47. The lower limit is minus the sum
    // before the edge, the upper one the sum after it.
    const std::vector<RowBar> row = {Bar(100, 1), Bar(50, 1), Bar(33, 1), Bar(80, 1)};
    int32_t lower = 0, upper = 0;
    barrow::InnerEdgeLimits(row, 2, lower, upper);
    EXPECT_EQ(lower, -(67 + 17));
    EXPECT_EQ(upper, 0 + 47);
    barrow::InnerEdgeLimits(row, 1, lower, upper);
    EXPECT_EQ(lower, -67);
    // Bar 2 is already at its minimum and adds nothing, but the bar beyond it still counts, so the
    // limit is 64.
    EXPECT_EQ(upper, 17 + 47);
}

}  // namespace
