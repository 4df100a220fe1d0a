/*
 * Reads and writes GIF through a CPixFile; the FILE* overloads wrap theirs in a CPixIOFile first.
 * Decoding loads the rest of the stream into a GifSource, counts the frames, then decodes frame
 * after frame into this object and lays it over a screen-sized canvas, which becomes this object
 * again until the wanted frame is reached. Encoding writes header, extensions and body. EncodeBody
 * sets the pixel cursor that GifNextPixel consumes and picks one of three coders. The LZW and
 * plain coders share the StartCodes state and output; the run-length coder keeps its own in m_rle.
 */
#include "image/codecs/PixImageGIF.h"

#include "image/PixFile.h"
#include "image/PixIOFile.h"
#include "image/codecs/CodecBytes.h"

#include <cstring>
#include <vector>

namespace {

// A logical screen beyond this many pixels is refused: a 13-byte header
// could otherwise ask for gigabytes of canvas.
const uint64_t kMaxCanvasPixels = 1ull << 27;
// Every frame up to the wanted one is decoded and laid over a copy of the
// canvas; a short file with thousands of large frames would keep the
// decoder busy for minutes, so the pixels touched are counted.
const uint64_t kMaxPixelWork = 1ull << 30;
// The LZW string table holds at most 4096 entries, fewer than the 5003 slots, so a probe for a
// free slot always ends. 5003 is prime, so a fixed probe step reaches every slot.
const int32_t kHashSize = 5003;
// GIF codes are at most 12 bits wide, which gives 1 << 12 = 4096 codes, the clear and end codes
// included.
const int32_t kMaxCodes = 4096;

// Thrown inside Decode and the multipage Encode and caught at their end, where the text goes to
// SetLastError. It holds just the pointer, so the text must outlive the throw.
struct GifTextError {
    const char* text;
};

}  // namespace

// The file after the screen descriptor, read into memory once.
struct CPixImageGIF::GifSource {
    // Not owned: it points into the vector that Decode keeps for the length of the call.
    const uint8_t* p;
    size_t size;
    // Never passes size, so size - pos cannot wrap around in Read and Skip.
    size_t pos;
    // The next byte as 0 to 255, or -1 at the end of the data. Callers test the sign to tell the
    // end from a real byte.
    int32_t Get() { return pos < size ? p[pos++] : -1; }
    bool Read(void* dst, size_t n)
    {
        // A short read copies nothing and leaves pos where it was, unlike Skip, which moves to the
        // end.
        if (size - pos < n)
            return false;
        memcpy(dst, p + pos, n);
        pos += n;
        return true;
    }
    bool Skip(size_t n)
    {
        if (size - pos < n) {
            // Moving to the end makes the following Get return -1, so loops that walk the blocks
            // stop there.
            pos = size;
            return false;
        }
        pos += n;
        return true;
    }
    // Skips data sub-blocks up to and including the zero-length one.
    void SkipSubBlocks()
    {
        for (;;) {
            int32_t n = Get();
            // Zero is the regular terminator and -1 the end of the data; both end the walk, so a
            // cut file cannot loop here.
            if (n <= 0)
                return;
            if (!Skip(static_cast<size_t>(n)))
                return;
        }
    }
};

CPixImageGIF::CPixImageGIF() : CPixImage(PIXIMAGE_FORMAT_GIF)
{
    memset(m_comment, 0, sizeof(m_comment));
    memset(&gifgce, 0, sizeof(gifgce));
}

// Copies the GIF settings on top of the base image. The coders' tables, bit buffers and pixel
// cursor are left out, because each decode or encode sets them up again before using them.
CPixImageGIF::CPixImageGIF(const CPixImageGIF& src) : CPixImage(src)
{
    memcpy(m_comment, src.m_comment, sizeof(m_comment));
    m_loops = src.m_loops;
    m_dispmeth = src.m_dispmeth;
    gifgce = src.gifgce;
}

CPixImageGIF& CPixImageGIF::operator=(const CPixImageGIF& src)
{
    if (this != &src) {
        CPixImage::operator=(src);
        memcpy(m_comment, src.m_comment, sizeof(m_comment));
        m_loops = src.m_loops;
        m_dispmeth = src.m_dispmeth;
        gifgce = src.gifgce;
    }
    return *this;
}

// Keeps at most 255 bytes, the longest text one GIF data sub-block can carry, and terminates it. A
// null pointer leaves the old comment in place.
void CPixImageGIF::SetComment(const char* sz_comment_in)
{
    if (!sz_comment_in)
        return;
    size_t n = strnlen(sz_comment_in, 255);
    memcpy(m_comment, sz_comment_in, n);
    m_comment[n] = 0;
}

// The caller's buffer must have room for 256 bytes: up to 255 of text and the terminator. Nothing
// is written when the pointer is null.
void CPixImageGIF::GetComment(char* sz_comment_out) const
{
    if (!sz_comment_out)
        return;
    size_t n = strnlen(m_comment, 255);
    memcpy(sz_comment_out, m_comment, n);
    sz_comment_out[n] = 0;
}

bool CPixImageGIF::Decode(FILE* fp)
{
    CPixIOFile file(fp);
    return Decode(&file);
}

bool CPixImageGIF::Encode(FILE* fp)
{
    CPixIOFile file(fp);
    return Encode(&file);
}

bool CPixImageGIF::Encode(FILE* fp, CPixImage** pImages, int pagecount, bool bLocalColorMap)
{
    CPixIOFile file(fp);
    return Encode(&file, pImages, pagecount, bLocalColorMap);
}

// ------------------------------------------------------------------ decoding

bool CPixImageGIF::DecodeExtension(GifSource& src)
{
    int32_t label = src.Get();
    if (label < 0)
        return false;
    bool goOn = true;
    if (label == 0xF9) {
        int32_t size = src.Get();
        uint8_t raw[4];
        // The control block has a fixed length of four bytes: flags, a 16-bit delay with the low
        // byte first, and the transparent index.
        goOn = size == 4 && src.Read(raw, 4);
        if (goOn) {
            gifgce.flags = raw[0];
            gifgce.delaytime = GetLE16(raw + 1);
            gifgce.transpcolindex = raw[3];
            if (gifgce.flags & 1)
                SetTransIndex(gifgce.transpcolindex);
            SetFrameDelay(gifgce.delaytime);
            // Bits 2 to 4 hold the disposal method and bit 0 says whether the transparent index
            // counts. Flags of 0x09, for example, give (9 >> 2) & 7 = 2 with transparency on.
            m_dispmeth = (gifgce.flags >> 2) & 7;
        }
    } else if (label == 0xFE) {
        int32_t n = src.Get();
        if (n < 0)
            return false;
        // The length comes from one byte, so it is at most 255 and leaves room for the terminator
        // in m_comment. Just the first sub-block of a longer comment is kept.
        char text[256];
        goOn = src.Read(text, static_cast<size_t>(n));
        if (goOn) {
            memcpy(m_comment, text, static_cast<size_t>(n));
            m_comment[n] = 0;
        }
    } else if (label == 0xFF) {
        int32_t n = src.Get();
        // An application block begins with an 11-byte identifier. It is skipped without being
        // compared, so the sub-block behind any such identifier is read as a loop count.
        if (n != 11 || !src.Skip(11))
            return false;
        n = src.Get();
        uint8_t data[256];
        if (n < 0 || !src.Read(data, static_cast<size_t>(n)))
            return false;
        // The first byte is the sub-block's own id and the next two are the count, low byte first:
        // 01 05 00 gives 5 loops.
        if (n > 2)
            m_loops = data[1] | (data[2] << 8);
    }
    if (goOn)
        src.SkipSubBlocks();
    return goOn;
}

