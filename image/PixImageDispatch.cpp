// The format dispatch: the one place that knows which codecs exist, the
// order detection tries them in, and how a codec object is run.
//
// Adding a codec: include its header and add one line to kCodecs, at its
// place in the detection order.
#include "image/PixImage.h"

#include "image/PixFile.h"
#include "image/PixIOFile.h"
#include "image/PixMemFile.h"
#include "image/codecs/PixImageBMP.h"
#include "image/codecs/PixImageGIF.h"
#include "image/codecs/PixImageICO.h"
#include "image/codecs/PixImageJPG.h"
#include "image/codecs/PixImagePCX.h"
#include "image/codecs/PixImageTGA.h"
#include "image/codecs/PixImageWBMP.h"
#include "image/codecs/PixImageWMF.h"

#include <cstring>

struct CPixCodecDispatch {
    typedef bool (*DecodeFn)(CPixImage& self, CPixFile* file);
    typedef bool (*EncodeFn)(CPixImage& self, CPixFile* file);

    struct Entry {
        uint32_t type;
        DecodeFn decode;
        EncodeFn encode;
    };

    // A codec object of its own lives for one call: it gets this image's
    // settings (JPEG scale, escape word, frame index), decodes, and only on
    // success hands its result over, so a failed decode changes nothing
    // but the error text.
    template <class Codec>
    static bool DecodeWith(CPixImage& self, CPixFile* file)
    {
        Codec codec;
        static_cast<CPixImage&>(codec).CopyInfo(self);
        if (codec.Decode(file)) {
            self.Transfer(codec);
            return true;
        }
        self.SetLastError(codec.GetLastError());
        return false;
    }

    // Encoders work on a ghost, so the pixels are not copied.
    template <class Codec>
    static bool EncodeWith(CPixImage& self, CPixFile* file)
    {
        Codec codec;
        static_cast<CPixImage&>(codec).Ghost(&self);
        bool ok = codec.Encode(file);
        if (!ok)
            self.SetLastError(codec.GetLastError());
        return ok;
    }

    static const Entry* Find(uint32_t type);
    static const Entry kCodecs[];
    static const size_t kCodecCount;
};

// Detection order. WMF comes last: it reads metafiles through Windows and,
// elsewhere, refuses every stream.
const CPixCodecDispatch::Entry CPixCodecDispatch::kCodecs[] = {
    {PIXIMAGE_FORMAT_BMP, &DecodeWith<CPixImageBMP>, &EncodeWith<CPixImageBMP>},
    {PIXIMAGE_FORMAT_JPG, &DecodeWith<CPixImageJPG>, &EncodeWith<CPixImageJPG>},
    {PIXIMAGE_FORMAT_ICO, &DecodeWith<CPixImageICO>, &EncodeWith<CPixImageICO>},
    {PIXIMAGE_FORMAT_GIF, &DecodeWith<CPixImageGIF>, &EncodeWith<CPixImageGIF>},
    {PIXIMAGE_FORMAT_TGA, &DecodeWith<CPixImageTGA>, &EncodeWith<CPixImageTGA>},
    {PIXIMAGE_FORMAT_PCX, &DecodeWith<CPixImagePCX>, &EncodeWith<CPixImagePCX>},
    {PIXIMAGE_FORMAT_WBMP, &DecodeWith<CPixImageWBMP>, &EncodeWith<CPixImageWBMP>},
    {PIXIMAGE_FORMAT_WMF, &DecodeWith<CPixImageWMF>, &EncodeWith<CPixImageWMF>},
};
const size_t CPixCodecDispatch::kCodecCount = sizeof(kCodecs) / sizeof(kCodecs[0]);

const CPixCodecDispatch::Entry* CPixCodecDispatch::Find(uint32_t type)
{
    for (size_t i = 0; i < kCodecCount; i++) {
        if (kCodecs[i].type == type)
            return &kCodecs[i];
    }
    return nullptr;
}

namespace {
const char kUnknownDecode[] = "Decode: Unknown or wrong format";
}

bool CPixImage::Decode(CPixFile* hFile, uint32_t imagetype)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    if (imagetype == PIXIMAGE_FORMAT_UNKNOWN) {
        int32_t pos = hFile->Tell();
        for (size_t i = 0; i < CPixCodecDispatch::kCodecCount; i++) {
            if (CPixCodecDispatch::kCodecs[i].decode(*this, hFile))
                return true;
            hFile->Seek(pos, SEEK_SET);
        }
        SetLastError(kUnknownDecode);
        return false;
    }
    const CPixCodecDispatch::Entry* codec = CPixCodecDispatch::Find(imagetype);
    if (!codec) {
        SetLastError(kUnknownDecode);
        return false;
    }
    return codec->decode(*this, hFile);
}

bool CPixImage::Decode(FILE* hFile, uint32_t imagetype)
{
    CPixIOFile file(hFile);
    return Decode(&file, imagetype);
}

