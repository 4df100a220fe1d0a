/*
 * Lists the system's video compressors, checks whether one takes a frame size, reads a file's
 * picture size and sound format, and recompresses a video into an AVI file. Compressors are known
 * by their index in the system's category, so an index from ListCompressors leads BindCompressor
 * to the same entry as long as the installed set is unchanged. BindCompressor gives the filter
 * and, for a wrapped codec driver, its FOURCC; both go to Compress. That runs a filter graph
 * through RunGraph or, where GraphCanRun says no, hands the FOURCC to CompressThroughCodec. COM
 * must be initialised on the calling thread.
 */
#include "edit/VideoCompressor.h"

#include <dshow.h>
#include <qedit.h>
#include <comdef.h>
#include <wrl/client.h>

#include <cstring>
#include <string>
#include <vfw.h>

#include "edit/engine/EditingEngine.h"
#include "media/GraphClock.h"
#include "media/GraphFilters.h"
#include "media/GraphPins.h"

using Microsoft::WRL::ComPtr;

namespace {
// The system's filter that wraps a Video for Windows codec driver.
const CLSID kClsidCodecWrapper = {0xd76e2820, 0x1563, 0x11cf, {0xac, 0x98, 0x00, 0xaa, 0x00, 0x4c, 0x0f, 0xa9}};

// The count includes the terminating zero, so the string is cut at the first zero afterwards:
// "a.avi" counts 6 and ends with length 5. A failed conversion gives an empty string.
std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// Serves both the listing and the binding, so that they walk the same category. error must not be
// null here; ListCompressors puts its own string in place of a null one.
HRESULT CategoryEnumerator(ComPtr<IEnumMoniker>* monikers, CString* error)
{
    ComPtr<ICreateDevEnum> devices;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void**>(devices.GetAddressOf()));
    if (FAILED(hr)) {
        *error = "Failed to create system enumerator";
        return hr;
    }
    hr = devices->CreateClassEnumerator(CLSID_VideoCompressorCategory, monikers->GetAddressOf(), 0);
    // An empty category gives S_FALSE and no enumerator. SUCCEEDED would let that through and the
    // callers would use a null pointer, so it is turned into E_FAIL.
    if (hr != S_OK) {
        *error = "Failed to create class enumerator";
        return FAILED(hr) ? hr : E_FAIL;
    }
    return S_OK;
}

}  // namespace

bool CVideoCompressor::ListCompressors(std::vector<CString>* names, CString* error)
{
    names->clear();
    ComPtr<IEnumMoniker> monikers;
    CString ignored;
    if (FAILED(CategoryEnumerator(&monikers, error ? error : &ignored)))
        return false;
    ComPtr<IMoniker> moniker;
    while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        ComPtr<IPropertyBag> bag;
        VARIANT name;
        VariantInit(&name);
        CString text;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                             reinterpret_cast<void**>(bag.GetAddressOf()))) &&
            SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR)
            text = static_cast<const char*>(_bstr_t(name.bstrVal));
        VariantClear(&name);
        // An entry whose name cannot be read is still added, as an empty string. Skipping it would
        // shift the later names against the indexes BindCompressor counts: with the second of
        // three left out, picking the third would bind the second.
        names->push_back(text);
    }
    return true;
}

namespace {
// The FOURCC of a codec driver's moniker: its property bag names it, or
// the moniker's own name ends in it ("...\\vidc.mjpg" or "...\\mjpg").
uint32_t MonikerFourCC(IMoniker* moniker)
{
    std::wstring text;
    ComPtr<IPropertyBag> bag;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                         reinterpret_cast<void**>(bag.GetAddressOf()))) &&
        SUCCEEDED(bag->Read(L"FccHandler", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
        text = value.bstrVal;
    VariantClear(&value);
    if (text.size() != 4) {
        text.clear();
        LPOLESTR name = nullptr;
        if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &name)) && name) {
            text = name;
            CoTaskMemFree(name);
        }
        // For a name ending in "\vidc.mjpg" the part after the last backslash has 9 characters, 5
        // of prefix and 4 of code, which leaves "mjpg". A name without a backslash, or with a last
        // part of another length, gives 0 for no FOURCC.
        const size_t slash = text.find_last_of(L'\\');
        text = slash == std::wstring::npos ? std::wstring() : text.substr(slash + 1);
        if (text.size() == 9 && text.compare(0, 5, L"vidc.") == 0)
            text = text.substr(5);
        if (text.size() != 4)
            return 0;
    }
    // Runs from the last character to the first, so the first ends in the low byte, the order
    // Video for Windows uses: "mjpg" gives 0x67706A6D.
    uint32_t fourcc = 0;
    for (int i = 3; i >= 0; --i)
        fourcc = (fourcc << 8) | static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    return fourcc;
}
}  // namespace

