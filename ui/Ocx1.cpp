/*
 * Plays a clip in a window through one of three backends: a hosted player control, a DirectShow
 * graph drawing into a pane with its own transport strip, or a player object without a place in
 * the window. Create picks the backend once, and the transport methods then branch on m_bGraph,
 * going to m_graph when it is set and otherwise through Player() to the player's COM interfaces.
 * On the graph path a timer, the window messages and the graph's event message keep the strip's
 * position bar in step with the clip. m_url and m_uiMode hold what the graph itself is not asked
 * for.
 */
#include "ui/Ocx1.h"

#include <comdef.h>
#include <oleauto.h>
#include <commctrl.h>
#include <wmp.h>

#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "framework/MessageBox.h"

IMPLEMENT_DYNCREATE(COcx1, CWnd)

BEGIN_MESSAGE_MAP(COcx1, CWnd)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_HSCROLL()
    ON_WM_DESTROY()
    ON_WM_RBUTTONDOWN()
    ON_BN_CLICKED(kPlayButtonId, &COcx1::OnPlayButton)
    ON_BN_CLICKED(kPauseButtonId, &COcx1::OnPauseButton)
    ON_BN_CLICKED(kStopButtonId, &COcx1::OnStopButton)
    ON_MESSAGE(WM_APP + 0x194, &COcx1::OnGraphEvent)
END_MESSAGE_MAP()

// {6BF52A52-394A-11D3-B153-00C04F79FAA6}
const CLSID COcx1::kPlayerClsid = {0x6bf52a52, 0x394a, 0x11d3, {0xb1, 0x53, 0x00, 0xc0, 0x4f, 0x79, 0xfa, 0xa6}};

namespace {
// The player's core interface {D84CCA99-CCE2-11D2-9ECC-0000F8085981}.
const IID kIidPlayerCore = {0xd84cca99, 0xcce2, 0x11d2, {0x9e, 0xcc, 0x00, 0x00, 0xf8, 0x08, 0x59, 0x81}};
// The player's interface with its user-interface mode
// {6BF52A4F-394A-11D3-B153-00C04F79FAA6}.
const IID kIidPlayer = {0x6bf52a4f, 0x394a, 0x11d3, {0xb1, 0x53, 0x00, 0xc0, 0x4f, 0x79, 0xfa, 0xa6}};
// The graph's events come to the window as this message.
const UINT kGraphEventMessage = WM_APP + 0x194;
const UINT_PTR kPositionTimer = 1;
// The graph counts time in units of 100 ns, so 2.5 seconds is 25000000.
const LONGLONG kUnitsPerSecond = 10000000;
// Dispatch ids of the player's URL property and close method.
const DISPID kDispUrl = 1;
const DISPID kDispClose = 3;

// Tells "this member does not exist here" from a real failure. SetURL and Close retry through the
// player's own interface on the first, and pass the second on as the result.
bool NotOffered(HRESULT hr)
{
    return hr == E_NOTIMPL || hr == E_NOINTERFACE || hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME;
}

// Eight digits with leading zeros, as error codes are usually written: E_FAIL gives 0x80004005.
CString Hex(HRESULT hr)
{
    CString text;
    text.Format("0x%08lX", static_cast<unsigned long>(hr));
    return text;
}
}  // namespace

