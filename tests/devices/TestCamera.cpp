// A camera for the tests: a DirectShow source filter, registered in the
// system's video input device category, whose picture comes from a file.
//
// The frames are those of an uncompressed 24-bit AVI file, played in a loop
// at the rate the graph asks for (the file's own rate until then), stamped
// with stream times like a live device's. Two output pins, "Capture" and
// "Preview", as capture cards have them, each with its pin category, and a
// third, "Audio", of the capture category: the camera's microphone, which
// hears a steady tone (16-bit mono PCM, 22050 samples a second, in blocks of
// a tenth of a second).
//
// Settings (HKEY_CURRENT_USER\Software\Vellumar\TestDevices):
//   CameraFile          the AVI file; missing: "TestCamera.avi" beside the DLL
//   CameraName          the friendly name registered (at registration time)
//   CameraVanishAfter   frames after which the device is gone: it stops
//                       delivering and tells the graph EC_DEVICE_LOST
//   CameraSound         0: no microphone (no "Audio" pin)
#include <windows.h>
#include <dshow.h>
#include <vfw.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "media/FilterBase.h"

namespace {

// {6C1B47A2-5C1E-4E8B-9D1F-2A6B8E0C3F51}
const CLSID kClsidTestCamera = {0x6c1b47a2, 0x5c1e, 0x4e8b, {0x9d, 0x1f, 0x2a, 0x6b, 0x8e, 0x0c, 0x3f, 0x51}};
const wchar_t kDefaultName[] = L"Vellumar Test Camera";
// Read under HKEY_CURRENT_USER both when the DLL registers itself and when a camera is created, so
// each user can have settings of their own.
const char kSettingsKey[] = "Software\\Vellumar\\TestDevices";
// The microphone's tone.
const DWORD kSoundRate = 22050;
// 22050 / 10 = 2205 samples, or 4410 bytes at two bytes each. Stream paces sound with a fixed
// interval of a tenth of a second, so the two must be changed together.
const DWORD kSoundBlock = kSoundRate / 10;  // samples
const double kToneHz = 440.0;
// The peak of the sine wave. It has to stay within 32767, the most a 16-bit sample can hold.
const double kToneLevel = 8000.0;

// Set in DllMain. It is needed to find the DLL's own path, both for the default footage and for
// registration.
HMODULE g_module = nullptr;
// Cameras alive and locks held through the factory; DllCanUnloadNow agrees to unload when both are
// zero. They are atomic because COM may make these calls on different threads.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// Returns an empty string when the value is missing, is not text or does not fit the buffer. The
// callers take empty to mean "use the default", so a setting stored as empty text acts like a
// missing one.
std::string ReadSetting(const char* name)
{
    char value[MAX_PATH * 2] = {0};
    // One byte less than the buffer, which starts zeroed, so the text is terminated whatever is
    // read.
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, &type, value, &size) != ERROR_SUCCESS)
        return std::string();
    return value;
}

// The fallback is for a missing value or one that is not a DWORD. A stored 0 comes back as 0,
// which is how CameraSound can switch off something that is on by default.
DWORD ReadSettingNumber(const char* name, DWORD fallback)
{
    DWORD value = 0, size = sizeof(value);
    if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return fallback;
    return value;
}

