/*
 * Writes an AVI file in three stages that share one open FILE and a mutex. Open lays down a header
 * of fixed size with zeros where the totals belong, AddFrame appends equal-sized chunks and notes
 * where each begins, and Close adds the index from those notes and goes back to fill in the zeros.
 * The places filled in are constants, so they hold only as long as Open puts its fields in the
 * same order and sizes.
 */
#include "import/AviClipWriter.h"

#include <cstring>

namespace {

// The places in the header that are only known at the end.
const long kRiffSizeAt = 4;
// Counted from the start of the file: 12 bytes of RIFF header, 12 of LIST and hdrl, 8 of avih tag
// and size, then four 32-bit fields, which makes 48.
const long kTotalFramesAt = 48;   // avih.dwTotalFrames
const long kStreamLengthAt = 140;  // strh.dwLength
const long kMoviSizeAt = 216;
const long kMoviTagAt = 220;

// Low byte first whatever the machine's own order, as RIFF demands: 0x10 becomes 10 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Takes exactly four characters and no terminator, hence the trailing space in tags such as "AVI
// ".
void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

bool Patch32(FILE* file, long at, uint32_t v)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
    return fseek(file, at, SEEK_SET) == 0 && fwrite(bytes, 1, 4, file) == 4;
}

}  // namespace

CAviClipWriter::~CAviClipWriter()
{
    Close();
}

bool CAviClipWriter::Open(const char* path, int32_t width, int32_t height, int64_t interval)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file || width <= 0 || height <= 0 || interval <= 0)
        return false;
    // Rows are rounded up to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    m_frameBytes = static_cast<size_t>(((width * 3 + 3) & ~3)) * static_cast<size_t>(height);
    m_frames = 0;
    m_failed = false;
    m_offsets.clear();
    // Frames per second as a fraction: 10,000,000 / interval.
    const uint32_t rate = 10000000;
    const uint32_t scale = static_cast<uint32_t>(interval);
    std::vector<uint8_t> head;
    PutTag(head, "RIFF");
    Put32(head, 0);
    PutTag(head, "AVI ");
    PutTag(head, "LIST");
    // A list's size counts its type tag and everything after it, each chunk with its own 8-byte
    // header; here 192 bytes.
    Put32(head, 4 + 8 + 56 + 8 + 4 + 8 + 56 + 8 + 40);
    PutTag(head, "hdrl");
    PutTag(head, "avih");
    Put32(head, 56);
    Put32(head, static_cast<uint32_t>(interval / 10));  // microseconds per frame
    Put32(head, static_cast<uint32_t>(m_frameBytes * (rate / (scale ? scale : 1) + 1)));
    Put32(head, 0);
    Put32(head, 0x10);  // has an index
    Put32(head, 0);     // total frames, at the end
    Put32(head, 0);
    Put32(head, 1);
    Put32(head, static_cast<uint32_t>(m_frameBytes));
    Put32(head, static_cast<uint32_t>(width));
    Put32(head, static_cast<uint32_t>(height));
    for (int i = 0; i < 4; ++i)
        Put32(head, 0);
    PutTag(head, "LIST");
    Put32(head, 4 + 8 + 56 + 8 + 40);
    PutTag(head, "strl");
    PutTag(head, "strh");
    Put32(head, 56);
    PutTag(head, "vids");
    PutTag(head, "DIB ");
    Put32(head, 0);
    Put16(head, 0);
    Put16(head, 0);
    Put32(head, 0);
    // Players take rate / scale as frames per second: an interval of 400000 gives 25.
    Put32(head, scale);
    Put32(head, rate);
    Put32(head, 0);
    Put32(head, 0);  // length, at the end
    Put32(head, static_cast<uint32_t>(m_frameBytes));
    Put32(head, 0xFFFFFFFFu);
    Put32(head, 0);
    Put16(head, 0);
    Put16(head, 0);
    Put16(head, static_cast<uint16_t>(width));
    Put16(head, static_cast<uint16_t>(height));
    PutTag(head, "strf");
    Put32(head, 40);
    Put32(head, 40);
    Put32(head, static_cast<uint32_t>(width));
    Put32(head, static_cast<uint32_t>(height));
    Put16(head, 1);
    Put16(head, 24);
    Put32(head, 0);
    Put32(head, static_cast<uint32_t>(m_frameBytes));
    for (int i = 0; i < 4; ++i)
        Put32(head, 0);
    PutTag(head, "LIST");
    Put32(head, 0);  // movi size, at the end
    PutTag(head, "movi");
    // Catches a header whose length has changed, before Close could patch the wrong places.
    if (head.size() != static_cast<size_t>(kMoviTagAt + 4))
        return false;
    FILE* file = fopen(path, "wb");
    if (!file)
        return false;
    if (fwrite(head.data(), 1, head.size(), file) != head.size()) {
        fclose(file);
        remove(path);
        return false;
    }
    m_moviStart = kMoviTagAt;
    m_file = file;
    return true;
}

