/*
 * Supplies file paths, raw bytes, run-based test pictures and two ways of comparing pictures.
 * CompareWithRgba checks a picture against reference bytes of the kind ReadBytes loads, reading
 * colours through TopDownColour because picture rows are addressed from the bottom while the
 * reference starts at the top. MakeRunPicture fills an indexed picture, and SameIndices compares
 * two of them row by row. No state is kept between calls.
 */
#include "CodecTestSupport.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>

namespace {

std::string HostPath(const std::string& p)
{
#if defined(_WIN32)
    return "Z:" + p;  // the Linux file system under Wine
#else
    return p;
#endif
}

}  // namespace

std::string CodecFixture(const std::string& name) { return HostPath(std::string(VL_CODEC_FIXTURES) + "/" + name); }

std::string CodecRegression(const std::string& name)
{
    return HostPath(std::string(VL_CODEC_REGRESSION) + "/" + name);
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::vector<unsigned char> data;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty vector, the same as an empty file;
    // CompareWithRgba then reports a size mismatch for any picture that has pixels.
    if (!f)
        return data;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        data.insert(data.end(), buf, buf + n);
    fclose(f);
    return data;
}

RGBQUAD TopDownColour(const CPixImage& img, int x, int y)
{
    // Flips the row: with a height of 10, y = 0 reads stored row 9 and y = 9 reads row 0.
    return img.GetPixelColor(x, static_cast<int32_t>(img.GetHeight()) - 1 - y, true);
}

std::string CompareWithRgba(const CPixImage& img, const std::vector<unsigned char>& rgba, int tolerance,
                            bool checkAlpha)
{
    std::ostringstream why;
    size_t w = img.GetWidth(), h = img.GetHeight();
    // Must come before the loops, which index rgba by the picture's size without further bounds
    // checks.
    if (rgba.size() != w * h * 4) {
        why << "size " << w << "x" << h << " against " << rgba.size() / 4 << " reference pixels";
        return why.str();
    }
    for (size_t y = 0; y < h; y++) {
        for (size_t x = 0; x < w; x++) {
            const unsigned char* r = &rgba[(y * w + x) * 4];
            RGBQUAD c = TopDownColour(img, static_cast<int>(x), static_cast<int>(y));
            // A picture without valid alpha counts as opaque, so it still matches a reference
            // whose alpha is 255.
            int a = img.AlphaIsValid() ? img.AlphaGet(static_cast<int32_t>(x), static_cast<int32_t>(h - 1 - y)) : 255;
            if (checkAlpha && abs(a - r[3]) > tolerance) {
                why << "alpha at " << x << "," << y << ": " << a << " against " << int(r[3]);
                return why.str();
            }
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

RGBQUAD Rgb(BYTE r, BYTE g, BYTE b, BYTE a)
{
    RGBQUAD q = {b, g, r, a};
    return q;
}

void MakeRunPicture(CPixImage& img, uint32_t bpp, uint32_t w, uint32_t h, int kind, uint32_t seed)
{
    if (!img.Create(w, h, bpp, 0))
        return;
    uint32_t colours = img.GetNumColors();
    // With two colours, red is 0 or 255; otherwise red equals the index, which alone keeps up to
    // 256 entries distinct while green and blue wrap.
    for (uint32_t i = 0; i < colours; i++)
        img.SetPaletteColor(static_cast<BYTE>(i), Rgb(static_cast<BYTE>(colours == 2 ? i * 255 : i), static_cast<BYTE>(i * 97),
                                                      static_cast<BYTE>(255 - i * 3)));
    auto next = [&seed]() {
        // Arithmetic wraps at 32 bits, and the low eight bits, the least random of such a
        // generator, are dropped. The same seed gives the same picture.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    const uint64_t total = static_cast<uint64_t>(w) * h;
    uint64_t pos = 0;
    auto put = [&](uint32_t index, uint64_t count) {
        // Stops at the last pixel, so callers may ask for runs longer than what is left.
        for (; count > 0 && pos < total; count--, pos++) {
            int32_t x = static_cast<int32_t>(pos % w);
            int32_t y = static_cast<int32_t>(h - 1 - pos / w);
            img.SetPixelIndex(x, y, static_cast<BYTE>(index));
        }
    };
    const uint32_t lengths[] = {1, 1, 2, 3, 7, 20, 300, 3000};
    while (pos < total) {
        if (kind == 1) {
            // In a picture of 30000 pixels or fewer this run fills everything and the next two add
            // nothing.
            put(1, 30000);
            put(0, 1);
            put(1, total);
        } else if (kind == 2) {
            put(colours - 1, total);
        } else {
            // Index 1 is forced about one time in three and can also be drawn at random.
            uint32_t index = next() % 3 == 0 ? 1 : next() % colours;
            uint32_t len = lengths[next() % 8];
            put(index, 1 + next() % len);
        }
    }
}

bool SameIndices(CPixImage& a, CPixImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return false;
    // Leaves row padding out of the comparison. A width of 16 at 1 bit gives 2 bytes. Palettes are
    // not compared.
    size_t rowBytes = static_cast<size_t>(a.GetWidth()) * a.GetBpp() / 8;
    for (uint32_t y = 0; y < a.GetHeight(); y++)
        if (memcmp(a.GetBits(y), b.GetBits(y), rowBytes) != 0)
            return false;
    return true;
}
