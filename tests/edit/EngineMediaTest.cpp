#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit/engine/EditingEngine.h"
#include "edit/engine/MediaReader.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/HostTools.h"
#include "tests/support/TestFiles.h"
#include "tests/edit/EngineFixtures.h"

namespace {
struct Detector {
    IMediaDet* det = nullptr;
    Detector()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CreateEditingObject(CLSID_MediaDet, IID_IMediaDet, reinterpret_cast<void**>(&det));
    }
    ~Detector()
    {
        if (det)
            det->Release();
        CoUninitialize();
    }
    HRESULT Open(const std::string& path)
    {
        BSTR name = SysAllocString(Wide(path).c_str());
        HRESULT hr = det->put_Filename(name);
        SysFreeString(name);
        return hr;
    }
    std::vector<char> Bitmap(double time, LONG width, LONG height)
    {
        LONG size = 0;
        if (FAILED(det->GetBitmapBits(time, &size, nullptr, width, height)) || size <= 0)
            return {};
        std::vector<char> dib(size);
        if (FAILED(det->GetBitmapBits(time, nullptr, dib.data(), width, height)))
            return {};
        return dib;
    }
};
}  // namespace

TEST(EngineMediaDetector, ClipWithSoundHasTwoStreamsAndItsFrames)
{
    CTempFolder folder;
    const std::string clip = folder.Path() + "\\numbered.avi";
    ASSERT_TRUE(WriteNumberedClip(clip.c_str(), 64, 48, 12, true));
    Detector d;
    ASSERT_TRUE(d.det);
    ASSERT_EQ(S_OK, d.Open(clip));
    LONG streams = 0;
    ASSERT_EQ(S_OK, d.det->get_OutputStreams(&streams));
    EXPECT_EQ(2, streams);

    GUID type{};
    ASSERT_EQ(S_OK, d.det->put_CurrentStream(0));
    ASSERT_EQ(S_OK, d.det->get_StreamType(&type));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Video, type));
    double length = 0, fps = 0;
    ASSERT_EQ(S_OK, d.det->get_StreamLength(&length));
    EXPECT_NEAR(1.2, length, 1e-6);
    ASSERT_EQ(S_OK, d.det->get_FrameRate(&fps));
    EXPECT_NEAR(10.0, fps, 1e-6);

    // Each moment shows the frame that began at or before it, scaled to the size asked for.
    struct Case {
        double time;
        int frame;
    };
    const Case cases[] = {{0.0, 0}, {0.05, 0}, {0.1, 1}, {0.55, 5}, {1.19, 11}, {5.0, 11}};
    for (const Case& c : cases) {
        std::vector<char> dib = d.Bitmap(c.time, 32, 24);
        ASSERT_FALSE(dib.empty()) << c.time;
        EXPECT_TRUE(ColoursClose(ClipFrameColour(c.frame), DibPixel(dib, 20, 16), 2))
            << "at " << c.time << " frame " << ClipFrameOfColour(DibPixel(dib, 20, 16), 12, 2);
        // The white mark of the clip's top-left corner lands in the scaled picture's top-left corner.
        EXPECT_EQ(RGB(255, 255, 255), DibPixel(dib, 1, 1));
    }

    ASSERT_EQ(S_OK, d.det->put_CurrentStream(1));
    ASSERT_EQ(S_OK, d.det->get_StreamType(&type));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Audio, type));
    ASSERT_EQ(S_OK, d.det->get_StreamLength(&length));
    EXPECT_NEAR(1.2, length, 0.01);
    EXPECT_FALSE(SUCCEEDED(d.det->put_CurrentStream(2)));
}

TEST(EngineMediaDetector, PictureAndSoundFiles)
{
    CTempFolder folder;
    const std::string picture = folder.Path() + "\\flat.jpg";
    const std::string sound = folder.Path() + "\\level.wav";
    ASSERT_TRUE(WriteFlatJpeg(picture, 40, 30, RGB(200, 60, 30)));
    ASSERT_TRUE(WriteLevelWave(sound, 22050, 1, 2.5, 1000));
    Detector d;
    ASSERT_TRUE(d.det);

    ASSERT_EQ(S_OK, d.Open(picture));
    LONG streams = 0;
    GUID type{};
    ASSERT_EQ(S_OK, d.det->get_OutputStreams(&streams));
    EXPECT_EQ(1, streams);
    ASSERT_EQ(S_OK, d.det->get_StreamType(&type));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Video, type));
    std::vector<char> dib = d.Bitmap(3.0, 40, 30);
    ASSERT_FALSE(dib.empty());
    EXPECT_TRUE(ColoursClose(RGB(200, 60, 30), DibPixel(dib, 20, 15), 8));

    ASSERT_EQ(S_OK, d.Open(sound));
    ASSERT_EQ(S_OK, d.det->get_OutputStreams(&streams));
    EXPECT_EQ(1, streams);
    ASSERT_EQ(S_OK, d.det->get_StreamType(&type));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Audio, type));
    double length = 0;
    ASSERT_EQ(S_OK, d.det->get_StreamLength(&length));
    EXPECT_NEAR(2.5, length, 1e-4);
    EXPECT_FALSE(SUCCEEDED(d.det->GetBitmapBits(0, nullptr, nullptr, 10, 10)));  // sound has no picture

    // A missing file, and a file of none of the kinds, leave the detector without streams.
    EXPECT_FALSE(SUCCEEDED(d.Open(folder.Path() + "\\missing.avi")));
    EXPECT_FALSE(SUCCEEDED(d.det->get_OutputStreams(&streams)));
    const std::string junk = folder.Path() + "\\junk.avi";
    WriteFileBytes(junk, std::vector<unsigned char>(100, 'x'));
    EXPECT_FALSE(SUCCEEDED(d.Open(junk)));
}