std::string ModuleFolder()
{
    char path[MAX_PATH] = {0};
    // Passing g_module asks for the DLL's path; a null handle would give that of the program that
    // loaded it.
    GetModuleFileNameA(g_module, path, sizeof(path));
    std::string folder(path);
    const size_t slash = folder.find_last_of("\\/");
    // The slash is kept so that a file name can be appended directly. With no slash in the path
    // the result is empty, and the name is then looked up relative to the current directory.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// The frames of the file, bottom-up rows as the AVI holds them.
struct Footage {
    LONG width = 0;
    LONG height = 0;
    // A tenth of a second, kept when the file states no usable rate or doesn't load.
    REFERENCE_TIME interval = 1000000;  // 100 ns units
    // Filled once by Load, which the camera's constructor calls, and not changed after that.
    // NextFrame hands out bare pointers into these buffers, so they must stay put while a pin's
    // thread runs.
    std::vector<std::vector<BYTE>> frames;

    // Reads the whole video stream into memory and returns true if at least one frame was read. A
    // read error ends the loop early, and the frames before it are kept. There is one way out, at
    // the end, so that the stream is released before AVIFileExit and that call always matches
    // AVIFileInit.
    bool Load(const std::string& path)
    {
        AVIFileInit();
        PAVISTREAM stream = nullptr;
        bool ok = AVIStreamOpenFromFileA(&stream, path.c_str(), streamtypeVIDEO, 0, OF_READ | OF_SHARE_DENY_NONE,
                                         nullptr) == 0;
        BITMAPINFOHEADER format = {};
        LONG formatSize = sizeof(format);
        // Only plain 24-bit frames with a positive height pass, which in a bitmap header means
        // bottom-up rows. The size sum below and the pins' media type both rely on this.
        if (ok)
            ok = AVIStreamReadFormat(stream, 0, &format, &formatSize) == 0 && format.biBitCount == 24 &&
                 format.biCompression == BI_RGB && format.biWidth > 0 && format.biHeight > 0;
        if (ok) {
            AVISTREAMINFOA info = {};
            AVIStreamInfoA(stream, &info, sizeof(info));
            // The rate is dwRate / dwScale frames a second. With 25 and 1 the interval is 10000000
            // * 1 / 25 = 400000 units, or 40 ms. The test avoids a division by zero and an
            // interval of zero from an empty field.
            if (info.dwRate && info.dwScale)
                interval = static_cast<REFERENCE_TIME>(10000000.0 * info.dwScale / info.dwRate);
            width = format.biWidth;
            height = format.biHeight;
            // Bitmap rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, and
            // (15 + 3) & ~3 makes that 16.
            const size_t bytes = static_cast<size_t>(((width * 3 + 3) & ~3) * height);
            // A stream need not begin at sample 0, so positions are counted from its own start.
            const LONG first = AVIStreamStart(stream);
            const LONG count = AVIStreamLength(stream);
            for (LONG i = 0; i < count; ++i) {
                // Starts zeroed, so bytes that a read does not fill are black.
                std::vector<BYTE> frame(bytes);
                LONG read = 0;
                if (AVIStreamRead(stream, first + i, 1, frame.data(), static_cast<LONG>(bytes), &read, nullptr) != 0)
                    break;
                frames.push_back(std::move(frame));
            }
            ok = !frames.empty();
        }
        if (stream)
            AVIStreamRelease(stream);
        AVIFileExit();
        return ok;
    }
    // Frames are all allocated at one size, so the first speaks for the rest. It gives 0 when
    // nothing was loaded.
    size_t FrameBytes() const { return frames.empty() ? 0 : frames[0].size(); }
};

// The camera holds its pins by value and the pins call back into the camera, so pin methods that
// use it are defined after both classes.
class CTestCamera;

// One output pin with its streaming thread.
class CCameraPin : public COutputPinBase, public IAMStreamConfig, public IKsPropertySet {
public:
    CCameraPin(CTestCamera* filter, const wchar_t* name, const GUID& category, bool sound = false);

    // IUnknown: the pins live and die with the filter.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return COutputPinBase::QueryInterface(iid, out); }
    // Several base interfaces bring in the IUnknown methods. Overriding them here gives them one
    // shared implementation, and so one count.
    STDMETHODIMP_(ULONG) AddRef() override { return COutputPinBase::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return COutputPinBase::Release(); }

    // IAMStreamConfig
    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** type) override;
    STDMETHODIMP GetNumberOfCapabilities(int* count, int* size) override
    {
        if (!count || !size)
            return E_POINTER;
        *count = 1;
        *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    STDMETHODIMP GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

    // IKsPropertySet: the pin category.
    STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
    // Answers the one question "which category is this pin?". Asking with no data buffer but with
    // a place for the size is the usual way to learn how much room is needed, and succeeds. The
    // order matters: the size is written before the buffer is checked, so a caller with too small
    // a buffer learns it too.
    STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size, DWORD* returned) override
    {
        if (set != AMPROPSETID_Pin)
            return E_PROP_SET_UNSUPPORTED;
        if (id != AMPROPERTY_PIN_CATEGORY)
            return E_PROP_ID_UNSUPPORTED;
        if (returned)
            *returned = sizeof(GUID);
        if (!data)
            return returned ? S_OK : E_POINTER;
        if (size < sizeof(GUID))
            return E_UNEXPECTED;
        *static_cast<GUID*>(data) = m_category;
        return S_OK;
    }
    // Reports the category as readable but not settable, which agrees with Set above. The support
    // pointer may be null when the caller only wants to know whether the property exists.
    STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override
    {
        if (set != AMPROPSETID_Pin)
            return E_PROP_SET_UNSUPPORTED;
        if (id != AMPROPERTY_PIN_CATEGORY)
            return E_PROP_ID_UNSUPPORTED;
        if (support)
            *support = KSPROPERTY_SUPPORT_GET;
        return S_OK;
    }

    // Depends on the footage for its size and interval, so the camera calls it only after loading
    // the file.
    void MakeDefaultType();
    // The bytes of one sample the pin delivers: a frame, or a block of sound.
    size_t SampleBytes() const;
    // Stop → paused: the buffers are made; paused → running: the thread
    // starts delivering; running → stopped: the thread ends first.
    HRESULT Active();
    void Run(REFERENCE_TIME start);
    // Harmless on a pin that never started or has stopped already. Stop, the camera's destructor
    // and a disconnect all rely on that.
    void Inactive();

protected:
    void* QueryOther(REFIID iid) override;
    bool Ready() const override;
    bool Accepts(const AM_MEDIA_TYPE* type) const override;
    // One buffer holds one whole sample; Stream checks the size again before it writes.
    long BufferBytes() const override { return static_cast<long>(SampleBytes()); }
    // Ends the thread on disconnect, since Stream goes on using the allocator and the connected
    // input pin until it returns.
    void OnDisconnect() override { Inactive(); }

private:
    static DWORD WINAPI ThreadProc(void* param);
    void Stream();

    // Not owned or counted: the pins are members of the camera, so it outlives them.
    CTestCamera* m_camera;
    GUID m_category;
    bool m_sound;
    HANDLE m_thread = nullptr;
    HANDLE m_stopEvent = nullptr;
    // The reference time at which the graph began to run. Stream subtracts it from the clock to
    // get stream time.
    REFERENCE_TIME m_start = 0;
    // Frames taken by this pin over its whole life. It is not reset on a stop, so the loop goes on
    // where it left off, unlike the count in Stream that begins at zero on each run.
    LONGLONG m_delivered = 0;
};

