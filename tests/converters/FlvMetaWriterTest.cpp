// The rewritten FLV file: one onMetaData tag in front whose key frame index
// points at the key frames' tags in the new file, every other tag byte for
// byte, every back-pointer right. Checked on files ffmpeg wrote (made at
// build time, with ffmpeg's own onMetaData to replace) and on files built
// here for what ffmpeg does not write.
#include "platform/converters/FlvFile.h"
#include "platform/converters/FlvMetaWriter.h"
#include "tests/converters/FlvTestSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct SRewritten {
    Bytes file;
    std::vector<SWalkedTag> tags;  // the new file's, the metadata first
    SAmfValue metadata;
};

double Property(const SAmfValue& metadata, const std::string& name)
{
    auto found = metadata.properties.find(name);
    return found == metadata.properties.end() ? -1 : found->second.kind == SAmfValue::kBoolean ? found->second.boolean
                                                                                               : found->second.number;
}

bool Has(const SAmfValue& metadata, const std::string& name) { return metadata.properties.count(name) != 0; }

// Rewrites `input` and checks what holds for every file: the layout, the
// tags kept, the sizes and the key frame index.
void Rewrite(const Bytes& input, SRewritten* out)
{
    CFlvFile in;
    ASSERT_TRUE(in.Parse(input.data(), input.size())) << in.Error();
    CFlvMetaWriter writer(in);
    ASSERT_TRUE(writer.Error().empty()) << writer.Error();
    ASSERT_TRUE(writer.Write([out](const uint8_t* bytes, size_t count) {
        out->file.insert(out->file.end(), bytes, bytes + count);
        return true;
    }));
    ASSERT_EQ(writer.FileSize(), out->file.size());
    const uint32_t headerSize = in.HeaderSize();
    ASSERT_TRUE(std::equal(input.begin(), input.begin() + headerSize, out->file.begin())) << "the header changed";

    std::string error;
    ASSERT_TRUE(WalkTags(out->file, &out->tags, &error)) << error;
    ASSERT_FALSE(out->tags.empty());
    std::string name;
    ASSERT_EQ(out->tags[0].type, 18);
    ASSERT_EQ(out->tags[0].timestamp, 0u);
    ASSERT_TRUE(ReadScriptPayload(out->tags[0].payload, &name, &out->metadata, &error)) << error;
    ASSERT_EQ(name, "onMetaData");

    // Every tag but the old metadata, in order, byte for byte.
    std::vector<const SFlvTag*> kept;
    for (const SFlvTag& tag : in.Tags())
        if (!tag.isMetadata)
            kept.push_back(&tag);
    ASSERT_EQ(out->tags.size(), kept.size() + 1);
    for (size_t i = 0; i < kept.size(); ++i) {
        const uint8_t* was = input.data() + kept[i]->offset;
        EXPECT_TRUE(std::equal(was, was + 11 + kept[i]->dataSize, out->file.begin() + out->tags[i + 1].offset))
            << "tag " << i << " changed";
    }

    const SAmfValue& metadata = out->metadata;
    EXPECT_EQ(Property(metadata, "filesize"), double(out->file.size()));
    EXPECT_EQ(Property(metadata, "datasize"), double(out->file.size() - headerSize - 4));
    EXPECT_EQ(Property(metadata, "hasMetadata"), 1);
    double videoBytes = 0, audioBytes = 0;
    std::vector<double> times, positions;
    for (const SWalkedTag& tag : out->tags) {
        if (tag.type == 9) {
            videoBytes += 15 + tag.payload.size();
            if (!tag.payload.empty() && tag.payload[0] >> 4 == 1) {
                times.push_back(tag.timestamp / 1000.0);
                positions.push_back(double(tag.offset));
            }
        } else if (tag.type == 8) {
            audioBytes += 15 + tag.payload.size();
        }
    }
    EXPECT_EQ(Property(metadata, "videosize"), videoBytes);
    EXPECT_EQ(Property(metadata, "audiosize"), audioBytes);
    ASSERT_TRUE(Has(metadata, "keyframes"));
    const SAmfValue& keyframes = metadata.properties.at("keyframes");
    EXPECT_EQ(Numbers(keyframes, "times"), times);
    EXPECT_EQ(Numbers(keyframes, "filepositions"), positions);
    EXPECT_EQ(Property(metadata, "hasKeyframes"), positions.empty() ? 0 : 1);
    if (!times.empty()) {
        EXPECT_EQ(Property(metadata, "lastkeyframetimestamp"), times.back());
    }
}

