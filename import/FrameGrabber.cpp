#include "import/FrameGrabber.h"

#include <dshow.h>
#include <qedit.h>
#include <comdef.h>
#include <wrl/client.h>

#include <vector>

#include "framework/CString.h"
#include "image/PixImage.h"

using Microsoft::WRL::ComPtr;

namespace {

// Class ids of the editing services' objects, as their documentation gives
// them; the system headers here declare the interfaces only.
const CLSID kClsidMediaDet = {0x65bd0711, 0x24d2, 0x4ff7, {0x93, 0x24, 0xed, 0x2e, 0x5d, 0x3a, 0xba, 0xfa}};
const CLSID kClsidSampleGrabber = {0xc1f400a0, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
const CLSID kClsidNullRenderer = {0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    if (type.cbFormat && type.pbFormat)
        CoTaskMemFree(type.pbFormat);
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

// The size a plain video format gives; false for any other format.
bool VideoInfoSize(const AM_MEDIA_TYPE& type, int32_t* width, int32_t* height)
{
    if (type.formattype != FORMAT_VideoInfo || type.cbFormat < sizeof(VIDEOINFOHEADER) || !type.pbFormat)
        return false;
    const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
    *width = info->bmiHeader.biWidth;
    *height = info->bmiHeader.biHeight;
    return true;
}

ComPtr<IPin> FindPin(IBaseFilter* filter, PIN_DIRECTION wanted)
{
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.GetAddressOf())))
        return nullptr;
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted)
            return pin;
    }
    return nullptr;
}

// The frame at `seconds` as 24-bit bottom-up rows, through a graph of our
// own: the file's source, a sample grabber that asks for RGB24 and keeps
// one sample, and a null renderer.
HRESULT GrabThroughGraph(const wchar_t* path, int32_t seconds, std::vector<BYTE>* bits, int32_t* width,
                         int32_t* height)
{
    ComPtr<IGraphBuilder> graph;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(graph.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    ComPtr<IBaseFilter> source, grabberFilter, renderer;
    if (FAILED(hr = graph->AddSourceFilter(path, L"Source", source.GetAddressOf())))
        return hr;
    if (FAILED(hr = CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(grabberFilter.GetAddressOf()))) ||
        FAILED(hr = CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(renderer.GetAddressOf()))))
        return hr;
    ComPtr<ISampleGrabber> grabber;
    if (FAILED(hr = grabberFilter.As(&grabber)))
        return hr;
    AM_MEDIA_TYPE wanted = {};
    wanted.majortype = MEDIATYPE_Video;
    wanted.subtype = MEDIASUBTYPE_RGB24;
    wanted.formattype = FORMAT_VideoInfo;
    grabber->SetMediaType(&wanted);
    grabber->SetOneShot(TRUE);
    grabber->SetBufferSamples(TRUE);
    if (FAILED(hr = graph->AddFilter(grabberFilter.Get(), L"Grabber")) ||
        FAILED(hr = graph->AddFilter(renderer.Get(), L"Null")))
        return hr;
    ComPtr<IPin> sourceOut = FindPin(source.Get(), PINDIR_OUTPUT);
    ComPtr<IPin> grabberIn = FindPin(grabberFilter.Get(), PINDIR_INPUT);
    ComPtr<IPin> grabberOut = FindPin(grabberFilter.Get(), PINDIR_OUTPUT);
    ComPtr<IPin> rendererIn = FindPin(renderer.Get(), PINDIR_INPUT);
    if (!sourceOut || !grabberIn || !grabberOut || !rendererIn)
        return VFW_E_INVALIDMEDIATYPE;
    // The graph puts the splitter and decoder between source and grabber.
    if (FAILED(graph->Connect(sourceOut.Get(), grabberIn.Get())) ||
        FAILED(hr = graph->Connect(grabberOut.Get(), rendererIn.Get())))
        return VFW_E_INVALIDMEDIATYPE;
    AM_MEDIA_TYPE connected = {};
    if (FAILED(hr = grabber->GetConnectedMediaType(&connected)))
        return hr;
    const bool sized = VideoInfoSize(connected, width, height);
    FreeMediaType(connected);
    if (!sized || *width <= 0 || *height == 0)
        return VFW_E_INVALIDMEDIATYPE;
    ComPtr<IMediaFilter> clockless;
    if (SUCCEEDED(graph.As(&clockless)))
        clockless->SetSyncSource(nullptr);  // as fast as the file reads
    if (seconds > 0) {
        ComPtr<IMediaSeeking> seeking;
        if (SUCCEEDED(graph.As(&seeking))) {
            LONGLONG position = static_cast<LONGLONG>(seconds) * 10000000;
            seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        }
    }
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    if (FAILED(hr = graph.As(&control)) ||
        FAILED(hr = graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf()))))
        return hr;
    if (FAILED(hr = control->Run()))
        return hr;
    // The one-shot grabber ends the graph at the first sample, so this
    // returns as soon as the frame is there; the bound only stops a graph
    // that never delivers. A busy machine can take seconds to start the
    // decoder, so the bound is generous.
    long code = 0;
    events->WaitForCompletion(30000, &code);
    control->Stop();
    long size = 0;
    if (FAILED(hr = grabber->GetCurrentBuffer(&size, nullptr)) || size <= 0)
        return FAILED(hr) ? hr : VFW_E_INVALIDMEDIATYPE;
    bits->resize(static_cast<size_t>(size));
    return grabber->GetCurrentBuffer(&size, reinterpret_cast<long*>(bits->data()));
}

}  // namespace