// The filter itself. It owns the footage and the three pins, passes the graph's state changes on
// to them and decides when the device has vanished. Each video pin's thread asks NextFrame for its
// pictures, while the sound pin makes its own data and only asks Gone. The lock covers what those
// threads share: the captured count, the flag that the loss was reported, and the pins' own frame
// counts.
class CTestCamera : public CFilterBase {
public:
    // The order in the body matters: the file is loaded before the default types are made, because
    // they copy its size and rate. A file that fails to load does not stop construction. It leaves
    // m_loaded false, which the pins pass on through Ready.
    CTestCamera()
        : CFilterBase(kClsidTestCamera, L""), m_capture(this, L"Capture", PIN_CATEGORY_CAPTURE), m_preview(this, L"Preview", PIN_CATEGORY_PREVIEW),
          m_audio(this, L"Audio", PIN_CATEGORY_CAPTURE, true)
    {
        ++g_objects;
        InitializeCriticalSection(&m_lock);
        std::string file = ReadSetting("CameraFile");
        if (file.empty())
            file = ModuleFolder() + "TestCamera.avi";
        m_loaded = m_footage.Load(file);
        m_vanishAfter = ReadSettingNumber("CameraVanishAfter", 0);
        m_hasSound = ReadSettingNumber("CameraSound", 1) != 0;
        m_capture.MakeDefaultType();
        m_preview.MakeDefaultType();
        m_audio.MakeDefaultType();
    }
    // Threads are ended first, because they enter m_lock through NextFrame and Gone, and it must
    // not be deleted under them.
    ~CTestCamera() override
    {
        m_capture.Inactive();
        m_preview.Inactive();
        m_audio.Inactive();
        DeleteCriticalSection(&m_lock);
        --g_objects;
    }
    bool Loaded() const { return m_loaded; }
    const Footage& GetFootage() const { return m_footage; }
    // Must agree with PinAt. The audio pin exists as a member even without sound, but is then
    // neither counted nor handed out.
    ULONG PinCount() override { return m_hasSound ? 3 : 2; }
    // Whether the device has gone (the microphone goes with the picture).
    bool Gone()
    {
        EnterCriticalSection(&m_lock);
        // A limit of 0 means the device never vanishes. The count includes the request in
        // progress, so the comparison is "greater than": with a limit of 3, requests 1 to 3 are
        // served and the fourth finds the device gone.
        const bool gone = m_vanishAfter && m_captured > m_vanishAfter;
        LeaveCriticalSection(&m_lock);
        return gone;
    }
    REFERENCE_TIME Interval() const { return m_interval ? m_interval : m_footage.interval; }
    // The rate belongs to the camera, not to one pin, so a request on either video pin changes
    // both.
    void SetInterval(REFERENCE_TIME interval) { m_interval = interval; }

