#include "edit/VideoCompressor.h"

#include <dshow.h>
#include <qedit.h>
#include <comdef.h>
#include <wrl/client.h>

#include <string>

using Microsoft::WRL::ComPtr;

namespace {
const CLSID kClsidMediaDet = {0x65bd0711, 0x24d2, 0x4ff7, {0x93, 0x24, 0xed, 0x2e, 0x5d, 0x3a, 0xba, 0xfa}};
const CLSID kClsidSampleGrabber = {0xc1f400a0, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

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
    if (hr != S_OK) {
        *error = "Failed to create class enumerator";
        return FAILED(hr) ? hr : E_FAIL;
    }
    return S_OK;
}

// The first pin of the filter in that direction, unconnected when asked,
// and of the major type when one is given.
ComPtr<IPin> FindPin(IBaseFilter* filter, PIN_DIRECTION wanted, bool unconnected, const GUID* major = nullptr)
{
    ComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.GetAddressOf())))
        return nullptr;
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (FAILED(pin->QueryDirection(&direction)) || direction != wanted)
            continue;
        ComPtr<IPin> peer;
        if (unconnected && SUCCEEDED(pin->ConnectedTo(peer.GetAddressOf())))
            continue;
        if (major) {
            ComPtr<IEnumMediaTypes> types;
            bool matches = false;
            AM_MEDIA_TYPE* type = nullptr;
            if (SUCCEEDED(pin->EnumMediaTypes(types.GetAddressOf())))
                while (!matches && types->Next(1, &type, nullptr) == S_OK) {
                    matches = IsEqualGUID(type->majortype, *major) != 0;
                    if (type->cbFormat && type->pbFormat)
                        CoTaskMemFree(type->pbFormat);
                    if (type->pUnk)
                        type->pUnk->Release();
                    CoTaskMemFree(type);
                }
            if (!matches)
                continue;
        }
        return pin;
    }
    return nullptr;
}

// An unconnected sound output anywhere in the graph (the splitter's).
ComPtr<IPin> FindAudioOutput(IGraphBuilder* graph)
{
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.GetAddressOf())))
        return nullptr;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.ReleaseAndGetAddressOf(), nullptr) == S_OK)
        if (ComPtr<IPin> pin = FindPin(filter.Get(), PINDIR_OUTPUT, true, &MEDIATYPE_Audio))
            return pin;
    return nullptr;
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
        names->push_back(text);
    }
    return true;
}

IBaseFilter* CVideoCompressor::BindCompressor(int index, CString* error)
{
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
        return filter;
    }
    *error = "Failed to bind to object";
    return nullptr;
}

bool CVideoCompressor::ProbeMediaFile(const char* path, CString* error)
{
    ComPtr<IMediaDet> detector;
    if (FAILED(CoCreateInstance(kClsidMediaDet, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IMediaDet),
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
        if (ComPtr<IPin> audioOut = FindAudioOutput(graph.Get())) {
            ComPtr<IBaseFilter> audioGrabber;
            if (FAILED(CoCreateInstance(kClsidSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                        reinterpret_cast<void**>(audioGrabber.GetAddressOf()))) ||
                FAILED(graph->AddFilter(audioGrabber.Get(), L"AudioGrabber")))
                return fail("Could not add audio filter to graph");
            ComPtr<IPin> grabberAudioIn = FindPin(audioGrabber.Get(), PINDIR_INPUT, true);
            if (!grabberAudioIn || FAILED(graph->Connect(audioOut.Get(), grabberAudioIn.Get())))
                return fail("Could not connect audio source to grabber");
            ComPtr<IPin> grabberAudioOut = FindPin(audioGrabber.Get(), PINDIR_OUTPUT, true);
            ComPtr<IPin> audioIn = FindPin(mux.Get(), PINDIR_INPUT, true);
            // A multiplexer that cannot take the sound ends the run: a
            // silent copy must not replace a video with sound.
            if (!grabberAudioOut || !audioIn || FAILED(graph->Connect(grabberAudioOut.Get(), audioIn.Get())))
                return fail("Could not connect audio to mux");
        }
        ComPtr<IMediaFilter> filter;
        if (FAILED(graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(filter.ReleaseAndGetAddressOf()))) || FAILED(filter->SetSyncSource(nullptr)))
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
        if (duration <= 0)
            duration = CVideoCompressor::kDefaultDuration;
        ComPtr<IConfigInterleaving> interleaving;
        if (SUCCEEDED(mux->QueryInterface(IID_IConfigInterleaving, reinterpret_cast<void**>(interleaving.ReleaseAndGetAddressOf())))) {
            if (FAILED(interleaving->put_Mode(INTERLEAVE_FULL)))
                return fail("Could not set interleaving mode");
            REFERENCE_TIME time = 10000000, preroll = 10000000;
            if (FAILED(interleaving->put_Interleaving(&time, &preroll)))
                return fail("Could not put interleave time");
        }
        ComPtr<IMediaEvent> events;
        if (FAILED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(control.ReleaseAndGetAddressOf()))) || FAILED(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.ReleaseAndGetAddressOf()))) || FAILED(control->Run())) {
            if (control)
                control->Stop();
            control.Reset();
            return fail("Could not run compression graph");
        }
        result = kDone;
        for (;;) {
            long code = 0;
            const HRESULT wait = events->WaitForCompletion(100, &code);
            if (wait == S_OK) {
                if (code != EC_COMPLETE) {
                    *error = "COMPRESSVIDEO_ERROR_MSG3";
                    result = kFailed;
                }
                break;
            }
            LONGLONG position = 0;
            seeking->GetCurrentPosition(&position);
            int percent = static_cast<int>(position * 100 / duration);
            percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
            if (progress && !progress(percent)) {
                result = kCancelled;
                break;
            }
        }
        control->Stop();
        if (progress)
            progress(0);
    }
    return result;
}
}  // namespace

CVideoCompressor::Result CVideoCompressor::Compress(const char* source, const char* output, IBaseFilter* compressor,
                                                    const std::function<bool(int)>& progress, CString* error)
{
    ::DeleteFileA(output);
    const Result result = RunGraph(source, output, compressor, progress, error);
    // Only a whole file stays.
    if (result != kDone)
        ::DeleteFileA(output);
    return result;
}
