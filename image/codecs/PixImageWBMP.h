// CPixImageWBMP: wireless bitmaps of type 0 (format id 7), 1 bit per pixel,
// 1 = white.
#pragma once

#include "image/PixImage.h"

class CPixImageWBMP : public CPixImage {
public:
    CPixImageWBMP() : CPixImage(PIXIMAGE_FORMAT_WBMP) {}
    bool Decode(CPixFile* hFile);
    bool Encode(CPixFile* hFile);
};
