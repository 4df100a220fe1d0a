// CGrabberGraph: one stream of a file through the system's graph: the file's
// source, whatever splitter and decoder the system finds, a sample grabber
// that asks for one plain format, and a null renderer. It runs without a
// clock, as fast as the decoder delivers. The frame grabber, the graph reader
// and the tests build their reading graphs with it.
#pragma once

#include <windows.h>

#include <dshow.h>
#include <qedit.h>
#include <wrl/client.h>

// The sample grabber's callback as the program's graphs use it: a plain
// object its owner keeps alive for as long as a graph may call it (so it
// counts no references), taking whole samples (SampleCB) or copies of their
// bytes (BufferCB) on the streaming thread; a subclass overrides the one it
// asked the grabber for.
class CGrabberCallback : public ISampleGrabberCB {
public:
    virtual ~CGrabberCallback() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISampleGrabberCB) {
            *out = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SampleCB(double, IMediaSample*) override { return E_NOTIMPL; }
    STDMETHODIMP BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }
};

class CGrabberGraph {
public:
    CGrabberGraph() = default;
    ~CGrabberGraph() { Close(); }
    CGrabberGraph(const CGrabberGraph&) = delete;
    CGrabberGraph& operator=(const CGrabberGraph&) = delete;

    // Builds the graph for `path` with a grabber asking for `major` and
    // `subtype` (RGB24 or RGB32 video, PCM sound). Each sample goes to
    // `callback`'s SampleCB when one is given (the caller keeps it alive while
    // the graph lives); otherwise the grabber keeps the first sample and ends
    // the stream. VFW_E_INVALIDMEDIATYPE when the file has no stream the
    // system decodes to that format; nothing stays open on failure.
    // `splitter`, when given, is the class of the filter that splits this
    // file (another graph's SplitterClass()): it is tried first, which spares
    // the system's search through every filter it knows.
    HRESULT Open(const wchar_t* path, const GUID& major, const GUID& subtype, ISampleGrabberCB* callback,
                 const CLSID* splitter = nullptr);
    void Close();
    bool IsOpen() const { return m_graph != nullptr; }

    // The format the grabber was connected with (its format block included).
    const AM_MEDIA_TYPE& Format() const { return m_format; }
    // The class of the filter the file's source feeds (the splitter); false
    // without one.
    bool SplitterClass(CLSID* clsid) const;
    // Connects the grabber afresh with the first of `subtypes` that the
    // filter before it offers as it is (no converter put between): a
    // decoder's own format spares a conversion. S_FALSE, the connection as it
    // was, when it offers none of them.
    HRESULT Reconnect(const GUID* subtypes, size_t count);

    // A second stream of the file (a splitter's other output of `major`,
    // sound beside the pictures) into a grabber of its own asking for
    // `subtype`, its samples to `callback`; it runs with the graph until
    // RemoveStream. Only while the graph is stopped.
    HRESULT AddStream(const GUID& major, const GUID& subtype, ISampleGrabberCB* callback);
    const AM_MEDIA_TYPE& StreamFormat() const { return m_streamFormat; }
    void RemoveStream();
    // The stream's length in 100-nanosecond units, 0 when it is not known.
    LONGLONG Duration() const;
    // Moves the stream to `position` (100 ns); samples then start there and
    // carry times from it.
    HRESULT Seek(LONGLONG position);
    HRESULT SeekRange(LONGLONG position, LONGLONG stop);
    HRESULT Run();
    void Stop();
    // Waits up to timeoutMs for the stream's end: S_OK and the event's code,
    // or E_ABORT when it has not ended yet.
    HRESULT WaitForEnd(DWORD timeoutMs, long* code);
    // The grabber's kept sample (without a callback), into `bytes`.
    HRESULT KeptSample(long* size, long* bytes);

private:
    Microsoft::WRL::ComPtr<IGraphBuilder> m_graph;
    Microsoft::WRL::ComPtr<ISampleGrabber> m_grabber;
    Microsoft::WRL::ComPtr<IMediaControl> m_control;
    Microsoft::WRL::ComPtr<IMediaEvent> m_events;
    Microsoft::WRL::ComPtr<IMediaSeeking> m_seeking;
    Microsoft::WRL::ComPtr<IBaseFilter> m_splitter;
    AM_MEDIA_TYPE m_format{};
    // The second stream: the splitter's pin, its grabber and renderer.
    Microsoft::WRL::ComPtr<IPin> m_streamPin;
    Microsoft::WRL::ComPtr<ISampleGrabber> m_streamGrabber;
    Microsoft::WRL::ComPtr<IBaseFilter> m_streamFilters[2];
    AM_MEDIA_TYPE m_streamFormat{};
};
