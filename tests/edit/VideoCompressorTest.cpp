// Compressing a clip with each installed compressor (through the system's
// graph, or where that cannot run, through the codec driver and our own
// AVI writer): those that take the clip give a whole AVI file of every
// frame (within the loss of the lossy ones) that AVIFile and DirectShow
// read; those that cannot fail with their message and leave no file; a
// clip's sound is kept sample for sample or the run fails (never a silent
// copy); a cancelled run leaves no file.
#include <gtest/gtest.h>

#include "edit/VideoCompressor.h"
#include "edit/mjpeg/MjpegCodecSetup.h"

#include <windows.h>
#include <vfw.h>
#include <dshow.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/edit/BuiltMjpegDriver.h"
#include "tests/edit/GraphFrames.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/TestFiles.h"

namespace {

const int kClipFrames = 15;
// A row of 96 pixels takes 288 bytes at 24 bits, a multiple of 4, so these frames need no row
// padding.
const int kClipWidth = 96, kClipHeight = 64;

// Wine's ntdll exports wine_get_version and the one of Windows does not, so finding the export
// tells the two apart.
bool OnWine()
{
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// Lets a codec that reports its code in small letters compare equal to one in capitals, as mjpg
// and MJPG.
uint32_t UpperFourCC(uint32_t fourcc)
{
    uint32_t upper = 0;
    // Goes from the top byte down, and each pass shifts the earlier bytes up by 8, so the four
    // letters come out in the order they went in.
    for (int i = 3; i >= 0; --i)
        upper = (upper << 8) | static_cast<uint32_t>(toupper(static_cast<int>((fourcc >> (8 * i)) & 0xFF)));
    return upper;
}

// The sound samples of a clip, as bytes.
std::vector<BYTE> SoundOf(const std::string& path)
{
    // Stays empty when the file does not open or has no sound stream, so a caller that needs sound
    // must check for that itself.
    std::vector<BYTE> bytes;
    PAVIFILE file = nullptr;
    PAVISTREAM audio = nullptr;
    if (AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr) == 0 &&
        AVIFileGetStream(file, &audio, streamtypeAUDIO, 0) == 0) {
        LONG size = 0;
        // With a null buffer the call only reports how many bytes the samples take; the second
        // call then fills a buffer of just that size.
        AVIStreamRead(audio, AVIStreamStart(audio), AVIStreamLength(audio), nullptr, 0, &size, nullptr);
        bytes.resize(static_cast<size_t>(size));
        AVIStreamRead(audio, AVIStreamStart(audio), AVIStreamLength(audio), bytes.data(), size, nullptr, nullptr);
    }
    // The stream came from the file, so it is released first. Either pointer is still null if its
    // open failed.
    if (audio)
        AVIStreamRelease(audio);
    if (file)
        AVIFileRelease(file);
    return bytes;
}

bool Exists(const std::string& path)
{
    // Reads the attributes without opening the file, so a file that another handle still holds is
    // seen too. A folder of that name would also count.
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Where our Motion-JPEG compressor stands in the list, -1 when it is not
// listed (its friendly name, or the driver's name where the system shows it).
int IndexOfOurs(const std::vector<CString>& names)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == "Vellumar Motion-JPEG" || names[i] == "VLMJPEG")
            return static_cast<int>(i);
    return -1;
}

// Gives each test COM, the AVIFile library, the installed codec and two numbered clips in a
// temporary folder, one silent and one with sound. The tests write their outputs into the same
// folder under other names.
class VideoCompressorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        AVIFileInit();
        // Has to come before a test lists the compressors, or IndexOfOurs would return -1 and the
        // tests would stop there.
        ASSERT_TRUE(InstallMjpegCodec(BuiltMjpegDriver().c_str()));
        m_source = m_folder.Path() + "\\source.avi";
        ASSERT_TRUE(WriteNumberedClip(m_source.c_str(), kClipWidth, kClipHeight, kClipFrames, false));
        m_withSound = m_folder.Path() + "\\sound.avi";
        ASSERT_TRUE(WriteNumberedClip(m_withSound.c_str(), kClipWidth, kClipHeight, kClipFrames, true));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the AVIFile library closes while COM is still
        // up. googletest runs this even when an assertion in SetUp failed, which keeps the calls
        // paired.
        AVIFileExit();
        CoUninitialize();
    }
    CTempFolder m_folder;
    std::string m_source;
    std::string m_withSound;
};

