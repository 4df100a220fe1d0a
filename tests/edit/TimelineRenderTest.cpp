/*
 * Renders small timelines to AVI files and checks the bytes written, with no media on disk: a stub
 * provider supplies pictures whose colour tells their time, and sound of one level. A frame or
 * sample read back therefore shows which part of the timeline it came from. The written file is
 * split into its chunks by a small parser kept here, apart from the code that wrote it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/engine/TimelineRender.h"
#include "tests/support/TestFiles.h"

namespace {
// Pictures whose blue carries the moment (10 per second); sound at a constant level.
class Media : public IMediaProvider {
public:
    bool VideoFrame(const std::wstring&, double mediaTime, const CVideoFrameRef& target) override
    {
        // At 0.3 s the blue byte is 3. Above 25.5 s the number would no longer fit in blue and
        // would spill into green; the clip here ends at 3 s.
        uint32_t pixel = 0xFF204000u | static_cast<uint32_t>(std::lround(mediaTime * 10));
        for (int32_t y = 0; y < target.height; ++y)
            for (int32_t x = 0; x < target.width; ++x)
                reinterpret_cast<uint32_t*>(target.bits + y * target.stride)[x] = pixel;
        return true;
    }
    bool AudioSamples(const std::wstring&, double, int, int channels, size_t count, int16_t* out) override
    {
        std::fill(out, out + count * channels, int16_t(1234));
        return true;
    }
};

struct Chunk {
    std::string id;
    std::vector<unsigned char> data;
};

// The chunks of the movi list, in file order.
std::vector<Chunk> MoviChunks(const std::vector<unsigned char>& file)
{
    std::vector<Chunk> chunks;
    // Starts behind the 12 bytes of RIFF, size and form type. A list has a header of the same
    // length, so its first chunk is at at + 12; its end is at + 8 + size, because the size counts
    // from just behind the size field.
    for (size_t at = 12; at + 12 <= file.size();) {
        uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | uint32_t(file[at + 7]) << 24;
        if (std::memcmp(&file[at], "LIST", 4) == 0 && std::memcmp(&file[at + 8], "movi", 4) == 0) {
            for (size_t c = at + 12; c + 8 <= at + 8 + size;) {
                uint32_t n = file[c + 4] | file[c + 5] << 8 | file[c + 6] << 16 | uint32_t(file[c + 7]) << 24;
                chunks.push_back({std::string(reinterpret_cast<const char*>(&file[c]), 4),
                                  std::vector<unsigned char>(file.begin() + c + 8, file.begin() + c + 8 + n)});
                // Chunks are padded to an even length and the stored size leaves the pad out: 5
                // data bytes take 8 + 5 + 1 = 14.
                c += 8 + n + (n & 1);
            }
        }
        at += 8 + size + (size & 1);
    }
    return chunks;
}

// One clip and one sound, each on its own track and group, linked by pointers to these members. A
// copy would still point at the nodes of the original, so the object has to be used where it was
// built.
struct ClipAndSound {
    CTimelineNode video{kTimelineGroup}, audio{kTimelineGroup}, videoTrack{kTimelineTrack},
        audioTrack{kTimelineTrack}, clip{kTimelineSource}, sound{kTimelineSource};
    ClipAndSound()
    {
        audio.video = false;
        TimelineInsertLayer(video, videoTrack, -1);
        TimelineInsertLayer(audio, audioTrack, -1);
        clip.stop = clip.mediaStop = 3.0;
        clip.mediaName = L"clip";
        TimelineAddSource(videoTrack, clip);
        // The half second before this start is what lets a test see silence turn into sound.
        sound.start = 0.5;
        sound.stop = sound.mediaStop = 3.0;
        sound.mediaName = L"sound";
        TimelineAddSource(audioTrack, sound);
    }
};
}  // namespace

TEST(TimelineRender, FrameCountOfARange)
{
    struct Case {
        double start, stop, fps;
        int64_t expected;
    };
    // A fraction counts up in these cases: 10.5 becomes 11 and 6 * 29.97 = 179.82 becomes 180. An
    // empty or reversed range, or a rate of 0, gives 0.
    const Case cases[] = {{0, 1, 10, 10}, {0.5, 1.5, 10, 10}, {0, 1.05, 10, 11}, {0, 0, 10, 0}, {2, 1, 10, 0},
                          {0, 6, 29.97, 180}, {0, 1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RenderFrameCount(c.start, c.stop, c.fps)) << c.start << ".." << c.stop << " at " << c.fps;
}

TEST(TimelineRender, ACutRangeHasItsFramesAndSoundInterleaved)
{
    ClipAndSound t;
    Media media;
    CTempFolder folder;
    const std::string path = TempPath("cut.avi");
    CRenderSettings s;
    s.start = 0.3;
    s.stop = 1.3;
    s.fps = 10;
    s.width = 16;
    s.height = 12;
    s.sampleRate = 8000;
    s.channels = 1;
    std::string error;
    int calls = 0;
    ASSERT_TRUE(RenderTimelineToAvi(&t.video, &t.audio, s, media, path, error, [&](double) { return ++calls > 0; }))
        << error;
    EXPECT_EQ(10, calls);
    std::vector<Chunk> chunks = MoviChunks(ReadFileBytes(path));
    std::vector<const Chunk*> frames, blocks;
    // Whatever is not a picture chunk lands in blocks; the loop over them then insists on 01wb.
    // The pointers refer into chunks, which must not change from here on.
    for (const Chunk& c : chunks)
        (c.id == "00db" ? frames : blocks).push_back(&c);  // uncompressed frames are "db" chunks
    ASSERT_EQ(10u, frames.size());
    // Frame k shows the moment 0.3 + k / 10 (blue = tenths), in bottom-up 24-bit rows.
    for (size_t k = 0; k < frames.size(); ++k) {
        // 16 pixels of 3 bytes make 48, already a multiple of 4, so the rows have no padding.
        ASSERT_EQ(size_t(48 * 12), frames[k]->data.size());
        EXPECT_EQ(3 + k, frames[k]->data[0]) << "frame " << k;
        EXPECT_EQ(0x40, frames[k]->data[1]);
        EXPECT_EQ(0x20, frames[k]->data[2]);
    }
    // One second of sound: silence until the sound starts at 0.5 s, its level after.
    size_t bytes = 0;
    std::vector<int16_t> samples;
    for (const Chunk* b : blocks) {
        EXPECT_EQ("01wb", b->id);
        bytes += b->data.size();
        for (size_t i = 0; i + 1 < b->data.size(); i += 2)
            samples.push_back(static_cast<int16_t>(b->data[i] | b->data[i + 1] << 8));
    }
    EXPECT_EQ(size_t(8000 * 2), bytes);
    ASSERT_EQ(8000u, samples.size());
    // The range begins at 0.3 s, so the sound at 0.5 s comes 0.2 s in: 0.2 * 8000 = 1600 silent
    // samples, numbers 0 to 1599.
    EXPECT_EQ(0, samples[0]);
    EXPECT_EQ(0, samples[1599]);
    EXPECT_EQ(1234, samples[1600]);
    EXPECT_EQ(1234, samples[7999]);
    // The first block comes right after the first frame.
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ("00db", chunks[0].id);
    EXPECT_EQ("01wb", chunks[1].id);
}

TEST(TimelineRender, MotionJpegFramesAndRefusals)
{
    ClipAndSound t;
    Media media;
    const std::string path = TempPath("mjpeg.avi");
    CRenderSettings s;
    s.stop = 0.5;
    s.fps = 10;
    s.width = 32;
    s.height = 16;
    s.motionJpeg = true;
    std::string error;
    // Without an audio group the list holds pictures only: 0.5 s at 10 frames a second makes 5
    // chunks.
    ASSERT_TRUE(RenderTimelineToAvi(&t.video, nullptr, s, media, path, error)) << error;
    std::vector<Chunk> chunks = MoviChunks(ReadFileBytes(path));
    ASSERT_EQ(5u, chunks.size());
    for (const Chunk& c : chunks) {
        EXPECT_EQ("00dc", c.id);
        ASSERT_GE(c.data.size(), 2u);
        EXPECT_EQ(0xFF, c.data[0]);  // a JPEG picture starts with its marker
        EXPECT_EQ(0xD8, c.data[1]);
    }

    // A cancelled render leaves no file; an empty range or no group writes nothing.
    const std::string cancelled = TempPath("cancelled.avi");
    // The callback returns false from the halfway mark on, which cancels the render.
    EXPECT_FALSE(RenderTimelineToAvi(&t.video, &t.audio, s, media, cancelled, error, [](double p) { return p < 0.5; }));
    EXPECT_TRUE(ReadFileBytes(cancelled).empty());
    s.stop = s.start;
    EXPECT_FALSE(RenderTimelineToAvi(&t.video, &t.audio, s, media, TempPath("empty.avi"), error));
    s.stop = 1;
    EXPECT_FALSE(RenderTimelineToAvi(nullptr, nullptr, s, media, TempPath("none.avi"), error));
}
