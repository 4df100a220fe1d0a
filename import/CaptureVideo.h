// CCaptureVideo: a camera's live picture inside a window of the import
// screens, a still taken from it, and clips recorded from it, over the
// system's capture graph (the capture graph builder, the camera's source
// filter, a sample grabber that holds the picture in 24-bit RGB, and the
// video window).
//
// Recording goes through the system's AVI multiplexer and file writer
// where they run; where they cannot (the file writer is missing or fails to
// run) the camera's capture stream goes through a sample grabber of its own
// into our AVI writer, so the clip is the camera's frames either way.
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
#include "import/AviClipWriter.h"

struct ISampleGrabber;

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
    // Our own recording graph: capture stream → grabber → null renderer.
    bool StartOwnRecording(const CString& fileName);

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
    IMediaEventEx* m_pEvents = nullptr;
    int m_nDevice = -1;
    bool m_bRecording = false;
    bool m_bLostTold = false;
    std::function<void()> m_onLost;
    std::unique_ptr<FrameSink> m_preview;
    std::unique_ptr<FrameSink> m_record;
    CAviClipWriter m_writer;
};
