/*
 * Makes the MPEG clip in a fixed order: delete the old target, check the converter, read the
 * render's format through Video for Windows, then run ffmpeg with arguments built from that
 * format. Because the target is deleted first, a file found there afterwards comes from this run.
 * The caller must pass a valid error string, as failures write to it unchecked.
 */
#include "edit/MpegClipWriter.h"

#include <windows.h>
#include <vfw.h>

#include "platform/process/HiddenProcessWin.h"

namespace {

bool IsPlainFile(const char* path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The render's frame rate, and its sound's rate and channels when it has
// sound; false when it holds no readable picture stream.
bool ReadRenderFormat(const char* render, CMpegClipFormat& format)
{
    ::AVIFileInit();
    bool read = false;
    PAVIFILE file = nullptr;
    if (::AVIFileOpenA(&file, render, OF_READ | OF_SHARE_DENY_WRITE, nullptr) == 0) {
        PAVISTREAM stream = nullptr;
        if (::AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) == 0) {
            AVISTREAMINFOA info = {};
            // Both parts must be nonzero: the rate is their quotient, for example 30000 / 1001 =
            // 29.97 pictures a second.
            if (::AVIStreamInfoA(stream, &info, sizeof(info)) == 0 && info.dwScale && info.dwRate) {
                format.frameRate = static_cast<double>(info.dwRate) / info.dwScale;
                read = true;
            }
            ::AVIStreamRelease(stream);
        }
        if (::AVIFileGetStream(file, &stream, streamtypeAUDIO, 0) == 0) {
            WAVEFORMATEX wave = {};
            LONG size = sizeof(wave);
            if (::AVIStreamReadFormat(stream, 0, &wave, &size) == 0) {
                format.sampleRate = static_cast<int>(wave.nSamplesPerSec);
                format.channels = wave.nChannels;
            }
            ::AVIStreamRelease(stream);
        } else {
            // Without a sound stream the arguments must say "-an"; mapping "0:a:0" would make
            // ffmpeg fail. Sound is only ever switched off here, so a caller that asked for none
            // keeps that choice.
            format.sound = false;
        }
        ::AVIFileRelease(file);
    }
    ::AVIFileExit();
    return read;
}

}  // namespace

bool EncodeMpegClip(const char* converter, const char* render, const char* target, CMpegClipFormat format,
                    std::string* error)
{
    ::DeleteFileA(target);
    if (!IsPlainFile(converter)) {
        *error = std::string("the converter \"") + converter + "\" is missing";
        return false;
    }
    if (!ReadRenderFormat(render, format)) {
        *error = std::string("cannot read the render \"") + render + "\"";
        return false;
    }
    DWORD exitCode = 1;
    std::string messages;
    if (!RunHiddenProcess(converter, MpegClipArguments(render, target, format), &exitCode, &messages, error)) {
        ::DeleteFileA(target);
        return false;
    }
    // A zero exit code alone is not enough: the target must also exist as a file.
    if (exitCode == 0 && IsPlainFile(target))
        return true;
    ::DeleteFileA(target);
    // Drops the line ends after ffmpeg's last message, so that the reason ends with its text.
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r'))
        messages.pop_back();
    *error = "ffmpeg exit code " + std::to_string(exitCode) + (messages.empty() ? "" : ": " + messages);
    return false;
}
