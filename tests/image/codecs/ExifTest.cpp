// The EXIF reader: values from small hand-made files, and malformed blocks
// that must be refused or cut short without reading outside the segment.
#include "image/PixMemFile.h"
#include "image/codecs/PixExifInfo.h"
#include "image/codecs/PixImageJPG.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

typedef std::vector<unsigned char> Bytes;

void Put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void Put32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; i++) b.push_back((v >> (8 * i)) & 0xFF); }

struct Entry {
    unsigned tag, format;
    uint32_t count, value;
};

// An Intel-order TIFF block with one directory at offset 8 and the given
// link to the next directory.
Bytes Tiff(const std::vector<Entry>& entries, uint32_t next, const Bytes& tail = Bytes())
{
    Bytes t = {'I', 'I'};
    Put16(t, 42);
    Put32(t, 8);
    Put16(t, static_cast<unsigned>(entries.size()));
    for (const Entry& e : entries) {
        Put16(t, e.tag);
        Put16(t, e.format);
        Put32(t, e.count);
        Put32(t, e.value);
    }
    Put32(t, next);
    t.insert(t.end(), tail.begin(), tail.end());
    return t;
}

Bytes Segment(int marker, const Bytes& payload)
{
    Bytes s = {0xFF, static_cast<unsigned char>(marker)};
    size_t len = payload.size() + 2;
    s.push_back((len >> 8) & 0xFF);
    s.push_back(len & 0xFF);
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

Bytes JpegWithExif(const Bytes& tiff)
{
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), tiff.begin(), tiff.end());
    Bytes f = {0xFF, 0xD8};
    Bytes app1 = Segment(0xE1, exif);
    f.insert(f.end(), app1.begin(), app1.end());
    Bytes sos = Segment(0xDA, Bytes{1, 1, 0, 0, 63, 0});
    f.insert(f.end(), sos.begin(), sos.end());
    f.push_back(0xFF);
    f.push_back(0xD9);
    return f;
}

struct Reading {
    CPixImageJPG::tag_ExifInfo info;
    bool ok;
    std::string error;
};

Reading Read(Bytes file, int mode = CPixImageJPG::CPixExifInfo::EXIF_READ_EXIF)
{
    Reading r;
    memset(&r.info, 0, sizeof(r.info));
    CPixMemFile f(file.data(), static_cast<uint32_t>(file.size()));
    CPixImageJPG::CPixExifInfo reader(&r.info);
    r.ok = reader.DecodeExif(&f, mode);
    r.error = reader.GetLastError();
    return r;
}

}  // namespace

TEST(ExifRead, ValuesFromFixtures)
{
    struct Case {
        const char* file;
        const char* make;
        int orientation;
        int dpi;
        const char* comment;
        bool thumbnail;
    } cases[] = {
        {"exif_ii.jpg", "Maker", 6, 299, "a\nb?", false},
        {"exif_mm.jpg", "Maker", 6, 299, "Hello", true},
        {"exif_badorient.jpg", "Maker", 0, 299, "Hello", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CPixImageJPG img;
        ASSERT_TRUE(img.Load(JpegFixture(c.file).c_str()));
        const CPixImageJPG::tag_ExifInfo& e = img.m_exifinfo;
        EXPECT_TRUE(e.IsExif);
        EXPECT_STREQ(e.CameraMake, c.make);
        EXPECT_STREQ(e.CameraModel, "Model X");
        EXPECT_STREQ(e.DateTime, "2009:07:14 10:31:45");
        EXPECT_EQ(e.Orientation, c.orientation);
        EXPECT_EQ(e.ISOequivalent, 400);
        EXPECT_FLOAT_EQ(e.ResolutionUnit, 0.3937008f);
        // 118 dots per centimetre, truncated to whole dots per inch.
        EXPECT_EQ(img.GetXDPI(), c.dpi);
        EXPECT_STREQ(e.Comments, c.comment);
        EXPECT_EQ(e.ThumbnailPointer != nullptr, c.thumbnail);
        EXPECT_EQ(e.Width, 97);
        EXPECT_EQ(e.Height, 61);
        if (c.thumbnail) {
            ASSERT_EQ(e.ThumbnailSize, 13u);
            EXPECT_EQ(0, memcmp(e.ThumbnailPointer, "\xff\xd8thumbnail\xff\xd9", 13));
        }
    }
}

TEST(ExifRead, NotAJpeg)
{
    Reading r = Read(Bytes{'G', 'I', 'F', '8'});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.info.IsExif);
    EXPECT_EQ(r.error, "");
}

