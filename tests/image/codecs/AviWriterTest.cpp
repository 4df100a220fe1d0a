// The AVI writer: its files read back chunk by chunk as RIFF says (sizes,
// stream headers, counts, padding, the index pointing at each chunk), with
// and without sound; a file that cannot be finished is removed; and under
// Windows the system's AVIFile reads the frames and the sound it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "image/codecs/AviWriter.h"
#include "tests/support/TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#include <vfw.h>
#endif

namespace {

// Reads little-endian, as RIFF stores numbers. The checked access throws on an offset past the
// end, so a short file fails the test and does not read stray memory.
uint32_t Get32(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
           static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}
uint16_t Get16(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
std::string Tag(const std::vector<unsigned char>& b, size_t at)
{
    return std::string(reinterpret_cast<const char*>(&b.at(at)), 4);
}

// A test folder's path as the C library of this platform takes it.
std::string Local(const std::string& path)
{
    // The tests build paths with backslashes, which elsewhere than on Windows would be ordinary
    // characters in a file name.
    std::string local = path;
#ifndef _WIN32
    for (char& c : local)
        if (c == '\\')
            c = '/';
#endif
    return local;
}

bool Exists(const std::string& path)
{
    FILE* file = std::fopen(Local(path).c_str(), "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

// One chunk of the movi list as read back.
struct Chunk {
    std::string id;
    // The index points at a chunk's id, not at its data, so this is the offset to compare with.
    size_t at;  // offset of the chunk's id in the file
    std::vector<unsigned char> data;
};

// The parts of a file a reader relies on, found by walking its lists.
struct ParsedAvi {
    // Keyed by stream type, so a second stream of the same type would replace the first; the files
    // written here have at most one of each.
    std::map<std::string, size_t> streamHeaders;  // "vids"/"auds" -> offset of the strh data
    std::map<std::string, size_t> formats;        // same keys -> offset of the strf data
    std::map<std::string, uint32_t> formatSizes;
    // Zero means not found. It cannot be a real position, since the file starts with the RIFF tag.
    size_t mainHeader = 0;
    size_t moviType = 0;  // offset of the "movi" FOURCC
    std::vector<Chunk> chunks;
    size_t index = 0;  // offset of the idx1 data
    uint32_t indexBytes = 0;
};

// Walks the file; every size must stay inside its parent, so a wrong size
// field fails here rather than reading garbage.
void Parse(const std::vector<unsigned char>& b, ParsedAvi* out)
{
    ASSERT_GE(b.size(), 12u);
    ASSERT_EQ("RIFF", Tag(b, 0));
    // The size field leaves out the tag and itself, 8 bytes together.
    ASSERT_EQ(b.size() - 8, Get32(b, 4)) << "the RIFF size is the file's";
    ASSERT_EQ("AVI ", Tag(b, 8));
    // A format chunk does not say which stream it is for; it belongs to the header before it. The
    // type is kept here from one chunk to the next.
    std::string streamType;
    // A std::function, so that the lambda can call itself for nested lists. An assertion inside
    // leaves only the current level, so callers of Parse have to ask HasFatalFailure before using
    // the result.
    std::function<void(size_t, size_t, bool)> walk = [&](size_t from, size_t to, bool inMovi) {
        size_t at = from;
        while (at < to) {
            ASSERT_LE(at + 8, to);
            const std::string id = Tag(b, at);
            const uint32_t size = Get32(b, at + 4);
            // Checked before anything is read from the chunk, so the copies and the nested walk
            // below stay inside the parent.
            ASSERT_LE(at + 8 + size, to) << id << " at " << at << " runs past its list";
            if (id == "LIST") {
                const std::string type = Tag(b, at + 8);
                if (type == "movi")
                    out->moviType = at + 8;
                // A list's size includes its 4-byte type, so its chunks start at 12 from the
                // list's id and end at 8 plus the size.
                walk(at + 12, at + 8 + size, type == "movi");
            } else if (inMovi) {
                // Inside movi each chunk that is not a list is kept, whatever its id, so an
                // unexpected one shows up in the count.
                out->chunks.push_back({id, at, std::vector<unsigned char>(b.begin() + at + 8, b.begin() + at + 8 + size)});
            } else if (id == "avih") {
                out->mainHeader = at + 8;
            } else if (id == "strh") {
                streamType = Tag(b, at + 8);
                out->streamHeaders[streamType] = at + 8;
            } else if (id == "strf") {
                out->formats[streamType] = at + 8;
                out->formatSizes[streamType] = size;
            } else if (id == "idx1") {
                out->index = at + 8;
                out->indexBytes = size;
            }
            // Chunks start at even offsets, and the padding byte is not part of the size: 101
            // bytes take up 102, 64 take up 64.
            at += 8 + ((size + 1) & ~1u);
        }
        // Stepping past the end, for instance because a padding byte was left out of the list's
        // size, fails here.
        ASSERT_EQ(to, at) << "a list's chunks fill it exactly";
    };
    // Starts after the tag, the size and the form type, 4 bytes each.
    walk(12, b.size(), false);
}

// The seed shifts the bytes, so frames of equal size still differ and a swapped pair is noticed.
std::vector<unsigned char> Pattern(size_t size, int seed)
{
    std::vector<unsigned char> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(seed * 31 + i * 7);
    return data;
}

// The two vectors run side by side: keys[i] tells whether frame i is a key frame, so they must be
// equally long.
struct WriteCase {
    const char* name;
    bool sound;
    uint32_t compression;  // 0: uncompressed rows
    std::vector<size_t> frameSizes;
    std::vector<bool> keys;
};

TEST(AviWriterTest, FilesReadBackAsRiffSays)
{
    // The MJPG frames are plain patterns, as the test looks only at how they are stored. Their
    // sizes cover padding (101, 3), no padding (64) and an empty frame. An uncompressed frame is 8
    // * 3 * 4 = 96 bytes.
    const WriteCase cases[] = {
        {"MJPG frames of odd and even sizes", false, AviFourCC('M', 'J', 'P', 'G'), {101, 64, 0, 3}, {true, true, false, true}},
        {"uncompressed frames", false, 0, {96, 96}, {true, true}},
        {"frames with interleaved sound", true, AviFourCC('M', 'J', 'P', 'G'), {77, 1000, 33}, {true, false, true}},
    };
    CTempFolder folder;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Local(folder.Path() + "\\clip.avi");
        AviVideoFormat video;
        video.bitmap.width = 8;
        video.bitmap.height = 4;
        video.bitmap.compression = c.compression;
        video.handler = c.compression;
        // 30000 / 1001 is 29.97 frames a second, a rate that only a fraction can express.
        video.rate = 30000;
        video.scale = 1001;
        AviAudioFormat audio;
        audio.channels = 2;
        audio.samplesPerSecond = 22050;
        audio.bitsPerSample = 16;
        CAviWriter writer;
        ASSERT_TRUE(writer.Open(path, video, c.sound ? &audio : nullptr)) << writer.GetLastError();
        std::vector<std::pair<std::string, std::vector<unsigned char>>> expected;
        // RIFF names a video chunk by stream number and kind: dc for compressed data, db for
        // uncompressed rows. Sound is stream 1, hence 01wb.
        const char* videoId = c.compression ? "00dc" : "00db";
        for (size_t i = 0; i < c.frameSizes.size(); ++i) {
            const std::vector<unsigned char> frame = Pattern(c.frameSizes[i], static_cast<int>(i));
            ASSERT_TRUE(writer.WriteVideoFrame(frame.data(), frame.size(), c.keys[i]));
            expected.push_back({videoId, frame});
            if (c.sound) {
                // Whole blocks of 4 bytes, two channels of 16 bits: 20, 24 and 28 bytes for the
                // three frames.
                const std::vector<unsigned char> sound = Pattern(4 * (i + 5), 100 + static_cast<int>(i));
                ASSERT_TRUE(writer.WriteAudio(sound.data(), sound.size()));
                expected.push_back({"01wb", sound});
            }
        }
        // The file may be read only after this, since sizes, counts and the index are known once
        // the last chunk is written.
        ASSERT_TRUE(writer.Close()) << writer.GetLastError();

        const std::vector<unsigned char> b = ReadFileBytes(path);
        ParsedAvi avi;
        Parse(b, &avi);
        // A failed assertion in Parse returns from Parse alone; going on would look up offsets
        // that were not found.
        if (HasFatalFailure())
            return;
        const uint32_t frames = static_cast<uint32_t>(c.frameSizes.size());
        ASSERT_NE(0u, avi.mainHeader);
        // 1000000 * 1001 / 30000 = 33366.67, with the fraction dropped.
        EXPECT_EQ(33366u, Get32(b, avi.mainHeader)) << "microseconds a frame at 29.97";
        EXPECT_EQ(frames, Get32(b, avi.mainHeader + 16)) << "total frames";
        EXPECT_EQ(c.sound ? 2u : 1u, Get32(b, avi.mainHeader + 24)) << "streams";
        EXPECT_EQ(8u, Get32(b, avi.mainHeader + 32));
        EXPECT_EQ(4u, Get32(b, avi.mainHeader + 36));

        ASSERT_EQ(1u, avi.streamHeaders.count("vids"));
        const size_t vh = avi.streamHeaders["vids"];
        EXPECT_EQ(c.compression, Get32(b, vh + 4)) << "handler";
        EXPECT_EQ(1001u, Get32(b, vh + 20));
        EXPECT_EQ(30000u, Get32(b, vh + 24));
        EXPECT_EQ(frames, Get32(b, vh + 32)) << "video length";
        size_t largest = 0;
        for (size_t s : c.frameSizes)
            largest = std::max(largest, s);
        // A larger buffer is allowed; one too small would make a reader cut frames short.
        EXPECT_LE(largest, Get32(b, vh + 36)) << "suggested buffer holds the largest frame";
        // The size of a BITMAPINFOHEADER with no palette after it, which the header's own first
        // field repeats.
        EXPECT_EQ(40u, avi.formatSizes["vids"]);
        const size_t vf = avi.formats["vids"];
        EXPECT_EQ(40u, Get32(b, vf));
        EXPECT_EQ(8u, Get32(b, vf + 4));
        EXPECT_EQ(4u, Get32(b, vf + 8));
        EXPECT_EQ(24u, Get16(b, vf + 14));
        EXPECT_EQ(c.compression, Get32(b, vf + 16));

        EXPECT_EQ(c.sound ? 1u : 0u, avi.streamHeaders.count("auds"));
        if (c.sound) {
            const size_t ah = avi.streamHeaders["auds"];
            size_t soundBytes = 0;
            for (const auto& e : expected)
                if (e.first == "01wb")
                    soundBytes += e.second.size();
            // Rate divided by scale must be blocks a second: 88200 / 4 = 22050.
            EXPECT_EQ(4u, Get32(b, ah + 20)) << "scale: one block";
            EXPECT_EQ(22050u * 4, Get32(b, ah + 24)) << "rate: bytes a second";
            // Counted in blocks, not bytes or chunks: 20 + 24 + 28 = 72 bytes make 18.
            EXPECT_EQ(soundBytes / 4, Get32(b, ah + 32)) << "sound length in blocks";
            EXPECT_EQ(4u, Get32(b, ah + 44)) << "sample size";
            const size_t af = avi.formats["auds"];
            EXPECT_EQ(1u, Get16(b, af)) << "PCM";
            EXPECT_EQ(2u, Get16(b, af + 2));
            EXPECT_EQ(22050u, Get32(b, af + 4));
            EXPECT_EQ(22050u * 4, Get32(b, af + 8));
            EXPECT_EQ(4u, Get16(b, af + 12));
            EXPECT_EQ(16u, Get16(b, af + 14));
        }

        ASSERT_EQ(expected.size(), avi.chunks.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i].first, avi.chunks[i].id) << i;
            EXPECT_EQ(expected[i].second, avi.chunks[i].data) << i;
        }
        ASSERT_NE(0u, avi.index) << "no idx1";
        // An index entry has four 32-bit fields: id, flags, offset and size.
        ASSERT_EQ(expected.size() * 16, avi.indexBytes);
        size_t frame = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const size_t e = avi.index + i * 16;
            EXPECT_EQ(expected[i].first, Tag(b, e)) << i;
            const bool isVideo = expected[i].first != "01wb";
            // The frame counter moves only on video entries, as keys has no element for sound.
            // Sound entries are expected to carry the key flag.
            const bool key = isVideo ? c.keys[frame++] : true;
            EXPECT_EQ(key ? 0x10u : 0u, Get32(b, e + 4) & 0x10u) << "key flag of entry " << i;
            // Offsets count from the movi FOURCC.
            EXPECT_EQ(avi.chunks[i].at, avi.moviType + Get32(b, e + 8)) << i;
            // The size without the padding byte, so 101 stays 101.
            EXPECT_EQ(expected[i].second.size(), Get32(b, e + 12)) << i;
        }
    }
}

