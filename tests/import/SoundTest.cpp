// WAV files through the multimedia file functions, and recording and
// playing through the wave devices (the test sessions' ALSA null device).
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/MessageBox.h"
#include "import/SoundIn.h"
#include "import/SoundOut.h"
#include "import/SoundRecorder.h"
#include "import/WaveFile.h"

namespace {

// Makes a path that differs for each call and each process: the process id keeps parallel runs
// apart, the counter repeated names within one run. GetTempPathA ends its result with a backslash,
// so none is added. The third call with "ro.wav" in process 812 gives a name of
// "vl-sound-812-3-ro.wav".
std::string TempPath(const char* name)
{
    static int serial = 0;
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    return std::string(folder) + "vl-sound-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++serial) + "-" + name;
}

// A file that cannot be opened gives an empty vector, which ExpectRecordingHeader then reports as
// too short.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads four bytes, lowest first, as RIFF files store numbers: 22 56 00 00 in hex is 0x5622, or
// 22050. The top byte is widened to unsigned before the shift, since a value of 0x80 or more would
// reach the sign bit of an int. The caller makes sure that at + 3 is inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Appends the lowest byte first, the counterpart of U32: 40 becomes 28 00 00 00 in hex.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Takes exactly four characters and no terminator, so a short tag needs its trailing space, as in
// "fmt ".
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A 440 Hz tone at 22050 samples a second, about 50 samples to a wave. The amplitude of 8000 stays
// well inside 16 bits, and the changing values let a lost or repeated block show up in a
// comparison.
std::vector<int16_t> Sine(size_t samples)
{
    std::vector<int16_t> s(samples);
    for (size_t i = 0; i < samples; ++i)
        s[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265 * 440.0 * static_cast<double>(i) / 22050.0));
    return s;
}

// The fixed 46-byte header of a 16-bit mono 22050 Hz recording, and its
// sizes against the file's length.
void ExpectRecordingHeader(const std::vector<uint8_t>& b)
{
    // Offsets up to 45 are read below, so a shorter file stops here. The ASSERT leaves only this
    // function; the calling test goes on.
    ASSERT_GE(b.size(), 46u);
    EXPECT_EQ(0, std::memcmp(b.data(), "RIFF", 4));
    // The RIFF size leaves out its own tag and size field, 8 bytes. The data size at 42 leaves out
    // the whole header of 46: 12 for RIFF and WAVE, 8 + 18 for the format chunk and 8 for the head
    // of the data chunk.
    EXPECT_EQ(b.size() - 8, U32(b, 4));
    EXPECT_EQ(0, std::memcmp(b.data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(18u, U32(b, 16));
    EXPECT_EQ(1u, U16(b, 20));      // PCM
    EXPECT_EQ(1u, U16(b, 22));      // mono
    EXPECT_EQ(22050u, U32(b, 24));
    // 22050 samples of 2 bytes make 44100 bytes a second.
    EXPECT_EQ(44100u, U32(b, 28));
    EXPECT_EQ(2u, U16(b, 32));
    EXPECT_EQ(16u, U16(b, 34));
    EXPECT_EQ(0u, U16(b, 36));
    EXPECT_EQ(0, std::memcmp(b.data() + 38, "data", 4));
    EXPECT_EQ(b.size() - 46, U32(b, 42));
}

// Collects the texts of message boxes instead of showing them.
class MessageBoxes {
public:
    // The handler captures this, so the object must stay where it is while installed. Objects that
    // overlap have to go in reverse order, as local variables do, because each puts back the
    // handler it found.
    MessageBoxes()
    {
        m_old = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_texts.push_back(text);
            return IDOK;
        });
    }
    ~MessageBoxes() { AfxSetMessageBoxHandler(m_old); }
    std::vector<std::string> m_texts;

private:
    AfxMessageBoxHandler m_old;
};

