// CPixImageWMF: placeable Windows metafiles and enhanced metafiles (format
// id 8), played through GDI into a bitmap over the window colour. Read only.
// Without Windows the headers are still checked, so detection refuses other
// files quickly, but no metafile is drawn.
#pragma once

#include "image/PixImage.h"

#include <cstdint>

class CPixImageWMF : public CPixImage {
public:
    // The 22-byte header of a placeable metafile.
    struct MetaFileHeader {
        uint32_t key;
        uint16_t hmf;
        int16_t left, top, right, bottom;
        uint16_t inch;
        uint32_t reserved;
        uint16_t checksum;
    };

    CPixImageWMF() : CPixImage(PIXIMAGE_FORMAT_WMF) {}
    // A non-zero forced width or height replaces the metafile's own.
    bool Decode(CPixFile* hFile, int32_t nForceWidth = 0, int32_t nForceHeight = 0);
    // Always false: metafiles are not written.
    bool Encode(CPixFile* hFile);

    static bool IsPlaceableHeader(const MetaFileHeader& h);
    // Limits both sides to 4000 pixels, keeping the aspect ratio.
    static void CapSize(int32_t& width, int32_t& height);

protected:
    // Reads the placeable header at the stream's position; false when the
    // bytes are not one.
    static bool ReadPlaceableHeader(CPixFile* hFile, MetaFileHeader* h);
    // Reads the size of an enhanced metafile's bounds at the position.
    static bool ReadEmfBounds(CPixFile* hFile, int32_t* width, int32_t* height);
};