// Malformed EXIF blocks: each must end with the reader's text and no read
// outside the segment (AddressSanitizer watches the reads natively).
TEST(ExifRead, MalformedBlocks)
{
    struct Case {
        const char* name;
        Bytes tiff;
        const char* error;
    } cases[] = {
        {"bad alignment", Bytes{'X', 'X', 42, 0, 8, 0, 0, 0}, "Invalid Exif alignment marker."},
        {"bad start", Bytes{'I', 'I', 43, 0, 8, 0, 0, 0}, "Invalid Exif start (1)"},
        {"entry count beyond block", Tiff({}, 0), nullptr},
        {"bad format", Tiff({{0x010F, 13, 1, 0}}, 0), "Illegal format code in EXIF dir"},
        {"offset beyond block", Tiff({{0x010F, 2, 40, 5000}}, 0), "Illegal pointer offset value in EXIF."},
        // 0x20000001 RATIONALs are 8 bytes in 32 bits: a 32-bit product wraps.
        {"count times size wraps", Tiff({{0x011A, 5, 0x20000001, 8}}, 0), "Illegal pointer offset value in EXIF."},
        {"sub-directory beyond block", Tiff({{0x8769, 4, 1, 100000}}, 0), "Illegal subdirectory link"},
        {"next link beyond block", Tiff({}, 0x7FFFFFF0), "Illegal subdirectory link"},
    };
    // Make the "entry count beyond block" case claim 200 entries.
    cases[2].tiff[8] = 200;
    cases[2].error = "Illegally sized directory";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading r = Read(JpegWithExif(c.tiff));
        EXPECT_TRUE(r.ok);  // the file's sections were read; only EXIF failed
        EXPECT_FALSE(r.info.IsExif);
        EXPECT_EQ(r.error, c.error);
    }
}

// Directories that link to themselves or to each other in a ring end the
// walk instead of recursing until the stack runs out.
TEST(ExifRead, DirectoryLoopsEnd)
{
    Bytes self = Tiff({{0x0112, 3, 1, 3}}, 8);
    Reading r = Read(JpegWithExif(self));
    EXPECT_TRUE(r.info.IsExif);
    EXPECT_EQ(r.info.Orientation, 3);

    // Directory at 8 points its EXIF sub-directory at 26, which links back to 8.
    Bytes ring = Tiff({{0x8769, 4, 1, 26}}, 0);
    Put16(ring, 1);
    Put16(ring, 0x9003);
    Put16(ring, 2);
    Put32(ring, 4);
    Put32(ring, 0x00323032);  // "202"
    Put32(ring, 8);
    r = Read(JpegWithExif(ring));
    EXPECT_TRUE(r.info.IsExif);
    EXPECT_STREQ(r.info.DateTime, "202");
}

