/*
 * Converts between PCX streams and the image's rows, where row 0 is the bottom line. Decode checks
 * the 128-byte header, expands the whole run-length stream into one buffer of lines and planes,
 * sets the palette, and then turns each line into blue-green-red pixels (plus alpha) or into
 * palette indices. Encode writes the header first, gathers the compressed rows in a memory file
 * and sends them out in one write. Decode reports bad input by throwing PcxError to its own
 * handler, which destroys the image, while Encode sets the last error and returns false.
 */
#include "image/codecs/PixImagePCX.h"

#include "image/PixFile.h"
#include "image/PixMemFile.h"
#include "image/codecs/CodecBytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Carries the failure text from Decode and its row helpers to the handler at the end of Decode.
// The pointer is borrowed, so it must be a literal or the image's own last-error text.
struct PcxError {
    const char* text;
};

const size_t kPcxHeaderSize = 128;

}  // namespace

// Plane i supplies bit i of each index, so a pixel set in planes 0 and 2 gets 1 + 4 = 5. The
// output is written for whole bytes, up to 7 pixels or more past the image width, and the caller
// must provide that room.
void CPixImagePCX::MergeBitPlanes(BYTE* pixels, const BYTE* bitplanes, int32_t bytesperline, int32_t planes,
                                  int32_t bits)
{
    if (planes > 4)
        throw PcxError{"Can't handle more than 4 planes"};
    if (bits != 1)
        throw PcxError{"Can't handle more than 1 bit per pixel"};
    memset(pixels, 0, static_cast<size_t>(bytesperline) * 8);
    for (int32_t i = 0; i < planes; i++) {
        const BYTE* plane = bitplanes + static_cast<size_t>(i) * bytesperline;
        for (int32_t j = 0; j < bytesperline; j++) {
            BYTE b = plane[j];
            for (int32_t k = 0; k < 8; k++) {
                if (b & (0x80 >> k))
                    pixels[j * 8 + k] |= static_cast<BYTE>(1 << i);
            }
        }
    }
}

// The high bits of a byte belong to the leftmost pixel: with 2 bits, 0xB4 becomes 2, 3, 1, 0, and
// with 4 bits, 0x3A becomes 3, 10. It writes bytesperline * 8 / bits bytes. A depth other than 1,
// 2, 4 or 8 matches no case and writes nothing, so Decode checks the depth beforehand.
void CPixImagePCX::SplitPackedRow(BYTE* pixels, const BYTE* bitplanes, int32_t bytesperline, int32_t planes,
                                  int32_t bits)
{
    if (planes != 1)
        throw PcxError{"Can't handle packed pixels with more than 1 plane."};
    for (int32_t j = 0; j < bytesperline; j++) {
        BYTE b = bitplanes[j];
        switch (bits) {
        case 8:
            *pixels++ = b;
            break;
        case 4:
            *pixels++ = b >> 4;
            *pixels++ = b & 0x0F;
            break;
        case 2:
            for (int k = 6; k >= 0; k -= 2)
                *pixels++ = (b >> k) & 3;
            break;
        case 1:
            for (int k = 7; k >= 0; k--)
                *pixels++ = (b >> k) & 1;
            break;
        }
    }
}

