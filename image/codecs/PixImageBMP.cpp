/*
 * Reads Windows bitmaps, with or without the leading file header, into the image's DIB and writes
 * the DIB back as a bitmap file. Decoding runs in stream order: optional file header, info header,
 * size checks, allocation, palette, channel masks, then pixels. ReadInfoHeader turns the differing
 * header layouts into one BITMAPINFOHEADER and leaves the stream just past the header, which the
 * palette and mask reads depend on. Failures inside Decode are thrown as BmpError and become the
 * last-error text in its single handler.
 */
#include "image/codecs/PixImageBMP.h"

#include "image/PixDibRle.h"
#include "image/PixFile.h"
#include "image/codecs/CodecBytes.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The bytes 'B' (0x42) and 'M' (0x4D) read as a little-endian 16-bit value, so the first byte
// lands in the low half.
const uint16_t kBM = 0x4D42;
const uint32_t kFileHeaderSize = 14;

// Holds only the pointer, so the text must outlive the throw until the handler in Decode has used
// it; string literals do.
struct BmpError {
    const char* text;
};

// Builds each field from its byte offset instead of copying the struct, so host byte order and
// alignment do not matter. p must point to at least 40 readable bytes.
void ParseInfo40(const uint8_t* p, BITMAPINFOHEADER* bih)
{
    bih->biSize = GetLE32(p);
    bih->biWidth = static_cast<LONG>(GetLE32(p + 4));
    bih->biHeight = static_cast<LONG>(GetLE32(p + 8));
    bih->biPlanes = GetLE16(p + 12);
    bih->biBitCount = GetLE16(p + 14);
    bih->biCompression = GetLE32(p + 16);
    bih->biSizeImage = GetLE32(p + 20);
    bih->biXPelsPerMeter = static_cast<LONG>(GetLE32(p + 24));
    bih->biYPelsPerMeter = static_cast<LONG>(GetLE32(p + 28));
    bih->biClrUsed = GetLE32(p + 32);
    bih->biClrImportant = GetLE32(p + 36);
}

}  // namespace

// Fills pbih from the header at the current position and, on success, leaves the stream biSize
// bytes after where it began. All layouts start with their own size, so 40 bytes are read first
// and the size then decides how to reinterpret them or how far to move. On failure pbih may
// already be partly filled and the stream is not put back.
bool CPixImageBMP::ReadInfoHeader(CPixFile* hFile, BITMAPINFOHEADER* pbih)
{
    if (!hFile || !pbih)
        return false;
    uint8_t raw[40];
    if (hFile->Read(raw, sizeof(raw), 1) != 1)
        return false;
    ParseInfo40(raw, pbih);
    switch (pbih->biSize) {
    case 40:
        break;
    case 12:
        // Core header: 16-bit fields and 3-byte colour entries.
        pbih->biWidth = GetLE16(raw + 4);
        pbih->biHeight = GetLE16(raw + 6);
        pbih->biPlanes = GetLE16(raw + 8);
        pbih->biBitCount = GetLE16(raw + 10);
        pbih->biCompression = 0;
        pbih->biSizeImage = 0;
        pbih->biXPelsPerMeter = pbih->biYPelsPerMeter = 0;
        pbih->biClrUsed = pbih->biClrImportant = 0;
        // The core header is 12 bytes but 40 were read, so going back 28 puts the stream at the
        // first palette entry.
        if (!hFile->Seek(-28, SEEK_CUR))
            return false;
        break;
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        // Later header versions: the first 40 bytes mean the same; masks and
        // colour-space data after them are read by the decoder when needed.
        if (!hFile->Seek(static_cast<int32_t>(pbih->biSize) - 40, SEEK_CUR))
            return false;
        break;
    default: {
        if (pbih->biSize < 40)
            return false;
        // An unlisted header size is accepted only if the other fields agree with each other: one
        // plane, no compression, no colour count, and an image size equal to the padded row size
        // times the height. For 10 x 10 pixels at 8 bits, (80 + 31) / 32 * 4 gives 12 bytes a row,
        // so biSizeImage must be 120.
        uint64_t eff = ((static_cast<uint64_t>(pbih->biBitCount) * static_cast<uint32_t>(pbih->biWidth) + 31) / 32) * 4;
        if (pbih->biSizeImage != eff * static_cast<uint32_t>(pbih->biHeight) || pbih->biPlanes != 1 ||
            pbih->biCompression != 0 || pbih->biClrUsed != 0 || pbih->biSize > 0x10000)
            return false;
        if (!hFile->Seek(static_cast<int32_t>(pbih->biSize) - 40, SEEK_CUR))
            return false;
    }
    }
    if (pbih->biSizeImage == 0) {
        // Rows are padded to 32 bits: a width of 5 at 24 bits is 120 bits, rounded up to 128, or
        // 16 bytes. The height's sign only gives the row order, so its magnitude is used.
        uint64_t eff = ((static_cast<uint64_t>(static_cast<uint32_t>(pbih->biWidth)) * pbih->biBitCount + 31) & ~31ull) / 8;
        uint64_t h = pbih->biHeight < 0 ? -static_cast<int64_t>(pbih->biHeight) : pbih->biHeight;
        uint64_t size = eff * h;
        pbih->biSizeImage = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    }
    // Zero colours used means the full palette for the depth, for example 16 entries at 4 bits.
    // Decode relies on this count for the number of entries to read.
    if (pbih->biClrUsed == 0 && pbih->biBitCount <= 8)
        pbih->biClrUsed = 1u << pbih->biBitCount;
    return true;
}