CFrameGrabber::CFrameGrabber() : m_hrCom(CoInitialize(nullptr)) {}

CFrameGrabber::~CFrameGrabber()
{
    if (SUCCEEDED(m_hrCom))
        CoUninitialize();
}

HRESULT CFrameGrabber::GrabFrame(const char* videoPath, const char* picturePath, int32_t seconds)
{
    if (!videoPath || !picturePath)
        return E_POINTER;
    _bstr_t path(videoPath);
    if (!static_cast<const wchar_t*>(path))
        return E_OUTOFMEMORY;

    // The media detector finds the video stream and its size.
    ComPtr<IMediaDet> detector;
    HRESULT hr = CoCreateInstance(kClsidMediaDet, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IMediaDet),
                                  reinterpret_cast<void**>(detector.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = detector->put_Filename(path.GetBSTR())))
        return hr;
    LONG streams = 0;
    if (FAILED(detector->get_OutputStreams(&streams)))
        return VFW_E_INVALIDMEDIATYPE;
    bool found = false;
    for (LONG i = 0; i < streams && !found; ++i) {
        GUID major = GUID_NULL;
        if (FAILED(detector->put_CurrentStream(i)) || FAILED(detector->get_StreamType(&major)))
            return VFW_E_INVALIDMEDIATYPE;
        found = major == MEDIATYPE_Video;
    }
    if (!found)
        return VFW_E_INVALIDMEDIATYPE;
    AM_MEDIA_TYPE type = {};
    if (FAILED(detector->get_StreamMediaType(&type)))
        return VFW_E_INVALIDMEDIATYPE;
    int32_t width = 0, height = 0;
    const bool sized = VideoInfoSize(type, &width, &height);
    FreeMediaType(type);
    if (!sized)
        return VFW_E_INVALIDMEDIATYPE;
    m_nWidth = width;
    m_nHeight = height;
    detector.Reset();

    // The detector's own bitmap calls are not there on every system; a graph
    // of our own decodes the frame instead.
    std::vector<BYTE> bits;
    int32_t frameWidth = 0, frameHeight = 0;
    if (FAILED(hr = GrabThroughGraph(path, seconds, &bits, &frameWidth, &frameHeight)))
        return hr;
    const uint32_t rows = static_cast<uint32_t>(frameHeight < 0 ? -frameHeight : frameHeight);
    const uint32_t stride = ((static_cast<uint32_t>(frameWidth) * 3u) + 3u) & ~3u;
    if (bits.size() < static_cast<size_t>(stride) * rows)
        return VFW_E_INVALIDMEDIATYPE;
    CPixImage image;
    // RGB24 rows come bottom-up unless the height is negative.
    if (!image.CreateFromArray(bits.data(), static_cast<uint32_t>(frameWidth), rows, 24, stride, frameHeight < 0))
        return E_FAIL;
    CString jpeg(picturePath);
    const int dot = jpeg.ReverseFind('.');
    const int slash = jpeg.ReverseFind('\\');
    jpeg = (dot > slash ? jpeg.Left(dot) : jpeg) + ".jpg";
    if (!image.Save(jpeg, PIXIMAGE_FORMAT_JPG)) {
        DeleteFileA(jpeg);
        return E_FAIL;
    }
    DeleteFileA(picturePath);  // no bitmap is left behind
    return S_OK;
}
