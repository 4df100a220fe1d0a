/*
 * Runs one capture graph at a time and takes the camera's pictures to a window, a kept frame or a
 * clip. BuildGraph makes the common parts, the start methods add the branches, and ReleaseGraph
 * takes everything down before another graph is built. Grabber callbacks arrive on streaming
 * threads and end in FrameSink, which locks the kept frame or passes data to m_writer. Graph
 * events come back through a hidden window to the thread that made it. When a recording ends, the
 * graph and the sound input stop before the writer is closed.
 */
#include "import/CaptureVideo.h"

#include <dshow.h>
#include <qedit.h>
#include <oleauto.h>

#include <chrono>
#include <comdef.h>
#include <condition_variable>
#include <cstring>
#include <string>

#include "framework/MessageBox.h"
#include "import/CaptureDevices.h"
#include "import/SoundIn.h"
#include "media/GrabberGraph.h"
#include "media/GraphClock.h"
#include "media/GraphFilters.h"
#include "media/GraphPins.h"

namespace {

// About 14 frames a second, the rate the camera is asked for.
const REFERENCE_TIME kFrameInterval = 714285;
const UINT kGraphEvent = WM_APP + 0x51;
const char kEventClass[] = "VellumarCaptureEvents";

template <class T>
void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

void ShowMessage(const char* text)
{
    AfxMessageBox(text, MB_OK);
}

// The recording's clock, seconds: frames and sound are placed in the clip by
// when they arrive.
double RecordingClock()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart)
        ::QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    // Both values become double before the division, which keeps the fraction: 25,000,000 ticks at
    // 10,000,000 a second give 2.5. The zero point is arbitrary, so it is the difference between
    // two readings that counts.
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

// Takes what a grabber hands over on the streaming thread: keeps the latest
// frame (the picture), or gives each frame or block of sound to the clip
// (recording).
struct CCaptureVideo::FrameSink : public CGrabberCallback {
    enum Kind { kPicture, kFrames, kSound };
    // The capture window owns the sink and outlives the graphs that use it.
    FrameSink(Kind kind, CCaptureClipWriter* writer) : m_kind(kind), m_writer(writer) {}
    STDMETHODIMP SampleCB(double, IMediaSample*) override { return 0; }
    // The buffer belongs to the grabber and is good for the length of the call, so the picture is
    // copied before returning. The time argument is unused; the clip's times come from
    // RecordingClock.
    STDMETHODIMP BufferCB(double, BYTE* buffer, long length) override
    {
        if (!buffer || length <= 0)
            return 0;
        if (m_kind == kFrames) {
            m_writer->AddFrame(buffer, static_cast<size_t>(length), RecordingClock());
            return 0;
        }
        if (m_kind == kSound) {
            m_writer->AddSound(buffer, static_cast<size_t>(length), RecordingClock());
            return 0;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_latest.assign(buffer, buffer + length);
        ++m_count;
        m_cond.notify_all();
        return 0;
    }

    Kind m_kind;
    CCaptureClipWriter* m_writer;
    mutable std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<BYTE> m_latest;
    uint32_t m_count = 0;
    LONG m_width = 0;
    LONG m_height = 0;
};

CCaptureVideo::CCaptureVideo()
{
    // Success includes S_FALSE, COM already initialized on this thread, which must be matched by a
    // CoUninitialize too. Where the thread has another threading model the call fails, and the
    // destructor must not undo it.
    m_bComReady = SUCCEEDED(CoInitialize(nullptr));
    m_preview.reset(new FrameSink(FrameSink::kPicture, nullptr));
    m_record.reset(new FrameSink(FrameSink::kFrames, &m_writer));
    m_sound.reset(new FrameSink(FrameSink::kSound, &m_writer));
}

CCaptureVideo::~CCaptureVideo()
{
    Stop();
    // m_writer is the last member and so is destroyed first; the graph and the sound input, which
    // call into it, have to be gone before that.
    m_soundIn.reset();
    SafeRelease(m_pVideoSource);
    SafeRelease(m_pAudioSource);
    if (m_hEvents)
        ::DestroyWindow(m_hEvents);
    if (m_bComReady)
        CoUninitialize();
}

int CCaptureVideo::EnumDevices(HWND comboBox)
{
    return EnumCaptureDevices(comboBox);
}

bool CCaptureVideo::BindDevice(int index, IBaseFilter** filter)
{
    if (index < 0 || !filter)
        return false;
    *filter = nullptr;
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))))
        return false;
    IEnumMoniker* monikers = nullptr;
    bool bound = false;
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0) == S_OK && monikers) {
        IMoniker* moniker = nullptr;
        // The count moves with the enumerator from 0: for index 2 two monikers are passed over and
        // the third is bound. An index past the end leaves the loop with bound still false.
        for (int i = 0; monikers->Next(1, &moniker, nullptr) == S_OK; ++i) {
            if (i == index)
                bound = SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                        reinterpret_cast<void**>(filter))) &&
                        *filter;
            SafeRelease(moniker);
            if (i == index)
                break;
        }
        monikers->Release();
    }
    devices->Release();
    return bound;
}

