// Damaged, truncated and hostile files: refused with the codec's text, or
// read as far as they go where the format says so, never a crash or a hang.
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include "image/PixImage.h"
#include "image/codecs/CodecBytes.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>

#include <cstdint>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Cut {
    const char* file;
    uint32_t type;
    long keep;  // bytes kept; negative counts from the end
    bool ok;
    const char* text;  // expected last-error text when refused
};

const Cut kCuts[] = {
    {"b24.bmp", PIXIMAGE_FORMAT_BMP, 0, false, "Not a BMP"},
    {"b24.bmp", PIXIMAGE_FORMAT_BMP, 20, false, "Error reading BMP info"},
    {"b24.bmp", PIXIMAGE_FORMAT_BMP, -10, false, "BMP file truncated"},
    {"b8.bmp", PIXIMAGE_FORMAT_BMP, 100, false, "BMP file truncated"},
    {"b8rle.bmp", PIXIMAGE_FORMAT_BMP, -300, true, ""},
    {"g256.gif", PIXIMAGE_FORMAT_GIF, 5, false, "Not a GIF"},
    {"g256.gif", PIXIMAGE_FORMAT_GIF, 300, false, "corrupted GIF"},
    {"g256.gif", PIXIMAGE_FORMAT_GIF, -200, true, ""},
    {"anim.gif", PIXIMAGE_FORMAT_GIF, -30, true, ""},
    {"i32.ico", PIXIMAGE_FORMAT_ICO, 3, false, "Not an icon"},
    {"i32.ico", PIXIMAGE_FORMAT_ICO, 40, false, "corrupted icon"},
    {"t24.tga", PIXIMAGE_FORMAT_TGA, 10, false, "Not a TGA"},
    {"t24.tga", PIXIMAGE_FORMAT_TGA, -5, false, "corrupted TGA"},
    {"t24rle.tga", PIXIMAGE_FORMAT_TGA, -40, false, "corrupted TGA"},
    {"tmap.tga", PIXIMAGE_FORMAT_TGA, 100, false, "corrupted TGA"},
    {"x24.pcx", PIXIMAGE_FORMAT_PCX, 0, false, "Can't read PCX image"},
    {"x24.pcx", PIXIMAGE_FORMAT_PCX, 100, false, "Error: Not a PCX file"},
    {"x24.pcx", PIXIMAGE_FORMAT_PCX, -40, false, "corrupted PCX"},
    {"x8.pcx", PIXIMAGE_FORMAT_PCX, -100, false, "bad color map signature"},
    {"w.wbmp", PIXIMAGE_FORMAT_WBMP, 1, false, "Not a WBMP"},
    {"w.wbmp", PIXIMAGE_FORMAT_WBMP, -1, false, "Corrupted WBMP"},
};

class TruncatedFiles : public ::testing::TestWithParam<Cut> {};

