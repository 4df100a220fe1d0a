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

#include "tests/support/ClipFixture.h"
#include "tests/support/TestFiles.h"

namespace {

const DWORD kMjpg = mmioFOURCC('M', 'J', 'P', 'G');
const int kFrames = 12;
const int kWidth = 96, kHeight = 64;
const CLSID kClsidSampleGrabber = {0xc1f400a0, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
const CLSID kClsidNullRenderer = {0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

// The colour at the centre of a bottom-up 24-bit frame.
COLORREF CentreOf(const BYTE* bits, int width, int height)
{
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const BYTE* p = bits + static_cast<size_t>(height / 2) * stride + static_cast<size_t>(width / 2) * 3;
    return RGB(p[2], p[1], p[0]);
}

// Compresses the clip at `source` into `target` with the codec `handler`
// through AVIFile; the number of frames written.
int CompressWithAviFile(const char* source, const char* target, DWORD handler)
{
    PAVIFILE in = nullptr, out = nullptr;
    PAVISTREAM video = nullptr, outStream = nullptr, compressed = nullptr;
    int written = 0;
    if (AVIFileOpenA(&in, source, OF_READ, nullptr) == 0 &&
        AVIFileGetStream(in, &video, streamtypeVIDEO, 0) == 0 &&
        AVIFileOpenA(&out, target, OF_CREATE | OF_WRITE, nullptr) == 0) {
        AVISTREAMINFOA info = {};
        AVIStreamInfoA(video, &info, sizeof(info));
        info.fccHandler = handler;
        AVICOMPRESSOPTIONS options = {};
        options.fccType = streamtypeVIDEO;
        options.fccHandler = handler;
        options.dwQuality = 9000;
        options.dwFlags = AVICOMPRESSF_VALID;
        LONG formatSize = 0;
        AVIStreamReadFormat(video, 0, nullptr, &formatSize);
        std::vector<BYTE> format(static_cast<size_t>(formatSize));
        AVIStreamReadFormat(video, 0, format.data(), &formatSize);
        if (AVIFileCreateStreamA(out, &outStream, &info) == 0 &&
            AVIMakeCompressedStream(&compressed, outStream, &options, nullptr) == 0 &&
            AVIStreamSetFormat(compressed, 0, format.data(), formatSize) == 0) {
            const LONG frames = AVIStreamLength(video);
            std::vector<BYTE> bits(static_cast<size_t>(kWidth) * kHeight * 4);
            for (LONG i = 0; i < frames; ++i) {
                LONG bytes = 0;
                if (AVIStreamRead(video, i, 1, bits.data(), static_cast<LONG>(bits.size()), &bytes, nullptr) != 0 ||
                    AVIStreamWrite(compressed, i, 1, bits.data(), bytes, AVIIF_KEYFRAME, nullptr, nullptr) != 0)
                    break;
                ++written;
            }
        }
    }
    for (PAVISTREAM s : {compressed, outStream, video})
        if (s)
            AVIStreamRelease(s);
    for (PAVIFILE f : {out, in})
        if (f)
            AVIFileRelease(f);
    return written;
}

// The built driver as the system names it.
std::string BuiltDriver()
{
    std::string path = VLMJPEG_DLL;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path[0] == '\\' ? "Z:" + path : path;
}

// Counts the frames a DirectShow graph delivers and keeps their centres.
class FrameCounter : public ISampleGrabberCB {
public:
    std::vector<COLORREF> centres;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_ISampleGrabberCB) {
            *out = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SampleCB(double, IMediaSample*) override { return S_OK; }
    STDMETHODIMP BufferCB(double, BYTE* buffer, long length) override
    {
        if (length >= kWidth * 3 * kHeight)
            centres.push_back(CentreOf(buffer, kWidth, kHeight));
        return S_OK;
    }
};

IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)))
        return nullptr;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted)
            break;
        pin->Release();
        pin = nullptr;
    }
    pins->Release();
    return pin;
}

