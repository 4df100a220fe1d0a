// The import's thumbnail of camera photos: the EXIF thumbnail the camera
// embedded is used only where the result looks as the one made by decoding
// the photo does.
#include "picture/PhotoThumbnail.h"
#include "picture/PictureHelpers.h"
#include "image/PixImage.h"
#include "image/codecs/PixImageJPG.h"

#include "tests/support/ExifJpeg.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The photo's picture with a white square in its top-left corner: a
// thumbnail made from it shows where it came from.
CPixImage Marked(CPixImage picture)
{
    const int H = static_cast<int>(picture.GetHeight());
    const int side = static_cast<int>(picture.GetWidth()) / 12;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            picture.SetPixelColor(x, H - 1 - y, Quad(255, 255, 255));
    return picture;
}

// `inner` centred on black bars in a W x H picture.
CPixImage Barred(CPixImage inner, int W, int H)
{
    CPixImage out = Uniform(W, H, Quad(0, 0, 0));
    const int left = (W - static_cast<int>(inner.GetWidth())) / 2;
    const int top = (H - static_cast<int>(inner.GetHeight())) / 2;
    for (int y = 0; y < static_cast<int>(inner.GetHeight()); y++)
        for (int x = 0; x < static_cast<int>(inner.GetWidth()); x++)
            out.SetPixelColor(left + x, H - 1 - (top + y),
                              inner.GetPixelColor(x, static_cast<int>(inner.GetHeight()) - 1 - y));
    return out;
}

// Turned a quarter clockwise, as a program turning the photo would.
CPixImage Turned(const CPixImage& picture)
{
    const int W = static_cast<int>(picture.GetWidth()), H = static_cast<int>(picture.GetHeight());
    CPixImage out(static_cast<uint32_t>(H), static_cast<uint32_t>(W), 24);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            out.SetPixelColor(H - 1 - y, W - 1 - x, picture.GetPixelColor(x, H - 1 - y));
    return out;
}

bool NearWhite(const RGBQUAD& c) { return c.rgbRed > 225 && c.rgbGreen > 225 && c.rgbBlue > 225; }

}  // namespace

