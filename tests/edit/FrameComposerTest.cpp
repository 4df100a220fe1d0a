/*
 * Checks how a timeline is turned into pictures and sound for a given moment, using invented media
 * instead of files. Each test builds a node tree, asks for a frame or a block of samples, and
 * compares the result with values worked out by hand. The fake media encode their identity and
 * media time in the pixels, so a single pixel tells which clip was shown and from what point in
 * it. Sound is a constant level for each medium, so a mixed sample is a plain sum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/engine/FrameComposer.h"

namespace {
// Media whose pictures carry their name's colour in red and green and their moment in blue (10 per second),
// and whose sound is a constant level per medium.
class FakeMedia : public IMediaProvider {
public:
    std::map<std::wstring, uint32_t> colours;  // 0x00RRGG00
    std::map<std::wstring, int16_t> levels;
    // Fills the whole picture with one pixel value. An unknown medium returns false and leaves the
    // target untouched.
    bool VideoFrame(const std::wstring& media, double mediaTime, const CVideoFrameRef& target) override
    {
        auto found = colours.find(media);
        if (found == colours.end())
            return false;
        // Rounding matters because a product such as 5.9 times 10 may fall just below 59 in
        // floating point. The mask makes blue wrap at 256, that is at 25.6 seconds of media time,
        // so the tests stay below that.
        uint32_t pixel = 0xFF000000u | found->second | static_cast<uint32_t>(std::lround(mediaTime * 10) & 0xFF);
        for (int32_t y = 0; y < target.height; ++y)
            for (int32_t x = 0; x < target.width; ++x)
                reinterpret_cast<uint32_t*>(target.bits + y * target.stride)[x] = pixel;
        return true;
    }
    // Ignores the time and rate, as the level does not change. The count is in sample frames,
    // hence the multiplication by the channels.
    bool AudioSamples(const std::wstring& media, double, int, int channels, size_t count, int16_t* out) override
    {
        auto found = levels.find(media);
        if (found == levels.end())
            return false;
        std::fill(out, out + count * channels, found->second);
        return true;
    }
};

// Builds a node tree without COM. The nodes refer to each other, and this structure owns them all,
// so it must outlive every use of the tree.
struct Timeline {
    // Must be declared before the group, whose initialiser calls Make and stores the new node
    // here. Each node has its own allocation, so references to nodes stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<CTimelineNode>> all;
    CTimelineNode& group;
    explicit Timeline(bool video) : group(Make(kTimelineGroup)) { group.video = video; }
    CTimelineNode& Make(int type, double start = 0, double stop = 0)
    {
        all.push_back(std::make_unique<CTimelineNode>(type));
        all.back()->start = start;
        all.back()->stop = stop;
        return *all.back();
    }
    CTimelineNode& Track()
    {
        CTimelineNode& track = Make(kTimelineTrack);
        TimelineInsertLayer(group, track, -1);
        return track;
    }
    // Makes the media span as long as the timeline span: a clip from 0 to 10 with a media start of
    // 2 covers media time 2 to 12.
    CTimelineNode& Clip(CTimelineNode& track, const wchar_t* name, double start, double stop, double mediaStart = 0)
    {
        CTimelineNode& source = Make(kTimelineSource, start, stop);
        source.mediaName = name;
        source.mediaStart = mediaStart;
        source.mediaStop = mediaStart + (stop - start);
        TimelineAddSource(track, source);
        return source;
    }
};

// A picture buffer together with the view of it that the composer writes to. The view points into
// the vector, so the vector must not be resized, and a copy's view would still point at the
// original's pixels.
struct Frame {
    std::vector<uint32_t> pixels;
    CVideoFrameRef ref;
    Frame(int32_t w, int32_t h) : pixels(static_cast<size_t>(w) * h)
    {
        ref = {reinterpret_cast<uint8_t*>(pixels.data()), w, h, w * 4};
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * ref.width + x]; }
};

uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }
}  // namespace

TEST(FrameComposer, LaterTracksCoverEarlierOnesAndBlankTimesShowBelow)
{
    FakeMedia media;
    media.colours = {{L"a", 0x00800000}, {L"b", 0x00008000}};
    Timeline t(true);
    CTimelineNode& one = t.Track();
    CTimelineNode& two = t.Track();
    t.Clip(one, L"a", 0, 10, 2.0);  // a cut start of 2 s
    t.Clip(two, L"b", 4, 6);
    Frame frame(8, 6);
    struct Case {
        double time;
        uint32_t expected;
    };
    // The low byte is ten times the media time, found as the time minus the clip's start plus its
    // media start. At 5.5 the upper clip is 1.5 seconds in, giving 15; at 6.0 the lower one is at
    // 2 + 6 = 8 seconds, giving 80.
    const Case cases[] = {
        {0.0, 0xFF800000u | 20},  // media time 2.0
        {3.9, 0xFF800000u | 59},  // media time 5.9
        {4.0, 0xFF008000u | 0},   // the upper track's own media time 0
        {5.5, 0xFF008000u | 15},
        {6.0, 0xFF800000u | 80},  // the upper clip is over: the lower shows again
        {10.0, 0xFF000000u},      // past everything: black
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ComposeVideoFrame(t.group, c.time, media, frame.ref));
        EXPECT_EQ(c.expected, frame.At(3, 2)) << "at " << c.time;
        // Opposite corners agree, so the picture fills the whole frame.
        EXPECT_EQ(frame.At(0, 0), frame.At(7, 5));
    }
}

TEST(FrameComposer, FadeIsHalfWayAtItsMiddleAndSwappedInputsRunBackwards)
{
    FakeMedia media;
    media.colours = {{L"a", 0x00C80000}, {L"b", 0x0000C800}};
    Timeline t(true);
    CTimelineNode& one = t.Track();
    CTimelineNode& two = t.Track();
    t.Clip(one, L"a", 0, 10);
    t.Clip(two, L"b", 7, 12);
    // Covers the overlap of the two clips, from 7 to 10, and sits on the upper track.
    CTimelineNode& fade = t.Make(kTimelineTransition, 7, 10);
    fade.classId = "{16B280C5-EE70-11D1-9066-00C04FD9189D}";
    ASSERT_TRUE(TimelineAddTransition(two, fade));
    Frame frame(4, 4);
    struct Case {
        double time;
        bool swap;
        int red, green;  // expected, within 3
    };
    // Progress is the time since 7 divided by 3. At 8.5 it is one half, so both colours drop from
    // 200 to 100; at 9.99 it is about 0.997, leaving red near 1. At 10.0 the transition and the
    // first clip are over and the second shows alone. Swapping the inputs starts from the second
    // clip instead, and the middle stays the same.
    const Case cases[] = {
        {7.0, false, 200, 0}, {8.5, false, 100, 100}, {9.99, false, 1, 199}, {10.0, false, 0, 200},
        {7.0, true, 0, 200},  {8.5, true, 100, 100},
    };
    for (const Case& c : cases) {
        fade.swapInputs = c.swap;
        ASSERT_TRUE(ComposeVideoFrame(t.group, c.time, media, frame.ref));
        EXPECT_NEAR(c.red, static_cast<int>(Red(frame.At(1, 1))), 3) << c.time << (c.swap ? " swapped" : "");
        EXPECT_NEAR(c.green, static_cast<int>(Green(frame.At(1, 1))), 3) << c.time << (c.swap ? " swapped" : "");
    }
}

TEST(FrameComposer, CompositorPlacesTheTrackInItsRectangle)
{
    FakeMedia media;
    media.colours = {{L"main", 0x00FF0000}, {L"pip", 0x0000FF00}};
    Timeline t(true);
    CTimelineNode& one = t.Track();
    // An empty track in between, which must let the track below show through.
    t.Track();
    CTimelineNode& three = t.Track();
    t.Clip(one, L"main", 0, 10);
    t.Clip(three, L"pip", 2, 10);
    CTimelineNode& compositor = t.Make(kTimelineEffect, 0, 10);
    compositor.classId = "{bb44391d-6abd-422f-9e2e-385c9dff51fc}";
    // With no position given, the rectangle lies in the top left corner, 110 wide and 100 high.
    compositor.properties = {{"Width", 110, 0}, {"Height", 100, 0}};
    ASSERT_TRUE(TimelineInsertEffect(three, compositor, -1));
    Frame frame(320, 240);
    ASSERT_TRUE(ComposeVideoFrame(t.group, 1.0, media, frame.ref));
    EXPECT_EQ(0xFFu << 24 | 0xFF0000u | 10, frame.At(50, 50)) << "no picture-in-picture before its clip starts";
    ASSERT_TRUE(ComposeVideoFrame(t.group, 3.0, media, frame.ref));
    struct Case {
        int32_t x, y;
        bool inside;
    };
    // The right and bottom edges are exclusive: column 109 and row 99 are inside, column 110 and
    // row 100 are not. At 3.0 the inner clip is 1 second in and the main one 3, hence the blue
    // values 10 and 30.
    const Case cases[] = {{0, 0, true}, {109, 99, true}, {110, 50, false}, {50, 100, false}, {319, 239, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside ? 0xFF00FF00u | 10 : 0xFFFF0000u | 30, frame.At(c.x, c.y)) << c.x << "," << c.y;
}

TEST(FrameComposer, GreyscaleEffectOverItsSpanOnly)
{
    FakeMedia media;
    media.colours = {{L"a", 0x00C84000}};
    Timeline t(true);
    CTimelineNode& one = t.Track();
    CTimelineNode& clip = t.Clip(one, L"a", 0, 10);
    CTimelineNode& effect = t.Make(kTimelineEffect, 2, 4);
    effect.classId = "{16B280C8-EE70-11D1-9066-00C04FD9189D}";
    effect.properties = {{"Grayscale", 1, 0}};
    ASSERT_TRUE(TimelineInsertEffect(clip, effect, -1));
    Frame frame(4, 4);
    ASSERT_TRUE(ComposeVideoFrame(t.group, 3.0, media, frame.ref));
    // The source pixel here has red 200, green 64 and blue 30, so equal channels can only come
    // from the effect. At 4.0, the effect's end, the plain picture is back.
    uint32_t grey = frame.At(2, 2);
    EXPECT_EQ(Red(grey), Green(grey));
    EXPECT_EQ(Green(grey), Blue(grey));
    ASSERT_TRUE(ComposeVideoFrame(t.group, 4.0, media, frame.ref));
    EXPECT_EQ(0xFFC84000u | 40, frame.At(2, 2));
}

TEST(FrameComposer, SoundOfTheTracksIsAddedAndClippedWithinEachClip)
{
    FakeMedia media;
    media.levels = {{L"voice", 1000}, {L"music", 30000}, {L"quiet", -200}};
    Timeline t(false);
    CTimelineNode& one = t.Track();
    CTimelineNode& two = t.Track();
    t.Clip(one, L"voice", 0, 2);
    t.Clip(two, L"music", 1, 1.5);
    t.Clip(two, L"quiet", 1.5, 3);
    const int rate = 100;  // 100 sample frames a second keep the arithmetic plain
    // Filled with 7 so that silence has to be written: the frames after 3 seconds must read 0, not
    // what was there before.
    std::vector<int16_t> out(2 * 400, 7);
    ASSERT_TRUE(MixAudio(t.group, 0.0, rate, 2, 400, media, out.data()));
    struct Case {
        size_t frame;
        int16_t expected;
    };
    // At 100 sample frames a second, voice covers frames 0 to 199, music 100 to 149 and quiet 150
    // to 299. Frame 100 is 1000 + 30000 = 31000, still inside the 16-bit range, and frame 150 is
    // 1000 - 200 = 800.
    const Case cases[] = {
        {0, 1000},     {99, 1000},  {100, 31000 > 32767 ? 32767 : 31000}, {149, 31000}, {150, 800},
        {199, 800},    {200, -200}, {299, -200},                          {300, 0},     {399, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, out[c.frame * 2]) << "sample frame " << c.frame;
        EXPECT_EQ(out[c.frame * 2], out[c.frame * 2 + 1]);
    }
    // A block starting inside a clip.
    ASSERT_TRUE(MixAudio(t.group, 1.4, rate, 1, 20, media, out.data()));
    // The block begins at 1.4 seconds, so its frame 10 falls at 1.5, where music gives way to
    // quiet.
    EXPECT_EQ(31000, out[0]);
    EXPECT_EQ(800, out[10]);
    // The wrong kind of group, or no room, mixes nothing.
    Timeline video(true);
    EXPECT_FALSE(MixAudio(video.group, 0, rate, 2, 10, media, out.data()));
    EXPECT_FALSE(MixAudio(t.group, 0, 0, 2, 10, media, out.data()));
}

TEST(FrameComposer, MixingClipsAtTheLimits)
{
    struct Case {
        int16_t a, b, expected;
    };
    // Sums are held at the 16-bit limits instead of wrapping: 33000 becomes 32767 and -33000
    // becomes -32768. The last pair shows that the extremes themselves still add exactly, to -1.
    const Case cases[] = {{100, 200, 300}, {32000, 1000, 32767}, {-32000, -1000, -32768}, {-5, 5, 0}, {32767, -32768, -1}};
    for (const Case& c : cases) {
        int16_t dst = c.a;
        MixSamples(&dst, &c.b, 1);
        EXPECT_EQ(c.expected, dst) << c.a << " + " << c.b;
    }
}

TEST(FrameComposer, FrameIndexAtATime)
{
    struct Case {
        double time, fps;
        int64_t expected;
    };
    // The index is rounded down: 0.999 at 30 is 29.97 and gives 29, and 2.5 at 15 is 37.5 and
    // gives 37. One thirtieth of a second must still give frame 1. A rate of zero or a negative
    // time gives frame 0.
    const Case cases[] = {{0, 30, 0}, {1.0 / 30, 30, 1}, {0.999, 30, 29}, {2.5, 15, 37}, {5, 0, 0}, {-1, 30, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FrameIndexAt(c.time, c.fps)) << c.time << " at " << c.fps;
}