    // The next frame of the loop for a pin and its number; false once the
    // device has vanished (the graph is told once). The device goes after
    // the capture pin has delivered its frames.
    bool NextFrame(bool capture, LONGLONG* delivered, const BYTE** bits, LONGLONG* number)
    {
        EnterCriticalSection(&m_lock);
        const LONGLONG n = (*delivered)++;
        // Only the capture pin brings the end nearer. A graph that uses the preview pin alone
        // never reaches the limit.
        if (capture)
            ++m_captured;
        bool gone = m_vanishAfter && m_captured > m_vanishAfter;
        // Decided and recorded under the lock, so when both video threads find the device gone,
        // only one of them reports it.
        bool tell = gone && !m_toldLost;
        if (tell)
            m_toldLost = true;
        // The lock is released before the graph is called, so nothing the graph does in response
        // can wait on a lock held here.
        LeaveCriticalSection(&m_lock);
        IFilterGraph* graph = Graph();
        if (tell && graph) {
            IMediaEventSink* sink = nullptr;
            if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
                // For this event the first value is the lost device's interface, and a second
                // value of 0 means removed, where 1 would mean available again.
                sink->Notify(EC_DEVICE_LOST, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)), 0);
                sink->Release();
            }
        }
        if (gone)
            return false;
        *bits = m_footage.frames[static_cast<size_t>(n % m_footage.frames.size())].data();
        *number = n;
        // The picture wraps round but the number does not: with 10 frames in the file, request 23
        // gives frame 3 and still reports 23.
        return true;
    }
    // IMediaFilter
    STDMETHODIMP Stop() override
    {
        // Each call waits for that pin's thread, so the state becomes stopped after the threads
        // have been dealt with.
        m_capture.Inactive();
        m_preview.Inactive();
        m_audio.Inactive();
        m_state = State_Stopped;
        return S_OK;
    }
    STDMETHODIMP Pause() override
    {
        // Buffers are committed only on the way out of the stopped state. If a pin fails, the
        // filter reports the error and its state stays stopped.
        if (m_state == State_Stopped) {
            HRESULT hr = m_capture.Active();
            if (SUCCEEDED(hr))
                hr = m_preview.Active();
            if (SUCCEEDED(hr))
                hr = m_audio.Active();
            if (FAILED(hr))
                return hr;
        }
        m_state = State_Paused;
        return S_OK;
    }
    STDMETHODIMP Run(REFERENCE_TIME start) override
    {
        // A direct step from stopped to running goes through Pause, because the threads started
        // below need committed buffers at once.
        if (m_state == State_Stopped) {
            HRESULT hr = Pause();
            if (FAILED(hr))
                return hr;
        }
        m_capture.Run(start);
        m_preview.Run(start);
        m_audio.Run(start);
        m_state = State_Running;
        return S_OK;
    }
    IPin* PinAt(ULONG i) override
    {
        // The order is capture, preview, audio, and null past the end. Audio comes last so that
        // leaving it out does not shift the others. The cast gives the whole conditional
        // expression one common type.
        return i == 0 ? static_cast<IPin*>(&m_capture) : i == 1 ? &m_preview : i == 2 && m_hasSound ? &m_audio : nullptr;
    }

protected:
    bool IsLive() const override { return true; }

private:
    CRITICAL_SECTION m_lock;
    Footage m_footage;
    bool m_loaded = false;
    // Zero means that no rate has been asked for, and Interval then falls back to the file's own.
    REFERENCE_TIME m_interval = 0;
    DWORD m_vanishAfter = 0;
    bool m_hasSound = true;
    LONGLONG m_captured = 0;
    bool m_toldLost = false;
    // The pins are declared after the footage, so they are destroyed before it.
    CCameraPin m_capture;
    CCameraPin m_preview;
    CCameraPin m_audio;
};

size_t CCameraPin::SampleBytes() const
{
    // For sound, 2205 samples of 2 bytes make 4410; for video, one padded frame.
    return m_sound ? kSoundBlock * 2 : m_camera->GetFootage().FrameBytes();
}