// Tries the backends in order of preference: the hosted control, then a plain pane with the graph,
// then the pane with a player object beside it. Each step is reached when the one before it did
// not return, and the last returns TRUE even with no player, so a caller must ask HasPlayer to
// know.
BOOL COcx1::Create(const RECT& rect, CWnd* pParent, UINT nID, REFCLSID clsid)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (CreateControl(clsid, "", style, rect, pParent, nID)) {
        // A hosted player that answers its automation shows its pictures
        // here; one that does not (as on Wine) takes clips and shows none.
        IDispatch* dispatch = nullptr;
        DISPID id = 0;
        OLECHAR name[] = L"URL";
        LPOLESTR names[] = {name};
        // Looking up the id of a known property name is a cheap test of working automation, and it
        // changes nothing in the player.
        const bool answers =
            SUCCEEDED(GetControlUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) &&
            dispatch && SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        if (dispatch)
            dispatch->Release();
        // The control stays when it answers, when it is of another class that the graph could not
        // replace, or when there is no DirectShow to take over.
        if (answers || !IsEqualCLSID(clsid, kPlayerClsid) || !CDirectShowPlayer::IsAvailable())
            return TRUE;
        // This object can hold one window at a time, so the control's window goes before CreateEx
        // makes the pane.
        DestroyWindow();
    }
    // Not hostable: a pane of our own in its place.
    if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                         reinterpret_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))),
                  "", style, rect, pParent, nID))
        return FALSE;
    // For the media player, our own graph plays into the pane.
    if (IsEqualCLSID(clsid, kPlayerClsid) && CDirectShowPlayer::IsAvailable()) {
        // Set before CreateStrip, because StripShown reads it: with the flag still false the strip
        // would be laid out hidden.
        m_bGraph = true;
        CreateStrip();
        return TRUE;
    }
    // Else the player as a plain object, which takes clips but shows no
    // picture; with no player at all the user knows why clips will not play.
    if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&m_pPlayer))) &&
        m_pPlayer)
        return TRUE;
    // The user hears of it with the first clip, not while the program's
    // screens are being made.
    m_pPlayer = nullptr;
    return TRUE;
}

// m_pPlayer is set only on the path without a graph, so Close takes its COM branch here. It calls
// through m_pPlayer and therefore has to come before the Release.
COcx1::~COcx1()
{
    m_graph.Close();
    if (m_pPlayer) {
        Close();
        m_pPlayer->Release();
    }
}

// The pointer is lent without a reference added, so callers do not release it; they release just
// the interfaces they query from it.
IUnknown* COcx1::Player() const
{
    IUnknown* control = GetControlUnknown();
    return control ? control : m_pPlayer;
}

HRESULT COcx1::Invoke(DISPID id, WORD flags, VARIANT* argument)
{
    IUnknown* control = Player();
    IDispatch* dispatch = nullptr;
    if (!control || FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
        return E_NOINTERFACE;
    // A property put must pass its new value as a named argument with this special id. A method
    // call names no argument, and with a null argument both counts are 0.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {argument, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, argument ? 1u : 0u,
                         flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    const HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, nullptr, nullptr, nullptr);
    dispatch->Release();
    return hr;
}

bool COcx1::SetURL(const char* url)
{
    if (m_bGraph) {
        // Stored before Open, since messages answered while it runs may call Close or SetURL, and
        // what they write to m_url must not be overwritten afterwards.
        m_url = url ? url : "";
        const _bstr_t path(url ? url : "");
        const HRESULT hr = m_graph.Open(path, m_hWnd, kGraphEventMessage);
        // Closed, or given another clip, by a message answered while this
        // one opened: the player is as that left it.
        if (hr == CDirectShowPlayer::kSuperseded)
            return false;
        if (FAILED(hr)) {
            m_url.Empty();
            Invalidate();
            ReportCannotPlay(url, hr);
            return false;
        }
        // A new clip knows nothing of the window's layout or mode, so both are handed over before
        // it starts playing.
        m_graph.SetVideoRect(GetPictureRect());
        m_graph.ShowVideo(m_uiMode != "invisible");
        UpdatePositionBar();
        // As the system's player does, a clip given starts playing.
        m_graph.Play();
        // Setting a timer with the same id again restarts it, so repeated clips do not pile up
        // timers.
        SetTimer(kPositionTimer, 250, nullptr);
        return true;
    }
    IUnknown* control = Player();
    if (!control || !IsHosted()) {
        // Once: without a player nothing plays; without a place in the
        // window the clip is taken but its pictures cannot be seen.
        if (!m_bToldUnavailable)
            AfxMessageBox(LangString(control ? "IDS_PLAYER_NOTHOSTED" : "IDS_PLAYER_UNAVAILABLE"),
                          MB_OK | MB_ICONINFORMATION);
        m_bToldUnavailable = true;
        if (!control)
            return false;
    }
    // A null url becomes an empty string on this path too.
    const _bstr_t path(url ? url : "");
    VARIANT value;
    VariantInit(&value);
    // The VARIANT borrows the string that path owns. It is not cleared afterwards, as VariantClear
    // would free the string a second time.
    value.vt = VT_BSTR;
    value.bstrVal = path;
    HRESULT hr = Invoke(kDispUrl, DISPATCH_PROPERTYPUT, &value);
    if (NotOffered(hr)) {
        // Some players implement their automation only as the interface's
        // own calls.
        IWMPCore* core = nullptr;
        // This result replaces the earlier one, so if the interface is missing too, its error is
        // the one the user is shown.
        hr = control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core));
        if (SUCCEEDED(hr) && core) {
            hr = core->put_URL(path);
            core->Release();
        }
    }
    if (SUCCEEDED(hr))
        return true;
    ReportCannotPlay(url, hr);
    return false;
}

