#include "edit/MpegClipEncoding.h"

#include <cmath>
#include <cstdlib>

namespace {

struct MpegRate {
    double fps;
    const char* text;
};
// The frame rates of MPEG-1's sequence header (frame_rate_code 1 to 8).
const MpegRate kMpeg1FrameRates[] = {
    {24000.0 / 1001.0, "24000/1001"}, {24.0, "24"}, {25.0, "25"}, {30000.0 / 1001.0, "30000/1001"},
    {30.0, "30"}, {50.0, "50"}, {60000.0 / 1001.0, "60000/1001"}, {60.0, "60"},
};
const int kMpeg1SampleRates[] = {32000, 44100, 48000};

// Video CD's rate, for a stored clip whose size or length is not known.
const int64_t kDefaultVideoBitRate = 1150000;
const int64_t kMinVideoBitRate = 100000;
// The most a sequence header can state: 0x3FFFE units of 400 bits a second.
const int64_t kMaxVideoBitRate = 0x3FFFEll * 400;

// ffmpeg reads a name with a colon as a protocol; "file:" keeps it a file.
std::string AsFileUrl(const std::string& path) { return "file:" + path; }

}  // namespace

std::string Mpeg1FrameRate(double fps)
{
    const MpegRate* best = &kMpeg1FrameRates[2];  // 25, for a render that states none
    if (fps > 0.0) {
        for (const MpegRate& rate : kMpeg1FrameRates)
            if (std::fabs(rate.fps - fps) < std::fabs(best->fps - fps))
                best = &rate;
    }
    return best->text;
}

int Mpeg1SampleRate(int rate)
{
    int best = kMpeg1SampleRates[1];
    for (int allowed : kMpeg1SampleRates)
        if (std::abs(allowed - rate) < std::abs(best - rate))
            best = allowed;
    return best;
}

int Mp2BitRate(int channels) { return channels == 1 ? 96000 : 192000; }

int64_t MpegVideoBitRate(const CMpegClipFormat& format)
{
    if (format.sourceBytes <= 0 || !(format.sourceSeconds > 0.0))
        return kDefaultVideoBitRate;
    const double rate = static_cast<double>(format.sourceBytes) * 8.0 / format.sourceSeconds;
    if (rate <= static_cast<double>(kMinVideoBitRate))
        return kMinVideoBitRate;
    if (rate >= static_cast<double>(kMaxVideoBitRate))
        return kMaxVideoBitRate;
    return static_cast<int64_t>(rate);
}

std::vector<std::string> MpegClipArguments(const std::string& render, const std::string& target,
                                           const CMpegClipFormat& format)
{
    std::vector<std::string> arguments = {"-nostdin", "-hide_banner", "-nostats", "-loglevel", "error",
                                          "-i", AsFileUrl(render), "-map", "0:v:0"};
    if (format.sound) {
        arguments.push_back("-map");
        arguments.push_back("0:a:0");
    }
    for (const std::string& item : {std::string("-c:v"), std::string("mpeg1video"), std::string("-b:v"),
                                    std::to_string(MpegVideoBitRate(format)), std::string("-r"),
                                    Mpeg1FrameRate(format.frameRate)})
        arguments.push_back(item);
    if (format.sound) {
        const int channels = format.channels == 1 ? 1 : 2;  // MP2 holds one or two
        for (const std::string& item :
             {std::string("-c:a"), std::string("mp2"), std::string("-b:a"), std::to_string(Mp2BitRate(channels)),
              std::string("-ar"), std::to_string(Mpeg1SampleRate(format.sampleRate)), std::string("-ac"),
              std::to_string(channels)})
            arguments.push_back(item);
    } else {
        arguments.push_back("-an");
    }
    // Each pack written as its pictures are due: the system's splitter ends
    // a stream early by as much as its packs run ahead (ffmpeg's default
    // half second would lose the clip's last half second there).
    for (const char* tail : {"-muxdelay", "0", "-muxpreload", "0", "-f", "mpeg", "-y"})
        arguments.push_back(tail);
    arguments.push_back(AsFileUrl(target));
    return arguments;
}