void CCameraPin::MakeDefaultType()
{
    // Frees an earlier format block first, so that calling this again would not leak it.
    FreeMediaType(m_type);
    if (m_sound) {
        m_type.majortype = MEDIATYPE_Audio;
        m_type.subtype = MEDIASUBTYPE_PCM;
        m_type.bFixedSizeSamples = TRUE;
        m_type.lSampleSize = 2;
        m_type.formattype = FORMAT_WaveFormatEx;
        m_type.cbFormat = sizeof(WAVEFORMATEX);
        // Format blocks of a media type belong to the COM task allocator, which is what whoever
        // frees the type will use.
        m_type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
        WAVEFORMATEX* wave = reinterpret_cast<WAVEFORMATEX*>(m_type.pbFormat);
        memset(wave, 0, sizeof(*wave));
        wave->wFormatTag = WAVE_FORMAT_PCM;
        wave->nChannels = 1;
        wave->nSamplesPerSec = kSoundRate;
        wave->wBitsPerSample = 16;
        // One channel of 16 bits is 2 bytes a sample, and so 44100 bytes a second. These fields
        // must agree with each other, as receivers may check them.
        wave->nBlockAlign = 2;
        wave->nAvgBytesPerSec = kSoundRate * 2;
        return;
    }
    const Footage& footage = m_camera->GetFootage();
    m_type.majortype = MEDIATYPE_Video;
    m_type.subtype = MEDIASUBTYPE_RGB24;
    m_type.bFixedSizeSamples = TRUE;
    m_type.bTemporalCompression = FALSE;
    m_type.lSampleSize = static_cast<ULONG>(footage.FrameBytes());
    m_type.formattype = FORMAT_VideoInfo;
    m_type.cbFormat = sizeof(VIDEOINFOHEADER);
    m_type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    VIDEOINFOHEADER* info = reinterpret_cast<VIDEOINFOHEADER*>(m_type.pbFormat);
    memset(info, 0, sizeof(*info));
    info->AvgTimePerFrame = m_camera->Interval();
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = footage.width;
    // A positive height tells the receiver that the rows are bottom-up, which is how the footage
    // holds them.
    info->bmiHeader.biHeight = footage.height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = static_cast<DWORD>(footage.FrameBytes());
    // At 640 by 480 a frame is 921600 bytes. With an interval of 400000 the rate is 10000000 /
    // 400000 = 25, which gives 184320000 bits a second. The test keeps a zero interval from being
    // divided by.
    if (info->AvgTimePerFrame)
        info->dwBitRate = static_cast<DWORD>(footage.FrameBytes() * 8 * (10000000 / info->AvgTimePerFrame));
}

CCameraPin::CCameraPin(CTestCamera* filter, const wchar_t* name, const GUID& category, bool sound)
    : COutputPinBase(*filter, name), m_camera(filter), m_category(category), m_sound(sound)
{
}

// Tells whether a proposed type could work. A null type, or GUID_NULL in a field, means the caller
// leaves it open and is accepted.
bool CCameraPin::Accepts(const AM_MEDIA_TYPE* type) const
{
    if (!type)
        return true;
    if (m_sound)
        return (type->majortype == GUID_NULL || type->majortype == MEDIATYPE_Audio) &&
               (type->subtype == GUID_NULL || type->subtype == MEDIASUBTYPE_PCM);
    if (type->majortype != GUID_NULL && type->majortype != MEDIATYPE_Video)
        return false;
    if (type->subtype != GUID_NULL && type->subtype != MEDIASUBTYPE_RGB24)
        return false;
    // The picture size is compared only when a full video header is there; a type that gives no
    // format passes on its major type and subtype alone.
    if (type->formattype == FORMAT_VideoInfo && type->pbFormat && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
        const Footage& footage = m_camera->GetFootage();
        // The footage is never scaled, so the size must match exactly. A negative height, which
        // would mean top-down rows, fails here as well.
        if (info->bmiHeader.biWidth != footage.width || info->bmiHeader.biHeight != footage.height ||
            info->bmiHeader.biBitCount != 24)
            return false;
    }
    return true;
}

void* CCameraPin::QueryOther(REFIID iid)
{
    // Each interface sits at its own place inside the object, so the cast is what yields the right
    // pointer.
    if (iid == IID_IAMStreamConfig)
        return static_cast<IAMStreamConfig*>(this);
    if (iid == IID_IKsPropertySet)
        return static_cast<IKsPropertySet*>(this);
    return nullptr;
}

bool CCameraPin::Ready() const
{
    return m_camera->Loaded();
}

