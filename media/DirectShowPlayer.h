// CDirectShowPlayer: plays a clip through a DirectShow filter graph of our
// own, with the system's video renderer drawing into a window we own and
// the sound going to the system's wave device. It stands in for the media
// player object where that one takes a clip but shows no picture.
//
// Times are in 100-nanosecond units, as DirectShow gives them.
#pragma once

#include <windows.h>

#include <dshow.h>

class CDirectShowPlayer {
public:
    enum State { kClosed, kStopped, kPaused, kPlaying };

    CDirectShowPlayer() = default;
    ~CDirectShowPlayer() { Close(); }
    CDirectShowPlayer(const CDirectShowPlayer&) = delete;
    CDirectShowPlayer& operator=(const CDirectShowPlayer&) = delete;

    // Whether this system can make a filter graph at all.
    static bool IsAvailable();

    // Builds the graph for `path`: its picture goes into `owner` (the
    // renderer's window becomes a child of it), its events are posted to
    // `owner` as `notifyMessage`. The clip is left paused at its start, its
    // first picture shown. On failure nothing stays open and the graph's
    // result is returned. The messages the caller's thread answers while
    // the graph is built may close this player or open another clip in it:
    // what they asked for stands, and this clip, opened or not, is let go
    // (kSuperseded).
    HRESULT Open(const wchar_t* path, HWND owner, UINT notifyMessage);
    static constexpr HRESULT kSuperseded = E_ABORT;
    // Lets go of the graph and the clip's file.
    void Close();
    bool IsOpen() const { return m_graph != nullptr; }
    // Whether the clip has a picture (some have only sound).
    bool HasVideo() const { return m_window != nullptr; }

    HRESULT Play();
    HRESULT Pause();
    // Stops and goes back to the start.
    HRESULT Stop();
    // Seeks to `position`, clamped to the clip.
    HRESULT SetPosition(LONGLONG position);
    LONGLONG GetPosition() const;
    LONGLONG GetDuration() const { return m_duration; }
    State GetState() const { return m_state; }
    // Waits up to timeoutMs for a change of state to finish (a pause or a
    // seek shows its picture only when it has); true when it has.
    bool WaitForState(DWORD timeoutMs) const;

    // Where the picture goes, in the owner's client coordinates: the
    // largest rectangle of the clip's shape centred in `rect`.
    void SetVideoRect(const RECT& rect);
    // The clip's picture size; false without a picture.
    bool GetVideoSize(long* width, long* height) const;
    // Shows or hides the renderer's window.
    void ShowVideo(bool show);

    // Takes the graph's pending events (after the notify message); true
    // when the clip has played to its end, which leaves it stopped at its
    // start. An error event of the graph is returned in *error.
    bool HandleEvents(HRESULT* error = nullptr);

    // How long opening a clip may take before it counts as one that
    // cannot be played.
    static constexpr DWORD kRenderTimeoutMs = 10000;
    // graph->RenderFile(path) on a thread of its own, waited for at most
    // timeoutMs while this thread answers the messages sent to its
    // windows. HRESULT_FROM_WIN32(ERROR_TIMEOUT) when the graph is still
    // busy: it is then left to that thread (which holds a reference) and
    // must not be stopped or released by the caller.
    static HRESULT RenderWithin(IGraphBuilder* graph, const wchar_t* path, DWORD timeoutMs);

private:

    IGraphBuilder* m_graph = nullptr;
    IMediaControl* m_control = nullptr;
    IMediaSeeking* m_seeking = nullptr;
    IMediaEventEx* m_events = nullptr;
    IVideoWindow* m_window = nullptr;
    LONGLONG m_duration = 0;
    State m_state = kClosed;
    // Counts the closes (each open begins with one), so that an open sees
    // whether another open or a close came while its graph was built.
    unsigned m_requests = 0;
};