HRESULT CCaptureVideo::FindFirstDevice(IBaseFilter** filter, REFCLSID category)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    ICreateDevEnum* devices = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void**>(&devices));
    if (FAILED(hr))
        return hr;
    IEnumMoniker* monikers = nullptr;
    hr = E_FAIL;
    if (devices->CreateClassEnumerator(category, &monikers, 0) == S_OK && monikers) {
        IMoniker* moniker = nullptr;
        if (monikers->Next(1, &moniker, nullptr) == S_OK) {
            hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
            moniker->Release();
        }
        monikers->Release();
    }
    devices->Release();
    return SUCCEEDED(hr) && *filter ? S_OK : E_FAIL;
}

// Makes sure a failure code leaves: where a call succeeded but gave a null pointer, hr is S_OK and
// becomes E_FAIL, so the caller of StartPreview cannot take it for 0.
HRESULT CCaptureVideo::Fail(const char* text, HRESULT hr)
{
    ShowMessage(text);
    return FAILED(hr) ? hr : E_FAIL;
}

// Can be called with parts of the graph missing, which is how a half-built one is cleared. The
// references in m_pVideoSource and m_pAudioSource stay; callers let those go themselves.
void CCaptureVideo::ReleaseGraph()
{
    // The video window is taken from its owner before the release; otherwise it could stay a child
    // of the owner and go on sending it messages.
    if (m_pWindow) {
        m_pWindow->put_Visible(OAFALSE);
        m_pWindow->put_Owner(0);
    }
    if (m_pControl)
        m_pControl->Stop();
    if (m_pEvents)
        m_pEvents->SetNotifyWindow(0, 0, 0);
    SafeRelease(m_pEvents);
    SafeRelease(m_pWindow);
    SafeRelease(m_pControl);
    SafeRelease(m_pGrabber);
    SafeRelease(m_pRecordGrabber);
    SafeRelease(m_pSoundGrabber);
    SafeRelease(m_pCapture);
    SafeRelease(m_pGraph);
    m_bLostTold = false;
}

