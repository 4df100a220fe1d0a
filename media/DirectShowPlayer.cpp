#include "media/DirectShowPlayer.h"

#include <evcode.h>

#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "media/ClipHeader.h"
#include "media/GraphClock.h"

namespace {
template <typename T>
void Release(T*& pointer)
{
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}
// One RenderFile call on its own thread; shared by that thread and the
// caller, whichever lets go last frees it.
struct RenderJob {
    IGraphBuilder* graph = nullptr;
    std::wstring path;
    HRESULT result = E_FAIL;
    HANDLE done = nullptr;
    ~RenderJob()
    {
        if (done)
            ::CloseHandle(done);
    }
};
}  // namespace

// Some damaged files make the system's splitter wait for data that never
// comes, inside RenderFile and for good. The call runs on a thread of its
// own, and the caller waits for it while it still answers the messages
// other threads send it (the renderer's window is this thread's, and
// connecting its pin moves it), but no input: the window does not take
// clicks that would reach a player in the middle of opening.
HRESULT CDirectShowPlayer::RenderWithin(IGraphBuilder* graph, const wchar_t* path, DWORD timeoutMs)
{
    auto job = std::make_shared<RenderJob>();
    job->graph = graph;
    job->path = path;
    job->done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!job->done)
        return graph->RenderFile(path, nullptr);
    graph->AddRef();
    try {
        std::thread([job] {
            const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            job->result = job->graph->RenderFile(job->path.c_str(), nullptr);
            ::SetEvent(job->done);
            job->graph->Release();
            if (SUCCEEDED(com))
                ::CoUninitialize();
        }).detach();
    } catch (const std::system_error&) {
        graph->Release();
        return graph->RenderFile(path, nullptr);
    }
    const DWORD until = ::GetTickCount() + timeoutMs;
    for (;;) {
        const DWORD now = ::GetTickCount();
        const DWORD left = static_cast<LONG>(until - now) > 0 ? until - now : 0;
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &job->done, FALSE, left, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0)
            return job->result;
        if (woken != WAIT_OBJECT_0 + 1)
            return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        // Answers the messages sent to this thread's windows.
        MSG msg;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

bool CDirectShowPlayer::IsAvailable()
{
    IGraphBuilder* graph = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))) ||
        !graph)
        return false;
    graph->Release();
    return true;
}

HRESULT CDirectShowPlayer::Open(const wchar_t* path, HWND owner, UINT notifyMessage)
{
    Close();
    const unsigned request = m_requests;
    if (CheckClipHeader(path) == ClipHeader::kDamaged)
        return VFW_E_INVALID_FILE_FORMAT;
    IGraphBuilder* graph = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph));
    if (FAILED(hr))
        return hr;
    // The system's plain video renderer goes in first, so that the picture
    // is drawn with GDI into our window; the default one may want a 3-D
    // device the display lacks and then shows nothing. Without it the
    // graph picks its own.
    IBaseFilter* renderer = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&renderer))) &&
        renderer) {
        graph->AddFilter(renderer, L"Video Renderer");
        renderer->Release();
    }
    // Every stream the file has is rendered: the picture by that renderer,
    // the sound by the system's wave renderer. The graph stays this call's
    // own until it is rendered: the messages answered meanwhile may close
    // this player or open another clip in it, and neither may stop or take
    // a graph that is still being built.
    hr = RenderWithin(graph, path, kRenderTimeoutMs);
    if (hr == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) {
        // The graph is still busy on the stuck thread and holds its own
        // lock: stopping or releasing it here would wait with it. It is
        // left to that thread.
        return hr;
    }
    if (m_requests != request) {
        // Closed or given another clip meanwhile: that stands, and this
        // graph goes (with the last reference, when the rendering thread
        // lets go of its own).
        graph->Release();
        return kSuperseded;
    }
    m_graph = graph;
    if (SUCCEEDED(hr))
        hr = m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    if (SUCCEEDED(hr))
        hr = m_graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_seeking));
    if (SUCCEEDED(hr))
        hr = m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_events));
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    RunWithProgramClock(m_graph);
    m_events->SetNotifyWindow(reinterpret_cast<OAHWND>(owner), notifyMessage, 0);
    // A clip without a picture has a renderer window nobody needs.
    IVideoWindow* window = nullptr;
    long visible = 0;
    if (SUCCEEDED(m_graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window))) && window &&
        SUCCEEDED(window->get_Visible(&visible))) {
        m_window = window;
        m_window->put_Owner(reinterpret_cast<OAHWND>(owner));
        m_window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        m_window->put_MessageDrain(reinterpret_cast<OAHWND>(owner));
        RECT client;
        ::GetClientRect(owner, &client);
        SetVideoRect(client);
    } else if (window) {
        window->Release();
    }
    m_seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    if (FAILED(m_seeking->GetDuration(&m_duration)) || m_duration < 0)
        m_duration = 0;
    m_state = kStopped;
    Pause();
    return S_OK;
}