std::vector<COLORREF> ReadThroughGraph(const std::wstring& path)
{
    FrameCounter counter;
    IGraphBuilder* graph = nullptr;
    IBaseFilter *source = nullptr, *grabberFilter = nullptr, *renderer = nullptr;
    ISampleGrabber* grabber = nullptr;
    ICaptureGraphBuilder2* builder = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph))) &&
        SUCCEEDED(graph->AddSourceFilter(path.c_str(), L"Source", &source)) &&
        SUCCEEDED(CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&grabberFilter))) &&
        SUCCEEDED(grabberFilter->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&grabber))) &&
        SUCCEEDED(CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&renderer))) &&
        SUCCEEDED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(&builder)))) {
        AM_MEDIA_TYPE type = {};
        type.majortype = MEDIATYPE_Video;
        type.subtype = MEDIASUBTYPE_RGB24;
        grabber->SetMediaType(&type);
        grabber->SetCallback(&counter, 1);
        graph->AddFilter(grabberFilter, L"Grabber");
        graph->AddFilter(renderer, L"Null");
        builder->SetFiltergraph(graph);
        // The graph finds the splitter and the decompressor between the
        // file and the grabber.
        IPin* sourceOut = PinOf(source, PINDIR_OUTPUT);
        IPin* grabberIn = PinOf(grabberFilter, PINDIR_INPUT);
        IPin* grabberOut = PinOf(grabberFilter, PINDIR_OUTPUT);
        IPin* rendererIn = PinOf(renderer, PINDIR_INPUT);
        const bool connected = sourceOut && grabberIn && grabberOut && rendererIn &&
                               SUCCEEDED(graph->Connect(sourceOut, grabberIn)) &&
                               SUCCEEDED(graph->Connect(grabberOut, rendererIn));
        for (IPin* pin : {sourceOut, grabberIn, grabberOut, rendererIn})
            if (pin)
                pin->Release();
        if (connected) {
            IMediaFilter* filter = nullptr;
            if (SUCCEEDED(graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter)))) {
                filter->SetSyncSource(nullptr);
                filter->Release();
            }
            IMediaControl* control = nullptr;
            IMediaEvent* events = nullptr;
            graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
            graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
            if (control && events && SUCCEEDED(control->Run())) {
                long code = 0;
                events->WaitForCompletion(10000, &code);
                control->Stop();
            }
            if (control)
                control->Release();
            if (events)
                events->Release();
        }
    }
    for (IUnknown* u : std::initializer_list<IUnknown*>{builder, grabber, renderer, grabberFilter, source, graph})
        if (u)
            u->Release();
    return counter.centres;
}

class MjpegCodecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        AVIFileInit();
        ASSERT_TRUE(InstallMjpegCodec(BuiltDriver().c_str()));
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
    for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i)
        if (info.fccHandler == kMjpg || info.fccHandler == mmioFOURCC('m', 'j', 'p', 'g'))
            listed = true;
    EXPECT_TRUE(listed);
    HIC codec = ICOpen(ICTYPE_VIDEO, kMjpg, ICMODE_COMPRESS);
    ASSERT_NE(codec, nullptr);
    ICINFO own = {};
    ASSERT_GT(ICGetInfo(codec, &own, sizeof(own)), 0u);
    EXPECT_STREQ(L"Vellumar Motion-JPEG", own.szDescription);
    // It takes 24-bit frames and says what it makes of them.
    BITMAPINFOHEADER in = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB};
    EXPECT_EQ(ICERR_OK, ICCompressQuery(codec, &in, nullptr));
    BITMAPINFOHEADER out = {};
    ASSERT_EQ(ICERR_OK, ICCompressGetFormat(codec, &in, &out));
    EXPECT_EQ(kMjpg, out.biCompression);
    EXPECT_EQ(kHeight, out.biHeight);
    BITMAPINFOHEADER paletted = in;
    paletted.biBitCount = 8;
    EXPECT_NE(ICERR_OK, ICCompressQuery(codec, &paletted, nullptr));
    ICClose(codec);
    HIC decoder = ICOpen(ICTYPE_VIDEO, kMjpg, ICMODE_DECOMPRESS);
    ASSERT_NE(decoder, nullptr);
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
    PGETFRAME frames = AVIStreamGetFrameOpen(stream, &want);
    ASSERT_NE(frames, nullptr);
    for (int i = 0; i < kFrames; ++i) {
        const BITMAPINFOHEADER* frame = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, i));
        ASSERT_NE(frame, nullptr) << i;
        const BYTE* bits = reinterpret_cast<const BYTE*>(frame) + frame->biSize + frame->biClrUsed * 4;
        EXPECT_TRUE(ColoursClose(ClipFrameColour(i), CentreOf(bits, kWidth, kHeight), 8)) << i;
    }
    AVIStreamGetFrameClose(frames);
    AVIStreamRelease(stream);
    AVIFileRelease(file);

    // Through DirectShow: every frame, in order.
    const std::vector<COLORREF> centres = ReadThroughGraph(std::wstring(target.begin(), target.end()));
    ASSERT_EQ(static_cast<size_t>(kFrames), centres.size());
    for (int i = 0; i < kFrames; ++i)
        EXPECT_TRUE(ColoursClose(ClipFrameColour(i), centres[static_cast<size_t>(i)], 8)) << i;
}

TEST_F(MjpegCodecTest, RemovingTheRegistrationLeavesAnotherProgramsCodecAlone)
{
    EXPECT_TRUE(RemoveMjpegCodec());
    EXPECT_EQ(nullptr, ICOpen(ICTYPE_VIDEO, kMjpg, ICMODE_COMPRESS));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCodecDriversKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    const char other[] = "othermjpg.dll";
    RegSetValueExA(key, kMjpegDriverValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof(other));
    EXPECT_TRUE(RemoveMjpegCodec());
    char value[64] = {0};
    DWORD size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, kMjpegDriverValue, nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(value), &size));
    EXPECT_STREQ(other, value);
    RegDeleteValueA(key, kMjpegDriverValue);
    RegCloseKey(key);
}

}  // namespace
