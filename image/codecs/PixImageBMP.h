// CPixImageBMP: Windows bitmap files (format id 1). Reads 1, 4, 8, 16, 24
// and 32 bits per pixel, uncompressed, bit fields and RLE4/RLE8, with or
// without the file header; writes the image's own DIB block as it is.
#pragma once

#include "image/PixImage.h"

class CPixImageBMP : public CPixImage {
public:
    CPixImageBMP() : CPixImage(PIXIMAGE_FORMAT_BMP) {}
    bool Decode(CPixFile* hFile);
    bool Encode(CPixFile* hFile);
    // Reads the information header in any of its known sizes into the
    // 40-byte form; false for a short read or a header it cannot use.
    bool ReadInfoHeader(CPixFile* hFile, BITMAPINFOHEADER* pbih);
};
