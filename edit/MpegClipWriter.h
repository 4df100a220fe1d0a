// The editor's render written as an MPEG clip (MPEG-1 video, MP2 sound, an
// MPEG-1 system stream) by the ffmpeg.exe shipped beside the program, run
// hidden while the caller waits.
#pragma once

#include <string>

#include "edit/MpegClipEncoding.h"

// Encodes the AVI `render` as the MPEG clip `target` with the converter at
// `converter` (a path of ffmpeg.exe). The render's frame rate and sound
// format are read from it; `format` gives the rest (whether the clip has
// sound, the stored clip's size and length). True when the converter ended
// well and left `target`; else false with `target` removed and the reason
// in `error`.
bool EncodeMpegClip(const char* converter, const char* render, const char* target, CMpegClipFormat format,
                    std::string* error);
