// Metafile playback through GDI: the Windows half of CPixImageWMF.
#include "image/codecs/PixImageWMF.h"

#include "image/PixFile.h"
#include "image/codecs/CodecBytes.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

namespace {

// Metafile records and headers of placeable files.
HENHMETAFILE ReadPlaceableWmf(CPixFile* hFile, int32_t start, const CPixImageWMF::MetaFileHeader& h)
{
    // The stream must stand just past the placeable header. The result is an enhanced metafile the
    // caller has to delete, or null, after which the caller tries the other format.
    int32_t size = hFile->Size();
    uint8_t raw[18];
    if (hFile->Read(raw, 1, sizeof(raw)) != sizeof(raw))
        return nullptr;
    uint16_t type = GetLE16(raw);
    if (type != 1 && type != 2)
        return nullptr;
    // The header gives the size in 16-bit words: 9 words are the 18 bytes of the header itself,
    // the least accepted. The file's size is the upper limit, which bounds the allocation below.
    uint64_t dataSize = static_cast<uint64_t>(GetLE32(raw + 6)) * 2;
    if (size < 0 || dataSize > static_cast<uint64_t>(size) || dataSize < sizeof(raw))
        return nullptr;
    std::vector<uint8_t> bits(static_cast<size_t>(dataSize));
    // Goes back to the end of the 22-byte placeable header, since the 18 bytes already read belong
    // to the data handed to GDI.
    hFile->Seek(start + 22, SEEK_SET);
    if (hFile->Read(bits.data(), 1, bits.size()) != bits.size())
        return nullptr;

    HDC hdc = GetDC(nullptr);
    int dpiX = GetDeviceCaps(hdc, LOGPIXELSX), dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
    METAFILEPICT mp;
    mp.mm = MM_ANISOTROPIC;
    // The box is in units of which h.inch make an inch: 1440 units at 1440 to the inch and 96 dpi
    // give 96.
    mp.xExt = (h.right - h.left) * dpiX / h.inch;
    mp.yExt = (h.bottom - h.top) * dpiY / h.inch;
    mp.hMF = nullptr;
    // The caller has made sure the box is not empty, so this ends.
    while (mp.xExt > 0 && mp.yExt > 0 && mp.xExt < 6554 && mp.yExt < 6554) {
        // Both sides grow together, so the ratio holds: 96 x 48 ends as 9600 x 4800. A side that
        // was rounded down to 0 keeps the loop from running.
        mp.xExt *= 10;
        mp.yExt *= 10;
    }
    // Converting to an enhanced metafile lets Decode play both kinds the same way. If the scaled
    // mapping is refused, a second attempt is made with MM_TEXT.
    HENHMETAFILE hemf = SetWinMetaFileBits(static_cast<UINT>(bits.size()), bits.data(), hdc, &mp);
    if (!hemf) {
        mp.mm = MM_TEXT;
        hemf = SetWinMetaFileBits(static_cast<UINT>(bits.size()), bits.data(), hdc, &mp);
    }
    ReleaseDC(nullptr, hdc);
    return hemf;
}

HENHMETAFILE ReadEmf(CPixFile* hFile, ENHMETAHEADER* emh)
{
    // Everything from the position to the end is taken as the metafile. On success the caller owns
    // the handle and emh is filled; on failure no handle is left behind.
    uint64_t left = BytesLeft(hFile);
    if (left == 0 || left > 0x7FFFFFFF)
        return nullptr;
    std::vector<uint8_t> bits(static_cast<size_t>(left));
    if (hFile->Read(bits.data(), 1, bits.size()) != bits.size())
        return nullptr;
    HENHMETAFILE hemf = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
    if (!hemf)
        return nullptr;
    if (!GetEnhMetaFileHeader(hemf, sizeof(*emh), emh)) {
        DeleteEnhMetaFile(hemf);
        return nullptr;
    }
    return hemf;
}

}  // namespace

