/*
 * Streams chunks to disk while keeping in memory what the final headers and index need. Open
 * writes headers with empty counts. WriteVideoFrame and WriteAudio then pass through WriteChunk,
 * which appends the bytes and records an index entry. Close appends the index, rebuilds the
 * headers from the totals and overwrites the first ones, which works only because both sets have
 * the same length. m_written and m_moviStart give the offsets and sizes, and the first failure
 * sets m_failed, which blocks further writes until the next Open and makes Close remove the file.
 */
#include "image/codecs/AviWriter.h"

#include <cstring>

namespace {
const uint32_t kRiff = AviFourCC('R', 'I', 'F', 'F');
const uint32_t kList = AviFourCC('L', 'I', 'S', 'T');
const uint32_t kAviFlagHasIndex = 0x10;
const uint32_t kAviFlagInterleaved = 0x100;
// Equal in value to kAviFlagHasIndex but used in a different field: this one goes in an index
// entry, the other in the main header.
const uint32_t kIndexKeyFrame = 0x10;
// These sizes are written as chunk lengths and must match the fields BuildHeaders emits: here ten
// 32-bit values and four reserved ones, 14 * 4 = 56.
const size_t kMainHeaderBytes = 56;
const size_t kStreamHeaderBytes = 56;
const size_t kBitmapHeaderBytes = 40;
const size_t kWaveFormatBytes = 18;

// Little-endian writes into a growing buffer, whatever the host's order.
class Bytes {
public:
    void U16(uint32_t v)
    {
        m_data.push_back(static_cast<uint8_t>(v));
        m_data.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    size_t Size() const { return m_data.size(); }
    // Patches a 32-bit value written earlier.
    void Set32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<uint8_t>& Data() { return m_data; }

private:
    std::vector<uint8_t> m_data;
};

// Saturates instead of wrapping, so an oversized value does not turn into a small one.
uint32_t Clamp32(uint64_t v)
{
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}
}  // namespace

CAviWriter::~CAviWriter()
{
    if (m_file)
        Abort();
}

// Keeps the first message, since later failures tend to follow from it. It returns false so that
// callers can return its result directly.
bool CAviWriter::Fail(const std::string& message)
{
    if (!m_failed)
        m_lastError = message;
    m_failed = true;
    return false;
}

bool CAviWriter::Open(const std::string& path, const AviVideoFormat& video, const AviAudioFormat* audio)
{
    if (m_file)
        Abort();
    // The reset has to follow Abort, which leaves m_failed set.
    m_failed = false;
    m_lastError.clear();
    m_index.clear();
    m_videoFrames = 0;
    m_audioBytes = 0;
    m_largestChunk = 0;
    m_written = 0;
    m_moviStart = 0;
    // A negative height passes, as it means top-down rows; zero does not. The rate and scale are
    // divisors in BuildHeaders.
    if (video.bitmap.width <= 0 || video.bitmap.height == 0 || video.rate == 0 || video.scale == 0)
        return Fail("the video format has no size or no frame rate");
    if (audio && (audio->channels == 0 || audio->samplesPerSecond == 0 ||
                  (audio->bitsPerSample != 8 && audio->bitsPerSample != 16)))
        return Fail("the sound format is not 8- or 16-bit PCM");
    m_video = video;
    // Whatever size the caller set, the header written is 40 bytes long.
    m_video.bitmap.size = static_cast<uint32_t>(kBitmapHeaderBytes);
    m_hasAudio = audio != nullptr;
    if (audio)
        m_audio = *audio;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        return Fail("the file cannot be created: " + path);
    // Stored only once the file is open, so a failed open leaves no path for a later removal.
    m_path = path;
    // The headers now, with empty counts: the frames follow them, and Close
    // writes them again over the same bytes.
    const std::vector<uint8_t> headers = BuildHeaders();
    // The headers end with the movi FOURCC, so its offset is 4 bytes back from their end. Index
    // offsets are measured from there.
    m_moviStart = headers.size() - 4;
    return WriteBytes(headers.data(), headers.size());
}

std::vector<uint8_t> CAviWriter::BuildHeaders() const
{
    // For 16-bit stereo at 44100, blockAlign is 2 * 2 = 4 and audioRate is 176400. The stream
    // header stores them as scale and rate, and 176400 / 4 gives back 44100 samples per second.
    const uint32_t blockAlign = m_hasAudio ? m_audio.channels * (m_audio.bitsPerSample / 8u) : 0;
    const uint32_t audioRate = m_hasAudio ? m_audio.samplesPerSecond * blockAlign : 0;
    // Counts the movi FOURCC and all chunks after it; with no chunks yet that is the 4 bytes of
    // the FOURCC.
    const uint64_t moviBytes = m_written > m_moviStart + 4 ? m_written - m_moviStart : 4;
    const uint64_t indexBytes = 8 + m_index.size() * sizeof(IndexEntry);
    Bytes b;
    b.U32(kRiff);
    // List sizes are unknown until their contents are written, so each position is remembered, a
    // zero is written and Set32 fills it in later.
    const size_t riffSize = b.Size();
    b.U32(0);
    b.U32(AviFourCC('A', 'V', 'I', ' '));

    b.U32(kList);
    const size_t hdrlSize = b.Size();
    b.U32(0);
    b.U32(AviFourCC('h', 'd', 'r', 'l'));
    b.U32(AviFourCC('a', 'v', 'i', 'h'));
    b.U32(static_cast<uint32_t>(kMainHeaderBytes));
    const uint64_t microSecondsPerFrame = 1000000ull * m_video.scale / m_video.rate;
    // Rounded up so the byte rate is not understated: 30000 / 1001 gives 31000 / 1001 = 30.
    const uint64_t framesPerSecond = (static_cast<uint64_t>(m_video.rate) + m_video.scale - 1) / m_video.scale;
    b.U32(Clamp32(microSecondsPerFrame));
    b.U32(Clamp32(framesPerSecond * m_largestChunk + audioRate));  // max bytes per second
    b.U32(0);                                                      // padding granularity
    b.U32(kAviFlagHasIndex | (m_hasAudio ? kAviFlagInterleaved : 0));
    b.U32(m_videoFrames);
    b.U32(0);  // initial frames
    b.U32(m_hasAudio ? 2 : 1);
    b.U32(m_largestChunk);
    b.I32(m_video.bitmap.width);
    // The main header takes the height without its sign; the bitmap header below keeps the sign,
    // which carries the row order.
    b.I32(m_video.bitmap.height < 0 ? -m_video.bitmap.height : m_video.bitmap.height);
    for (int i = 0; i < 4; ++i)
        b.U32(0);

    // Video stream.
    b.U32(kList);
    const size_t videoListSize = b.Size();
    b.U32(0);
    b.U32(AviFourCC('s', 't', 'r', 'l'));
    b.U32(AviFourCC('s', 't', 'r', 'h'));
    b.U32(static_cast<uint32_t>(kStreamHeaderBytes));
    b.U32(AviFourCC('v', 'i', 'd', 's'));
    b.U32(m_video.handler);
    b.U32(0);  // flags
    b.U16(0);  // priority
    b.U16(0);  // language
    b.U32(0);  // initial frames
    b.U32(m_video.scale);
    b.U32(m_video.rate);
    b.U32(0);  // start
    b.U32(m_videoFrames);
    b.U32(m_largestChunk);
    b.U32(0xFFFFFFFFu);  // quality: the codec's default
    b.U32(0);            // sample size: frames vary
    // The frame rectangle as left, top, right and bottom, 16 bits each.
    b.U16(0);
    b.U16(0);
    b.U16(static_cast<uint32_t>(m_video.bitmap.width) & 0xFFFF);
    b.U16(static_cast<uint32_t>(m_video.bitmap.height < 0 ? -m_video.bitmap.height : m_video.bitmap.height) &
          0xFFFF);
    b.U32(AviFourCC('s', 't', 'r', 'f'));
    b.U32(static_cast<uint32_t>(kBitmapHeaderBytes));
    const AviBitmapHeader& bm = m_video.bitmap;
    b.U32(bm.size);
    b.I32(bm.width);
    b.I32(bm.height);
    b.U16(bm.planes);
    b.U16(bm.bitCount);
    b.U32(bm.compression);
    b.U32(bm.sizeImage);
    b.I32(bm.xPelsPerMeter);
    b.I32(bm.yPelsPerMeter);
    b.U32(bm.clrUsed);
    b.U32(bm.clrImportant);
    // A list's size leaves out its own 4-byte field but includes the type FOURCC after it.
    b.Set32(videoListSize, static_cast<uint32_t>(b.Size() - videoListSize - 4));

    if (m_hasAudio) {
        b.U32(kList);
        const size_t audioListSize = b.Size();
        b.U32(0);
        b.U32(AviFourCC('s', 't', 'r', 'l'));
        b.U32(AviFourCC('s', 't', 'r', 'h'));
        b.U32(static_cast<uint32_t>(kStreamHeaderBytes));
        b.U32(AviFourCC('a', 'u', 'd', 's'));
        b.U32(0);
        b.U32(0);
        b.U16(0);
        b.U16(0);
        b.U32(0);
        // Sound is counted in blocks (one sample of every channel).
        b.U32(blockAlign);
        b.U32(audioRate);
        b.U32(0);
        b.U32(Clamp32(m_audioBytes / blockAlign));
        b.U32(audioRate);  // suggested buffer: a second
        b.U32(0xFFFFFFFFu);
        b.U32(blockAlign);
        for (int i = 0; i < 4; ++i)
            b.U16(0);
        b.U32(AviFourCC('s', 't', 'r', 'f'));
        b.U32(static_cast<uint32_t>(kWaveFormatBytes));
        b.U16(1);  // PCM
        b.U16(m_audio.channels);
        b.U32(m_audio.samplesPerSecond);
        b.U32(audioRate);
        b.U16(blockAlign);
        b.U16(m_audio.bitsPerSample);
        b.U16(0);  // no extra format bytes
        b.Set32(audioListSize, static_cast<uint32_t>(b.Size() - audioListSize - 4));
    }
    b.Set32(hdrlSize, static_cast<uint32_t>(b.Size() - hdrlSize - 4));

    b.U32(kList);
    b.U32(Clamp32(moviBytes));
    b.U32(AviFourCC('m', 'o', 'v', 'i'));
    // RIFF size: everything after its own size field, the index included
    // once it is written (Close builds the headers after the index).
    const uint64_t fileBytes = m_moviStart ? m_moviStart + moviBytes + indexBytes : b.Size();
    // The RIFF tag and this size field, 8 bytes, are not counted. A silent file with one 1000-byte
    // frame has m_moviStart 220, moviBytes 1012 and indexBytes 24: 1256 bytes in all, so 1248 is
    // stored.
    b.Set32(riffSize, Clamp32(fileBytes - 8));
    // Data returns a reference, so without the move the whole vector would be copied.
    return std::move(b.Data());
}

bool CAviWriter::WriteBytes(const void* data, size_t size)
{
    if (m_failed || !m_file)
        return false;
    if (size && std::fwrite(data, 1, size, m_file) != size)
        return Fail("writing the file failed (the disk may be full)");
    // Advances only after a full write, so m_written stays the offset of the next chunk.
    m_written += size;
    return true;
}

bool CAviWriter::WriteChunk(uint32_t id, const void* data, size_t size, uint32_t flags)
{
    if (!m_file)
        return Fail("the file is not open");
    if (m_failed)
        return false;
    if (size && !data)
        return Fail("a chunk without data");
    // Chunks start on even offsets: 5 bytes take 6, and 6 stay 6. The chunk header and the index
    // keep the unpadded size.
    const uint64_t padded = (static_cast<uint64_t>(size) + 1) & ~1ull;
    // Room for this chunk, its index entry and the index of everything so
    // far: past the limit the file could not be closed whole.
    const uint64_t after = m_written + 8 + padded + 8 + (m_index.size() + 1) * sizeof(IndexEntry);
    // This failure sticks like any other: a smaller chunk afterwards is refused too, and Close
    // removes the file.
    if (after > m_maxFileSize)
        return Fail("the file would be larger than an AVI file can be");
    // Taken before anything is written, while m_written is still the chunk's start. The first
    // chunk gets offset 4, just after the movi FOURCC.
    IndexEntry entry = {id, flags, static_cast<uint32_t>(m_written - m_moviStart), static_cast<uint32_t>(size)};
    uint8_t head[8];
    for (int i = 0; i < 4; ++i) {
        head[i] = static_cast<uint8_t>(id >> (8 * i));
        head[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    const uint8_t pad = 0;
    if (!WriteBytes(head, sizeof(head)) || !WriteBytes(data, size) || ((size & 1) && !WriteBytes(&pad, 1)))
        return false;
    // Recorded only once the header, data and padding are all written, so the index does not list
    // a partial chunk.
    m_index.push_back(entry);
    if (size > m_largestChunk)
        m_largestChunk = static_cast<uint32_t>(size);
    return true;
}

bool CAviWriter::WriteVideoFrame(const void* data, size_t size, bool keyFrame)
{
    // AVI marks uncompressed frames of stream 00 with "db" and compressed ones with "dc".
    const uint32_t id = m_video.bitmap.compression == 0 ? AviFourCC('0', '0', 'd', 'b') : AviFourCC('0', '0', 'd', 'c');
    if (!WriteChunk(id, data, size, keyFrame ? kIndexKeyFrame : 0))
        return false;
    ++m_videoFrames;
    return true;
}

bool CAviWriter::WriteAudio(const void* data, size_t size)
{
    if (!m_hasAudio)
        return Fail("the file has no sound stream");
    const size_t blockAlign = m_audio.channels * (m_audio.bitsPerSample / 8u);
    // blockAlign cannot be zero here, since Open rejects zero channels and sample sizes other than
    // 8 or 16 bits. A chunk that splits a sample fails the whole file, not just this call.
    if (size % blockAlign)
        return Fail("a sound chunk of part of a sample");
    // PCM needs no earlier data to decode, so each sound chunk is marked as a key frame.
    if (!WriteChunk(AviFourCC('0', '1', 'w', 'b'), data, size, kIndexKeyFrame))
        return false;
    m_audioBytes += size;
    return true;
}

bool CAviWriter::Close()
{
    if (!m_file)
        return Fail("the file is not open");
    if (!m_failed) {
        // The movi list ends here; the index follows it.
        const uint64_t moviEnd = m_written;
        Bytes index;
        index.U32(AviFourCC('i', 'd', 'x', '1'));
        index.U32(static_cast<uint32_t>(m_index.size() * sizeof(IndexEntry)));
        for (const IndexEntry& e : m_index) {
            index.U32(e.id);
            index.U32(e.flags);
            index.U32(e.offset);
            index.U32(e.size);
        }
        if (WriteBytes(index.Data().data(), index.Size())) {
            const uint64_t end = m_written;
            // Without this step back, the index just written would be counted as part of the movi
            // list.
            m_written = moviEnd;  // the headers measure movi from this
            const std::vector<uint8_t> headers = BuildHeaders();
            m_written = end;
            // Headers of another length would overwrite the first chunk or leave old bytes before
            // it. The rewrite calls fwrite directly because WriteBytes would add these bytes to
            // m_written again.
            if (headers.size() != m_moviStart + 4 || std::fseek(m_file, 0, SEEK_SET) != 0 ||
                std::fwrite(headers.data(), 1, headers.size(), m_file) != headers.size())
                Fail("writing the file's headers failed");
        }
        if (!m_failed && std::fflush(m_file) != 0)
            Fail("writing the file failed (the disk may be full)");
    }
    // fclose can still report a failed write of buffered data, so its result decides whether the
    // file is kept.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed)
        Fail("closing the file failed");
    if (m_failed) {
        std::remove(m_path.c_str());
        return false;
    }
    return true;
}

// After a successful Close no file is open, so the finished one stays on disk and only the error
// state is set.
void CAviWriter::Abort()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
        std::remove(m_path.c_str());
    }
    if (!m_failed)
        Fail("the file was abandoned");
}