// The returned filter carries a reference that the caller must release; null means failure, with
// the reason in error, which must not be null. fourcc may be null; it is set to 0 unless the
// filter is the codec wrapper and its moniker names a code.
IBaseFilter* CVideoCompressor::BindCompressor(int index, CString* error, uint32_t* fourcc)
{
    if (fourcc)
        *fourcc = 0;
    ComPtr<IEnumMoniker> monikers;
    if (FAILED(CategoryEnumerator(&monikers, error)))
        return nullptr;
    ComPtr<IMoniker> moniker;
    for (int i = 0; monikers->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK; ++i) {
        if (i != index)
            continue;
        IBaseFilter* filter = nullptr;
        if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))) ||
            !filter) {
            *error = "Failed to bind to object";
            return nullptr;
        }
        if (fourcc) {
            CLSID kind = {};
            if (SUCCEEDED(filter->GetClassID(&kind)) && IsEqualGUID(kind, kClsidCodecWrapper))
                *fourcc = MonikerFourCC(moniker.Get());
        }
        return filter;
    }
    *error = "Failed to bind to object";
    return nullptr;
}

bool CVideoCompressor::CompressorAccepts(int index, long width, long height)
{
    CString error;
    uint32_t fourcc = 0;
    ComPtr<IBaseFilter> filter;
    // Attach takes over the reference BindCompressor returned; assigning the pointer instead would
    // add a second one and leak the filter.
    filter.Attach(BindCompressor(index, &error, &fourcc));
    if (!filter)
        return false;
    // With no FOURCC there is no driver to ask, so the size is taken as acceptable; a refusal
    // would show later, when the graph is connected.
    if (!fourcc)
        return true;
    HIC codec = ICOpen(ICTYPE_VIDEO, fourcc, ICMODE_COMPRESS);
    if (!codec)
        return false;
    BITMAPINFOHEADER rgb = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB};
    // Rows of a 24-bit bitmap are padded to a multiple of 4 bytes. A width of 321 needs 963 bytes,
    // 963 + 3 with the low two bits cleared is 964, and 240 rows make 231360.
    rgb.biSizeImage = static_cast<DWORD>(((static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3)) * height);
    const bool accepts = ICCompressQuery(codec, &rgb, nullptr) == ICERR_OK;
    ICClose(codec);
    return accepts;
}

// Goes through the file's streams and picks out what the caller asked for. The size is filled in
// only when both width and height are given, and a null sound skips the audio. A file without
// video or audio still returns true with zeros there, so callers have to check the values.
bool CVideoCompressor::ProbeMediaFile(const char* path, CString* error, long* width, long* height,
                                      WAVEFORMATEX* sound)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (sound)
        *sound = WAVEFORMATEX{};
    // The system's detector where its editing services work, else the
    // editing engine's, which reads whatever the system's graph decodes.
    ComPtr<IMediaDet> detector;
    if (FAILED(CreateEditingServicesObject(CLSID_MediaDet, __uuidof(IMediaDet),
                                           reinterpret_cast<void**>(detector.GetAddressOf())))) {
        *error = "Could not create CLSID_MediaDet";
        return false;
    }
    if (FAILED(detector->put_Filename(_bstr_t(Wide(path).c_str())))) {
        *error = "Failed to put filename";
        return false;
    }
    long streams = 0;
    if (FAILED(detector->get_OutputStreams(&streams))) {
        *error = "Failed to get output streams";
        return false;
    }
    for (long i = 0; i < streams; ++i) {
        if (FAILED(detector->put_CurrentStream(i))) {
            *error = "Failed to put current stream";
            return false;
        }
        GUID type;
        if (FAILED(detector->get_StreamType(&type))) {
            *error = "Failed to get stream type";
            return false;
        }
        AM_MEDIA_TYPE format = {};
        if (type == MEDIATYPE_Video && width && height && SUCCEEDED(detector->get_StreamMediaType(&format))) {
            // The block may be cast only when its tag and its size both fit; another kind of video
            // format leaves the size as it was. A negative height marks a top-down picture, so
            // -480 is given as 480.
            if (format.formattype == FORMAT_VideoInfo && format.cbFormat >= sizeof(VIDEOINFOHEADER) && format.pbFormat) {
                const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(format.pbFormat);
                *width = info->bmiHeader.biWidth;
                *height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
            }
            FreeMediaType(format);
        }
        // The channel count doubles as the mark for sound already found, so the first usable audio
        // stream wins, while a later video stream overwrites the size from an earlier one.
        if (type == MEDIATYPE_Audio && sound && !sound->nChannels &&
            SUCCEEDED(detector->get_StreamMediaType(&format))) {
            // Only the PCMWAVEFORMAT part is copied, so cbSize keeps the zero set at the start and
            // does not announce extra bytes that were left behind.
            if (format.formattype == FORMAT_WaveFormatEx && format.cbFormat >= sizeof(PCMWAVEFORMAT) &&
                format.pbFormat)
                std::memcpy(sound, format.pbFormat, sizeof(PCMWAVEFORMAT));
            FreeMediaType(format);
        }
    }
    return true;
}

