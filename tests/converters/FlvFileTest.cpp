// The FLV reader takes a well-formed file tag by tag and refuses every kind
// of damage before anything reads a tag's payload.
#include "platform/converters/FlvFile.h"
#include "tests/converters/FlvTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Takes its own copy, so the caller's file stays whole for the next case. dropped must not exceed
// the size, or the subtraction wraps round to a huge count.
Bytes Cut(Bytes bytes, size_t dropped)
{
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

// at() throws on an offset outside the file, so a wrong offset in a case can't write past the
// buffer.
Bytes With(Bytes bytes, size_t at, uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

Bytes Plus(Bytes bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// A file of one key frame and one audio tag: header 9, back-pointer 4,
// the video tag at 13 (11 + 9 + 4 bytes), the audio tag at 37.
Bytes TwoTags()
{
    return CFlvBytes().Tag(9, 0, VideoPayload(1, 2)).Tag(8, 0, Mp3Payload()).Get();
}

// The three lists run parallel, one entry per expected tag; the test loops over offsets and
// indexes the other two with the same i, so their lengths must agree.
struct SWellFormed {
    const char* what;
    Bytes file;
    std::vector<uint64_t> offsets;
    std::vector<uint32_t> times;
    std::vector<bool> metadata;
};

TEST(FlvFileTest, ReadsEveryTagOfAWellFormedFile)
{
    // Offsets count from the file's start: three extension bytes move the first tag from 13 to 9 +
    // 3 + 4 = 16, and a script tag takes 11 + 4 = 15 bytes besides its payload.
    const SWellFormed cases[] = {
        {"the header alone", CFlvBytes().Get(), {}, {}, {}},
        {"a video and an audio tag", TwoTags(), {13, 37}, {0, 0}, {false, false}},
        {"a header extension is skipped", CFlvBytes(5, {1, 2, 3}).Tag(9, 40, VideoPayload(2, 2)).Get(), {16}, {40},
         {false}},
        {"the extended time stamp byte is the top byte",
         CFlvBytes().Tag(8, 0x12345678, Mp3Payload()).Get(), {13}, {0x12345678}, {false}},
        {"an empty payload", CFlvBytes().Tag(9, 7, {}).Get(), {13}, {7}, {false}},
        {"a wrong back-pointer is no reason to refuse the tags",
         CFlvBytes().Tag(9, 0, VideoPayload(1, 2), 99).Tag(9, 40, VideoPayload(2, 2), 0).Get(), {13, 37}, {0, 40},
         {false, false}},
        {"onMetaData and another script tag told apart",
         CFlvBytes().Tag(18, 0, MetadataPayload()).Tag(18, 5, MetadataPayload("onCuePoint")).Get(),
         {13, 13 + 15 + MetadataPayload().size()}, {0, 5}, {true, false}},
        {"a name that only starts like onMetaData", CFlvBytes().Tag(18, 0, MetadataPayload("onMetaDataX")).Get(), {13},
         {0}, {false}},
    };
    for (const SWellFormed& c : cases) {
        SCOPED_TRACE(c.what);
        CFlvFile flv;
        ASSERT_TRUE(flv.Parse(c.file.data(), c.file.size())) << flv.Error();
        // Stops here on a wrong count, since the loop below indexes Tags() without a check.
        ASSERT_EQ(flv.Tags().size(), c.offsets.size());
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(flv.Tags()[i].offset, c.offsets[i]);
            EXPECT_EQ(flv.Tags()[i].timestamp, c.times[i]);
            EXPECT_EQ(flv.Tags()[i].isMetadata, c.metadata[i]);
            // An offset points at the tag's header, whose first byte is the type, not at the
            // payload.
            EXPECT_EQ(flv.Tags()[i].type, c.file[c.offsets[i]]);
        }
    }
}

TEST(FlvFileTest, RefusesWhatIsNotAWholeFlvFile)
{
    const Bytes good = TwoTags();
    // Bytes 5 to 8 hold the data offset, high byte first, so 0xF0 at 7 makes it 0xF009. Likewise
    // 0x10 at 13 + 1 turns the video tag's size from 9 into 0x100009. Cut by 5 loses the
    // back-pointer and one payload byte.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"an empty file", {}},
        {"the signature alone", {'F', 'L', 'V'}},
        {"a header cut short", Bytes(good.begin(), good.begin() + 8)},
        {"no first back-pointer", Bytes(good.begin(), good.begin() + 11)},
        {"another signature", With(good, 2, 'X')},
        {"a JPEG file", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1}},
        {"version 2", With(good, 3, 2)},
        {"a data offset inside the header", With(good, 8, 8)},
        {"a data offset past the end", With(good, 7, 0xF0)},
        {"a tag header cut short", Bytes(good.begin(), good.begin() + 37 + 5)},
        {"the last tag's payload cut short", Cut(good, 5)},
        {"the last back-pointer cut short", Cut(good, 1)},
        {"a data size past the end", With(good, 13 + 1, 0x10)},
        {"an unknown tag type", With(good, 13, 7)},
        {"an enciphered tag (filter bit)", With(good, 13, 9 | 0x20)},
        {"reserved bits of the type byte", With(good, 13, 9 | 0x40)},
        {"a stream id", With(good, 13 + 10, 1)},
        {"a few bytes after the last tag", Plus(good, {0, 0, 0})},
        {"garbage after the last tag", Plus(good, Bytes(40, 0xA5))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh reader for each case, so no error or tag carries over from the one before.
        CFlvFile flv;
        EXPECT_FALSE(flv.Parse(c.file.data(), c.file.size()));
        EXPECT_FALSE(flv.Error().empty());
        // Holds even where the first tag is sound and the damage comes later: a refused file gives
        // no partial list.
        EXPECT_TRUE(flv.Tags().empty());
    }
}

}  // namespace
