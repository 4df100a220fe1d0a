// Loading and saving through the format dispatcher.
#include "image/PixImage.h"
#include "image/PixMemFile.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Dispatch, UnknownFileErrors)
{
    std::string path = JpegFixture("notjpeg.jpg");
    CPixImage byJpeg;
    // Naming the format skips detection, so the codec itself sees the file and reports its first
    // two bytes, the letters BM.
    EXPECT_FALSE(byJpeg.Load(path.c_str(), PIXIMAGE_FORMAT_JPG));
    // The JPEG codec's own message, not the generic one.
    EXPECT_STREQ(byJpeg.GetLastError(), "Not a JPEG file: starts with 0x42 0x4d");

    CPixImage detect;
    EXPECT_FALSE(detect.Load(path.c_str(), PIXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STREQ(detect.GetLastError(), "Decode: Unknown or wrong format");

    CPixImage missing;
    EXPECT_FALSE(missing.Load(TempPath("no-such-file.jpg").c_str(), PIXIMAGE_FORMAT_JPG));
    // A file that cannot be opened leaves the message empty, so the return value is the only sign
    // of failure.
    EXPECT_STREQ(missing.GetLastError(), "");

    // A constructor cannot return false; IsValid is how its caller learns that loading failed.
    CPixImage bad(path.c_str(), PIXIMAGE_FORMAT_UNKNOWN);
    EXPECT_FALSE(bad.IsValid());
}

TEST(Dispatch, FailedDecodeLeavesImageAlone)
{
    CPixImage img(3, 2, 24);
    // The same address afterwards shows that the failed decode neither freed nor replaced the
    // existing pixels.
    void* dib = img.GetDIB();
    std::vector<unsigned char> bytes = ReadFileBytes(JpegFixture("notjpeg.jpg"));
    EXPECT_FALSE(img.Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), PIXIMAGE_FORMAT_UNKNOWN));
    EXPECT_EQ(img.GetDIB(), dib);
    EXPECT_EQ(img.GetWidth(), 3u);
}

TEST(Dispatch, DetectionFindsJpegAndSetsType)
{
    std::vector<unsigned char> bytes = ReadFileBytes(JpegFixture("s420.jpg"));
    CPixMemFile f(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CPixImage img;
    ASSERT_TRUE(img.Decode(&f, PIXIMAGE_FORMAT_UNKNOWN));
    EXPECT_EQ(img.GetType(), PIXIMAGE_FORMAT_JPG);
    EXPECT_EQ(img.GetWidth(), 97u);
}

TEST(Dispatch, EncodeErrors)
{
    CPixImage img(2, 1, 24);
    CPixMemFile f;
    f.Open();
    EXPECT_FALSE(img.Encode(&f, PIXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STREQ(img.GetLastError(), "Encode: Unknown format");
    // The overload taking a page list is refused for JPEG even with a single page.
    CPixImage* pages[] = {&img};
    EXPECT_FALSE(img.Encode(&f, pages, 1, PIXIMAGE_FORMAT_JPG));
    EXPECT_STREQ(img.GetLastError(), "Multipage Encode, Unsupported operation for this format");

    CPixImage empty;
    EXPECT_FALSE(empty.Encode(&f, PIXIMAGE_FORMAT_JPG));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");

    // A non-null buffer is refused and the pointer left as it was, so the caller does not lose
    // memory it still holds.
    BYTE marker = 0;
    BYTE* buffer = &marker;
    int32_t size = 0;
    EXPECT_FALSE(img.Encode(buffer, size, PIXIMAGE_FORMAT_JPG));
    EXPECT_STREQ(img.GetLastError(), "the buffer must be empty");
    EXPECT_EQ(buffer, &marker);
}

TEST(Dispatch, EncodeToMemoryAndBack)
{
    CPixImage img(40, 30, 24);
    // The largest values are 39 * 6 = 234 and 29 * 8 = 232, so the casts keep them whole.
    Fill24(img, [](int x, int y) { return Quad(static_cast<BYTE>(x * 6), static_cast<BYTE>(y * 8), 128); });
    // The buffer must start out null, or Encode refuses it.
    BYTE* buffer = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(img.Encode(buffer, size, PIXIMAGE_FORMAT_JPG));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xD8);
    CPixImage back(buffer, static_cast<uint32_t>(size), PIXIMAGE_FORMAT_JPG);
    // Encode allocated the buffer, and FreeMemory releases it. Doing so before the checks means
    // the decoded image has to stand without it.
    CPixImage::FreeMemory(buffer);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetWidth(), 40u);
    EXPECT_EQ(back.GetHeight(), 30u);
}

TEST(Dispatch, Encode2RGBA)
{
    CPixImage img(2, 1, 24);
    img.SetPixelColor(0, 0, Quad(1, 2, 3));
    img.SetPixelColor(1, 0, Quad(4, 5, 6));
    BYTE* buffer = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(img.Encode2RGBA(buffer, size));
    ASSERT_EQ(size, 8);
    // Four bytes a pixel in the order red, green, blue, alpha. The 24-bit image has no alpha of
    // its own, and 255 is written for it.
    const BYTE expected[] = {1, 2, 3, 255, 4, 5, 6, 255};
    EXPECT_EQ(0, memcmp(buffer, expected, 8));
    CPixImage::FreeMemory(buffer);
}