TEST(PhotoThumbnail, UsesTheEmbeddedThumbnailOnlyWhereItLooksAsTheDecodedOne)
{
    CPixImage wide = GradientPicture(1600, 1200);
    CPixImage wider = GradientPicture(1800, 1200);
    CPixImage small = GradientPicture(80, 60);
    struct Case {
        const char* what;
        CPixImage* photo;
        int orientation;
        CPixImage thumbnail;
        bool embedded;
    } cases[] = {
        {"same shape, larger", &wide, 0, Marked(GradientPicture(160, 120)), true},
        // Neither thumbnail turns by the orientation: they stay alike.
        {"orientation tag", &wide, 6, Marked(GradientPicture(160, 120)), true},
        {"letterboxed by the camera", &wider, 0, Barred(Marked(GradientPicture(160, 107)), 160, 120), true},
        {"smaller than the thumbnail's picture", &wide, 0, Marked(GradientPicture(80, 60)), false},
        {"turned by a program since", &wide, 0, Marked(Turned(GradientPicture(160, 120))), false},
        {"bars that are picture", &wider, 0, Marked(GradientPicture(160, 120)), false},
        {"photo no larger than the thumbnail", &small, 0, Marked(GradientPicture(160, 120)), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExifJpegParts parts;
        parts.orientation = c.orientation;
        parts.dateTaken = "2019:05:06 07:08:09";
        parts.thumbnail = &c.thumbnail;
        const std::string photo = TempPath("camera.jpg");
        WriteFileBytes(photo, JpegWithExif(*c.photo, parts));
        const std::string thumb = TempPath("camera_thumb.jpg");
        PhotoFacts facts;
        ASSERT_TRUE(MakePhotoThumbnail(photo.c_str(), thumb.c_str(), &facts));
        EXPECT_EQ(c.embedded, facts.fromEmbedded);
        EXPECT_EQ(static_cast<int32_t>(c.photo->GetWidth()), facts.width);
        EXPECT_EQ(static_cast<int32_t>(c.photo->GetHeight()), facts.height);
        EXPECT_STREQ("2019:05:06 07:08:09", facts.dateTaken);

        // The thumbnail made by decoding the photo itself.
        const std::string plain = TempPath("plain.jpg");
        ASSERT_TRUE(c.photo->Save(plain.c_str(), PIXIMAGE_FORMAT_JPG));
        const std::string decoded = TempPath("decoded_thumb.jpg");
        ASSERT_TRUE(MakeThumbnailFromJpegFile(plain.c_str(), decoded.c_str(), nullptr, nullptr));
        EXPECT_EQ("", CompareThumbnailFiles(thumb, decoded, 6.0));

        // The mark shows which picture the thumbnail was made from.
        CPixImageJPG made;
        ASSERT_TRUE(made.Load(thumb.c_str()));
        const int left = (100 - 100) / 2;
        const int top = c.photo == &wider ? (100 - 66) / 2 : (100 - 75) / 2;
        const bool marked = c.photo != &small && NearWhite(made.GetPixelColor(left + 2, 99 - (top + 2)));
        EXPECT_EQ(c.embedded, marked);
    }
}

TEST(PhotoThumbnail, FallsBackToTheDecodeWhenTheEmbeddedOneCannotBeTrusted)
{
    CPixImage picture = GradientPicture(1600, 1200);
    CPixImage marked = Marked(GradientPicture(160, 120));
    const std::string thumb = TempPath("fallback_thumb.jpg");
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    ExifJpegParts broken;
    broken.thumbnailBytes = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 1, 2, 3, 4, 5, 6, 7, 8};
    ExifJpegParts none;
    none.dateTaken = "2019:05:06 07:08:09";
    ExifJpegParts good;
    good.thumbnail = &marked;
    std::vector<unsigned char> cut = JpegWithExif(picture, good);
    cut.resize(cut.size() * 3 / 4);
    // The thumbnail and the end marker whole, the photo's own data not: a
    // run of its bytes lost (zeroed) or garbled, as a failing card leaves it.
    std::vector<unsigned char> zeroed = JpegWithExif(picture, good);
    std::fill(zeroed.begin() + static_cast<long>(zeroed.size() * 2 / 3),
              zeroed.begin() + static_cast<long>(zeroed.size() * 2 / 3 + 512), 0);
    std::vector<unsigned char> garbled = JpegWithExif(picture, good);
    const size_t from = garbled.size() * 2 / 3;
    for (size_t i = from; i < from + 512; ++i)
        garbled[i] = static_cast<unsigned char>(1 + i * 151 % 200);
    garbled[from + 256] = 0xFF;  // a restart marker where none belongs
    garbled[from + 257] = 0xD3;
    // Fits the APP1 segment, but is no thumbnail.
    CPixImage huge = Uniform(1100, 825, Quad(255, 255, 255));
    ExifJpegParts large;
    large.thumbnail = &huge;
    Case cases[] = {{"thumbnail that is no JPEG", JpegWithExif(picture, broken)},
                    {"no thumbnail", JpegWithExif(picture, none)},
                    {"photo cut short", cut},
                    {"photo data lost inside", zeroed},
                    {"photo data garbled inside", garbled},
                    {"embedded picture larger than any thumbnail", JpegWithExif(picture, large)}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string photo = TempPath("fallback.jpg");
        WriteFileBytes(photo, c.bytes);
        PhotoFacts facts;
        ASSERT_TRUE(MakePhotoThumbnail(photo.c_str(), thumb.c_str(), &facts));
        EXPECT_FALSE(facts.fromEmbedded);
        EXPECT_EQ(1600, facts.width);
        CPixImageJPG made;
        ASSERT_TRUE(made.Load(thumb.c_str()));
        EXPECT_EQ(100u, made.GetWidth());
        EXPECT_FALSE(NearWhite(made.GetPixelColor(2, 99 - 14)));
    }

    // What is no photo at all fails, whatever it carries.
    std::vector<unsigned char> junk = {'n', 'o', ' ', 'p', 'h', 'o', 't', 'o'};
    const std::string notPhoto = TempPath("junk.jpg");
    WriteFileBytes(notPhoto, junk);
    EXPECT_FALSE(MakePhotoThumbnail(notPhoto.c_str(), thumb.c_str(), nullptr));
}
