/*
 * Plays a photo show in a child window, fetching everything it shows through XML requests to the
 * page callback. Creating the window posts a start message; Start then reads the settings and the
 * photo list, in one of two request forms chosen by IsSaverShow. ShowPhoto asks for one photo's
 * path, loads the picture and has RenderFrame draw it with its texts into a bitmap, which OnPaint
 * copies or blends over the previous one. One timer moves the show on and another drives the fade.
 * Whatever changes the look of a frame, such as a new size or a pause, must render it again.
 */
#include "web/page/PageShowWnd.h"

#include <msxml.h>

#include <algorithm>
#include <cstdlib>

#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "image/PixImage.h"
#include "web/page/PageCallback.h"

namespace {
constexpr UINT kStartMessage = WM_USER + 0x4E1;
constexpr int kCaptionMargin = 24;

// Zero, negative, unreadable and over-long times give the fallback: "2.5" becomes 2500, while ""
// reads as 0 and "4000" exceeds the hour, so both fall back. The upper limit also keeps the
// product well inside a UINT.
UINT SecondsToMs(const CString& text, UINT fallback)
{
    const double seconds = std::atof(text);
    if (!(seconds > 0) || seconds > 3600)
        return fallback;
    return static_cast<UINT>(seconds * 1000);
}

bool IsYes(const CString& text)
{
    return text == "Y" || text == "y";
}
}  // namespace

BEGIN_MESSAGE_MAP(CPageShowWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_SIZE()
    ON_MESSAGE(kStartMessage, &CPageShowWnd::OnStart)
END_MESSAGE_MAP()

CPageShowWnd::CPageShowWnd(IDispatch* external, const char* pageName)
    : m_pExternal(external), m_strPageName(pageName ? pageName : "")
{
    // The window holds its own reference to the callback until the destructor.
    if (m_pExternal)
        m_pExternal->AddRef();
}

CPageShowWnd::~CPageShowWnd()
{
    FreeFrames();
    delete m_pImage;
    if (m_pDocument)
        m_pDocument->Release();
    if (m_pExternal)
        m_pExternal->Release();
}

BOOL CPageShowWnd::Create(CWnd* pParent, const RECT& rect, UINT nID)
{
    // With CS_DBLCLKS the second press of a double-click arrives as a message of its own that the
    // map above does not list, so a double-click moves the show by one photo, not two.
    LPCSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                             static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), nullptr);
    return CreateEx(0, windowClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, pParent, nID);
}

int CPageShowWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The page's script starts once its document is there; so does this
    // front end, once its window is.
    PostMessage(kStartMessage, 0, 0);
    return 0;
}

void CPageShowWnd::OnDestroy()
{
    KillTimer(kAdvanceTimer);
    KillTimer(kFadeTimer);
    CWnd::OnDestroy();
}