// A recording is finished while its graph still exists; then the old graph and camera go before
// the device is bound again. A failure part way leaves the partial graph in the members, and the
// next start or Stop releases it.
HRESULT CCaptureVideo::StartPreview(int deviceIndex, HWND owner)
{
    if (m_bRecording)
        FinishRecording();
    ReleaseGraph();
    SafeRelease(m_pVideoSource);
    {
        std::lock_guard<std::mutex> guard(m_preview->m_lock);
        m_preview->m_latest.clear();
        m_preview->m_count = 0;
    }
    HRESULT hr = BuildGraph(nullptr);
    if (FAILED(hr))
        return Fail("Failed to get video interfaces!", hr);
    if (!BindDevice(deviceIndex, &m_pVideoSource))
        return 1;
    m_nDevice = deviceIndex;
    hr = m_pGraph->AddFilter(m_pVideoSource, L"Capture Filter");
    if (FAILED(hr))
        return Fail("Failed to AddFilter!", hr);
    IBaseFilter* grabberFilter = nullptr;
    hr = CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                          reinterpret_cast<void**>(&grabberFilter));
    if (FAILED(hr) || !grabberFilter)
        return Fail("Fail to create SampleGrabber, maybe qedit.dll is not registered?", hr);
    grabberFilter->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&m_pGrabber));
    if (!m_pGrabber) {
        grabberFilter->Release();
        return Fail("Fail to create SampleGrabber, maybe qedit.dll is not registered?", E_NOINTERFACE);
    }
    // The type is set before the pins connect, so the graph builder inserts the converters it
    // needs and BufferCB gets 24-bit RGB, the layout TakeStill computes with.
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    hr = m_pGrabber->SetMediaType(&type);
    if (FAILED(hr)) {
        grabberFilter->Release();
        return Fail("Fail to set media type!", hr);
    }
    hr = m_pGraph->AddFilter(grabberFilter, L"Grabber");
    if (FAILED(hr)) {
        grabberFilter->Release();
        return Fail("Fail to put sample grabber in graph", hr);
    }
    // The null last argument lets the builder choose the renderer, whose window m_pWindow
    // controls. When the preview category cannot be rendered, the capture pin is tried.
    hr = m_pCapture->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, m_pVideoSource, grabberFilter, nullptr);
    if (FAILED(hr))
        hr = m_pCapture->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, m_pVideoSource, grabberFilter,
                                      nullptr);
    grabberFilter->Release();
    if (FAILED(hr))
        return Fail("Can't build the graph", hr);
    IAMStreamConfig* config = nullptr;
    hr = m_pCapture->FindInterface(&PIN_CATEGORY_CAPTURE, nullptr, m_pVideoSource, IID_IAMStreamConfig,
                                   reinterpret_cast<void**>(&config));
    if (FAILED(hr))
        return hr;
    AM_MEDIA_TYPE connected = {};
    hr = m_pGrabber->GetConnectedMediaType(&connected);
    if (FAILED(hr)) {
        config->Release();
        return Fail("Failt to read the media type", hr);
    }
    if (connected.formattype == FORMAT_VideoInfo && connected.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        VIDEOINFOHEADER* info = reinterpret_cast<VIDEOINFOHEADER*>(connected.pbFormat);
        m_preview->m_width = info->bmiHeader.biWidth;
        m_preview->m_height = info->bmiHeader.biHeight;
        info->AvgTimePerFrame = kFrameInterval;
        config->SetFormat(&connected);
    }
    FreeMediaType(connected);
    config->Release();
    // The grabber keeps no copy of its own, and with one-shot off the graph runs on past the first
    // sample. The 1 given to SetCallback selects BufferCB over SampleCB.
    m_pGrabber->SetBufferSamples(FALSE);
    m_pGrabber->SetOneShot(FALSE);
    // The grabber hands every frame over; the latest is kept for a still.
    m_pGrabber->SetCallback(m_preview.get(), 1);
    m_hOwner = owner;
    SetupVideoWindow();
    WatchEvents();
    RunWithoutClock(m_pGraph);
    hr = m_pControl->Run();
    if (FAILED(hr)) {
        // The typographic apostrophe, in the program's code page.
        ShowMessage("Couldn\x92t run the graph!");
        return hr;
    }
    return 0;
}

HRESULT CCaptureVideo::StartCapture(int deviceIndex)
{
    // The sound goes with the picture where there is a sound input; a camera
    // without one still shows and records its picture.
    if (!m_pAudioSource)
        FindFirstDevice(&m_pAudioSource, CLSID_AudioInputDeviceCategory);
    // The same camera with a graph in place is run and shown again without binding the device
    // anew. After Stop the graph is null, so the preview is built from the start in the owner kept
    // from before.
    if (m_pGraph && m_pControl && m_nDevice == deviceIndex) {
        if (m_pWindow)
            m_pWindow->put_Visible(OATRUE);
        const HRESULT hr = m_pControl->Run();
        ResizeVideoWindow();
        return SUCCEEDED(hr) ? 0 : hr;
    }
    return StartPreview(deviceIndex, m_hOwner);
}