namespace {
// What the capture graph builder's SetOutputFileName does, for a builder
// that does not: the AVI multiplexer and a file writer on the output,
// joined, in the graph.
HRESULT AddMuxAndWriter(IGraphBuilder* graph, const wchar_t* output, ComPtr<IBaseFilter>* mux)
{
    ComPtr<IBaseFilter> writer;
    ComPtr<IFileSinkFilter> sink;
    HRESULT hr = CoCreateInstance(CLSID_AviDest, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(mux->ReleaseAndGetAddressOf()));
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(writer.GetAddressOf()));
    if (SUCCEEDED(hr))
        hr = writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(sink.GetAddressOf()));
    if (SUCCEEDED(hr))
        hr = sink->SetFileName(output, nullptr);
    if (SUCCEEDED(hr))
        hr = graph->AddFilter(mux->Get(), L"Mux");
    if (SUCCEEDED(hr))
        hr = graph->AddFilter(writer.Get(), L"File Writer");
    if (SUCCEEDED(hr)) {
        // Both filters have to be in the graph before their pins can join. ConnectDirect puts
        // nothing between them, where Connect could add filters.
        ComPtr<IPin> muxOut = FindPin(mux->Get(), PINDIR_OUTPUT, true);
        ComPtr<IPin> writerIn = FindPin(writer.Get(), PINDIR_INPUT, true);
        hr = muxOut && writerIn ? graph->ConnectDirect(muxOut.Get(), writerIn.Get(), nullptr) : E_FAIL;
    }
    return hr;
}

