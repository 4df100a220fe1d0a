// The Motion-JPEG codec driver installed as the system's "vidc.MJPG": the
// system lists it among its compressors, a clip compressed through AVIFile
// with it has every frame, and the result reads back through AVIFile and
// through a DirectShow graph with its frames within JPEG's loss.
#include <gtest/gtest.h>

#include "edit/mjpeg/MjpegCodecSetup.h"

#include <windows.h>
#include <vfw.h>
#include <dshow.h>
#include <qedit.h>

#include <string>
#include <vector>

#include "tests/edit/BuiltMjpegDriver.h"
#include "tests/edit/GraphFrames.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/TestFiles.h"

namespace {

// The fixture installs the driver and writes a source clip before each test, and the tests then
// reach the codec by its four-character code. CompressWithAviFile turns that clip into the file
// which the round-trip test reads back twice. COM and AVIFile must be initialised before any of
// this and are closed again in TearDown. The registration outlives a test, so each SetUp installs
// it anew.
const DWORD kMjpg = mmioFOURCC('M', 'J', 'P', 'G');
const int kFrames = 12;
const int kWidth = 96, kHeight = 64;

// Compresses the clip at `source` into `target` with the codec `handler`
// through AVIFile; the number of frames written.
int CompressWithAviFile(const char* source, const char* target, DWORD handler)
{
    // Every handle starts null, so the release loops below also serve a run that stopped halfway.
    PAVIFILE in = nullptr, out = nullptr;
    PAVISTREAM video = nullptr, outStream = nullptr, compressed = nullptr;
    int written = 0;
    if (AVIFileOpenA(&in, source, OF_READ, nullptr) == 0 &&
        AVIFileGetStream(in, &video, streamtypeVIDEO, 0) == 0 &&
        AVIFileOpenA(&out, target, OF_CREATE | OF_WRITE, nullptr) == 0) {
        AVISTREAMINFOA info = {};
        AVIStreamInfoA(video, &info, sizeof(info));
        // The rest of the header is copied from the source stream, so rate and length carry over
        // and only the codec changes.
        info.fccHandler = handler;
        AVICOMPRESSOPTIONS options = {};
        options.fccType = streamtypeVIDEO;
        options.fccHandler = handler;
        // The scale runs to 10000, so this is 90 percent.
        options.dwQuality = 9000;
        options.dwFlags = AVICOMPRESSF_VALID;
        LONG formatSize = 0;
        // The null buffer makes this call report only the size; the second call fills the buffer.
        AVIStreamReadFormat(video, 0, nullptr, &formatSize);
        std::vector<BYTE> format(static_cast<size_t>(formatSize));
        AVIStreamReadFormat(video, 0, format.data(), &formatSize);
        // The order matters: the wrapper needs the file's stream, and it must be told the
        // uncompressed input format before the first frame is written.
        if (AVIFileCreateStreamA(out, &outStream, &info) == 0 &&
            AVIMakeCompressedStream(&compressed, outStream, &options, nullptr) == 0 &&
            AVIStreamSetFormat(compressed, 0, format.data(), formatSize) == 0) {
            const LONG frames = AVIStreamLength(video);
            // Room for 32-bit frames, 96 * 64 * 4 = 24576 bytes; a 24-bit frame takes 18432.
            std::vector<BYTE> bits(static_cast<size_t>(kWidth) * kHeight * 4);
            for (LONG i = 0; i < frames; ++i) {
                LONG bytes = 0;
                // Each JPEG picture stands alone, so every frame is written as a key frame. A
                // failure ends the loop and leaves the count short, which the caller sees.
                if (AVIStreamRead(video, i, 1, bits.data(), static_cast<LONG>(bits.size()), &bytes, nullptr) != 0 ||
                    AVIStreamWrite(compressed, i, 1, bits.data(), bytes, AVIIF_KEYFRAME, nullptr, nullptr) != 0)
                    break;
                ++written;
            }
        }
    }
    // The wrapper goes before the stream it writes to, and streams go before their files.
    // Releasing the output file completes it, so the caller can open it afterwards.
    for (PAVISTREAM s : {compressed, outStream, video})
        if (s)
            AVIStreamRelease(s);
    for (PAVIFILE f : {out, in})
        if (f)
            AVIFileRelease(f);
    return written;
}

class MjpegCodecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        AVIFileInit();
        ASSERT_TRUE(InstallMjpegCodec(BuiltMjpegDriver().c_str()));
        m_source = m_folder.Path() + "\\source.avi";
        ASSERT_TRUE(WriteNumberedClip(m_source.c_str(), kWidth, kHeight, kFrames, false));
    }
    void TearDown() override
    {
        AVIFileExit();
        CoUninitialize();
    }
    CTempFolder m_folder;
    std::string m_source;
};

