// mencoder's command line as the photo view writes it, the same options in
// another order, and every way of getting it wrong.
#include "platform/converters/MencoderOptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Cuts at white space and knows no quotes, so paths in these tests must not contain blanks.
std::vector<std::string> Split(const std::string& line)
{
    std::istringstream words(line);
    std::vector<std::string> result;
    for (std::string word; words >> word;)
        result.push_back(word);
    return result;
}

// The ffmpeg arguments joined by blanks.
std::string Joined(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

// The refusal cases are cut from this line by exact text, so changing a word here means changing
// them too. -lavfopts has to stay last: the case that drops its value needs nothing to follow it.
const char kViewLine[] =
    "C:\\clips\\12.avi -o C:\\temp\\12.avi.flv -of lavf -oac mp3lame -lameopts aq=7:vbr=2:q=3 -srate 22050 "
    "-ovc lavc -lavcopts vcodec=flv:vbitrate=350 -lavfopts i_certify_that_my_video_stream_does_not_use_b_frames";

// Holds the source path, so every accepted case must name the same source.
const char kCommon[] =
    "-nostdin -hide_banner -nostats -loglevel error -i file:C:\\clips\\12.avi -map 0:v:0 -map 0:a:0? -c:v flv -g 250";

// Compares the whole argument line, which pins the order of ffmpeg's arguments whatever order the
// options came in. An absent bit rate or quality is filled in with a default, while an absent aq
// or -srate leaves out -compression_level or -ar. The bit rate cases sit around the change of
// unit: 350 becomes 350000 and 16000 becomes 16000000, but 250000 passes unchanged.
TEST(MencoderOptionsTest, TurnsAcceptedCommandLinesIntoFfmpegArguments)
{
    const struct {
        const char* what;
        std::string line;
        std::string ffmpeg;  // after kCommon, the target being "out.tmp"
    } cases[] = {
        {"the photo view's line", kViewLine,
         "-b:v 350000 -c:a libmp3lame -q:a 3 -compression_level 7 -ar 22050 -f flv -y file:out.tmp"},
        {"the same options in another order",
         "-lavfopts i_certify_that_my_video_stream_does_not_use_b_frames -srate 22050 "
         "-lavcopts vbitrate=350:vcodec=flv -ovc lavc -lameopts q=3:vbr=2:aq=7 -oac mp3lame -of lavf "
         "-o C:\\temp\\12.avi.flv C:\\clips\\12.avi",
         "-b:v 350000 -c:a libmp3lame -q:a 3 -compression_level 7 -ar 22050 -f flv -y file:out.tmp"},
        {"mencoder's defaults: 800 kbit/s, VBR quality 4, the source's rate",
         "C:\\clips\\12.avi -o x.flv -of lavf -oac mp3lame -ovc lavc -lavcopts vcodec=flv",
         "-b:v 800000 -c:a libmp3lame -q:a 4 -f flv -y file:out.tmp"},
        {"vbitrate above 16000 is in bit/s, and vbr=4 is VBR too",
         "C:\\clips\\12.avi -o x.flv -of lavf -oac mp3lame -lameopts vbr=4:q=0 -srate 44100 -ovc lavc "
         "-lavcopts vcodec=flv:vbitrate=250000",
         "-b:v 250000 -c:a libmp3lame -q:a 0 -ar 44100 -f flv -y file:out.tmp"},
        {"vbitrate 16000 is still kbit/s",
         "C:\\clips\\12.avi -o x.flv -of lavf -oac mp3lame -ovc lavc -lavcopts vcodec=flv:vbitrate=16000",
         "-b:v 16000000 -c:a libmp3lame -q:a 4 -f flv -y file:out.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMencoderOptions options;
        // The checks below read what Parse stored, so a refusal ends the test here and prints its
        // reason.
        ASSERT_TRUE(options.Parse(Split(c.line))) << options.Error();
        EXPECT_EQ(options.Source(), "C:\\clips\\12.avi");
        EXPECT_EQ(Joined(options.FfmpegArguments("out.tmp")), std::string(kCommon) + " " + c.ffmpeg);
    }
    // The cases above pass their own target to FfmpegArguments, so the path given with -o never
    // shows in them and is checked here.
    CMencoderOptions options;
    ASSERT_TRUE(options.Parse(Split(kViewLine)));
    EXPECT_EQ(options.Output(), "C:\\temp\\12.avi.flv");
}

// Each line differs from the accepted one in a single point, so the refusal can be put down to
// that point.
TEST(MencoderOptionsTest, RefusesWhatItDoesNotUnderstandWithTheReason)
{
    const std::string view = kViewLine;
    // Changes the first match in a copy of the line. `from` must occur in it: otherwise find gives
    // npos and replace throws std::out_of_range, so a stale case cannot pass unnoticed.
    auto replaced = [&view](const std::string& from, const std::string& to) {
        std::string line = view;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    // The numeric cases lie just outside the limits: 3 for a bit rate from 4 up, 10 for a quality
    // up to 9, -1 for one from 0 up. "35o" and "22k" start with digits, so a parser that stopped
    // at the first other character would wrongly take them as 35 and 22. Leaving out -lavcopts
    // altogether is expected to be reported as a missing vcodec.
    const struct {
        const char* what;
        std::string line;
        const char* reason;  // what the message must hold
    } cases[] = {
        {"an unknown option", view + " -ofps 25", "-ofps"},
        {"an unknown option in front", "-quiet " + view, "-quiet"},
        {"an option without its value",
         replaced(" -lavfopts i_certify_that_my_video_stream_does_not_use_b_frames", " -lavfopts"), "-lavfopts"},
        {"two sources", view + " C:\\clips\\13.avi", "13.avi"},
        {"no source", replaced("C:\\clips\\12.avi ", ""), "source"},
        {"no output", replaced("-o C:\\temp\\12.avi.flv ", ""), "-o"},
        {"no output format", replaced("-of lavf ", ""), "-of"},
        {"another output format", replaced("-of lavf", "-of avi"), "avi"},
        {"no audio codec", replaced("-oac mp3lame ", ""), "-oac"},
        {"another audio codec", replaced("-oac mp3lame", "-oac pcm"), "pcm"},
        {"no video codec", replaced("-ovc lavc ", ""), "-ovc"},
        {"another video codec", replaced("-ovc lavc", "-ovc x264"), "x264"},
        {"no -lavcopts", replaced("-lavcopts vcodec=flv:vbitrate=350 ", ""), "vcodec"},
        {"no vcodec", replaced("vcodec=flv:vbitrate=350", "vbitrate=350"), "vcodec"},
        {"another vcodec", replaced("vcodec=flv", "vcodec=mpeg4"), "mpeg4"},
        {"a bit rate that is no number", replaced("vbitrate=350", "vbitrate=35o"), "35o"},
        {"a bit rate under 4", replaced("vbitrate=350", "vbitrate=3"), "vbitrate=3"},
        {"an empty bit rate", replaced("vbitrate=350", "vbitrate="), "vbitrate"},
        {"an unknown -lavcopts suboption", replaced("vbitrate=350", "keyint=25"), "keyint"},
        {"a VBR quality past 9", replaced("q=3", "q=10"), "q=10"},
        {"a negative algorithm quality", replaced("aq=7", "aq=-1"), "aq=-1"},
        {"constant bit rate", replaced("vbr=2", "vbr=0"), "vbr=0"},
        {"average bit rate", replaced("vbr=2", "vbr=3"), "vbr=3"},
        {"an unknown -lameopts suboption", replaced("aq=7", "cbr"), "cbr"},
        {"a sample rate FLV cannot carry for MP3", replaced("22050", "48000"), "48000"},
        {"a sample rate that is no number", replaced("22050", "22k"), "22k"},
        {"an unknown -lavfopts suboption",
         replaced("i_certify_that_my_video_stream_does_not_use_b_frames", "format=mp4"), "format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMencoderOptions options;
        // EXPECT lets the remaining cases run after one fails.
        EXPECT_FALSE(options.Parse(Split(c.line)));
        // Looks only for the telling word, so messages can be reworded as long as they still name
        // the culprit.
        EXPECT_NE(options.Error().find(c.reason), std::string::npos) << options.Error();
    }
}

}  // namespace