bool CPixImagePCX::Decode(CPixFile* hFile)
{
    if (!hFile)
        return false;
    try {
        uint8_t h[kPcxHeaderSize];
        size_t got = hFile->Read(h, 1, sizeof(h));
        if (got == 0)
            throw PcxError{"Can't read PCX image"};
        if (got != sizeof(h) || h[0] != 0x0A)
            throw PcxError{"Error: Not a PCX file"};
        if (h[2] != 1)
            throw PcxError{"PCX file has unknown encoding scheme"};
        int32_t bits = h[3];
        // The corners are signed and inclusive, hence the + 1 below: xmin -10 and xmax 9 give a
        // width of 20. Swapped corners give zero or less and are refused.
        int32_t xmin = static_cast<int16_t>(GetLE16(h + 4)), ymin = static_cast<int16_t>(GetLE16(h + 6));
        int32_t xmax = static_cast<int16_t>(GetLE16(h + 8)), ymax = static_cast<int16_t>(GetLE16(h + 10));
        int32_t planes = h[65];
        int32_t bytesPerLine = GetLE16(h + 66);
        int32_t width = xmax - xmin + 1;
        int32_t height = ymax - ymin + 1;
        if (width <= 0 || height <= 0)
            throw PcxError{"Error: Not a PCX file"};
        if (planes > 4)
            throw PcxError{"Can't handle image with more than 4 planes"};
        // The row loop relies on this filter: after it, 2 and 4 bits come only with one plane, and
        // several planes are either all 1-bit or three or four of 8 bits.
        if (planes < 1 || (bits != 1 && bits != 2 && bits != 4 && bits != 8) || (planes > 1 && bits != 1 && bits != 8) ||
            (bits == 8 && planes == 2))
            throw PcxError{"Error: Not a PCX file"};
        // A line shorter than the width needs cannot be converted.
        if (static_cast<int64_t>(bytesPerLine) * 8 < static_cast<int64_t>(width) * bits)
            throw PcxError{"Error: Not a PCX file"};

        // The run-length data, decoded from memory.
        std::vector<uint8_t> data(static_cast<size_t>(BytesLeft(hFile)));
        size_t avail = hFile->Read(data.data(), 1, data.size());
        size_t lineBytes = static_cast<size_t>(bytesPerLine) * planes;
        size_t total = lineBytes * static_cast<size_t>(height);
        // Each code byte gives at most 63 bytes: a file too short for the
        // picture is refused before a large buffer is made for it.
        if (total / 63 > avail)
            throw PcxError{"corrupted PCX"};
        uint32_t bpp = (planes >= 3 && bits == 8) ? 24 : (planes == 4 && bits == 1) ? 4 : static_cast<uint32_t>(bits);
        // Two or three 1-bit planes give indices up to 3 or 7, which need a 4-bit image; the line
        // above would have left them at 1 bit.
        if (planes == 2 || planes == 3)
            bpp = bits == 8 ? 24 : 4;
        if (!CheckDecodeSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height), -1, "corrupted PCX"))
            throw PcxError{GetLastError()};
        if (!Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), bpp, PIXIMAGE_FORMAT_PCX))
            throw PcxError{GetLastError()};
        SetXDPI(GetLE16(h + 12));
        SetYDPI(GetLE16(h + 14));
        if (planes == 4 && bits == 8 && !AlphaCreate())
            throw PcxError{"Can't allocate memory"};
        if (GetEscape())
            throw PcxError{"Cancelled"};

        std::vector<BYTE> pixels(total);
        // The input and output positions move separately. Runs may cross plane and line ends
        // because the picture is expanded as one block; only a run past the end of the picture is
        // an error.
        size_t in = 0, out = 0;
        while (out < total) {
            if (in >= avail)
                throw PcxError{"corrupted PCX"};
            BYTE c = data[in++];
            size_t count = 1;
            // Two set top bits mark a run whose low six bits are the count: 0xC5 0x07 gives five
            // bytes of 7. Other bytes stand for themselves. A count of zero consumes its value
            // byte and writes nothing.
            if ((c & 0xC0) == 0xC0) {
                count = c & 0x3F;
                if (in >= avail)
                    throw PcxError{"corrupted PCX"};
                c = data[in++];
            }
            // Comparing with the space left, rather than adding to out, keeps the memset below
            // inside the buffer.
            if (count > total - out)
                throw PcxError{"repeat count spans end of image"};
            memset(pixels.data() + out, c, count);
            out += count;
        }

        RGBQUAD pal[256];
        memset(pal, 0, sizeof(pal));
        for (int i = 0; i < 16; i++) {
            pal[i].rgbRed = h[16 + 3 * i];
            pal[i].rgbGreen = h[17 + 3 * i];
            pal[i].rgbBlue = h[18 + 3 * i];
        }
        if (bits == 8 && planes == 1) {
            // The 256-colour map is expected directly behind the last run: the marker byte 0x0C
            // and then 768 bytes, so in moves on by 769.
            if (in >= avail || data[in] != 0x0C || avail - in - 1 < 768)
                throw PcxError{"bad color map signature"};
            const uint8_t* p = data.data() + in + 1;
            for (int i = 0; i < 256; i++) {
                pal[i].rgbRed = p[3 * i];
                pal[i].rgbGreen = p[3 * i + 1];
                pal[i].rgbBlue = p[3 * i + 2];
            }
            in += 769;
        } else if (bits == 1 && planes == 1) {
            // A single 1-bit plane ignores the header colours and is shown as black for 0 and
            // white for 1. Encode depends on this when it flips indices.
            pal[0].rgbRed = pal[0].rgbGreen = pal[0].rgbBlue = 0;
            pal[1].rgbRed = pal[1].rgbGreen = pal[1].rgbBlue = 255;
        }
        SetPalette(pal, GetNumColors());
        // The read above took everything to the end of the stream; this steps back over the bytes
        // not used. With 1000 bytes read and 900 used, it seeks by -100.
        hFile->Seek(static_cast<int32_t>(in) - static_cast<int32_t>(avail), SEEK_CUR);

        // Sized for the worst case of 1 bit per pixel, where a line byte expands to eight indices.
        // The helpers fill whole lines, and the width then limits what is copied.
        std::vector<BYTE> indices(static_cast<size_t>(bytesPerLine) * 8 + 8);
        for (int32_t y = 0; y < height; y++) {
            if (GetEscape())
                throw PcxError{"Cancelled"};
            const BYTE* line = pixels.data() + lineBytes * y;
            uint32_t row = static_cast<uint32_t>(height - 1 - y);
            if (bits == 8 && planes >= 3) {
                BYTE* dst = GetBits(row);
                // The line holds all reds, then all greens, then all blues, each bytesPerLine
                // long, so padding at the end of a plane is skipped.
                const BYTE* r = line;
                const BYTE* g = line + bytesPerLine;
                const BYTE* b = line + 2 * bytesPerLine;
                for (int32_t x = 0; x < width; x++) {
                    dst[3 * x] = b[x];
                    dst[3 * x + 1] = g[x];
                    dst[3 * x + 2] = r[x];
                }
                if (planes == 4) {
                    BYTE* a = AlphaGetPointer(0, static_cast<int32_t>(row));
                    memcpy(a, line + 3 * bytesPerLine, static_cast<size_t>(width));
                }
                continue;
            }
            if (planes == 1)
                SplitPackedRow(indices.data(), line, bytesPerLine, planes, bits);
            else
                MergeBitPlanes(indices.data(), line, bytesPerLine, planes, bits);
            for (int32_t x = 0; x < width; x++)
                SetPixelIndex(x, static_cast<int32_t>(row), indices[x]);
        }
        return true;
    } catch (const PcxError& e) {
        // The thrown text may be the last-error buffer itself, as after a failed Create; it is
        // then already in place and is not set again.
        if (e.text != GetLastError())
            SetLastError(e.text);
        Destroy();
        return false;
    }
}

