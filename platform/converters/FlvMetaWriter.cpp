#include "platform/converters/FlvMetaWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Codec ids of the video tags' first byte (low four bits).
enum : uint8_t {
    kSorensonH263 = 2,
    kScreenVideo = 3,
    kVp6 = 4,
    kVp6Alpha = 5,
    kScreenVideo2 = 6,
    kAvc = 7,
};
// Frame types of the video tags' first byte (high four bits).
enum : uint8_t { kKeyFrame = 1, kCommandFrame = 5 };
// Sound formats of the audio tags' first byte (high four bits).
enum : uint8_t { kMp3 = 2, kNellymoser16k = 4, kNellymoser8k = 5, kMp38k = 14 };

// What the metadata reports, gathered from the audio and video tags.
struct SStreamFacts {
    bool hasVideo = false;
    uint8_t videoCodec = 0;
    uint32_t width = 0, height = 0;  // 0: not read from the first key frame
    uint32_t videoFrames = 0;
    uint32_t firstVideoTime = 0, lastVideoTime = 0;
    uint64_t videoPayloadBytes = 0, videoTagBytes = 0;
    std::vector<size_t> keyframeTags;  // indexes into the file's tags

    bool hasAudio = false;
    uint8_t audioCodec = 0;
    double sampleRate = 0;
    uint32_t sampleSize = 0;
    bool stereo = false;
    uint32_t audioFrames = 0;
    uint32_t firstAudioTime = 0, lastAudioTime = 0;
    uint64_t audioPayloadBytes = 0, audioTagBytes = 0;

    uint32_t lastTime = 0;
};

// Reads bits from the most significant down, never past the end.
class CBitReader {
public:
    CBitReader(const uint8_t* data, size_t size) : m_data(data), m_bits(uint64_t(size) * 8) {}
    bool Read(unsigned count, uint32_t* value)
    {
        if (m_bits - m_position < count)
            return false;
        uint32_t result = 0;
        for (unsigned i = 0; i < count; ++i, ++m_position)
            result = (result << 1) | ((m_data[m_position / 8] >> (7 - m_position % 8)) & 1u);
        *value = result;
        return true;
    }

private:
    const uint8_t* m_data;
    uint64_t m_bits;
    uint64_t m_position = 0;
};

// The picture header of Sorenson H.263: a 17-bit start code, version,
// temporal reference, then a size code with the size itself for the two
// custom codes.
bool SorensonSize(const uint8_t* picture, size_t size, uint32_t* width, uint32_t* height)
{
    CBitReader bits(picture, size);
    uint32_t startCode = 0, version = 0, reference = 0, code = 0;
    if (!bits.Read(17, &startCode) || startCode != 1 || !bits.Read(5, &version) || !bits.Read(8, &reference) ||
        !bits.Read(3, &code))
        return false;
    static const uint32_t kFixed[][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
    if (code == 0 || code == 1) {
        const unsigned fieldBits = code == 0 ? 8 : 16;
        return bits.Read(fieldBits, width) && bits.Read(fieldBits, height);
    }
    if (code - 2 >= sizeof(kFixed) / sizeof(kFixed[0]))
        return false;
    *width = kFixed[code - 2][0];
    *height = kFixed[code - 2][1];
    return true;
}

// VP6 in FLV: a byte of the pixels to crop on the right (high nibble) and
// at the bottom, for the alpha variant a 24-bit offset of the alpha frame,
// then the frame. An intra frame's header gives the shown size in
// macroblocks after a 16-bit partition offset, which is there when the
// frame has two partitions or the profile is the simple one.
bool Vp6Size(const uint8_t* data, size_t size, bool alpha, uint32_t* width, uint32_t* height)
{
    const size_t frameStart = alpha ? 4 : 1;
    if (size < frameStart + 2)
        return false;
    const uint8_t adjust = data[0];
    const uint8_t* frame = data + frameStart;
    if (frame[0] & 0x80)
        return false;  // not an intra frame: no size
    const bool twoPartitions = frame[0] & 1;
    const unsigned profile = (frame[1] >> 1) & 3;
    // After the two header bytes and the offset: the coded rows and
    // columns, then the shown ones.
    const size_t shown = 2 + (twoPartitions || profile == 0 ? 2 : 0) + 2;
    if (size < frameStart + shown + 2)
        return false;
    const uint32_t shownRows = frame[shown], shownColumns = frame[shown + 1];
    if (shownColumns * 16 <= uint32_t(adjust >> 4) || shownRows * 16 <= uint32_t(adjust & 15))
        return false;
    *width = shownColumns * 16 - (adjust >> 4);
    *height = shownRows * 16 - (adjust & 15);
    return true;
}

// Screen video (both versions): 4-bit block width, 12-bit image width,
// 4-bit block height, 12-bit image height.
bool ScreenVideoSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height)
{
    if (size < 4)
        return false;
    *width = (uint32_t(data[0] & 15) << 8) | data[1];
    *height = (uint32_t(data[2] & 15) << 8) | data[3];
    return true;
}

