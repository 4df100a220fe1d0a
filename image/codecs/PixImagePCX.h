// CPixImagePCX: PCX pictures (format id 6), run-length encoded: 1 to 4
// planes of 1 bit, one plane of 1, 2, 4 or 8 bits, or 3 or 4 planes of
// 8 bits (the fourth is alpha).
#pragma once

#include "image/PixImage.h"

class CPixImagePCX : public CPixImage {
public:
    CPixImagePCX() : CPixImage(PIXIMAGE_FORMAT_PCX) {}
    bool Decode(CPixFile* hFile);
    bool Encode(CPixFile* hFile);

protected:
    // Merges 1-bit planes into one index byte per pixel (bytesperline * 8
    // bytes out).
    void MergeBitPlanes(BYTE* pixels, const BYTE* bitplanes, int32_t bytesperline, int32_t planes, int32_t bits);
    // Splits one packed plane into one byte per pixel.
    void SplitPackedRow(BYTE* pixels, const BYTE* bitplanes, int32_t bytesperline, int32_t planes, int32_t bits);
    void WriteRun(int32_t value, int32_t& current, int32_t& count, CPixFile* stream);
    void EncodeRowBytes(const BYTE* buffer, int32_t size, CPixFile* stream);
    void SplitBitPlane(const BYTE* raw, int32_t width, BYTE* buffer, int32_t plane);
};