// The list depends on the machine, so two outcomes are accepted for each entry: a whole file with
// every frame, or a failure with a message and no file. Only our own compressor is required to
// succeed.
TEST_F(VideoCompressorTest, EachCompressorThatTakesTheClipGivesEveryFrame)
{
    std::vector<CString> names;
    CString error;
    ASSERT_TRUE(CVideoCompressor::ListCompressors(&names, &error)) << static_cast<const char*>(error);
    const int ours = IndexOfOurs(names);
    ASSERT_GE(ours, 0) << "our compressor is not listed";
    ASSERT_TRUE(CVideoCompressor::ProbeMediaFile(m_source.c_str(), &error)) << static_cast<const char*>(error);
    EXPECT_FALSE(CVideoCompressor::ProbeMediaFile((m_folder.Path() + "\\missing.avi").c_str(), &error));
    EXPECT_STREQ("Failed to put filename", error);
    int compressed = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        // Adds the compressor's name to each failure reported in this pass, as the index alone
        // says little on another machine.
        SCOPED_TRACE(static_cast<const char*>(names[i]));
        uint32_t fourcc = 0;
        // The returned filter carries a reference that belongs to this test; it is released right
        // after the run.
        IBaseFilter* compressor = CVideoCompressor::BindCompressor(static_cast<int>(i), &error, &fourcc);
        ASSERT_NE(compressor, nullptr) << static_cast<const char*>(error);
        if (static_cast<int>(i) == ours) {
            EXPECT_EQ(mmioFOURCC('M', 'J', 'P', 'G'), UpperFourCC(fourcc)) << "the codec's FOURCC from its moniker";
            // Wine's wrapper of codec drivers takes no graph run here.
            EXPECT_EQ(!OnWine(), CVideoCompressor::GraphCanRun(compressor));
        }
        const std::string output = m_folder.Path() + "\\out" + std::to_string(i) + ".avi";
        int calls = 0, last = -1;
        // The failed probe above and earlier passes may have left text here, and the check for a
        // message after a failed run would then pass on that old text.
        error.Empty();
        // The callback returns true on each call, so a cancelled result is not expected, and
        // whatever is not kDone has to be kFailed.
        const CVideoCompressor::Result result = CVideoCompressor::Compress(
            m_source.c_str(), output.c_str(), compressor, fourcc, [&](int percent) {
                ++calls;
                last = percent;
                return true;
            },
            &error);
        // Released before the results are checked, because a failing ASSERT leaves the test at
        // once and would skip a later release.
        compressor->Release();
        if (result != CVideoCompressor::kDone) {
            EXPECT_EQ(CVideoCompressor::kFailed, result);
            EXPECT_FALSE(error.IsEmpty());
            EXPECT_FALSE(Exists(output)) << "a failed run left its file";
            // Reached only when the run failed, so it reports our own compressor, with the message
            // of the run.
            EXPECT_NE(static_cast<int>(i), ours) << static_cast<const char*>(error);
            continue;
        }
        ++compressed;
        ASSERT_TRUE(Exists(output));
        PAVIFILE file = nullptr;
        ASSERT_EQ(0, AVIFileOpenA(&file, output.c_str(), OF_READ, nullptr));
        PAVISTREAM video = nullptr, audio = nullptr;
        ASSERT_EQ(0, AVIFileGetStream(file, &video, streamtypeVIDEO, 0));
        EXPECT_EQ(kClipFrames, AVIStreamLength(video));
        // Asks for decoded frames as uncompressed 24-bit pictures whatever the codec stores. The
        // positive height means bottom-up rows.
        BITMAPINFOHEADER want = {sizeof(BITMAPINFOHEADER), kClipWidth, kClipHeight, 1, 24, BI_RGB};
        PGETFRAME frames = AVIStreamGetFrameOpen(video, &want);
        ASSERT_NE(frames, nullptr);
        for (int f = 0; f < kClipFrames; ++f) {
            const BITMAPINFOHEADER* frame = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, f));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(kClipWidth, frame->biWidth);
            // The pixels follow the header and its colour table of 4 bytes an entry; a 24-bit
            // frame normally has no table, which adds 0.
            const BYTE* bits = reinterpret_cast<const BYTE*>(frame) + frame->biSize + frame->biClrUsed * 4;
            const size_t stride = (static_cast<size_t>(kClipWidth) * 3 + 3) & ~static_cast<size_t>(3);
            // The centre pixel: row 32 and column 48 give 32 * 288 + 48 * 3 = 9360 bytes into the
            // picture.
            const BYTE* p = bits + (kClipHeight / 2) * stride + (kClipWidth / 2) * 3;
            // The bytes lie in the order blue, green, red, hence the indices 2, 1, 0. The
            // tolerance of 12 leaves room for lossy codecs.
            EXPECT_TRUE(ColoursClose(ClipFrameColour(f), RGB(p[2], p[1], p[0]), 12)) << f;
        }
        // The frame reader works on the stream, so it is closed before the stream is released, and
        // the stream before its file.
        AVIStreamGetFrameClose(frames);
        if (audio)
            AVIStreamRelease(audio);
        AVIStreamRelease(video);
        AVIFileRelease(file);
        EXPECT_GE(calls, 1);
        EXPECT_EQ(0, last) << "the bar goes back to 0 at the end";
        if (static_cast<int>(i) == ours) {
            WIN32_FILE_ATTRIBUTE_DATA in = {}, out = {};
            ASSERT_TRUE(GetFileAttributesExA(m_source.c_str(), GetFileExInfoStandard, &in));
            ASSERT_TRUE(GetFileAttributesExA(output.c_str(), GetFileExInfoStandard, &out));
            // The output must be smaller than a quarter of the source. Comparing the low halves of
            // the sizes is enough for files this small.
            EXPECT_LT(out.nFileSizeLow * 4, in.nFileSizeLow) << "the clip did not shrink";
            // The system's player graph reads every frame, in order.
            const std::vector<COLORREF> centres =
                ReadThroughGraph(std::wstring(output.begin(), output.end()), kClipWidth, kClipHeight);
            // Stops the test on a wrong count, since the loop below indexes centres up to
            // kClipFrames - 1.
            ASSERT_EQ(static_cast<size_t>(kClipFrames), centres.size());
            for (int f = 0; f < kClipFrames; ++f)
                EXPECT_TRUE(ColoursClose(ClipFrameColour(f), centres[static_cast<size_t>(f)], 12)) << f;
        }
    }
    EXPECT_GE(compressed, 1);
}