// The message text takes the clip first and the error code second; a null url is shown as an empty
// name.
void COcx1::ReportCannotPlay(const char* url, HRESULT hr)
{
    CString text;
    text.Format(LangString("IDS_PLAYER_CANNOTPLAY"), url ? url : "", static_cast<const char*>(Hex(hr)));
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

CString COcx1::GetURL() const
{
    if (m_bGraph)
        return m_url;
    IUnknown* control = Player();
    IWMPCore* core = nullptr;
    if (!control || FAILED(control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core))) || !core)
        return CString();
    BSTR url = nullptr;
    CString text;
    if (SUCCEEDED(core->get_URL(&url)))
        text = BstrToAnsi(url);
    // SysFreeString accepts null, so this also holds when get_URL failed and left url untouched.
    SysFreeString(url);
    core->Release();
    return text;
}

// On the graph path this succeeds even when no clip is open, and the strip goes back to its start.
bool COcx1::Close()
{
    if (m_bGraph) {
        // Without a window there is no timer to kill and nothing to repaint, but the graph is
        // still closed.
        if (m_hWnd)
            KillTimer(kPositionTimer);
        m_graph.Close();
        m_url.Empty();
        if (m_hWnd) {
            UpdatePositionBar();
            Invalidate();
        }
        return true;
    }
    IUnknown* control = Player();
    if (!control)
        return false;
    HRESULT hr = Invoke(kDispClose, DISPATCH_METHOD, nullptr);
    if (NotOffered(hr)) {
        IWMPCore* core = nullptr;
        hr = control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core));
        if (SUCCEEDED(hr) && core) {
            hr = core->close();
            // A player without close lets go of its clip when given none.
            if (NotOffered(hr))
                hr = core->put_URL(_bstr_t(""));
            core->Release();
        }
    }
    return SUCCEEDED(hr);
}

// Any verb other than "play" and "pause" stops the clip. The result is false when the player, its
// core interface or its controls object cannot be had, or when the call itself fails.
bool COcx1::SystemControl(const char* verb)
{
    IUnknown* control = Player();
    IWMPCore* core = nullptr;
    if (!control || FAILED(control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core))) || !core)
        return false;
    IWMPControls* controls = nullptr;
    HRESULT hr = core->get_controls(&controls);
    if (SUCCEEDED(hr) && controls) {
        const CString name(verb);
        if (name == "play")
            hr = controls->play();
        else if (name == "pause")
            hr = controls->pause();
        else
            hr = controls->stop();
        controls->Release();
    } else if (SUCCEEDED(hr)) {
        // A call that succeeds but hands out no controls object has done nothing, so it is turned
        // into a failure.
        hr = E_NOINTERFACE;
    }
    core->Release();
    return SUCCEEDED(hr);
}

