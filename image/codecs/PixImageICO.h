// CPixImageICO: one image out of an icon or cursor file, and an image
// written as a one-image icon (format id 4). The AND mask becomes a
// transparent index or colour where the picture allows it, else alpha.
#pragma once

#include "image/PixImage.h"

class CPixImageICO : public CPixImage {
public:
    CPixImageICO() : CPixImage(PIXIMAGE_FORMAT_ICO) {}
    bool Decode(CPixFile* hFile);
    bool Encode(CPixFile* hFile);
};
