/*
 * Turns mencoder's arguments into checked settings, and those settings into an argument list for
 * ffmpeg. Parse walks the arguments once and hands each suboption list to its own reader, which
 * splits it at the colons and checks every item. The first thing refused ends the parse: Fail
 * stores the reason, and false travels up through the readers unchanged. FfmpegArguments only
 * reads the stored fields, so its result is meaningful only after Parse has returned true.
 */
#include "platform/converters/MencoderOptions.h"

#include <cstddef>
#include <utility>

namespace {

// A decimal number of at most nine digits within [low, high].
bool ReadInteger(const std::string& text, int low, int high, int* value)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow. Signs and spaces are refused as non-digits, and *value keeps its old content on
    // every failure.
    if (text.empty() || text.size() > 9)
        return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    if (result < low || result > high)
        return false;
    *value = result;
    return true;
}

// "a=1:b=2" into its key=value items; an item without '=' has an empty value.
std::vector<std::pair<std::string, std::string>> SplitSuboptions(const std::string& list)
{
    std::vector<std::pair<std::string, std::string>> items;
    size_t start = 0;
    for (;;) {
        // For "a=1:b=2" the first colon is at 3, giving "a=1" and a new start of 4; the next
        // search finds none, so "b=2" is the last item. An empty list, or a colon at the end,
        // yields an item with an empty key, which the readers refuse as unknown.
        const size_t end = list.find(':', start);
        const std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only the first '=' divides, so "a=b=c" has the value "b=c". "q" and "q=" both come out
        // as key "q" with an empty value.
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            items.emplace_back(item, std::string());
        else
            items.emplace_back(item.substr(0, equals), item.substr(equals + 1));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

// ffmpeg reads a name with a colon as a protocol; "file:" keeps it a file.
std::string FileUrl(const std::string& path) { return "file:" + path; }

}  // namespace

// Returns false in every case, so a caller can record the reason and leave in one statement.
bool CMencoderOptions::Fail(const std::string& reason)
{
    m_error = reason;
    return false;
}

// Starts from default settings, so nothing from an earlier parse survives. When an option is
// repeated the later value wins, while a second source is refused. After a failure the fields may
// be partly filled.
bool CMencoderOptions::Parse(const std::vector<std::string>& arguments)
{
    *this = CMencoderOptions();
    std::string container, audioCodec, videoCodec;
    bool lavcopts = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty() || argument[0] != '-') {
            if (argument.empty())
                return Fail("an empty argument where the source clip was expected");
            if (!m_source.empty())
                return Fail("more than one source clip: \"" + m_source + "\" and \"" + argument + "\"");
            m_source = argument;
            continue;
        }
        static const char* const kOptions[] = {"-o",       "-of",      "-oac",     "-ovc",
                                               "-lameopts", "-lavcopts", "-lavfopts", "-srate"};
        // The name is checked before its value is looked for, so a misspelt option at the end is
        // reported as unknown and not as lacking a value.
        bool known = false;
        for (const char* option : kOptions)
            known = known || argument == option;
        if (!known)
            return Fail("unknown option " + argument);
        if (i + 1 >= arguments.size())
            return Fail("option " + argument + " needs a value");
        // Advancing i here consumes the value, whatever it looks like: in "-o -srate" the output
        // is named "-srate".
        const std::string& value = arguments[++i];
        if (argument == "-o") {
            if (value.empty())
                return Fail("-o needs a file name");
            m_output = value;
        } else if (argument == "-of") {
            if (value != "lavf")
                return Fail("-of " + value + ": only lavf (an FLV file) is written");
            container = value;
        } else if (argument == "-oac") {
            if (value != "mp3lame")
                return Fail("-oac " + value + ": only mp3lame is available");
            audioCodec = value;
        } else if (argument == "-ovc") {
            if (value != "lavc")
                return Fail("-ovc " + value + ": only lavc is available");
            videoCodec = value;
        } else if (argument == "-srate") {
            // The rates an FLV file can carry MP3 sound at.
            if (value != "11025" && value != "22050" && value != "44100")
                return Fail("-srate " + value + ": FLV carries MP3 at 11025, 22050 or 44100 Hz");
            // The result needs no check, since the three strings let through above are all numbers
            // within the range.
            ReadInteger(value, 0, 44100, &m_sampleRate);
        } else if (argument == "-lameopts") {
            // The reader has already stored its reason through Fail; another call here would
            // overwrite it.
            if (!ReadLameOptions(value))
                return false;
        } else if (argument == "-lavcopts") {
            if (!ReadLavcOptions(value))
                return false;
            lavcopts = true;
        } else if (!ReadLavfOptions(value)) {
            // Only -lavfopts can reach this branch, because the table above admits no other name.
            // An option added there needs its own branch before this one.
            return false;
        }
    }
    // What is required can be judged only after the loop, as the options come in any order.
    // -lameopts, -srate and -lavfopts may be missing; the defaults then stand.
    if (m_source.empty())
        return Fail("no source clip given");
    if (m_output.empty())
        return Fail("no output file given (-o)");
    if (container.empty())
        return Fail("no output format given (-of lavf)");
    if (audioCodec.empty())
        return Fail("no audio codec given (-oac mp3lame)");
    if (videoCodec.empty() || !lavcopts)
        return Fail("no video codec given (-ovc lavc -lavcopts vcodec=flv)");
    return true;
}

