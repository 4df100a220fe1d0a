/*
 * Builds JPEG files with a hand-written EXIF block and judges whether two thumbnail files show the
 * same picture. The photo is encoded through a memory file, and the EXIF part is then laid out
 * with offsets computed before the bytes they point at exist. Directories, date text and thumbnail
 * must therefore be appended in the very order the sizes were added up. The comparison goes from
 * size to white margins to mean colour, and the first mismatch is the answer.
 */
#include "tests/support/ExifJpeg.h"

#include "image/PixMemFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

typedef std::vector<unsigned char> Bytes;

// Low byte first, as the "II" mark promises: 0x0112 becomes 12 01.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// One 12-byte directory entry. The value is either the number itself or an offset to data too long
// for four bytes. A short written as 32 bits still lands in the first two bytes, where readers of
// this byte order expect it.
struct Entry {
    unsigned tag, format;
    uint32_t count, value;
};

void PutDirectory(Bytes& b, const std::vector<Entry>& entries, uint32_t next)
{
    Put16(b, static_cast<unsigned>(entries.size()));
    for (const Entry& e : entries) {
        Put16(b, e.tag);
        Put16(b, e.format);
        Put32(b, e.count);
        Put32(b, e.value);
    }
    Put32(b, next);
}

// Entry count, 12 bytes an entry, offset of the next directory: one entry takes 18 bytes, three
// take 42.
uint32_t DirectorySize(size_t entries) { return static_cast<uint32_t>(2 + 12 * entries + 4); }

Bytes EncodeJpeg(CPixImage& picture)
{
    CPixMemFile memory;
    picture.SetJpegQuality(90);
    // A failure gives no bytes: for the photo the result is then empty, for the thumbnail its
    // directory is left out.
    if (!memory.Open() || !picture.Encode(&memory, PIXIMAGE_FORMAT_JPG))
        return Bytes();
    const uint8_t* data = memory.GetBuffer(false);
    return Bytes(data, data + memory.Size());
}

}  // namespace

