/*
 * Tells the two kinds of metafile apart by their headers and takes the picture's size from them.
 * The placeable header is tried first; if it fails, the stream is rewound and the same bytes are
 * tested as an enhanced metafile. The header readers and the size cap are shared with the Windows
 * decoder, while the Decode here only picks the error to report and returns false.
 */
#include "image/codecs/PixImageWMF.h"

#include "image/PixFile.h"
#include "image/codecs/CodecBytes.h"

namespace {
const uint32_t kPlaceableKey = 0x9AC6CDD7;
const uint32_t kEmfSignature = 0x464D4520;  // " EMF"
}

bool CPixImageWMF::IsPlaceableHeader(const MetaFileHeader& h)
{
    // A zero inch is refused here, which lets callers divide by it.
    if (h.key != kPlaceableKey || h.inch < 1 || h.inch > 2540)
        return false;
    // The fields are laid out again in the file's little-endian order, so the sum does not depend
    // on the host. It is the XOR of the ten 16-bit words before the checksum.
    uint8_t raw[20];
    PutLE32(raw, h.key);
    PutLE16(raw + 4, h.hmf);
    PutLE16(raw + 6, static_cast<uint16_t>(h.left));
    PutLE16(raw + 8, static_cast<uint16_t>(h.top));
    PutLE16(raw + 10, static_cast<uint16_t>(h.right));
    PutLE16(raw + 12, static_cast<uint16_t>(h.bottom));
    PutLE16(raw + 14, h.inch);
    PutLE32(raw + 16, h.reserved);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= GetLE16(raw + i);
    return sum == h.checksum;
}

void CPixImageWMF::CapSize(int32_t& width, int32_t& height)
{
    // 8000 x 16000 first becomes 4000 x 8000, then 2000 x 4000. The products are 64-bit to avoid
    // overflow. A very thin picture can lose a side: 100000 x 10 gives a height of 0, so callers
    // must test the result again.
    const int64_t cap = 4000;
    if (width > cap) {
        height = static_cast<int32_t>(static_cast<int64_t>(height) * cap / width);
        width = static_cast<int32_t>(cap);
    }
    if (height > cap) {
        width = static_cast<int32_t>(static_cast<int64_t>(width) * cap / height);
        height = static_cast<int32_t>(cap);
    }
}

bool CPixImageWMF::ReadPlaceableHeader(CPixFile* hFile, MetaFileHeader* h)
{
    // The bytes stay consumed even when they are not a placeable header, so the caller has to seek
    // back.
    uint8_t raw[22];
    if (hFile->Read(raw, 1, sizeof(raw)) != sizeof(raw))
        return false;
    h->key = GetLE32(raw);
    h->hmf = GetLE16(raw + 4);
    h->left = static_cast<int16_t>(GetLE16(raw + 6));
    h->top = static_cast<int16_t>(GetLE16(raw + 8));
    h->right = static_cast<int16_t>(GetLE16(raw + 10));
    h->bottom = static_cast<int16_t>(GetLE16(raw + 12));
    h->inch = GetLE16(raw + 14);
    h->reserved = GetLE32(raw + 16);
    h->checksum = GetLE16(raw + 20);
    return IsPlaceableHeader(*h);
}

bool CPixImageWMF::ReadEmfBounds(CPixFile* hFile, int32_t* width, int32_t* height)
{
    // Record type 1 (the header), its size, the bounds and, at byte 40, the
    // signature.
    uint8_t raw[44];
    if (hFile->Read(raw, 1, sizeof(raw)) != sizeof(raw))
        return false;
    if (GetLE32(raw) != 1 || GetLE32(raw + 40) != kEmfSignature)
        return false;
    // The subtraction is done in 64 bits because the edges may lie at opposite ends of the 32-bit
    // range. A negative extent is reported as -1 and an oversized one as INT32_MAX, leaving the
    // caller to reject empty bounds.
    int64_t w = static_cast<int64_t>(static_cast<int32_t>(GetLE32(raw + 16))) - static_cast<int32_t>(GetLE32(raw + 8));
    int64_t h = static_cast<int64_t>(static_cast<int32_t>(GetLE32(raw + 20))) - static_cast<int32_t>(GetLE32(raw + 12));
    *width = w < 0 ? -1 : (w > INT32_MAX ? INT32_MAX : static_cast<int32_t>(w));
    *height = h < 0 ? -1 : (h > INT32_MAX ? INT32_MAX : static_cast<int32_t>(h));
    return true;
}

bool CPixImageWMF::Encode(CPixFile* hFile)
{
    // Without a file the last error is left as it was.
    if (hFile)
        SetLastError("Save WMF not supported");
    return false;
}

#if !defined(_WIN32)
bool CPixImageWMF::Decode(CPixFile* hFile, int32_t nForceWidth, int32_t nForceHeight)
{
    if (!hFile)
        return false;
    int32_t pos = hFile->Tell();
    MetaFileHeader mfh;
    int32_t w = 0, h = 0;
    if (ReadPlaceableHeader(hFile, &mfh)) {
        w = mfh.right - mfh.left;
        h = mfh.bottom - mfh.top;
    } else {
        hFile->Seek(pos, SEEK_SET);
        if (!ReadEmfBounds(hFile, &w, &h)) {
            SetLastError("corrupted WMF");
            return false;
        }
    }
    if (w <= 0 || h <= 0) {
        SetLastError("empty WMF");
        return false;
    }
    SetLastError("WMF needs Windows to be drawn");
    return false;
}
#endif
