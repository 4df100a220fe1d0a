// The camera clip writer: frames become Motion-JPEG pictures of the frame's
// size, sound goes in beside them as PCM, and both are placed by the
// recording's clock: a late frame repeats the one before, frames faster than
// the rate are thinned, sound from before the first frame is cut and sound
// that starts late is preceded by silence, a device faster than the clock is
// held to it, and the finished file's frames and sound last as long.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "image/codecs/MjpegFrameCodec.h"
#include "import/CaptureClipWriter.h"
#include "tests/support/AviContents.h"
#include "tests/support/TestFiles.h"

namespace {

const int kWidth = 32;
const int kHeight = 16;
const int64_t kInterval = 1000000;  // a tenth of a second
const uint32_t kRate = 22050;
const double kClock = 100.0;  // where the recording's clock stands at the first frame

std::vector<uint8_t> Frame(int n)
{
    std::vector<uint8_t> bits(CMjpegFrameCodec::RowBytes(kWidth) * kHeight);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<uint8_t>(i * 7 + n * 40);
    return bits;
}

// Sound whose sample k (counted from the device's start) is k, wrapped to
// 16 bits, so a test reads where each sample went.
std::vector<uint8_t> Ramp(uint32_t first, uint32_t count)
{
    std::vector<uint8_t> bytes;
    for (uint32_t k = first; k < first + count; ++k) {
        const uint16_t v = static_cast<uint16_t>(k & 0x7FFF);
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    return bytes;
}

int16_t SampleAt(const AviContents& clip, size_t k)
{
    return static_cast<int16_t>(clip.sound[2 * k] | clip.sound[2 * k + 1] << 8);
}

struct Recording {
    std::vector<double> frames;  // arrival times, seconds from kClock
    double soundStart;           // where the device's first sample belongs, from kClock
    double soundSeconds;         // how much sound the device hands over
    double blockEvery;           // seconds between its blocks arriving (0.1 when paced)
};

// Records the frames and the sound (blocks of a tenth of a second) in the
// order of their arrival; returns the sound bytes in the clip before Close.
uint64_t Record(CCaptureClipWriter& writer, const Recording& r)
{
    std::vector<std::pair<double, int>> events;  // time, frame number or -1 - block number
    for (size_t i = 0; i < r.frames.size(); ++i)
        events.push_back({r.frames[i], static_cast<int>(i)});
    const int blocks = static_cast<int>(std::lround(r.soundSeconds * 10));
    for (int b = 0; b < blocks; ++b)
        events.push_back({r.soundStart + 0.1 + b * r.blockEvery, -1 - b});
    std::stable_sort(events.begin(), events.end(),
                     [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
    for (const auto& e : events) {
        if (e.second >= 0) {
            const std::vector<uint8_t> bits = Frame(e.second);
            EXPECT_TRUE(writer.AddFrame(bits.data(), bits.size(), kClock + e.first));
        } else {
            const uint32_t block = static_cast<uint32_t>(-1 - e.second);
            const std::vector<uint8_t> sound = Ramp(block * kRate / 10, kRate / 10);
            EXPECT_TRUE(writer.AddSound(sound.data(), sound.size(), kClock + e.first));
        }
    }
    return writer.SoundBytes();
}

std::vector<double> Every(double step, double from, double to)
{
    std::vector<double> times;
    for (double t = from; t < to - 1e-9; t += step)
        times.push_back(t);
    return times;
}

TEST(CaptureClipWriterTest, FramesAndSoundArePlacedByTheClock)
{
    CTempFolder folder;
    const std::string path = folder.Path() + "\\clip.avi";
    std::vector<double> late = Every(0.1, 0, 0.3);
    for (double t : Every(0.1, 0.7, 1.0))
        late.push_back(t);
    const struct {
        const char* what;
        Recording recording;
        size_t frames;           // in the finished clip
        int firstSample;         // the device's sample number the clip's sound begins with (-1: silence)
        double silentSeconds;    // silence before it
        double heldToSeconds;    // the most sound in the clip before Close (0: not checked)
    } cases[] = {
        {"on time", {Every(0.1, 0, 2.0), 0.0, 2.0, 0.1}, 20, 0, 0, 0},
        {"a frame missing for 0.4 s", {late, 0.0, 1.0, 0.1}, 10, 0, 0, 0},
        {"frames twice the rate", {Every(0.05, 0, 2.0), 0.0, 2.0, 0.1}, 20, 0, 0, 0},
        {"sound from before the first frame", {Every(0.1, 0, 2.0), -0.5, 2.5, 0.1}, 20, 11025, 0, 0},
        {"sound that starts late", {Every(0.1, 0, 2.0), 0.5, 1.5, 0.1}, 20, 0, 0.5, 0},
        // Held to the clock within half a second: the frames then follow.
        {"a device faster than the clock", {Every(0.1, 0, 2.0), 0.0, 10.0, 0.02}, 25, 0, 0, 2.1 + 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCaptureClipWriter writer;
        AviAudioFormat format;
        format.channels = 1;
        format.samplesPerSecond = kRate;
        format.bitsPerSample = 16;
        ASSERT_TRUE(writer.Open(path, kWidth, kHeight, kInterval, &format));
        const uint64_t before = Record(writer, c.recording);
        if (c.heldToSeconds > 0) {
            EXPECT_LE(before, static_cast<uint64_t>(c.heldToSeconds * kRate * 2));
        }
        ASSERT_TRUE(writer.Close());

        AviContents clip;
        ASSERT_TRUE(ReadAviContents(path, &clip));
        EXPECT_EQ(AviFourCC('M', 'J', 'P', 'G'), clip.compression);
        EXPECT_EQ(AviFourCC('M', 'J', 'P', 'G'), clip.videoHandler);
        EXPECT_NEAR(static_cast<double>(c.frames), static_cast<double>(clip.frames.size()), 1.0);
        CMjpegFrameCodec codec;
        int width = 0, height = 0;
        ASSERT_FALSE(clip.frames.empty());
        EXPECT_TRUE(codec.ReadSize(clip.frames.back().data(), clip.frames.back().size(), &width, &height));
        EXPECT_EQ(kWidth, width);
        EXPECT_EQ(kHeight, height);
        ASSERT_TRUE(clip.hasSound);
        EXPECT_EQ(1, clip.soundFormat);
        EXPECT_EQ(kRate, clip.samplesPerSecond);
        // As long as the frames, to the sample.
        EXPECT_EQ(static_cast<size_t>(std::floor(clip.VideoSeconds() * kRate)) * 2, clip.sound.size());
        const size_t silent = static_cast<size_t>(c.silentSeconds * kRate);
        ASSERT_GT(clip.sound.size() / 2, silent);
        for (size_t k = 0; k < silent; k += 100)
            ASSERT_EQ(0, SampleAt(clip, k)) << k;
        EXPECT_NEAR(c.firstSample, SampleAt(clip, silent), 1);
        // Frames and sound alternate through the file.
        EXPECT_NE(std::string::npos, clip.order.find("vs"));
        EXPECT_LT(clip.order.find('s'), clip.order.size() / 4);
    }
}

TEST(CaptureClipWriterTest, AClipWithoutSoundHasOnlyFrames)
{
    CTempFolder folder;
    const std::string path = folder.Path() + "\\silent.avi";
    CCaptureClipWriter writer;
    ASSERT_TRUE(writer.Open(path, kWidth, kHeight, kInterval, nullptr));
    EXPECT_FALSE(writer.HasSound());
    Record(writer, {Every(0.1, 0, 1.0), 0, 0, 0.1});
    const std::vector<uint8_t> sound = Ramp(0, 100);
    EXPECT_FALSE(writer.AddSound(sound.data(), sound.size(), kClock));
    const std::vector<uint8_t> small(10);
    EXPECT_FALSE(writer.AddFrame(small.data(), small.size(), kClock + 1.0)) << "a frame of the wrong size";
    ASSERT_TRUE(writer.Close());
    AviContents clip;
    ASSERT_TRUE(ReadAviContents(path, &clip));
    EXPECT_EQ(10u, clip.frames.size());
    EXPECT_FALSE(clip.hasSound);
    EXPECT_DOUBLE_EQ(1.0, clip.VideoSeconds());
}

}  // namespace
