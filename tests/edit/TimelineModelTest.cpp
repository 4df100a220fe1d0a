/*
 * Builds small timelines by hand and checks the functions that link, order, search and measure
 * their nodes. Nodes start out unlinked, are joined by the insert and add calls and are then
 * queried, so an expectation depends on the links made before it in its test. The links are plain
 * pointers; the test itself owns the nodes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "edit/engine/TimelineModel.h"

namespace {
// Each node has its own heap block, so the references handed out by Make, and the pointers between
// nodes, stay good when the vector grows.
struct Nodes {
    std::vector<std::unique_ptr<CTimelineNode>> all;
    CTimelineNode& Make(int type, double start = 0.0, double stop = 0.0)
    {
        all.push_back(std::make_unique<CTimelineNode>(type));
        all.back()->start = start;
        all.back()->stop = stop;
        return *all.back();
    }
};
}  // namespace

TEST(TimelineModel, LayersTakeTheirPriorityAndAMinusOneAppends)
{
    Nodes n;
    CTimelineNode& group = n.Make(kTimelineGroup);
    CTimelineNode& a = n.Make(kTimelineTrack);
    CTimelineNode& b = n.Make(kTimelineTrack);
    CTimelineNode& c = n.Make(kTimelineTrack);
    CTimelineNode& d = n.Make(kTimelineComposite);
    // The list goes [a], [a, b], [c, a, b], [c, a, b, d]. A priority is the index in it, so c has
    // 0 and b has 2.
    ASSERT_TRUE(TimelineInsertLayer(group, a, -1));
    ASSERT_TRUE(TimelineInsertLayer(group, b, -1));
    ASSERT_TRUE(TimelineInsertLayer(group, c, 0));   // before a
    ASSERT_TRUE(TimelineInsertLayer(group, d, 99));  // past the end: appended
    EXPECT_EQ((std::vector<CTimelineNode*>{&c, &a, &b, &d}), group.layers);
    EXPECT_EQ(0, TimelinePriority(c));
    EXPECT_EQ(2, TimelinePriority(b));

    // A linked track is not linked twice, a source is no layer, a track holds no layers.
    EXPECT_FALSE(TimelineInsertLayer(group, a, -1));
    CTimelineNode& source = n.Make(kTimelineSource);
    EXPECT_FALSE(TimelineInsertLayer(group, source, -1));
    CTimelineNode& e = n.Make(kTimelineTrack);
    EXPECT_FALSE(TimelineInsertLayer(a, e, -1));

    // Returns the former parent and closes the gap, so b moves from 2 to 1. With no parent left,
    // the second call returns null.
    EXPECT_EQ(&group, TimelineDetach(a));
    EXPECT_EQ(nullptr, a.parent);
    EXPECT_EQ(-1, TimelinePriority(a));
    EXPECT_EQ(1, TimelinePriority(b));
    EXPECT_EQ(nullptr, TimelineDetach(a));
}

TEST(TimelineModel, SourcesStayInTimeOrderWhenMoved)
{
    Nodes n;
    CTimelineNode& track = n.Make(kTimelineTrack);
    CTimelineNode& late = n.Make(kTimelineSource, 6, 9);
    CTimelineNode& early = n.Make(kTimelineSource, 0, 6);
    // The later source goes in first, so the expected order can only come from the start times.
    ASSERT_TRUE(TimelineAddSource(track, late));
    ASSERT_TRUE(TimelineAddSource(track, early));
    EXPECT_EQ((std::vector<CTimelineNode*>{&early, &late}), track.sources);
    late.start = -3;  // moved before the other
    late.stop = 0;
    // Changing the times leaves the list as it was; this call moves -3..0 ahead of 0..6.
    TimelineReorder(late);
    EXPECT_EQ((std::vector<CTimelineNode*>{&late, &early}), track.sources);
    EXPECT_FALSE(TimelineAddSource(track, late));
}

TEST(TimelineModel, TransitionAndSourceLookUpByTime)
{
    Nodes n;
    CTimelineNode& track = n.Make(kTimelineTrack);
    CTimelineNode& first = n.Make(kTimelineTransition, 2, 3);
    CTimelineNode& second = n.Make(kTimelineTransition, 5, 7);
    ASSERT_TRUE(TimelineAddTransition(track, second));
    ASSERT_TRUE(TimelineAddTransition(track, first));
    // A transition overlapping one already there is refused; one that only touches it is not.
    CTimelineNode& overlapping = n.Make(kTimelineTransition, 2.5, 4);
    EXPECT_FALSE(TimelineAddTransition(track, overlapping));
    CTimelineNode& touching = n.Make(kTimelineTransition, 3, 4);
    EXPECT_TRUE(TimelineAddTransition(track, touching));
    // Taken out before the lookups: its span 3..4 would answer a bounding search at 3.0 and a
    // forward search from 2.1, where the table expects null and second.
    TimelineDetach(touching);

    struct Case {
        double time;
        int direction;
        CTimelineNode* expected;
    };
    // An exact search matches a start time alone, so 2.5 finds nothing. A bounding search includes
    // the start but not the stop: 2.99 finds first, 3.0 does not. A forward search takes the
    // nearest start at or after the time, so 2.1 skips first although it is still running. An
    // unknown direction such as 7 gives null.
    const Case cases[] = {
        {2.0, kSearchExactlyAt, &first},   {2.5, kSearchExactlyAt, nullptr}, {5.0, kSearchExactlyAt, &second},
        {1.9, kSearchBounding, nullptr},   {2.0, kSearchBounding, &first},   {2.99, kSearchBounding, &first},
        {3.0, kSearchBounding, nullptr},   {6.5, kSearchBounding, &second},  {7.0, kSearchBounding, nullptr},
        {0.0, kSearchForwards, &first},    {2.0, kSearchForwards, &first},   {2.1, kSearchForwards, &second},
        {5.1, kSearchForwards, nullptr},   {2.0, 7, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TimelineTransitionAt(track, c.time, c.direction))
            << "time " << c.time << " direction " << c.direction;

    CTimelineNode& clip = n.Make(kTimelineSource, 1, 4);
    ASSERT_TRUE(TimelineAddSource(track, clip));
    EXPECT_EQ(&clip, TimelineSourceAt(track, 3.9, kSearchBounding));
    EXPECT_EQ(nullptr, TimelineSourceAt(track, 4.0, kSearchBounding));
}

TEST(TimelineModel, GroupSpanComesFromItsContent)
{
    Nodes n;
    CTimelineNode& group = n.Make(kTimelineGroup);
    EXPECT_TRUE(group.layers.empty());
    // Preset to -1, so the zeros expected for an empty group must have been written by the call.
    double start = -1, stop = -1;
    TimelineSpan(group, start, stop);
    EXPECT_EQ(0.0, start);
    EXPECT_EQ(0.0, stop);

    CTimelineNode& track1 = n.Make(kTimelineTrack);
    CTimelineNode& track2 = n.Make(kTimelineTrack);
    TimelineInsertLayer(group, track1, -1);
    TimelineInsertLayer(group, track2, -1);
    CTimelineNode& a = n.Make(kTimelineSource, 2, 8);
    CTimelineNode& b = n.Make(kTimelineSource, 5, 11.5);
    TimelineAddSource(track1, a);
    TimelineAddSource(track2, b);
    // The span begins at 0 although the first source starts at 2; it ends at the latest stop of
    // its tracks, the larger of 8 and 11.5.
    TimelineSpan(group, start, stop);
    EXPECT_EQ(0.0, start);
    EXPECT_DOUBLE_EQ(11.5, stop);
    TimelineSpan(track1, start, stop);
    EXPECT_DOUBLE_EQ(8.0, stop);
    // An effect past the sources lengthens its track.
    CTimelineNode& effect = n.Make(kTimelineEffect, 0, 12);
    TimelineInsertEffect(track1, effect, -1);
    TimelineSpan(group, start, stop);
    EXPECT_DOUBLE_EQ(12.0, stop);
}

TEST(TimelineModel, MediaTimeFollowsTheMediaSpan)
{
    struct Case {
        double start, stop, mediaStart, mediaStop, time, expected;
    };
    // The elapsed share of the timeline span is applied to the media span: 2.5 of 5 seconds is
    // half, and half of 0..10 is 5. An empty span has no such share (it would divide by zero), so
    // mediaStart is the answer.
    const Case cases[] = {
        {0, 10, 0, 10, 4, 4},       // one to one
        {3, 13, 0, 10, 4, 1},       // placed later on the timeline
        {0, 5, 2, 7, 0, 2},         // a cut start
        {0, 5, 0, 10, 2.5, 5},      // played at twice the speed
        {6, 6, 1, 4, 6, 1},         // an empty span shows the first moment
    };
    for (const Case& c : cases) {
        CTimelineNode source(kTimelineSource);
        source.start = c.start;
        source.stop = c.stop;
        source.mediaStart = c.mediaStart;
        source.mediaStop = c.mediaStop;
        EXPECT_DOUBLE_EQ(c.expected, TimelineMediaTime(source, c.time)) << c.start << ".." << c.stop << " at " << c.time;
    }
}

TEST(TimelineModel, PropertyInForceAtATime)
{
    CTimelineNode effect(kTimelineEffect);
    // An entry is a name, a value and the time from which it holds. The latest entry not after the
    // asked time wins: width is 110 at 1.9 and 50 from exactly 2. Names match in any case, and an
    // absent name gives the caller's default, here -1.
    effect.properties = {{"Width", 110, 0}, {"height", 100, 0}, {"Width", 50, 2}};
    EXPECT_EQ(110, TimelineProperty(effect, "width", 0, -1));
    EXPECT_EQ(110, TimelineProperty(effect, "WIDTH", 1.9, -1));
    EXPECT_EQ(50, TimelineProperty(effect, "Width", 2, -1));
    EXPECT_EQ(100, TimelineProperty(effect, "Height", 5, -1));
    EXPECT_EQ(-1, TimelineProperty(effect, "OffsetX", 0, -1));
}

TEST(TimelineModel, EffectsAndTransitionsOnlyWhereTheyBelong)
{
    CTimelineNode source(kTimelineSource), effect(kTimelineEffect), transition(kTimelineTransition),
        other(kTimelineEffect);
    EXPECT_TRUE(TimelineInsertEffect(source, effect, -1));
    EXPECT_FALSE(TimelineInsertEffect(effect, other, -1));  // an effect carries no effect
    EXPECT_FALSE(TimelineAddTransition(source, transition));  // a source carries no transition
    // The type of the node passed in is checked as well as that of its holder.
    EXPECT_FALSE(TimelineInsertEffect(source, transition, -1));
}
