#include "picture/PhotoThumbnail.h"

#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/codecs/JpegDataCheck.h"
#include "image/codecs/PixImageJPG.h"
#include "picture/PictureHelpers.h"

#include <cstring>

namespace {

const int32_t kPhotoThumbSide = 100;
// A bar pixel lighter than this in any channel is picture, not bar.
const int kDarkest = 48;
// The largest embedded picture taken for a thumbnail (cameras write
// 160 x 120, some up to 640 x 480).
const uint32_t kLargestEmbedded = 1024;

struct Size2 {
    int32_t cx;
    int32_t cy;
};

// The libjpeg reduction (1, 2, 4 or 8) the thumbnail of a w x h photo is
// decoded at: the smallest whose longer side still fills the thumbnail.
int32_t DecodeScale(int32_t w, int32_t h)
{
    const int32_t side = w >= h ? w : h;
    int32_t scale = 1;
    while (scale < 8 && (side + 2 * scale - 1) / (2 * scale) >= kPhotoThumbSide)
        scale *= 2;
    return scale;
}

// The size of the picture inside the thumbnail of a w x h photo, reckoned
// as the scaled decode and the thumbnail's fitting reckon it, so that both
// ways give the same geometry. {0, 0} when the photo needs no shrinking.
Size2 FittedSize(int32_t w, int32_t h)
{
    const int32_t scale = DecodeScale(w, h);
    const int32_t dw = (w + scale - 1) / scale;
    const int32_t dh = (h + scale - 1) / scale;
    if (dw <= kPhotoThumbSide && dh <= kPhotoThumbSide)
        return {0, 0};
    const float side = static_cast<float>(kPhotoThumbSide);
    const float fScale = static_cast<float>(dw) >= static_cast<float>(dh) ? side / static_cast<float>(dw)
                                                                          : side / static_cast<float>(dh);
    Size2 size = {static_cast<int32_t>(fScale * static_cast<float>(dw)),
                  static_cast<int32_t>(fScale * static_cast<float>(dh))};
    if (size.cx < 1)
        size.cx = 1;
    if (size.cy < 1)
        size.cy = 1;
    return size;
}

// True when every pixel of the box (top-down coordinates, right and bottom
// exclusive) is near black. An empty box is.
bool IsDarkBox(CPixImage& img, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t height = static_cast<int32_t>(img.GetHeight());
    const int32_t bytes = img.GetBpp() / 8;
    for (int32_t y = top; y < bottom; ++y) {
        const BYTE* row = img.GetBits(static_cast<uint32_t>(height - 1 - y));
        for (int32_t i = left * bytes; i < right * bytes; ++i) {
            if (row[i] > kDarkest)
                return false;
        }
    }
    return true;
}

}  // namespace