TEST_P(TruncatedFiles, AreRefusedWithTheCodecsText)
{
    const Cut& c = GetParam();
    std::vector<unsigned char> bytes = ReadFileBytes(CodecFixture(c.file));
    ASSERT_FALSE(bytes.empty());
    size_t keep = c.keep >= 0 ? static_cast<size_t>(c.keep) : bytes.size() - static_cast<size_t>(-c.keep);
    bytes.resize(keep);
    bytes.push_back(0);  // a byte past the cut that must not be read
    CPixImage img;
    bool ok = img.Decode(bytes.data(), static_cast<uint32_t>(keep), c.type);
    EXPECT_EQ(c.ok, ok) << c.file << " cut to " << keep << ": " << img.GetLastError();
    if (!c.ok) {
        EXPECT_STREQ(c.text, img.GetLastError()) << c.file;
        EXPECT_FALSE(img.IsValid());
    }
    // Detection refuses it too, or reads it with the same codec.
    CPixImage any;
    if (any.Decode(bytes.data(), static_cast<uint32_t>(keep), PIXIMAGE_FORMAT_UNKNOWN)) {
        EXPECT_EQ(c.type, any.GetType()) << c.file;
    } else {
        EXPECT_STREQ("Decode: Unknown or wrong format", any.GetLastError());
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, TruncatedFiles, ::testing::ValuesIn(kCuts));

std::vector<BYTE> Bmp(int32_t w, int32_t h, uint16_t bpp, uint32_t compression, uint32_t clrUsed,
                      const std::vector<BYTE>& tail)
{
    std::vector<BYTE> f(54 + tail.size(), 0);
    f[0] = 'B';
    f[1] = 'M';
    PutLE32(&f[10], 54 + (bpp <= 8 ? (clrUsed ? clrUsed : 1u << bpp) * 4 : 0));
    PutLE32(&f[14], 40);
    PutLE32(&f[18], static_cast<uint32_t>(w));
    PutLE32(&f[22], static_cast<uint32_t>(h));
    PutLE16(&f[26], 1);
    PutLE16(&f[28], bpp);
    PutLE32(&f[30], compression);
    PutLE32(&f[46], clrUsed);
    std::copy(tail.begin(), tail.end(), f.begin() + 54);
    return f;
}

struct Hostile {
    const char* what;
    uint32_t type;
    std::vector<BYTE> bytes;
    bool ok;
    const char* text;
};

TEST(HostileHeaders, AreRefusedOrBounded)
{
    std::vector<BYTE> pal256(1024, 0x40), pal16(64, 0x40);
    // RLE8 whose delta jumps far outside and whose runs pass the row.
    std::vector<BYTE> rle = pal256;
    const BYTE rleData[] = {0, 2, 250, 250, 5, 1, 0, 0, 255, 7, 0, 3, 1, 2, 3, 0, 0, 1};
    rle.insert(rle.end(), rleData, rleData + sizeof(rleData));
    std::vector<BYTE> rle4 = pal16;
    const BYTE rle4Data[] = {0, 2, 3, 1, 200, 0x12, 0, 255, 1, 2, 3, 4, 0, 1};
    rle4.insert(rle4.end(), rle4Data, rle4Data + sizeof(rle4Data));

    // One directory entry (width and height bytes 0: 256 pixels) pointing at
    // a 40-byte header of 32 bits; then a 16 x 16 entry whose data is a PNG.
    const BYTE icoHead[22] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 22, 0, 0, 0};
    BYTE ico256Raw[62] = {};
    memcpy(ico256Raw, icoHead, sizeof(icoHead));
    ico256Raw[22] = 40;
    ico256Raw[22 + 14] = 32;
    std::vector<BYTE> ico256(ico256Raw, ico256Raw + sizeof(ico256Raw));
    BYTE icoPngRaw[62] = {};
    memcpy(icoPngRaw, icoHead, sizeof(icoHead));
    icoPngRaw[6] = 16;
    icoPngRaw[7] = 16;
    const BYTE png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    memcpy(icoPngRaw + 22, png, sizeof(png));
    std::vector<BYTE> icoPng(icoPngRaw, icoPngRaw + sizeof(icoPngRaw));

    std::vector<BYTE> pcxNeg(128, 0);
    pcxNeg[0] = 0x0A;
    pcxNeg[1] = 5;
    pcxNeg[2] = 1;
    pcxNeg[3] = 8;
    PutLE16(&pcxNeg[4], 10);  // x min above x max
    PutLE16(&pcxNeg[8], 2);
    pcxNeg[65] = 1;
    PutLE16(&pcxNeg[66], 4);
    std::vector<BYTE> pcxShortLine = pcxNeg;
    PutLE16(&pcxShortLine[4], 0);
    PutLE16(&pcxShortLine[8], 99);  // 100 pixels in 4 bytes a line
    std::vector<BYTE> pcxHuge = pcxShortLine;
    PutLE16(&pcxHuge[8], 30000);
    PutLE16(&pcxHuge[10], 30000);
    PutLE16(&pcxHuge[66], 30002);
    pcxHuge.push_back(0xC1);
    pcxHuge.push_back(0);

    std::vector<BYTE> tgaType = {0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0};
    std::vector<BYTE> tgaMap = {0, 1, 1, 0, 0, 0x2C, 1, 24, 0, 0, 0, 0, 4, 0, 4, 0, 8, 0};  // 300 entries

    Hostile cases[] = {
        {"negative width", PIXIMAGE_FORMAT_BMP, Bmp(-5, 5, 24, 0, 0, {}), false, "Error reading BMP info"},
        {"2^31 - 1 wide", PIXIMAGE_FORMAT_BMP, Bmp(0x7FFFFFFF, 2, 24, 0, 0, {}), false, "BMP file truncated"},
        {"height of -2^31", PIXIMAGE_FORMAT_BMP, Bmp(4, INT32_MIN, 24, 0, 0, {}), false,
         "Error reading BMP info"},
        {"300 colours in 8 bits", PIXIMAGE_FORMAT_BMP, Bmp(4, 4, 8, 0, 300, std::vector<BYTE>(2000)), false,
         "Error reading BMP info"},
        {"RLE8 outside the picture", PIXIMAGE_FORMAT_BMP, Bmp(5, 3, 8, 1, 0, rle), true, ""},
        {"RLE4 outside the picture", PIXIMAGE_FORMAT_BMP, Bmp(5, 3, 4, 2, 0, rle4), true, ""},
        {"bit fields on 8 bits", PIXIMAGE_FORMAT_BMP, Bmp(4, 4, 8, 3, 0, pal256), false,
         "compression type not supported"},
        {"256-pixel icon", PIXIMAGE_FORMAT_ICO, ico256, false, "icons of 256 pixels are not supported"},
        {"PNG icon", PIXIMAGE_FORMAT_ICO, icoPng, false, "PNG icons are not supported"},
        {"PCX of negative width", PIXIMAGE_FORMAT_PCX, pcxNeg, false, "Error: Not a PCX file"},
        {"PCX lines too short", PIXIMAGE_FORMAT_PCX, pcxShortLine, false, "Error: Not a PCX file"},
        {"PCX promising 900 M bytes", PIXIMAGE_FORMAT_PCX, pcxHuge, false, "corrupted PCX"},
        {"TGA type 4", PIXIMAGE_FORMAT_TGA, tgaType, false, "Unknown TGA image type"},
        {"TGA map of 300", PIXIMAGE_FORMAT_TGA, tgaMap, false, "bad TGA header"},
        {"WBMP type 1", PIXIMAGE_FORMAT_WBMP, {1, 0, 4, 4}, false, "Unsupported WBMP type"},
        {"WBMP width 0", PIXIMAGE_FORMAT_WBMP, {0, 0, 0, 4}, false, "Corrupted WBMP"},
        {"GIF 65535 x 65535", PIXIMAGE_FORMAT_GIF, ReadFileBytes(CodecFixture("ghuge.gif")), false,
         "GIF logical screen too large"},
        {"empty placeable metafile", PIXIMAGE_FORMAT_WMF, ReadFileBytes(CodecFixture("wmfempty.wmf")), false,
         "empty WMF"},
    };
    for (Hostile& h : cases) {
        ASSERT_FALSE(h.bytes.empty()) << h.what;
        CPixImage img;
        bool ok = img.Decode(h.bytes.data(), static_cast<uint32_t>(h.bytes.size()), h.type);
        EXPECT_EQ(h.ok, ok) << h.what << ": " << img.GetLastError();
        if (!h.ok) {
            EXPECT_STREQ(h.text, img.GetLastError()) << h.what;
        }
    }
}

