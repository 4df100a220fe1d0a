/*
 * Reads and writes one-bit pictures laid out as two leading bytes, the width, the height and then
 * rows packed eight pixels to a byte, top row first. Decode checks the sizes against the bytes
 * left before it creates the image, then fills it row by row; a failure on the way ends in one
 * exit that drops the picture. Encode writes the same layout by walking the stored rows from the
 * highest index down.
 */
#include "image/codecs/PixImageWBMP.h"

#include "image/ImageIterator.h"
#include "image/PixFile.h"
#include "image/codecs/CodecBytes.h"

#include <vector>

namespace {

// Width and height are multi-byte integers: 7 bits a byte, high bit set on
// every byte but the last. Files from other writers use the long form for
// sizes of 128 and up, so the reader takes it too.
bool ReadMultiByte(CPixFile* f, uint32_t& value)
{
    value = 0;
    // Four bytes give at most 28 bits, so the shift loses nothing and the later width + 7 cannot
    // wrap. A fourth byte that still has its high bit set makes the number invalid.
    for (int i = 0; i < 4; i++) {
        int32_t c = f->GetC();
        if (c < 0)
            return false;
        // The bytes 0x81 0x48 give 1, then 1 * 128 + 72 = 200.
        value = (value << 7) | (c & 0x7F);
        if (!(c & 0x80))
            return true;
    }
    return false;
}

void PutMultiByte(std::vector<uint8_t>& out, uint32_t value)
{
    // A 32-bit value needs up to five groups of seven bits. They come out lowest first, so they
    // are stored here and then pushed in reverse; zero still yields one byte.
    uint8_t tmp[5];
    int n = 0;
    do {
        tmp[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(tmp[--n] | 0x80));
    out.push_back(tmp[0]);
}

}  // namespace

bool CPixImageWBMP::Decode(CPixFile* hFile)
{
    if (!hFile)
        return false;
    const char* error = nullptr;
    do {
        int32_t type = hFile->GetC();
        int32_t fixed = hFile->GetC();
        if (type < 0 || fixed < 0) {
            error = "Not a WBMP";
            break;
        }
        if (type != 0) {
            error = "Unsupported WBMP type";
            break;
        }
        uint32_t width, height;
        if (!ReadMultiByte(hFile, width) || !ReadMultiByte(hFile, height) || width == 0 || height == 0) {
            error = "Corrupted WBMP";
            break;
        }
        // Ten pixels take two bytes a row, so a 10 x 10 picture needs 20 bytes. Testing this first
        // refuses a huge claimed size in a short file before memory is set aside.
        if (static_cast<uint64_t>((width + 7) / 8) * height > BytesLeft(hFile)) {
            error = "Corrupted WBMP";
            break;
        }
        if (!CheckDecodeSize(width, height, -1, "Corrupted WBMP")) {
            error = GetLastError();
            break;
        }
        if (!Create(width, height, 1, PIXIMAGE_FORMAT_WBMP)) {
            error = "WBMP Create failed";
            break;
        }
        SetGrayPalette();
        CImageIterator iter(this);
        iter.MoveToTopRow();
        size_t line = (static_cast<size_t>(width) + 7) / 8;
        std::vector<BYTE> row(line);
        for (uint32_t y = 0; y < height; y++) {
            if (hFile->Read(row.data(), 1, line) != line) {
                error = "Corrupted WBMP";
                // This leaves only the row loop; the error set above carries the failure to the
                // common exit.
                break;
            }
            iter.WriteRow(row.data(), static_cast<int>(line));
            iter.StepDownRow();
        }
    } while (false);
    if (error) {
        SetLastError(error);
        Destroy();
        return false;
    }
    return true;
}

bool CPixImageWBMP::Encode(CPixFile* hFile)
{
    if (EncodeSafeCheck(hFile))
        return false;
    // Sides of 128 to 255 pass this test and are written as two bytes.
    if (GetBpp() != 1 || GetWidth() > 255 || GetHeight() > 255) {
        SetLastError("Can't save this image as WBMP");
        return false;
    }
    std::vector<uint8_t> head = {0, 0};
    PutMultiByte(head, GetWidth());
    PutMultiByte(head, GetHeight());
    if (hFile->Write(head.data(), 1, head.size()) != head.size()) {
        SetLastError("Write Error in WBMP file");
        return false;
    }
    size_t line = (static_cast<size_t>(GetWidth()) + 7) / 8;
    // The index is tested before it is lowered, so the unsigned counter ends after row 0 without
    // wrapping. Only the packed bytes of a row are written, not any padding after them.
    for (uint32_t y = GetHeight(); y-- > 0;) {
        if (hFile->Write(GetBits(y), 1, line) != line) {
            SetLastError("Write Error in WBMP file");
            return false;
        }
    }
    return true;
}
