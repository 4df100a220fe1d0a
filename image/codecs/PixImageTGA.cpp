/*
 * Reads TGA pictures, plain or run-length packed, and writes unpacked ones. Decode validates the
 * header and compares the claimed size with the bytes left before creating the image, then loads
 * the colour map, reads the rest of the stream into memory and builds the picture line by line
 * through ByteSource. Failures are thrown as TgaError and end in one handler that records the text
 * and destroys the image. Encode writes the header and palette together and then the rows from the
 * bottom up, returning false as soon as a write falls short.
 */
#include "image/codecs/PixImageTGA.h"

#include "image/PixFile.h"
#include "image/codecs/CodecBytes.h"

#include <cstring>
#include <vector>

namespace {

struct TgaError {
    const char* text;
};

// Filled field by field from the raw bytes, not by copying over the struct: the 16-bit cmapFirst
// sits at the odd file offset 3, which the compiler's layout does not match.
struct TgaHeader {
    uint8_t idLength;
    uint8_t cmapType;
    uint8_t imageType;
    // Palette index that receives the first map entry: 16 with four entries fills 16 to 19.
    uint16_t cmapFirst;
    uint16_t cmapLength;
    uint8_t cmapEntrySize;
    uint16_t width;
    uint16_t height;
    uint8_t bpp;
    uint8_t descriptor;
};

const size_t kTgaHeaderSize = 18;

// Reads the pixel bytes from memory; running out is a damaged file.
struct ByteSource {
    // Points into a buffer owned by Decode, as do the pointers Take returns, so that buffer must
    // stay alive and unresized. pos never passes size, which keeps the subtraction in Take from
    // wrapping.
    const uint8_t* p;
    size_t size;
    size_t pos;
    const uint8_t* Take(size_t n)
    {
        if (size - pos < n)
            throw TgaError{"corrupted TGA"};
        const uint8_t* r = p + pos;
        pos += n;
        return r;
    }
};

// Moves each 5-bit channel to the top of a byte, in blue, green, red order, and ignores the
// highest bit. The low three bits stay zero, so 0x7FFF gives 248 in each channel, and 0x7C00 gives
// pure red of 248.
inline void Word555(uint16_t w, BYTE* bgr)
{
    bgr[0] = static_cast<BYTE>((w & 0x1F) << 3);
    bgr[1] = static_cast<BYTE>((w >> 2) & 0xF8);
    bgr[2] = static_cast<BYTE>((w >> 7) & 0xF8);
}

}  // namespace