// The thumbnail's directory (linked after the photo's) may carry its own
// orientation: only the photo's own directory says how the photo is turned,
// and a bad value in the thumbnail's is no fault of the photo's.
TEST(ExifRead, OrientationComesFromThePhotosDirectoryOnly)
{
    struct Case {
        const char* name;
        unsigned photo, thumbnail;  // 0: no tag
        int expected;
    } cases[] = {
        {"photo turned, thumbnail upright", 6, 1, 6},
        {"photo upright, thumbnail turned", 1, 8, 1},
        {"only the thumbnail has one", 0, 3, 0},
        {"thumbnail's value out of range", 3, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entry> first;
        if (c.photo)
            first.push_back({0x0112, 3, 1, c.photo});
        const uint32_t second = 8 + 2 + 12 * static_cast<uint32_t>(first.size()) + 4;
        const unsigned count = c.thumbnail ? 3 : 2;
        const uint32_t thumbAt = second + 2 + 12 * count + 4;
        Bytes tail;
        Put16(tail, count);
        if (c.thumbnail) {
            Put16(tail, 0x0112); Put16(tail, 3); Put32(tail, 1); Put32(tail, c.thumbnail);
        }
        Put16(tail, 0x0201); Put16(tail, 4); Put32(tail, 1); Put32(tail, thumbAt);
        Put16(tail, 0x0202); Put16(tail, 4); Put32(tail, 1); Put32(tail, 4);
        Put32(tail, 0);
        tail.insert(tail.end(), {0xFF, 0xD8, 0xFF, 0xD9});
        Reading r = Read(JpegWithExif(Tiff(first, second, tail)));
        EXPECT_TRUE(r.info.IsExif);
        EXPECT_EQ(r.info.Orientation, c.expected);
        EXPECT_EQ(r.error, "");
        // The thumbnail's directory is still read for the thumbnail.
        EXPECT_EQ(r.info.ThumbnailSize, 4u);
    }
}

TEST(ExifRead, ResolutionUnitComesFromThePhotosDirectoryOnly)
{
    // The photo in centimetres (3), its thumbnail's directory in inches (2).
    std::vector<Entry> first = {{0x0128, 3, 1, 3}};
    const uint32_t second = 8 + 2 + 12 + 4;
    Bytes tail;
    Put16(tail, 1);
    Put16(tail, 0x0128); Put16(tail, 3); Put32(tail, 1); Put32(tail, 2);
    Put32(tail, 0);
    Reading r = Read(JpegWithExif(Tiff(first, second, tail)));
    EXPECT_TRUE(r.info.IsExif);
    EXPECT_FLOAT_EQ(r.info.ResolutionUnit, 0.3937008f);
}

TEST(ExifRead, CommentLimits)
{
    // 1000 characters are kept with their terminator; more are cut.
    Bytes text(1500, 'x');
    Bytes f = {0xFF, 0xD8};
    Bytes com = Segment(0xFE, text);
    f.insert(f.end(), com.begin(), com.end());
    Bytes sos = Segment(0xDA, Bytes{1, 1, 0, 0, 63, 0});
    f.insert(f.end(), sos.begin(), sos.end());
    Reading r = Read(f);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(strlen(r.info.Comments), 1000u);
}

TEST(ExifRead, TooManySections)
{
    Bytes f = {0xFF, 0xD8};
    for (int i = 0; i < 25; i++) {
        Bytes dqt = Segment(0xDB, Bytes{0, 1, 2});
        f.insert(f.end(), dqt.begin(), dqt.end());
    }
    Reading r = Read(f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Too many sections in jpg file");
}

TEST(ExifRead, ShortSegments)
{
    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        const char* error;
    } cases[] = {
        {"length below 2", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x01}, false, "invalid marker"},
        {"segment cut", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x40, 1, 2}, false, "Premature end of file?"},
        {"length cut", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00}, false, "Premature end of file?"},
        {"only fill bytes", Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, ""},
        {"end of image first", Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x02}, false, ""},
        // A frame header too short to hold a size is kept but not read.
        {"tiny frame header", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 8, 0xFF, 0xDA, 0x00, 0x02}, true, ""},
        {"exif too short", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xDA, 0x00, 0x02},
         true, "Incorrect Exif header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading r = Read(c.file);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(r.info.IsExif);
        EXPECT_EQ(r.info.Width, 0);
    }
}