// Steps over what follows a 9-byte image descriptor: the local colour table of three bytes per
// entry, the code size byte and the data sub-blocks. The descriptor itself must have been read
// already.
bool CPixImageGIF::SkipFrameData(GifSource& src, bool localTable, int32_t tableCount)
{
    if (localTable && !src.Skip(static_cast<size_t>(tableCount) * 3))
        return false;
    if (src.Get() < 0)
        return false;
    src.SkipSubBlocks();
    return true;
}

// Frames are counted by walking the blocks with the decoder's own rules,
// skipping image data by its sub-block lengths.
int32_t CPixImageGIF::CountFrames(GifSource src, int32_t width, int32_t height)
{
    int32_t frames = 0;
    bool prevZero = true;
    for (;;) {
        int32_t ch = src.Get();
        if (ch < 0)
            break;
        // After a stray non-zero byte everything is ignored until a zero byte comes by. In 05 2C
        // 00 2C the first 2C is passed over and the second one starts a frame.
        if (!prevZero && ch != 0)
            continue;
        if (ch == '!') {
            int32_t label = src.Get();
            if (label < 0)
                break;
            if (label == 0xF9) {
                // A malformed control block ends the decode: stop counting.
                int32_t size = src.Get();
                if (size != 4 || !src.Skip(4))
                    break;
            }
            src.SkipSubBlocks();
        } else if (ch == ',') {
            uint8_t d[9];
            if (!src.Read(d, 9))
                break;
            int32_t left = GetLE16(d), top = GetLE16(d + 2), w = GetLE16(d + 4), h = GetLE16(d + 6);
            bool local = (d[8] & 0x80) != 0;
            // The low three bits store the table size as a power of two less one: 0 means 2
            // entries, 7 means 256.
            int32_t count = 1 << ((d[8] & 7) + 1);
            // The same test as in Decode: frames of no size or reaching past the screen get no
            // number, so the frame index asked for means the same in both places.
            if (w > 0 && h > 0 && left + w <= width && top + h <= height)
                frames++;
            if (!SkipFrameData(src, local, count))
                break;
        } else if (ch == ';') {
            break;
        } else {
            prevZero = ch == 0;
        }
    }
    return frames;
}

