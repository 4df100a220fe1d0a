// CCaptureVideo: a camera's live picture inside a window of the import
// screens, a still taken from it, and clips recorded from it, over the
// system's capture graph (the capture graph builder, the camera's source
// filter, a sample grabber that holds the picture in 24-bit RGB, and the
// video window).
//
// Recording goes through the system's AVI multiplexer and file writer
// where they run, with the sound of the camera's own sound output or else of
// the first sound input device. Where they cannot (the file writer is
// missing or fails to run) the camera's capture stream goes through a
// sample grabber of its own into our writer, which compresses the frames to
// Motion-JPEG and puts the sound beside them: the camera's sound output
// through a grabber too, or else the wave-in device's sound.
//
// A camera that goes away while shown (the graph reports the device lost
// or an aborted stream) is told to the owner through the lost handler; a
// clip being recorded is then closed as it stands.
//
// Messages are fixed English texts, as device messages are.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <control.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/Afx.h"
#include "import/CaptureClipWriter.h"

struct ISampleGrabber;
class CSoundIn;
class CSoundBuffer;

class CCaptureVideo : public CWnd {
public:
    CCaptureVideo();
    ~CCaptureVideo() override;

    // The video input devices' names into the combo box; the count, or -1
    // for a null combo box or when the devices cannot be listed.
    static int EnumDevices(HWND comboBox);
    // Binds device number `index` of the enumerator's order; false for a
    // negative index, an index past the last device, or no enumerator.
    static bool BindDevice(int index, IBaseFilter** filter);
    // The first device of a category; E_POINTER, or E_FAIL when none.
    static HRESULT FindFirstDevice(IBaseFilter** filter, REFCLSID category);

    // Builds and runs the preview graph of device `deviceIndex` shown in
    // `owner`: 0 on success, 1 when the device cannot be bound, else the
    // failing HRESULT (after its message).
    HRESULT StartPreview(int deviceIndex, HWND owner);
    // As StartPreview into the owner given before (a running graph is only
    // shown again); also finds the sound input, when there is one.
    HRESULT StartCapture(int deviceIndex);
    // Records the camera into the AVI file `fileName` with the picture
    // shown in `owner`; false when no graph could be made (said).
    bool StartRecording(const CString& fileName, HWND owner);
    // Ends a recording: the clip file is complete when this returns.
    // Returns the frames written by our writer (0 when the system wrote it).
    uint32_t FinishRecording();
    // Hides the picture, stops the graph and lets it go (a recording is
    // finished first).
    void Stop();
    // Stops as Stop does and lets go of the devices the graph was built on
    // too (the camera and a sound input), so they are free for another
    // screen or program; the next start binds them again.
    void ReleaseDevice();
    void StopGraph();
    void SetupVideoWindow();
    void ResizeVideoWindow();

    // The picture where the camera's frames go, as the owner's client
    // area w x h fits it (4:3).
    static RECT FitPicture(int w, int h);

    // The latest frame the camera delivered, as a 24-bit DIB section; null
    // when no frame has come within `waitMs`.
    HBITMAP TakeStill(DWORD waitMs);
    // How many frames the camera has delivered to the picture so far.
    uint32_t FramesSeen() const;

    bool HasGraph() const { return m_pGraph != nullptr; }
    bool IsRecording() const { return m_bRecording; }
    int GetDeviceIndex() const { return m_nDevice; }
    HWND GetOwnerWindow() const { return m_hOwner; }
    // Called on this thread when the camera is gone (once per graph).
    void SetLostHandler(std::function<void()> handler) { m_onLost = std::move(handler); }

    // The sink of the grabbers' frames; public for the callback objects.
    struct FrameSink;

private:
    void ReleaseGraph();
    HRESULT Fail(const char* text, HRESULT hr);
    bool WatchEvents();
    static LRESULT CALLBACK EventWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnGraphEvents();
    bool RebindSource();
    // A new graph with the camera (bound before) in it under `name`, its
    // capture graph builder, control and video window.
    HRESULT BuildGraph(const wchar_t* name);
    // A sample grabber for the media type, put into the graph; null when
    // it cannot be made.
    IBaseFilter* AddGrabber(const wchar_t* name, REFGUID major, REFGUID subtype, ISampleGrabber** grabber);
    // The camera's capture stream of the major type into a new grabber of
    // that type and on into a null renderer.
    HRESULT RecordIntoGrabber(REFGUID major, REFGUID subtype, const wchar_t* name, ISampleGrabber** grabber);
    // Whether the camera has a sound output of its own.
    bool CameraHasSound();
    // The system's multiplexer and file writer; false when they cannot run.
    bool StartSystemRecording(const CString& fileName);
    // Our own recording graph: capture stream → grabber → null renderer,
    // the camera's sound likewise, into our writer.
    bool StartOwnRecording(const CString& fileName);
    // Our writer's sound from the wave-in device; false when none records.
    bool StartSoundIn();
    static void OnSoundIn(CSoundBuffer* block, void* context);

    bool m_bComReady = false;
    HWND m_hOwner = nullptr;
    HWND m_hEvents = nullptr;
    IGraphBuilder* m_pGraph = nullptr;
    ICaptureGraphBuilder2* m_pCapture = nullptr;
    IBaseFilter* m_pVideoSource = nullptr;
    IBaseFilter* m_pAudioSource = nullptr;
    IMediaControl* m_pControl = nullptr;
    IVideoWindow* m_pWindow = nullptr;
    ISampleGrabber* m_pGrabber = nullptr;
    ISampleGrabber* m_pRecordGrabber = nullptr;
    ISampleGrabber* m_pSoundGrabber = nullptr;
    IMediaEventEx* m_pEvents = nullptr;
    int m_nDevice = -1;
    bool m_bRecording = false;
    bool m_bLostTold = false;
    std::function<void()> m_onLost;
    std::unique_ptr<FrameSink> m_preview;
    std::unique_ptr<FrameSink> m_record;
    std::unique_ptr<FrameSink> m_sound;
    std::unique_ptr<CSoundIn> m_soundIn;
    CCaptureClipWriter m_writer;
};
