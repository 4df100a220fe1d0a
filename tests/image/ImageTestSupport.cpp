/*
 * Gives the image tests their file paths, whole-file reading and writing, a small PNM parser and a
 * few colour helpers. Fixture paths are mapped to the host platform, while temporary paths share
 * one folder for each process, created on first use. File errors are not reported: a file that
 * cannot be opened reads as empty, which ReadPnm then turns into false.
 */
#include "ImageTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::string HostPath(const std::string& linuxPath)
{
#if defined(_WIN32)
    // Under Wine the Linux file system is drive Z:.
    return "Z:" + linuxPath;
#else
    return linuxPath;
#endif
}

std::string ScratchDir()
{
    // Kept for the life of the process, so each caller gets the same folder and it is made once.
    // The process id in its name keeps test programs running side by side apart.
    static std::string dir;
    if (!dir.empty())
        return dir;
#if defined(_WIN32)
    char tmp[MAX_PATH];
    GetTempPathA(sizeof(tmp), tmp);
    std::ostringstream name;
    name << tmp << "vl_image_" << GetCurrentProcessId();
    CreateDirectoryA(name.str().c_str(), nullptr);
    dir = name.str() + "\\";
#else
    std::ostringstream name;
    const char* base = getenv("TMPDIR");
    name << (base ? base : "/tmp") << "/vl_image_" << getpid();
    mkdir(name.str().c_str(), 0700);
    dir = name.str() + "/";
#endif
    return dir;
}

}  // namespace

std::string Fixture(const std::string& name) { return HostPath(std::string(VL_IMAGE_FIXTURES) + "/" + name); }

std::string TempPath(const std::string& name) { return ScratchDir() + name; }

std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return bytes;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(fp);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp)
        return;
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

bool ReadPnm(const std::string& path, Pnm& out)
{
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    if (bytes.size() < 3 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return false;
    // From here on the output is being changed, so after a false return its channels and sizes may
    // be set without matching data.
    out.channels = bytes[1] == '5' ? 1 : 3;
    size_t pos = 2;
    int fields[3];
    // Reads width, height and the maximum value as decimal numbers separated by white space. The
    // third is read only to get past it.
    for (int& f : fields) {
        while (pos < bytes.size() && isspace(bytes[pos]))
            pos++;
        f = 0;
        while (pos < bytes.size() && isdigit(bytes[pos]))
            f = f * 10 + (bytes[pos++] - '0');
    }
    // Exactly one separator follows the maximum value. Skipping more would eat pixel bytes that
    // happen to look like white space.
    pos++;
    out.width = fields[0];
    out.height = fields[1];
    size_t need = static_cast<size_t>(out.width) * out.height * out.channels;
    // A 2 x 2 RGB picture needs 2 * 2 * 3 = 12 bytes after the header; fewer fail, extra ones are
    // ignored.
    if (bytes.size() < pos + need)
        return false;
    out.data.assign(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + need));
    return true;
}

void Fill24(CPixImage& img, RGBQUAD (*colour)(int x, int y))
{
    for (uint32_t y = 0; y < img.GetHeight(); y++)
        for (uint32_t x = 0; x < img.GetWidth(); x++)
            img.SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), colour(x, y), false);
}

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
