#include "CodecTestSupport.h"

#include <cstdio>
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
    return img.GetPixelColor(x, static_cast<int32_t>(img.GetHeight()) - 1 - y, true);
}

std::string CompareWithRgba(const CPixImage& img, const std::vector<unsigned char>& rgba, int tolerance,
                            bool checkAlpha)
{
    std::ostringstream why;
    size_t w = img.GetWidth(), h = img.GetHeight();
    if (rgba.size() != w * h * 4) {
        why << "size " << w << "x" << h << " against " << rgba.size() / 4 << " reference pixels";
        return why.str();
    }
    for (size_t y = 0; y < h; y++) {
        for (size_t x = 0; x < w; x++) {
            const unsigned char* r = &rgba[(y * w + x) * 4];
            RGBQUAD c = TopDownColour(img, static_cast<int>(x), static_cast<int>(y));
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
