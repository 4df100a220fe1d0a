/*
 * Makes, copies, moves, borrows and frees the picture's memory block, and keeps its plain
 * attributes. Pixels are allocated in Create alone, which first calls Destroy, so a new picture
 * replaces the old one. The header exists twice, as m_head and at the front of the block, and a
 * setter that changes it must keep both alike. A ghost borrows another image's buffers, and its
 * non-null pGhost is what stops Destroy from freeing them.
 */
#include "image/PixImage.h"

#include "image/PixFile.h"
#include "image/PixelBufferPool.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// GetSize answers a 32-bit signed size and the header keeps the image size
// in 32 bits, so no DIB block may pass this, whatever the pixel count.
const uint64_t kMaxDibBytes = 0x7FFFFFFF;

// Rounds a row up to whole 32-bit words, as DIB rows require. Five pixels of 24 bits give 120 + 31
// = 151, 151 / 32 = 4 words, so 16 bytes for 15 bytes of pixels.
uint64_t EffWidthOf(uint64_t width, uint32_t bpp) { return ((bpp * width + 31) / 32) * 4; }

}  // namespace

CPixImage::CPixImage(uint32_t imagetype) { Startup(imagetype); }

CPixImage::CPixImage(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imagetype)
{
    Startup(imagetype);
    Create(width, height, bpp, imagetype);
}

CPixImage::CPixImage(const CPixImage& src, bool copypixels, bool copyselection, bool copyalpha)
{
    // Startup must come first: Copy saves this object's own pGhost and then reaches Destroy, and
    // both would otherwise read an uninitialised information block.
    Startup(src.GetType());
    Copy(src, copypixels, copyselection, copyalpha);
}

CPixImage::CPixImage(const CPixImage& src)
{
    Startup(src.GetType());
    Copy(src, true, true, true);
}

CPixImage::~CPixImage() { Destroy(); }

CPixImage& CPixImage::operator=(const CPixImage& src)
{
    if (this != &src)
        Copy(src, true, true, true);
    return *this;
}

void CPixImage::Startup(uint32_t imagetype)
{
    m_pDib = nullptr;
    m_pSelection = nullptr;
    m_pAlpha = nullptr;
    m_pLayers = nullptr;
    memset(&m_head, 0, sizeof(m_head));
    memset(&m_info, 0, sizeof(m_info));
    m_info.dwType = imagetype;
    m_info.nQuality = 90;
    m_info.nAlphaMax = 255;
    // Zero is a valid palette index, so the cleared block alone would make entry 0 transparent.
    m_info.nBkgndIndex = -1;
    m_info.bEnabled = true;
    SetXDPI(96);
    SetYDPI(96);
}

void CPixImage::SetLastError(const char* text)
{
    if (!text)
        text = "";
    // A codec's error path may hand back the text already set.
    if (text == m_info.szLastError)
        return;
    strncpy(m_info.szLastError, text, sizeof(m_info.szLastError) - 1);
    // strncpy writes no terminator when the text has 255 characters or more, so the last byte is
    // set by hand.
    m_info.szLastError[sizeof(m_info.szLastError) - 1] = 0;
}

bool CPixImage::CheckDecodeSize(uint64_t width, uint64_t height, int64_t codedBytes, const char* shortText)
{
    // A header is a few bytes: without these tests a file of 60 bytes
    // can make a decoder set aside and fill a gigabyte.
    if (width > 0xFFFFFFFFull || height > 0xFFFFFFFFull || width * height > kMaxDecodePixels) {
        SetLastError("PIXIMAGE_MAX_MEMORY exceeded");
        return false;
    }
    // Both sides were limited to 32 bits before they were multiplied, so the product cannot wrap.
    const uint64_t pixels = width * height;
    // A 4096 by 4096 picture has 16777216 pixels, above the free 1048576, and 16777216 / 4096 =
    // 4096: with 4095 coded bytes it is refused, with 4096 it passes.
    if (codedBytes >= 0 && pixels > kFreeDecodePixels &&
        pixels / kMaxPixelsPerCodedByte > static_cast<uint64_t>(codedBytes)) {
        SetLastError(shortText);
        return false;
    }
    return true;
}