// Clips and sound of the kinds cameras and discs write, made by ffmpeg from the numbered clip: an MPEG-1
// program stream with MPEG audio, and MP3 sound. The system's graph decodes them; the detector reports their
// true lengths and the frames at their times.
class EngineMpegMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        numbered = folder.Path() + "\\numbered.avi";
        mpeg = folder.Path() + "\\numbered.mpg";
        mp3 = folder.Path() + "\\numbered.mp3";
        ASSERT_TRUE(WriteNumberedClip(numbered.c_str(), 64, 48, 12, true));
        ASSERT_TRUE(WriteMpegClip(numbered, mpeg));
        ASSERT_TRUE(RunFfmpeg({"-i", UnixPathOf(numbered), "-vn", "-c:a", "libmp3lame", "-ar", "32000", UnixPathOf(mp3)}));
    }
    CTempFolder folder;
    std::string numbered, mpeg, mp3;
};

TEST_F(EngineMpegMedia, MpegClipHasItsLengthFramesAndSound)
{
    Detector d;
    ASSERT_TRUE(d.det);
    ASSERT_EQ(S_OK, d.Open(mpeg));
    LONG streams = 0;
    ASSERT_EQ(S_OK, d.det->get_OutputStreams(&streams));
    EXPECT_EQ(2, streams);
    GUID type{};
    double length = 0, fps = 0;
    ASSERT_EQ(S_OK, d.det->put_CurrentStream(0));
    ASSERT_EQ(S_OK, d.det->get_StreamType(&type));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Video, type));
    ASSERT_EQ(S_OK, d.det->get_StreamLength(&length));
    EXPECT_NEAR(1.2, length, 0.1);
    ASSERT_EQ(S_OK, d.det->get_FrameRate(&fps));
    EXPECT_NEAR(25.0, fps, 0.01);
    AM_MEDIA_TYPE format{};
    ASSERT_EQ(S_OK, d.det->get_StreamMediaType(&format));
    const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(format.pbFormat);
    EXPECT_EQ(64, info->bmiHeader.biWidth);
    EXPECT_EQ(48, info->bmiHeader.biHeight);
    CoTaskMemFree(format.pbFormat);

    // Forward, back to the start, and forward again: each time the frame showing then.
    struct Case {
        double time;
        int frame;
    };
    const Case cases[] = {{0.0, 0}, {0.55, 5}, {1.05, 10}, {0.25, 2}, {0.05, 0}, {0.85, 8}};
    for (const Case& c : cases) {
        std::vector<char> dib = d.Bitmap(c.time, 64, 48);
        ASSERT_FALSE(dib.empty()) << c.time;
        const COLORREF seen = DibPixel(dib, 40, 30);
        EXPECT_TRUE(ColoursClose(ClipFrameColour(c.frame), seen, 12))
            << "at " << c.time << " frame " << ClipFrameOfColour(seen, 12, 12);
    }

    ASSERT_EQ(S_OK, d.det->put_CurrentStream(1));
    ASSERT_EQ(S_OK, d.det->get_StreamType(&type));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Audio, type));
    ASSERT_EQ(S_OK, d.det->get_StreamLength(&length));
    EXPECT_NEAR(1.2, length, 0.1);

    // The tone is there in the reader's PCM.
    CMediaReader reader;
    ASSERT_TRUE(reader.Open(Wide(mpeg)));
    std::vector<int16_t> samples(800);
    ASSERT_TRUE(reader.Audio(0.5, 8000, 1, samples.size(), samples.data()));
    int loudest = 0;
    for (int16_t s : samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 1000);
}