UINT CPageShowWnd::OnGetDlgCode()
{
    // Arrows, Escape and the rest come here, not to the dialog around.
    return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// Builds one request element, sends it and returns the answer with a reference that the caller
// must release. Null stands for no document, no callback, a failed element or no answer, so
// callers treat these alike.
IXMLDOMElement* CPageShowWnd::Send(const char* tag, const std::vector<std::pair<const char*, CString>>& attributes)
{
    if (!m_pDocument || !m_pExternal)
        return nullptr;
    IXMLDOMElement* request = nullptr;
    wchar_t wideTag[64] = {0};
    ::MultiByteToWideChar(CP_ACP, 0, tag, -1, wideTag, 63);
    BSTR name = ::SysAllocString(wideTag);
    const HRESULT made = m_pDocument->createElement(name, &request);
    ::SysFreeString(name);
    if (FAILED(made) || !request)
        return nullptr;
    IXMLDOMElement* answer = nullptr;
    // A failure while filling or sending the request becomes "no answer", and the request is still
    // released below.
    try {
        for (const auto& attribute : attributes)
            SetXMLAttribute(request, attribute.first, attribute.second);
        answer = CallPageCallback(m_pExternal, request);
    } catch (...) {
        answer = nullptr;
    }
    request->Release();
    return answer;
}

LRESULT CPageShowWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // While a receiver window exists, mouse moves, button presses and keys go to it before the
    // message map sees them, so they do not move the show. Once that window is gone the show
    // handles them itself again.
    if (m_hInputReceiver && ::IsWindow(m_hInputReceiver)) {
        switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            // The casts keep the sign: during mouse capture a point 10 pixels left of the window
            // arrives as 0xFFF6 and must become -10, not 65526.
            POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::MapWindowPoints(m_hWnd, m_hInputReceiver, &point, 1);
            return ::SendMessageA(m_hInputReceiver, message, wParam, MAKELPARAM(point.x, point.y));
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return ::SendMessageA(m_hInputReceiver, message, wParam, lParam);
        default:
            break;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CPageShowWnd::OnStart(WPARAM, LPARAM)
{
    Start();
    return 0;
}

void CPageShowWnd::Start()
{
    if (m_bStarted)
        return;
    // Set before the first request, so a second start message does nothing. From here on OnSize
    // renders frames too.
    m_bStarted = true;
    m_pDocument = CreateXMLDocument();
    if (IsSaverShow()) {
        StartSaverShow();
        return;
    }
    if (IXMLDOMElement* answer = Send("BasePath", {})) {
        m_strBasePath = GetXMLAttribute(answer, "Path");
        answer->Release();
    }
    if (IXMLDOMElement* answer = Send("Language", {})) {
        m_strLanguage = GetXMLAttribute(answer, "Language");
        answer->Release();
    }
    IXMLDOMElement* slide = Send("Loaded", {{"Name", m_strPageName}});
    // Without an answer the settings keep their initial values and the photo list stays empty.
    if (slide) {
        m_nStartPhoto = GetXMLAttributeNumber(slide, "UID", 0);
        m_nAlbum = GetXMLAttributeNumber(slide, "AUID", 0);
        m_strType = GetXMLAttribute(slide, "Type");
        m_nIntervalMs = SecondsToMs(GetXMLAttribute(slide, "Interval"), 5000);
        m_nEffectMs = SecondsToMs(GetXMLAttribute(slide, "EffectTime"), 0);
        m_bShowName = IsYes(GetXMLAttribute(slide, "ShowName"));
        m_bShowEffect = IsYes(GetXMLAttribute(slide, "ShowEffect"));
        m_bRepeat = IsYes(GetXMLAttribute(slide, "Repeat"));
        m_bFullView = IsYes(GetXMLAttribute(slide, "FullView"));
        for (const XmlElementPtr& child : GetXMLChildElements(slide)) {
            if (GetXMLTagName(child.Get()) != "Photo")
                continue;
            Photo photo;
            photo.uid = GetXMLAttributeNumber(child.Get(), "UID", 0);
            photo.name = GetXMLAttribute(child.Get(), "Name");
            // Ids of zero or below are dropped; GetCurrentPhoto returns 0 to mean no photo.
            if (photo.uid > 0)
                m_photos.push_back(photo);
        }
        slide->Release();
    }
    // A start photo that is not in the list leaves the show beginning at the first one.
    int first = 0;
    for (size_t i = 0; i < m_photos.size(); ++i) {
        if (m_photos[i].uid == m_nStartPhoto) {
            first = static_cast<int>(i);
            break;
        }
    }
    // With no photos no advance timer is started; the repaint makes OnPaint render the frame for
    // the empty list.
    if (m_photos.empty()) {
        Invalidate();
        return;
    }
    ShowPhoto(first);
}

// The screen saver's start: it asks for the albums first, then for the photos of each, and joins
// them into one list in album order. Albums 3 and 7 with two and one photos give three entries
// that play as 3, 3, 7.
void CPageShowWnd::StartSaverShow()
{
    if (IXMLDOMElement* answer = Send("Request", {{"Name", "BasePath"}})) {
        m_strBasePath = GetXMLAttribute(answer, "BasePath");
        answer->Release();
    }
    m_bRepeat = m_bFullView = true;
    std::vector<int32_t> albums;
    if (IXMLDOMElement* loaded = Send("Request", {{"Name", "Loaded"}})) {
        for (const XmlElementPtr& child : GetXMLChildElements(loaded)) {
            if (GetXMLTagName(child.Get()) != "Album")
                continue;
            const int32_t album = GetXMLAttributeNumber(child.Get(), "UID", 0);
            if (album <= 0)
                continue;
            // Every album carries the same settings.
            if (albums.empty()) {
                m_nIntervalMs = SecondsToMs(GetXMLAttribute(child.Get(), "Interval"), 5000);
                m_nEffectMs = SecondsToMs(GetXMLAttribute(child.Get(), "EffectTime"), 0);
                m_bShowName = IsYes(GetXMLAttribute(child.Get(), "ShowName"));
                m_bShowEffect = IsYes(GetXMLAttribute(child.Get(), "ShowEffect"));
            }
            albums.push_back(album);
        }
        loaded->Release();
    }
    for (int32_t album : albums) {
        CString uid;
        uid.Format("%d", static_cast<int>(album));
        IXMLDOMElement* answer = Send("Request", {{"Name", "Album"}, {"UID", uid}});
        // An album without an answer is left out and the others still play.
        if (!answer)
            continue;
        for (const XmlElementPtr& child : GetXMLChildElements(answer)) {
            if (GetXMLTagName(child.Get()) != "Photo")
                continue;
            Photo photo;
            photo.uid = GetXMLAttributeNumber(child.Get(), "UID", 0);
            photo.name = GetXMLAttribute(child.Get(), "Name");
            // Kept per photo because the list mixes albums and ShowPhoto has to name the right one
            // in its request.
            photo.album = album;
            if (photo.uid > 0)
                m_photos.push_back(photo);
        }
        answer->Release();
    }
    if (m_photos.empty()) {
        Invalidate();
        return;
    }
    ShowPhoto(0);
}

int32_t CPageShowWnd::GetCurrentPhoto() const
{
    return m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_photos.size()) ? m_photos[m_nCurrent].uid : 0;
}

// Makes one photo the current one: asks for its data, loads it, renders its frame and starts the
// fade and the next countdown. An index out of range is ignored, and so is any call once closing
// has begun.
void CPageShowWnd::ShowPhoto(int index)
{
    if (index < 0 || index >= static_cast<int>(m_photos.size()) || m_bClosing)
        return;
    const Photo& photo = m_photos[index];
    CString uid, album;
    uid.Format("%d", static_cast<int>(photo.uid));
    album.Format("%d", static_cast<int>(photo.album > 0 ? photo.album : m_nAlbum));
    // The first picture is asked for as the pop-up's picture, the following
    // ones as the show's.
    IXMLDOMElement* answer = IsSaverShow() ? Send("Request", {{"Name", "Photo"}, {"UID", uid}, {"AUID", album}})
                             : m_nShown == 0
                                 ? Send("Popup", {{"Action", "DP"}, {"UID", uid}, {"AUID", album}, {"Type", m_strType}})
                                 : Send("Slide", {{"Action", "D"}, {"UID", uid}, {"AUID", album}, {"Type", m_strType}});
    // The position moves on even without an answer, so a photo that cannot be fetched does not
    // hold the show up.
    m_nCurrent = index;
    ++m_nShown;
    m_strCurrentPath.Empty();
    m_strTitle = photo.name;
    m_strNotes.Empty();
    if (answer) {
        m_strCurrentPath = GetXMLAttribute(answer, "Path");
        const CString name = GetXMLAttribute(answer, "Name");
        if (!name.IsEmpty())
            m_strTitle = name;
        m_strNotes = GetXMLAttribute(answer, "Notes");
        answer->Release();
    }
    delete m_pImage;
    m_pImage = nullptr;
    // With no path, or a picture that fails to load, m_pImage stays null and RenderFrame writes a
    // message instead. The width check matters as well, since RenderFrame divides by the width.
    if (!m_strCurrentPath.IsEmpty()) {
        auto* image = new CPixImage;
        if (image->Load(m_strCurrentPath, 0) && image->GetWidth() > 0)
            m_pImage = image;
        else
            delete image;
    }
    // The picture is drawn once; painting and the fade copy it.
    if (m_hPreviousFrame)
        ::DeleteObject(m_hPreviousFrame);
    // The current frame becomes the old one of the fade. An older one, left from a fade cut short,
    // had to be deleted first or its handle would be lost.
    m_hPreviousFrame = m_hFrame;
    m_hFrame = RenderFrame();
    KillTimer(kFadeTimer);
    m_nFadeElapsed = 0;
    // A fade needs the effect switched on, a duration and an old frame; otherwise the old frame
    // goes at once and OnPaint simply copies the new one.
    if (m_bShowEffect && m_nEffectMs > 0 && m_hPreviousFrame)
        SetTimer(kFadeTimer, kFadeStepMs, nullptr);
    else if (m_hPreviousFrame) {
        ::DeleteObject(m_hPreviousFrame);
        m_hPreviousFrame = nullptr;
    }
    Invalidate(FALSE);
    RestartTimer();
}

// Starts the wait for the next photo afresh, so moving by hand also gives the new photo its full
// time. The fade is added on top: an interval of 5000 with an effect of 1000 waits 6000 ms.
// Paused, empty and closing shows get no timer.
void CPageShowWnd::RestartTimer()
{
    KillTimer(kAdvanceTimer);
    if (!m_bPaused && !m_photos.empty() && !m_bClosing)
        SetTimer(kAdvanceTimer, m_nIntervalMs + (m_bShowEffect ? m_nEffectMs : 0), nullptr);
}

void CPageShowWnd::Next()
{
    if (m_photos.empty())
        return;
    int next = m_nCurrent + 1;
    // Past the end the show wraps to the first photo when repeating; otherwise the last one stays
    // and the timer stops. With three photos, index 2 leads to 3 and so to 0.
    if (next >= static_cast<int>(m_photos.size())) {
        if (!m_bRepeat) {
            KillTimer(kAdvanceTimer);
            return;
        }
        next = 0;
    }
    ShowPhoto(next);
}

void CPageShowWnd::Previous()
{
    if (m_photos.empty())
        return;
    int previous = m_nCurrent - 1;
    // Before the first photo comes the last one when repeating; otherwise the first is fetched and
    // shown again.
    if (previous < 0)
        previous = m_bRepeat ? static_cast<int>(m_photos.size()) - 1 : 0;
    ShowPhoto(previous);
}

void CPageShowWnd::TogglePause()
{
    m_bPaused = !m_bPaused;
    RestartTimer();
    // The pause text is drawn into the frame, so the frame must be rendered anew. Dropping both
    // frames also ends a running fade.
    FreeFrames();
    m_hFrame = RenderFrame();
    Invalidate(FALSE);
}

// Only asks the callback to close the show; the window is not destroyed here.
void CPageShowWnd::RequestClose()
{
    if (m_bClosing)
        return;
    // Set before the request goes out, so that a repeated Escape sends no second one and neither
    // ShowPhoto nor RestartTimer goes on with the show.
    m_bClosing = true;
    KillTimer(kAdvanceTimer);
    KillTimer(kFadeTimer);
    IXMLDOMElement* answer =
        IsSaverShow() ? Send("Request", {{"Name", "Close"}}) : Send("Popup", {{"Action", "Close"}});
    if (answer)
        answer->Release();
}

void CPageShowWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kAdvanceTimer) {
        Next();
    } else if (nIDEvent == kFadeTimer) {
        // Progress counts timer ticks, not real time, so late ticks make the fade longer.
        m_nFadeElapsed += kFadeStepMs;
        if (m_nFadeElapsed >= m_nEffectMs) {
            KillTimer(kFadeTimer);
            if (m_hPreviousFrame) {
                ::DeleteObject(m_hPreviousFrame);
                // Clearing the old frame switches OnPaint from blending to plain copying; the
                // repaint below then shows the new frame in full.
                m_hPreviousFrame = nullptr;
            }
        }
        Invalidate(FALSE);
    } else {
        Default();
    }
}