// Collects equal values and writes the pending run when a different one arrives. The caller keeps
// current and count, starts each plane with -1 and 0, and must finish with -1 or -2, which no
// pixel can equal, or the last run is lost. For 7, 7, 7, -1 the output is 0xC3 0x07.
void CPixImagePCX::WriteRun(int32_t value, int32_t& current, int32_t& count, CPixFile* stream)
{
    if (value != current && count) {
        // A lone value from 0xC0 up would read back as a run marker, so it goes out as a run of
        // one: 200 becomes 0xC1 0xC8.
        if (count == 1 && current < 0xC0) {
            stream->PutC(static_cast<unsigned char>(current));
        } else {
            stream->PutC(static_cast<unsigned char>(0xC0 | count));
            stream->PutC(static_cast<unsigned char>(current));
        }
        count = 0;
    }
    // Six bits hold at most 63, so a full run is written before the next equal value is counted.
    if (count == 63) {
        stream->PutC(0xFF);
        stream->PutC(static_cast<unsigned char>(current));
        count = 0;
    }
    // -2 ends a plane of odd width and adds the zero byte that brings it to the even line length
    // in the header.
    if (value == -2)
        stream->PutC(0);
    current = value;
    count++;
}

// Works on a finished buffer, so unlike WriteRun it needs no state or closing call. A buffer of
// 130 zero bytes becomes 0xFF 0x00, 0xFF 0x00, 0xC4 0x00.
void CPixImagePCX::EncodeRowBytes(const BYTE* buffer, int32_t size, CPixFile* stream)
{
    int32_t i = 0;
    while (i < size) {
        BYTE b = buffer[i];
        int32_t n = 1;
        while (i + n < size && n < 63 && buffer[i + n] == b)
            n++;
        if (n > 1 || (b & 0xC0) == 0xC0) {
            stream->PutC(static_cast<unsigned char>(0xC0 | n));
            stream->PutC(b);
        } else {
            stream->PutC(b);
        }
        i += n;
    }
}