// Packs one row of one-byte pixels into the image's own depth. The row is counted from the top,
// while the image stores its lowest row first, so row 0 of a 10-row picture goes to stored row 9.
// Rows outside the picture are dropped.
void CPixImageGIF::OutLine(const BYTE* line, int32_t row)
{
    int32_t h = static_cast<int32_t>(GetHeight());
    if (row < 0 || row >= h)
        return;
    BYTE* dst = GetBits(static_cast<uint32_t>(h - 1 - row));
    uint32_t w = GetWidth();
    switch (GetBpp()) {
    case 8:
        memcpy(dst, line, w);
        break;
    case 4:
        // Two pixels share a byte, the left one in the high half. With an odd width the low half
        // of the last byte is 0.
        for (uint32_t x = 0; x < w; x += 2) {
            BYTE hi = line[x] & 0x0F;
            BYTE lo = x + 1 < w ? (line[x + 1] & 0x0F) : 0;
            dst[x >> 1] = static_cast<BYTE>((hi << 4) | lo);
        }
        break;
    default:
        // The bits are set by OR, so the row has to be zeroed first. The leftmost pixel is the top
        // bit of its byte.
        memset(dst, 0, (w + 7) / 8);
        for (uint32_t x = 0; x < w; x++)
            if (line[x] & 1)
                dst[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
        break;
    }
}

// Decodes one frame's LZW data into this image's rows. Returns the number of
// bad codes; the source is left after the data's terminating block.
int32_t CPixImageGIF::DecodeFrameData(GifSource& src, bool interlaced)
{
    int32_t codeSize = src.Get();
    // Sizes outside 2 to 9 are not decoded, but the data is still skipped so that the following
    // block can be read.
    if (codeSize < 2 || codeSize > 9) {
        src.SkipSubBlocks();
        return 0;
    }
    const int32_t width = static_cast<int32_t>(GetWidth());
    const int32_t height = static_cast<int32_t>(GetHeight());
    // The codes below clear stand for single pixels. A code size of 2 gives clear 4, end 5 and
    // first free 6, and reading starts with codes 3 bits wide.
    const int32_t clear = 1 << codeSize;
    const int32_t endCode = clear + 1;
    const int32_t firstFree = clear + 2;
    int32_t curSize = codeSize + 1;
    int32_t slot = firstFree;
    // The first slot number that no longer fits the current code width; reaching it widens the
    // codes.
    int32_t topSlot = 1 << curSize;
    int32_t badCodes = 0;

    // Bit reader over the data sub-blocks.
    int32_t blockLeft = 0;
    uint32_t bitBuf = 0;
    int32_t bitCount = 0;
    // Set once the zero-length block or the end of the data has been consumed. Skipping further
    // sub-blocks after that would eat into the next GIF block.
    bool terminated = false;
    auto nextCode = [&]() -> int32_t {
        // Codes are packed lowest bit first and may straddle both bytes and sub-blocks. At most 11
        // bits are waiting when a byte is added, so the 32-bit buffer cannot overflow.
        while (bitCount < curSize) {
            if (blockLeft == 0) {
                int32_t n = src.Get();
                if (n <= 0) {
                    terminated = true;
                    return endCode;
                }
                blockLeft = n;
            }
            int32_t b = src.Get();
            if (b < 0) {
                terminated = true;
                return endCode;
            }
            blockLeft--;
            bitBuf |= static_cast<uint32_t>(b) << bitCount;
            bitCount += 8;
        }
        int32_t code = static_cast<int32_t>(bitBuf & ((1u << curSize) - 1));
        bitBuf >>= curSize;
        bitCount -= curSize;
        return code;
    };

    std::vector<BYTE> line(static_cast<size_t>(width) + 1);
    int32_t col = 0;
    int32_t rowsDone = 0;
    m_interlacePass = 0;
    m_interlaceRow = 0;
    m_interlaceStep = interlaced ? 8 : 1;
    // Interlaced rows come in four passes: every 8th from 0, every 8th from
    // 4, every 4th from 2, every 2nd from 1. Pictures lower than a pass's
    // first row skip that pass.
    static const int32_t passStart[4] = {0, 4, 2, 1};
    static const int32_t passStep[4] = {8, 8, 4, 2};
    auto emitLine = [&]() {
        // A string may run on past the last row; the surplus is dropped here.
        if (rowsDone >= height)
            return;
        OutLine(line.data(), m_interlaceRow);
        rowsDone++;
        m_interlaceRow += m_interlaceStep;
        if (interlaced) {
            // It is a loop because several passes can be empty. With 3 rows, row 0 is followed by
            // 8, then pass start 4, both too large, then by 2; after that 6 is too large and the
            // last pass starts at 1, so the order is 0, 2, 1.
            while (m_interlaceRow >= height && m_interlacePass < 3) {
                m_interlacePass++;
                m_interlaceRow = passStart[m_interlacePass];
                m_interlaceStep = passStep[m_interlacePass];
            }
        }
    };
    auto emit = [&](BYTE px) {
        line[col++] = px;
        if (col == width) {
            emitLine();
            col = 0;
        }
    };

    int32_t oldCode = -1;
    int32_t firstChar = 0;
    for (;;) {
        // Stops as soon as the picture is full, even if no end code has come; the data left over
        // is skipped after the loop.
        if (rowsDone >= height)
            break;
        int32_t c = nextCode();
        if (c == endCode)
            break;
        if (c == clear) {
            curSize = codeSize + 1;
            slot = firstFree;
            topSlot = 1 << curSize;
            // Marks that no previous string exists. The next code then has to be a plain pixel and
            // adds no table entry.
            oldCode = -1;
            continue;
        }
        if (oldCode < 0) {
            // Right after a clear the table holds no strings, so a code from the first free slot
            // upwards has no meaning and is taken as pixel 0.
            if (c >= slot)
                c = 0;
            oldCode = firstChar = c;
            emit(static_cast<BYTE>(c));
            continue;
        }
        int32_t code = c;
        int32_t sp = 0;
        // A code equal to slot names the entry about to be defined: the previous string followed
        // by its own first pixel. That pixel is pushed first because the stack is emptied
        // backwards. Higher codes are counted as bad and handled the same way.
        if (code >= slot) {
            if (code > slot)
                badCodes++;
            m_stack[sp++] = static_cast<BYTE>(firstChar);
            code = oldCode;
        }
        // Each entry links to the string before its last pixel, so the pixels arrive last to
        // first. The limit on sp ends the walk if bad codes have linked entries in a circle, and
        // keeps one place for the final pixel: 4095 + 1 = 4096.
        while (code >= firstFree && sp < kMaxCodes - 1) {
            m_stack[sp++] = m_suffix[code];
            code = m_prefix[code];
        }
        if (code >= firstFree)
            code = 0;
        m_stack[sp++] = static_cast<BYTE>(code);
        firstChar = code;
        // The new entry is the previous string plus the first pixel of the current one. Once 4096
        // slots are taken nothing is added until a clear code comes.
        if (slot < topSlot) {
            m_suffix[slot] = static_cast<BYTE>(firstChar);
            m_prefix[slot] = static_cast<uint16_t>(oldCode);
            slot++;
        }
        // With a code size of 2, filling slots 6 and 7 brings slot to 8, so the next code is read
        // with 4 bits and topSlot becomes 16. The width stays at 12 from there on.
        if (slot >= topSlot && curSize < 12) {
            topSlot <<= 1;
            curSize++;
        }
        oldCode = c;
        while (sp > 0)
            emit(m_stack[--sp]);
    }
    if (col > 0 && rowsDone < height) {
        // Data that ends in the middle of a row still gives that row, with index 0 in the missing
        // pixels.
        memset(line.data() + col, 0, static_cast<size_t>(width - col));
        emitLine();
    }
    if (!terminated) {
        // First the unread part of the current sub-block, then the whole ones behind it. In the
        // other order a pixel byte would be taken for a length.
        src.Skip(static_cast<size_t>(blockLeft));
        src.SkipSubBlocks();
    }
    return badCodes;
}

// Lays this frame over the canvas at left, top, given from the upper left corner, and leaves the
// canvas as it is under transparent pixels.
void CPixImageGIF::GifMix(CPixImage& canvas, int32_t left, int32_t top)
{
    const int32_t W = static_cast<int32_t>(canvas.GetWidth()), H = static_cast<int32_t>(canvas.GetHeight());
    const int32_t w = static_cast<int32_t>(GetWidth()), h = static_cast<int32_t>(GetHeight());
    // Without transparency this is -1, which equals no BYTE, so the frame covers its whole area.
    const int32_t trans = GetTransIndex();
    // Rows are stored bottom first. On a canvas of 100 rows, a frame of 20 rows at top 10 starts
    // at stored row 100 - 10 - 20 = 70 and ends before row 90.
    int32_t y0 = H - top - h;
    int32_t ymin = y0 > 0 ? y0 : 0, ymax = H - top;
    int32_t xmax = left + w < W ? left + w : W;
    bool fast = canvas.GetBpp() == 8 && GetBpp() == 8;
    for (int32_t y = ymin; y < ymax; y++) {
        int32_t fy = y - y0;
        if (fast) {
            const BYTE* s = GetBits(static_cast<uint32_t>(fy));
            BYTE* d = canvas.GetBits(static_cast<uint32_t>(y));
            for (int32_t x = left; x < xmax; x++) {
                BYTE i = s[x - left];
                if (i != trans)
                    d[x] = i;
            }
            continue;
        }
        for (int32_t x = left; x < xmax; x++) {
            BYTE i = GetPixelIndex(x - left, fy);
            if (i == trans)
                continue;
            // A 24-bit canvas has no use for an index, so the frame's palette colour is written.
            // On the other canvases the index is copied, which Decode allows after checking that
            // both palettes agree.
            if (canvas.GetBpp() == 24)
                canvas.SetPixelColor(x, y, GetPaletteColor(i));
            else
                canvas.SetPixelIndex(x, y, i);
        }
    }
}

bool CPixImageGIF::Decode(CPixFile* fp)
{
    if (!fp)
        return false;
    try {
        uint8_t dsc[13];
        if (fp->Read(dsc, 1, sizeof(dsc)) != sizeof(dsc) || memcmp(dsc, "GIF8", 4) != 0)
            throw GifTextError{"Not a GIF"};
        const int32_t scrW = GetLE16(dsc + 6), scrH = GetLE16(dsc + 8);
        const uint8_t scrFlags = dsc[10];
        // An escape value of -1 asks for the dimensions alone: the screen size is stored and no
        // frame is read.
        if (GetEscape() == -1) {
            m_head.biWidth = scrW;
            m_head.biHeight = scrH;
            return true;
        }
        if (static_cast<uint64_t>(scrW) * static_cast<uint64_t>(scrH) > kMaxCanvasPixels)
            throw GifTextError{"GIF logical screen too large"};
        // Every frame lies inside the screen, and the screen is made whole:
        // the file must hold enough data for a screen of that size.
        if (!CheckDecodeSize(static_cast<uint32_t>(scrW), static_cast<uint32_t>(scrH), StreamBytesLeft(fp),
                             "corrupted GIF"))
            throw GifTextError{GetLastError()};

        std::vector<uint8_t> data(static_cast<size_t>(BytesLeft(fp)));
        size_t got = fp->Read(data.data(), 1, data.size());
        GifSource src{data.data(), got, 0};

        // Three bytes in file order, so a colour table can be read straight into the array.
        struct Rgb {
            uint8_t r, g, b;
        };
        Rgb table[256];
        memset(table, 0, sizeof(table));
        int32_t tableCount = 1 << ((scrFlags & 7) + 1);
        bool haveTable = (scrFlags & 0x80) != 0;
        // Counts hints that the frames are tiles of one true-colour picture: no global colour
        // table, and a first frame differing from the screen in both width and height. Two hints
        // switch to a single 24-bit canvas that collects the frames. EncodeRGB writes files of
        // this kind when the picture is larger than one cell both ways.
        int32_t trueColourSigns = 0;
        if (haveTable) {
            if (!src.Read(table, static_cast<size_t>(tableCount) * 3))
                throw GifTextError{"corrupted GIF"};
        } else {
            trueColourSigns++;
        }

        // Must come before decoding moves src: the frame count is needed to check the wanted index
        // and to recognise a single-frame file.
        int32_t numFrames = CountFrames(src, scrW, scrH);
        m_info.nNumFrames = numFrames;
        int32_t wanted = GetFrame();
        if (wanted < 0 || wanted >= numFrames)
            throw GifTextError{"GIF frame not found"};
        // A lone frame cannot be one of several tiles. The size hint may still be added later, but
        // one hint is below the limit of two.
        if (numFrames == 1)
            trueColourSigns = 0;

        CPixImageGIF trueColour;
        int32_t frameNo = 0;
        uint64_t work = 0;
        // A frame's disposal method takes effect when the next frame is drawn, so it is carried
        // over one turn of the loop.
        int32_t prevDisposal = 0;
        int32_t firstTrans = -1;
        RGBQUAD firstPalette[256];
        memset(firstPalette, 0, sizeof(firstPalette));
        bool prevZero = true;
        bool done = false;
        while (!done) {
            if (GetEscape() > 0)
                throw GifTextError{"Cancelled"};
            int32_t ch = src.Get();
            if (ch < 0)
                break;
            if (!prevZero && ch != 0)
                continue;
            if (ch == '!') {
                if (!DecodeExtension(src))
                    break;
                continue;
            }
            if (ch == ';')
                break;
            if (ch != ',') {
                prevZero = ch == 0;
                continue;
            }
            uint8_t d[9];
            if (!src.Read(d, 9))
                break;
            const int32_t left = GetLE16(d), top = GetLE16(d + 2), w = GetLE16(d + 4), h = GetLE16(d + 6);
            const bool local = (d[8] & 0x80) != 0;
            const bool interlaced = (d[8] & 0x40) != 0;
            const int32_t localCount = 1 << ((d[8] & 7) + 1);
            // Frames outside the screen, or of no size, are not shown.
            if (w == 0 || h == 0 || left + w > scrW || top + h > scrH) {
                if (!SkipFrameData(src, local, localCount))
                    break;
                continue;
            }
            // Counts the frame's own pixels and one whole screen, since even a tiny frame costs a
            // copy of the canvas. A 1 by 1 frame on a 1000 by 1000 screen adds 1000001.
            work += static_cast<uint64_t>(w) * h + static_cast<uint64_t>(scrW) * scrH;
            if (work > kMaxPixelWork)
                throw GifTextError{"GIF animation too large"};
            if (frameNo == 0 && w != scrW && h != scrH)
                trueColourSigns++;
            if (local) {
                tableCount = localCount;
                if (!src.Read(table, static_cast<size_t>(tableCount) * 3))
                    break;
                haveTable = true;
            }
            // The depth is rounded up to one the image can store: 8 colours take 4 bits, 32
            // colours take 8.
            uint32_t bpp = tableCount <= 2 ? 1 : tableCount <= 16 ? 4 : 8;

            // A new canvas for this frame. It has to take over the picture composed so far before
            // Create further down turns this object into the bare frame.
            CPixImageGIF canvas;
            bool standard = trueColourSigns < 2;
            if (standard) {
                canvas.CopyInfo(*this);
                if (frameNo == 0) {
                    if (!canvas.Create(static_cast<uint32_t>(scrW), static_cast<uint32_t>(scrH), bpp,
                                       PIXIMAGE_FORMAT_GIF))
                        throw GifTextError{"GIF Create failed"};
                    // Gives the area that the first frame does not cover the index from the
                    // control block, which the constructor sets to 0 in case no such block comes.
                    canvas.Clear(gifgce.transpcolindex);
                    firstTrans = GetTransIndex();
                } else {
                    // This object still holds the previous composed picture, put there by Transfer
                    // at the end of the last turn.
                    canvas.Copy(*this);
                    if (prevDisposal == 2) {
                        if (canvas.GetBpp() == 24) {
                            RGBQUAD c = firstPalette[static_cast<BYTE>(firstTrans)];
                            for (int32_t y = 0; y < scrH; y++)
                                for (int32_t x = 0; x < scrW; x++)
                                    canvas.SetPixelColor(x, y, c);
                        } else {
                            canvas.Clear(static_cast<BYTE>(firstTrans));
                        }
                    }
                    // The canvas takes the deepest frame's depth, so the
                    // indices of a richer later frame are not cut down.
                    if (canvas.GetBpp() < bpp && !canvas.IncreaseBpp(bpp))
                        throw GifTextError{"GIF Create failed"};
                }
            }

            // From here until Transfer this object is just the frame, at the frame's own size,
            // because DecodeFrameData and GifMix work on the object's rows.
            if (!Create(static_cast<uint32_t>(w), static_cast<uint32_t>(h), bpp, PIXIMAGE_FORMAT_GIF))
                throw GifTextError{"GIF Create failed"};
            if (haveTable) {
                RGBQUAD pal[256];
                for (int32_t i = 0; i < 256; i++) {
                    if (i < tableCount)
                        pal[i] = RGBQUAD{table[i].b, table[i].g, table[i].r, 0};
                    else
                        pal[i] = RGBQUAD{255, 255, 255, 0};
                }
                // With a transparent index set, the white filler entries are handed over as well,
                // so the palette passed on covers an index beyond the table, such as 200 with a
                // table of 16.
                SetPalette(pal, GetTransIndex() != -1 ? 256 : static_cast<uint32_t>(tableCount));
            }
            DecodeFrameData(src, interlaced);
            if (GetEscape() > 0)
                throw GifTextError{"Cancelled"};

            if (standard) {
                if (frameNo == 0) {
                    // Kept because the canvas may later turn to 24 bits and lose its palette,
                    // while the colour for the cleared area and for transparency is still looked
                    // up by index.
                    for (uint32_t i = 0; i < 256; i++)
                        firstPalette[i] = GetPaletteColor(static_cast<BYTE>(i));
                } else if (canvas.GetBpp() != 24) {
                    // Indices can only be laid over the canvas while both
                    // stand for the same colours; a frame with colours of its
                    // own is composed in true colour.
                    bool samePalette = true;
                    for (uint32_t i = 0; i < GetNumColors() && samePalette; i++) {
                        RGBQUAD a = GetPaletteColor(static_cast<BYTE>(i));
                        RGBQUAD b = canvas.GetPaletteColor(static_cast<BYTE>(i));
                        samePalette = a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
                    }
                    if (!samePalette && !canvas.IncreaseBpp(24))
                        throw GifTextError{"GIF Create failed"};
                }
                GifMix(canvas, left, top);
                if (canvas.GetBpp() == 24) {
                    if (firstTrans >= 0) {
                        canvas.SetTransColor(firstPalette[static_cast<BYTE>(firstTrans)]);
                        canvas.SetTransIndex(0);
                    } else {
                        canvas.SetTransIndex(-1);
                    }
                } else {
                    canvas.SetTransIndex(firstTrans);
                    canvas.SetPalette(GetPalette(), GetNumColors());
                }
                canvas.m_info.nNumFrames = m_info.nNumFrames;
                canvas.m_info.dwFrameDelay = m_info.dwFrameDelay;
                // The composed picture becomes this image. It is the result if this was the wanted
                // frame, and otherwise the base for the next one.
                Transfer(canvas);
            } else {
                // The tiles make up one picture, so decoding goes on to the last frame whichever
                // one was asked for.
                wanted = numFrames - 1;
                if (!trueColour.IsValid()) {
                    trueColour.CopyInfo(*this);
                    if (!trueColour.Create(static_cast<uint32_t>(scrW), static_cast<uint32_t>(scrH), 24,
                                           PIXIMAGE_FORMAT_GIF))
                        throw GifTextError{"GIF Create failed"};
                }
                for (int32_t fy = 0; fy < h; fy++) {
                    // Frame rows top first; stored rows bottom first.
                    int32_t dy = scrH - 1 - (top + (h - 1 - fy));
                    for (int32_t fx = 0; fx < w; fx++)
                        trueColour.SetPixelColor(left + fx, dy, GetPixelColor(fx, fy, false));
                }
            }
            prevDisposal = m_dispmeth;
            if (frameNo == wanted)
                done = true;
            else
                frameNo++;
        }

        if (trueColour.IsValid()) {
            trueColour.m_info.nNumFrames = m_info.nNumFrames;
            trueColour.m_info.dwFrameDelay = m_info.dwFrameDelay;
            if (gifgce.flags & 1) {
                trueColour.SetTransColor(GetPaletteColor(static_cast<BYTE>(GetTransIndex())));
                trueColour.SetTransIndex(0);
            } else {
                trueColour.SetTransIndex(-1);
            }
            Transfer(trueColour);
        }
        // Data that breaks off after a finished frame still counts as success with that frame.
        // This catches the case where no picture was made.
        if (!IsValid())
            throw GifTextError{"GIF frame not found"};
        return true;
    } catch (const GifTextError& e) {
        SetLastError(e.text);
        Destroy();
        return false;
    }
}

// ------------------------------------------------------------------ encoding

void CPixImageGIF::Putword(int w, CPixFile* fp)
{
    fp->PutC(static_cast<unsigned char>(w & 0xFF));
    fp->PutC(static_cast<unsigned char>((w >> 8) & 0xFF));
}

// Writes the signature, the screen size taken from this image, and the global colour table when
// the image has a palette. It has to be the first thing written.
void CPixImageGIF::EncodeHeader(CPixFile* fp)
{
    fp->Write("GIF89a", 1, 6);
    Putword(static_cast<int>(GetWidth()), fp);
    Putword(static_cast<int>(GetHeight()), fp);
    BYTE flags;
    if (GetNumColors()) {
        int bpp = GetBpp();
        // The top bit announces a table and the low three bits give its size as 2 to the power of
        // bpp: 4 bits per pixel store 3, meaning 16 entries. GetNumColors has to match that count,
        // or a reader loses its place in the file.
        flags = static_cast<BYTE>(0x80 | ((bpp - 1) << 5) | (bpp - 1));
    } else {
        // The top bit is clear: no global table follows, and the cells written by EncodeRGB bring
        // their own.
        flags = 0x11;
    }
    fp->PutC(flags);
    fp->PutC(0);
    fp->PutC(0);
    for (uint32_t i = 0; i < GetNumColors(); i++) {
        RGBQUAD c = GetPaletteColor(static_cast<BYTE>(i));
        fp->PutC(c.rgbRed);
        fp->PutC(c.rgbGreen);
        fp->PutC(c.rgbBlue);
    }
}

// Writes the control block that DecodeExtension reads back: disposal in bits 2 to 4, transparency
// in bit 0. It applies to the image that follows, so it goes out before EncodeBody.
void CPixImageGIF::EncodeExtension(CPixFile* fp)
{
    fp->PutC(0x21);
    fp->PutC(0xF9);
    fp->PutC(0x04);
    BYTE flags = static_cast<BYTE>(((m_dispmeth & 7) << 2) | (GetTransIndex() >= 0 ? 1 : 0));
    fp->PutC(flags);
    Putword(static_cast<int>(GetFrameDelay()), fp);
    // 0xFF is a filler when nothing is transparent; bit 0 of the flags is then clear and readers
    // ignore the index.
    fp->PutC(static_cast<unsigned char>(GetTransIndex() >= 0 ? GetTransIndex() & 0xFF : 0xFF));
    fp->PutC(0);
}

void CPixImageGIF::EncodeLoopExtension(CPixFile* fp)
{
    fp->PutC(0x21);
    fp->PutC(0xFF);
    fp->PutC(0x0B);
    fp->Write("NETSCAPE2.0", 1, 11);
    fp->PutC(0x03);
    fp->PutC(0x01);
    // Written as it stands; the multipage Encode has already turned the number of plays into the
    // number of repeats.
    Putword(m_loops, fp);
    fp->PutC(0);
}

void CPixImageGIF::EncodeComment(CPixFile* fp)
{
    size_t n = strlen(m_comment);
    // An empty comment writes no block at all.
    if (!n)
        return;
    if (n > 255)
        n = 255;
    fp->PutC(0x21);
    fp->PutC(0xFE);
    fp->PutC(static_cast<unsigned char>(n));
    fp->Write(m_comment, 1, n);
    fp->PutC(0);
}

// Writes one image block: descriptor, optional local colour table, code size and compressed
// pixels. The cursor is set first because the coders fetch their pixels through GifNextPixel.
void CPixImageGIF::EncodeBody(CPixFile* fp, bool bLocalColorMap)
{
    curx = 0;
    // Rows are stored bottom first and GIF wants the top row first, so the cursor starts at the
    // highest stored row and moves down.
    cury = static_cast<int32_t>(GetHeight()) - 1;
    CountDown = static_cast<int32_t>(GetWidth() * GetHeight());
    fp->PutC(',');
    Putword(m_info.xOffset, fp);
    Putword(m_info.yOffset, fp);
    Putword(static_cast<int>(GetWidth()), fp);
    Putword(static_cast<int>(GetHeight()), fp);
    int bpp = GetBpp();
    if (bLocalColorMap) {
        fp->PutC(static_cast<unsigned char>(0x80 | (bpp - 1)));
        for (uint32_t i = 0; i < GetNumColors(); i++) {
            RGBQUAD c = GetPaletteColor(static_cast<BYTE>(i));
            fp->PutC(c.rgbRed);
            fp->PutC(c.rgbGreen);
            fp->PutC(c.rgbBlue);
        }
    } else {
        fp->PutC(0);
    }
    // GIF allows no code size below 2, so 1-bit images use 2. The coders get one more than this,
    // the width that also fits the clear and end codes.
    int initCodeSize = bpp <= 1 ? 2 : bpp;
    fp->PutC(static_cast<unsigned char>(initCodeSize));
    switch (GetCodecOption(PIXIMAGE_FORMAT_GIF)) {
    case 1:
        compressNONE(initCodeSize + 1, fp);
        break;
    case 2:
        compressRLE(initCodeSize + 1, fp);
        break;
    default:
        compressLZW(initCodeSize + 1, fp);
        break;
    }
    // The zero-length sub-block that ends the image data. The coders flush their own data blocks
    // but leave this one to be written here.
    fp->PutC(0);
}

// Hands out the pixel indices from left to right and from the top row down, then -1 when CountDown
// runs out.
int CPixImageGIF::GifNextPixel()
{
    if (CountDown <= 0)
        return -1;
    --CountDown;
    int r = BlindGetPixelIndex(curx, cury);
    if (++curx == static_cast<int32_t>(GetWidth())) {
        curx = 0;
        cury--;
    }
    return r;
}

void CPixImageGIF::cl_hash(int32_t hsize)
{
    for (int32_t i = 0; i < hsize; i++)
        htab[i] = -1;
}

void CPixImageGIF::char_out(int c)
{
    accum[a_count++] = static_cast<char>(c);
    // Sub-blocks are closed at 254 bytes, within the 255 that their length byte can express.
    if (a_count >= 254)
        flush_char();
}

void CPixImageGIF::flush_char()
{
    if (a_count > 0) {
        g_outfile->PutC(static_cast<unsigned char>(a_count));
        g_outfile->Write(accum, 1, static_cast<size_t>(a_count));
        a_count = 0;
    }
}

// Appends one code to the bit stream, lowest bit first, and adapts the code width afterwards. With
// 3-bit codes, 4 and then 1 give 4 | (1 << 3) = 12 with 6 bits waiting, so no byte goes out yet.
void CPixImageGIF::output(int code)
{
    static const uint32_t masks[] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F, 0x007F, 0x00FF,
                                     0x01FF, 0x03FF, 0x07FF, 0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};
    cur_accum &= masks[cur_bits];
    if (cur_bits > 0)
        cur_accum |= static_cast<uint32_t>(code) << cur_bits;
    else
        cur_accum = static_cast<uint32_t>(code);
    cur_bits += n_bits;
    while (cur_bits >= 8) {
        char_out(static_cast<int>(cur_accum & 0xFF));
        cur_accum >>= 8;
        cur_bits -= 8;
    }
    // This comes after the code is packed, so a new width holds from the next code on. A clear
    // code still goes out at the old width, which is the width the decoder is reading at that
    // moment.
    if (free_ent > maxcode || clear_flg) {
        if (clear_flg) {
            n_bits = g_init_bits;
            maxcode = (1 << n_bits) - 1;
            clear_flg = false;
        } else {
            ++n_bits;
            // At 12 bits the limit becomes 4096, which free_ent never exceeds, so the codes grow
            // no wider.
            maxcode = n_bits == 12 ? kMaxCodes : (1 << n_bits) - 1;
        }
    }
    if (code == EOFCode) {
        // The last bits go out as a byte padded with zeros, followed by the unfinished sub-block.
        while (cur_bits > 0) {
            char_out(static_cast<int>(cur_accum & 0xFF));
            cur_accum >>= 8;
            cur_bits -= 8;
        }
        flush_char();
        g_outfile->Flush();
        if (g_outfile->Error())
            SetLastError("Write Error in GIF file");
    }
}

