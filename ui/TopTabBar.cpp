/*
 * Paints a strip of bitmap tabs off screen and turns mouse input into callbacks: m_onSelect for a
 * newly chosen tab, m_onHotArea for a clicked area. Tabs are rectangles set from outside, while
 * hot areas come from the fixed table kHotAreas, and some of them exist only while their tab is
 * current. One tooltip window serves both; it sees the mouse through PreTranslateMessage.
 * SetTabCount discards all tab data, so it comes first, then SetTabRect, and SetTabToolTip last,
 * since it copies the rectangle and needs the created window.
 */
#include "ui/TopTabBar.h"

#include <commctrl.h>

#include <algorithm>

#include "base/LangText.h"
#include "framework/DC.h"

namespace {
// Tooltip tools of the tabs: one id a tab, so each tab keeps its own text.
constexpr UINT_PTR kTabToolFirstId = 12345678;
constexpr COLORREF kTipBackColour = 0xF7ECE7;

// The hot areas: the first four measured from the right edge (R), the
// others from the left; each tab-dependent one belongs to one tab. The
// tab buttons share one tool, which is moved from tab to tab; its id is
// outside the tabs' own tool ids.
struct HotAreaInfo {
    bool fromRight;
    RECT rect;  // left and right as offsets from R when fromRight
    UINT_PTR toolId;
    const char* textKey;
    int32_t tab;  // -1: every tab
};
// Indexed by the HotArea value, so the rows must stay in the order of that enum. For a right-hand
// row the first and third numbers are distances from the right edge: {57, 4, 4, 32} in a client
// 800 wide gives (743, 4, 796, 32).
constexpr HotAreaInfo kHotAreas[CTopTabBar::kHotAreaCount] = {
    {true, {57, 4, 4, 32}, 4444440, "VISIT_VELLUMAR_SITE", -1},
    {true, {83, 41, 4, 56}, 4444441, "BACK_VIEWS_TOOLTIP", -1},
    {true, {191, 7, 111, 25}, 4444442, "ONLINE_HELP", -1},
    {true, {274, 7, 196, 25}, 4444443, "SOFTWARE_SETTING", -1},
    {false, {2, 38, 82, 56}, 4444444, "SCREENSAVE_TOOLTIP", 0},
    {false, {88, 38, 166, 56}, 4444444, "IMPORT_PHOTO_TOOLTIP", 1},
    {false, {513, 38, 592, 58}, 4444444, "IMPORT_VIDEO_TOOLTIP", 6},
};
}  // namespace