TEST(AviWriterTest, AFileThatCannotBeFinishedIsRemoved)
{
    CTempFolder folder;
    const std::string path = Local(folder.Path() + "\\broken.avi");
    AviVideoFormat video;
    video.bitmap.width = 16;
    video.bitmap.height = 16;
    video.bitmap.compression = video.handler = AviFourCC('M', 'J', 'P', 'G');
    const std::vector<unsigned char> frame = Pattern(500, 1);

    // Dropped before Close (a cancelled run).
    {
        // The block ends the writer's life without Close; its destructor has to delete the file,
        // which is really on disk until then, as the check inside shows.
        CAviWriter writer;
        ASSERT_TRUE(writer.Open(path, video, nullptr));
        ASSERT_TRUE(writer.WriteVideoFrame(frame.data(), frame.size(), true));
        EXPECT_TRUE(Exists(path));
    }
    EXPECT_FALSE(Exists(path)) << "a writer dropped before Close left its file";

    // The file would pass its size limit: the frame is refused and Close
    // fails rather than leave a file whose sizes lie.
    {
        CAviWriter writer;
        // Room for the headers and one frame of 500 bytes, but not for two.
        writer.SetMaxFileSize(1000);
        ASSERT_TRUE(writer.Open(path, video, nullptr));
        EXPECT_TRUE(writer.WriteVideoFrame(frame.data(), frame.size(), true));
        EXPECT_FALSE(writer.WriteVideoFrame(frame.data(), frame.size(), true));
        // The failure sticks: even a small frame is refused, and Close reports failure too.
        EXPECT_FALSE(writer.WriteVideoFrame(frame.data(), 10, true)) << "writing goes on after a failure";
        EXPECT_FALSE(writer.Close());
        EXPECT_FALSE(writer.GetLastError().empty());
        // Checked while the writer still exists, so it is the failed Close that removes the file
        // and not the destructor.
        EXPECT_FALSE(Exists(path));
    }

    // Sound into a file opened without it, or part of a sample.
    {
        AviAudioFormat audio;
        audio.channels = 1;
        audio.bitsPerSample = 16;
        for (bool withSound : {false, true}) {
            CAviWriter writer;
            ASSERT_TRUE(writer.Open(path, video, withSound ? &audio : nullptr));
            // Without sound the 4 bytes are whole samples and fail only because there is no audio
            // stream. With sound, 3 bytes are one and a half 16-bit samples.
            EXPECT_FALSE(writer.WriteAudio(frame.data(), withSound ? 3 : 4));
            EXPECT_FALSE(writer.Close());
            EXPECT_FALSE(Exists(path));
        }
    }

    // Formats no reader could use, and a folder that is not there.
    struct BadOpen {
        const char* name;
        int width, height;
        uint32_t rate;
        uint16_t bits;
        std::string path;
    } bad[] = {
        {"no width", 0, 16, 25, 16, path},
        {"no height", 16, 0, 25, 16, path},
        {"no frame rate", 16, 16, 0, 16, path},
        {"12-bit sound", 16, 16, 25, 12, path},
        {"missing folder", 16, 16, 25, 16, Local(folder.Path() + "\\no such folder\\x.avi")},
    };
    for (const BadOpen& c : bad) {
        SCOPED_TRACE(c.name);
        AviVideoFormat v = video;
        v.bitmap.width = c.width;
        v.bitmap.height = c.height;
        v.rate = c.rate;
        AviAudioFormat audio;
        audio.bitsPerSample = c.bits;
        CAviWriter writer;
        EXPECT_FALSE(writer.Open(c.path, v, &audio));
        EXPECT_FALSE(writer.GetLastError().empty());
        // A writer whose Open failed must refuse frames, and the next check makes sure that it
        // left no file behind.
        EXPECT_FALSE(writer.WriteVideoFrame(frame.data(), frame.size(), true));
        EXPECT_FALSE(Exists(c.path));
    }
}