// Every coder starts from the same code state: the code size, the clear and
// end codes, and an empty bit accumulator.
void CPixImageGIF::StartCodes(int init_bits, CPixFile* outfile)
{
    g_init_bits = init_bits;
    g_outfile = outfile;
    n_bits = g_init_bits;
    maxcode = (1 << n_bits) - 1;
    ClearCode = 1 << (init_bits - 1);
    EOFCode = ClearCode + 1;
    free_ent = ClearCode + 2;
    clear_flg = false;
    cur_accum = 0;
    cur_bits = 0;
    a_count = 0;
}

// Writes each pixel as its own code without building strings. The decoder still adds an entry for
// nearly every code it reads, so free_ent counts along to widen the codes at the same moment as
// the decoder.
void CPixImageGIF::compressNONE(int init_bits, CPixFile* outfile)
{
    StartCodes(init_bits, outfile);
    output(ClearCode);
    int c;
    while ((c = GifNextPixel()) != -1) {
        output(c);
        if (free_ent < kMaxCodes) {
            free_ent++;
        } else {
            free_ent = ClearCode + 2;
            // Set before output, so that the clear code is written at the current width and the
            // width drops back right after it.
            clear_flg = true;
            output(ClearCode);
        }
    }
    output(EOFCode);
}

// Standard LZW: ent is the code of the longest string matched so far. While ent plus the next
// pixel is in the table the match grows; otherwise ent is written, the longer string gets the next
// free code, and matching starts again from that pixel.
void CPixImageGIF::compressLZW(int init_bits, CPixFile* outfile)
{
    StartCodes(init_bits, outfile);

    int32_t ent = GifNextPixel();
    if (ent < 0) {
        output(ClearCode);
        output(EOFCode);
        return;
    }
    int32_t hshift = 0;
    // Doubling 5003 until it passes 65536 takes 4 steps, so the shift is 8 - 4 = 4. The start slot
    // (c << 4) ^ ent then stays below 4096, inside the table.
    for (int32_t fcode = kHashSize; fcode < 65536; fcode *= 2)
        ++hshift;
    hshift = 8 - hshift;
    cl_hash(kHashSize);
    output(ClearCode);

    int32_t c;
    while ((c = GifNextPixel()) >= 0) {
        // The key joins pixel and prefix code without overlap, since ent stays below 4096. Equal
        // keys therefore mean equal strings.
        int32_t fcode = (c << 12) + ent;
        int32_t i = (c << hshift) ^ ent;
        if (htab[i] == fcode) {
            ent = codetab[i];
            continue;
        }
        if (htab[i] >= 0) {
            // The slot is taken by another string. The step depends on the start slot, so strings
            // that collide at different places follow different paths.
            int32_t disp = i == 0 ? 1 : kHashSize - i;
            bool found = false;
            do {
                if ((i -= disp) < 0)
                    i += kHashSize;
                if (htab[i] == fcode) {
                    ent = codetab[i];
                    found = true;
                    break;
                }
            } while (htab[i] > 0);
            if (found)
                continue;
        }
        output(ent);
        ent = c;
        if (free_ent < kMaxCodes) {
            // Slot i is the free one at which the search ended.
            codetab[i] = static_cast<uint16_t>(free_ent++);
            htab[i] = fcode;
        } else {
            // The table is full. It is emptied together with the decoder's by the clear code, and
            // the pixel held in ent becomes the first one afterwards.
            cl_hash(kHashSize);
            free_ent = ClearCode + 2;
            clear_flg = true;
            output(ClearCode);
        }
    }
    output(ent);
    output(EOFCode);
}

