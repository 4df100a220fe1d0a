// libjpeg's header, included after the Windows headers (through
// PixTypes.h): windows.h's INT32 must win, and the Windows build of libjpeg
// was configured to use rpcndr.h's unsigned char `boolean`, which its
// jconfig.h then leaves alone.
#pragma once

#include "image/PixTypes.h"

#include <cstddef>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

typedef boolean JpegBool;