// Once a step fails the later ones are skipped, and the members made so far stay set: the caller
// must use ReleaseGraph before building again or their references are lost. With a name,
// m_pVideoSource must be bound already. A refused frame rate does not change the result.
HRESULT CCaptureVideo::BuildGraph(const wchar_t* name)
{
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&m_pGraph));
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC, IID_ICaptureGraphBuilder2,
                              reinterpret_cast<void**>(&m_pCapture));
    if (SUCCEEDED(hr))
        hr = m_pCapture->SetFiltergraph(m_pGraph);
    if (SUCCEEDED(hr))
        hr = m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pControl));
    if (SUCCEEDED(hr))
        hr = m_pGraph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&m_pWindow));
    if (SUCCEEDED(hr) && name)
        hr = m_pGraph->AddFilter(m_pVideoSource, name);
    if (SUCCEEDED(hr) && name) {
        // The camera is asked for the preview's rate: each graph binds it
        // afresh, at its own rate.
        IAMStreamConfig* config = nullptr;
        AM_MEDIA_TYPE* type = nullptr;
        if (SUCCEEDED(m_pCapture->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, m_pVideoSource,
                                                IID_IAMStreamConfig, reinterpret_cast<void**>(&config))) &&
            SUCCEEDED(config->GetFormat(&type)) && type) {
            if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
                reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->AvgTimePerFrame = kFrameInterval;
                config->SetFormat(type);
            }
            // GetFormat allocates the structure and the format block it points to: the first call
            // frees the block, the second the structure.
            FreeMediaType(*type);
            CoTaskMemFree(type);
        }
        SafeRelease(config);
    }
    return hr;
}

// The returned filter carries a reference the caller must release, beside the one in *grabber.
// When a step fails after the interface was found, null is returned but *grabber stays set, for
// the caller or ReleaseGraph to clear.
IBaseFilter* CCaptureVideo::AddGrabber(const wchar_t* name, REFGUID major, REFGUID subtype, ISampleGrabber** grabber)
{
    IBaseFilter* filter = nullptr;
    HRESULT hr = CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&filter));
    if (SUCCEEDED(hr))
        hr = filter->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(grabber));
    AM_MEDIA_TYPE type = {};
    type.majortype = major;
    type.subtype = subtype;
    if (SUCCEEDED(hr))
        hr = (*grabber)->SetMediaType(&type);
    if (SUCCEEDED(hr))
        hr = m_pGraph->AddFilter(filter, name);
    if (FAILED(hr))
        SafeRelease(filter);
    return filter;
}

// Needs a graph from BuildGraph with the camera in it. The null renderer ends the branch: samples
// pass the grabber and are then dropped. No callback is attached here; StartOwnRecording does that
// once the clip is open.
HRESULT CCaptureVideo::RecordIntoGrabber(REFGUID major, REFGUID subtype, const wchar_t* name, ISampleGrabber** grabber)
{
    IBaseFilter* filter = AddGrabber(name, major, subtype, grabber);
    IBaseFilter* sink = nullptr;
    HRESULT hr = filter ? CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                           reinterpret_cast<void**>(&sink))
                        : E_FAIL;
    if (SUCCEEDED(hr))
        hr = m_pGraph->AddFilter(sink, (std::wstring(name) + L" sink").c_str());
    if (SUCCEEDED(hr))
        hr = m_pCapture->RenderStream(&PIN_CATEGORY_CAPTURE, &major, m_pVideoSource, filter, sink);
    SafeRelease(sink);
    SafeRelease(filter);
    return hr;
}

bool CCaptureVideo::CameraHasSound()
{
    IPin* pin = nullptr;
    // FALSE accepts a pin whether or not it is connected, and 0 takes the first match. The pin
    // just proves that sound exists.
    const bool found = m_pCapture && m_pVideoSource &&
                       SUCCEEDED(m_pCapture->FindPin(m_pVideoSource, PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE,
                                                     &MEDIATYPE_Audio, FALSE, 0, &pin)) &&
                       pin;
    SafeRelease(pin);
    return found;
}