// The last argument of the clip writer asks for top-down rows, the one before it for sound. A
// compressor path that ignored the row order would turn the picture upside down, which a look at
// the centre pixel would not show.
TEST_F(VideoCompressorTest, AClipStoredTopDownCompressesTheRightWayUpWithItsSound)
{
    const std::string source = m_folder.Path() + "\\top-down.avi";
    ASSERT_TRUE(WriteNumberedClip(source.c_str(), kClipWidth, kClipHeight, kClipFrames, true, true));
    std::vector<CString> names;
    CString error;
    ASSERT_TRUE(CVideoCompressor::ListCompressors(&names, &error));
    const int ours = IndexOfOurs(names);
    ASSERT_GE(ours, 0);
    uint32_t fourcc = 0;
    IBaseFilter* compressor = CVideoCompressor::BindCompressor(ours, &error, &fourcc);
    ASSERT_NE(compressor, nullptr);
    const std::string output = m_folder.Path() + "\\top-down-out.avi";
    const CVideoCompressor::Result result = CVideoCompressor::Compress(
        source.c_str(), output.c_str(), compressor, fourcc, [](int) { return true; }, &error);
    compressor->Release();
    ASSERT_EQ(CVideoCompressor::kDone, result) << static_cast<const char*>(error);
    EXPECT_EQ(SoundOf(source), SoundOf(output));
    PAVIFILE file = nullptr;
    ASSERT_EQ(0, AVIFileOpenA(&file, output.c_str(), OF_READ, nullptr));
    PAVISTREAM video = nullptr;
    ASSERT_EQ(0, AVIFileGetStream(file, &video, streamtypeVIDEO, 0));
    EXPECT_EQ(kClipFrames, AVIStreamLength(video));
    BITMAPINFOHEADER want = {sizeof(BITMAPINFOHEADER), kClipWidth, kClipHeight, 1, 24, BI_RGB};
    PGETFRAME frames = AVIStreamGetFrameOpen(video, &want);
    ASSERT_NE(frames, nullptr);
    const size_t stride = (static_cast<size_t>(kClipWidth) * 3 + 3) & ~static_cast<size_t>(3);
    // Steps through frames 0, 7 and 14, the first, the middle and the last of the 15.
    for (int f = 0; f < kClipFrames; f += 7) {
        const BITMAPINFOHEADER* frame = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, f));
        ASSERT_NE(frame, nullptr);
        const BYTE* bits = reinterpret_cast<const BYTE*>(frame) + frame->biSize + frame->biClrUsed * 4;
        // Bottom-up rows: the white mark of the top-left corner is in the
        // last rows, the bottom-left corner has the frame's colour.
        const BYTE* top = bits + (kClipHeight - 4) * stride + 3 * 3;
        const BYTE* bottom = bits + 3 * stride + 3 * 3;
        // The tolerance is 40 here, not 12, as lossy coding blurs colours near the sharp edge of
        // the mark.
        EXPECT_TRUE(ColoursClose(RGB(255, 255, 255), RGB(top[2], top[1], top[0]), 40)) << f;
        EXPECT_TRUE(ColoursClose(ClipFrameColour(f), RGB(bottom[2], bottom[1], bottom[0]), 40)) << f;
    }
    AVIStreamGetFrameClose(frames);
    AVIStreamRelease(video);
    AVIFileRelease(file);
}

