// Packed DIBs: the reader behind CreateFromHANDLE and the clipboard, kept
// portable so it can be fuzzed, the bit-field conversion the BMP codec shares
// with it, and the DIB run-length decoder.
#include "image/PixImage.h"

#include "image/PixDibRle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Width of a channel mask, found by adding up its set bits: 0x7C00 gives 5. Together with LowBit
// it supplies the bits and shift arguments of Channel.
uint32_t BitCount(uint32_t v)
{
    uint32_t n = 0;
    for (; v; v >>= 1)
        n += v & 1;
    return n;
}

// Position of the lowest set bit, so 0x7C00 gives 10.
uint32_t LowBit(uint32_t v)
{
    // A zero mask has no set bit to stop the loop below, which would then run forever.
    if (!v)
        return 0;
    uint32_t n = 0;
    while (!(v & 1)) {
        v >>= 1;
        n++;
    }
    return n;
}

// One masked channel scaled to 8 bits.
inline BYTE Channel(uint32_t w, uint32_t mask, uint32_t shift, uint32_t bits)
{
    // An empty mask means the channel is absent and reads as black.
    if (!bits)
        return 0;
    uint32_t v = (w & mask) >> shift;
    // Wide channels keep their top 8 bits. Narrow ones are shifted up with zeros filled in below,
    // so a full 5-bit value of 31 becomes 248, not 255.
    if (bits >= 8)
        return static_cast<BYTE>(v >> (bits - 8));
    return static_cast<BYTE>(v << (8 - bits));
}

// One inch is 0.0254 m, hence the factor 254 / 10000; adding 0.5 before floor rounds to nearest.
// 2835 pixels per metre gives 72.009 and so 72, and a missing or negative value falls back to 96.
int32_t DpiOf(LONG pelsPerMeter)
{
    if (pelsPerMeter <= 0)
        return 96;
    return static_cast<int32_t>(floor(pelsPerMeter * 254.0 / 10000.0 + 0.5));
}

}  // namespace

// Converts 16- or 32-bit rows at src into this image, which must already be 24-bit; otherwise it
// returns without writing. src must hold biHeight full rows at the stride worked out below, as no
// length is passed to check against.
void CPixImage::Bitfield2RGB(BYTE* src, uint16_t redmask, uint16_t greenmask, uint16_t bluemask, BYTE bpp)
{
    if (!src || !m_pDib || m_head.biBitCount != 24)
        return;
    int32_t w = m_head.biWidth, h = m_head.biHeight;
    uint32_t eff = m_info.dwEffWidth;
    BYTE* dst = m_info.pImage;
    if (bpp == 16) {
        uint32_t rs = LowBit(redmask), gs = LowBit(greenmask), bs = LowBit(bluemask);
        uint32_t nr = BitCount(redmask), ng = BitCount(greenmask), nb = BitCount(bluemask);
        // 16-bit rows are padded to 4 bytes: a width of 3 takes 6 bytes of pixels and a stride of
        // 8.
        size_t stride = static_cast<size_t>((w + 1) / 2) * 4;
        // From the top row down and each row from its end: the source may be
        // the pixel area itself, whose rows are wider.
        for (int32_t y = h - 1; y >= 0; y--) {
            const BYTE* s = src + static_cast<size_t>(y) * stride;
            BYTE* d = dst + static_cast<size_t>(y) * eff;
            for (int32_t x = w - 1; x >= 0; x--) {
                // The whole word is read before anything is stored, because for the first pixel of
                // row 0 source and destination may be the same bytes.
                uint32_t word = s[2 * x] | (s[2 * x + 1] << 8);
                BYTE b = Channel(word, bluemask, bs, nb);
                BYTE g = Channel(word, greenmask, gs, ng);
                BYTE r = Channel(word, redmask, rs, nr);
                d[3 * x] = b;
                d[3 * x + 1] = g;
                d[3 * x + 2] = r;
            }
        }
    } else if (bpp == 32) {
        size_t stride = static_cast<size_t>(w) * 4;
        for (int32_t y = h - 1; y >= 0; y--) {
            const BYTE* s = src + static_cast<size_t>(y) * stride;
            BYTE* d = dst + static_cast<size_t>(y) * eff;
            for (int32_t x = w - 1; x >= 0; x--) {
                // The bytes already lie in blue, green, red order; the fourth is not read.
                BYTE b = s[4 * x], g = s[4 * x + 1], r = s[4 * x + 2];
                d[3 * x] = b;
                d[3 * x + 1] = g;
                d[3 * x + 2] = r;
            }
        }
    }
}