// The run itself; every interface it made is released when it returns,
// so the output file is closed then.
CVideoCompressor::Result RunGraph(const char* source, const char* output, IBaseFilter* compressor,
                                  const std::function<bool(int)>& progress, CString* error)
{
    using Result = CVideoCompressor::Result;
    const Result kDone = CVideoCompressor::kDone, kFailed = CVideoCompressor::kFailed,
                 kCancelled = CVideoCompressor::kCancelled;
    Result result = kFailed;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    {
        auto fail = [error](const char* text) {
            *error = text;
            return kFailed;
        };
        ComPtr<ICaptureGraphBuilder2> builder;
        if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    reinterpret_cast<void**>(graph.GetAddressOf()))))
            return fail("Could not create a graph");
        if (FAILED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(builder.GetAddressOf()))) ||
            FAILED(builder->SetFiltergraph(graph.Get())))
            return fail("Could not setup capture graph");
        ComPtr<IBaseFilter> sourceFilter;
        if (FAILED(graph->AddSourceFilter(Wide(source).c_str(), L"Source", sourceFilter.GetAddressOf())))
            return fail("Could not load source filter for file");
        if (!compressor)
            return fail("Failed to bind to object");
        ComPtr<IBaseFilter> grabberFilter;
        ComPtr<ISampleGrabber> grabber;
        if (FAILED(CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(grabberFilter.GetAddressOf()))) ||
            FAILED(grabberFilter.As(&grabber)))
            return fail("Could not create SampleGrabber from Qedit.dll");
        // This partial type steers the graph: the grabber accepts only 24-bit RGB video, so
        // Connect has to bring in a decoder for a compressed source, and the compressor is fed
        // uncompressed frames.
        AM_MEDIA_TYPE type = {};
        type.majortype = MEDIATYPE_Video;
        type.subtype = MEDIASUBTYPE_RGB24;
        if (FAILED(grabber->SetMediaType(&type)))
            return fail("Could not set sample grabber's media type");
        ComPtr<IBaseFilter> mux;
        ComPtr<IFileSinkFilter> sink;
        if (FAILED(builder->SetOutputFileName(&MEDIASUBTYPE_Avi, Wide(output).c_str(), mux.GetAddressOf(),
                                              sink.GetAddressOf())) &&
            FAILED(AddMuxAndWriter(graph.Get(), Wide(output).c_str(), &mux)))
            return fail("Cannot set up MUX and File Writer");
        if (FAILED(graph->AddFilter(grabberFilter.Get(), L"VideoGrabber")))
            return fail("Could not add VideoGrabber to the graph");
        if (FAILED(graph->AddFilter(compressor, L"Compressor")))
            return fail("COMPRESSVIDEO_ERROR_MSG3");
        // The graph finds the splitter and any decoder between the file and
        // the grabber.
        ComPtr<IPin> sourceOut = FindPin(sourceFilter.Get(), PINDIR_OUTPUT, true);
        ComPtr<IPin> grabberIn = FindPin(grabberFilter.Get(), PINDIR_INPUT, true);
        if (!sourceOut || !grabberIn || FAILED(graph->Connect(sourceOut.Get(), grabberIn.Get())))
            return fail("Cannot connect up video chain");
        ComPtr<IPin> grabberOut = FindPin(grabberFilter.Get(), PINDIR_OUTPUT, true);
        ComPtr<IPin> compressorIn = FindPin(compressor, PINDIR_INPUT, true);
        if (!grabberOut || !compressorIn || FAILED(graph->Connect(grabberOut.Get(), compressorIn.Get())))
            return fail("COMPRESSVIDEO_ERROR_MSG1");
        ComPtr<IPin> compressorOut = FindPin(compressor, PINDIR_OUTPUT, true);
        ComPtr<IPin> muxIn = FindPin(mux.Get(), PINDIR_INPUT, true);
        if (!compressorOut || !muxIn || FAILED(graph->Connect(compressorOut.Get(), muxIn.Get())))
            return fail("COMPRESSVIDEO_ERROR_MSG2");
        // The sound track goes into the file as it is: a compressed video
        // keeps its sound.
        if (ComPtr<IPin> audioOut = FindUnconnectedOutput(graph.Get(), MEDIATYPE_Audio)) {
            // The splitter came into the graph when the video chain was connected, so its audio
            // pin could not be found earlier. A source without one skips this block. This grabber
            // gets no media type and so takes the sound in whatever format it has.
            ComPtr<IBaseFilter> audioGrabber;
            if (FAILED(CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                        reinterpret_cast<void**>(audioGrabber.GetAddressOf()))) ||
                FAILED(graph->AddFilter(audioGrabber.Get(), L"AudioGrabber")))
                return fail("Could not add audio filter to graph");
            ComPtr<IPin> grabberAudioIn = FindPin(audioGrabber.Get(), PINDIR_INPUT, true);
            if (!grabberAudioIn || FAILED(graph->Connect(audioOut.Get(), grabberAudioIn.Get())))
                return fail("Could not connect audio source to grabber");
            ComPtr<IPin> grabberAudioOut = FindPin(audioGrabber.Get(), PINDIR_OUTPUT, true);
            // The AVI multiplexer offers a new input pin when its last free one is connected, so
            // this is not the pin the video went into.
            ComPtr<IPin> audioIn = FindPin(mux.Get(), PINDIR_INPUT, true);
            // A multiplexer that cannot take the sound ends the run: a
            // silent copy must not replace a video with sound.
            if (!grabberAudioOut || !audioIn || FAILED(graph->Connect(grabberAudioOut.Get(), audioIn.Get())))
                return fail("Could not connect audio to mux");
        }
        // Without a reference clock samples are not held back to their presentation times, so the
        // run goes as fast as the filters can work.
        if (!RunWithoutClock(graph.Get()))
            return fail("Could not SetSyncSource NULL on the graph");
        // The length and the position come from the stream that feeds the
        // grabber: the graph would ask its renderers, and a multiplexer that
        // does not seek (as here) cannot answer, or worse.
        ComPtr<IMediaSeeking> seeking;
        LONGLONG duration = 0;
        {
            ComPtr<IPin> upstream;
            if (FAILED(grabberIn->ConnectedTo(upstream.GetAddressOf())) ||
                FAILED(upstream->QueryInterface(IID_IMediaSeeking,
                                                reinterpret_cast<void**>(seeking.ReleaseAndGetAddressOf()))) ||
                FAILED(seeking->GetDuration(&duration)))
                return fail("Could not read input file seeking capabilities");
        }
        // The percentage below divides by the duration, so zero must not get through.
        if (duration <= 0)
            duration = CVideoCompressor::kDefaultDuration;
        ComPtr<IConfigInterleaving> interleaving;
        if (SUCCEEDED(mux->QueryInterface(IID_IConfigInterleaving, reinterpret_cast<void**>(interleaving.ReleaseAndGetAddressOf())))) {
            if (FAILED(interleaving->put_Mode(INTERLEAVE_FULL)))
                return fail("Could not set interleaving mode");
            // Both values are in 100-nanosecond units: one second for the interleaving and one
            // second for the preroll.
            REFERENCE_TIME time = 10000000, preroll = 10000000;
            if (FAILED(interleaving->put_Interleaving(&time, &preroll)))
                return fail("Could not put interleave time");
        }
        ComPtr<IMediaEvent> events;
        if (FAILED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(control.ReleaseAndGetAddressOf()))) || FAILED(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.ReleaseAndGetAddressOf()))) || FAILED(control->Run())) {
            // control may be set although a later step failed, and a failed Run can leave some
            // filters started, so the graph is stopped before it is released.
            if (control)
                control->Stop();
            control.Reset();
            return fail("Could not run compression graph");
        }
        result = kDone;
        for (;;) {
            long code = 0;
            // Waits at most 100 milliseconds at a time, so progress is reported and a cancel
            // noticed about ten times a second. A timeout does not return S_OK and falls through
            // to the report.
            const HRESULT wait = events->WaitForCompletion(100, &code);
            if (wait == S_OK) {
                // An end through an error or an abort returns S_OK as well; EC_COMPLETE is what
                // tells that the streams were played through.
                if (code != EC_COMPLETE) {
                    *error = "COMPRESSVIDEO_ERROR_MSG3";
                    result = kFailed;
                }
                break;
            }
            LONGLONG position = 0;
            seeking->GetCurrentPosition(&position);
            // With a duration of 50000000 (5 seconds) and a position of 12500000 this gives 25.
            // The clamp covers a stream that runs past its stated length or past the default one.
            int percent = static_cast<int>(position * 100 / duration);
            percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
            if (progress && !progress(percent)) {
                result = kCancelled;
                break;
            }
        }
        // Reached after completion, failure and cancel alike. Stopping lets the multiplexer finish
        // the AVI file; the callback then gets a last 0, and its answer no longer matters.
        control->Stop();
        if (progress)
            progress(0);
    }
    return result;
}
}  // namespace