void CPageShowWnd::OnKeyDown(UINT nChar, UINT, UINT)
{
    switch (nChar) {
    case VK_ESCAPE:
        RequestClose();
        break;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NEXT:
    case VK_RETURN:
        Next();
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_PRIOR:
    case VK_BACK:
        Previous();
        break;
    case VK_SPACE:
    case VK_PAUSE:
    // This is a virtual key code, so it matches P with or without Shift.
    case 'P':
        TogglePause();
        break;
    default:
        Default();
        break;
    }
}

void CPageShowWnd::OnLButtonDown(UINT, CPoint)
{
    // Key messages go to the window with the focus, so a click also makes the keyboard work for
    // the show.
    SetFocus();
    Next();
}

void CPageShowWnd::OnRButtonDown(UINT, CPoint)
{
    SetFocus();
    Previous();
}

void CPageShowWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Frames have the size of the client area, so a new size makes both useless. Sizes that arrive
    // before the start are ignored, as OnPaint renders a missing frame on demand.
    if (m_bStarted) {
        FreeFrames();
        m_hFrame = RenderFrame();
        Invalidate(FALSE);
    }
}

BOOL CPageShowWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;  // the frame covers every pixel
}

// Drops both frames and stops the fade, which has nothing to blend without them. Callers render a
// new frame or leave that to OnPaint.
void CPageShowWnd::FreeFrames()
{
    KillTimer(kFadeTimer);
    if (m_hFrame)
        ::DeleteObject(m_hFrame);
    if (m_hPreviousFrame)
        ::DeleteObject(m_hPreviousFrame);
    m_hFrame = m_hPreviousFrame = nullptr;
}