// Runs are written so that any LZW decoder reads them while the coder keeps
// no string table. Right after a clear, a run of one pixel p is written as
// p, then the code the decoder is about to define (which it reads as "the
// last string plus its own first pixel", i.e. pp), then the next one (ppp)
// and so on: each code adds one pixel to the longest run the table holds.
// Later runs of the same pixel reuse those codes. Where building the table
// costs more than writing plain pixels, plain pixels with a clear every few
// codes keep the code width at its minimum.
void CPixImageGIF::compressRLE(int init_bits, CPixFile* outfile)
{
    // The run-length state is a member apart from the one StartCodes sets, so this coder does not
    // call StartCodes or output.
    tag_RLE* rle = &m_rle;
    rle->ofile = outfile;
    rle->code_clear = 1 << (init_bits - 1);
    rle->code_eof = rle->code_clear + 1;
    // The first code a decoder defines after a clear. In a fresh table it stands for a run of 2,
    // so a run of n has the code rl_basecode + n - 2.
    rle->rl_basecode = rle->code_eof + 1;
    // With a start width of 3, clear is 4 and the first free slot 6. The first code adds no entry
    // and two more fill slots 6 and 7, so the width grows after 3 codes, which is clear - 1.
    rle->out_bump_init = rle->code_clear - 1;
    // With few colours the first bump comes after a handful of codes; a
    // clear a little later keeps plain pixels short.
    rle->out_clear_init = init_bits <= 3 ? 9 : rle->out_bump_init - 1;
    rle->out_bits_init = init_bits;
    // The decoder's table ends at 4096 codes; the clear and end codes and
    // the code it adds no entry for come off that.
    rle->max_ocodes = kMaxCodes - ((1 << (init_bits - 1)) + 3);
    // Sets the start width, which the clear code written below relies on.
    rle_clear(rle);
    rle->obuf = 0;
    rle->obits = 0;
    rle->oblen = 0;
    rle->rl_pixel = -1;
    rle->rl_count = 0;
    rle->rl_table_pixel = -1;

    rle_output(rle->code_clear, rle);
    int c;
    while ((c = GifNextPixel()) >= 0) {
        // A run ends when another pixel comes, so it is written before the new pixel is noted.
        if (rle->rl_count > 0 && c != rle->rl_pixel)
            rle_flush(rle);
        if (rle->rl_pixel == c) {
            rle->rl_count++;
        } else {
            rle->rl_pixel = c;
            rle->rl_count = 1;
        }
    }
    if (rle->rl_count > 0)
        rle_flush(rle);
    rle_output(rle->code_eof, rle);
    rle_output_flush(rle);
    outfile->Flush();
    if (outfile->Error())
        SetLastError("Write Error in GIF file");
}

