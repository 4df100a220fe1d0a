// libjpeg's header, included so that it agrees with the Windows headers:
// windows.h (through PixTypes.h) comes first so its INT32 wins, and
// libjpeg's own `boolean` (an int in the compiled library) is renamed so it
// cannot clash with the unsigned char one of rpcndr.h.
#pragma once

#include "image/PixTypes.h"

#include <cstddef>
#include <cstdio>

#define boolean vl_jpeg_boolean
extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}
#undef boolean

typedef vl_jpeg_boolean JpegBool;