// "aq=7:vbr=2:q=3" sets the algorithm quality to 7 and the VBR quality to 3. vbr is checked but
// not stored, since FfmpegArguments asks for a variable bit rate in any case.
bool CMencoderOptions::ReadLameOptions(const std::string& list)
{
    for (const auto& item : SplitSuboptions(list)) {
        const std::string& key = item.first;
        const std::string& value = item.second;
        if (key == "aq") {
            if (!ReadInteger(value, 0, 9, &m_algorithmQuality))
                return Fail("-lameopts aq=" + value + ": the algorithm quality is 0 to 9");
        } else if (key == "q") {
            if (!ReadInteger(value, 0, 9, &m_vbrQuality))
                return Fail("-lameopts q=" + value + ": the VBR quality is 0 to 9");
        } else if (key == "vbr") {
            // 2 (rh) and 4 (mtrh) are LAME's one VBR method today; the
            // constant and average bit rates are not offered.
            if (value != "2" && value != "4")
                return Fail("-lameopts vbr=" + value + ": only variable bit rate (vbr=2 or vbr=4) is available");
        } else {
            return Fail("-lameopts: unknown suboption \"" + key + "\"");
        }
    }
    return true;
}

bool CMencoderOptions::ReadLavcOptions(const std::string& list)
{
    // Counts for this list alone, so every -lavcopts given must name the codec itself.
    bool codec = false;
    for (const auto& item : SplitSuboptions(list)) {
        const std::string& key = item.first;
        const std::string& value = item.second;
        if (key == "vcodec") {
            if (value != "flv")
                return Fail("-lavcopts vcodec=" + value + ": only flv (Sorenson H.263) is available");
            codec = true;
        } else if (key == "vbitrate") {
            // mencoder's rule: up to 16000 the value is in kbit/s, above
            // it in bit/s.
            int rate = 0;
            if (!ReadInteger(value, 4, 999999999, &rate))
                return Fail("-lavcopts vbitrate=" + value + ": the bit rate is a number from 4");
            // 350 becomes 350000 and 16000 becomes 16000000, while 16001 stays 16001 bits a
            // second. The largest product is 16000000, well within an int.
            m_videoBitRate = rate <= 16000 ? rate * 1000 : rate;
        } else {
            return Fail("-lavcopts: unknown suboption \"" + key + "\"");
        }
    }
    if (!codec)
        return Fail("-lavcopts needs vcodec=flv");
    return true;
}

bool CMencoderOptions::ReadLavfOptions(const std::string& list)
{
    for (const auto& item : SplitSuboptions(list)) {
        // The FLV muxer writes no B-frames anyway; the promise is taken.
        if (item.first != "i_certify_that_my_video_stream_does_not_use_b_frames" || !item.second.empty())
            return Fail("-lavfopts: unknown suboption \"" + item.first + "\"");
    }
    return true;
}

// The order matters to ffmpeg: options apply to the file named after them, so the input follows -i
// and the target closes the list. The '?' in "0:a:0?" lets a clip without sound convert; without
// it ffmpeg would stop there.
std::vector<std::string> CMencoderOptions::FfmpegArguments(const std::string& target) const
{
    // A key frame every 250 pictures at most, mencoder's default keyint:
    // the bit rate goes to the pictures, not to ffmpeg's key frame every 12.
    std::vector<std::string> arguments = {"-nostdin", "-hide_banner", "-nostats", "-loglevel", "error",
                                          "-i", FileUrl(m_source), "-map", "0:v:0", "-map", "0:a:0?",
                                          "-c:v", "flv", "-g", "250", "-b:v", std::to_string(m_videoBitRate),
                                          "-c:a", "libmp3lame", "-q:a", std::to_string(m_vbrQuality)};
    // 0 is a valid quality, so "not given" is -1 and the test must include zero. For the sample
    // rate below, 0 itself means "not given".
    if (m_algorithmQuality >= 0) {
        arguments.push_back("-compression_level");
        arguments.push_back(std::to_string(m_algorithmQuality));
    }
    if (m_sampleRate > 0) {
        arguments.push_back("-ar");
        arguments.push_back(std::to_string(m_sampleRate));
    }
    // The format is named outright because the target may be a temporary file whose name does not
    // tell it. -y lets ffmpeg write over a file that already exists; under -nostdin it could not
    // ask.
    for (const char* tail : {"-f", "flv", "-y"})
        arguments.push_back(tail);
    arguments.push_back(FileUrl(target));
    return arguments;
}