bool CPixImageWMF::Decode(CPixFile* hFile, int32_t nForceWidth, int32_t nForceHeight)
{
    if (!hFile)
        return false;
    // Kept because each header test moves the stream, and every new attempt must begin at the same
    // place.
    int32_t start = hFile->Tell();
    HENHMETAFILE hemf = nullptr;
    int32_t cx = 0, cy = 0;
    MetaFileHeader mfh;
    if (ReadPlaceableHeader(hFile, &mfh)) {
        // An empty or upside-down box would have no size to draw at.
        if (mfh.right <= mfh.left || mfh.bottom <= mfh.top) {
            SetLastError("empty WMF");
            return false;
        }
        hemf = ReadPlaceableWmf(hFile, start, mfh);
        if (hemf) {
            HDC hdc = GetDC(nullptr);
            cx = (mfh.right - mfh.left) * GetDeviceCaps(hdc, LOGPIXELSX) / mfh.inch;
            cy = (mfh.bottom - mfh.top) * GetDeviceCaps(hdc, LOGPIXELSY) / mfh.inch;
            ReleaseDC(nullptr, hdc);
        }
    }
    // Reached when there is no placeable header and also when there is one but its records could
    // not be converted.
    if (!hemf) {
        hFile->Seek(start, SEEK_SET);
        int32_t w, h;
        // The header check first: every unknown file reaches this reader.
        if (!ReadEmfBounds(hFile, &w, &h)) {
            SetLastError("corrupted WMF");
            return false;
        }
        // The bounds check consumed 44 bytes that GDI needs as part of the metafile.
        hFile->Seek(start, SEEK_SET);
        ENHMETAHEADER emh;
        hemf = ReadEmf(hFile, &emh);
        if (!hemf) {
            SetLastError("corrupted WMF");
            return false;
        }
        cx = emh.rclBounds.right - emh.rclBounds.left;
        cy = emh.rclBounds.bottom - emh.rclBounds.top;
    }
    // From here on hemf is owned, so every exit has to delete it.
    if (GetEscape()) {
        DeleteEnhMetaFile(hemf);
        SetLastError("Cancelled");
        return false;
    }
    // Tested before the forced sizes are applied, so these cannot rescue an empty picture. A tiny
    // placeable box whose size rounds down to 0 pixels also ends here.
    if (cx <= 0 || cy <= 0) {
        DeleteEnhMetaFile(hemf);
        SetLastError("empty WMF");
        return false;
    }
    // Each side is replaced on its own; forcing just one does not rescale the other.
    if (nForceWidth)
        cx = nForceWidth;
    if (nForceHeight)
        cy = nForceHeight;
    CapSize(cx, cy);
    // Needed again because a forced size may be negative and the cap can shrink a thin side to 0.
    if (cx <= 0 || cy <= 0) {
        DeleteEnhMetaFile(hemf);
        SetLastError("empty WMF");
        return false;
    }

    HDC screen = GetDC(nullptr);
    // Made from the screen's context, because a fresh memory context holds a monochrome bitmap and
    // would give a monochrome result.
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx, cy);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!bmp || !mem) {
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        DeleteEnhMetaFile(hemf);
        return false;
    }
    int bpp = GetDeviceCaps(mem, BITSPIXEL);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    RECT rc = {0, 0, cx, cy};
    COLORREF oldBk = SetBkColor(mem, GetSysColor(COLOR_WINDOW));
    // With no text and ETO_OPAQUE this just fills the rectangle with the background colour. The
    // new bitmap's contents are undefined, and a metafile need not paint every pixel.
    ExtTextOutA(mem, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    SetBkColor(mem, oldBk);

    HPALETTE pal = nullptr;
    // A null buffer asks only for the number of entries; the second call below copies them.
    UINT entries = GetEnhMetaFilePaletteEntries(hemf, 0, nullptr);
    if (entries != 0 && entries != GDI_ERROR) {
        // A logical palette counts its entries in 16 bits.
        if (entries > 0xFFFF)
            entries = 0xFFFF;
        size_t bytes = sizeof(LOGPALETTE) + static_cast<size_t>(entries) * sizeof(PALETTEENTRY);
        LOGPALETTE* lp = static_cast<LOGPALETTE*>(GlobalAlloc(GPTR, bytes));
        if (!lp) {
            SelectObject(mem, oldBmp);
            DeleteObject(bmp);
            DeleteDC(mem);
            DeleteEnhMetaFile(hemf);
            SetLastError("Cancelled");
            return false;
        }
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(entries);
        GetEnhMetaFilePaletteEntries(hemf, entries, lp->palPalEntry);
        pal = CreatePalette(lp);
        GlobalFree(lp);
        // The palette has to be in place before playback for the records to draw with its colours.
        // If it could not be created, the picture is played without it.
        if (pal) {
            SelectPalette(mem, pal, FALSE);
            RealizePalette(mem);
        }
    }
    PlayEnhMetaFile(mem, hemf, &rc);
    // GetDIBits requires that the bitmap is not selected into a context, so it is taken out before
    // the pixels are read.
    SelectObject(mem, oldBmp);
    DeleteEnhMetaFile(hemf);
    if (pal)
        DeleteObject(pal);

    bool ok = false;
    // Asked again because playback can take long; the drawn bitmap is then dropped without
    // creating the image.
    if (GetEscape()) {
        SetLastError("Cancelled");
    } else if (Create(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), static_cast<uint32_t>(bpp),
                      PIXIMAGE_FORMAT_WMF)) {
        // Create comes first because the header behind GetDIB tells GDI which layout to convert
        // to, and GetBits is where the rows go. The call returns the number of lines copied, so 0
        // means failure.
        ok = GetDIBits(mem, bmp, 0, static_cast<UINT>(cy), GetBits(), static_cast<BITMAPINFO*>(GetDIB()),
                       DIB_RGB_COLORS) > 0;
    }
    DeleteObject(bmp);
    DeleteDC(mem);
    return ok;
}