TEST_F(MjpegCodecTest, TheSystemListsTheCodecAndOpensItForBothDirections)
{
    bool listed = false;
    ICINFO info = {};
    // The enumeration ends at the first index without a compressor. Codes compare by exact value,
    // hence the test for both letter cases.
    for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i)
        if (info.fccHandler == kMjpg || info.fccHandler == mmioFOURCC('m', 'j', 'p', 'g'))
            listed = true;
    EXPECT_TRUE(listed);
    HIC codec = ICOpen(ICTYPE_VIDEO, kMjpg, ICMODE_COMPRESS);
    ASSERT_NE(codec, nullptr);
    ICINFO own = {};
    // The call returns the number of bytes copied, zero on failure.
    ASSERT_GT(ICGetInfo(codec, &own, sizeof(own)), 0u);
    EXPECT_STREQ(L"Vellumar Motion-JPEG", own.szDescription);
    // It takes 24-bit frames and says what it makes of them.
    BITMAPINFOHEADER in = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB};
    // A null output format asks whether the input can be compressed at all.
    EXPECT_EQ(ICERR_OK, ICCompressQuery(codec, &in, nullptr));
    BITMAPINFOHEADER out = {};
    ASSERT_EQ(ICERR_OK, ICCompressGetFormat(codec, &in, &out));
    EXPECT_EQ(kMjpg, out.biCompression);
    EXPECT_EQ(kHeight, out.biHeight);
    // Only the depth differs from the accepted format, so a refusal can come from nothing else.
    BITMAPINFOHEADER paletted = in;
    paletted.biBitCount = 8;
    EXPECT_NE(ICERR_OK, ICCompressQuery(codec, &paletted, nullptr));
    ICClose(codec);
    HIC decoder = ICOpen(ICTYPE_VIDEO, kMjpg, ICMODE_DECOMPRESS);
    ASSERT_NE(decoder, nullptr);
    // The decoder gets the very format the compressor reported, so this depends on `out` having
    // been filled above.
    EXPECT_EQ(ICERR_OK, ICDecompressQuery(decoder, &out, &in));
    ICClose(decoder);
}

TEST_F(MjpegCodecTest, AClipCompressedWithItReadsBackThroughAviFileAndDirectShow)
{
    const std::string target = m_folder.Path() + "\\mjpeg.avi";
    ASSERT_EQ(kFrames, CompressWithAviFile(m_source.c_str(), target.c_str(), kMjpg));
    WIN32_FILE_ATTRIBUTE_DATA source = {}, packed = {};
    ASSERT_TRUE(GetFileAttributesExA(m_source.c_str(), GetFileExInfoStandard, &source));
    ASSERT_TRUE(GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &packed));
    // Twelve 24-bit frames come to 12 * 18432 = 221184 bytes, so the low half of the size is
    // enough. From such a source the packed file must stay below 55296 bytes.
    EXPECT_LT(packed.nFileSizeLow * 4, source.nFileSizeLow) << "the clip did not shrink";

    // Through AVIFile: the stream says MJPG and every frame decodes.
    PAVIFILE file = nullptr;
    ASSERT_EQ(0, AVIFileOpenA(&file, target.c_str(), OF_READ, nullptr));
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(0, AVIFileGetStream(file, &stream, streamtypeVIDEO, 0));
    AVISTREAMINFOA info = {};
    AVIStreamInfoA(stream, &info, sizeof(info));
    EXPECT_EQ(kMjpg, info.fccHandler);
    EXPECT_EQ(kFrames, AVIStreamLength(stream));
    BITMAPINFOHEADER want = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB};
    // Asking for 24 bits fixes the layout of the decoded pixels that CentreOf reads.
    PGETFRAME frames = AVIStreamGetFrameOpen(stream, &want);
    ASSERT_NE(frames, nullptr);
    for (int i = 0; i < kFrames; ++i) {
        const BITMAPINFOHEADER* frame = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, i));
        ASSERT_NE(frame, nullptr) << i;
        // The pixels follow the header and any colour table of four bytes an entry; with no table
        // that is 40 bytes in.
        const BYTE* bits = reinterpret_cast<const BYTE*>(frame) + frame->biSize + frame->biClrUsed * 4;
        EXPECT_TRUE(ColoursClose(ClipFrameColour(i), CentreOf(bits, kWidth, kHeight), 8)) << i;
    }
    AVIStreamGetFrameClose(frames);
    AVIStreamRelease(stream);
    AVIFileRelease(file);

    // Through DirectShow: every frame, in order.
    const std::vector<COLORREF> centres = ReadThroughGraph(std::wstring(target.begin(), target.end()), kWidth, kHeight);
    // Checked before the loop, which indexes by frame number; a surplus frame fails here too.
    ASSERT_EQ(static_cast<size_t>(kFrames), centres.size());
    for (int i = 0; i < kFrames; ++i)
        EXPECT_TRUE(ColoursClose(ClipFrameColour(i), centres[static_cast<size_t>(i)], 8)) << i;
}

TEST_F(MjpegCodecTest, RemovingTheRegistrationLeavesAnotherProgramsCodecAlone)
{
    EXPECT_TRUE(RemoveMjpegCodec());
    // With the registration gone the system finds no driver for the code.
    EXPECT_EQ(nullptr, ICOpen(ICTYPE_VIDEO, kMjpg, ICMODE_COMPRESS));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCodecDriversKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    const char other[] = "othermjpg.dll";
    // The size counts the terminating null, 14 bytes here, as a REG_SZ value needs.
    RegSetValueExA(key, kMjpegDriverValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof(other));
    // Finding another program's driver counts as success, though nothing is removed.
    EXPECT_TRUE(RemoveMjpegCodec());
    char value[64] = {0};
    DWORD size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, kMjpegDriverValue, nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(value), &size));
    EXPECT_STREQ(other, value);
    // The key is machine-wide, so the made-up driver name would otherwise outlast the test.
    RegDeleteValueA(key, kMjpegDriverValue);
    RegCloseKey(key);
}

}  // namespace