bool CPixImage::Destroy()
{
    // A caller that is about to replace the buffers must stop on this false, or it would overwrite
    // pointers that belong to the body.
    if (m_info.pGhost)
        return false;
    if (m_pLayers) {
        for (int32_t n = 0; n < m_info.nNumLayers; n++)
            delete m_pLayers[n];
        delete[] m_pLayers;
        m_pLayers = nullptr;
        m_info.nNumLayers = 0;
    }
    free(m_pSelection);
    m_pSelection = nullptr;
    free(m_pAlpha);
    m_pAlpha = nullptr;
    // m_head and pImage keep their old values after this; whether there is a picture is told by
    // m_pDib, through IsValid.
    CPixelBufferPool::Release(m_pDib);
    m_pDib = nullptr;
    return true;
}

void* CPixImage::Create(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype)
{
    // The old picture goes before the new size is checked, so a refused size leaves the image
    // empty, not unchanged.
    if (!Destroy())
        return nullptr;

    if (dwWidth == 0 || dwHeight == 0) {
        SetLastError("CPixImage::Create : width and height must be greater than zero");
        return nullptr;
    }

    // Rounds the depth up to one that the block can store: 2 becomes 4, 5 becomes 8, 16 becomes
    // 24. A depth of 32 also becomes 24, with any alpha kept in its separate plane.
    if (wBpp <= 1) wBpp = 1;
    else if (wBpp <= 4) wBpp = 4;
    else if (wBpp <= 8) wBpp = 8;
    else wBpp = 24;

    // Everything in 64 bits: a width or height that came from a negative
    // number, or a product past 32 bits, is refused instead of wrapping.
    uint64_t effWidth = EffWidthOf(dwWidth, wBpp);
    uint64_t imageSize = effWidth * dwHeight;
    uint64_t colors = wBpp == 1 ? 2 : wBpp == 4 ? 16 : wBpp == 8 ? 256 : 0;
    uint64_t dibSize = sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD) + imageSize;
    // The byte limit is often the one that decides: 30000 by 30000 at 24 bits gives 84375000 in
    // the middle test and passes it, but its rows of 90000 bytes make 2700000000 bytes, above
    // 2147483647.
    if (dwWidth > 0x7FFFFFFFu || dwHeight > 0x7FFFFFFFu ||
        (static_cast<uint64_t>(dwWidth) * dwHeight * wBpp) / 256 > 256000000ull || dibSize > kMaxDibBytes) {
        SetLastError("PIXIMAGE_MAX_MEMORY exceeded");
        return nullptr;
    }

    m_head.biClrUsed = static_cast<DWORD>(colors);
    m_info.dwEffWidth = static_cast<uint32_t>(effWidth);
    m_info.dwType = imagetype;

    // The resolution fields are not touched here, so a DPI set before Create carries over into the
    // new block when the finished header is copied to its front.
    m_head.biSize = sizeof(BITMAPINFOHEADER);
    m_head.biWidth = static_cast<LONG>(dwWidth);
    m_head.biHeight = static_cast<LONG>(dwHeight);
    m_head.biPlanes = 1;
    m_head.biBitCount = static_cast<WORD>(wBpp);
    m_head.biCompression = BI_RGB;
    m_head.biSizeImage = static_cast<DWORD>(imageSize);
    m_head.biClrImportant = 0;

    // Zeroed, so row padding never carries stale heap bytes into a saved
    // file. Large blocks come from the pool of recently freed pictures.
    m_pDib = CPixelBufferPool::Acquire(static_cast<size_t>(dibSize));
    if (!m_pDib) {
        SetLastError("CPixImage::Create can't allocate memory");
        return nullptr;
    }

    RGBQUAD* pal = GetPalette();
    if (pal)
        memset(pal, 0, GetPaletteSize());
    SelectionDelete();
    AlphaDelete();
    memcpy(m_pDib, &m_head, sizeof(BITMAPINFOHEADER));
    // The cached nearest colour was found in the old palette and says nothing about the new one.
    m_info.last_c_isvalid = false;
    // Row 0 follows the header and the palette; in an 8-bit picture that is 40 + 256 * 4 = 1064
    // bytes into the block.
    m_info.pImage = static_cast<BYTE*>(m_pDib) + sizeof(BITMAPINFOHEADER) + GetPaletteSize();
    return m_pDib;
}