TEST(FlvMetaWriterTest, FilesFfmpegWroteGetTheirStreamsAndKeyFrameIndex)
{
    const struct {
        const char* file;
        double width, height, frameRate, duration;
        size_t keyframes;
        bool audio;
    } cases[] = {
        // 3 s at 10 frames a second, a key frame every 7, MP3 at 22050 Hz
        // mono: ffmpeg's custom 8-bit picture size.
        {"h263-mp3.flv", 200, 150, 10, 3.0, 5, true},
        // 2 s at 25 frames a second, a key frame every 12, no sound: the
        // custom 16-bit picture size.
        {"h263-only.flv", 400, 300, 25, 2.0, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes input = ReadFileBytes(HostPath(std::string(VL_FLV_FIXTURES) + "/" + c.file));
        ASSERT_FALSE(input.empty()) << "the fixture is missing";
        SRewritten out;
        ASSERT_NO_FATAL_FAILURE(Rewrite(input, &out));
        const SAmfValue& metadata = out.metadata;
        EXPECT_EQ(Property(metadata, "width"), c.width);
        EXPECT_EQ(Property(metadata, "height"), c.height);
        EXPECT_NEAR(Property(metadata, "framerate"), c.frameRate, 0.01);
        EXPECT_NEAR(Property(metadata, "duration"), c.duration, 0.1);
        EXPECT_EQ(Numbers(metadata.properties.at("keyframes"), "times").size(), c.keyframes);
        EXPECT_EQ(Property(metadata, "videocodecid"), 2);
        EXPECT_EQ(Property(metadata, "hasVideo"), 1);
        EXPECT_EQ(Property(metadata, "hasAudio"), c.audio ? 1 : 0);
        EXPECT_EQ(Has(metadata, "audiosamplerate"), c.audio);
        if (c.audio) {
            EXPECT_EQ(Property(metadata, "audiocodecid"), 2);
            EXPECT_EQ(Property(metadata, "audiosamplerate"), 22050);
            EXPECT_EQ(Property(metadata, "audiosamplesize"), 16);
            EXPECT_EQ(Property(metadata, "stereo"), 0);
        }
        // The rates in kbit/s over the duration, from the payloads.
        double videoPayload = 0, last = 0;
        for (const SWalkedTag& tag : out.tags) {
            if (tag.type == 9)
                videoPayload += tag.payload.size();
            if (tag.type != 18)
                last = std::max(last, tag.timestamp / 1000.0);
        }
        EXPECT_NEAR(Property(metadata, "videodatarate"), videoPayload * 8 / 1000 / Property(metadata, "duration"),
                    0.001);
        EXPECT_EQ(Property(metadata, "lasttimestamp"), last);

        // A second run replaces the metadata with the same: the new file's
        // layout does not depend on the old metadata's size.
        SRewritten again;
        ASSERT_NO_FATAL_FAILURE(Rewrite(out.file, &again));
        EXPECT_TRUE(again.file == out.file);
    }
}

TEST(FlvMetaWriterTest, KeepsOtherTagsAndHeaderExtensionAndRepairsBackPointers)
{
    // Two old metadata tags (one in the middle), a cue point, a header
    // extension, wrong back-pointers and a time stamp past 24 bits.
    const Bytes input = CFlvBytes(5, {0xDE, 0xAD, 0xBE, 0xEF})
                            .Tag(18, 0, MetadataPayload())
                            .Tag(9, 0, VideoPayload(1, 2), 0)
                            .Tag(8, 0, Mp3Payload(), 12345)
                            .Tag(18, 20, MetadataPayload("onCuePoint"))
                            .Tag(18, 30, MetadataPayload())
                            .Tag(9, 40, VideoPayload(2, 2))
                            .Tag(9, 0x01000010, VideoPayload(1, 2))
                            .Get();
    SRewritten out;
    ASSERT_NO_FATAL_FAILURE(Rewrite(input, &out));
    ASSERT_EQ(out.tags.size(), 6u);
    EXPECT_EQ(out.tags[3].type, 18);  // the cue point, where it was
    EXPECT_EQ(Numbers(out.metadata.properties.at("keyframes"), "times"), (std::vector<double>{0, 16777.232}));
    EXPECT_EQ(Property(out.metadata, "lasttimestamp"), 16777.232);
}

TEST(FlvMetaWriterTest, AFileWithoutTagsGetsMetadataOfNothing)
{
    SRewritten out;
    ASSERT_NO_FATAL_FAILURE(Rewrite(CFlvBytes().Get(), &out));
    EXPECT_EQ(out.tags.size(), 1u);
    EXPECT_EQ(Property(out.metadata, "duration"), 0);
    EXPECT_EQ(Property(out.metadata, "hasVideo"), 0);
    EXPECT_EQ(Property(out.metadata, "hasAudio"), 0);
    EXPECT_FALSE(Has(out.metadata, "width"));
}

// H.263's picture header bits: start code, version, temporal reference,
// size code and, for the custom codes, the size.
Bytes SorensonHeader(uint32_t code, uint32_t width = 0, uint32_t height = 0)
{
    std::vector<std::pair<uint32_t, unsigned>> fields = {{1, 17}, {0, 5}, {0, 8}, {code, 3}};
    if (code <= 1) {
        fields.push_back({width, code == 0 ? 8u : 16u});
        fields.push_back({height, code == 0 ? 8u : 16u});
    }
    Bytes bytes(9, 0);
    unsigned position = 0;
    for (const auto& field : fields)
        for (unsigned bit = field.second; bit-- > 0; ++position)
            if ((field.first >> bit) & 1)
                bytes[position / 8] |= uint8_t(0x80 >> (position % 8));
    return bytes;
}

Bytes Head(Bytes bytes, size_t count)
{
    bytes.resize(count);
    return bytes;
}

TEST(FlvMetaWriterTest, ReadsThePictureSizeOfTheFirstKeyFrame)
{
    const struct {
        const char* what;
        uint8_t codec;
        Bytes picture;
        double width, height;  // -1: not reported
    } cases[] = {
        {"H.263 custom 8-bit", 2, SorensonHeader(0, 200, 150), 200, 150},
        {"H.263 custom 16-bit", 2, SorensonHeader(1, 1280, 720), 1280, 720},
        {"H.263 CIF", 2, SorensonHeader(2), 352, 288},
        {"H.263 QCIF", 2, SorensonHeader(3), 176, 144},
        {"H.263 SQCIF", 2, SorensonHeader(4), 128, 96},
        {"H.263 320x240", 2, SorensonHeader(5), 320, 240},
        {"H.263 160x120", 2, SorensonHeader(6), 160, 120},
        {"H.263 reserved size code", 2, SorensonHeader(7), -1, -1},
        {"H.263 without its start code", 2, Bytes(9, 0xFF), -1, -1},
        {"H.263 cut inside the size", 2, Head(SorensonHeader(1, 1280, 720), 5), -1, -1},
        // Crop 8 right and 4 down; one partition, advanced profile: no
        // partition offset before 15 rows and 20 columns of macroblocks.
        {"VP6", 4, {0x84, 0x46, 0x36, 15, 20, 15, 20}, 312, 236},
        // Simple profile: a 16-bit partition offset first.
        {"VP6 simple profile", 4, {0x00, 0x46, 0x30, 0x00, 0x10, 9, 11, 9, 11}, 176, 144},
        {"VP6 with alpha", 5, {0x00, 0x00, 0x00, 0x20, 0x46, 0x36, 15, 20, 15, 20}, 320, 240},
        {"VP6 inter frame", 4, {0x00, 0xC6, 0x36, 15, 20, 15, 20}, -1, -1},
        {"VP6 cut short", 4, {0x00, 0x46, 0x36, 15}, -1, -1},
        {"screen video", 3, {0x32, 0x80, 0x31, 0xE0}, 640, 480},
        {"AVC: not read", 7, {1, 0, 0, 0, 0x65, 0x88}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An inter frame before the key frame is not where the size is read.
        SRewritten out;
        ASSERT_NO_FATAL_FAILURE(Rewrite(CFlvBytes()
                                            .Tag(9, 0, VideoPayload(2, c.codec, SorensonHeader(3)))
                                            .Tag(9, 40, VideoPayload(1, c.codec, c.picture))
                                            .Get(),
                                        &out));
        EXPECT_EQ(Property(out.metadata, "width"), c.width);
        EXPECT_EQ(Property(out.metadata, "height"), c.height);
        EXPECT_EQ(Property(out.metadata, "videocodecid"), c.codec);
    }
}

TEST(FlvMetaWriterTest, ReadsTheSampleRateWhereTheFormatKeepsIt)
{
    const struct {
        const char* what;
        Bytes payload;
        double rate, size, stereo;
    } cases[] = {
        {"MP3: its frame header", Mp3Payload(), 22050, 16, 0},
        // Flagged 22 kHz, but the MPEG-2 frame says 24000.
        {"MP3 at a rate FLV's flags lack", {0x2B, 0xFF, 0xF3, 0x84, 0xC4}, 24000, 16, 1},
        {"MPEG-2.5 MP3, flagged 22 kHz", {0x2A, 0xFF, 0xE3, 0x80, 0xC4}, 11025, 16, 0},
        {"MP3 without a frame header: the flags", {0x2E, 0x00, 0x00}, 44100, 16, 0},
        {"PCM at 5.5 kHz, 8-bit", {0x30, 0x80}, 5512.5, 8, 0},
        {"PCM at 11 kHz stereo", {0x37, 0x80, 0x80}, 11025, 16, 1},
        {"Nellymoser 8 kHz", {0x52, 0x00}, 8000, 16, 0},
        {"MP3 8 kHz", {0xE2, 0x00}, 8000, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SRewritten out;
        ASSERT_NO_FATAL_FAILURE(Rewrite(CFlvBytes().Tag(8, 0, c.payload).Tag(8, 26, c.payload).Get(), &out));
        EXPECT_EQ(Property(out.metadata, "audiosamplerate"), c.rate);
        EXPECT_EQ(Property(out.metadata, "audiosamplesize"), c.size);
        EXPECT_EQ(Property(out.metadata, "stereo"), c.stereo);
        EXPECT_EQ(Property(out.metadata, "audiocodecid"), c.payload[0] >> 4);
        EXPECT_NEAR(Property(out.metadata, "duration"), 0.052, 1e-9);
        EXPECT_FALSE(Has(out.metadata, "videocodecid"));
    }
}

}  // namespace