// A small JPEG whose frame header is made to declare width x height.
std::vector<BYTE> JpegDeclaring(uint16_t width, uint16_t height)
{
    CPixImage small(16, 16, 24, PIXIMAGE_FORMAT_JPG);
    BYTE* buffer = nullptr;
    int32_t size = 0;
    if (!small.Encode(buffer, size, PIXIMAGE_FORMAT_JPG))
        return {};
    std::vector<BYTE> bytes(buffer, buffer + size);
    CPixImage::FreeMemory(buffer);
    for (size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<BYTE>(height >> 8);
            bytes[i + 6] = static_cast<BYTE>(height);
            bytes[i + 7] = static_cast<BYTE>(width >> 8);
            bytes[i + 8] = static_cast<BYTE>(width);
            return bytes;
        }
    }
    return {};
}

// A GIF of a few dozen bytes with a screen and one frame of that size.
std::vector<BYTE> GifDeclaring(uint16_t width, uint16_t height)
{
    std::vector<BYTE> g = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    PutLE16(&g[6], width);
    PutLE16(&g[8], height);
    const BYTE frame[] = {',', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0x4C, 0x01, 0, ';'};
    g.insert(g.end(), frame, frame + sizeof(frame));
    PutLE16(&g[19 + 5], width);
    PutLE16(&g[19 + 7], height);
    return g;
}

