/*
 * Reads one picture of an icon or cursor into the base image and writes the base image back as a
 * one-picture icon. Decoding goes strictly in file order: header, directory, the entry chosen by
 * GetFrame(), its palette, its pixels, then the mask, which is folded into the image as a
 * transparent index, a transparent colour or alpha. A failure on that path is thrown as an
 * IcoError and ends in one handler that destroys the image. Encoding assembles the file in memory,
 * rebuilds the mask from whichever kind of transparency the image has, and writes it in a single
 * call.
 */
#include "image/codecs/PixImageICO.h"

#include "image/PixFile.h"
#include "image/codecs/CodecBytes.h"

#include <cstring>
#include <vector>

namespace {

// Filled field by field from the 16 raw bytes, never read straight from the file, so padding and
// byte order of this struct do not matter.
struct IconDirEntry {
    uint8_t width;
    uint8_t height;
    uint8_t colorCount;
    uint32_t bytesInRes;
    uint32_t imageOffset;
};

const size_t kHeaderSize = 6;
const size_t kEntrySize = 16;
const size_t kInfoSize = 40;

// Holds only the pointer, so the text must outlive the throw: a string literal or the image's own
// error text.
struct IcoError {
    const char* text;
};

}  // namespace

bool CPixImageICO::Decode(CPixFile* hFile)
{
    if (!hFile)
        return false;
    try {
        // Offsets in the directory count from the start of the icon, which need not be the start
        // of the stream.
        int32_t start = hFile->Tell();
        uint8_t head[kHeaderSize];
        if (hFile->Read(head, 1, sizeof(head)) != sizeof(head))
            throw IcoError{"Not an icon"};
        uint16_t reserved = GetLE16(head), type = GetLE16(head + 2), count = GetLE16(head + 4);
        // Type 1 is an icon, 2 a cursor; both share the layout read here.
        if (reserved != 0 || (type != 1 && type != 2) || count == 0)
            throw IcoError{"Not an icon"};
        std::vector<uint8_t> dirRaw(kEntrySize * count);
        if (hFile->Read(dirRaw.data(), 1, dirRaw.size()) != dirRaw.size())
            throw IcoError{"Not an icon"};
        m_info.nNumFrames = count;
        int32_t frame = GetFrame();
        if (frame < 0 || frame >= count)
            throw IcoError{"icon frame out of range"};
        const uint8_t* e = dirRaw.data() + kEntrySize * frame;
        IconDirEntry entry = {e[0], e[1], e[2], GetLE32(e + 8), GetLE32(e + 12)};

        if (!hFile->Seek(start + static_cast<int32_t>(entry.imageOffset), SEEK_SET))
            throw IcoError{"corrupted icon"};
        uint8_t info[kInfoSize];
        if (hFile->Read(info, 1, sizeof(info)) != sizeof(info))
            throw IcoError{"corrupted icon"};
        // Entries of 256 pixels and PNG-compressed entries are not bitmaps
        // this reader builds; saying so beats an empty picture.
        if (memcmp(info, "\x89PNG", 4) == 0)
            throw IcoError{"PNG icons are not supported"};
        // The directory has one byte per dimension, and 0 in it stands for 256.
        if (entry.width == 0 || entry.height == 0)
            throw IcoError{"icons of 256 pixels are not supported"};
        uint32_t b = GetLE16(info + 14);
        if (b != 1 && b != 4 && b != 8 && b != 24 && b != 32)
            throw IcoError{"corrupted icon"};
        // The size comes from the directory because the height in the bitmap header counts the
        // picture and its mask together, as Encode writes it.
        uint32_t w = entry.width, h = entry.height;
        if (!Create(w, h, b, PIXIMAGE_FORMAT_ICO))
            throw IcoError{GetLastError()};

        if (GetPaletteSize()) {
            std::vector<uint8_t> pal(GetPaletteSize());
            if (hFile->Read(pal.data(), 1, pal.size()) != pal.size())
                throw IcoError{"corrupted icon"};
            SetPalette(reinterpret_cast<const RGBQUAD*>(pal.data()), GetNumColors());
        }
        // Up to 24 bits the file's rows have the order and padding of the rows in memory, so they
        // are read as one block.
        if (b <= 24) {
            if (hFile->Read(GetBits(), 1, m_head.biSizeImage) != m_head.biSizeImage)
                throw IcoError{"corrupted icon"};
        } else {
            // The image keeps three colour bytes per pixel, so each four-byte pixel is split
            // between the rows and the alpha plane.
            std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
            if (hFile->Read(px.data(), 1, px.size()) != px.size())
                throw IcoError{"corrupted icon"};
            if (!AlphaCreate())
                throw IcoError{"Can't allocate memory"};
            for (uint32_t y = 0; y < h; y++) {
                BYTE* dst = GetBits(y);
                BYTE* a = AlphaGetPointer(0, static_cast<int32_t>(y));
                const uint8_t* s = px.data() + static_cast<size_t>(y) * w * 4;
                for (uint32_t x = 0; x < w; x++) {
                    dst[3 * x] = s[4 * x];
                    dst[3 * x + 1] = s[4 * x + 1];
                    dst[3 * x + 2] = s[4 * x + 2];
                    a[x] = s[4 * x + 3];
                }
            }
        }

        // Mask rows hold one bit per pixel, padded to 32 bits: a width of 48 gives (79 / 32) * 4 =
        // 8 bytes.
        size_t maskLine = ((w + 31) / 32) * 4;
        std::vector<uint8_t> mask(maskLine * h);
        // Some writers leave the mask out; the picture then has none.
        if (hFile->Read(mask.data(), 1, mask.size()) != mask.size())
            return true;
        // The leftmost pixel is the highest bit: x = 10 is found in byte 1, shifted down by 5.
        // Rows run in the same order as the pixel rows, so y serves for both.
        auto masked = [&](uint32_t x, uint32_t y) { return (mask[y * maskLine + (x >> 3)] >> (7 - (x & 7))) & 1; };

        bool allSet = true;
        for (uint32_t y = 0; y < h && allSet; y++)
            for (uint32_t x = 0; x < w; x++)
                if (!masked(x, y)) {
                    allSet = false;
                    break;
                }
        // Alpha built from a fully set mask would hide the whole picture, so this case returns
        // before any is made from it.
        if (allSet) {
            SetTransIndex(0);
            Negative();
            return true;
        }

        // A 32-bit picture already has alpha; its masked pixels are forced to 0 and the rest keep
        // their values. A plane created just for the mask is dropped again if no pixel turns out
        // to be masked.
        bool createdAlpha = !AlphaIsValid();
        if (createdAlpha && !AlphaCreate())
            throw IcoError{"Can't allocate memory"};
        bool anyMasked = false;
        for (uint32_t y = 0; y < h; y++)
            for (uint32_t x = 0; x < w; x++)
                if (masked(x, y)) {
                    AlphaSet(static_cast<int32_t>(x), static_cast<int32_t>(y), 0);
                    anyMasked = true;
                }
        if (createdAlpha && !anyMasked)
            AlphaDelete();

        // If all masked pixels share one colour, that colour can replace the alpha plane. The
        // first one found sets c0 and the search ends at the first that differs, in which case the
        // alpha stays.
        if (b == 24 && anyMasked) {
            bool same = true;
            bool first = true;
            RGBQUAD c0 = {0, 0, 0, 0};
            for (uint32_t y = 0; y < h && same; y++)
                for (uint32_t x = 0; x < w; x++) {
                    if (!masked(x, y))
                        continue;
                    RGBQUAD c = GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), false);
                    // The reserved byte is cleared so that memcmp compares colour alone.
                    c.rgbReserved = 0;
                    if (first) {
                        c0 = c;
                        first = false;
                    } else if (memcmp(&c, &c0, sizeof(c)) != 0) {
                        same = false;
                        break;
                    }
                }
            if (same) {
                SetTransColor(c0);
                // Encode looks at the transparent colour only when the index is not negative.
                SetTransIndex(0);
                AlphaDelete();
            }
        } else if (b <= 8) {
            // A palette picture needs an index no pixel uses, so that repainting the masked pixels
            // with it leaves the others alone. If a 1-bit picture uses only index 0, index 1 is
            // taken; if it uses both, there is none and the alpha stays.
            bool used[256] = {};
            for (uint32_t y = 0; y < h; y++)
                for (uint32_t x = 0; x < w; x++)
                    used[GetPixelIndex(static_cast<int32_t>(x), static_cast<int32_t>(y))] = true;
            int32_t candidate = -1;
            for (uint32_t i = 0; i < GetNumColors(); i++)
                if (!used[i]) {
                    candidate = static_cast<int32_t>(i);
                    break;
                }
            if (candidate >= 0) {
                for (uint32_t y = 0; y < h; y++)
                    for (uint32_t x = 0; x < w; x++)
                        if (masked(x, y))
                            SetPixelIndex(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                          static_cast<BYTE>(candidate));
                if (anyMasked)
                    SetTransIndex(candidate);
                AlphaDelete();
            }
        }
        return true;
    } catch (const IcoError& e) {
        // When Create failed, the text is the stored message itself and need not be set again.
        if (e.text != GetLastError())
            SetLastError(e.text);
        Destroy();
        return false;
    }
}