bool FitEmbeddedThumbnail(const CPixImageJPG& header, CPixImage* out)
{
    const CPixImageJPG::tag_ExifInfo& exif = header.m_exifinfo;
    if (!out || !exif.IsExif || !exif.ThumbnailPointer || exif.ThumbnailSize < 4)
        return false;
    const int32_t w = static_cast<int32_t>(header.GetWidth());
    const int32_t h = static_cast<int32_t>(header.GetHeight());
    if (w <= 0 || h <= 0)
        return false;
    const Size2 fitted = FittedSize(w, h);
    if (fitted.cx == 0)
        return false;

    CPixImageJPG embedded;
    {
        // The stream reads the header's bytes in place and never frees them.
        CPixMemFile stream(exif.ThumbnailPointer, exif.ThumbnailSize);
        // A few kilobytes may declare a picture of millions of pixels: what
        // is larger than a thumbnail is not decoded.
        embedded.SetEscape(-1);
        if (!embedded.Decode(&stream) || embedded.GetWidth() > kLargestEmbedded ||
            embedded.GetHeight() > kLargestEmbedded)
            return false;
        stream.Seek(0, SEEK_SET);
        embedded.SetEscape(0);
        if (!embedded.Decode(&stream) || !embedded.IsValid())
            return false;
    }
    const bool grey = embedded.GetBpp() == 8 && embedded.IsGrayScale();
    if (embedded.GetBpp() != 24 && !grey)
        return false;

    // The photo's shape inside the embedded picture: the whole of it, or a
    // box between bars when the camera fitted the photo into a fixed size.
    const int64_t ew = embedded.GetWidth();
    const int64_t eh = embedded.GetHeight();
    int32_t cw, ch;
    if (ew * h > eh * w) {
        ch = static_cast<int32_t>(eh);
        cw = static_cast<int32_t>((eh * w + h / 2) / h);
    } else {
        cw = static_cast<int32_t>(ew);
        ch = static_cast<int32_t>((ew * h + w / 2) / w);
    }
    const int32_t x0 = (static_cast<int32_t>(ew) - cw) / 2;
    const int32_t y0 = (static_cast<int32_t>(eh) - ch) / 2;
    if (cw < fitted.cx || ch < fitted.cy)
        return false;

    CPixImage picture;
    if (x0 == 0 && y0 == 0 && cw == ew && ch == eh) {
        picture.Transfer(embedded);
    } else {
        // Bars are only trusted when they are black; anything else is a
        // picture of another shape (one turned by a program that left the
        // thumbnail as it was) and would look wrong cut to this one. The
        // pixel next to the picture may carry JPEG ringing, so it is left
        // out of the test.
        const int32_t right = static_cast<int32_t>(ew);
        const int32_t bottom = static_cast<int32_t>(eh);
        const bool dark = x0 > 0 ? IsDarkBox(embedded, 0, 0, x0 - 1, bottom) &&
                                       IsDarkBox(embedded, x0 + cw + 1, 0, right, bottom)
                                 : IsDarkBox(embedded, 0, 0, right, y0 - 1) &&
                                       IsDarkBox(embedded, 0, y0 + ch + 1, right, bottom);
        if (!dark || !embedded.Crop(x0, y0, x0 + cw, y0 + ch, &picture))
            return false;
    }
    if ((picture.GetWidth() != static_cast<uint32_t>(fitted.cx) ||
         picture.GetHeight() != static_cast<uint32_t>(fitted.cy)) &&
        !picture.Resample(fitted.cx, fitted.cy, 0))
        return false;
    out->Transfer(picture);
    return true;
}

bool MakePhotoThumbnail(const char* jpegPath, const char* thumbPath, PhotoFacts* facts)
{
    if (!jpegPath || !thumbPath)
        return false;
    CPixImageJPG header;
    header.SetEscape(-1);
    if (!header.Load(jpegPath) || header.GetWidth() == 0 || header.GetHeight() == 0)
        return false;
    const int32_t w = static_cast<int32_t>(header.GetWidth());
    const int32_t h = static_cast<int32_t>(header.GetHeight());
    PhotoFacts read;
    read.width = w;
    read.height = h;
    if (header.m_exifinfo.IsExif) {
        static_assert(sizeof(read.dateTaken) == sizeof(header.m_exifinfo.DateTime), "date text sizes");
        memcpy(read.dateTaken, header.m_exifinfo.DateTime, sizeof(read.dateTaken));
        read.dateTaken[sizeof(read.dateTaken) - 1] = 0;
    }

    bool made = false;
    CPixImage small;
    // The embedded picture stands for the photo only while the photo's own
    // data is whole: a photo damaged inside (a card or copy gone bad) or
    // cut short is decoded instead, and its thumbnail shows what is left.
    if (FitEmbeddedThumbnail(header, &small) && IsJpegDataWhole(jpegPath)) {
        made = MakeThumbnail(&small, thumbPath);
        read.fromEmbedded = made;
    }
    if (!made) {
        CPixImageJPG photo;
        photo.SetJpegScale(static_cast<BYTE>(DecodeScale(w, h)));
        made = photo.Load(jpegPath) && MakeThumbnail(&photo, thumbPath);
    }
    if (facts)
        *facts = read;
    return made;
}