// The processor time this thread has used, in milliseconds: a bound on the
// decoder's own work that holds on a machine busy with other jobs, where
// the wall clock does not.
double ThreadCpuMs()
{
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
#else
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
#endif
}

// Sizes a few bytes cannot hold: refused with the library's texts, and
// fast. (Decoding them as declared takes seconds and up to gigabytes.)
TEST(HostileSizes, AreRefusedWithinMilliseconds)
{
    std::vector<BYTE> rleEnd = {0x40, 0x40, 0x40, 0, 0, 1};  // one colour, then "end of bitmap"
    std::vector<BYTE> tga = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x2E, 0xE0, 0x2E, 8, 0, 0xFF, 0};
    std::vector<BYTE> pcx(130, 0);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    PutLE16(&pcx[8], 11999);
    PutLE16(&pcx[10], 11999);
    pcx[65] = 1;
    PutLE16(&pcx[66], 12000);
    pcx[128] = 0xFF;
    Hostile cases[] = {
        {"RLE8 BMP 40000 x 40000", PIXIMAGE_FORMAT_BMP, Bmp(40000, 40000, 8, 1, 1, rleEnd), false,
         "PIXIMAGE_MAX_MEMORY exceeded"},
        {"RLE8 BMP 12000 x 12000", PIXIMAGE_FORMAT_BMP, Bmp(12000, 12000, 8, 1, 1, rleEnd), false,
         "BMP file truncated"},
        {"RLE4 BMP 12000 x 12000", PIXIMAGE_FORMAT_BMP, Bmp(12000, 12000, 4, 2, 1, rleEnd), false,
         "BMP file truncated"},
        {"JPEG 40000 x 40000", PIXIMAGE_FORMAT_JPG, JpegDeclaring(40000, 40000), false,
         "PIXIMAGE_MAX_MEMORY exceeded"},
        {"JPEG 12000 x 12000", PIXIMAGE_FORMAT_JPG, JpegDeclaring(12000, 12000), false,
         "Premature end of JPEG file"},
        {"GIF 11000 x 11000", PIXIMAGE_FORMAT_GIF, GifDeclaring(11000, 11000), false, "corrupted GIF"},
        {"RLE TGA 12000 x 12000", PIXIMAGE_FORMAT_TGA, tga, false, "corrupted TGA"},
        {"PCX 12000 x 12000", PIXIMAGE_FORMAT_PCX, pcx, false, "corrupted PCX"},
        {"WBMP 40000 x 40000", PIXIMAGE_FORMAT_WBMP, {0, 0, 0x82, 0xB8, 0x40, 0x82, 0xB8, 0x40, 0}, false,
         "Corrupted WBMP"},
        // What a small file may still declare: a picture of a megapixel.
        {"RLE8 BMP 1000 x 1000", PIXIMAGE_FORMAT_BMP, Bmp(1000, 1000, 8, 1, 1, rleEnd), true, ""},
        {"JPEG 1024 x 1024", PIXIMAGE_FORMAT_JPG, JpegDeclaring(1024, 1024), true, ""},
    };
    for (Hostile& h : cases) {
        ASSERT_FALSE(h.bytes.empty()) << h.what;
        CPixImage img;
        const double start = ThreadCpuMs();
        const bool ok = img.Decode(h.bytes.data(), static_cast<uint32_t>(h.bytes.size()), h.type);
        const double ms = ThreadCpuMs() - start;
        EXPECT_EQ(h.ok, ok) << h.what << ": " << img.GetLastError();
        if (!h.ok) {
            EXPECT_STREQ(h.text, img.GetLastError()) << h.what;
            EXPECT_FALSE(img.IsValid()) << h.what;
        }
        EXPECT_LT(ms, 250) << h.what;
    }
}

