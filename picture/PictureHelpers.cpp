#include "picture/PictureHelpers.h"

#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/codecs/PixImageJPG.h"

#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

const int32_t kThumbSide = 100;

RGBQUAD White()
{
    RGBQUAD c;
    c.rgbRed = c.rgbGreen = c.rgbBlue = 255;
    c.rgbReserved = 0;
    return c;
}

// Replaces `to` by `from`; the old file goes only once the new one is in.
bool ReplaceFile(const std::string& from, const std::string& to)
{
#if defined(_WIN32)
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool MakeThumbnail(CPixImage* image, const char* path)
{
    if (!image || !image->IsValid() || !path)
        return false;
    CPixImageJPG thumb;
    bool grey = image->GetBpp() == 8 && image->IsGrayScale();
    if (image->GetNumColors() && !grey) {
        // JPEG holds only true colour and 8-bit grey, and a colour-mapped
        // picture (a GIF) may have no white for the canvas: raise a copy to
        // 24 bits before fitting it.
        CPixImage colour(*image);
        if (!colour.IncreaseBpp(24) || !colour.Thumbnail(kThumbSide, kThumbSide, White(), &thumb))
            return false;
    } else if (!image->Thumbnail(kThumbSide, kThumbSide, White(), &thumb)) {
        return false;
    }
    thumb.SetJpegQuality(90);
    return thumb.CPixImage::Save(path, PIXIMAGE_FORMAT_JPG);
}

namespace {

// The header's size, then the smallest libjpeg reduction (1/2, 1/4, 1/8)
// whose longer side still fills the thumbnail, so it is as sharp as one
// made from the full picture. `load` reads the stream once per call.
template <class Load>
bool ThumbnailAtScale(CPixImageJPG& img, Load load, const char* thumbPath, int32_t* width, int32_t* height)
{
    img.SetEscape(-1);
    if (!load())
        return false;
    int32_t w = static_cast<int32_t>(img.GetWidth());
    int32_t h = static_cast<int32_t>(img.GetHeight());
    if (width)
        *width = w;
    if (height)
        *height = h;
    int32_t side = (w >= h) ? w : h;
    BYTE scale = 1;
    while (scale < 8 && (side + 2 * scale - 1) / (2 * scale) >= kThumbSide)
        scale = static_cast<BYTE>(scale * 2);
    img.SetEscape(0);
    img.SetJpegScale(scale);
    if (!load())
        return false;
    return MakeThumbnail(&img, thumbPath);
}

}  // namespace

bool MakeThumbnailFromJpegFile(const char* jpegPath, const char* thumbPath, int32_t* width, int32_t* height)
{
    if (!jpegPath || !thumbPath)
        return false;
    CPixImageJPG img;
    return ThumbnailAtScale(img, [&] { return img.Load(jpegPath); }, thumbPath, width, height);
}

bool MakeThumbnailFromJpegData(const uint8_t* data, uint32_t size, const char* thumbPath, int32_t* width,
                               int32_t* height)
{
    if (!data || !size || !thumbPath)
        return false;
    CPixImageJPG img;
    return ThumbnailAtScale(
        img,
        [&] {
            // The stream only reads the caller's bytes; it never frees them.
            CPixMemFile stream(const_cast<uint8_t*>(data), size);
            return img.Decode(&stream);
        },
        thumbPath, width, height);
}

CPixImage* LoadGifAsJpeg(const char* path)
{
    CPixImage* image = new CPixImage;
    if (!image->Load(path, PIXIMAGE_FORMAT_GIF) || !image->IsValid()) {
        delete image;
        return nullptr;
    }
    // JPEG holds 8-bit grey or 24-bit colour: a grey picture of fewer bits
    // is widened to 8 so that it still encodes.
    const bool grey = image->IsGrayScale();
    if ((grey && image->GetBpp() < 8 && !image->IncreaseBpp(8)) || (!grey && !image->IncreaseBpp(24))) {
        delete image;
        return nullptr;
    }
    image->SetTransIndex(-1);
    image->SetJpegQuality(90);
    CPixMemFile memory;
    bool ok = memory.Open() && image->Encode(&memory, PIXIMAGE_FORMAT_JPG);
    if (ok) {
        memory.Seek(0, SEEK_SET);
        ok = image->Decode(&memory, PIXIMAGE_FORMAT_JPG);
    }
    if (!ok) {
        delete image;
        return nullptr;
    }
    return image;
}

bool ResaveJpeg(const char* source, const char* target, int quality)
{
    if (!source)
        return false;
    CPixImageJPG img;
    if (!img.Load(source))
        return false;
    if (quality < 1)
        quality = 1;
    if (quality > 100)
        quality = 100;
    img.SetJpegQuality(static_cast<BYTE>(quality));
    if (target && *target && strcmp(target, source) != 0)
        return img.Save(target);
    // Saving straight over the source would leave a cut-off photo behind
    // when the save fails half-way.
    std::string temp = std::string(source) + ".resave.tmp";
    if (!img.Save(temp.c_str())) {
        remove(temp.c_str());
        return false;
    }
    if (!ReplaceFile(temp, source)) {
        remove(temp.c_str());
        return false;
    }
    return true;
}

PixSize FitImageSize(const CPixImage* image, int32_t boxWidth, int32_t boxHeight)
{
    PixSize size = {0, 0};
    if (!image)
        return size;
    int32_t iw = static_cast<int32_t>(image->GetWidth());
    int32_t ih = static_cast<int32_t>(image->GetHeight());
    // An empty picture has no shape to keep: nothing fits but nothing.
    if (iw <= 0 || ih <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return size;
    double r = static_cast<double>(ih) / iw;
    int32_t w, h = static_cast<int32_t>(boxWidth * r);
    if (h > boxHeight) {
        w = static_cast<int32_t>(boxHeight / r);
        h = boxHeight;
    } else {
        w = boxWidth;
    }
    if (w > iw) {
        w = iw;
        h = static_cast<int32_t>(iw * r);
    }
    if (h > ih) {
        h = ih;
        w = static_cast<int32_t>(ih / r);
    }
    size.cx = w;
    size.cy = h;
    return size;
}