#ifdef _WIN32
// The system's own reader takes the file: frame count, the picture of
// every frame, and the sound samples as written.
TEST(AviWriterTest, TheSystemsAviReaderReadsTheFile)
{
    CTempFolder folder;
    const std::string path = folder.Path() + "\\system.avi";
    const int width = 24, height = 10, frames = 6;
    // Rows are padded to 4 bytes. For 24 pixels 72 is already a multiple: (72 + 3) & ~3 = 72.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    AviVideoFormat video;
    video.bitmap.width = width;
    video.bitmap.height = height;
    video.bitmap.sizeImage = static_cast<uint32_t>(stride * height);
    video.rate = 10;
    AviAudioFormat audio;
    audio.channels = 1;
    audio.samplesPerSecond = 8000;
    audio.bitsPerSample = 16;
    std::vector<unsigned char> allSound;
    {
        CAviWriter writer;
        ASSERT_TRUE(writer.Open(path, video, &audio));
        for (int f = 0; f < frames; ++f) {
            std::vector<unsigned char> bits(stride * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Each byte depends on something else: the first on the frame, the second on
                    // the column, the third on the row. The largest values, 200, 230 and 180, fit
                    // a byte, so none wraps.
                    unsigned char* p = &bits[y * stride + x * 3];
                    p[0] = static_cast<unsigned char>(f * 40);
                    p[1] = static_cast<unsigned char>(x * 10);
                    p[2] = static_cast<unsigned char>(y * 20);
                }
            ASSERT_TRUE(writer.WriteVideoFrame(bits.data(), bits.size(), true));
            // 8000 samples a second of 2 bytes make 16000 bytes, a tenth of which is 1600.
            const std::vector<unsigned char> sound = Pattern(1600, f);  // a tenth of a second
            allSound.insert(allSound.end(), sound.begin(), sound.end());
            ASSERT_TRUE(writer.WriteAudio(sound.data(), sound.size()));
        }
        // Closing comes before the system reader opens the file, as the headers and index have to
        // be complete by then.
        ASSERT_TRUE(writer.Close()) << writer.GetLastError();
    }
    // Must come before the other AVIFile calls and is paired with AVIFileExit at the end.
    AVIFileInit();
    PAVIFILE file = nullptr;
    ASSERT_EQ(0, AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr));
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(0, AVIFileGetStream(file, &stream, streamtypeVIDEO, 0));
    EXPECT_EQ(frames, AVIStreamLength(stream));
    PGETFRAME getter = AVIStreamGetFrameOpen(stream, nullptr);
    ASSERT_NE(nullptr, getter);
    for (int f = 0; f < frames; ++f) {
        const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(getter, f));
        ASSERT_NE(nullptr, header) << f;
        // The frame comes as a packed bitmap: the header and, as 24-bit pictures have no palette,
        // the pixels straight after it. The memory belongs to the getter, so it is read before the
        // next frame is fetched.
        const unsigned char* bits = reinterpret_cast<const unsigned char*>(header) + header->biSize;
        // Samples row 3, column 5, where the writer loop put 5 * 10 = 50 and 3 * 20 = 60. Only the
        // first byte changes with the frame, so a frame delivered out of order is noticed.
        const unsigned char* p = bits + 3 * stride + 5 * 3;
        EXPECT_EQ(f * 40, p[0]) << f;
        EXPECT_EQ(50, p[1]) << f;
        EXPECT_EQ(60, p[2]) << f;
    }
    // Released from the inside out: the getter before its stream, the streams before the file.
    AVIStreamGetFrameClose(getter);
    AVIStreamRelease(stream);
    PAVISTREAM sound = nullptr;
    ASSERT_EQ(0, AVIFileGetStream(file, &sound, streamtypeAUDIO, 0));
    const LONG samples = AVIStreamLength(sound);
    // Length is in samples of 2 bytes: 6 * 1600 = 9600 bytes are 4800 samples.
    EXPECT_EQ(static_cast<LONG>(allSound.size() / 2), samples);
    std::vector<unsigned char> read(allSound.size());
    LONG bytes = 0, got = 0;
    EXPECT_EQ(0, AVIStreamRead(sound, 0, samples, read.data(), static_cast<LONG>(read.size()), &bytes, &got));
    EXPECT_EQ(allSound, read);
    AVIStreamRelease(sound);
    AVIFileRelease(file);
    AVIFileExit();
}
#endif

}  // namespace