// Resets the coder's picture of the decoder's table. It writes nothing: except at the start, the
// clear code must be sent just before, while out_bits is still the width the decoder reads.
void CPixImageGIF::rle_clear(tag_RLE* rle)
{
    rle->out_bits = rle->out_bits_init;
    rle->out_bump = rle->out_bump_init;
    rle->out_clear = rle->out_clear_init;
    rle->out_count = 0;
    rle->rl_table_max = 0;
    rle->just_cleared = true;
}

// Sends any code that is not a clear or end code and follows its effect on the decoder: count,
// width and, at out_clear, a fresh table. Callers must look at just_cleared or out_count
// afterwards, as their run codes may be gone.
void CPixImageGIF::rle_output_plain(int c, tag_RLE* rle)
{
    rle->just_cleared = false;
    rle_output(c, rle);
    rle->out_count++;
    // The decoder widens its codes when its next free slot reaches the next
    // power of two: out_bump codes after a clear, then every 2^(width-1).
    if (rle->out_count >= rle->out_bump) {
        rle->out_bits++;
        rle->out_bump += 1 << (rle->out_bits - 1);
    }
    // With 8-bit pixels max_ocodes is 4096 - 259 = 3837, while the step to 13 bits would come at
    // 255 + 512 + 1024 + 2048 = 3839 codes. The clear comes first.
    if (rle->out_count >= rle->out_clear) {
        rle_output(rle->code_clear, rle);
        rle_clear(rle);
    }
}

