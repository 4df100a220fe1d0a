/*
 * Builds small pictures with predictable contents for the image-operation tests and loads
 * reference pictures from PPM files. Patterned and Uniform write pixels through the picture's own
 * setters, while LoadPpm copies whole rows into its bit buffer, turning both the row order and the
 * channel order around. SameRGB then compares two colours without regard to their fourth byte.
 */
#include "ProcTestSupport.h"

#include <cstdio>
#include <vector>

RGBQUAD Quad(BYTE r, BYTE g, BYTE b, BYTE a)
{
    RGBQUAD q = {b, g, r, a};
    return q;
}

bool SameRGB(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

CPixImage Patterned(int W, int H, int bpp, bool alpha)
{
    CPixImage img(static_cast<uint32_t>(W), static_cast<uint32_t>(H), static_cast<uint32_t>(bpp));
    // Depths below 24 bits store indices, so they need a palette before those indices mean a
    // colour.
    if (bpp < 24)
        img.SetGrayPalette();
    if (alpha)
        img.AlphaCreate();
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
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

bool LoadPpm(const std::string& path, CPixImage& out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int W = 0, H = 0, maxv = 0;
    // The fgetc takes the single whitespace byte after the maximum value, so fread starts exactly
    // on the first pixel. Samples of any other maximum are refused.
    bool ok = fscanf(f, "P6 %d %d %d", &W, &H, &maxv) == 3 && maxv == 255 && fgetc(f) != EOF;
    std::vector<unsigned char> data(static_cast<size_t>(W) * H * 3);
    // A short read fails the load before the output picture is touched.
    ok = ok && W > 0 && H > 0 && fread(data.data(), 1, data.size(), f) == data.size();
    fclose(f);
    if (!ok || !out.Create(static_cast<uint32_t>(W), static_cast<uint32_t>(H), 24))
        return false;
    for (int r = 0; r < H; r++) {
        BYTE* d = out.GetBits(static_cast<uint32_t>(H - 1 - r));  // PPM rows run top down
        const unsigned char* s = &data[static_cast<size_t>(r) * W * 3];
        for (int x = 0; x < W; x++) {
            // PPM stores red, green, blue; the picture's rows hold blue first, so the outer two
            // bytes swap.
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    return true;
}

std::string ProcFixture(const std::string& name) { return std::string(VL_IMAGEPROC_FIXTURES) + "/" + name; }