bool CCaptureVideo::StartRecording(const CString& fileName, HWND owner)
{
    // A preview must have bound a camera before: m_pVideoSource shows that, and m_nDevice tells
    // RebindSource which one.
    if (!m_pVideoSource || fileName.IsEmpty())
        return false;
    if (m_bRecording)
        FinishRecording();
    ReleaseGraph();
    m_hOwner = owner;
    // The camera is bound afresh for each graph: a graph let go may still
    // be taken apart on another thread, and it would take its connections
    // from the filter it held.
    if (!RebindSource())
        return false;
    if (!StartSystemRecording(fileName)) {
        // The system's writer is missing or cannot run here: our own.
        ReleaseGraph();
        ::DeleteFileA(fileName);
        if (!RebindSource() || !StartOwnRecording(fileName)) {
            // The sound input and the graph go first because they call into m_writer, and the clip
            // is closed before its file is deleted.
            if (m_soundIn)
                m_soundIn->Stop();
            ReleaseGraph();
            m_writer.Close();
            ::DeleteFileA(fileName);
            ShowMessage("Can't build the graph");
            return false;
        }
    }
    WatchEvents();
    // Set once a graph is running, so FinishRecording does nothing for a start that failed. The
    // result of WatchEvents is not read: without notifications the clip is still recorded.
    m_bRecording = true;
    return true;
}

bool CCaptureVideo::RebindSource()
{
    SafeRelease(m_pVideoSource);
    return BindDevice(m_nDevice, &m_pVideoSource);
}

// Builds camera to multiplexer to file, with a second branch to the window. On false the partial
// graph stays in the members; StartRecording clears it and turns to StartOwnRecording. A graph
// that connects but cannot run counts as a failure too.
bool CCaptureVideo::StartSystemRecording(const CString& fileName)
{
    if (FAILED(BuildGraph(L"Cap")))
        return false;
    IBaseFilter* mux = nullptr;
    IFileSinkFilter* sink = nullptr;
    const _bstr_t wide(static_cast<const char*>(fileName));
    HRESULT hr = m_pCapture->SetOutputFileName(&MEDIASUBTYPE_Avi, wide, &mux, &sink);
    SafeRelease(sink);
    if (FAILED(hr) || !mux) {
        SafeRelease(mux);
        return false;
    }
    // The sound: the camera's own, else the first sound input device, bound
    // afresh as the camera is.
    IBaseFilter* sound = nullptr;
    // sound borrows the pointer of one of the two sources without adding a reference, so it is not
    // released at the end.
    if (CameraHasSound()) {
        sound = m_pVideoSource;
    } else {
        SafeRelease(m_pAudioSource);
        if (SUCCEEDED(FindFirstDevice(&m_pAudioSource, CLSID_AudioInputDeviceCategory)) &&
            SUCCEEDED(m_pGraph->AddFilter(m_pAudioSource, L"Encoder")))
            sound = m_pAudioSource;
    }
    IConfigAviMux* avi = nullptr;
    if (SUCCEEDED(mux->QueryInterface(IID_IConfigAviMux, reinterpret_cast<void**>(&avi)))) {
        avi->SetOutputCompatibilityIndex(TRUE);
        if (sound)
            avi->SetMasterStream(1);  // the sound leads
        avi->Release();
    }
    if (sound) {
        IConfigInterleaving* interleave = nullptr;
        if (SUCCEEDED(mux->QueryInterface(IID_IConfigInterleaving, reinterpret_cast<void**>(&interleave)))) {
            interleave->put_Mode(INTERLEAVE_CAPTURE);
            interleave->Release();
        }
    }
    // The picture is connected first and takes stream 0, the sound then stream 1, the number given
    // to SetMasterStream, so these two calls must keep their order. The sound's result is dropped:
    // without it the picture is recorded alone.
    hr = m_pCapture->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, m_pVideoSource, nullptr, mux);
    if (SUCCEEDED(hr) && sound)
        m_pCapture->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, sound, nullptr, mux);
    if (SUCCEEDED(hr))
        hr = m_pCapture->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, m_pVideoSource, nullptr, nullptr);
    SafeRelease(mux);
    if (FAILED(hr))
        return false;
    SetupVideoWindow();
    return SUCCEEDED(m_pControl->Run());
}