STDMETHODIMP CCameraPin::SetFormat(AM_MEDIA_TYPE* type)
{
    // Null is tested separately because Accepts takes a null type as "anything".
    if (!type || !Accepts(type))
        return VFW_E_INVALIDMEDIATYPE;
    if (m_sound)
        return S_OK;
    if (type->formattype == FORMAT_VideoInfo && type->pbFormat && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        // The frame interval is the one thing taken over from the request; size and colour format
        // are fixed by the file. A value of zero or less leaves the present rate as it is.
        const REFERENCE_TIME interval = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->AvgTimePerFrame;
        if (interval > 0) {
            // Stream reads the interval anew for each frame, so a running pin changes pace at its
            // next one. An interval of 666666 gives about 15 frames a second.
            m_camera->SetInterval(interval);
            reinterpret_cast<VIDEOINFOHEADER*>(m_type.pbFormat)->AvgTimePerFrame = interval;
        }
    }
    return S_OK;
}

STDMETHODIMP CCameraPin::GetFormat(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    *type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    // The structure comes from the task allocator and is the caller's to free.
    if (!*type)
        return E_OUTOFMEMORY;
    return CopyMediaType(*type, m_type);
}

STDMETHODIMP CCameraPin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps)
{
    // There is a single capability, at index 0, and S_FALSE is the answer for anything past the
    // end.
    if (index != 0 || m_sound)
        return S_FALSE;
    // Also checks for a null type, so that check is not repeated here. The capability block is
    // optional and filled only if asked for.
    HRESULT hr = GetFormat(type);
    if (FAILED(hr))
        return hr;
    if (caps) {
        VIDEO_STREAM_CONFIG_CAPS* c = reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(caps);
        memset(c, 0, sizeof(*c));
        const Footage& footage = m_camera->GetFootage();
        c->guid = FORMAT_VideoInfo;
        // Input, cropping and output sizes are all the same, as the camera neither crops nor
        // scales.
        c->InputSize.cx = c->MinCroppingSize.cx = c->MaxCroppingSize.cx = c->MinOutputSize.cx =
            c->MaxOutputSize.cx = footage.width;
        c->InputSize.cy = c->MinCroppingSize.cy = c->MaxCroppingSize.cy = c->MinOutputSize.cy =
            c->MaxOutputSize.cy = footage.height;
        // From about 30 frames a second down to one, in 100 ns units.
        c->MinFrameInterval = 333333;
        c->MaxFrameInterval = 10000000;
    }
    return S_OK;
}

HRESULT CCameraPin::Active()
{
    // An unconnected pin counts as success; otherwise a graph that uses only the capture pin could
    // not be paused.
    if (!Connected() || !Allocator())
        return S_OK;
    return Allocator()->Commit();
}

void CCameraPin::Run(REFERENCE_TIME start)
{
    // Stored before the thread starts, because Stream uses it for its time stamps. A second Run
    // takes the new start time but does not create another thread.
    m_start = start;
    if (!Connected() || m_thread)
        return;
    // A manual-reset event stays set once signalled, so whichever wait the thread reaches next
    // will see it. It must exist before the thread does, as Stream waits on it at once.
    m_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
}

