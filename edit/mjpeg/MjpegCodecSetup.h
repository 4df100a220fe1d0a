// Installing and removing the program's Motion-JPEG codec driver
// (vlmjpeg.dll) as the system's video compressor "vidc.MJPG", so that the
// system's compressor lists offer it like any other.
#pragma once

#include "framework/Afx.h"

// The registry key and value under which the system finds its codecs.
extern const char kCodecDriversKey[];
extern const char kMjpegDriverValue[];

// Registers the driver at `dllPath`; false when the key cannot be written.
bool InstallMjpegCodec(const char* dllPath);
// Removes the registration when it names a file called vlmjpeg.dll
// (another program's MJPG codec is left alone).
bool RemoveMjpegCodec();
// The driver beside the running program; empty when it is not there.
CString MjpegCodecBesideProgram();