// The size of a key frame's picture (the payload after the tag's first
// byte), for the codecs whose header tells it cheaply.
bool PictureSize(uint8_t codec, const uint8_t* data, size_t size, uint32_t* width, uint32_t* height)
{
    switch (codec) {
    case kSorensonH263:
        return SorensonSize(data, size, width, height);
    case kVp6:
    case kVp6Alpha:
        return Vp6Size(data, size, codec == kVp6Alpha, width, height);
    case kScreenVideo:
    case kScreenVideo2:
        return ScreenVideoSize(data, size, width, height);
    default:
        return false;
    }
}

// The sample rate of an MPEG audio frame header (sync, version, layer,
// protection, bit rate, rate index); 0 when it is not one.
uint32_t MpegAudioRate(const uint8_t* header, size_t size)
{
    if (size < 3 || header[0] != 0xFF || (header[1] & 0xE0) != 0xE0)
        return 0;
    const unsigned version = (header[1] >> 3) & 3, layer = (header[1] >> 1) & 3, index = (header[2] >> 2) & 3;
    if (version == 1 || layer == 0 || index == 3)
        return 0;
    static const uint32_t kMpeg1Rates[] = {44100, 48000, 32000};
    const unsigned shift = version == 3 ? 0 : version == 2 ? 1 : 2;  // MPEG-1, MPEG-2, MPEG-2.5
    return kMpeg1Rates[index] >> shift;
}

// The sample rate of an audio tag: the few formats whose rate the flags
// cannot say carry it elsewhere (MP3 in its frame header).
double AudioRate(const uint8_t* payload, size_t size)
{
    const uint8_t format = payload[0] >> 4;
    switch (format) {
    case kMp3:
        if (const uint32_t rate = MpegAudioRate(payload + 1, size - 1))
            return rate;
        break;
    case kMp38k:
    case kNellymoser8k:
        return 8000;
    case kNellymoser16k:
        return 16000;
    default:
        break;
    }
    static const double kFlagRates[] = {5512.5, 11025, 22050, 44100};
    return kFlagRates[(payload[0] >> 2) & 3];
}

SStreamFacts GatherFacts(const CFlvFile& file)
{
    SStreamFacts facts;
    const std::vector<SFlvTag>& tags = file.Tags();
    for (size_t i = 0; i < tags.size(); ++i) {
        const SFlvTag& tag = tags[i];
        const uint8_t* payload = file.Payload(tag);
        if (tag.type == kFlvVideoTag) {
            facts.videoPayloadBytes += tag.dataSize;
            facts.videoTagBytes += tag.TotalSize();
            if (tag.dataSize == 0)
                continue;
            const uint8_t frameType = payload[0] >> 4, codec = payload[0] & 15;
            if (!facts.hasVideo) {
                facts.hasVideo = true;
                facts.videoCodec = codec;
            }
            // Command frames and AVC's decoder set-up and end of sequence
            // carry no picture.
            if (frameType == kCommandFrame || (codec == kAvc && (tag.dataSize < 2 || payload[1] != 1)))
                continue;
            facts.firstVideoTime =
                facts.videoFrames == 0 ? tag.timestamp : std::min(facts.firstVideoTime, tag.timestamp);
            facts.lastVideoTime = std::max(facts.lastVideoTime, tag.timestamp);
            facts.lastTime = std::max(facts.lastTime, tag.timestamp);
            ++facts.videoFrames;
            if (frameType != kKeyFrame)
                continue;
            facts.keyframeTags.push_back(i);
            uint32_t width = 0, height = 0;
            if (facts.width == 0 && PictureSize(codec, payload + 1, tag.dataSize - 1, &width, &height) && width > 0 &&
                height > 0) {
                facts.width = width;
                facts.height = height;
            }
        } else if (tag.type == kFlvAudioTag) {
            facts.audioPayloadBytes += tag.dataSize;
            facts.audioTagBytes += tag.TotalSize();
            if (tag.dataSize == 0)
                continue;
            if (!facts.hasAudio) {
                facts.hasAudio = true;
                facts.audioCodec = payload[0] >> 4;
                facts.sampleRate = AudioRate(payload, tag.dataSize);
                facts.sampleSize = (payload[0] & 2) ? 16 : 8;
                facts.stereo = payload[0] & 1;
            }
            facts.firstAudioTime =
                facts.audioFrames == 0 ? tag.timestamp : std::min(facts.firstAudioTime, tag.timestamp);
            facts.lastAudioTime = std::max(facts.lastAudioTime, tag.timestamp);
            facts.lastTime = std::max(facts.lastTime, tag.timestamp);
            ++facts.audioFrames;
        }
    }
    return facts;
}

