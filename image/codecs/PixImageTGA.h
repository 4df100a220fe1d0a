// CPixImageTGA: Truevision TGA pictures (format id 5). Reads colour-mapped,
// true-colour and grey images, plain or run-length encoded, at 8, 15, 16,
// 24 and 32 bits in any of the four pixel orders; writes uncompressed 8-bit
// colour-mapped, 24-bit and (with alpha) 32-bit files.
#pragma once

#include "image/PixImage.h"

class CPixImageTGA : public CPixImage {
public:
    CPixImageTGA() : CPixImage(PIXIMAGE_FORMAT_TGA) {}
    bool Decode(CPixFile* hFile);
    bool Encode(CPixFile* hFile);
};
