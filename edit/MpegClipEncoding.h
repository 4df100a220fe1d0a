// An edited MPEG clip is stored as MPEG again: the editor's render
// (Motion-JPEG pictures and PCM sound in an AVI) becomes MPEG-1 video and
// MP2 sound in an MPEG-1 system stream, written by the ffmpeg.exe shipped
// beside the program. These are the choices such a stream leaves (its
// frame rates, its sound's sample rates, the bit rates) and the command
// line that makes it. Portable, so the choices are tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What is known of the render and of the stored clip it replaces.
struct CMpegClipFormat {
    double frameRate = 0.0;      // pictures a second of the render
    bool sound = false;          // false: the clip is written without sound
    int sampleRate = 0;          // of the render's sound
    int channels = 0;
    int64_t sourceBytes = 0;     // the stored clip's size and length; 0 when unknown
    double sourceSeconds = 0.0;
};

// The frame rate MPEG-1 allows (23.976, 24, 25, 29.97, 30, 50, 59.94, 60)
// nearest `fps`, as ffmpeg reads a rate ("30000/1001").
std::string Mpeg1FrameRate(double fps);
// The sample rate MPEG-1 sound allows (32000, 44100, 48000) nearest `rate`.
int Mpeg1SampleRate(int rate);
// The MP2 bit rate in bits a second for one or two channels.
int Mp2BitRate(int channels);
// The pictures' bit rate: the stored clip's own, all its streams counted,
// so that the new clip is coded about as finely as the one it replaces.
int64_t MpegVideoBitRate(const CMpegClipFormat& format);

// ffmpeg's arguments that write `render` as the MPEG clip `target`. ffmpeg
// prints errors only and reads nothing from its input.
std::vector<std::string> MpegClipArguments(const std::string& render, const std::string& target,
                                           const CMpegClipFormat& format);
