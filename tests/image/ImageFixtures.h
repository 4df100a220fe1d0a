// Where the image tests' pictures are: made at build time in the build tree
// (see tests/image/CMakeLists.txt) or committed as regression inputs.
#pragma once

#include <string>

#include "tests/support/TestFiles.h"

// cjpeg's files and djpeg's readings of them.
inline std::string JpegFixture(const std::string& name)
{
    return HostPath(std::string(VL_IMAGE_FIXTURES) + "/jpeg/" + name);
}

// ImageMagick's files of every other format and its RGBA readings.
inline std::string CodecFixture(const std::string& name)
{
    return HostPath(std::string(VL_IMAGE_FIXTURES) + "/codecs/" + name);
}

// ImageMagick's results of the operations it shares with ours.
inline std::string ProcFixture(const std::string& name)
{
    return HostPath(std::string(VL_IMAGE_FIXTURES) + "/processing/" + name);
}

// Committed inputs that once made a codec fail.
inline std::string CodecRegression(const std::string& name)
{
    return HostPath(std::string(VL_IMAGE_REGRESSION) + "/" + name);
}