// The inner scope destroys the writer before the file is read, so the sizes in the header are
// final by then.
TEST(WaveFile, WritesAndReadsBackTheSamplesAndTheFormat)
{
    const std::string path = TempPath("round.wav");
    const std::vector<int16_t> samples = Sine(105000);
    {
        CWaveFormat format;
        CWaveFile out(path.c_str(), &format.m_Format);
        ASSERT_TRUE(out.IsOpen());
        // In blocks of uneven sizes, as a recording hands them over, and
        // one of several seconds, as a test fixture writes it.
        size_t at = 0;
        // The counts add up to the 105000 samples made above, so the file holds 210000 bytes of
        // sound after its header.
        for (size_t count : {1000u, 1u, 2999u, 1000u, 100000u}) {
            CSoundBuffer block(const_cast<int16_t*>(samples.data() + at), static_cast<uint32_t>(count * 2));
            EXPECT_TRUE(out.Write(block));
            at += count;
        }
        // A buffer over a null pointer reports a size of 0, whatever size it was given.
        CSoundBuffer nothing(nullptr, 100);
        EXPECT_EQ(0u, nothing.m_nSize);
    }
    const std::vector<uint8_t> bytes = ReadAll(path);
    ExpectRecordingHeader(bytes);
    EXPECT_EQ(46u + 210000u, bytes.size());

    CWaveFile in(path.c_str(), nullptr);
    ASSERT_TRUE(in.IsOpen());
    EXPECT_EQ(22050u, in.GetFormat()->nSamplesPerSec);
    EXPECT_EQ(16u, in.GetFormat()->wBitsPerSample);
    std::vector<int16_t> back;
    CSoundBuffer block(3000, 1);
    for (;;) {
        // m_nSize carries the room in and the bytes read out, so it is set again before each Read;
        // otherwise a short read would limit all later ones. The 210000 bytes fill 70 blocks of
        // 3000 exactly, and the next Read returns false with a size of 0.
        block.m_nSize = 3000;
        if (!in.Read(block))
            break;
        const int16_t* p = static_cast<const int16_t*>(block.m_pData);
        back.insert(back.end(), p, p + block.m_nSize / 2);
    }
    EXPECT_EQ(0u, block.m_nSize);
    EXPECT_EQ(samples, back);
    DeleteFileA(path.c_str());
}

TEST(WaveFile, WritingIsRefusedOnAFileOpenForReading)
{
    const std::string path = TempPath("ro.wav");
    {
        // Nothing is written between opening and closing, which still has to give a file that
        // opens for reading, with an empty data chunk.
        CWaveFormat format;
        CWaveFile out(path.c_str(), &format.m_Format);
    }
    CWaveFile in(path.c_str(), nullptr);
    ASSERT_TRUE(in.IsOpen());
    int16_t sample = 1;
    CSoundBuffer block(&sample, 2);
    EXPECT_FALSE(in.Write(block));
    CSoundBuffer room(100, 1);
    EXPECT_FALSE(in.Read(room));  // the data chunk is empty
    DeleteFileA(path.c_str());
}

// A format chunk of 40 bytes (a format with extra bytes) before the data,
// and a chunk after the data that is not sound.
TEST(WaveFile, ReadsAFormatChunkLongerThanItsFormatAndOnlyTheDataChunk)
{
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 40);
    // PCM, mono, 0x2B11 or 11025 samples a second, 0x5622 or 22050 bytes a second, 2 bytes a
    // sample, 16 bits, and 22 announced extra bytes. The 22 filler bytes that follow bring the
    // chunk to its stated 40, so a reader has to skip to the chunk's end to find the data.
    const uint8_t fmt[18] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x22, 0x56, 0, 0, 2, 0, 16, 0, 22, 0};
    b.insert(b.end(), fmt, fmt + 18);
    b.insert(b.end(), 22, 0xEE);
    PutTag(b, "data");
    Put32(b, 8);
    for (uint8_t i = 1; i <= 8; ++i)
        b.push_back(i);
    PutTag(b, "LIST");
    Put32(b, 4);
    PutTag(b, "INFO");
    // The size is known only now that all chunks are in: 88 bytes less 8 gives 80, written over
    // the 0 that was put at offset 4.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    const std::string path = TempPath("ext.wav");
    WriteAll(path, b);

    MessageBoxes boxes;
    CWaveFile in(path.c_str(), nullptr);
    ASSERT_TRUE(in.IsOpen());
    EXPECT_TRUE(boxes.m_texts.empty());
    EXPECT_EQ(11025u, in.GetFormat()->nSamplesPerSec);
    // The file announces 22 extra bytes, but the format handed out is plain PCM with none.
    EXPECT_EQ(0u, in.GetFormat()->cbSize);
    EXPECT_EQ(1000u, in.m_nSamplesPerBuffer);
    CSoundBuffer room(100, 1);
    ASSERT_TRUE(in.Read(room));
    // 100 bytes are asked for and 8 come back: the read ends with the data chunk and does not run
    // on into LIST. The next read finds the end and returns false.
    ASSERT_EQ(8u, room.m_nSize);
    EXPECT_EQ(1, static_cast<uint8_t*>(room.m_pData)[0]);
    EXPECT_EQ(8, static_cast<uint8_t*>(room.m_pData)[7]);
    room.m_nSize = 100;
    EXPECT_FALSE(in.Read(room));
    DeleteFileA(path.c_str());
}