TEST_F(VideoCompressorTest, AClipsSoundIsKeptOrTheRunFails)
{
    std::vector<CString> names;
    CString error;
    ASSERT_TRUE(CVideoCompressor::ListCompressors(&names, &error));
    const int ours = IndexOfOurs(names);
    ASSERT_GE(ours, 0);
    uint32_t fourcc = 0;
    IBaseFilter* compressor = CVideoCompressor::BindCompressor(ours, &error, &fourcc);
    ASSERT_NE(compressor, nullptr);
    const std::string output = m_folder.Path() + "\\sound-out.avi";
    const CVideoCompressor::Result result = CVideoCompressor::Compress(
        m_withSound.c_str(), output.c_str(), compressor, fourcc, [](int) { return true; }, &error);
    compressor->Release();
    if (result == CVideoCompressor::kFailed && CVideoCompressor::GraphCanRun(compressor)) {
        // This system's multiplexer takes no sound.
        EXPECT_STREQ("Could not connect audio to mux", error);
        EXPECT_FALSE(Exists(output));
        return;
    }
    ASSERT_EQ(CVideoCompressor::kDone, result) << static_cast<const char*>(error);
    const std::vector<BYTE> sound = SoundOf(m_withSound);
    // Two clips without sound would both give empty vectors and compare equal, so the source has
    // to be shown to have some.
    ASSERT_FALSE(sound.empty());
    EXPECT_EQ(sound, SoundOf(output)) << "the sound track is not the source's";
    PAVIFILE file = nullptr;
    ASSERT_EQ(0, AVIFileOpenA(&file, output.c_str(), OF_READ, nullptr));
    PAVISTREAM audio = nullptr;
    // Looks for the stream itself, so a missing sound track is told apart from one whose bytes
    // differ.
    EXPECT_EQ(0, AVIFileGetStream(file, &audio, streamtypeAUDIO, 0)) << "the sound was dropped";
    if (audio)
        AVIStreamRelease(audio);
    AVIFileRelease(file);
}

TEST_F(VideoCompressorTest, ACancelledOrImpossibleRunLeavesNoFile)
{
    std::vector<CString> names;
    CString error;
    ASSERT_TRUE(CVideoCompressor::ListCompressors(&names, &error));
    const int ours = IndexOfOurs(names);
    ASSERT_GE(ours, 0);
    // The valid indices end at size - 1, so this is the first one past the list: it gives null and
    // a message.
    EXPECT_EQ(nullptr, CVideoCompressor::BindCompressor(static_cast<int>(names.size()), &error));
    EXPECT_STREQ("Failed to bind to object", error);
    uint32_t fourcc = 0;
    // The same filter serves all three runs below, so a cancelled or failed run must leave it fit
    // for the next one.
    IBaseFilter* compressor = CVideoCompressor::BindCompressor(ours, &error, &fourcc);
    ASSERT_NE(compressor, nullptr);
    const std::string output = m_folder.Path() + "\\cancelled.avi";
    // The callback refuses at its first call. The result has to be kCancelled, distinct from
    // kFailed, and the output must be gone.
    EXPECT_EQ(CVideoCompressor::kCancelled,
              CVideoCompressor::Compress(m_source.c_str(), output.c_str(), compressor, fourcc, [](int) { return false; },
                                         &error));
    EXPECT_FALSE(Exists(output));
    // A source that is no video.
    const std::string noise = m_folder.Path() + "\\noise.avi";
    // Thirty bytes of plain text under an .avi name, so the run has to fail on the content and not
    // on the file's name.
    HANDLE h = ::CreateFileA(noise.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(h, "not a video at all, not at all", 30, &written, nullptr);
    ::CloseHandle(h);
    // Emptied before each failing run, so the message checked afterwards comes from that run.
    error.Empty();
    EXPECT_EQ(CVideoCompressor::kFailed, CVideoCompressor::Compress(noise.c_str(), output.c_str(), compressor,
                                                                   fourcc, [](int) { return true; }, &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(Exists(output));
    // An output that cannot be written.
    const std::string nowhere = m_folder.Path() + "\\no such folder\\out.avi";
    error.Empty();
    EXPECT_EQ(CVideoCompressor::kFailed, CVideoCompressor::Compress(m_source.c_str(), nowhere.c_str(), compressor,
                                                                   fourcc, [](int) { return true; }, &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(Exists(nowhere));
    compressor->Release();
}

}  // namespace