void CCameraPin::Inactive()
{
    // Signal first, then decommit, then wait. The event frees a thread that is pacing itself and
    // the decommit one that is waiting for a buffer; waiting before both were done could hold up
    // the stop.
    if (m_stopEvent)
        SetEvent(m_stopEvent);
    // A thread waiting for a buffer is let go by the decommit.
    if (Allocator())
        Allocator()->Decommit();
    if (m_thread) {
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    // Closed after the wait, because the thread uses this handle until it returns.
    if (m_stopEvent) {
        CloseHandle(m_stopEvent);
        m_stopEvent = nullptr;
    }
}

DWORD WINAPI CCameraPin::ThreadProc(void* param)
{
    // The thread calls into other filters, so COM is set up for it here and closed down by the
    // same thread.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    static_cast<CCameraPin*>(param)->Stream();
    CoUninitialize();
    return 0;
}

// Sample n is due n intervals after the stream began: a frame of the loop at
// the camera's rate, or a tenth of a second of the microphone's tone.
void CCameraPin::Stream()
{
    const size_t bytes = SampleBytes();
    const DWORD began = GetTickCount();
    // Counts the samples of this run from zero and sets their due times. Frame numbers come from
    // NextFrame instead and carry on from earlier runs.
    for (LONGLONG sent = 0;; ++sent) {
        // In 100 ns units, so sound gets a tenth of a second, the length of kSoundBlock.
        const REFERENCE_TIME interval = m_sound ? 1000000 : m_camera->Interval();
        // Dividing by 10000 turns 100 ns units into milliseconds. Each time is worked out from the
        // start, so rounding does not add up: at 333333 units, sample 3 is due at 999999 / 10000 =
        // 99 ms and sample 300 at 9999 ms.
        const LONGLONG due = static_cast<LONGLONG>(sent) * interval / 10000;
        // The subtraction is made in unsigned 32-bit arithmetic, so it stays right when the tick
        // count wraps round to zero.
        const LONGLONG now = static_cast<LONGLONG>(GetTickCount() - began);
        const DWORD wait = due > now ? static_cast<DWORD>(due - now) : 0;
        // Serves as both the pause between samples and the stop signal. A late thread waits 0 ms,
        // which lets it catch up but still notices a stop.
        if (WaitForSingleObject(m_stopEvent, wait) == WAIT_OBJECT_0)
            return;
        const BYTE* bits = nullptr;
        // The position of the block's first sound sample: block 2 begins at 4410. For video,
        // NextFrame replaces it with the frame number.
        LONGLONG number = sent * kSoundBlock;
        const bool gone = m_sound ? m_camera->Gone()
                                  : !m_camera->NextFrame(m_category == PIN_CATEGORY_CAPTURE, &m_delivered, &bits,
                                                         &number);
        if (gone) {
            // Nothing more comes until the graph is stopped.
            WaitForSingleObject(m_stopEvent, INFINITE);
            return;
        }
        IMediaSample* sample = nullptr;
        // Waits for a free buffer. It fails once Inactive has decommitted the allocator, and the
        // thread then ends.
        if (FAILED(Allocator()->GetBuffer(&sample, nullptr, nullptr, 0)) || !sample)
            return;
        BYTE* data = nullptr;
        // A buffer that is too small is released without being sent, and the loop goes on to the
        // next sample.
        if (SUCCEEDED(sample->GetPointer(&data)) && static_cast<size_t>(sample->GetSize()) >= bytes) {
            if (m_sound) {
                short* samples = reinterpret_cast<short*>(data);
                // The phase follows from the sample's position in the stream, not in the block, so
                // one block joins the next without a click.
                for (DWORD i = 0; i < kSoundBlock; ++i)
                    samples[i] = static_cast<short>(kToneLevel * std::sin(2.0 * 3.14159265358979 * kToneHz *
                                                                          static_cast<double>(number + i) / kSoundRate));
            } else {
                memcpy(data, bits, bytes);
            }
            sample->SetActualDataLength(static_cast<long>(bytes));
            // Stream time: how long the graph has been running.
            REFERENCE_TIME start = static_cast<REFERENCE_TIME>(sent) * interval;
            // With a clock that has passed the start time, the stamp is the time since then.
            // Without one it falls back to the sample's due time, sent * interval. The clock is
            // released after use in either case.
            if (IReferenceClock* clock = m_camera->Clock()) {
                REFERENCE_TIME nowClock = 0;
                if (SUCCEEDED(clock->GetTime(&nowClock)) && nowClock > m_start)
                    start = nowClock - m_start;
                clock->Release();
            }
            REFERENCE_TIME stop = start + interval;
            sample->SetTime(&start, &stop);
            // Media time: frames, or samples of sound.
            LONGLONG mediaStart = number, mediaStop = number + (m_sound ? kSoundBlock : 1);
            sample->SetMediaTime(&mediaStart, &mediaStop);
            sample->SetSyncPoint(TRUE);
            // Only the first sample of a run is marked as a break in the stream.
            sample->SetDiscontinuity(sent == 0);
            const HRESULT hr = Input()->Receive(sample);
            // Released before the result is looked at, so the buffer goes back to the allocator
            // whether or not the receiver took it. A failure ends the thread, and Inactive closes
            // its handle later.
            sample->Release();
            if (FAILED(hr))
                return;
        } else {
            sample->Release();
        }
    }
}

// Makes cameras for COM. The one instance is a global that lives as long as the DLL, so the counts
// it returns are fixed and nothing ever deletes it.
class CFactory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The query takes a reference for the caller, and the Release then gives up the one held
        // here. If the query fails, that Release lets the camera go again.
        CTestCamera* camera = new CTestCamera;
        const HRESULT hr = camera->QueryInterface(iid, out);
        camera->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }
};

CFactory g_factory;

