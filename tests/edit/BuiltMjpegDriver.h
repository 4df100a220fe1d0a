// The Motion-JPEG compressor this build made, as the system names it: its
// path (VLMJPEG_DLL, set by the test's build) in Windows form, Wine's Z:
// drive in front of a POSIX one.
#pragma once

#include <string>

inline std::string BuiltMjpegDriver()
{
    std::string path = VLMJPEG_DLL;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path[0] == '\\' ? "Z:" + path : path;
}