// Draws the picture or a message, then the caption and the pause text, into a new bitmap that the
// caller must delete. An empty client area gives null.
HBITMAP CPageShowWnd::RenderFrame()
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return nullptr;
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made from the window's DC, because a fresh memory DC holds a monochrome bitmap and would
    // give a monochrome one here.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
    ::ReleaseDC(m_hWnd, screen);
    // The old bitmap is selected back at the end, since a bitmap can be selected into only one DC
    // at a time and OnPaint needs this one in its own.
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));

    ::SetBkMode(memory, TRANSPARENT);
    // The text grows with the window but never falls below 14 pixels: a height of 1080 gives 30,
    // one of 360 gives 10 and so 14.
    HFONT font = ::CreateFontA(-std::max(14, static_cast<int>(client.Height() / 36)), 0, 0, 0, FW_BOLD, FALSE, FALSE,
                               FALSE, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ oldFont = ::SelectObject(memory, font);
    const UINT textFlags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;

    if (m_pImage) {
        const double width = m_pImage->GetWidth(), height = m_pImage->GetHeight();
        // The smaller ratio fits the whole picture in: 1600 x 1200 in a client of 800 x 800 gives
        // min(0.5, 0.667) = 0.5, so 800 x 600 with 100 pixels free above and below.
        double scale = std::min(client.Width() / width, client.Height() / height);
        // Out of full view a picture is never enlarged past its own size.
        if (!m_bFullView)
            scale = std::min(scale, 1.0);
        // At least one pixel, as a very narrow picture could otherwise round down to nothing.
        const int w = std::max(1, static_cast<int>(width * scale));
        const int h = std::max(1, static_cast<int>(height * scale));
        RECT target = {(client.Width() - w) / 2, (client.Height() - h) / 2, 0, 0};
        target.right = target.left + w;
        target.bottom = target.top + h;
        m_pImage->Draw(memory, target, nullptr, true);
    } else if (!(IsSaverShow() && m_photos.empty())) {
        // A screen saver with nothing to show stays black.
        CRect message = client;
        message.top = client.Height() / 2 - 20;
        ::SetTextColor(memory, RGB(200, 200, 200));
        const CString text = LangString(m_photos.empty() ? "IDS_SHOW_NOPHOTO" : "IDS_SHOW_NOPICTURE");
        ::DrawTextA(memory, text, -1, &message, textFlags);
    }

    if (m_bShowName && !m_photos.empty()) {
        CString caption = m_strTitle;
        if (!m_strNotes.IsEmpty())
            caption += "\r\n" + m_strNotes;
        CRect box(client.left + kCaptionMargin, client.top, client.right - kCaptionMargin, client.bottom);
        // Measured first, because the wrapped height is needed to set the text on the bottom
        // margin: a 40-pixel text in a client 600 high goes from 536 to 576.
        CRect measure = box;
        ::DrawTextA(memory, caption, -1, &measure, textFlags | DT_CALCRECT);
        box.top = client.bottom - kCaptionMargin - measure.Height();
        box.bottom = client.bottom - kCaptionMargin;
        // A dark outline keeps the text readable over any picture.
        ::SetTextColor(memory, RGB(0, 0, 0));
        // Nine black copies shifted by -2, 0 or 2 pixels each way form the outline; the white text
        // must come last to lie on top.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                CRect shadow = box;
                shadow.OffsetRect(dx * 2, dy * 2);
                ::DrawTextA(memory, caption, -1, &shadow, textFlags);
            }
        }
        ::SetTextColor(memory, RGB(255, 255, 255));
        ::DrawTextA(memory, caption, -1, &box, textFlags);
    }
    if (m_bPaused) {
        CRect corner(client.left + kCaptionMargin, client.top + kCaptionMargin, client.right - kCaptionMargin,
                     client.top + kCaptionMargin * 3);
        ::SetTextColor(memory, RGB(255, 255, 255));
        ::DrawTextA(memory, LangString("IDS_SHOW_PAUSED"), -1, &corner, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SelectObject(memory, oldFont);
    ::DeleteObject(font);
    ::SelectObject(memory, oldBitmap);
    ::DeleteDC(memory);
    return bitmap;
}

void CPageShowWnd::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    CRect client;
    GetClientRect(&client);
    // Covers a paint before the first photo as well as frames dropped without a replacement.
    if (!m_hFrame)
        m_hFrame = RenderFrame();
    HDC memory = ::CreateCompatibleDC(dc);
    if (m_hPreviousFrame && m_nEffectMs > 0) {
        // Fade: the old frame, the new one over it ever less transparent.
        HGDIOBJ old = ::SelectObject(memory, m_hPreviousFrame);
        ::BitBlt(dc, 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, m_hFrame);
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 0, 0};
        // The new frame's opacity follows the elapsed share: 500 of 2000 ms gives 127500 / 2000 =
        // 63 of 255. The limits keep the value within a byte and the divisor above zero.
        blend.SourceConstantAlpha =
            static_cast<BYTE>(std::min<UINT>(255, m_nFadeElapsed * 255 / std::max<UINT>(1, m_nEffectMs)));
        ::GdiAlphaBlend(dc, 0, 0, client.Width(), client.Height(), memory, 0, 0, client.Width(), client.Height(),
                        blend);
        ::SelectObject(memory, old);
    } else if (m_hFrame) {
        HGDIOBJ old = ::SelectObject(memory, m_hFrame);
        ::BitBlt(dc, 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
    } else {
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &paint);
}