// Frames a second from the frames' span; 0 when under two frames or no span.
double FrameRate(const SStreamFacts& facts)
{
    if (facts.videoFrames < 2 || facts.lastVideoTime <= facts.firstVideoTime)
        return 0;
    return (facts.videoFrames - 1) * 1000.0 / (facts.lastVideoTime - facts.firstVideoTime);
}

// Seconds up to the end of the last frame of either stream: its time
// stamp and the stream's mean frame interval.
double Duration(const SStreamFacts& facts)
{
    double end = 0;
    if (facts.videoFrames > 0) {
        const double rate = FrameRate(facts);
        end = facts.lastVideoTime + (rate > 0 ? 1000.0 / rate : 0);
    }
    if (facts.audioFrames > 0) {
        const double interval = facts.audioFrames < 2 ? 0 : double(facts.lastAudioTime - facts.firstAudioTime) /
                                                                 (facts.audioFrames - 1);
        end = std::max(end, facts.lastAudioTime + interval);
    }
    return end / 1000.0;
}

// AMF0, the encoding of script tags: big-endian values behind a type byte;
// property names as a 16-bit length and the characters.
class CAmfWriter {
public:
    void Name(const char* name)
    {
        const size_t length = std::strlen(name);
        Byte(uint8_t(length >> 8));
        Byte(uint8_t(length));
        m_bytes.insert(m_bytes.end(), name, name + length);
    }
    void String(const char* text)
    {
        Byte(2);
        Name(text);
    }
    void Number(double value)
    {
        Byte(0);
        uint64_t bits = 0;
        static_assert(sizeof(bits) == sizeof(value), "AMF0 numbers are IEEE doubles");
        std::memcpy(&bits, &value, sizeof(bits));
        for (int shift = 56; shift >= 0; shift -= 8)
            Byte(uint8_t(bits >> shift));
    }
    void Boolean(bool value)
    {
        Byte(1);
        Byte(value ? 1 : 0);
    }
    void NumberArray(const std::vector<double>& values)
    {
        Byte(10);
        Big32(uint32_t(values.size()));
        for (double value : values)
            Number(value);
    }
    void BeginObject() { Byte(3); }
    void BeginEcmaArray(uint32_t count)
    {
        Byte(8);
        Big32(count);
    }
    // An object's and an ECMA array's end: an empty name and the end marker.
    void End()
    {
        Name("");
        Byte(9);
    }
    void Byte(uint8_t value) { m_bytes.push_back(value); }
    void Big32(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            Byte(uint8_t(value >> shift));
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The metadata's payload. Every value is a fixed-size number or boolean,
// so its size depends only on the facts' streams and the number of key
// frames, not on the file size or the positions it reports.
std::vector<uint8_t> MetadataPayload(const CFlvFile& file, const SStreamFacts& facts, uint64_t fileSize,
                                     uint64_t headerBytes, const std::vector<uint64_t>& keyframePositions)
{
    const double duration = Duration(facts);
    const double frameRate = FrameRate(facts);
    auto kilobitsPerSecond = [duration](uint64_t bytes) { return duration > 0 ? bytes * 8 / 1000.0 / duration : 0.0; };
    std::vector<double> times, positions;
    for (size_t i = 0; i < facts.keyframeTags.size(); ++i) {
        times.push_back(file.Tags()[facts.keyframeTags[i]].timestamp / 1000.0);
        positions.push_back(double(keyframePositions[i]));
    }

    CAmfWriter properties;
    uint32_t count = 0;
    auto number = [&](const char* name, double value) {
        properties.Name(name);
        properties.Number(value);
        ++count;
    };
    auto boolean = [&](const char* name, bool value) {
        properties.Name(name);
        properties.Boolean(value);
        ++count;
    };
    number("duration", duration);
    number("lasttimestamp", facts.lastTime / 1000.0);
    if (!facts.keyframeTags.empty())
        number("lastkeyframetimestamp", file.Tags()[facts.keyframeTags.back()].timestamp / 1000.0);
    if (facts.hasVideo) {
        if (facts.width > 0) {
            number("width", facts.width);
            number("height", facts.height);
        }
        number("videodatarate", kilobitsPerSecond(facts.videoPayloadBytes));
        if (frameRate > 0)
            number("framerate", frameRate);
        number("videocodecid", facts.videoCodec);
    }
    if (facts.hasAudio) {
        number("audiodatarate", kilobitsPerSecond(facts.audioPayloadBytes));
        number("audiosamplerate", facts.sampleRate);
        number("audiosamplesize", facts.sampleSize);
        boolean("stereo", facts.stereo);
        number("audiocodecid", facts.audioCodec);
    }
    number("filesize", double(fileSize));
    // The tags' bytes with their back-pointers: all of them, the video's
    // and the audio's.
    number("datasize", double(fileSize - headerBytes));
    number("videosize", double(facts.videoTagBytes));
    number("audiosize", double(facts.audioTagBytes));
    boolean("hasVideo", facts.hasVideo);
    boolean("hasAudio", facts.hasAudio);
    boolean("hasKeyframes", !facts.keyframeTags.empty());
    boolean("hasMetadata", true);
    properties.Name("keyframes");
    properties.BeginObject();
    properties.Name("times");
    properties.NumberArray(times);
    properties.Name("filepositions");
    properties.NumberArray(positions);
    properties.End();
    ++count;

    CAmfWriter payload;
    payload.String("onMetaData");
    payload.BeginEcmaArray(count);
    payload.Bytes().insert(payload.Bytes().end(), properties.Bytes().begin(), properties.Bytes().end());
    payload.End();
    return payload.Bytes();
}

void PutBig24(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 16);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value);
}