bool CPixImageICO::Encode(CPixFile* hFile)
{
    // A true result means the image or file cannot be encoded.
    if (EncodeSafeCheck(hFile))
        return false;
    uint32_t w = GetWidth(), h = GetHeight();
    // Width and height must each fit the directory's single byte.
    if (w > 255 || h > 255) {
        SetLastError("Can't save this image as icon");
        return false;
    }
    if (GetBpp() <= 8 && !GetPalette())
        return false;
    size_t maskLine = ((w + 31) / 32) * 4;
    size_t maskSize = maskLine * h;
    uint32_t bpp = GetBpp();
    uint32_t imageSize = m_head.biSizeImage;
    // Only pictures without a palette are widened to 32 bits; with a palette, alpha survives just
    // as mask bits. Four-byte pixels need no row padding, hence w * h * 4.
    bool alpha32 = AlphaIsValid() && !GetPalette();
    if (alpha32) {
        bpp = 32;
        imageSize = w * h * 4;
    }
    uint32_t colors = GetNumColors();
    // Zero-filled, so the fields not set below are written as 0.
    std::vector<uint8_t> out(kHeaderSize + kEntrySize + kInfoSize, 0);
    uint8_t* p = out.data();
    PutLE16(p + 2, 1);
    PutLE16(p + 4, 1);
    p += kHeaderSize;
    p[0] = static_cast<uint8_t>(w);
    p[1] = static_cast<uint8_t>(h);
    // 256 colours wrap to 0 in this byte, which is how the format marks them.
    p[2] = static_cast<uint8_t>(colors);
    PutLE16(p + 6, bpp);
    // Covers all that follows the directory: a 32 by 32 picture with 256 colours gives 40 + 1024 +
    // 1024 + 128 = 2216 bytes, starting at offset 22.
    PutLE32(p + 8, static_cast<uint32_t>(kInfoSize + colors * 4 + imageSize + maskSize));
    PutLE32(p + 12, static_cast<uint32_t>(kHeaderSize + kEntrySize));
    p += kEntrySize;
    PutLE32(p, kInfoSize);
    PutLE32(p + 4, w);
    // The format counts the picture and mask rows together.
    PutLE32(p + 8, h * 2);
    PutLE16(p + 12, 1);
    PutLE16(p + 14, bpp);
    PutLE32(p + 20, imageSize);
    if (colors) {
        const uint8_t* pal = reinterpret_cast<const uint8_t*>(GetPalette());
        out.insert(out.end(), pal, pal + colors * 4);
    }
    if (alpha32) {
        for (uint32_t y = 0; y < h; y++) {
            const BYTE* row = GetBits(y);
            for (uint32_t x = 0; x < w; x++) {
                out.push_back(row[3 * x]);
                out.push_back(row[3 * x + 1]);
                out.push_back(row[3 * x + 2]);
                out.push_back(AlphaGet(static_cast<int32_t>(x), static_cast<int32_t>(y)));
            }
        }
    } else {
        out.insert(out.end(), GetBits(), GetBits() + m_head.biSizeImage);
    }
    std::vector<uint8_t> mask(maskSize, 0);
    bool palAlpha = AlphaPaletteIsEnabled() && GetPalette();
    RGBQUAD trans = GetTransColor();
    trans.rgbReserved = 0;
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
            // Only full transparency sets a mask bit; a partly transparent pixel leaves it clear.
            bool set = (AlphaIsValid() && AlphaGet(xi, yi) == 0) ||
                       (palAlpha && GetPixelColor(xi, yi, false).rgbReserved == 0);
            // Comparing colours rather than indices lets one test serve palette and 24-bit
            // pictures.
            if (!set && GetTransIndex() >= 0) {
                RGBQUAD c = GetPixelColor(xi, yi, false);
                c.rgbReserved = 0;
                set = memcmp(&c, &trans, sizeof(c)) == 0;
            }
            // Same bit order as in Decode: x = 10 sets 0x20 in byte 1.
            if (set)
                mask[y * maskLine + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    out.insert(out.end(), mask.begin(), mask.end());
    // Nothing reaches the file before this point, so the earlier failures leave it untouched.
    if (hFile->Write(out.data(), 1, out.size()) != out.size()) {
        SetLastError("Write Error in ICO file");
        return false;
    }
    return true;
}
