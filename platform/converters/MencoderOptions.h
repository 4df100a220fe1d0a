// The command line of our mencoder.exe: one source clip converted to Flash
// video (FLV1 pictures, MP3 sound), as the photo view asks for it:
//   "<source>" -o "<flv>" -of lavf -oac mp3lame -lameopts aq=7:vbr=2:q=3
//   -srate 22050 -ovc lavc -lavcopts vcodec=flv:vbitrate=350
//   -lavfopts i_certify_that_my_video_stream_does_not_use_b_frames
// The options may come in any order. Each value means what mencoder's
// documentation says it means; a choice this converter cannot make (another
// container, codec or sample rate) is refused, not ignored.
#pragma once

#include <string>
#include <vector>

class CMencoderOptions {
public:
    // Reads the arguments (without the program's name). False, with the
    // reason in Error(), on an unknown option, a missing or unknown value,
    // no source or more than one, or a required option missing (-o, -of,
    // -oac, -ovc, and vcodec in -lavcopts).
    bool Parse(const std::vector<std::string>& arguments);
    const std::string& Error() const { return m_error; }

    const std::string& Source() const { return m_source; }
    const std::string& Output() const { return m_output; }

    // The arguments of ffmpeg that make the same file at `target`: the
    // source's first video stream and its first sound stream if it has one,
    // FLV1 at the video bit rate with mencoder's key frame interval, MP3 at
    // the VBR quality (with LAME's algorithm quality when aq was given) and
    // sample rate, in an FLV file. ffmpeg prints errors only and reads
    // nothing from its input.
    std::vector<std::string> FfmpegArguments(const std::string& target) const;

private:
    bool Fail(const std::string& reason);
    bool ReadLameOptions(const std::string& list);
    bool ReadLavcOptions(const std::string& list);
    bool ReadLavfOptions(const std::string& list);

    std::string m_source;
    std::string m_output;
    std::string m_error;
    int m_videoBitRate = 800000;  // bits a second; mencoder's default vbitrate
    int m_vbrQuality = 4;         // LAME's default VBR quality
    int m_algorithmQuality = -1;  // -1: LAME's own choice
    int m_sampleRate = 0;         // 0: the source's
};