bool CPixImage::Decode(BYTE* buffer, uint32_t size, uint32_t imagetype)
{
    CPixMemFile file(buffer, size);
    return Decode(&file, imagetype);
}

bool CPixImage::Load(const char* filename, uint32_t imagetype)
{
    if (!filename)
        return false;
    if (imagetype > 0 && imagetype < PIXIMAGE_MAX_FORMATS) {
        FILE* fp = fopen(filename, "rb");
        if (!fp)
            return false;
        bool ok = Decode(fp, imagetype);
        fclose(fp);
        if (ok)
            return true;
    }
    // The named format failed (or none was named): try every codec, but
    // report the named codec's own error when that fails as well.
    char saved[sizeof(m_info.szLastError)];
    memcpy(saved, m_info.szLastError, sizeof(saved));
    FILE* fp = fopen(filename, "rb");
    if (!fp)
        return false;
    bool ok = Decode(fp, PIXIMAGE_FORMAT_UNKNOWN);
    fclose(fp);
    if (!ok && imagetype != PIXIMAGE_FORMAT_UNKNOWN)
        memcpy(m_info.szLastError, saved, sizeof(saved));
    return ok;
}

CPixImage::CPixImage(const char* filename, uint32_t imagetype)
{
    Startup(imagetype);
    Load(filename, imagetype);
}

CPixImage::CPixImage(FILE* stream, uint32_t imagetype)
{
    Startup(imagetype);
    Decode(stream, imagetype);
}

CPixImage::CPixImage(CPixFile* stream, uint32_t imagetype)
{
    Startup(imagetype);
    Decode(stream, imagetype);
}

CPixImage::CPixImage(BYTE* buffer, uint32_t size, uint32_t imagetype)
{
    Startup(imagetype);
    CPixMemFile file(buffer, size);
    Decode(&file, imagetype);
}

bool CPixImage::Encode(CPixFile* hFile, uint32_t imagetype)
{
    const CPixCodecDispatch::Entry* codec = CPixCodecDispatch::Find(imagetype);
    if (!codec) {
        SetLastError("Encode: Unknown format");
        return false;
    }
    return codec->encode(*this, hFile);
}

bool CPixImage::Encode(FILE* hFile, uint32_t imagetype)
{
    CPixIOFile file(hFile);
    return Encode(&file, imagetype);
}

bool CPixImage::Save(const char* filename, uint32_t imagetype)
{
    if (!filename)
        return false;
    FILE* fp = fopen(filename, "wb");
    if (!fp)
        return false;
    bool ok = Encode(fp, imagetype);
    // As in the JPEG codec's own Save: what the close could not write is lost.
    if (fclose(fp) != 0 && ok) {
        SetLastError("the file could not be written to its end");
        ok = false;
    }
    return ok;
}

bool CPixImage::Encode(BYTE*& buffer, int32_t& size, uint32_t imagetype)
{
    if (buffer) {
        SetLastError("the buffer must be empty");
        return false;
    }
    CPixMemFile file;
    file.Open();
    if (Encode(&file, imagetype)) {
        buffer = file.GetBuffer(true);
        size = file.Size();
        return true;
    }
    return false;
}

bool CPixImage::Encode(CPixFile* hFile, CPixImage** pImages, int pagecount, uint32_t imagetype)
{
    // Only GIF holds several images.
    if (imagetype != PIXIMAGE_FORMAT_GIF) {
        SetLastError("Multipage Encode, Unsupported operation for this format");
        return false;
    }
    CPixImageGIF codec;
    static_cast<CPixImage&>(codec).Ghost(this);
    bool ok = codec.Encode(hFile, pImages, pagecount, false);
    if (!ok)
        SetLastError(codec.GetLastError());
    return ok;
}

bool CPixImage::Encode(FILE* hFile, CPixImage** pImages, int pagecount, uint32_t imagetype)
{
    CPixIOFile file(hFile);
    return Encode(&file, pImages, pagecount, imagetype);
}

bool CPixImage::Encode2RGBA(CPixFile* hFile)
{
    if (EncodeSafeCheck(hFile))
        return false;
    for (int32_t y = 0; y < m_head.biHeight; y++) {
        for (int32_t x = 0; x < m_head.biWidth; x++) {
            RGBQUAD c = BlindGetPixelColor(x, y);
            hFile->PutC(c.rgbRed);
            hFile->PutC(c.rgbGreen);
            hFile->PutC(c.rgbBlue);
            hFile->PutC(c.rgbReserved);
        }
    }
    return true;
}

bool CPixImage::Encode2RGBA(BYTE*& buffer, int32_t& size)
{
    if (buffer) {
        SetLastError("the buffer must be empty");
        return false;
    }
    CPixMemFile file;
    file.Open();
    if (Encode2RGBA(&file)) {
        buffer = file.GetBuffer(true);
        size = file.Size();
        return true;
    }
    return false;
}