std::vector<unsigned char> JpegWithExif(CPixImage& photo, const ExifJpegParts& parts)
{
    Bytes jpeg = EncodeJpeg(photo);
    if (jpeg.size() < 2)
        return jpeg;
    Bytes thumb = parts.thumbnailBytes;
    if (thumb.empty() && parts.thumbnail)
        thumb = EncodeJpeg(*parts.thumbnail);

    // Intel order: header, the first directory (orientation, date taken),
    // the date text, then the thumbnail's directory and its bytes.
    enum { kShort = 3, kLong = 4, kAscii = 2 };
    std::vector<Entry> first;
    if (parts.orientation)
        first.push_back({0x0112, kShort, 1, static_cast<uint32_t>(parts.orientation)});
    // Offsets count from the start of the 8-byte header. The date entry is counted before it is
    // added because its own value is this sum. With both tags the date starts at 38, the second
    // directory at 58 and the thumbnail bytes at 100.
    const uint32_t firstEnd = 8 + DirectorySize(first.size() + (parts.dateTaken ? 1 : 0));
    if (parts.dateTaken)
        first.push_back({0x9003, kAscii, 20, firstEnd});
    const uint32_t dateEnd = firstEnd + (parts.dateTaken ? 20 : 0);
    const uint32_t second = thumb.empty() ? 0 : dateEnd;
    Bytes tiff = {'I', 'I'};
    Put16(tiff, 42);
    Put32(tiff, 8);
    PutDirectory(tiff, first, second);
    if (parts.dateTaken) {
        std::string date(parts.dateTaken);
        // Cut or filled with zeros to 19 characters, so that with the closing zero it takes the 20
        // bytes its entry states and the next directory stays at its offset.
        date.resize(19);
        tiff.insert(tiff.end(), date.begin(), date.end());
        tiff.push_back(0);
    }
    if (!thumb.empty()) {
        const uint32_t at = second + DirectorySize(3);
        PutDirectory(tiff, {{0x0103, kShort, 1, 6}, {0x0201, kLong, 1, at},
                            {0x0202, kLong, 1, static_cast<uint32_t>(thumb.size())}},
                     0);
        tiff.insert(tiff.end(), thumb.begin(), thumb.end());
    }

    // The two zeros after the marker keep the place of the length, known only once the block is
    // complete.
    Bytes app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // The segment length counts its own two bytes but not the marker. It is stored high byte
    // first, unlike the numbers inside the block.
    const size_t length = app1.size() - 2;
    if (length > 0xFFFF)
        return Bytes();  // no segment holds it: the test must make it smaller
    app1[2] = static_cast<unsigned char>(length >> 8);
    app1[3] = static_cast<unsigned char>(length & 0xFF);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

CPixImage GradientPicture(int W, int H)
{
    CPixImage img(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 24);
    for (int y = 0; y < H; y++) {
        // Rows are stored bottom-up: y counts from the top as a file shows it.
        BYTE* row = img.GetBits(static_cast<uint32_t>(H - 1 - y));
        for (int x = 0; x < W; x++) {
            // Brightest at the top left, darkest at the bottom right: at 100 x 100 it falls from
            // 255 to 97, so the first byte goes from 191 to 72.
            const int shade = 255 - 160 * (x + y) / (W + H);
            row[3 * x] = static_cast<BYTE>(shade * 3 / 4);
            row[3 * x + 1] = static_cast<BYTE>(40 + 200 * y / H);
            row[3 * x + 2] = static_cast<BYTE>(40 + 200 * x / W);
        }
    }
    return img;
}

namespace {

// Which rows (or columns) of the picture are white canvas: bright on
// average, so that the ringing of the JPEG next to the picture's edge does
// not move them.
std::vector<bool> WhiteLines(CPixImage& img, bool rows)
{
    const int W = static_cast<int>(img.GetWidth()), H = static_cast<int>(img.GetHeight());
    std::vector<double> sum(static_cast<size_t>(rows ? H : W), 0.0);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const RGBQUAD c = img.GetPixelColor(x, y);
            sum[static_cast<size_t>(rows ? y : x)] += (c.rgbRed + c.rgbGreen + c.rgbBlue) / 3.0;
        }
    }
    std::vector<bool> white;
    // A row is W pixels long and a column H, hence the crossed divisor. A line half 255 and half
    // 200 averages 227.5 and counts as picture.
    for (double s : sum)
        white.push_back(s / (rows ? W : H) >= 230.0);
    return white;
}

}  // namespace

std::string CompareThumbnailFiles(const std::string& a, const std::string& b, double meanLimit)
{
    CPixImage one, two;
    if (!one.Load(a.c_str(), PIXIMAGE_FORMAT_JPG) || !two.Load(b.c_str(), PIXIMAGE_FORMAT_JPG))
        return "a thumbnail cannot be read";
    if (one.GetWidth() != two.GetWidth() || one.GetHeight() != two.GetHeight())
        return "the sizes differ";
    if (WhiteLines(one, true) != WhiteLines(two, true))
        return "the picture has other rows";
    if (WhiteLines(one, false) != WhiteLines(two, false))
        return "the picture has other columns";
    double sum = 0;
    const int W = static_cast<int>(one.GetWidth()), H = static_cast<int>(one.GetHeight());
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const RGBQUAD p = one.GetPixelColor(x, y), q = two.GetPixelColor(x, y);
            sum += std::abs(p.rgbRed - q.rgbRed) + std::abs(p.rgbGreen - q.rgbGreen) +
                   std::abs(p.rgbBlue - q.rgbBlue);
        }
    }
    // Averaged over pixels and channels: a difference of 3 in one channel everywhere gives 1.0.
    const double mean = sum / (3.0 * W * H);
    if (mean > meanLimit)
        return "the colours differ by " + std::to_string(mean) + " on average";
    return "";
}