// Unpacks RLE8 or RLE4 into the image's existing rows, starting at row 0. Pixels the data skips
// keep their old value. Truncated data ends the decode but still returns true; only an invalid
// image gives false.
bool DecodeDibRle(CPixImage& image, const BYTE* data, size_t size, bool rle4)
{
    if (!image.IsValid())
        return false;
    const uint32_t height = image.GetHeight();
    const uint32_t eff = image.GetEffWidth();
    // Positions are in pixels for RLE4 (two per byte) and bytes for RLE8.
    const uint64_t rowUnits = rle4 ? static_cast<uint64_t>(eff) * 2 : eff;
    // These are 64-bit so that repeated delta moves cannot wrap them back into range.
    uint64_t row = 0, col = 0;
    size_t i = 0;
    // Every store goes through this bounds check, so a position moved outside the image by a delta
    // or a long literal is dropped rather than written. For RLE4 an even column is the high nibble
    // and an odd one the low nibble, and the other half is kept.
    auto put = [&](uint64_t c, BYTE v) {
        if (row >= height || c >= rowUnits)
            return;
        BYTE* p = image.GetBits(static_cast<uint32_t>(row));
        if (!rle4) {
            p[c] = v;
        } else {
            BYTE& b = p[c >> 1];
            if (c & 1)
                b = static_cast<BYTE>((b & 0xF0) | (v & 0x0F));
            else
                b = static_cast<BYTE>((b & 0x0F) | (v << 4));
        }
    };
    while (i < size) {
        BYTE n = data[i++];
        if (i >= size)
            break;
        BYTE v = data[i++];
        // A non-zero first byte is a run length; zero is an escape whose meaning is in the second
        // byte.
        if (n) {
            for (uint32_t k = 0; k < n; k++) {
                if (col >= rowUnits)
                    return true;
                // RLE4 runs alternate the two nibbles, high first: n = 3 with v = 0x1A gives 1,
                // 10, 1.
                BYTE value = rle4 ? static_cast<BYTE>((k & 1) ? (v & 0x0F) : (v >> 4)) : v;
                put(col++, value);
            }
            continue;
        }
        switch (v) {
        case 0:
            row++;
            col = 0;
            break;
        case 1:
            return true;
        // Delta: the next two bytes move the position right and on by rows, with nothing written.
        case 2:
            if (i + 2 > size)
                return true;
            col += data[i];
            row += data[i + 1];
            i += 2;
            break;
        // Literal run of v pixels, v being at least 3 here as 0 to 2 are the escapes above.
        default: {
            size_t bytes = rle4 ? (static_cast<size_t>(v) + 1) / 2 : v;
            for (uint32_t k = 0; k < v; k++) {
                size_t at = rle4 ? i + k / 2 : i + k;
                if (at >= size)
                    return true;
                BYTE value = rle4 ? static_cast<BYTE>((k & 1) ? (data[at] & 0x0F) : (data[at] >> 4)) : data[at];
                put(col++, value);
            }
            // Literal data is padded to an even byte count: 5 RLE4 pixels fill 3 bytes, so 4 are
            // skipped.
            i += bytes + (bytes & 1);
            break;
        }
        }
        if (row >= height)
            return true;
    }
    return true;
}