// A clip at a camera's size with its sound: every picture follows in turn to the end (the splitter keeps both
// streams flowing), a time past the end keeps the last picture, and the reader goes back to the start.
TEST_F(EngineMpegMedia, CameraSizedClipReadsToItsEnd)
{
    const std::string big = folder.Path() + "\\big.avi", bigMpeg = folder.Path() + "\\big.mpg";
    ASSERT_TRUE(WriteNumberedClip(big.c_str(), 640, 480, 20, true));
    ASSERT_TRUE(WriteMpegClip(big, bigMpeg));
    CMediaReader reader;
    ASSERT_TRUE(reader.Open(Wide(bigMpeg)));
    ASSERT_TRUE(reader.HasVideo());
    ASSERT_TRUE(reader.HasAudio());
    EXPECT_EQ(640, reader.Width());
    EXPECT_EQ(480, reader.Height());
    EXPECT_NEAR(2.0, reader.VideoDuration(), 0.1);
    auto frameAt = [&](double time) {
        const std::vector<uint32_t>* pixels = reader.NativeFrame(time);
        if (!pixels || pixels->size() != 640u * 480u)
            return -2;
        const uint32_t p = (*pixels)[240 * 640 + 320];
        return ClipFrameOfColour(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), 20, 12);
    };
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(k, frameAt(k / 10.0 + 0.05)) << "at " << k / 10.0 + 0.05;
    // Times past the end (a clip shorter than its place in a timeline) keep the last picture without the
    // clip being sought and decoded again for each of them.
    const DWORD pastEnd = GetTickCount();
    for (int second = 6; second <= 30; ++second)
        EXPECT_EQ(19, frameAt(second)) << "at " << second;
    EXPECT_LT(GetTickCount() - pastEnd, 3000u);
    EXPECT_EQ(3, frameAt(0.35));
    std::vector<int16_t> samples(800);
    ASSERT_TRUE(reader.Audio(1.6, 8000, 1, samples.size(), samples.data()));
    int loudest = 0;
    for (int16_t s : samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 1000);
}

TEST_F(EngineMpegMedia, Mp3SoundAndUndecodableFiles)
{
    Detector d;
    ASSERT_TRUE(d.det);
    ASSERT_EQ(S_OK, d.Open(mp3));
    LONG streams = 0;
    ASSERT_EQ(S_OK, d.det->get_OutputStreams(&streams));
    EXPECT_EQ(1, streams);
    GUID type{};
    ASSERT_EQ(S_OK, d.det->get_StreamType(&type));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Audio, type));
    double length = 0;
    ASSERT_EQ(S_OK, d.det->get_StreamLength(&length));
    EXPECT_NEAR(1.2, length, 0.1);

    // Nothing decodes noise under an MPEG name, or an MPEG cut off in its first pack: no clip, not an empty one.
    const std::string noise = folder.Path() + "\\noise.mpg";
    std::vector<unsigned char> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 7919u) >> 3);
    WriteFileBytes(noise, bytes);
    EXPECT_EQ(VFW_E_INVALID_FILE_FORMAT, d.Open(noise));
    LONG none = 0;
    EXPECT_FALSE(SUCCEEDED(d.det->get_OutputStreams(&none)));
}

// The decoder's planar pictures (widths a multiple of eight) and its 32-bit RGB ones (other widths) both come out
// upright and in their colours: the clip's white corner mark top left, each frame's colour in the middle.
TEST_F(EngineMpegMedia, PicturesComeUprightInEitherOfTheDecodersFormats)
{
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{64, 48}, {100, 60}};
    for (const Size& size : sizes) {
        const std::string name = folder.Path() + "\\sized" + std::to_string(size.width);
        ASSERT_TRUE(WriteNumberedClip((name + ".avi").c_str(), size.width, size.height, 12, false));
        ASSERT_TRUE(RunFfmpeg({"-i", UnixPathOf(name + ".avi"), "-r", "25", "-c:v", "mpeg1video", "-q:v", "2",
                               "-muxdelay", "0", "-muxpreload", "0", "-f", "mpeg", UnixPathOf(name + ".mpg")}));
        CMediaReader reader;
        ASSERT_TRUE(reader.Open(Wide(name + ".mpg"))) << size.width;
        ASSERT_EQ(size.width, reader.Width());
        ASSERT_EQ(size.height, reader.Height());
        for (int frame : {0, 5}) {
            const std::vector<uint32_t>* pixels = reader.NativeFrame(frame / 10.0 + 0.05);
            ASSERT_TRUE(pixels && pixels->size() == static_cast<size_t>(size.width * size.height)) << size.width;
            auto at = [&](int x, int y) {
                const uint32_t p = (*pixels)[static_cast<size_t>(y) * size.width + x];
                EXPECT_EQ(0xFF000000u, p & 0xFF000000u);
                return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            };
            const COLORREF middle = at(size.width / 2, size.height / 2);
            EXPECT_TRUE(ColoursClose(ClipFrameColour(frame), middle, 12))
                << size.width << " frame " << frame << " reads as " << ClipFrameOfColour(middle, 12, 12);
            EXPECT_TRUE(ColoursClose(RGB(255, 255, 255), at(3, 3), 24)) << size.width << " frame " << frame;
            EXPECT_FALSE(ColoursClose(RGB(255, 255, 255), at(3, size.height - 4), 24)) << size.width;
        }
    }
}