// Says no when ntdll exports wine_get_version and the filter is the codec wrapper; other cases go
// through the graph. A null compressor passes here and is turned down in RunGraph.
bool CVideoCompressor::GraphCanRun(IBaseFilter* compressor)
{
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    const bool wine = ntdll && ::GetProcAddress(ntdll, "wine_get_version");
    CLSID kind = {};
    return !(wine && compressor && SUCCEEDED(compressor->GetClassID(&kind)) && IsEqualGUID(kind, kClsidCodecWrapper));
}

// The compressor's reference stays with the caller, who still has to release it. error must not be
// null; RunGraph writes it on failure but not on a cancel, so the result has to be looked at
// first.
CVideoCompressor::Result CVideoCompressor::Compress(const char* source, const char* output, IBaseFilter* compressor,
                                                    uint32_t fourcc, const std::function<bool(int)>& progress,
                                                    CString* error)
{
    ::DeleteFileA(output);
    Result result = kFailed;
    if (GraphCanRun(compressor)) {
        result = RunGraph(source, output, compressor, progress, error);
    } else if (fourcc) {
        result = CompressThroughCodec(source, output, fourcc, progress, error);
    } else {
        *error = "COMPRESSVIDEO_ERROR_MSG2";
    }
    // Only a whole file stays.
    if (result != kDone)
        ::DeleteFileA(output);
    return result;
}