// Reads header, then palette or masks, then pixels from one memory block. The old image is
// destroyed first, so a failure does not bring it back.
bool CPixImage::ReadPackedDIB(const BYTE* block, size_t size)
{
    if (!Destroy())
        return false;
    BITMAPINFOHEADER bih;
    if (!block || size < sizeof(bih)) {
        SetLastError("DIB block too small");
        return false;
    }
    // Copied out because the block need not be aligned for the struct.
    memcpy(&bih, block, sizeof(bih));
    WORD bpp = bih.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        SetLastError("unsupported bit count");
        return false;
    }
    // This also turns away top-down DIBs, which have a negative height, and makes the unsigned
    // casts below valid.
    if (bih.biWidth <= 0 || bih.biHeight <= 0) {
        SetLastError("bad DIB size");
        return false;
    }
    // The header may claim any size: the block it came in bounds what it
    // can hold (rows it lacks stay black, but not without end).
    if (!CheckDecodeSize(static_cast<uint32_t>(bih.biWidth), static_cast<uint32_t>(bih.biHeight),
                         static_cast<int64_t>(size - sizeof(bih)), "DIB block too small"))
        return false;
    // Bitfield2RGB writes only to a 24-bit image, so the 16- and 32-bit path below depends on the
    // depth set up here.
    if (!Create(static_cast<uint32_t>(bih.biWidth), static_cast<uint32_t>(bih.biHeight), bpp, 0))
        return false;
    SetXDPI(DpiOf(bih.biXPelsPerMeter));
    SetYDPI(DpiOf(bih.biYPelsPerMeter));

    size_t offset = sizeof(bih);
    if (bpp <= 8) {
        // The header's count is trusted no further than the depth allows and
        // the block holds.
        uint64_t colors = bih.biClrUsed ? bih.biClrUsed : (1u << bpp);
        // Must come before the size test and the copy: it caps the count at 256, which keeps the
        // sum small and the loop within the palette.
        if (colors > (1u << bpp)) {
            SetLastError("bad DIB colour count");
            Destroy();
            return false;
        }
        if (offset + colors * sizeof(RGBQUAD) > size) {
            SetLastError("DIB block too small");
            Destroy();
            return false;
        }
        RGBQUAD* pal = GetPalette();
        for (uint32_t i = 0; i < colors; i++) {
            memcpy(&pal[i], block + offset + i * sizeof(RGBQUAD), sizeof(RGBQUAD));
            // The file's fourth byte is cleared so that it cannot act as palette alpha.
            pal[i].rgbReserved = 0;
        }
        offset += static_cast<size_t>(colors) * sizeof(RGBQUAD);
    }

    const BYTE* data = block + offset;
    size_t avail = size - offset;
    if (bpp <= 8) {
        if (bih.biCompression == 0) {
            // The limit is the size of the image just created, not the one the block's header
            // states, so the copy fits both buffers.
            size_t n = m_head.biSizeImage < avail ? m_head.biSizeImage : avail;
            memcpy(m_info.pImage, data, n);
        } else if (bih.biCompression == 1 || bih.biCompression == 2) {
            DecodeDibRle(*this, data, avail, bih.biCompression == 2);
        } else {
            SetLastError("compression type not supported");
            Destroy();
            return false;
        }
        return true;
    }
    if (bpp == 24) {
        if (bih.biCompression != 0) {
            SetLastError("compression type not supported");
            Destroy();
            return false;
        }
        size_t n = m_head.biSizeImage < avail ? m_head.biSizeImage : avail;
        memcpy(m_info.pImage, data, n);
        return true;
    }
    if (bih.biCompression != 0 && bih.biCompression != 3) {
        SetLastError("unknown compression");
        Destroy();
        return false;
    }
    // Default 5-5-5 layout, used unless compression 3 puts three 32-bit masks ahead of the pixels.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bih.biCompression == 3) {
        if (avail < sizeof(masks)) {
            SetLastError("DIB block too small");
            Destroy();
            return false;
        }
        memcpy(masks, data, sizeof(masks));
        data += sizeof(masks);
        avail -= sizeof(masks);
    }
    size_t stride = bpp == 16 ? static_cast<size_t>((bih.biWidth + 1) / 2) * 4 : static_cast<size_t>(bih.biWidth) * 4;
    // Exactly what Bitfield2RGB will read, as it works out the same strides; the two formulas must
    // change together.
    size_t need = stride * static_cast<size_t>(bih.biHeight);
    // A short block leaves the missing rows black.
    std::vector<BYTE> src(need, 0);
    memcpy(src.data(), data, need < avail ? need : avail);
    Bitfield2RGB(src.data(), static_cast<uint16_t>(masks[0]), static_cast<uint16_t>(masks[1]),
                 static_cast<uint16_t>(masks[2]), static_cast<BYTE>(bpp));
    return true;
}
