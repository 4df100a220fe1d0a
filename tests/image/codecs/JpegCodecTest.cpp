// The JPEG codec against libjpeg's own tools: files written by cjpeg decode
// to exactly what djpeg makes of them; saved files keep their size, quality
// tables and EXIF block; damaged files are refused without a crash.
#include "image/PixImage.h"
#include "image/PixMemFile.h"
#include "image/codecs/PixImageJPG.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Bytes of the first segment with the given marker (without marker and
// length), or empty.
std::vector<unsigned char> Segment(const std::vector<unsigned char>& file, int marker, int nth = 0)
{
    // Skips the two-byte start-of-image marker, which has no length field.
    size_t pos = 2;
    // Stops when a marker and its length no longer fit, or when the next byte does not begin a
    // marker.
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        int m = file[pos + 1];
        // The length is big-endian and includes its own two bytes. A value of 67 therefore means
        // 65 bytes of payload, from pos + 4 up to pos + 2 + 67.
        size_t len = (static_cast<size_t>(file[pos + 2]) << 8) | file[pos + 3];
        // The counter drops only on a matching marker, because && skips the right side otherwise.
        // With nth at 1, the first match is passed over and the second returned.
        if (m == marker && nth-- == 0)
            return std::vector<unsigned char>(file.begin() + static_cast<long>(pos + 4),
                                              file.begin() + static_cast<long>(pos + 2 + len));
        // Compressed data follows the scan header and has no segment lengths to step by, so the
        // walk ends here.
        if (m == 0xDA)
            break;
        pos += 2 + len;
    }
    return {};
}

// Asks for match 0, 1, 2 and so on until Segment returns nothing. Each call walks the file from
// its start, which is fine for small test files.
int CountSegments(const std::vector<unsigned char>& file, int marker)
{
    int n = 0;
    while (!Segment(file, marker, n).empty())
        n++;
    return n;
}

}  // namespace