bool COcx1::Play()
{
    if (!m_bGraph)
        return SystemControl("play");
    if (!m_graph.IsOpen() || FAILED(m_graph.Play()))
        return false;
    // OnTimer kills the timer once the clip is no longer playing, so every start has to set it
    // again.
    SetTimer(kPositionTimer, 250, nullptr);
    return true;
}

void COcx1::OnPlayButton()
{
    // Play beside a chosen clip plays it, also after the clip was let go
    // (its tab left, the file changed): a button that does nothing there
    // looks broken.
    if (m_bGraph && !m_graph.IsOpen()) {
        // SendMessage returns after the parent has handled the request. A SetURL made there starts
        // the clip by itself, so no Play follows here.
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kClipWanted),
                                reinterpret_cast<LPARAM>(m_hWnd));
        return;
    }
    Play();
}

bool COcx1::Pause()
{
    if (!m_bGraph)
        return SystemControl("pause");
    return m_graph.IsOpen() && SUCCEEDED(m_graph.Pause());
}

bool COcx1::Stop()
{
    if (!m_bGraph)
        return SystemControl("stop");
    const bool stopped = m_graph.IsOpen() && SUCCEEDED(m_graph.Stop());
    // The timer may have ended already, after a pause for example, so the bar is brought up to
    // date directly.
    UpdatePositionBar();
    return stopped;
}

bool COcx1::SetPosition(double seconds)
{
    if (m_bGraph) {
        // Adding 0.5 before the cast rounds to the nearest unit instead of cutting off: 1.25
        // seconds becomes 12500000.
        if (!m_graph.IsOpen() || FAILED(m_graph.SetPosition(static_cast<LONGLONG>(seconds * kUnitsPerSecond + 0.5))))
            return false;
        UpdatePositionBar();
        return true;
    }
    IWMPCore* core = nullptr;
    IUnknown* control = Player();
    if (!control || FAILED(control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core))) || !core)
        return false;
    IWMPControls* controls = nullptr;
    HRESULT hr = core->get_controls(&controls);
    if (SUCCEEDED(hr) && controls) {
        hr = controls->put_currentPosition(seconds);
        controls->Release();
    }
    core->Release();
    // controls has been released by now and is tested only as a sign that the position was really
    // passed on; it must not be used.
    return SUCCEEDED(hr) && controls;
}

// Gives 0 when there is no player or it does not offer its controls, so 0 does not prove that a
// clip stands at its start.
double COcx1::GetPosition() const
{
    if (m_bGraph)
        return static_cast<double>(m_graph.GetPosition()) / kUnitsPerSecond;
    IWMPCore* core = nullptr;
    IUnknown* control = Player();
    double seconds = 0;
    if (!control || FAILED(control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core))) || !core)
        return 0;
    IWMPControls* controls = nullptr;
    if (SUCCEEDED(core->get_controls(&controls)) && controls) {
        controls->get_currentPosition(&seconds);
        controls->Release();
    }
    core->Release();
    return seconds;
}

// The length hangs on the player's current media object; with no clip there may be none, and the
// result is then 0.
double COcx1::GetDuration() const
{
    if (m_bGraph)
        return static_cast<double>(m_graph.GetDuration()) / kUnitsPerSecond;
    IWMPCore* core = nullptr;
    IUnknown* control = Player();
    double seconds = 0;
    if (!control || FAILED(control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core))) || !core)
        return 0;
    IWMPMedia* media = nullptr;
    if (SUCCEEDED(core->get_currentMedia(&media)) && media) {
        media->get_duration(&seconds);
        media->Release();
    }
    core->Release();
    return seconds;
}