TEST(WaveFile, RefusesFilesThatAreNotWaveFilesWithItsMessages)
{
    // Builds a WAVE file of the given chunks, each with the same 18-byte PCM format as its body.
    // For the data chunk those bytes are merely some sound.
    auto riff = [](std::vector<const char*> chunks) {
        std::vector<uint8_t> b;
        PutTag(b, "RIFF");
        Put32(b, 0);
        PutTag(b, "WAVE");
        for (const char* tag : chunks) {
            PutTag(b, tag);
            Put32(b, 18);
            b.insert(b.end(), {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 0, 0});
        }
        const uint32_t size = static_cast<uint32_t>(b.size() - 8);
        std::memcpy(&b[4], &size, 4);
        return b;
    };
    std::vector<uint8_t> avi = riff({"data"});
    // Offset 8 holds the form type, after the RIFF tag and size. Changing it alone leaves the rest
    // of the file well formed.
    std::memcpy(&avi[8], "AVI ", 4);
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"a text file", text, "Error descending into file"},
        {"a RIFF file of another form", avi, "Error descending into file"},
        {"no format chunk", riff({"data"}), "Error descending in wave file"},
        {"no data chunk", riff({"fmt "}), "error reading data chunk"},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("bad.wav");
        WriteAll(path, c.bytes);
        MessageBoxes boxes;
        CWaveFile in(path.c_str(), nullptr);
        EXPECT_FALSE(in.IsOpen()) << c.name;
        // One box for each refused file: the constructor stops at the first stage that fails and
        // does not go on to report the later ones.
        ASSERT_EQ(1u, boxes.m_texts.size()) << c.name;
        EXPECT_EQ(c.message, boxes.m_texts[0]) << c.name;
        DeleteFileA(path.c_str());
    }
    // A file that is not there is only not open.
    MessageBoxes boxes;
    CWaveFile missing(TempPath("missing.wav").c_str(), nullptr);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(boxes.m_texts.empty());
}

// The context is the test's plain int counter, which the test reads only after Stop has returned.
void CountBlock(CSoundBuffer* block, void* context) { *static_cast<int*>(context) += 1; (void)block; }

// Start needs both the callback and its context, so it is tried with neither, with the callback
// alone and then with both. A refused start must leave the device closed, and one refused during a
// recording must leave that recording running.
TEST(SoundIn, StartIsRefusedWithoutACallbackAndWhileRecording)
{
    CSoundIn in;
    EXPECT_FALSE(in.Start(nullptr));
    EXPECT_FALSE(in.IsDeviceOpen());
    int blocks = 0;
    in.m_pDataCallback = &CountBlock;
    EXPECT_FALSE(in.Start(nullptr));  // no context yet
    in.m_pCallbackContext = &blocks;
    ASSERT_TRUE(in.Start(nullptr));
    EXPECT_TRUE(in.IsRecording());
    EXPECT_FALSE(in.Start(nullptr));
    Sleep(300);
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR), in.Stop());
    EXPECT_FALSE(in.IsRecording());
    EXPECT_FALSE(in.IsDeviceOpen());
    const int afterStop = blocks;
    EXPECT_GT(afterStop, 0);
    // Stopped means stopped: no block arrives later, and a new start works.
    Sleep(200);
    EXPECT_EQ(afterStop, blocks);
    // Stopping what is already stopped counts as success.
    EXPECT_EQ(static_cast<MMRESULT>(MMSYSERR_NOERROR), in.Stop());
    ASSERT_TRUE(in.Start(nullptr));
    // The counter is declared after the recorder object and so is destroyed before it. Stopping
    // here ends the callbacks while the counter still exists.
    in.Stop();
}

TEST(SoundRecorder, RecordsAWavFileAsLongAsTheRecording)
{
    const std::string path = TempPath("note.wav");
    {
        CSoundRecorder recorder;
        ASSERT_TRUE(recorder.Start(path.c_str()));
        Sleep(2000);
        recorder.Stop();
        EXPECT_FALSE(recorder.IsRecording());
    }
    const std::vector<uint8_t> bytes = ReadAll(path);
    ExpectRecordingHeader(bytes);
    // At least the two seconds at 44100 bytes a second (the null device
    // delivers faster than a real one), in whole samples.
    const double seconds = static_cast<double>(bytes.size() - 46) / 44100.0;
    // The bound is half a second below the time slept, to allow for starting and for a last block
    // not yet full; 1.5 seconds are 66150 bytes.
    EXPECT_GT(seconds, 1.5);
    EXPECT_EQ(0u, (bytes.size() - 46) % 2);
    DeleteFileA(path.c_str());
}