// The name the camera is registered under. Registering and unregistering both go through here, so
// they agree as long as the setting is not changed in between.
std::wstring RegisteredName()
{
    const std::string name = ReadSetting("CameraName");
    if (name.empty())
        return kDefaultName;
    // One wide character for each byte is enough, as multi-byte characters take at least as many
    // bytes as wide characters. The extra place is for the terminator.
    std::wstring wide(name.size() + 1, L'\0');
    // With a length of -1 the count returned includes the terminator, which is taken off again:
    // "Cam" returns 4 and leaves 3.
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, &wide[0],
                                                        static_cast<int>(wide.size())) - 1));
    return wide;
}

// The class id in its braced text form, as the registry keys need it. That is 38 characters and a
// terminator, well within 64.
std::string ClsidText()
{
    wchar_t wide[64] = {0};
    StringFromGUID2(kClsidTestCamera, wide, 64);
    char text[64] = {0};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
    return text;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        // Nothing here is kept per thread, so the calls for starting and ending threads are turned
        // off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (clsid != kClsidTestCamera)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The factory checks the interface asked for, and sets the out pointer to null if it has no
    // such interface.
    return g_factory.QueryInterface(iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    return g_objects.load() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}

// Registers in two steps: first the class key, so that COM can find and load the DLL, then the
// filter in the video input category, where programs look for cameras. If the class key can't be
// written, it stops before the second step.
extern "C" HRESULT WINAPI DllRegisterServer()
{
    char module[MAX_PATH] = {0};
    GetModuleFileNameA(g_module, module, sizeof(module));
    const std::wstring name = RegisteredName();
    const std::string key = "CLSID\\" + ClsidText();
    HKEY server = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &server, nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    // The size of a text value includes its terminator, hence the + 1; sizeof does the same for
    // the threading model below.
    RegSetValueExA(server, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module),
                   static_cast<DWORD>(strlen(module) + 1));
    const char model[] = "Both";
    RegSetValueExA(server, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof(model));
    RegCloseKey(server);

    // Needed for creating the filter mapper, and matched by CoUninitialize after the mapper has
    // been released.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IFilterMapper2* mapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  reinterpret_cast<void**>(&mapper));
    if (SUCCEEDED(hr)) {
        REGPINTYPES type = {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
        REGPINTYPES soundType = {&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM};
        REGFILTERPINS2 pins[3] = {};
        // Starts all three as video output pins; the lines after the loop set the categories and
        // give the last one its sound type.
        for (REGFILTERPINS2& pin : pins) {
            pin.dwFlags = REG_PINFLAG_B_OUTPUT;
            pin.cInstances = 1;
            pin.nMediaTypes = 1;
            pin.lpMediaType = &type;
        }
        pins[0].clsPinCategory = &PIN_CATEGORY_CAPTURE;
        pins[1].clsPinCategory = &PIN_CATEGORY_PREVIEW;
        pins[2].clsPinCategory = &PIN_CATEGORY_CAPTURE;
        pins[2].lpMediaType = &soundType;
        REGFILTER2 filter = {};
        // Version 2 says that the pins are described by REGFILTERPINS2, the form that can carry a
        // category.
        filter.dwVersion = 2;
        // Keeps the graph builder from picking the camera by itself when it connects other
        // filters. Programs still find it by listing the category.
        filter.dwMerit = MERIT_DO_NOT_USE;
        // Sound is the last entry, so a count of 2 simply leaves it out. The setting is read at
        // this moment: changing it later alters the filter's pins but not what is registered.
        filter.cPins2 = ReadSettingNumber("CameraSound", 1) ? 3 : 2;
        filter.rgPins2 = pins;
        hr = mapper->RegisterFilter(kClsidTestCamera, name.c_str(), nullptr, &CLSID_VideoInputDeviceCategory,
                                    name.c_str(), &filter);
        mapper->Release();
    }
    CoUninitialize();
    return SUCCEEDED(hr) ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT WINAPI DllUnregisterServer()
{
    // The mapper finds the entry by its instance name, so CameraName must be the same now as when
    // the camera was registered.
    const std::wstring name = RegisteredName();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IFilterMapper2* mapper = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                   reinterpret_cast<void**>(&mapper)))) {
        mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, name.c_str(), kClsidTestCamera);
        mapper->Release();
    }
    CoUninitialize();
    const std::string key = "CLSID\\" + ClsidText();
    // The inner key goes first, because RegDeleteKey does not delete a key that still has subkeys.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
    return S_OK;
}
