// Run-length decoding of DIB pixels (RLE8 and RLE4), shared by the BMP codec
// and the packed-DIB reader. Internal to the image library.
#pragma once

#include "image/PixImage.h"

#include <cstddef>

// Decodes `size` bytes of RLE8 (rle4 false) or RLE4 data into the image's
// stored rows, row 0 first. Nothing is written outside a row or above the
// top row; a run that would pass the end of a row ends the decoding, like
// the end-of-bitmap code (runs that fill a row up to its padding are fine). Returns false only for a null image.
bool DecodeDibRle(CPixImage& image, const BYTE* data, size_t size, bool rle4);