void CPixImage::Copy(const CPixImage& src, bool copypixels, bool copyselection, bool copyalpha)
{
    // Copying an image into itself would destroy the very pixels it reads.
    if (&src == this)
        return;
    CPixImage* ghost = m_info.pGhost;
    CPixImage* parent = m_info.pParent;
    memcpy(&m_info, &src.m_info, sizeof(PixInfo));
    // The source's links describe the source, not this copy: a copy of a
    // ghost is a full image that owns its own buffers.
    m_info.pGhost = ghost;
    m_info.pParent = parent;
    // The copied pointer leads into the source's block. Cleared here, it cannot outlast a failed
    // Create and aim this image at another's pixels.
    m_info.pImage = nullptr;
    m_info.nNumLayers = 0;

    // An empty source still hands over its settings, such as quality and error text, and this
    // image then loses its own picture.
    if (!src.IsValid()) {
        Destroy();
        return;
    }
    if (!Create(src.GetWidth(), src.GetHeight(), src.GetBpp(), src.GetType()))
        return;
    // Create was given the source's size and depth, so both blocks have the same layout and one
    // memcpy carries header, palette and pixels.
    if (copypixels && m_pDib && src.m_pDib)
        memcpy(m_pDib, src.m_pDib, static_cast<size_t>(GetSize()));
    else
        SetPalette(src.GetPalette(), 256);

    // The planes hold one byte a pixel without row padding, so their size comes from the width and
    // not from the stride.
    size_t planeSize = static_cast<size_t>(GetWidth()) * GetHeight();
    if (copyselection && src.m_pSelection) {
        free(m_pSelection);
        m_pSelection = static_cast<BYTE*>(malloc(planeSize));
        // A plane that cannot be allocated stays null, and the copy goes on without it.
        if (m_pSelection)
            memcpy(m_pSelection, src.m_pSelection, planeSize);
    }
    if (copyalpha && src.m_pAlpha) {
        free(m_pAlpha);
        m_pAlpha = static_cast<BYTE*>(malloc(planeSize));
        if (m_pAlpha)
            memcpy(m_pAlpha, src.m_pAlpha, planeSize);
    }
}

bool CPixImage::Transfer(CPixImage& from)
{
    if (&from == this)
        return true;
    // A ghost's buffers belong to its body; taking them over would free
    // them twice.
    if (from.m_info.pGhost)
        return false;
    // This image's own buffers must be freed before its pointers are overwritten below, or nothing
    // would refer to them any more.
    if (!Destroy())
        return false;
    memcpy(&m_head, &from.m_head, sizeof(BITMAPINFOHEADER));
    memcpy(&m_info, &from.m_info, sizeof(PixInfo));
    m_pDib = from.m_pDib;
    m_pSelection = from.m_pSelection;
    m_pAlpha = from.m_pAlpha;
    m_pLayers = from.m_pLayers;

    memset(&from.m_head, 0, sizeof(BITMAPINFOHEADER));
    // This zeroing does not bring back the defaults of Startup: the donor's quality is now 0 and
    // its transparent index 0 instead of -1, so set them before using it again.
    memset(&from.m_info, 0, sizeof(PixInfo));
    // With these pointers left in place, both destructors would free the same buffers.
    from.m_pDib = nullptr;
    from.m_pSelection = nullptr;
    from.m_pAlpha = nullptr;
    from.m_pLayers = nullptr;
    return true;
}

void CPixImage::CopyInfo(const CPixImage& src)
{
    // The information block holds the stride and the row pointer of an existing picture, so it may
    // be replaced only while there is none.
    if (m_pDib || &src == this)
        return;
    CPixImage* ghost = m_info.pGhost;
    CPixImage* parent = m_info.pParent;
    memcpy(&m_info, &src.m_info, sizeof(PixInfo));
    m_info.pGhost = ghost;
    m_info.pParent = parent;
    m_info.pImage = nullptr;
    m_info.nNumLayers = 0;
}

void CPixImage::Ghost(const CPixImage* from)
{
    if (!from || from == this)
        return;
    memcpy(&m_head, &from->m_head, sizeof(BITMAPINFOHEADER));
    memcpy(&m_info, &from->m_info, sizeof(PixInfo));
    // The buffers are shared, not copied: the body must outlive the ghost and keep its buffers for
    // as long as the ghost is used.
    m_pDib = from->m_pDib;
    m_pSelection = from->m_pSelection;
    m_pAlpha = from->m_pAlpha;
    m_pLayers = from->m_pLayers;
    // Set after the block copy, which would otherwise replace it with the body's own link.
    m_info.pGhost = const_cast<CPixImage*>(from);
}