bool CPixImageBMP::Decode(CPixFile* hFile)
{
    if (!hFile)
        return false;
    try {
        int32_t start = hFile->Tell();
        uint8_t fh[kFileHeaderSize];
        size_t got = hFile->Read(fh, 1, sizeof(fh));
        if (got == 0)
            throw BmpError{"Not a BMP"};
        uint32_t offBits = 0;
        if (got == sizeof(fh) && GetLE16(fh) == kBM) {
            offBits = GetLE32(fh + 10);
        } else {
            // No file header: go back so the same bytes are parsed as an info header. offBits
            // stays 0, which later means the pixels follow directly.
            hFile->Seek(start, SEEK_SET);
        }
        int32_t infoStart = hFile->Tell();
        BITMAPINFOHEADER bih;
        if (!ReadInfoHeader(hFile, &bih))
            throw BmpError{"Error reading BMP info"};
        bool core = bih.biSize == 12;
        uint32_t bpp = bih.biBitCount;
        uint32_t compression = bih.biCompression;
        // Signed fields: a negative width is no picture, a negative height
        // means rows stored top-down.
        if (bih.biWidth <= 0 || bih.biHeight == 0 || bih.biHeight == INT32_MIN)
            throw BmpError{"Error reading BMP info"};
        bool topDown = bih.biHeight < 0;
        uint32_t width = static_cast<uint32_t>(bih.biWidth);
        uint32_t height = static_cast<uint32_t>(topDown ? -bih.biHeight : bih.biHeight);
        if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
            (bpp <= 8 && bih.biClrUsed > (1u << bpp)))
            throw BmpError{"Error reading BMP info"};

        // An escape value of -1 asks for the dimensions only, so this returns before anything is
        // allocated. The height is reported positive even for top-down files.
        if (GetEscape() == -1) {
            m_head.biWidth = static_cast<LONG>(width);
            m_head.biHeight = static_cast<LONG>(height);
            SetLastError("output dimensions returned");
            return true;
        }
        // Uncompressed pixels must be in the file: a header alone may not
        // make the decoder set aside gigabytes.
        if (compression == 0 || compression == 3) {
            // A coarse bound: the bytes left are counted from after the info header and offBits is
            // added on top. The reads further down still check for the exact amount.
            uint64_t rowBytes = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
            if (rowBytes * height > BytesLeft(hFile) + static_cast<uint64_t>(offBits))
                throw BmpError{"BMP file truncated"};
        }
        // Run-length data may cover much with little, but not without end.
        const bool rle = compression == 1 || compression == 2;
        if (!CheckDecodeSize(width, height, rle ? StreamBytesLeft(hFile) : -1, "BMP file truncated"))
            throw BmpError{GetLastError()};
        if (!Create(width, height, bpp, PIXIMAGE_FORMAT_BMP))
            throw BmpError{"Can't allocate memory"};
        // Converts pixels per metre to dots per inch, rounded to nearest: 2835 * 0.0254 is 72.009,
        // giving 72.
        SetXDPI(static_cast<int32_t>(floor(bih.biXPelsPerMeter * 254.0 / 10000.0 + 0.5)));
        SetYDPI(static_cast<int32_t>(floor(bih.biYPelsPerMeter * 254.0 / 10000.0 + 0.5)));
        if (GetEscape())
            throw BmpError{"Cancelled"};

        RGBQUAD* pal = GetPalette();
        if (pal) {
            uint32_t n = bih.biClrUsed;
            uint32_t entry = core ? 3 : 4;
            std::vector<uint8_t> raw(static_cast<size_t>(n) * entry);
            if (hFile->Read(raw.data(), 1, raw.size()) != raw.size())
                throw BmpError{"BMP file truncated"};
            // All n entries are consumed from the stream, but no more are stored than the image's
            // palette holds.
            uint32_t keep = n < GetNumColors() ? n : GetNumColors();
            for (uint32_t i = 0; i < keep; i++) {
                pal[i].rgbBlue = raw[i * entry];
                pal[i].rgbGreen = raw[i * entry + 1];
                pal[i].rgbRed = raw[i * entry + 2];
                pal[i].rgbReserved = 0;
            }
        }
        if (GetEscape())
            throw BmpError{"Cancelled"};

        // Default 5-5-5 layout for 16-bit pixels, kept unless the file supplies its own masks.
        uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
        if (bpp == 16 && compression == 3) {
            uint8_t raw[12];
            // Later header versions carry the masks inside the header.
            if (bih.biSize >= 52)
                hFile->Seek(infoStart + 40, SEEK_SET);
            if (hFile->Read(raw, 1, sizeof(raw)) != sizeof(raw))
                throw BmpError{"BMP file truncated"};
            masks[0] = GetLE32(raw);
            masks[1] = GetLE32(raw + 4);
            masks[2] = GetLE32(raw + 8);
        }
        // The offset counts from where the bitmap began, not from the start of the stream, so a
        // bitmap embedded further in still resolves. This must come after the palette and mask
        // reads, which need the position it abandons.
        if (offBits)
            hFile->Seek(start + static_cast<int32_t>(offBits), SEEK_SET);

        BYTE* bits = GetBits();
        switch (bpp) {
        case 32: {
            if (compression != 0 && compression != 3)
                throw BmpError{"unknown compression"};
            size_t n = static_cast<size_t>(width) * height * 4;
            std::vector<BYTE> buf;
            // The outer handler catches only BmpError, so an allocation failure has to be
            // translated here.
            try {
                buf.resize(n);
            } catch (...) {
                throw BmpError{"can't allocate memory"};
            }
            if (hFile->Read(buf.data(), 1, n) != n)
                throw BmpError{"BMP file truncated"};
            Bitfield2RGB(buf.data(), 0, 0, 0, 32);
            break;
        }
        case 24:
            if (compression != 0)
                throw BmpError{"unknown compression"};
            // The length comes from the image's own header, not from the size field in the file,
            // which may be wrong.
            if (hFile->Read(bits, 1, m_head.biSizeImage) != m_head.biSizeImage)
                throw BmpError{"BMP file truncated"};
            break;
        case 16: {
            // Two pixels fill one 32-bit unit, so an odd width is rounded up: 5 pixels take 3 * 4
            // = 12 bytes, the last 2 being padding.
            size_t n = static_cast<size_t>(height) * ((width + 1) / 2) * 4;
            if (hFile->Read(bits, 1, n) != n)
                throw BmpError{"BMP file truncated"};
            Bitfield2RGB(bits, static_cast<uint16_t>(masks[0]), static_cast<uint16_t>(masks[1]),
                         static_cast<uint16_t>(masks[2]), 16);
            break;
        }
        case 1:
        case 4:
        case 8:
            if (compression == 0) {
                if (hFile->Read(bits, 1, m_head.biSizeImage) != m_head.biSizeImage)
                    throw BmpError{"BMP file truncated"};
            } else if (compression == 1 || compression == 2) {
                // The run data goes to the end of the file at most.
                uint64_t left = BytesLeft(hFile);
                std::vector<BYTE> rle(static_cast<size_t>(left));
                size_t n = hFile->Read(rle.data(), 1, rle.size());
                DecodeDibRle(*this, rle.data(), n, compression == 2);
            } else {
                throw BmpError{"compression type not supported"};
            }
            break;
        default:
            break;
        }
        // DIB rows are stored bottom-up and the image was created with a positive height, so rows
        // that arrived top-down are reversed once all pixels are in place.
        if (topDown)
            Flip();
        return true;
    } catch (const BmpError& e) {
        SetLastError(e.text);
        if (GetEscape() == -1)
            return true;
        return false;
    }
}

// Writes the 14-byte file header, then the whole DIB (info header, palette and pixels) as one
// block.
bool CPixImageBMP::Encode(CPixFile* hFile)
{
    if (EncodeSafeCheck(hFile))
        return false;
    uint8_t fh[kFileHeaderSize];
    PutLE16(fh, kBM);
    PutLE32(fh + 2, static_cast<uint32_t>(GetSize()) + kFileHeaderSize);
    PutLE16(fh + 6, 0);
    PutLE16(fh + 8, 0);
    // Pixels start after both headers and the palette: with a 40-byte info header and 1024 bytes
    // of palette, 14 + 40 + 1024 = 1078.
    PutLE32(fh + 10, kFileHeaderSize + m_head.biSize + GetPaletteSize());
    // The block written below starts at m_pDib, so the current m_head is copied to its front
    // first; otherwise changes made only in m_head would not reach the file.
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    if (hFile->Write(fh, sizeof(fh), 1) != 1 ||
        hFile->Write(m_pDib, static_cast<size_t>(GetSize()), 1) != 1) {
        SetLastError("Write Error in BMP file");
        return false;
    }
    return true;
}