// Writes the pending run the cheapest way the table allows. The run codes can be used while they
// belong to the same pixel and reach at least 2; otherwise a new table or plain pixels are weighed
// against each other.
void CPixImageGIF::rle_flush(tag_RLE* rle)
{
    if (rle->rl_count == 1) {
        rle_output_plain(rle->rl_pixel, rle);
        rle->rl_count = 0;
        return;
    }
    if (rle->just_cleared)
        rle_flush_fromclear(rle->rl_count, rle);
    else if (rle->rl_table_max < 2 || rle->rl_table_pixel != rle->rl_pixel)
        rle_flush_clearorrep(rle->rl_count, rle);
    else
        rle_flush_withtable(rle->rl_count, rle);
    rle->rl_count = 0;
}

// Needs a table that was just cleared. With rl_basecode 258, a run of 10 goes out as p, 258, 259,
// 260, covering 1 + 2 + 3 + 4 pixels.
void CPixImageGIF::rle_flush_fromclear(int64_t count, tag_RLE* rle)
{
    // The table must grow undisturbed while it learns the runs.
    rle->out_clear = rle->max_ocodes;
    rle->rl_table_pixel = rle->rl_pixel;
    int32_t n = 1;
    while (count > 0) {
        if (n == 1) {
            rle->rl_table_max = 1;
            rle_output_plain(rle->rl_pixel, rle);
            count--;
        } else if (count >= n) {
            // The code the decoder defines on reading it: the run of n.
            rle->rl_table_max = n;
            rle_output_plain(rle->rl_basecode + n - 2, rle);
            count -= n;
        } else {
            // The rest is a run the table holds already; the decoder still
            // adds the run of n behind it.
            rle->rl_table_max++;
            rle_output_plain(count == 1 ? rle->rl_pixel : rle->rl_basecode + static_cast<int32_t>(count) - 2, rle);
            count = 0;
        }
        // A count of zero means that the code just sent led to a clear, so the run lengths start
        // again from a single pixel.
        n = rle->out_count == 0 ? 1 : n + 1;
    }
    rle_reset_out_clear(rle);
}

// Brings back the usual clear limit after a run was allowed to exceed it, and clears at once if
// that limit has already been passed.
void CPixImageGIF::rle_reset_out_clear(tag_RLE* rle)
{
    rle->out_clear = rle->out_clear_init;
    if (rle->out_count >= rle->out_clear) {
        rle_output(rle->code_clear, rle);
        rle_clear(rle);
    }
}

// Compares repeating the longest known run with starting a new table. At a longest run of 4, 23
// pixels cost 5 + 1 = 6 codes against 1 + 7 = 8, so the table is kept; 100 pixels cost 25 against
// 1 + 14 = 15, so it is cleared.
void CPixImageGIF::rle_flush_withtable(int64_t count, tag_RLE* rle)
{
    int64_t repmax = count / rle->rl_table_max;
    int64_t leftover = count % rle->rl_table_max;
    int64_t repleft = leftover ? 1 : 0;
    if (rle->out_count + repmax + repleft > rle->max_ocodes) {
        // The table fills before the run ends: what is left goes out after
        // the clear that follows, as a fresh table.
        repmax = rle->max_ocodes - rle->out_count;
        leftover = count - repmax * rle->rl_table_max;
        repleft = 1 + rle_compute_triangle_count(leftover, rle->max_ocodes);
    }
    if (1 + rle_compute_triangle_count(count, rle->max_ocodes) < repmax + repleft) {
        rle_output(rle->code_clear, rle);
        rle_clear(rle);
        rle_flush_fromclear(count, rle);
        return;
    }
    rle->out_clear = rle->max_ocodes;
    for (; repmax > 0; repmax--)
        rle_output_plain(rle->rl_basecode + rle->rl_table_max - 2, rle);
    if (leftover) {
        // The clear has wiped the run codes, so the rest has to build its own.
        if (rle->just_cleared)
            rle_flush_fromclear(leftover, rle);
        else if (leftover == 1)
            rle_output_plain(rle->rl_pixel, rle);
        else
            rle_output_plain(rle->rl_basecode + static_cast<int32_t>(leftover) - 2, rle);
    }
    rle_reset_out_clear(rle);
}

// The table is of no use for this pixel. A clear pays from five pixels on: 1 + 3 = 4 codes instead
// of 5, while four pixels would also cost 4 and are written plainly.
void CPixImageGIF::rle_flush_clearorrep(int64_t count, tag_RLE* rle)
{
    int64_t withclr = 1 + rle_compute_triangle_count(count, rle->max_ocodes);
    if (withclr < count) {
        rle_output(rle->code_clear, rle);
        rle_clear(rle);
        rle_flush_fromclear(count, rle);
    } else {
        for (; count > 0; count--)
            rle_output_plain(rle->rl_pixel, rle);
    }
}

// Codes needed to write a run of count pixels from a fresh table that may
// hold at most nrepcodes runs: the runs 1, 2, 3 ... n cover n(n+1)/2 pixels.
int64_t CPixImageGIF::rle_compute_triangle_count(int64_t count, int64_t nrepcodes)
{
    int64_t cost = 0;
    int64_t perrep = (nrepcodes * (nrepcodes + 1)) / 2;
    // Runs beyond one full table are charged a full table at a time; the remainder is costed on
    // its own.
    while (count >= perrep) {
        cost += nrepcodes;
        count -= perrep;
    }
    if (count > 0) {
        // The root of count is at or below the n looked for, so it is a safe place to count up
        // from. For 10 it is 3; 3 * 4 = 12 is below 20, and 4 * 5 = 20 is enough, giving 4 codes.
        int64_t n = rle_isqrt(count);
        while (n * (n + 1) < 2 * count)
            n++;
        cost += n;
    }
    return cost;
}

int64_t CPixImageGIF::rle_isqrt(int64_t x)
{
    if (x < 2)
        return x;
    int64_t r = 1;
    for (int64_t v = x; v; v >>= 2)
        r <<= 1;  // a power of two above the root
    for (;;) {
        int64_t next = (r + x / r) / 2;
        // Newton steps in whole numbers may swing between two neighbours. For 3 they go 2, 1, 2,
        // so at r = 1 the test for r + 1 stops the loop and returns 1, the root rounded down.
        if (next == r || next == r + 1)
            return r;
        r = next;
    }
}

