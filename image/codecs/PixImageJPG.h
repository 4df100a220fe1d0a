// CPixImageJPG: the JPEG codec (format id 3) over libjpeg's 6b interface,
// with its own stream bridge, an error exit into the image's last-error
// text, and the EXIF reader. A codec object used directly (load, edit,
// save) carries the loaded file's EXIF segment and comment into the file it
// saves; the format dispatcher uses a fresh object and writes none.
#pragma once

#include "image/PixImage.h"

#include <cstdint>

class CPixImageJPG : public CPixImage {
public:
    struct tag_ExifInfo {
        char Version[5];
        char CameraMake[32];
        char CameraModel[40];
        char DateTime[20];
        int32_t Height;
        int32_t Width;
        int32_t Orientation;
        int32_t IsColor;
        int32_t Process;
        int32_t FlashUsed;
        float FocalLength;
        float ExposureTime;
        float ApertureFNumber;
        float Distance;
        float CCDWidth;
        float ExposureBias;
        int32_t Whitebalance;
        int32_t MeteringMode;
        int32_t ExposureProgram;
        int32_t ISOequivalent;
        int32_t CompressionLevel;
        float FocalplaneXRes;
        float FocalplaneYRes;
        float FocalplaneUnits;
        float Xresolution;
        float Yresolution;
        float ResolutionUnit;
        float Brightness;
        char Comments[1001];  // 1000 characters and the terminator
        BYTE* ThumbnailPointer;
        uint32_t ThumbnailSize;
        bool IsExif;
    };

    class CPixExifInfo;

    // Codec option bits (the option word of format 3).
    enum CodecOption : uint32_t {
        ENCODE_BASELINE = 0x01,
        ENCODE_ARITHMETIC = 0x02,
        ENCODE_GRAYSCALE = 0x04,
        ENCODE_OPTIMIZE = 0x08,
        ENCODE_PROGRESSIVE = 0x10,
        ENCODE_SMOOTHING = 0x40,
        DECODE_GRAYSCALE = 0x80,
        DECODE_QUANTIZE = 0x100,
        DECODE_DITHER = 0x200,
        DECODE_ONEPASS = 0x400,
        DECODE_NOSMOOTH = 0x800
    };

    CPixImageJPG();
    explicit CPixImageJPG(const char* filename);
    // A copy gets the picture and the EXIF record but no reader of its own
    // (two objects never share one), so saving the copy writes no EXIF.
    CPixImageJPG(const CPixImageJPG& src);
    CPixImageJPG& operator=(const CPixImageJPG& src);
    ~CPixImageJPG() override;

    using CPixImage::Decode;
    using CPixImage::Encode;
    using CPixImage::Save;

    bool Load(const char* filename);
    bool Save(const char* filename);
    bool Decode(CPixFile* hFile);
    bool Decode(FILE* hFile);
    bool Encode(CPixFile* hFile);
    bool Encode(FILE* hFile);
    // Reads the EXIF record (the stream position is kept); the is-EXIF flag.
    bool DecodeExif(CPixFile* hFile);
    bool DecodeExif(FILE* hFile);

    tag_ExifInfo m_exifinfo;

protected:
    CPixExifInfo* m_exif = nullptr;
    int32_t m_nSmoothing = 0;
    int32_t m_nDither = 0;
};