BEGIN_MESSAGE_MAP(CTopTabBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CTopTabBar::CTopTabBar() = default;

CTopTabBar::~CTopTabBar()
{
    FreeTabs();
    FreePicture(m_back);
    FreePicture(m_topMargin);
    FreePicture(m_bottomMargin);
    FreePicture(m_leftMargin);
    FreePicture(m_right);
}

void CTopTabBar::LoadPicture(Picture& picture, const char* path)
{
    // The old bitmap goes first, so a path that is null or cannot be loaded leaves the picture
    // empty, and TilePicture then draws nothing for it.
    FreePicture(picture);
    if (!path)
        return;
    picture.handle = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    if (!picture.handle)
        return;
    BITMAP info = {};
    ::GetObjectA(picture.handle, sizeof(info), &info);
    picture.width = info.bmWidth;
    picture.height = info.bmHeight;
}

void CTopTabBar::FreePicture(Picture& picture)
{
    if (picture.handle)
        ::DeleteObject(picture.handle);
    picture = Picture();
}

void CTopTabBar::FreeTabs()
{
    for (Tab& tab : m_tabs)
        FreePicture(tab.picture);
    m_tabs.clear();
}

void CTopTabBar::SetBackBitmap(const char* path) { LoadPicture(m_back, path); }
void CTopTabBar::SetLeftMarginBitmap(const char* path) { LoadPicture(m_leftMargin, path); }
void CTopTabBar::SetRightBitmap(const char* path) { LoadPicture(m_right, path); }
void CTopTabBar::SetTopMarginBitmap(const char* path) { LoadPicture(m_topMargin, path); }
void CTopTabBar::SetBottomMarginBitmap(const char* path) { LoadPicture(m_bottomMargin, path); }

// Drops every tab's bitmap and rectangle, even when the count stays the same; zero or a negative
// count leaves no tabs. The current index is not touched, so OnPaint checks it with IsTab.
void CTopTabBar::SetTabCount(int32_t count)
{
    FreeTabs();
    if (count > 0)
        m_tabs.resize(static_cast<size_t>(count));
}

void CTopTabBar::SetTabBitmap(int32_t index, const char* path)
{
    if (IsTab(index))
        LoadPicture(m_tabs[index].picture, path);
}

void CTopTabBar::SetTabRect(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (IsTab(index))
        m_tabs[index].rect = CRect(left, top, right, bottom);
}

CRect CTopTabBar::GetTabRect(int32_t index) const
{
    return IsTab(index) ? m_tabs[index].rect : CRect(0, 0, 0, 0);
}

bool CTopTabBar::HasTabBitmap(int32_t index) const
{
    return IsTab(index) && m_tabs[index].picture.handle != nullptr;
}

void CTopTabBar::SetTabToolTip(int32_t index, const char* text)
{
    if (!IsTab(index) || !m_hToolTip)
        return;
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = 0;
    tool.hwnd = m_hWnd;
    tool.uId = kTabToolFirstId + static_cast<UINT_PTR>(index);
    // The rectangle is copied into the tool, so a later SetTabRect does not move the tip until the
    // text is set again.
    tool.rect = m_tabs[index].rect;
    tool.lpszText = const_cast<char*>(text ? text : "");
    // Setting the same tab again replaces its text rather than stacking tools.
    ::SendMessageA(m_hToolTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(m_hToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(m_hToolTip, TTM_SETTIPBKCOLOR, kTipBackColour, 0);
    ::SendMessageA(m_hToolTip, TTM_ACTIVATE, TRUE, 0);
}

int32_t CTopTabBar::TabFromPoint(CPoint point) const
{
    for (int32_t index = 0; index < GetTabCount(); ++index)
        if (m_tabs[index].rect.PtInRect(point))
            return index;
    return -1;
}

// The tools are added without TTF_SUBCLASS, so the tooltip window learns of mouse messages only
// because they are relayed here; without this no tip would appear.
BOOL CTopTabBar::PreTranslateMessage(MSG* pMsg)
{
    if (m_hToolTip && ::IsWindow(m_hToolTip))
        ::SendMessageA(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
    return CWnd::PreTranslateMessage(pMsg);
}

int CTopTabBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    m_hToolTip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
    // Returning -1 makes the creation of the bar fail when there is no tooltip window.
    return m_hToolTip ? 0 : -1;
}

void CTopTabBar::OnDestroy()
{
    if (m_hToolTip) {
        ::DestroyWindow(m_hToolTip);
        m_hToolTip = nullptr;
    }
    CWnd::OnDestroy();
}

void CTopTabBar::DrawPicture(CDC& target, CDC& source, const Picture& picture, int32_t x, int32_t y)
{
    const HGDIOBJ old = ::SelectObject(source.GetSafeHdc(), picture.handle);
    target.BitBlt(x, y, picture.width, picture.height, &source, 0, 0, SRCCOPY);
    ::SelectObject(source.GetSafeHdc(), old);
}

// Whole pictures are copied, so the last one may run past rect: a 100-wide picture over 250 pixels
// ends at 300. Later pieces in OnPaint are drawn over earlier ones. The size check also keeps the
// loops from standing still on a step of zero.
void CTopTabBar::TilePicture(CDC& target, CDC& source, const Picture& picture, const CRect& rect)
{
    if (!picture.handle || picture.width <= 0 || picture.height <= 0)
        return;
    const HGDIOBJ old = ::SelectObject(source.GetSafeHdc(), picture.handle);
    for (int32_t y = rect.top; y < rect.bottom; y += picture.height)
        for (int32_t x = rect.left; x < rect.right; x += picture.width)
            target.BitBlt(x, y, picture.width, picture.height, &source, 0, 0, SRCCOPY);
    ::SelectObject(source.GetSafeHdc(), old);
}

void CTopTabBar::OnPaint()
{
    // Built before any early return: BeginPaint validates the update region, and without it
    // Windows would send WM_PAINT over and over.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int32_t w = client.Width();
    const int32_t h = client.Height();
    if (w <= 0 || h <= 0)
        return;
    // Drawn off screen and copied in one go: the pieces overlap, and drawing
    // them straight to the screen flickers.
    CDC canvas;
    CDC source;
    CBitmap buffer;
    if (!canvas.CreateCompatibleDC(&dc) || !source.CreateCompatibleDC(&dc) || !buffer.CreateCompatibleBitmap(&dc, w, h))
        return;
    CBitmap* oldBuffer = canvas.SelectObject(&buffer);
    canvas.FillSolidRect(0, 0, w, h, ::GetSysColor(COLOR_BTNFACE));

    TilePicture(canvas, source, m_back, CRect(0, 0, w, h));
    TilePicture(canvas, source, m_leftMargin, CRect(0, 0, m_leftMargin.width, h));
    TilePicture(canvas, source, m_right, CRect(w - m_right.width, 2, w, h - m_bottomMargin.height));
    TilePicture(canvas, source, m_topMargin, CRect(0, 0, w - 2, m_topMargin.height));
    // Only the current tab has its picture drawn, and at the bar's corner, not at the tab's
    // rectangle, which serves clicks, cursor and tips.
    if (IsTab(m_nCurrentTab) && m_tabs[m_nCurrentTab].picture.handle)
        DrawPicture(canvas, source, m_tabs[m_nCurrentTab].picture, 0, 0);
    // The bottom margin is laid over the left piece: with a left margin 5 wide, the left picture
    // fills columns 0 to 9 and the bottom margin starts at column 4.
    TilePicture(canvas, source, m_leftMargin, CRect(0, h - m_bottomMargin.height, 2 * m_leftMargin.width, h));
    TilePicture(canvas, source, m_bottomMargin, CRect(m_leftMargin.width - 1, h - m_bottomMargin.height, w - 1, h));

    dc.BitBlt(0, 0, w, h, &canvas, 0, 0, SRCCOPY);
    // buffer is destroyed before canvas, and a bitmap cannot be deleted while it is selected, so
    // the old one goes back first.
    canvas.SelectObject(oldBuffer);
}

BOOL CTopTabBar::OnEraseBkgnd(CDC*)
{
    // The paint covers every pixel.
    return TRUE;
}

BOOL CTopTabBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    const int32_t tab = TabFromPoint(point);
    // The current tab gets no hand, since clicking it switches nothing. Hot areas count here only
    // outside the tabs; inside one, OnMouseMove sets the hand.
    if ((tab >= 0 && tab != m_nCurrentTab) || (tab < 0 && HotAreaFromPoint(point) != kHotAreaCount)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

void CTopTabBar::OnLButtonDown(UINT, CPoint point)
{
    // The current tab is skipped, so a click inside it reaches the hot areas lying there; a click
    // on another tab only switches and runs none. The callback gets a number counted from one: the
    // third tab, index 2, is reported as 3.
    for (int32_t index = 0; index < GetTabCount(); ++index) {
        if (index == m_nCurrentTab || !m_tabs[index].rect.PtInRect(point))
            continue;
        SetCurrentTab(index);
        Invalidate(TRUE);
        if (m_onSelect)
            m_onSelect(index + 1);
        return;
    }
    // Every shown hot area under the point runs, the fixed ones first.
    for (int32_t area = HotAreaFromPoint(point); area != kHotAreaCount;
         area = HotAreaFromPoint(point, area + 1))
        RunHotArea(static_cast<HotArea>(area));
    Default();
}

UINT_PTR CTopTabBar::HotAreaToolId(HotArea area) { return kHotAreas[area].toolId; }

const char* CTopTabBar::HotAreaTextKey(HotArea area) { return kHotAreas[area].textKey; }

CRect CTopTabBar::GetHotAreaRect(HotArea area) const
{
    const HotAreaInfo& info = kHotAreas[area];
    if (!info.fromRight)
        return CRect(info.rect);
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetClientRect(&client);
    const int32_t right = client.right;
    return CRect(right - info.rect.left, info.rect.top, right - info.rect.right, info.rect.bottom);
}

bool CTopTabBar::IsHotAreaShown(HotArea area) const
{
    return kHotAreas[area].tab < 0 || kHotAreas[area].tab == m_nCurrentTab;
}

// kHotAreaCount means no area. Callers pass the last result plus one as first to go through
// overlapping areas, and each call looks at the current tab anew.
CTopTabBar::HotArea CTopTabBar::HotAreaFromPoint(CPoint point, int32_t first) const
{
    for (int32_t area = std::max(first, 0); area < kHotAreaCount; ++area) {
        const HotArea which = static_cast<HotArea>(area);
        if (IsHotAreaShown(which) && GetHotAreaRect(which).PtInRect(point))
            return which;
    }
    return kHotAreaCount;
}

void CTopTabBar::RunHotArea(HotArea area)
{
    // The callback gets the area's lower left corner in screen coordinates.
    const CRect rect = GetHotAreaRect(area);
    CPoint corner(rect.left, rect.bottom);
    ClientToScreen(&corner);
    if (m_onHotArea)
        m_onHotArea(area, corner);
}

void CTopTabBar::UpdateHotAreaTool(HotArea area)
{
    if (!m_hToolTip)
        return;
    // The messages below carry a pointer into this string, so it is held in a local until they
    // have been sent.
    const CString text = LangString(HotAreaTextKey(area));
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    tool.uId = HotAreaToolId(area);
    tool.rect = GetHotAreaRect(area);
    tool.lpszText = const_cast<char*>(static_cast<const char*>(text));
    // A tool added at every move would pile up: the area's one tool is
    // moved and re-labelled instead.
    TOOLINFOA existing = {};
    existing.cbSize = sizeof(existing);
    existing.hwnd = m_hWnd;
    existing.uId = tool.uId;
    // The query leaves lpszText null and only asks whether the tool exists.
    if (::SendMessageA(m_hToolTip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&existing))) {
        ::SendMessageA(m_hToolTip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageA(m_hToolTip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    } else {
        ::SendMessageA(m_hToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    ::SendMessageA(m_hToolTip, TTM_SETTIPBKCOLOR, kTipBackColour, 0);
    ::SendMessageA(m_hToolTip, TTM_ACTIVATE, TRUE, 0);
}

void CTopTabBar::OnMouseMove(UINT, CPoint point)
{
    Default();
    for (int32_t area = HotAreaFromPoint(point); area != kHotAreaCount; area = HotAreaFromPoint(point, area + 1)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        UpdateHotAreaTool(static_cast<HotArea>(area));
    }
}

void CTopTabBar::DeleteTool(UINT_PTR id)
{
    if (!m_hToolTip)
        return;
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    tool.uId = id;
    ::SendMessageA(m_hToolTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CTopTabBar::SetCurrentTab(int32_t index)
{
    // The areas bound to a tab share one tool id, so deleting kScreenSaver's tool removes
    // whichever of them was set; otherwise the old tab's tip would stay active. The index is
    // stored unchecked and nothing is repainted: OnLButtonDown invalidates the bar itself.
    if (index != m_nCurrentTab)
        DeleteTool(HotAreaToolId(kScreenSaver));
    m_nCurrentTab = index;
}

void CTopTabBar::OnSize(UINT, int, int)
{
    Default();
    // The right-hand piece stands at the right edge and the pictures are
    // clipped to the width: all of the strip is drawn anew.
    Invalidate(FALSE);
    // The right-hand areas moved with the edge: their tools come back at
    // the next mouse move, at the new place.
    for (int32_t area = kHomePage; area <= kSettings; ++area)
        DeleteTool(HotAreaToolId(static_cast<HotArea>(area)));
}