void CPixImage::Clear(BYTE bval)
{
    if (!m_pDib)
        return;
    if (GetBpp() == 1) {
        if (bval)
            bval = 0xFF;
    } else if (GetBpp() == 4) {
        // Two pixels share a byte, so the index is repeated in both halves: 3 becomes 51, which is
        // 0x33.
        bval = static_cast<BYTE>(17 * (bval & 0x0F));
    }
    memset(m_info.pImage, bval, m_head.biSizeImage);
}

BYTE* CPixImage::GetBits(uint32_t row)
{
    if (!m_pDib)
        return nullptr;
    if (row == 0)
        return m_info.pImage;
    if (row < GetHeight())
        return m_info.pImage + static_cast<size_t>(row) * m_info.dwEffWidth;
    return nullptr;
}

int32_t CPixImage::GetSize() const
{
    // The sum fits a signed 32-bit number because Create refuses a block above kMaxDibBytes.
    return static_cast<int32_t>(m_head.biSize + m_head.biSizeImage + GetPaletteSize());
}

bool CPixImage::IsInside(int32_t x, int32_t y) const
{
    return y >= 0 && y < m_head.biHeight && x >= 0 && x < m_head.biWidth;
}

void CPixImage::FreeMemory(void* memblock) { free(memblock); }

// An empty image for a caller's rows: grey palette below 24 bits, an alpha
// plane for 32-bit rows (stored as 24 bits plus alpha).
bool CPixImage::CreateForRows(uint32_t width, uint32_t height, uint32_t bpp)
{
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    if (!Create(width, height, bpp, 0))
        return false;
    if (bpp < 24)
        SetGrayPalette();
    if (bpp == 32)
        AlphaCreate();
    return true;
}

// One row of a caller's pixels into stored row `row`; 32-bit rows split into
// the colour and the alpha plane.
void CPixImage::CopyRowIn(const BYTE* src, uint32_t row, uint32_t bpp, uint32_t bytesPerLine)
{
    BYTE* dst = m_info.pImage + static_cast<size_t>(row) * m_info.dwEffWidth;
    if (bpp != 32) {
        // The shorter stride wins: extra source bytes are dropped, and a short source row leaves
        // the rest of the stored row as it was.
        memcpy(dst, src, m_info.dwEffWidth < bytesPerLine ? m_info.dwEffWidth : bytesPerLine);
        return;
    }
    const uint32_t width = GetWidth();
    BYTE* alpha = m_pAlpha ? m_pAlpha + static_cast<size_t>(row) * width : nullptr;
    // Four source bytes become three colour bytes and one alpha byte: for x = 2, source bytes 8 to
    // 10 go to 6 to 8 of the stored row, and byte 11 goes to alpha[2].
    for (uint32_t x = 0; x < width; x++) {
        dst[3 * x] = src[4 * x];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 2];
        if (alpha)
            alpha[x] = src[4 * x + 3];
    }
}

namespace {
// 32-bit rows are read pixel by pixel, four bytes each: a stride shorter
// than that would read past the caller's rows.
bool StrideHoldsRow(uint32_t width, uint32_t bpp, uint32_t bytesPerLine)
{
    // The product is taken in 64 bits, since a width of 0x40000000 times 4 would wrap to 0 and
    // pass with any stride.
    return bpp != 32 || static_cast<uint64_t>(width) * 4 <= bytesPerLine;
}
}  // namespace

bool CPixImage::CreateFromArray(BYTE* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                                uint32_t dwBytesperline, bool bFlipImage)
{
    if (!pArray)
        return false;
    // Tested before CreateForRows, so a refused stride leaves the present picture in place.
    if (!StrideHoldsRow(dwWidth, dwBitsperpixel, dwBytesperline)) {
        SetLastError("row stride shorter than a row");
        return false;
    }
    if (!CreateForRows(dwWidth, dwHeight, dwBitsperpixel))
        return false;
    for (uint32_t y = 0; y < dwHeight; y++) {
        // Row pointers computed in 64 bits so a large stride cannot wrap.
        const BYTE* src = pArray + static_cast<uint64_t>(y) * dwBytesperline;
        // With bFlipImage the first source row becomes the top of the picture: of three rows,
        // source row 0 goes to stored row 2.
        CopyRowIn(src, bFlipImage ? dwHeight - 1 - y : y, dwBitsperpixel, dwBytesperline);
    }
    return true;
}