COcx1::PlayState COcx1::GetPlayState() const
{
    if (m_bGraph) {
        switch (m_graph.GetState()) {
        case CDirectShowPlayer::kPlaying:
            return kPlaying;
        case CDirectShowPlayer::kPaused:
            return kPaused;
        case CDirectShowPlayer::kStopped:
            return kStopped;
        // States of the graph other than these three count as having no clip.
        default:
            return kNoClip;
        }
    }
    IWMPCore* core = nullptr;
    IUnknown* control = Player();
    if (!control || FAILED(control->QueryInterface(kIidPlayerCore, reinterpret_cast<void**>(&core))) || !core)
        return kNoClip;
    WMPPlayState state = wmppsUndefined;
    core->get_playState(&state);
    core->Release();
    // The system player has more states than this class, such as buffering or changing clips;
    // those all read as kNoClip.
    return state == wmppsPlaying ? kPlaying : state == wmppsPaused ? kPaused : state == wmppsStopped ? kStopped
                                                                                                    : kNoClip;
}

bool COcx1::WaitUntilShown(DWORD timeoutMs) const
{
    // The system player offers no such wait here, so the answer is true at once.
    return m_bGraph ? m_graph.WaitForState(timeoutMs) : true;
}

void COcx1::SetUiMode(const char* mode)
{
    // A null mode means "full". The mode is kept even if nothing can apply it yet, and SetURL
    // reads it when the next clip opens.
    m_uiMode = mode ? mode : "full";
    if (!m_bGraph) {
        IUnknown* control = Player();
        IWMPPlayer* player = nullptr;
        if (control && SUCCEEDED(control->QueryInterface(kIidPlayer, reinterpret_cast<void**>(&player))) && player) {
            player->put_uiMode(_bstr_t(m_uiMode));
            player->Release();
        }
        return;
    }
    if (!m_hWnd)
        return;
    // The mode decides whether the strip is shown, and with it how much height is left for the
    // picture.
    LayoutStrip();
    m_graph.ShowVideo(m_uiMode != "invisible");
}

CRect COcx1::GetPictureRect() const
{
    CRect client;
    if (!m_hWnd)
        return client;
    ::GetClientRect(m_hWnd, &client);
    // The strip takes 28 pixels from the bottom: a client 300 high leaves 272 for the picture, and
    // one only 20 high leaves 0 instead of a negative bottom.
    if (StripShown())
        client.bottom = client.bottom > kStripHeight ? client.bottom - kStripHeight : 0;
    return client;
}

void COcx1::CreateStrip()
{
    // The order must match the button ids, which are counted up from kPlayButtonId and tied to
    // their handlers in the message map.
    static const char* const kKeys[3] = {"IDS_PLAYER_PLAY", "IDS_PLAYER_PAUSE", "IDS_PLAYER_STOP"};
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < 3; ++i) {
        // Made hidden and with a dummy size; LayoutStrip gives each its place and shows it.
        m_hButtons[i] = ::CreateWindowExA(0, "BUTTON", LangString(kKeys[i]), WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10,
                                          m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPlayButtonId + i)),
                                          AfxGetInstanceHandle(), nullptr);
        ::SendMessageA(m_hButtons[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    m_hPositionBar = ::CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | TBS_HORZ | TBS_NOTICKS, 0, 0, 10, 10, m_hWnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPositionBarId)),
                                       AfxGetInstanceHandle(), nullptr);
    ::SendMessageA(m_hPositionBar, TBM_SETRANGE, FALSE, MAKELPARAM(0, kPositionRange));
    LayoutStrip();
}