bool CAviClipWriter::AddFrame(const uint8_t* bits, size_t size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_file || m_failed || !bits || size < m_frameBytes)
        return false;
    const long at = ftell(m_file);
    uint8_t chunk[8] = {'0', '0', 'd', 'b'};
    const uint32_t length = static_cast<uint32_t>(m_frameBytes);
    for (int i = 0; i < 4; ++i)
        chunk[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    // A frame half written is cut off again, so the clip stays whole.
    if (fwrite(chunk, 1, 8, m_file) != 8 || fwrite(bits, 1, m_frameBytes, m_file) != m_frameBytes ||
        ((m_frameBytes & 1) && fputc(0, m_file) == EOF)) {
        // The failure sticks until the next Open, so no later frame is tried. The frame is not in
        // m_offsets, and Close works out its position from that list, so the index is written over
        // the partial chunk.
        m_failed = true;
        fseek(m_file, at, SEEK_SET);
        return false;
    }
    // Index offsets count from the "movi" tag, not from the file's start: the first chunk, at 224,
    // is entered as 4.
    m_offsets.push_back(static_cast<uint32_t>(at - m_moviStart));
    ++m_frames;
    return true;
}

bool CAviClipWriter::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_file)
        return false;
    const long frameChunk = 8 + static_cast<long>((m_frameBytes + 1) & ~static_cast<size_t>(1));
    // Two frames of 48 bytes end at 224 + 2 * 56 = 336, and the movi size becomes 336 - 220 = 116.
    const long moviEnd = kMoviTagAt + 4 + frameChunk * static_cast<long>(m_offsets.size());
    bool ok = fseek(m_file, moviEnd, SEEK_SET) == 0;
    std::vector<uint8_t> index;
    PutTag(index, "idx1");
    Put32(index, static_cast<uint32_t>(m_offsets.size() * 16));
    for (uint32_t offset : m_offsets) {
        PutTag(index, "00db");
        Put32(index, 0x10);  // key frame
        Put32(index, offset);
        Put32(index, static_cast<uint32_t>(m_frameBytes));
    }
    ok = ok && fwrite(index.data(), 1, index.size(), m_file) == index.size();
    // Read before the patches, since each of them moves the file position.
    const long end = ftell(m_file);
    ok = ok && Patch32(m_file, kRiffSizeAt, static_cast<uint32_t>(end - 8));
    ok = ok && Patch32(m_file, kTotalFramesAt, m_frames);
    ok = ok && Patch32(m_file, kStreamLengthAt, m_frames);
    ok = ok && Patch32(m_file, kMoviSizeAt, static_cast<uint32_t>(moviEnd - kMoviTagAt));
    // fclose stands first so that it runs even after a failed step; its own result counts too, as
    // buffered bytes may only be written now.
    ok = fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}
