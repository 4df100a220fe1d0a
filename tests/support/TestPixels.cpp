/*
 * Makes pictures with predictable content and checks pictures against references. The image class
 * keeps its rows bottom up and its 24-bit pixels as blue, green, red, while PNM files and RGBA
 * references run top down in red, green, blue; the functions that meet both turn rows and channels
 * over. The made-up pictures depend only on their arguments, seeds included, so a failing
 * comparison can be repeated exactly.
 */
#include "tests/support/TestPixels.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/support/TestFiles.h"

RGBQUAD Quad(BYTE r, BYTE g, BYTE b, BYTE a)
{
    RGBQUAD q;
    q.rgbRed = r;
    q.rgbGreen = g;
    q.rgbBlue = b;
    q.rgbReserved = a;
    return q;
}

bool SameColour(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

void Fill24(CPixImage& img, RGBQUAD (*colour)(int x, int y))
{
    for (uint32_t y = 0; y < img.GetHeight(); y++)
        for (uint32_t x = 0; x < img.GetWidth(); x++)
            img.SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), colour(x, y), false);
}

CPixImage Patterned(int W, int H, int bpp, bool alpha)
{
    CPixImage img(static_cast<uint32_t>(W), static_cast<uint32_t>(H), static_cast<uint32_t>(bpp));
    if (bpp < 24)
        img.SetGrayPalette();
    if (alpha)
        img.AlphaCreate();
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            // The casts and the remainder wrap the values into range: at 4 bits, x = 3 and y = 2
            // give index 19 % 16 = 3, and at 24 bits x = 37 gives red 260, stored as 4.
            if (bpp == 24)
                img.SetPixelColor(x, y, Quad(static_cast<BYTE>(x * 7 + 1), static_cast<BYTE>(y * 11 + 2),
                                             static_cast<BYTE>((x ^ y) & 0xFF)));
            else
                img.SetPixelIndex(x, y, static_cast<BYTE>((x * 3 + y * 5) % (1 << bpp)));
            if (alpha)
                img.AlphaSet(x, y, static_cast<BYTE>((x + 2 * y) & 0xFF));
        }
    }
    return img;
}

CPixImage Uniform(int W, int H, RGBQUAD c)
{
    CPixImage img(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 24);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            img.SetPixelColor(x, y, c);
    return img;
}

CPixImage PhotoLike(int W, int H, uint32_t seed)
{
    CPixImage img(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 24);
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < H; y++) {
        BYTE* row = img.GetBits(static_cast<uint32_t>(y));
        for (int x = 0; x < W; x++) {
            state = state * 1664525u + 1013904223u;
            // The top five bits are taken because the low bits of such a generator repeat after
            // short periods.
            const int grain = static_cast<int>(state >> 27);  // 0..31
            // The gradient runs once across the width and shifts by one every eight rows: with W =
            // 100, x = 50 and y = 80 it is 127 + 10 = 137.
            const int base = (x * 255 / W + y / 8) & 255;
            row[x * 3 + 0] = static_cast<BYTE>((base + grain) & 255);
            row[x * 3 + 1] = static_cast<BYTE>((base + y * 255 / H + grain) & 255);
            row[x * 3 + 2] = static_cast<BYTE>((255 - base + grain) & 255);
        }
    }
    return img;
}

RGBQUAD TopDownColour(const CPixImage& img, int x, int y)
{
    // Row 0 is the bottom one in the image, so in a picture of height 10 the top row, y = 0, is
    // read from row 9.
    return img.GetPixelColor(x, static_cast<int32_t>(img.GetHeight()) - 1 - y, true);
}

std::string CompareWithRgba(const CPixImage& img, const std::vector<unsigned char>& rgba, int tolerance,
                            bool checkAlpha)
{
    std::ostringstream why;
    size_t w = img.GetWidth(), h = img.GetHeight();
    // The size is checked first, since the loops below index rgba by the picture's own width and
    // height.
    if (rgba.size() != w * h * 4) {
        why << "size " << w << "x" << h << " against " << rgba.size() / 4 << " reference pixels";
        return why.str();
    }
    for (size_t y = 0; y < h; y++) {
        for (size_t x = 0; x < w; x++) {
            const unsigned char* r = &rgba[(y * w + x) * 4];
            RGBQUAD c = TopDownColour(img, static_cast<int>(x), static_cast<int>(y));
            // A picture without an alpha plane counts as fully opaque.
            int a = img.AlphaIsValid() ? img.AlphaGet(static_cast<int32_t>(x), static_cast<int32_t>(h - 1 - y)) : 255;
            if (checkAlpha && abs(a - r[3]) > tolerance) {
                why << "alpha at " << x << "," << y << ": " << a << " against " << int(r[3]);
                return why.str();
            }
            // The colour beneath a fully transparent reference pixel shows nowhere, so it may
            // differ; the alpha itself has been compared by now.
            if (checkAlpha && r[3] == 0)
                continue;
            if (abs(c.rgbRed - r[0]) > tolerance || abs(c.rgbGreen - r[1]) > tolerance ||
                abs(c.rgbBlue - r[2]) > tolerance) {
                why << "pixel " << x << "," << y << ": " << int(c.rgbRed) << "," << int(c.rgbGreen) << ","
                    << int(c.rgbBlue) << " against " << int(r[0]) << "," << int(r[1]) << "," << int(r[2]);
                return why.str();
            }
        }
    }
    return "";
}