bool CCaptureVideo::StartOwnRecording(const CString& fileName)
{
    if (FAILED(BuildGraph(L"Cap")))
        return false;
    // Capture stream: grabber (our writer) → null renderer; the camera's
    // own sound likewise (the picture is recorded without it when it fails).
    if (FAILED(RecordIntoGrabber(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, L"Recorder", &m_pRecordGrabber)))
        return false;
    // The null pointer left after a failure makes the format step further down turn to the wave-in
    // device.
    if (CameraHasSound() && FAILED(RecordIntoGrabber(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, L"Sound", &m_pSoundGrabber)))
        SafeRelease(m_pSoundGrabber);
    // Preview stream: the picture grabber (stills go on while recording)
    // → the video window.
    IBaseFilter* previewFilter = AddGrabber(L"Grabber", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, &m_pGrabber);
    HRESULT hr = previewFilter ? m_pCapture->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, m_pVideoSource,
                                                  previewFilter, nullptr)
                       : E_FAIL;
    SafeRelease(previewFilter);
    if (FAILED(hr))
        return false;
    m_pGrabber->SetBufferSamples(FALSE);
    m_pGrabber->SetCallback(m_preview.get(), 1);

    // The sound's format: the camera's, else the wave-in device's.
    AviAudioFormat sound;
    bool hasSound = false;
    if (m_pSoundGrabber) {
        AM_MEDIA_TYPE connected = {};
        if (SUCCEEDED(m_pSoundGrabber->GetConnectedMediaType(&connected))) {
            // WAVEFORMATEX is 18 bytes, and its last member, the 2-byte cbSize, may be left out
            // for PCM, so 16 bytes are enough; the fields read here lie within them.
            if (connected.formattype == FORMAT_WaveFormatEx && connected.cbFormat >= sizeof(WAVEFORMATEX) - 2) {
                const WAVEFORMATEX* wave = reinterpret_cast<const WAVEFORMATEX*>(connected.pbFormat);
                hasSound = wave->wFormatTag == WAVE_FORMAT_PCM;
                sound.channels = wave->nChannels;
                sound.samplesPerSecond = wave->nSamplesPerSec;
                sound.bitsPerSample = wave->wBitsPerSample;
            }
            FreeMediaType(connected);
        }
    } else if (StartSoundIn()) {
        hasSound = true;
        sound.channels = m_soundIn->m_Format.nChannels;
        sound.samplesPerSecond = m_soundIn->m_Format.nSamplesPerSec;
        sound.bitsPerSample = m_soundIn->m_Format.wBitsPerSample;
    }
    AM_MEDIA_TYPE connected = {};
    if (FAILED(m_pRecordGrabber->GetConnectedMediaType(&connected)))
        return false;
    bool opened = false;
    if (connected.formattype == FORMAT_VideoInfo && connected.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(connected.pbFormat);
        // Where the format gives no frame time, the clip gets the one the camera was asked for:
        // 714285 units of 100 ns, about 71.4 ms.
        const REFERENCE_TIME interval = info->AvgTimePerFrame > 0 ? info->AvgTimePerFrame : kFrameInterval;
        opened = m_writer.Open(static_cast<const char*>(fileName), info->bmiHeader.biWidth, info->bmiHeader.biHeight,
                               interval, hasSound ? &sound : nullptr);
    }
    FreeMediaType(connected);
    if (!opened)
        return false;
    // The callbacks are attached after the clip is open and before Run, so the first frame finds
    // the writer ready.
    m_pRecordGrabber->SetBufferSamples(FALSE);
    m_pRecordGrabber->SetOneShot(FALSE);
    m_pRecordGrabber->SetCallback(m_record.get(), 1);
    if (m_pSoundGrabber) {
        m_pSoundGrabber->SetBufferSamples(FALSE);
        m_pSoundGrabber->SetOneShot(FALSE);
        m_pSoundGrabber->SetCallback(m_sound.get(), 1);
    }
    SetupVideoWindow();
    RunWithoutClock(m_pGraph);
    return SUCCEEDED(m_pControl->Run());
}