bool CPixImage::CreateFromMatrix(BYTE** ppMatrix, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                                 uint32_t dwBytesperline, bool bFlipImage)
{
    if (!ppMatrix)
        return false;
    if (!StrideHoldsRow(dwWidth, dwBitsperpixel, dwBytesperline)) {
        SetLastError("row stride shorter than a row");
        return false;
    }
    if (!CreateForRows(dwWidth, dwHeight, dwBitsperpixel))
        return false;
    for (uint32_t y = 0; y < dwHeight; y++) {
        const BYTE* src = ppMatrix[y];
        // A null row pointer is not an error; that stored row stays as Create left it.
        if (!src)
            continue;
        CopyRowIn(src, bFlipImage ? dwHeight - 1 - y : y, dwBitsperpixel, dwBytesperline);
    }
    return true;
}

bool CPixImage::SetType(uint32_t type)
{
    if (type >= PIXIMAGE_MAX_FORMATS)
        return false;
    m_info.dwType = type;
    return true;
}

void CPixImage::SetXDPI(int32_t dpi)
{
    if (dpi <= 0)
        dpi = 96;
    // Beyond this the pixels-per-metre field would overflow.
    if (dpi > 5000000)
        dpi = 5000000;
    m_info.xDPI = dpi;
    // Converts dots per inch to pixels per metre, rounded to nearest: 96 * 10000 / 254 = 3779.53,
    // stored as 3780.
    m_head.biXPelsPerMeter = static_cast<LONG>(floor(dpi * 10000.0 / 254.0 + 0.5));
    // The block carries its own copy of the header, and code that reads the DIB directly sees only
    // that one.
    if (m_pDib)
        static_cast<BITMAPINFOHEADER*>(m_pDib)->biXPelsPerMeter = m_head.biXPelsPerMeter;
}

void CPixImage::SetYDPI(int32_t dpi)
{
    if (dpi <= 0)
        dpi = 96;
    // Beyond this the pixels-per-metre field would overflow.
    if (dpi > 5000000)
        dpi = 5000000;
    m_info.yDPI = dpi;
    m_head.biYPelsPerMeter = static_cast<LONG>(floor(dpi * 10000.0 / 254.0 + 0.5));
    if (m_pDib)
        static_cast<BITMAPINFOHEADER*>(m_pDib)->biYPelsPerMeter = m_head.biYPelsPerMeter;
}

RGBQUAD CPixImage::GetTransColor() const
{
    // Below 24 bits a palette index wins; with an index of -1 the stored colour is the answer here
    // too.
    if (m_head.biBitCount < 24 && m_info.nBkgndIndex >= 0)
        return GetPaletteColor(static_cast<BYTE>(m_info.nBkgndIndex));
    return m_info.nBkgndColor;
}

void CPixImage::SetTransColor(RGBQUAD rgb)
{
    rgb.rgbReserved = 0;
    m_info.nBkgndColor = rgb;
}

void CPixImage::GetOffset(int32_t* x, int32_t* y) const
{
    if (x)
        *x = m_info.xOffset;
    if (y)
        *y = m_info.yOffset;
}

void CPixImage::SetFlags(uint32_t flags, bool bLockReservedFlags)
{
    // With the lock on, the upper 16 bits are stored as zero: 0x00120003 becomes 0x0003.
    if (bLockReservedFlags)
        m_info.dwFlags = flags & 0x0000FFFF;
    else
        m_info.dwFlags = flags;
}

uint32_t CPixImage::GetCodecOption(uint32_t imagetype) const
{
    if (imagetype >= PIXIMAGE_MAX_FORMATS)
        return 0;
    if (imagetype == 0)
        imagetype = GetType();
    // Checked again because the image's own type now stands in for 0, and the constructors and
    // Create store a type without a range test.
    if (imagetype >= PIXIMAGE_MAX_FORMATS)
        return 0;
    return m_info.dwCodecOpt[imagetype];
}

bool CPixImage::SetCodecOption(uint32_t opt, uint32_t imagetype)
{
    if (imagetype >= PIXIMAGE_MAX_FORMATS)
        return false;
    if (imagetype == 0)
        imagetype = GetType();
    if (imagetype >= PIXIMAGE_MAX_FORMATS)
        return false;
    m_info.dwCodecOpt[imagetype] = opt;
    return true;
}

const char* CPixImage::GetVersion() { return "CPixImage 5.99c"; }

float CPixImage::GetVersionNumber() { return 5.99003f; }

// True means that encoding must stop, with the reason in the last-error text; false lets the codec
// go on.
bool CPixImage::EncodeSafeCheck(CPixFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return true;
    }
    if (!m_pDib) {
        SetLastError("null image!!!");
        return true;
    }
    return false;
}