void PutBig32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    PutBig24(p + 1, value);
}

}  // namespace

CFlvMetaWriter::CFlvMetaWriter(const CFlvFile& file) : m_file(file)
{
    const SStreamFacts facts = GatherFacts(file);
    const uint64_t headerBytes = uint64_t(file.HeaderSize()) + kFlvBackPointerSize;
    // Laid out once with placeholders to learn the metadata's size, which
    // fixes where every tag after it lands.
    std::vector<uint64_t> positions(facts.keyframeTags.size(), 0);
    const size_t metadataSize = MetadataPayload(file, facts, 0, headerBytes, positions).size();
    const uint64_t metadataTagBytes = kFlvTagHeaderSize + uint64_t(metadataSize) + kFlvBackPointerSize;
    uint64_t offset = headerBytes + metadataTagBytes;
    size_t next = 0;
    const std::vector<SFlvTag>& tags = file.Tags();
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].isMetadata)
            continue;
        if (next < facts.keyframeTags.size() && facts.keyframeTags[next] == i)
            positions[next++] = offset;
        offset += tags[i].TotalSize();
    }
    m_fileSize = offset;
    m_metadata = MetadataPayload(file, facts, m_fileSize, headerBytes, positions);
    if (m_metadata.size() > kMaxTagDataSize)
        m_error = "the key frame index does not fit in a script tag";
}

bool CFlvMetaWriter::Write(const Sink& sink) const
{
    if (!m_error.empty())
        return false;
    uint8_t backPointer[kFlvBackPointerSize] = {};
    if (!sink(m_file.Data(), m_file.HeaderSize()) || !sink(backPointer, sizeof(backPointer)))
        return false;
    uint8_t head[kFlvTagHeaderSize] = {};
    head[0] = kFlvScriptTag;
    PutBig24(head + 1, uint32_t(m_metadata.size()));
    PutBig32(backPointer, uint32_t(sizeof(head) + m_metadata.size()));
    if (!sink(head, sizeof(head)) || !sink(m_metadata.data(), m_metadata.size()) ||
        !sink(backPointer, sizeof(backPointer)))
        return false;
    for (const SFlvTag& tag : m_file.Tags()) {
        if (tag.isMetadata)
            continue;
        PutBig32(backPointer, uint32_t(kFlvTagHeaderSize + tag.dataSize));
        if (!sink(m_file.Data() + tag.offset, kFlvTagHeaderSize + tag.dataSize) ||
            !sink(backPointer, sizeof(backPointer)))
            return false;
    }
    return true;
}