TEST(SoundRecorder, StopAtOnceOrWithoutRecordingLeavesValidFiles)
{
    const std::string path = TempPath("short.wav");
    CSoundRecorder recorder;
    recorder.Stop();  // nothing to stop
    ASSERT_TRUE(recorder.Start(path.c_str()));
    recorder.Stop();
    recorder.Stop();
    // The recorder object is still alive here, so Stop itself has to finish the file and let go of
    // it. A recording without any sound would still have the full 46-byte header.
    ExpectRecordingHeader(ReadAll(path));

    // A second start finishes the first file before the next begins.
    const std::string first = TempPath("first.wav");
    const std::string second = TempPath("second.wav");
    ASSERT_TRUE(recorder.Start(first.c_str()));
    Sleep(200);
    ASSERT_TRUE(recorder.Start(second.c_str()));
    // Read while the second recording runs: the first file must be complete by the time the second
    // Start returns.
    ExpectRecordingHeader(ReadAll(first));
    Sleep(200);
    recorder.Stop();
    ExpectRecordingHeader(ReadAll(second));

    // A file that cannot be made: nothing records, nothing is said.
    MessageBoxes boxes;
    EXPECT_FALSE(recorder.Start("Z:\\no-such-folder\\x\\note.wav"));
    EXPECT_FALSE(recorder.IsRecording());
    recorder.Stop();
    EXPECT_TRUE(boxes.m_texts.empty());
    for (const std::string& p : {path, first, second})
        DeleteFileA(p.c_str());
}

// Plays samples from memory and counts what the device was given.
struct Player {
    std::vector<int16_t> samples;
    size_t at = 0;
    int calls = 0;
    // Supplies the next samples. m_nSize comes in as the room in bytes and goes out as the bytes
    // filled: with 300 samples left and room for 1000 it becomes 600. Once the samples are used up
    // it becomes 0, which tells the player that the sound is over.
    static void Fill(CSoundBuffer* block, void* context)
    {
        Player* self = static_cast<Player*>(context);
        ++self->calls;
        const size_t room = block->m_nSize / 2;
        const size_t n = std::min(room, self->samples.size() - self->at);
        std::memcpy(block->m_pData, self->samples.data() + self->at, n * 2);
        self->at += n;
        block->m_nSize = static_cast<uint32_t>(n * 2);
    }
};

TEST(SoundOut, PlaysToTheEndAndClosesTheDevice)
{
    // Sounds shorter than one block, than the queue, and longer than it.
    for (size_t samples : {0u, 300u, 2500u, 22050u}) {
        // Declared before the output object and so destroyed after it: the callback's context
        // lives as long as the device may ask for more.
        Player player;
        player.samples = Sine(samples);
        CSoundOut out;
        out.m_pDataCallback = &Player::Fill;
        out.m_pCallbackContext = &player;
        ASSERT_TRUE(out.Start(nullptr)) << samples;
        // Only the one-second sound is sure to be playing still when the second Start comes; the
        // shorter ones may have ended.
        if (samples > 2500u) {
            EXPECT_FALSE(out.Start(nullptr)) << samples;
        }
        ASSERT_TRUE(out.WaitUntilClosed(5000)) << samples;
        EXPECT_FALSE(out.IsPlaying());
        // Every sample was handed to the device, none twice.
        EXPECT_EQ(samples, player.at);
    }
}

TEST(SoundOut, StopEndsAPlayingSoundAtOnce)
{
    Player player;
    // Ten seconds of sound against 300 milliseconds of playing, so samples must be left over when
    // Stop ends it.
    player.samples = Sine(22050 * 10);
    CSoundOut out;
    out.m_pDataCallback = &Player::Fill;
    out.m_pCallbackContext = &player;
    ASSERT_TRUE(out.Start(nullptr));
    Sleep(300);
    out.Stop();
    ASSERT_TRUE(out.WaitUntilClosed(2000));
    EXPECT_LT(player.at, player.samples.size());
    // And it plays again afterwards.
    player.at = player.samples.size() - 1000;
    ASSERT_TRUE(out.Start(nullptr));
    ASSERT_TRUE(out.WaitUntilClosed(3000));
    EXPECT_EQ(player.samples.size(), player.at);
}

TEST(SoundOut, DeviceErrorsAreToldWithTheDevicesText)
{
    // A format no device plays.
    WAVEFORMATEX odd = {};
    odd.wFormatTag = WAVE_FORMAT_PCM;
    odd.nChannels = 7;
    odd.nSamplesPerSec = 1;
    odd.wBitsPerSample = 13;
    odd.nBlockAlign = 1;
    odd.nAvgBytesPerSec = 1;
    Player player;
    CSoundOut out;
    out.m_pDataCallback = &Player::Fill;
    out.m_pCallbackContext = &player;
    MessageBoxes boxes;
    EXPECT_FALSE(out.Start(&odd));
    ASSERT_EQ(1u, boxes.m_texts.size());
    // rfind with position 0 matches at the very start only, so this checks the prefix. The words
    // between the prefix and "in start()" are the device's own and are not compared.
    EXPECT_EQ(0u, boxes.m_texts[0].rfind("WAVEOUT:", 0)) << boxes.m_texts[0];
    EXPECT_NE(std::string::npos, boxes.m_texts[0].find("in start()"));
    EXPECT_FALSE(out.IsDeviceOpen());
}

}  // namespace