bool CCaptureVideo::StartSoundIn()
{
    if (!m_soundIn) {
        m_soundIn.reset(new CSoundIn());
        m_soundIn->m_pDataCallback = &CCaptureVideo::OnSoundIn;
        m_soundIn->m_pCallbackContext = this;
    }
    return m_soundIn->Start(nullptr);
}

// The object comes back through context because the callback is a static function. Sound blocks
// are stamped with the clock the frames use, so the two share one time line.
void CCaptureVideo::OnSoundIn(CSoundBuffer* block, void* context)
{
    CCaptureVideo* self = static_cast<CCaptureVideo*>(context);
    if (block && block->m_pData)
        self->m_writer.AddSound(static_cast<const uint8_t*>(block->m_pData), block->m_nSize, RecordingClock());
}

uint32_t CCaptureVideo::FinishRecording()
{
    if (!m_bRecording)
        return 0;
    m_bRecording = false;
    // The streaming threads end with the graph's stop, the wave-in blocks
    // with the device's; only then is the clip closed.
    StopGraph();
    if (m_soundIn)
        m_soundIn->Stop();
    // Asked before Close, since it tells whether our writer or the system's made the clip.
    const bool ours = m_writer.IsOpen();
    m_writer.Close();
    if (!ours)
        ReleaseGraph();  // the system's writer finishes its file when let go
    // Our own graph is stopped but left in place; Stop or the next preview or recording releases
    // it.
    return ours ? m_writer.FrameCount() : 0;
}

void CCaptureVideo::Stop()
{
    if (m_bRecording)
        FinishRecording();
    if (m_pGraph) {
        if (m_pWindow)
            m_pWindow->put_Visible(OAFALSE);
        StopGraph();
    }
    ReleaseGraph();
}

// The graph goes first because it holds references to the same filters. Afterwards StartRecording
// returns false until a preview has bound a camera again.
void CCaptureVideo::ReleaseDevice()
{
    Stop();
    SafeRelease(m_pVideoSource);
    SafeRelease(m_pAudioSource);
}