// In a client of 400 by 300 the controls start at y = 275 and are 22 high. The buttons stand at x
// = 4, 60 and 116, and the bar runs from 172 for 400 - 172 - 4 = 224 pixels. The bar is at least
// 10 wide, however narrow the window.
void COcx1::LayoutStrip()
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    const bool shown = StripShown();
    const int top = client.bottom - kStripHeight + 3;
    const int buttonWidth = 52;
    int x = 4;
    for (HWND button : m_hButtons) {
        if (!button)
            continue;
        ::MoveWindow(button, x, top, buttonWidth, kStripHeight - 6, TRUE);
        ::ShowWindow(button, shown ? SW_SHOWNA : SW_HIDE);
        x += buttonWidth + 4;
    }
    if (m_hPositionBar) {
        ::MoveWindow(m_hPositionBar, x, top, client.right - x - 4 > 10 ? client.right - x - 4 : 10, kStripHeight - 6,
                     TRUE);
        ::ShowWindow(m_hPositionBar, shown ? SW_SHOWNA : SW_HIDE);
    }
    // The picture's rectangle follows both the window's size and the strip's visibility, so it is
    // renewed with every layout.
    m_graph.SetVideoRect(GetPictureRect());
}

void COcx1::UpdatePositionBar()
{
    // While the user drags the thumb the timer must not pull it back to the playing position.
    if (!m_hPositionBar || m_bDragging)
        return;
    const LONGLONG duration = m_graph.GetDuration();
    const LONGLONG position = m_graph.IsOpen() ? m_graph.GetPosition() : 0;
    // Multiplying before dividing keeps the fraction in whole numbers: 30 seconds into a clip of
    // 120 gives 30 * 1000 / 120 = 250. A length of 0 puts the thumb at the start.
    const LPARAM pos = duration > 0 ? static_cast<LPARAM>(position * kPositionRange / duration) : 0;
    ::SendMessageA(m_hPositionBar, TBM_SETPOS, TRUE, pos);
}

void COcx1::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A size message that arrives before Create has set m_bGraph is passed over; CreateStrip does
    // the first layout itself.
    if (m_bGraph)
        LayoutStrip();
}

void COcx1::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPositionTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // Comes before the state check, so the last tick still shows where the clip came to rest.
    UpdatePositionBar();
    if (m_graph.GetState() != CDirectShowPlayer::kPlaying)
        KillTimer(kPositionTimer);
}

void COcx1::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    if (!m_hPositionBar || !pScrollBar || pScrollBar->m_hWnd != m_hPositionBar || !m_graph.IsOpen())
        return;
    // Tracking only marks the drag, so the clip is not sought at every mouse step. The next
    // notification of another kind ends the drag and seeks.
    m_bDragging = nSBCode == TB_THUMBTRACK;
    if (nSBCode == TB_THUMBTRACK)
        return;
    const LRESULT pos = ::SendMessageA(m_hPositionBar, TBM_GETPOS, 0, 0);
    // The reverse of the sum in UpdatePositionBar: thumb 250 in a clip of 120 seconds seeks to 30
    // seconds.
    m_graph.SetPosition(m_graph.GetDuration() * pos / kPositionRange);
}

void COcx1::OnRButtonDown(UINT nFlags, CPoint point)
{
    // The window around the player offers its menu where the player
    // stands: a right click on the picture (the renderer's window hands
    // its clicks here) or on the empty pane goes on to it at that place.
    CWnd* parent = GetParent();
    if (!parent) {
        CWnd::OnRButtonDown(nFlags, point);
        return;
    }
    ::MapWindowPoints(m_hWnd, parent->GetSafeHwnd(), &point, 1);
    // The message carries client coordinates of the window that gets it, hence the mapping above.
    parent->SendMessage(WM_RBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void COcx1::OnDestroy()
{
    // The renderer's window is a child of this one: it goes first.
    m_graph.Close();
    CWnd::OnDestroy();
}

LRESULT COcx1::OnGraphEvent(WPARAM, LPARAM)
{
    HRESULT error = S_OK;
    m_graph.HandleEvents(&error);
    UpdatePositionBar();
    if (FAILED(error)) {
        // Close empties m_url, so the name is copied first for the message. The clip is closed
        // before the message box, which handles messages while it waits.
        const CString url = m_url;
        Close();
        ReportCannotPlay(url, error);
    }
    return 0;
}