bool CPixImageTGA::Decode(CPixFile* hFile)
{
    if (!hFile)
        return false;
    try {
        uint8_t raw[kTgaHeaderSize];
        if (hFile->Read(raw, 1, sizeof(raw)) != sizeof(raw))
            throw TgaError{"Not a TGA"};
        TgaHeader h;
        h.idLength = raw[0];
        h.cmapType = raw[1];
        h.imageType = raw[2];
        h.cmapFirst = GetLE16(raw + 3);
        h.cmapLength = GetLE16(raw + 5);
        h.cmapEntrySize = raw[7];
        h.width = GetLE16(raw + 12);
        h.height = GetLE16(raw + 14);
        h.bpp = raw[16];
        h.descriptor = raw[17];

        bool rle;
        switch (h.imageType) {
        case 1: case 2: case 3: rle = false; break;
        case 9: case 10: case 11: rle = true; break;
        default: throw TgaError{"Unknown TGA image type"};
        }
        // The packed types are the plain ones plus 8, so masking gives the same kind for both: 10
        // & 7 is 2.
        uint8_t kind = h.imageType & 7;  // 1 colour-mapped, 2 true colour, 3 grey
        if (h.width == 0 || h.height == 0 || h.bpp == 0 || h.cmapLength > 256 || h.cmapType > 1)
            throw TgaError{"bad TGA header"};
        if (h.bpp != 8 && h.bpp != 15 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
            throw TgaError{"bad TGA header"};
        // Indices and grey levels are one byte; true colour never is.
        if ((kind != 2) != (h.bpp == 8))
            throw TgaError{"bad TGA header"};
        size_t cmapEntryBytes = 0;
        if (h.cmapType) {
            switch (h.cmapEntrySize) {
            case 15: case 16: cmapEntryBytes = 2; break;
            case 24: cmapEntryBytes = 3; break;
            case 32: cmapEntryBytes = 4; break;
            default: throw TgaError{"bad TGA header"};
            }
        }
        if (kind == 1 && !h.cmapType)
            throw TgaError{"bad TGA header"};

        // The pixels must fit in what is left of the file (a run packet of
        // up to 128 pixels takes at least 2 bytes) before memory is set aside.
        uint64_t pixels = static_cast<uint64_t>(h.width) * h.height;
        uint64_t pixelBytes = pixels * ((h.bpp + 7) / 8);
        // For 640 x 480 in 24 bits, plain data needs 921600 bytes, while packed data needs at
        // least 307200 / 64 = 4800.
        if ((rle ? pixels / 64 : pixelBytes) > BytesLeft(hFile))
            throw TgaError{"corrupted TGA"};
        if (h.idLength && !hFile->Seek(h.idLength, SEEK_CUR))
            throw TgaError{"corrupted TGA"};
        if (!CheckDecodeSize(h.width, h.height, -1, "corrupted TGA"))
            throw TgaError{GetLastError()};
        if (!Create(h.width, h.height, h.bpp == 8 ? 8 : 24, PIXIMAGE_FORMAT_TGA))
            throw TgaError{"TGA Create failed"};
        if (h.bpp == 32 && !AlphaCreate())
            throw TgaError{"TGA Create failed"};
        if (GetEscape())
            throw TgaError{"Cancelled"};

        // A map is read even when the pixels do not use it, because it lies between the header and
        // the pixel data.
        if (h.cmapType) {
            std::vector<uint8_t> cmap(cmapEntryBytes * h.cmapLength);
            if (hFile->Read(cmap.data(), 1, cmap.size()) != cmap.size())
                throw TgaError{"corrupted TGA"};
            for (uint32_t i = 0; i < h.cmapLength; i++) {
                uint32_t idx = h.cmapFirst + i;
                // Entries beyond the image's palette are dropped; they have already been read, so
                // the stream position stays right.
                if (idx >= GetNumColors())
                    break;
                const uint8_t* e = cmap.data() + i * cmapEntryBytes;
                BYTE bgr[3];
                if (cmapEntryBytes == 2)
                    Word555(GetLE16(e), bgr);
                else
                    memcpy(bgr, e, 3);
                SetPaletteColor(static_cast<BYTE>(idx), bgr[2], bgr[1], bgr[0], 0);
            }
        }
        // Comes after the map so that a grey picture gets its grey ramp even if the file also
        // carries a map.
        if (kind == 3)
            SetGrayPalette();

        // The pixel data is read in one piece and decoded from memory.
        std::vector<uint8_t> data(static_cast<size_t>(BytesLeft(hFile)));
        size_t got = hFile->Read(data.data(), 1, data.size());
        ByteSource src{data.data(), got, 0};

        const size_t pixBytes = (h.bpp + 7) / 8;
        const bool topDown = (h.descriptor & 0x20) != 0;
        const bool rightToLeft = (h.descriptor & 0x10) != 0;
        const uint32_t width = h.width;
        const size_t outBytes = h.bpp == 8 ? 1 : 3;
        std::vector<uint8_t> line(static_cast<size_t>(width) * pixBytes);

        // A packet may run on into the next row: its state lives across rows.
        uint32_t packetLeft = 0;
        bool packetRun = false;
        // Points at the repeated pixel inside data, so it stays valid when the run continues in
        // the next row.
        const uint8_t* runValue = nullptr;

        for (uint32_t y = 0; y < h.height; y++) {
            if (GetEscape())
                throw TgaError{"Cancelled"};
            if (!rle) {
                memcpy(line.data(), src.Take(line.size()), line.size());
            } else {
                uint8_t* out = line.data();
                uint32_t filled = 0;
                while (filled < width) {
                    if (packetLeft == 0) {
                        // The top bit selects a run and the low seven bits hold the count less
                        // one: 0x83 repeats one pixel four times, 0x02 is followed by three
                        // separate pixels.
                        uint8_t count = *src.Take(1);
                        packetRun = (count & 0x80) != 0;
                        packetLeft = (count & 0x7F) + 1u;
                        if (packetRun)
                            runValue = src.Take(pixBytes);
                    }
                    // Takes only what fits in this row. With a width of 10, 6 pixels filled and 8
                    // left in the packet, 4 are used now and 4 wait for the next row.
                    uint32_t n = packetLeft < width - filled ? packetLeft : width - filled;
                    if (packetRun) {
                        for (uint32_t k = 0; k < n; k++)
                            memcpy(out + (filled + k) * pixBytes, runValue, pixBytes);
                    } else {
                        // Literal pixels are taken piece by piece, so the source stands at the
                        // right pixel when the packet goes on in the next row.
                        memcpy(out + filled * pixBytes, src.Take(n * pixBytes), n * pixBytes);
                    }
                    filled += n;
                    packetLeft -= n;
                }
            }
            // Image rows count from the bottom, which is also the file's order unless bit 0x20 is
            // set: the first line of a top-down file 10 lines high goes to row 9.
            uint32_t row = topDown ? h.height - 1 - y : y;
            BYTE* dst = GetBits(row);
            BYTE* alpha = h.bpp == 32 ? AlphaGetPointer(0, static_cast<int32_t>(row)) : nullptr;
            const uint8_t* s = line.data();
            for (uint32_t x = 0; x < width; x++, s += pixBytes) {
                // Mirrors the column for colour and alpha alike; both must use dx or they would
                // drift apart.
                uint32_t dx = rightToLeft ? width - 1 - x : x;
                BYTE* d = dst + dx * outBytes;
                switch (h.bpp) {
                case 8: d[0] = s[0]; break;
                case 15:
                case 16: Word555(GetLE16(s), d); break;
                case 24: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; break;
                case 32:
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    alpha[dx] = s[3];
                    break;
                }
            }
        }
        // Leave the stream just past the pixels, as a stream reader would.
        hFile->Seek(static_cast<int32_t>(src.pos) - static_cast<int32_t>(got), SEEK_CUR);
        return true;
    } catch (const TgaError& e) {
        SetLastError(e.text);
        Destroy();
        return false;
    }
}

bool CPixImageTGA::Encode(CPixFile* hFile)
{
    if (EncodeSafeCheck(hFile))
        return false;
    // Lower depths would need their indices widened to a byte each, which the row loop does not
    // do.
    if (GetBpp() < 8) {
        SetLastError("Bit depth must be 8 or 24");
        return false;
    }
    if (GetWidth() > 0xFFFF || GetHeight() > 0xFFFF) {
        SetLastError("Can't save this image as TGA");
        return false;
    }
    bool indexed = GetBpp() == 8;
    bool alpha = !indexed && AlphaIsValid();
    uint8_t head[kTgaHeaderSize] = {};
    head[1] = GetPalette() ? 1 : 0;
    head[2] = indexed ? 1 : 2;
    // The map is written in full with 256 entries of 3 bytes, whatever number of colours is in
    // use, so this count must match the loop below.
    PutLE16(head + 5, indexed ? 256 : 0);
    head[7] = indexed ? 24 : 0;
    PutLE16(head + 12, GetWidth());
    PutLE16(head + 14, GetHeight());
    head[16] = static_cast<uint8_t>(alpha ? 32 : GetBpp());
    std::vector<uint8_t> out(head, head + sizeof(head));
    if (indexed) {
        for (uint32_t i = 0; i < 256; i++) {
            RGBQUAD c = GetPaletteColor(static_cast<BYTE>(i));
            out.push_back(c.rgbBlue);
            out.push_back(c.rgbGreen);
            out.push_back(c.rgbRed);
        }
    }
    if (hFile->Write(out.data(), 1, out.size()) != out.size()) {
        SetLastError("Write Error in TGA file");
        return false;
    }
    uint32_t w = GetWidth();
    // Sized for the widest pixel, 4 bytes with alpha, and reused for each row.
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
    // The descriptor byte stays zero, which means bottom row first and left to right, so rows go
    // out in memory order.
    for (uint32_t y = 0; y < GetHeight(); y++) {
        const BYTE* src = GetBits(y);
        size_t n;
        if (alpha) {
            const BYTE* a = AlphaGetPointer(0, static_cast<int32_t>(y));
            for (uint32_t x = 0; x < w; x++) {
                row[4 * x] = src[3 * x];
                row[4 * x + 1] = src[3 * x + 1];
                row[4 * x + 2] = src[3 * x + 2];
                row[4 * x + 3] = a[x];
            }
            n = static_cast<size_t>(w) * 4;
        } else {
            // Counts pixel bytes only, as lines in the file follow each other without padding.
            n = static_cast<size_t>(w) * (indexed ? 1 : 3);
            memcpy(row.data(), src, n);
        }
        // A failure here leaves the header and earlier rows in the stream; nothing is rolled back.
        if (hFile->Write(row.data(), 1, n) != n) {
            SetLastError("Write Error in TGA file");
            return false;
        }
    }
    return true;
}