void CDirectShowPlayer::Close()
{
    ++m_requests;
    if (m_control)
        m_control->Stop();
    if (m_window) {
        // The renderer's window must not outlive its owner's attention.
        m_window->put_Visible(OAFALSE);
        m_window->put_MessageDrain(0);
        m_window->put_Owner(0);
    }
    if (m_events)
        m_events->SetNotifyWindow(0, 0, 0);
    Release(m_window);
    Release(m_events);
    Release(m_seeking);
    Release(m_control);
    Release(m_graph);
    m_duration = 0;
    m_state = kClosed;
}

HRESULT CDirectShowPlayer::Play()
{
    if (!m_control)
        return E_UNEXPECTED;
    // Played to the end, the clip starts again from the beginning.
    if (m_duration > 0 && GetPosition() >= m_duration)
        SetPosition(0);
    const HRESULT hr = m_control->Run();
    if (SUCCEEDED(hr))
        m_state = kPlaying;
    return hr;
}

HRESULT CDirectShowPlayer::Pause()
{
    if (!m_control)
        return E_UNEXPECTED;
    const HRESULT hr = m_control->Pause();
    if (SUCCEEDED(hr))
        m_state = kPaused;
    return hr;
}

HRESULT CDirectShowPlayer::Stop()
{
    if (!m_control)
        return E_UNEXPECTED;
    HRESULT hr = m_control->Stop();
    if (SUCCEEDED(hr))
        hr = SetPosition(0);
    // The first picture shows while stopped, as a player's still does.
    m_control->StopWhenReady();
    m_state = kStopped;
    return hr;
}

HRESULT CDirectShowPlayer::SetPosition(LONGLONG position)
{
    if (!m_seeking)
        return E_UNEXPECTED;
    if (position < 0)
        position = 0;
    if (m_duration > 0 && position > m_duration)
        position = m_duration;
    // A seek in a paused graph with a sound track can leave its streams
    // waiting on each other here; from a stopped graph it cannot, so the
    // graph is stopped around the seek and brought back as it was.
    const State was = m_state;
    if (was != kStopped && m_control)
        m_control->Stop();
    const HRESULT hr =
        m_seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    if (was == kPaused)
        m_control->Pause();
    else if (was == kPlaying)
        m_control->Run();
    return hr;
}

LONGLONG CDirectShowPlayer::GetPosition() const
{
    LONGLONG position = 0;
    if (!m_seeking || FAILED(m_seeking->GetCurrentPosition(&position)))
        return 0;
    return position;
}

bool CDirectShowPlayer::WaitForState(DWORD timeoutMs) const
{
    if (!m_control)
        return false;
    OAFilterState state;
    const HRESULT hr = m_control->GetState(static_cast<LONG>(timeoutMs), &state);
    return hr == S_OK;
}

bool CDirectShowPlayer::GetVideoSize(long* width, long* height) const
{
    IBasicVideo* basic = nullptr;
    if (!m_graph || FAILED(m_graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&basic))) || !basic)
        return false;
    const bool ok = SUCCEEDED(basic->GetVideoSize(width, height)) && *width > 0 && *height > 0;
    basic->Release();
    return ok;
}

void CDirectShowPlayer::SetVideoRect(const RECT& rect)
{
    if (!m_window)
        return;
    long width = rect.right - rect.left, height = rect.bottom - rect.top;
    long clipWidth = 0, clipHeight = 0;
    long left = rect.left, top = rect.top;
    // The clip keeps its shape: bands above and below or at the sides.
    if (width > 0 && height > 0 && GetVideoSize(&clipWidth, &clipHeight)) {
        if (static_cast<long long>(clipWidth) * height > static_cast<long long>(clipHeight) * width) {
            const long fitted = static_cast<long>(static_cast<long long>(clipHeight) * width / clipWidth);
            top += (height - fitted) / 2;
            height = fitted;
        } else {
            const long fitted = static_cast<long>(static_cast<long long>(clipWidth) * height / clipHeight);
            left += (width - fitted) / 2;
            width = fitted;
        }
    }
    m_window->SetWindowPosition(left, top, width, height);
}

void CDirectShowPlayer::ShowVideo(bool show)
{
    if (m_window)
        m_window->put_Visible(show ? OATRUE : OAFALSE);
}

bool CDirectShowPlayer::HandleEvents(HRESULT* error)
{
    if (error)
        *error = S_OK;
    if (!m_events)
        return false;
    bool complete = false;
    long code = 0;
    LONG_PTR first = 0, second = 0;
    while (m_events && m_events->GetEvent(&code, &first, &second, 0) == S_OK) {
        if (code == EC_COMPLETE)
            complete = true;
        else if ((code == EC_ERRORABORT || code == EC_ERRORABORTEX) && error)
            *error = static_cast<HRESULT>(first);
        m_events->FreeEventParams(code, first, second);
    }
    // Only a clip that was playing has played to its end; a paused one
    // sought to its last picture stays there.
    if (complete && m_state == kPlaying) {
        m_control->Stop();
        SetPosition(0);
        m_control->StopWhenReady();
        m_state = kStopped;
    }
    return complete && m_state == kStopped;
}