// The reverse of MergeBitPlanes for one plane: pixel 0 lands in bit 0x80 of byte 0, pixel 9 in bit
// 0x40 of byte 1. Only the bytes the width needs are cleared here; the caller clears the padding.
void CPixImagePCX::SplitBitPlane(const BYTE* raw, int32_t width, BYTE* buffer, int32_t plane)
{
    memset(buffer, 0, static_cast<size_t>((width + 7) >> 3));
    for (int32_t x = 0; x < width; x++) {
        if (raw[x] & (1 << plane))
            buffer[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
}

bool CPixImagePCX::Encode(CPixFile* hFile)
{
    if (EncodeSafeCheck(hFile))
        return false;
    if (GetWidth() > 0xFFFF || GetHeight() > 0xFFFF) {
        SetLastError("Can't save this image as PCX");
        return false;
    }
    uint8_t h[kPcxHeaderSize] = {};
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    PutLE16(h + 8, GetWidth() - 1);
    PutLE16(h + 10, GetHeight() - 1);
    PutLE16(h + 12, static_cast<uint32_t>(GetXDPI()));
    PutLE16(h + 14, static_cast<uint32_t>(GetYDPI()));
    PutLE16(h + 68, GetPalette() ? 0 : 1);
    bool palette = GetPalette() != nullptr;
    int32_t width = static_cast<int32_t>(GetWidth());
    int32_t planes, bits, bytesPerLine;
    if (GetBpp() == 8 || GetBpp() == 24) {
        bits = 8;
        planes = palette ? 1 : (AlphaIsValid() ? 4 : 3);
        bytesPerLine = width;
    } else {
        bits = 1;
        planes = GetNumColors() == 16 ? 4 : 1;
        bytesPerLine = (width + 7) >> 3;
    }
    if (bits == 1 && planes == 1) {
        h[16] = h[17] = h[18] = 0;
        h[19] = h[20] = h[21] = 255;
    } else if (bits == 1 && planes == 4) {
        for (int i = 0; i < 16; i++) {
            RGBQUAD c = GetPaletteColor(static_cast<BYTE>(i));
            h[16 + 3 * i] = c.rgbRed;
            h[17 + 3 * i] = c.rgbGreen;
            h[18 + 3 * i] = c.rgbBlue;
        }
    }
    // Lines are padded to an even length: 5 bytes become 6. The bytes written per plane must match
    // this value, or a reader loses its place from the next plane on.
    bytesPerLine += bytesPerLine & 1;
    h[3] = static_cast<uint8_t>(bits);
    h[65] = static_cast<uint8_t>(planes);
    PutLE16(h + 66, static_cast<uint32_t>(bytesPerLine));
    if (hFile->Write(h, sizeof(h), 1) != 1) {
        SetLastError("cannot write PCX header");
        return false;
    }

    CPixMemFile buf;
    buf.Open();
    if (bits == 8) {
        int32_t closer = (width & 1) ? -2 : -1;
        for (int32_t y = static_cast<int32_t>(GetHeight()) - 1; y >= 0; y--) {
            const BYTE* row = GetBits(static_cast<uint32_t>(y));
            for (int32_t p = 0; p < planes; p++) {
                int32_t current = -1, count = 0;
                for (int32_t x = 0; x < width; x++) {
                    int32_t v;
                    if (palette)
                        v = row[x];
                    else if (p < 3)
                        v = row[3 * x + 2 - p];
                    else
                        v = AlphaGet(x, y);
                    WriteRun(v, current, count, &buf);
                }
                WriteRun(closer, current, count, &buf);
            }
        }
        if (palette) {
            buf.PutC(0x0C);
            for (int i = 0; i < 256; i++) {
                RGBQUAD c = GetPaletteColor(static_cast<BYTE>(i));
                buf.PutC(c.rgbRed);
                buf.PutC(c.rgbGreen);
                buf.PutC(c.rgbBlue);
            }
        }
    } else {
        // Readers such as Decode take 0 as black and 1 as white, so when the two palette colours
        // compare in the opposite order the indices are swapped to keep the look of the picture.
        bool invert = GetBpp() == 1 && GetNumColors() >= 2 && [this] {
            RGBQUAD c0 = GetPaletteColor(0), c1 = GetPaletteColor(1);
            return CompareColors(&c0, &c1) > 0;
        }();
        std::vector<BYTE> raw(static_cast<size_t>(width));
        std::vector<BYTE> plane(static_cast<size_t>(bytesPerLine));
        for (int32_t y = static_cast<int32_t>(GetHeight()) - 1; y >= 0; y--) {
            for (int32_t x = 0; x < width; x++) {
                BYTE i = GetPixelIndex(x, y);
                raw[x] = invert ? static_cast<BYTE>(1 - i) : i;
            }
            for (int32_t p = 0; p < planes; p++) {
                // Clears the padding byte as well, which SplitBitPlane does not touch when the
                // line length was rounded up.
                std::fill(plane.begin(), plane.end(), 0);
                SplitBitPlane(raw.data(), width, plane.data(), p);
                EncodeRowBytes(plane.data(), bytesPerLine, &buf);
            }
        }
    }
    int32_t n = buf.Size();
    BYTE* data = buf.GetBuffer(false);
    if (n > 0 && hFile->Write(data, 1, static_cast<size_t>(n)) != static_cast<size_t>(n)) {
        SetLastError("Write Error in PCX file");
        return false;
    }
    return true;
}