TEST(HostileHeaders, UnknownFilesFailDetectionWithoutHanging)
{
    // Every unknown file reaches the metafile reader last.
    std::vector<BYTE> empty = ReadFileBytes(CodecFixture("wmfempty.wmf"));
    std::vector<BYTE> text(300, 'x');
    for (std::vector<BYTE>* bytes : {&empty, &text}) {
        CPixImage img;
        EXPECT_FALSE(img.Decode(bytes->data(), static_cast<uint32_t>(bytes->size()), PIXIMAGE_FORMAT_UNKNOWN));
        EXPECT_STREQ("Decode: Unknown or wrong format", img.GetLastError());
    }
}

TEST(GifFrames, ZeroSizeFramesAreSkipped)
{
    CPixImage img;
    ASSERT_TRUE(img.Load(CodecFixture("gzero.gif").c_str(), PIXIMAGE_FORMAT_GIF)) << img.GetLastError();
    EXPECT_EQ(1, img.GetNumFrames());
    ASSERT_EQ(4u, img.GetWidth());
    // The 2 x 1 frame of index 1 (white) at left 1, top 1.
    EXPECT_EQ(255, TopDownColour(img, 1, 1).rgbRed);
    EXPECT_EQ(255, TopDownColour(img, 2, 1).rgbRed);
    EXPECT_EQ(0, TopDownColour(img, 0, 1).rgbRed);
}

TEST(GifFrames, GarbageCodesStayInsideTheFrame)
{
    // A valid header and descriptor followed by random LZW data.
    std::vector<BYTE> f = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 3, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const BYTE desc[] = {',', 0, 0, 0, 0, 3, 0, 3, 0, 0x40, 8};
    f.insert(f.end(), desc, desc + sizeof(desc));
    uint32_t seed = 12345;
    for (int block = 0; block < 8; block++) {
        f.push_back(255);
        for (int i = 0; i < 255; i++) {
            seed = seed * 1103515245 + 12345;
            f.push_back(static_cast<BYTE>(seed >> 16));
        }
    }
    f.push_back(0);
    f.push_back(';');
    CPixImage img;
    EXPECT_TRUE(img.Decode(f.data(), static_cast<uint32_t>(f.size()), PIXIMAGE_FORMAT_GIF)) << img.GetLastError();
}

}  // namespace

namespace {

// Inputs the fuzz targets found slow: each must decode in bounded time, and
// the smaller ones must encode again (to a file: a memory stream grows by
// reallocation, which sanitizers make slow for pictures this large).
TEST(FuzzRegressions, SlowInputsFinish)
{
    struct Input {
        const char* file;
        uint32_t width, height;
        bool encode;
        const char* refused;  // the text, when the file cannot hold its size
    } inputs[] = {
        // A few run bytes for an 8-megapixel-wide picture.
        {"bmp-rle-8m-wide.bmp", 7995429, 23, false, "BMP file truncated"},
        {"gif-tall-screen-rle-encode.gif", 37, 26113, true, nullptr},  // then written by the run-length writer
        // A true-colour mosaic on a 104-megapixel screen.
        {"gif-mosaic-104m-screen.gif", 14875, 7037, false, "corrupted GIF"},
    };
    for (const Input& in : inputs) {
        std::vector<unsigned char> bytes = ReadFileBytes(CodecRegression(in.file));
        ASSERT_FALSE(bytes.empty()) << in.file;
        CPixImage img;
        img.SetCodecOption(2, PIXIMAGE_FORMAT_GIF);
        const bool ok = img.Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), PIXIMAGE_FORMAT_UNKNOWN);
        if (in.refused) {
            // Format detection ends in its own text: the format's decoder
            // says why.
            EXPECT_FALSE(ok) << in.file;
            const uint32_t type = in.file[0] == 'b' ? PIXIMAGE_FORMAT_BMP : PIXIMAGE_FORMAT_GIF;
            EXPECT_FALSE(img.Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), type)) << in.file;
            EXPECT_STREQ(in.refused, img.GetLastError()) << in.file;
            continue;
        }
        ASSERT_TRUE(ok) << in.file << ": " << img.GetLastError();
        EXPECT_EQ(in.width, img.GetWidth()) << in.file;
        EXPECT_EQ(in.height, img.GetHeight()) << in.file;
        if (in.encode) {
            FILE* f = tmpfile();
            ASSERT_NE(nullptr, f);
            EXPECT_TRUE(img.Encode(f, PIXIMAGE_FORMAT_GIF)) << in.file;
            fclose(f);
        }
    }
}

}  // namespace
