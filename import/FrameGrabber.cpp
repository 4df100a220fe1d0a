#include "import/FrameGrabber.h"

#include <dshow.h>
#include <comdef.h>

#include <vector>

#include "framework/CString.h"
#include "image/PixImage.h"
#include "media/GrabberGraph.h"

namespace {
// The frame at `seconds` as 24-bit rows (bottom-up unless the height is
// negative), through the grabber graph; the grabber keeps the first sample.
HRESULT GrabThroughGraph(const wchar_t* path, int32_t seconds, std::vector<BYTE>* bits, int32_t* width,
                         int32_t* height)
{
    CGrabberGraph graph;
    HRESULT hr = graph.Open(path, MEDIATYPE_Video, MEDIASUBTYPE_RGB24, nullptr);
    if (FAILED(hr))
        return hr;
    const AM_MEDIA_TYPE& type = graph.Format();
    if (type.formattype != FORMAT_VideoInfo || type.cbFormat < sizeof(VIDEOINFOHEADER) || !type.pbFormat)
        return VFW_E_INVALIDMEDIATYPE;
    const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
    *width = info->bmiHeader.biWidth;
    *height = info->bmiHeader.biHeight;
    if (*width <= 0 || *height == 0)
        return VFW_E_INVALIDMEDIATYPE;
    if (seconds > 0)
        graph.Seek(static_cast<LONGLONG>(seconds) * 10000000);
    if (FAILED(hr = graph.Run()))
        return hr;
    // The one-shot grabber ends the graph at the first sample, so this
    // returns as soon as the frame is there; the bound only stops a graph
    // that never delivers. A busy machine can take seconds to start the
    // decoder, so the bound is generous.
    long code = 0;
    graph.WaitForEnd(30000, &code);
    graph.Stop();
    long size = 0;
    if (FAILED(hr = graph.KeptSample(&size, nullptr)) || size <= 0)
        return FAILED(hr) ? hr : VFW_E_INVALIDMEDIATYPE;
    bits->resize(static_cast<size_t>(size));
    return graph.KeptSample(&size, reinterpret_cast<long*>(bits->data()));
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

    // The graph finds the video stream, its size and the frame.
    std::vector<BYTE> bits;
    int32_t frameWidth = 0, frameHeight = 0;
    HRESULT hr = GrabThroughGraph(path, seconds, &bits, &frameWidth, &frameHeight);
    if (FAILED(hr))
        return hr;
    m_nWidth = frameWidth;
    m_nHeight = frameHeight < 0 ? -frameHeight : frameHeight;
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