bool ReadPnm(const std::string& path, Pnm& out)
{
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    if (bytes.size() < 3 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return false;
    out.channels = bytes[1] == '5' ? 1 : 3;
    size_t pos = 2;
    int fields[3];
    // The three fields are width, height and the largest sample value. A field that does not start
    // with a digit reads as 0, so a header with a comment line is refused by the checks below.
    for (int& f : fields) {
        while (pos < bytes.size() && isspace(bytes[pos]))
            pos++;
        f = 0;
        while (pos < bytes.size() && isdigit(bytes[pos]))
            f = f * 10 + (bytes[pos++] - '0');
    }
    pos++;  // the one white-space character before the samples
    out.width = fields[0];
    out.height = fields[1];
    if (out.width <= 0 || out.height <= 0 || fields[2] != 255)
        return false;
    size_t need = static_cast<size_t>(out.width) * out.height * out.channels;
    // A file with too few samples is refused before the copy; bytes after the last sample are
    // ignored.
    if (bytes.size() < pos + need)
        return false;
    out.data.assign(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + need));
    return true;
}

bool LoadPpm(const std::string& path, CPixImage& out)
{
    Pnm pnm;
    if (!ReadPnm(path, pnm) || pnm.channels != 3)
        return false;
    const int W = pnm.width, H = pnm.height;
    if (!out.Create(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 24))
        return false;
    for (int r = 0; r < H; r++) {
        BYTE* d = out.GetBits(static_cast<uint32_t>(H - 1 - r));  // PPM rows run top down
        const unsigned char* s = &pnm.data[static_cast<size_t>(r) * W * 3];
        for (int x = 0; x < W; x++) {
            // File samples are red, green, blue and the image's bytes blue, green, red, so the
            // outer two change places.
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    return true;
}

void MakeRunPicture(CPixImage& img, uint32_t bpp, uint32_t w, uint32_t h, int kind, uint32_t seed)
{
    if (!img.Create(w, h, bpp, 0))
        return;
    uint32_t colours = img.GetNumColors();
    // The factor 97 is odd, so i * 97 cut to a byte differs for each of up to 256 entries. With
    // two colours, red is spread to 0 and 255 to set them well apart.
    for (uint32_t i = 0; i < colours; i++)
        img.SetPaletteColor(static_cast<BYTE>(i), Quad(static_cast<BYTE>(colours == 2 ? i * 255 : i), static_cast<BYTE>(i * 97),
                                                      static_cast<BYTE>(255 - i * 3)));
    // Advances the by-value seed, so the same seed gives the same picture, and drops the low eight
    // bits, which vary least.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    const uint64_t total = static_cast<uint64_t>(w) * h;
    uint64_t pos = 0;
    // Runs flow on from one row into the next, counted from the top left: with w = 16 and h = 4,
    // pos 20 is x = 4 in image row 2. A count beyond the end is cut off, so callers may pass total
    // to mean the rest.
    auto put = [&](uint32_t index, uint64_t count) {
        for (; count > 0 && pos < total; count--, pos++) {
            int32_t x = static_cast<int32_t>(pos % w);
            int32_t y = static_cast<int32_t>(h - 1 - pos / w);
            img.SetPixelIndex(x, y, static_cast<BYTE>(index));
        }
    };
    const uint32_t lengths[] = {1, 1, 2, 3, 7, 20, 300, 3000};
    while (pos < total) {
        if (kind == 1) {
            put(1, 30000);
            put(0, 1);
            put(1, total);
        } else if (kind == 2) {
            put(colours - 1, total);
        } else {
            // A third of the draws pick index 1 outright, which makes it the colour that keeps
            // coming back.
            uint32_t index = next() % 3 == 0 ? 1 : next() % colours;
            // The drawn length is only an upper bound: 300 gives a run of 1 to 300 pixels. The
            // small entries in the table keep short runs frequent.
            uint32_t len = lengths[next() % 8];
            put(index, 1 + next() % len);
        }
    }
}

bool SameIndices(CPixImage& a, CPixImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return false;
    // Only whole bytes of pixels are compared, not the padding at the row's end: 16 pixels at 1
    // bit are 2 bytes. Palettes are not compared.
    size_t rowBytes = static_cast<size_t>(a.GetWidth()) * a.GetBpp() / 8;
    for (uint32_t y = 0; y < a.GetHeight(); y++)
        if (memcmp(a.GetBits(y), b.GetBits(y), rowBytes) != 0)
            return false;
    return true;
}
