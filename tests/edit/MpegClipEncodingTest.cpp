// The choices an edited MPEG clip's encoding makes: the frame rates and
// sample rates MPEG-1 allows, the bit rate kept from the stored clip, and
// ffmpeg's command line with and without sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit/MpegClipEncoding.h"

namespace {

// These tests feed plain numbers to the encoding's choices and compare the results with fixed
// tables. The last test then checks that the same choices reach the argument list: 29.97 frames,
// 22050 samples and 500000 bytes over 2 seconds come out as rate, sample rate and bit rate.
// ValueOf looks up an option's value there.
TEST(MpegClipEncoding, TheNearestFrameRateMpeg1Allows)
{
    // Rates outside the range go to its ends, zero gives 25, and 40, midway between 30 and 50,
    // takes the lower.
    const struct {
        double fps;
        const char* rate;
    } cases[] = {
        {25.0, "25"},          {24.0, "24"},         {23.976, "24000/1001"}, {29.97, "30000/1001"},
        {30.0, "30"},          {50.0, "50"},         {59.94, "60000/1001"},  {60.0, "60"},
        {10.0, "24000/1001"},  {15.0, "24000/1001"}, {27.0, "25"},           {28.0, "30000/1001"},
        {40.0, "30"},          {45.0, "50"},         {120.0, "60"},          {0.0, "25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rate, Mpeg1FrameRate(c.fps)) << c.fps;
}

TEST(MpegClipEncoding, TheNearestSampleRateMpeg1SoundAllows)
{
    // Two cases lie just below a midpoint: 38000 is 6000 from 32000 but 6100 from 44100, and 46000
    // is 1900 from 44100 but 2000 from 48000.
    const int cases[][2] = {{8000, 32000},  {22050, 32000}, {32000, 32000}, {38000, 32000},
                            {44100, 44100}, {46000, 44100}, {48000, 48000}, {96000, 48000}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], Mpeg1SampleRate(c[0])) << c[0];
}

TEST(MpegClipEncoding, ThePicturesKeepTheStoredClipsBitRate)
{
    CMpegClipFormat format;
    format.sourceBytes = 1000000;
    format.sourceSeconds = 4.0;
    // 1000000 bytes * 8 / 4 seconds.
    EXPECT_EQ(2000000, MpegVideoBitRate(format));
    // A clip of no known length or size, a tiny one and a huge one.
    format.sourceSeconds = 0.0;
    // Without a length there is nothing to divide by, so a fixed rate is used.
    EXPECT_EQ(1150000, MpegVideoBitRate(format));
    format.sourceSeconds = 100.0;
    format.sourceBytes = 1000;
    // 1000 * 8 / 100 is 80 bits a second, raised to the lower limit.
    EXPECT_EQ(100000, MpegVideoBitRate(format));
    format.sourceSeconds = 1.0;
    format.sourceBytes = 100000000;
    // 800000000 bits a second is cut to the upper limit, 104856800.
    EXPECT_EQ(0x3FFFE * 400, MpegVideoBitRate(format));
}

// The value that follows `option`, or "(none)".
std::string ValueOf(const std::vector<std::string>& arguments, const char* option)
{
    // This finds the first occurrence only, so the repeated "-map" is counted instead.
    const auto found = std::find(arguments.begin(), arguments.end(), option);
    return found != arguments.end() && found + 1 != arguments.end() ? *(found + 1) : "(none)";
}

TEST(MpegClipEncoding, TheCommandLineWithAndWithoutSound)
{
    CMpegClipFormat format;
    format.frameRate = 29.97;
    format.sound = true;
    format.sampleRate = 22050;
    format.channels = 1;
    format.sourceBytes = 500000;
    format.sourceSeconds = 2.0;
    std::vector<std::string> with = MpegClipArguments("C:\\t\\12.avi", "C:\\t\\12.mpg", format);
    // The prefix names the protocol outright, so the drive's colon cannot be read as one.
    EXPECT_EQ("file:C:\\t\\12.avi", ValueOf(with, "-i"));
    // ffmpeg applies options to the file that follows them, so the output comes last.
    EXPECT_EQ("file:C:\\t\\12.mpg", with.back());
    EXPECT_EQ("mpeg", ValueOf(with, "-f"));
    EXPECT_EQ("mpeg1video", ValueOf(with, "-c:v"));
    EXPECT_EQ("2000000", ValueOf(with, "-b:v"));
    EXPECT_EQ("30000/1001", ValueOf(with, "-r"));
    EXPECT_EQ("mp2", ValueOf(with, "-c:a"));
    EXPECT_EQ("32000", ValueOf(with, "-ar"));
    EXPECT_EQ("1", ValueOf(with, "-ac"));
    EXPECT_EQ("96000", ValueOf(with, "-b:a"));
    EXPECT_EQ("0", ValueOf(with, "-muxdelay"));
    EXPECT_EQ(2, std::count(with.begin(), with.end(), "-map"));
    EXPECT_EQ(0, std::count(with.begin(), with.end(), "-an"));

    // Sample rate and channels stay set, so the flag alone must drop the sound.
    format.sound = false;
    std::vector<std::string> without = MpegClipArguments("a.avi", "a.mpg", format);
    EXPECT_EQ(1, std::count(without.begin(), without.end(), "-an"));
    EXPECT_EQ(1, std::count(without.begin(), without.end(), "-map"));
    EXPECT_EQ("(none)", ValueOf(without, "-c:a"));
}

}  // namespace