void CPixImageGIF::rle_output(int val, tag_RLE* rle)
{
    // At most 7 bits are waiting here and a code has at most 12, so 19 bits is the most the buffer
    // holds.
    rle->obuf |= static_cast<uint32_t>(val) << rle->obits;
    rle->obits += rle->out_bits;
    while (rle->obits >= 8) {
        rle_block_out(static_cast<BYTE>(rle->obuf & 0xFF), rle);
        rle->obuf >>= 8;
        rle->obits -= 8;
    }
}

// Called once after the end code: pads the last bits to a byte and writes the unfinished
// sub-block.
void CPixImageGIF::rle_output_flush(tag_RLE* rle)
{
    if (rle->obits > 0)
        rle_block_out(static_cast<BYTE>(rle->obuf & 0xFF), rle);
    rle->obuf = 0;
    rle->obits = 0;
    rle_block_flush(rle);
}

void CPixImageGIF::rle_block_out(BYTE c, tag_RLE* rle)
{
    rle->oblock[rle->oblen++] = c;
    if (rle->oblen >= 255)
        rle_write_block(rle);
}

void CPixImageGIF::rle_block_flush(tag_RLE* rle)
{
    if (rle->oblen > 0)
        rle_write_block(rle);
}

void CPixImageGIF::rle_write_block(tag_RLE* rle)
{
    // The length byte goes ahead of the data, which is why the bytes are gathered first. It can
    // state 255 at most, the size at which rle_block_out empties the block.
    rle->ofile->PutC(static_cast<unsigned char>(rle->oblen));
    rle->ofile->Write(rle->oblock, 1, static_cast<size_t>(rle->oblen));
    rle->oblen = 0;
}

// Stores a true-colour image without losing colours by cutting it into cells of at most 17 by 15
// pixels, each an image block with its own palette. 17 * 15 = 255 pixels need at most 255 colours,
// which leaves index 0 free for transparency.
bool CPixImageGIF::EncodeRGB(CPixFile* fp)
{
    EncodeHeader(fp);
    EncodeComment(fp);
    const int32_t cellW = 17, cellH = 15;
    const int32_t W = static_cast<int32_t>(GetWidth()), H = static_cast<int32_t>(GetHeight());
    bool transparent = GetTransIndex() >= 0;
    RGBQUAD trans = GetTransColor();
    CPixImageGIF cell;
    for (int32_t top = 0; top < H; top += cellH) {
        for (int32_t left = 0; left < W; left += cellW) {
            int32_t cw = W - left < cellW ? W - left : cellW;
            int32_t ch = H - top < cellH ? H - top : cellH;
            // Cells at the right and lower edge may be smaller, so the cell image is made anew
            // just when the size changes.
            if (!cell.IsValid() || static_cast<int32_t>(cell.GetWidth()) != cw ||
                static_cast<int32_t>(cell.GetHeight()) != ch) {
                if (!cell.Create(static_cast<uint32_t>(cw), static_cast<uint32_t>(ch), 8, 0))
                    return false;
            }
            cell.SetCodecOption(GetCodecOption(PIXIMAGE_FORMAT_GIF), PIXIMAGE_FORMAT_GIF);
            RGBQUAD black = {0, 0, 0, 0};
            // The cell image is reused, so colours of the previous cell are wiped first.
            for (int i = 0; i < 256; i++)
                cell.SetPaletteColor(static_cast<BYTE>(i), black);
            if (transparent) {
                cell.SetPaletteColor(0, trans);
                cell.SetTransIndex(0);
            } else {
                cell.SetTransIndex(-1);
            }
            // The cell's lowest stored row lies ch rows above the picture's
            // top-left cell origin, counted from the bottom.
            int32_t base = H - top - ch;
            for (int32_t j = 0; j < ch; j++) {
                for (int32_t k = 0; k < cw; k++) {
                    RGBQUAD c = GetPixelColor(left + k, base + j, false);
                    c.rgbReserved = 0;
                    // Every pixel gets an entry of its own, from 1 for the first to 1 + 16 + 17 *
                    // 14 = 255 for the last one of a full cell. Equal colours are not merged.
                    BYTE idx = static_cast<BYTE>(1 + k + cellW * j);
                    bool isTrans = transparent && c.rgbBlue == trans.rgbBlue && c.rgbGreen == trans.rgbGreen &&
                                   c.rgbRed == trans.rgbRed;
                    if (isTrans) {
                        cell.SetPixelIndex(k, j, 0);
                    } else {
                        cell.SetPaletteColor(idx, c);
                        cell.SetPixelIndex(k, j, idx);
                    }
                }
            }
            // EncodeBody writes this offset into the descriptor, which places the cell on the
            // screen.
            cell.SetOffset(left, top);
            cell.EncodeExtension(fp);
            cell.EncodeBody(fp, true);
        }
    }
    fp->PutC(';');
    return true;
}

bool CPixImageGIF::Encode(CPixFile* fp)
{
    if (EncodeSafeCheck(fp))
        return false;
    // The screen and image descriptors have 16 bits for each side.
    if (GetWidth() > 0xFFFF || GetHeight() > 0xFFFF) {
        SetLastError("Can't save this image as GIF");
        return false;
    }
    // A palette image fits in one block; deeper images have no index to write and go out as cells.
    if (GetBpp() > 8)
        return EncodeRGB(fp);
    EncodeHeader(fp);
    EncodeExtension(fp);
    EncodeComment(fp);
    EncodeBody(fp, false);
    fp->PutC(';');
    return true;
}

// Writes several palette images as one animation. Loop count, disposal method and comment come
// from this object, screen size and global palette from the first page.
bool CPixImageGIF::Encode(CPixFile* fp, CPixImage** pImages, int pagecount, bool bLocalColorMap)
{
    try {
        if (!fp)
            throw GifTextError{"invalid file pointer"};
        if (!pImages || pagecount <= 0 || !pImages[0])
            throw GifTextError{"multipage GIF, no images!"};
        // All pages are checked before the first byte is written, so a bad page leaves the output
        // untouched.
        for (int i = 0; i < pagecount; i++) {
            if (!pImages[i])
                throw GifTextError{"Bad image pointer"};
            if (!pImages[i]->IsValid() || pImages[i]->GetBpp() > 8 || pImages[i]->GetWidth() > 0xFFFF ||
                pImages[i]->GetHeight() > 0xFFFF)
                throw GifTextError{"multipage GIF, images must be palette images"};
        }
        // The writing methods work on their own object, so each page is taken up by a CPixImageGIF
        // through Ghost, whatever image class it has.
        CPixImageGIF ghost;
        ghost.Ghost(pImages[0]);
        ghost.EncodeHeader(fp);
        if (m_loops != 1) {
            // The file counts repeats after the first play: 5 loops are stored as 4. A value of 0
            // stays 0, which players take as endless, and 1 needs no block.
            ghost.SetLoops(m_loops - 1 > 0 ? m_loops - 1 : 0);
            ghost.EncodeLoopExtension(fp);
        }
        ghost.SetDisposalMethod(m_dispmeth);
        ghost.EncodeExtension(fp);
        ghost.SetComment(m_comment);
        ghost.EncodeComment(fp);
        // The first page's palette is the global table already, so it needs no local one.
        ghost.EncodeBody(fp, false);
        for (int i = 1; i < pagecount; i++) {
            CPixImageGIF frame;
            frame.Ghost(pImages[i]);
            frame.SetDisposalMethod(m_dispmeth);
            frame.EncodeExtension(fp);
            // Without local tables the later pages are shown with the first page's palette, so
            // their indices must mean the same colours there.
            frame.EncodeBody(fp, bLocalColorMap);
        }
        fp->PutC(';');
        return true;
    } catch (const GifTextError& e) {
        SetLastError(e.text);
        return false;
    }
}