// Asks the graph for its control anew, so it does not depend on m_pControl. The graph stays built
// and can be run again.
void CCaptureVideo::StopGraph()
{
    if (!m_pGraph)
        return;
    IMediaControl* control = nullptr;
    if (SUCCEEDED(m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
        control->Stop();
        control->Release();
    }
}

void CCaptureVideo::SetupVideoWindow()
{
    if (!m_pWindow)
        return;
    // The owner and the place are set before the picture is shown, so it does not appear as a
    // loose window or at a wrong spot.
    m_pWindow->put_Owner(reinterpret_cast<OAHWND>(m_hOwner));
    m_pWindow->put_WindowStyle(WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    ResizeVideoWindow();
    m_pWindow->put_Visible(OATRUE);
}

// Gives the shorter side in full and centres along the other. 300 x 400 takes the first branch:
// height 225, top 87.5 cut to 87, bottom 312. 640 x 360 takes the second: 479.9999 is cut to a
// width of 479, left is 80 and right 559.
RECT CCaptureVideo::FitPicture(int w, int h)
{
    RECT r = {};
    if (w <= h) {
        const int height = static_cast<int>(w * 0.75);
        r.left = 0;
        r.top = static_cast<int>((h - w * 0.75) * 0.5);
        r.right = w;
        r.bottom = r.top + height;
    } else {
        const int width = static_cast<int>(h * 1.333333);
        r.left = static_cast<int>((w - h * 1.333333) * 0.5);
        r.top = 0;
        r.right = r.left + width;
        r.bottom = h;
    }
    return r;
}

void CCaptureVideo::ResizeVideoWindow()
{
    if (!m_pWindow || !m_hOwner)
        return;
    RECT client;
    ::GetClientRect(m_hOwner, &client);
    const RECT r = FitPicture(client.right - client.left, client.bottom - client.top);
    m_pWindow->SetWindowPosition(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

HBITMAP CCaptureVideo::TakeStill(DWORD waitMs)
{
    std::vector<BYTE> frame;
    LONG width = 0, height = 0;
    {
        std::unique_lock<std::mutex> guard(m_preview->m_lock);
        // The lock is let go while waiting, so BufferCB can store a frame. A frame already kept
        // ends the wait at once, even with 0; after a timeout the vector is still empty and null
        // is returned below.
        m_preview->m_cond.wait_for(guard, std::chrono::milliseconds(waitMs),
                                   [this]() { return !m_preview->m_latest.empty(); });
        frame = m_preview->m_latest;
        width = m_preview->m_width;
        height = m_preview->m_height;
    }
    // DIB rows are padded to 4 bytes: width 322 needs 966 bytes, and (966 + 3) & ~3 gives 968.
    const size_t stride = static_cast<size_t>(((width * 3 + 3) & ~3));
    // The size test keeps the memcpy inside the frame. The height may be negative, meaning rows
    // from the top down; its sign goes on into the header, so the rows keep their order.
    if (frame.empty() || width <= 0 || height == 0 || frame.size() < stride * static_cast<size_t>(abs(height)))
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // With no section handle the system allocates the pixels and frees them with the bitmap, which
    // the caller owns and ends with DeleteObject.
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits)
        memcpy(bits, frame.data(), stride * static_cast<size_t>(abs(height)));
    return bitmap;
}

uint32_t CCaptureVideo::FramesSeen() const
{
    // The streaming thread raises the count under the same lock; StartPreview sets it back to
    // zero.
    std::lock_guard<std::mutex> guard(m_preview->m_lock);
    return m_preview->m_count;
}

// The graph posts its events to a message-only window, so they are handled on the thread that
// created it, which must run a message loop. The window is made on first use and serves later
// graphs; the event interface is fetched anew.
bool CCaptureVideo::WatchEvents()
{
    if (!m_pGraph)
        return false;
    if (!m_hEvents) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = EventWndProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = kEventClass;
        ::RegisterClassA(&wc);  // a second registration fails harmlessly
        m_hEvents = ::CreateWindowExA(0, kEventClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (!m_hEvents)
            return false;
        ::SetWindowLongPtrA(m_hEvents, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    SafeRelease(m_pEvents);
    if (FAILED(m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_pEvents))))
        return false;
    return SUCCEEDED(m_pEvents->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hEvents), kGraphEvent, 0));
}

LRESULT CALLBACK CCaptureVideo::EventWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kGraphEvent) {
        if (CCaptureVideo* self = reinterpret_cast<CCaptureVideo*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
            self->OnGraphEvents();
        return 0;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

void CCaptureVideo::OnGraphEvents()
{
    bool lost = false;
    // One message can stand for several queued events, so the queue is emptied, without waiting,
    // until GetEvent has no more. m_pEvents is null when a message arrives after the graph was let
    // go.
    while (m_pEvents) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        if (m_pEvents->GetEvent(&code, &p1, &p2, 0) != S_OK)
            break;
        m_pEvents->FreeEventParams(code, p1, p2);
        if (code == EC_DEVICE_LOST || code == EC_ERRORABORT || code == EC_STREAM_ERROR_STOPPED)
            lost = true;
    }
    // The loss is acted on after the loop, because FinishRecording may release m_pEvents.
    if (!lost || m_bLostTold)
        return;
    // Set before the calls below: should the handler run a message loop, a further loss event of
    // this graph is not told again.
    m_bLostTold = true;
    // The clip so far is kept whole; the owner decides what to tell.
    if (m_bRecording)
        FinishRecording();
    if (m_onLost)
        m_onLost();
}