TEST(JpegDecode, MatchesLibjpegDefaultDecompression)
{
    struct Case {
        const char* file;
        const char* ref;
        uint16_t bpp;
    } cases[] = {
        {"s444.jpg", "s444.ref.ppm", 24},       {"s420.jpg", "s420.ref.ppm", 24},
        {"progressive.jpg", "progressive.ref.ppm", 24}, {"restart.jpg", "restart.ref.ppm", 24},
        {"gray.jpg", "gray.ref.pgm", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CPixImageJPG img;
        ASSERT_TRUE(img.Load(JpegFixture(c.file).c_str())) << img.GetLastError();
        Pnm ref;
        ASSERT_TRUE(ReadPnm(JpegFixture(c.ref), ref));
        // The loop below takes its limits from the reference, so equal sizes also keep it inside
        // the decoded image.
        ASSERT_EQ(img.GetWidth(), static_cast<uint32_t>(ref.width));
        ASSERT_EQ(img.GetHeight(), static_cast<uint32_t>(ref.height));
        ASSERT_EQ(img.GetBpp(), c.bpp);
        if (c.bpp == 8) {
            EXPECT_TRUE(img.IsGrayScale());
        }
        int mismatches = 0;
        for (int y = 0; y < ref.height; y++) {
            // The image stores its bottom row first and the reference its top row first. With 61
            // rows, reference row 0 is compared with image row 60.
            const BYTE* row = img.GetBits(static_cast<uint32_t>(ref.height - 1 - y));
            for (int x = 0; x < ref.width; x++) {
                // Reference samples are packed without row padding and run red, green, blue, while
                // the image holds blue, green, red. That is why the indices 0 and 2 are crossed
                // below.
                const unsigned char* p = &ref.data[(static_cast<size_t>(y) * ref.width + x) * ref.channels];
                if (ref.channels == 1)
                    mismatches += row[x] != p[0];
                else
                    mismatches += row[3 * x] != p[2] || row[3 * x + 1] != p[1] || row[3 * x + 2] != p[0];
            }
        }
        // Counted over the whole picture and checked once, so a failure shows how widespread the
        // difference is.
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(JpegDecode, DensityGivesDpi)
{
    // The names give the density unit and value. 118 dots per centimetre are 118 * 2.54 = 299.72,
    // rounded to 300; 72 per inch stays 72. Unit 0 passes its value 1 through, and a density of
    // zero falls back to 96.
    struct Case {
        const char* file;
        int32_t dpi;
    } cases[] = {{"density_2_118.jpg", 300}, {"density_1_72.jpg", 72}, {"density_0_1.jpg", 1}, {"density_0_0.jpg", 96}};
    for (const Case& c : cases) {
        CPixImageJPG img;
        ASSERT_TRUE(img.Load(JpegFixture(c.file).c_str()));
        EXPECT_EQ(img.GetXDPI(), c.dpi) << c.file;
        EXPECT_EQ(img.GetYDPI(), c.dpi) << c.file;
    }
}

TEST(JpegDecode, ScaleAndSizeOnly)
{
    // Sizes are rounded up: 97 by 61 at scale 8 is 12.1 by 7.6 and becomes 13 by 8. Scale 0 acts
    // like 1.
    struct Case {
        BYTE scale;
        uint32_t w, h;
    } cases[] = {{0, 97, 61}, {1, 97, 61}, {2, 49, 31}, {4, 25, 16}, {8, 13, 8}};
    for (const Case& c : cases) {
        CPixImage img;
        img.SetJpegScale(c.scale);
        ASSERT_TRUE(img.Load(JpegFixture("s420.jpg").c_str(), PIXIMAGE_FORMAT_JPG));
        EXPECT_EQ(img.GetWidth(), c.w) << int(c.scale);
        EXPECT_EQ(img.GetHeight(), c.h) << int(c.scale);
    }
    CPixImage sizeOnly;
    // An escape value of -1 set before loading reads the size alone: Load succeeds and width and
    // height are filled in, but the image has no pixels.
    sizeOnly.SetEscape(-1);
    EXPECT_TRUE(sizeOnly.Load(JpegFixture("s420.jpg").c_str(), PIXIMAGE_FORMAT_JPG));
    EXPECT_FALSE(sizeOnly.IsValid());
    EXPECT_EQ(sizeOnly.GetWidth(), 97u);
    EXPECT_EQ(sizeOnly.GetHeight(), 61u);
}

// libjpeg's error exit jumps out of libjpeg's own frames. These files reach
// it from the header reader, the table reader and the input callback; under
// Wine this is the x86_64 Windows path that used to crash.
TEST(JpegDecode, DamagedFilesRefusedWithLibjpegText)
{
    // A null text means the wording is not compared. The truncated file counts as readable,
    // because libjpeg warns about missing image data and fills in the rest.
    struct Case {
        const char* file;
        bool ok;
        const char* text;
    } cases[] = {
        {"empty.jpg", false, "Empty input file"},
        {"notjpeg.jpg", false, "Not a JPEG file: starts with 0x42 0x4d"},
        {"corrupt_precision.jpg", false, "Unsupported JPEG data precision 12"},
        {"corrupt_huffman.jpg", false, "Bogus Huffman table definition"},
        {"cut_header.jpg", false, nullptr},
        {"truncated.jpg", true, nullptr},
    };
    // The second round repeats every failure in the same process, to show that leaving libjpeg
    // through its error exit does not upset later decodes.
    for (int round = 0; round < 2; round++) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            CPixImageJPG img;
            EXPECT_EQ(img.Load(JpegFixture(c.file).c_str()), c.ok);
            if (c.text) {
                EXPECT_STREQ(img.GetLastError(), c.text);
            }
            if (!c.ok) {
                EXPECT_FALSE(img.IsValid());
                EXPECT_STRNE(img.GetLastError(), "");
            } else {
                EXPECT_EQ(img.GetWidth(), 97u);
            }
        }
    }
}

TEST(JpegDecode, EscapeCancels)
{
    CPixImage img;
    // A positive value set beforehand cancels the load, which is then reported as a failure,
    // unlike the size-only value -1.
    img.SetEscape(1);
    EXPECT_FALSE(img.Load(JpegFixture("s420.jpg").c_str(), PIXIMAGE_FORMAT_JPG));
}

TEST(JpegEncode, RoundTripKeepsSizeAndQualityTables)
{
    CPixImageJPG src;
    ASSERT_TRUE(src.Load(JpegFixture("s420.jpg").c_str()));
    src.SetJpegQuality(60);
    std::string out = TempPath("q60.jpg");
    ASSERT_TRUE(src.Save(out.c_str()));
    std::vector<unsigned char> mine = ReadFileBytes(out);
    std::vector<unsigned char> theirs = ReadFileBytes(JpegFixture("q60.jpg"));
    // Quality 60 must give the same quantisation tables cjpeg -quality 60 writes.
    ASSERT_FALSE(Segment(theirs, 0xDB).empty());
    EXPECT_EQ(Segment(mine, 0xDB, 0), Segment(theirs, 0xDB, 0));
    EXPECT_EQ(Segment(mine, 0xDB, 1), Segment(theirs, 0xDB, 1));

    CPixImageJPG back;
    ASSERT_TRUE(back.Load(out.c_str()));
    EXPECT_EQ(back.GetWidth(), 97u);
    EXPECT_EQ(back.GetHeight(), 61u);
    EXPECT_EQ(back.GetBpp(), 24);
    // Colours survive within what quality 60 allows.
    RGBQUAD a = src.GetPixelColor(50, 30), b = back.GetPixelColor(50, 30);
    // One pixel near the middle is sampled. The tolerance of 24 levels allows for lossy coding but
    // would still catch strongly different colours.
    EXPECT_NEAR(a.rgbRed, b.rgbRed, 24);
    EXPECT_NEAR(a.rgbGreen, b.rgbGreen, 24);
}

TEST(JpegEncode, GreyStaysOneComponent)
{
    CPixImageJPG grey;
    ASSERT_TRUE(grey.Load(JpegFixture("gray.jpg").c_str()));
    std::string out = TempPath("grey.jpg");
    ASSERT_TRUE(grey.Save(out.c_str()));
    std::vector<unsigned char> sof = Segment(ReadFileBytes(out), 0xC0);
    // The frame header's payload holds one byte of precision, two of height and two of width,
    // which puts the component count at index 5.
    ASSERT_GE(sof.size(), 6u);
    EXPECT_EQ(sof[5], 1);  // component count
}

// A 1- or 4-bit image whose palette is 0, 1, 2... passes the grey test, but
// its rows are packed bits: it must be refused, not written as grey bytes.
TEST(JpegEncode, RefusesIndexedImagesButEightBitGrey)
{
    CPixMemFile f;
    f.Open();
    CPixImage four(4, 4, 4);
    EXPECT_FALSE(four.Encode(&f, PIXIMAGE_FORMAT_JPG));
    EXPECT_STREQ(four.GetLastError(), "JPEG can save only RGB or GreyScale images");
    CPixImage one(8, 2, 1);
    // Makes entry 1 equal to (1, 1, 1), so the two-colour palette looks like the start of a grey
    // ramp.
    one.SetPaletteColor(1, 1, 1, 1);
    // Confirms that the image does pass the grey test; otherwise the refusal below could come from
    // the palette and not from the depth.
    ASSERT_TRUE(one.IsGrayScale());
    EXPECT_FALSE(one.Encode(&f, PIXIMAGE_FORMAT_JPG));
    EXPECT_STREQ(one.GetLastError(), "JPEG can save only RGB or GreyScale images");
    CPixImage colour(4, 4, 8);
    // One red entry is enough to make the palette not grey, so eight bits alone do not qualify an
    // image.
    colour.SetPaletteColor(0, 255, 0, 0);
    EXPECT_FALSE(colour.Encode(&f, PIXIMAGE_FORMAT_JPG));
}

TEST(JpegExif, SaveKeepsExifBlockAndComment)
{
    CPixImageJPG img;
    ASSERT_TRUE(img.Load(JpegFixture("exif_ii.jpg").c_str()));
    ASSERT_TRUE(img.m_exifinfo.IsExif);
    std::vector<unsigned char> original = ReadFileBytes(JpegFixture("exif_ii.jpg"));
    // The rotation changes the pixels between load and save, so the EXIF block has to outlive an
    // edit of the image.
    ASSERT_TRUE(img.RotateRight());
    std::string out = TempPath("exif_rotated.jpg");
    ASSERT_TRUE(img.Save(out.c_str()));
    std::vector<unsigned char> saved = ReadFileBytes(out);
    EXPECT_EQ(CountSegments(saved, 0xE1), 1);
    // No JFIF segment may be written next to the EXIF one.
    EXPECT_EQ(CountSegments(saved, 0xE0), 0);
    EXPECT_EQ(CountSegments(saved, 0xFE), 1);
    EXPECT_EQ(Segment(saved, 0xE1), Segment(original, 0xE1));

    CPixImageJPG back;
    ASSERT_TRUE(back.Load(out.c_str()));
    EXPECT_EQ(back.GetWidth(), 61u);
    EXPECT_EQ(back.GetHeight(), 97u);
    EXPECT_STREQ(back.m_exifinfo.DateTime, "2009:07:14 10:31:45");
    // The block is written back byte for byte, so the orientation tag keeps its value even though
    // width and height have changed places.
    EXPECT_EQ(back.m_exifinfo.Orientation, 6);

    // Saving a second time still writes one EXIF block.
    ASSERT_TRUE(img.Save(out.c_str()));
    EXPECT_EQ(CountSegments(ReadFileBytes(out), 0xE1), 1);

    // The dispatcher uses a fresh codec: no EXIF.
    std::string plain = TempPath("exif_plain.jpg");
    // The qualified call bypasses the JPEG class's own Save, and with it the EXIF block held by
    // this object.
    ASSERT_TRUE(img.CPixImage::Save(plain.c_str(), PIXIMAGE_FORMAT_JPG));
    EXPECT_EQ(CountSegments(ReadFileBytes(plain), 0xE1), 0);
}

// One codec object loading an EXIF photo and then a plain one must not
// report the first photo's date for the second.
TEST(JpegExif, RecordClearedForEveryDecode)
{
    CPixImageJPG img;
    ASSERT_TRUE(img.Load(JpegFixture("exif_ii.jpg").c_str()));
    // Makes sure there is a date to clear; without it the empty date after the second load would
    // prove nothing.
    ASSERT_STRNE(img.m_exifinfo.DateTime, "");
    ASSERT_TRUE(img.Load(JpegFixture("s420.jpg").c_str()));
    EXPECT_FALSE(img.m_exifinfo.IsExif);
    EXPECT_STREQ(img.m_exifinfo.DateTime, "");
    EXPECT_STREQ(img.m_exifinfo.Comments, "");
    EXPECT_EQ(img.m_exifinfo.Orientation, 0);
}

TEST(JpegCodec, CopyHasNoSharedReader)
{
    CPixImageJPG a;
    ASSERT_TRUE(a.Load(JpegFixture("exif_mm.jpg").c_str()));
    // The source must have a thumbnail, or the null pointer in the copy would be no evidence.
    ASSERT_NE(a.m_exifinfo.ThumbnailPointer, nullptr);
    CPixImageJPG b(a);
    // The copy keeps the text values but drops the thumbnail pointer, so it does not reach into
    // data tied to the source object.
    EXPECT_EQ(b.m_exifinfo.ThumbnailPointer, nullptr);
    EXPECT_STREQ(b.m_exifinfo.DateTime, a.m_exifinfo.DateTime);
    CPixImageJPG c;
    c = a;
    std::string out = TempPath("copy.jpg");
    ASSERT_TRUE(c.Save(out.c_str()));
    // Assignment must leave the target without the source's EXIF data too: the save succeeds, but
    // without an EXIF segment.
    EXPECT_EQ(CountSegments(ReadFileBytes(out), 0xE1), 0);
}
