// The tab strip of the main window's first row on real windows: the frame
// made by run-time class in a splitter row, the bar filling it with seven
// tabs laid out 85 pixels apart, their pictures and tooltips from the
// language texts, and tab switching by clicks.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/LangText.h"
#include "browser/TopFrame.h"
#include "framework/Afx.h"
#include "framework/SplitterWnd.h"
#include "ui/TopTabBar.h"

namespace {

// The English language file's names.
CString EnglishText(const char* key)
{
    // Keys are matched exactly. Several texts, among them both import ones, are longer than the 80
    // characters the tooltip control gives back, so the hot-area test compares only their first
    // 80.
    static const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"TAB1_PIC", "1eng.bmp"}, {"TAB2_PIC", "2eng.bmp"}, {"TAB3_PIC", "3eng.bmp"}, {"TAB4_PIC", "4eng.bmp"},
        {"TAB5_PIC", "5eng.bmp"}, {"TAB6_PIC", "6eng.bmp"}, {"TAB7_PIC", "7eng.bmp"}, {"TAB_RIGHT", "righteng.bmp"},
        {"TAB2_TOOLTIP", "Local album"},
        {"VISIT_VELLUMAR_SITE", "Visit www.vellumar.com"},
        {"BACK_VIEWS_TOOLTIP", "Please feedback us your suggestions and opinions to our website"},
        {"ONLINE_HELP", "On-line Help"},
        {"SOFTWARE_SETTING", "Soft setup"},
        {"SCREENSAVE_TOOLTIP", "Preview your screen savers"},
        {"IMPORT_PHOTO_TOOLTIP",
         "Load graphics in your PC or connected euqipment (such as camera) to Vellumar for management"},
        {"IMPORT_VIDEO_TOOLTIP", "Load video in your PC or connected euqipment (such as DV) to Vellumar for management"},
    };
    // A plain linear search is enough for so short a table. The first match wins, and the
    // comparison is case-sensitive.
    for (const auto& text : texts)
        if (std::strcmp(text.key, key) == 0)
            return text.text;
    // A key not in the table comes back as its own text, so an unlisted text shows up as a
    // readable key instead of as an empty string.
    return key;
}

// A language file whose pictures are not in the images folder.
CString MissingPictureText(const char* key)
{
    // Both conditions are needed to pick out the tab pictures alone: TAB2_TOOLTIP starts with TAB
    // but has no _PIC, so it is returned unchanged, as is TAB_RIGHT.
    return std::strncmp(key, "TAB", 3) == 0 && std::strstr(key, "_PIC") ? CString("missing.bmp") : CString(key);
}

// Each test starts with the English texts in place and no windows. It calls MakeStrip for the
// width it needs, drives the bar through Click and MoveOver, and reads the results from the bar
// itself or from the lists its two handlers fill.
class TopFrameTest : public ::testing::Test {
protected:
    // The source that was set before is kept so that TearDown can put it back. A test may set
    // another source afterwards without touching m_previous.
    void SetUp() override { m_previous = SetLangTextSource(&EnglishText); }
    void TearDown() override
    {
        // Destroying the owner's window also destroys the child windows inside it. It is guarded
        // because m_owner stays null until MakeStrip runs.
        if (m_owner)
            m_owner->DestroyWindow();
        // The fixture created the splitter object, so it is deleted here, but only after its
        // window went with the owner's.
        delete m_splitter;
        // The earlier source returns last, so the strip's windows never outlive the source they
        // were made with.
        SetLangTextSource(m_previous);
    }

    // The frame in the one row of a splitter, as the main window holds it.
    void MakeStrip(int width)
    {
        // The owner is made 40 wider than the strip to leave room for its own borders. This
        // function must return void because the ASSERT_ macros leave it with a plain return.
        m_owner = new CFrameWnd;
        ASSERT_TRUE(m_owner->Create(nullptr, "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, width + 40, 200)));
        m_splitter = new CSplitterWnd;
        ASSERT_TRUE(m_splitter->CreateStatic(m_owner, 1, 1));
        // The splitter makes the CTopFrame itself from the run-time class, so the test never
        // constructs one and has to fetch it from the pane below.
        ASSERT_TRUE(m_splitter->CreateView(0, 0, RUNTIME_CLASS(CTopFrame), CSize(width, 65), nullptr));
        m_splitter->MoveWindow(0, 0, width, 65);
        // The pane takes its final size only in this layout pass, after the splitter has been
        // moved. The resize test repeats the same pair of calls.
        m_splitter->RecalcLayout();
        // The downcast gives null if the pane holds another class, so the check has to come before
        // the frame is used.
        m_frame = DYNAMIC_DOWNCAST(CTopFrame, m_splitter->GetPane(0, 0));
        ASSERT_NE(m_frame, nullptr);
        m_bar = &m_frame->GetTabBar();
        // The numbers reported here count from 1, while GetCurrentTab counts from 0: a click on
        // tab 3 pushes 4.
        m_bar->SetTabSelectHandler([this](int32_t number) { m_selected.push_back(number); });
        // Both lists grow in the same call, so entry i of m_areas and entry i of m_areaPoints
        // describe the same click.
        m_bar->SetHotAreaHandler([this](CTopTabBar::HotArea area, CPoint at) {
            m_areas.push_back(area);
            m_areaPoints.push_back(at);
        });
        // The window has to be really visible, since some tests read pixels back from the screen.
        // UpdateWindow paints at once, as no message loop runs here.
        m_owner->ShowWindow(SW_SHOW);
        m_owner->UpdateWindow();
    }

    // The point is in the bar's client coordinates. SendMessage returns only after the bar has
    // handled the message, so its effects can be checked right after this call. The real mouse
    // pointer is not moved.
    void Click(CPoint point)
    {
        const LPARAM at = MAKELPARAM(point.x, point.y);
        m_bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        m_bar->SendMessage(WM_LBUTTONUP, 0, at);
    }

    LangTextSource m_previous = nullptr;
    CFrameWnd* m_owner = nullptr;
    // Created by MakeStrip and deleted in TearDown.
    CSplitterWnd* m_splitter = nullptr;
    // The frame and the bar are only borrowed here: both pointers are set by MakeStrip and must
    // not be used once the owner's window is destroyed.
    CTopFrame* m_frame = nullptr;
    CTopTabBar* m_bar = nullptr;
    std::vector<int32_t> m_selected;
    std::vector<CTopTabBar::HotArea> m_areas;
    std::vector<CPoint> m_areaPoints;

    // Copies the bar from the screen into a 24-bit bitmap file under the current directory.
    // Whatever covers the bar at that moment is in the picture too.
    void SaveBarShot(const char* name)
    {
        m_bar->RedrawWindow();
        CRect rect;
        m_bar->GetWindowRect(&rect);
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, rect.Width(), rect.Height());
        // The former bitmap is kept so it can be selected back before GetDIBits, which requires
        // that the bitmap it reads is not selected into a device context.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, rect.Width(), rect.Height(), screen, rect.left, rect.top, SRCCOPY);
        ::SelectObject(memory, old);
        // A positive height asks for the rows bottom-up, the usual order in a bitmap file.
        BITMAPINFOHEADER header = {sizeof(header), rect.Width(), rect.Height(), 1, 24, BI_RGB};
        // Rows in a bitmap are padded to a multiple of 4 bytes. A width of 998 needs 2994 bytes,
        // and (2994 + 3) / 4 * 4 gives 2996.
        const DWORD stride = ((static_cast<DWORD>(rect.Width()) * 3 + 3) / 4) * 4;
        std::vector<BYTE> pixels(stride * static_cast<DWORD>(rect.Height()));
        ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(rect.Height()), pixels.data(),
                    reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
        BITMAPFILEHEADER file = {0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof(header)};
        // The pixels start right after the two headers, so the file size is that offset plus the
        // pixel bytes, padding included.
        file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
        ::CreateDirectoryA("screenshots", nullptr);
        // The picture is only a by-product: if the file cannot be opened, nothing is written and
        // the test does not fail.
        if (FILE* out = std::fopen((std::string("screenshots\\") + name).c_str(), "wb")) {
            std::fwrite(&file, sizeof(file), 1, out);
            std::fwrite(&header, sizeof(header), 1, out);
            std::fwrite(pixels.data(), 1, pixels.size(), out);
            std::fclose(out);
        }
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
    }

    void MoveOver(CPoint point) { m_bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y)); }

    // The bar's tool of that id: its rectangle and text; false when the
    // bar has no such tool.
    bool ToolOf(UINT_PTR id, CRect* rect, std::string* text)
    {
        // A tooltip control knows a tool by window and id together, so both must be filled in. The
        // text pointer stays null in this first request, which fetches the rectangle; the text
        // follows in a second one.
        TOOLINFOA tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = m_bar->GetSafeHwnd();
        tool.uId = id;
        // On failure rect and text keep their old values, so callers may use them only after a
        // true result.
        if (!::SendMessageA(m_bar->GetToolTip(), TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)))
            return false;
        *rect = tool.rect;
        char buffer[1024] = {0};
        tool.lpszText = buffer;
        ::SendMessageA(m_bar->GetToolTip(), TTM_GETTEXTA, sizeof(buffer), reinterpret_cast<LPARAM>(&tool));
        *text = buffer;
        return true;
    }
};

TEST_F(TopFrameTest, BarFillsTheFrameWithSevenTabsEightyFivePixelsApart)
{
    MakeStrip(800);
    ASSERT_TRUE(::IsWindow(m_bar->GetSafeHwnd()));
    EXPECT_EQ(m_bar->GetDlgCtrlID(), 59648);
    EXPECT_EQ(m_bar->GetParent(), m_frame);
    CRect frameClient, barWindow;
    m_frame->GetClientRect(&frameClient);
    // The window rectangle comes in screen coordinates and must be converted to the frame's before
    // it can be compared with the client rectangle, which starts at 0,0.
    m_bar->GetWindowRect(&barWindow);
    m_frame->ScreenToClient(&barWindow);
    EXPECT_EQ(barWindow, frameClient);

    // Each tab is 83 wide with a gap of 2 before the next: tab 6 starts at 6 * 85 = 510 and ends
    // at 593.
    const CRect expected[] = {
        CRect(0, 0, 83, 32),     CRect(85, 0, 168, 32),  CRect(170, 0, 253, 32), CRect(255, 0, 338, 32),
        CRect(340, 0, 423, 32),  CRect(425, 0, 508, 32), CRect(510, 0, 593, 32),
    };
    ASSERT_EQ(m_bar->GetTabCount(), 7);
    for (int32_t index = 0; index < 7; ++index)
        EXPECT_EQ(m_bar->GetTabRect(index), expected[index]) << "tab " << index;
    EXPECT_EQ(m_bar->GetCurrentTab(), 0);
}

TEST_F(TopFrameTest, PicturesAndTooltipsComeFromTheLanguageTexts)
{
    MakeStrip(800);
    for (int32_t index = 0; index < 7; ++index)
        EXPECT_TRUE(m_bar->HasTabBitmap(index)) << "tab " << index;

    // The tooltip is a pop-up; Windows gives it the bar's top-level window
    // as owner, the only tooltip that window owns here.
    struct Search {
        // The callback below cannot capture variables, as it is passed as a plain function
        // pointer, so the owner and the result travel through this struct.
        HWND owner;
        HWND tip;
    } search = {::GetAncestor(m_bar->GetSafeHwnd(), GA_ROOT), nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            Search* found = reinterpret_cast<Search*>(param);
            char name[64] = {0};
            ::GetClassNameA(window, name, sizeof(name));
            if (::GetWindow(window, GW_OWNER) == found->owner && std::strcmp(name, TOOLTIPS_CLASSA) == 0)
                found->tip = window;
            // Returning FALSE ends the enumeration as soon as the tooltip is found.
            return found->tip == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    HWND tip = search.tip;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 7);
    // The second tab's tool covers its rectangle and carries its text.
    TTHITTESTINFOA hit = {};
    hit.hwnd = m_bar->GetSafeHwnd();
    // The centre of the second tab: 85 + 41 = 126 across, half of 32 down.
    hit.pt = CPoint(126, 16);
    hit.ti.cbSize = sizeof(hit.ti);
    char text[80] = {0};
    hit.ti.lpszText = text;
    ASSERT_TRUE(::SendMessageA(tip, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(CRect(hit.ti.rect), CRect(85, 0, 168, 32));
    EXPECT_STREQ(text, "Local album");
}

TEST_F(TopFrameTest, MissingPictureFilesLeaveTheTabsWithoutPicturesOnly)
{
    // Must come before MakeStrip, so that the bar is created with these names.
    SetLangTextSource(&MissingPictureText);
    MakeStrip(800);
    ASSERT_EQ(m_bar->GetTabCount(), 7);
    for (int32_t index = 0; index < 7; ++index) {
        EXPECT_FALSE(m_bar->HasTabBitmap(index)) << "tab " << index;
        // The layout does not depend on the pictures: the rectangles are the same as with them,
        // 170 to 253 for tab 2.
        EXPECT_EQ(m_bar->GetTabRect(index), CRect(85 * index, 0, 85 * index + 83, 32));
    }
    Click(CPoint(85 * 3 + 41, 16));
    EXPECT_EQ(m_bar->GetCurrentTab(), 3);
}

TEST_F(TopFrameTest, AClickAtATabsCentreSelectsItAndReportsItsNumber)
{
    MakeStrip(800);
    // Tab 0 is current at the start, so the order begins elsewhere, and no tab follows itself:
    // each click is then a real change and yields exactly one report.
    const int32_t order[] = {3, 6, 1, 0, 5, 2, 4};
    std::vector<int32_t> expected;
    for (int32_t index : order) {
        Click(CPoint(85 * index + 41, 16));
        EXPECT_EQ(m_bar->GetCurrentTab(), index);
        expected.push_back(index + 1);
    }
    EXPECT_EQ(m_selected, expected);
}

TEST_F(TopFrameTest, ClicksOnTheCurrentTabOrBesideTheTabsChangeNothing)
{
    MakeStrip(800);
    // In turn: the current tab itself, the gap between tabs 0 and 1 (83 to 84), the row just below
    // tab 1, whose bottom edge 32 is excluded, the area beneath tab 0, and a point right of the
    // last tab, which ends at 593.
    const CPoint misses[] = {CPoint(41, 16), CPoint(84, 16), CPoint(126, 32), CPoint(40, 45), CPoint(700, 10)};
    for (const CPoint& point : misses) {
        Click(point);
        EXPECT_EQ(m_bar->GetCurrentTab(), 0) << point.x << "," << point.y;
    }
    EXPECT_TRUE(m_selected.empty());
}

TEST_F(TopFrameTest, TheStripShowsTheCurrentTabsPicture)
{
    MakeStrip(800);
    Click(CPoint(85 * 4 + 41, 16));
    // Forces any pending repaint now, so the pixels read below show the state after the click.
    m_bar->UpdateWindow();
    // The raised tab is drawn light, the others in the tabs' blue; probed
    // near a tab's corner, clear of its caption.
    HDC dc = ::GetDC(m_bar->GetSafeHwnd());
    // Four pixels in from the left edge of tab 4 and four above its bottom edge: x is 344, y is
    // 28.
    const COLORREF raised = ::GetPixel(dc, 85 * 4 + 4, 28);
    const COLORREF plain = ::GetPixel(dc, 85 * 1 + 4, 28);
    ::ReleaseDC(m_bar->GetSafeHwnd(), dc);
    EXPECT_EQ(raised, RGB(0xF7, 0xFB, 0xFF));
    EXPECT_EQ(plain, RGB(0x4A, 0x7A, 0xB5));
}

TEST_F(TopFrameTest, EachHotAreaShowsItsTooltipAndAClickRunsItsCommand)
{
    MakeStrip(1000);
    CRect client;
    m_bar->GetClientRect(&client);
    // Taken from the real client area and not from the 1000 asked for, since the splitter decides
    // how much of its width the pane gets.
    const int32_t r = client.right;
    // The first four areas are measured from the right edge and move with it. The last three have
    // fixed places, each beneath the tab it is tried on: photo import spans 88 to 166 under tab 1,
    // which spans 85 to 168.
    struct Case {
        CTopTabBar::HotArea area;
        int32_t tab;  // the tab current for it
        CRect rect;
        const char* text;
    } cases[] = {
        {CTopTabBar::kHomePage, 3, CRect(r - 57, 4, r - 4, 32), "Visit www.vellumar.com"},
        {CTopTabBar::kFeedback, 5, CRect(r - 83, 41, r - 4, 56),
         "Please feedback us your suggestions and opinions to our website"},
        {CTopTabBar::kHelp, 0, CRect(r - 191, 7, r - 111, 25), "On-line Help"},
        {CTopTabBar::kSettings, 2, CRect(r - 274, 7, r - 196, 25), "Soft setup"},
        {CTopTabBar::kScreenSaver, 0, CRect(2, 38, 82, 56), "Preview your screen savers"},
        {CTopTabBar::kPhotoImport, 1, CRect(88, 38, 166, 56),
         "Load graphics in your PC or connected euqipment (such as camera) to Vellumar for management"},
        {CTopTabBar::kVideoImport, 6, CRect(513, 38, 592, 58),
         "Load video in your PC or connected euqipment (such as DV) to Vellumar for management"},
    };
    // Counted before any mouse move. The loop makes 7 * 20 = 140 moves, so adding a tool on each
    // one would far exceed the limit checked at the end.
    const int toolsBefore = static_cast<int>(::SendMessageA(m_bar->GetToolTip(), TTM_GETTOOLCOUNT, 0, 0));
    for (const Case& c : cases) {
        if (c.tab != m_bar->GetCurrentTab())
            Click(CPoint(85 * c.tab + 41, 16));
        ASSERT_EQ(m_bar->GetCurrentTab(), c.tab);
        EXPECT_EQ(m_bar->GetHotAreaRect(c.area), c.rect) << c.text;
        // Many moves over it: one tool, at the area, with its text.
        for (int i = 0; i < 20; ++i)
            MoveOver(CPoint(c.rect.left + 1 + i % 3, c.rect.top + 1));
        CRect toolRect;
        std::string toolText;
        ASSERT_TRUE(ToolOf(CTopTabBar::HotAreaToolId(c.area), &toolRect, &toolText)) << c.text;
        EXPECT_EQ(toolRect, c.rect);
        // The control gives back at most 80 characters of a tool's text.
        EXPECT_EQ(toolText, std::string(c.text).substr(0, 80));
        // A click at its centre runs its command, with the corner where a
        // menu of it opens.
        m_areas.clear();
        // Emptied for each case so that index 0 below is this case's click.
        m_areaPoints.clear();
        Click(c.rect.CenterPoint());
        // Has to stop the test when nothing was reported, because the next lines read element 0.
        ASSERT_EQ(m_areas.size(), 1u) << c.text;
        EXPECT_EQ(m_areas[0], c.area);
        // The handler gets screen coordinates, so the area's lower left corner is converted from
        // the bar's client coordinates before comparing.
        CPoint corner(c.rect.left, c.rect.bottom);
        m_bar->ClientToScreen(&corner);
        EXPECT_EQ(m_areaPoints[0], corner);
    }
    // Four fixed tools and the one that moves from tab to tab.
    EXPECT_LE(::SendMessageA(m_bar->GetToolTip(), TTM_GETTOOLCOUNT, 0, 0), toolsBefore + 5);
    SaveBarShot("banner_hot_areas.bmp");
}

TEST_F(TopFrameTest, ATabsOwnHotAreaWorksOnlyOnItsTab)
{
    MakeStrip(1000);
    for (int32_t tab = 0; tab < 7; ++tab) {
        if (tab != m_bar->GetCurrentTab())
            Click(CPoint(85 * tab + 41, 16));
        m_areas.clear();
        // This point lies inside the screen-saver area, 2 to 82 across and 38 to 56 down, and is
        // clicked unchanged on every tab.
        Click(CPoint(40, 45));
        if (tab == 0) {
            ASSERT_EQ(m_areas.size(), 1u);
            EXPECT_EQ(m_areas[0], CTopTabBar::kScreenSaver);
        } else {
            EXPECT_TRUE(m_areas.empty()) << "tab " << tab;
        }
        // The screen-saver tooltip does not stay on the other tabs.
        MoveOver(CPoint(40, 45));
        CRect rect;
        std::string text;
        // One check covers both outcomes: the tool must be there with this text on tab 0, and on
        // the other tabs it must be missing or carry another text. The text is looked at only when
        // ToolOf succeeded.
        EXPECT_EQ(ToolOf(CTopTabBar::HotAreaToolId(CTopTabBar::kScreenSaver), &rect, &text) && text ==
                      "Preview your screen savers", tab == 0) << "tab " << tab;
    }
}

TEST_F(TopFrameTest, AfterWideningTheFeedbackTooltipStandsAtTheNewPlace)
{
    MakeStrip(800);
    CRect client;
    m_bar->GetClientRect(&client);
    const int32_t before = client.right;
    // 40 left of the right edge falls inside the feedback area, which runs from 83 to 4 left of
    // it.
    MoveOver(CPoint(before - 40, 48));
    CRect rect;
    std::string text;
    ASSERT_TRUE(ToolOf(CTopTabBar::HotAreaToolId(CTopTabBar::kFeedback), &rect, &text));
    EXPECT_EQ(rect, CRect(before - 83, 41, before - 4, 56));
    // The owner keeps its size; a child window may be larger than its parent, and its client
    // rectangle still reports the full new width.
    m_splitter->MoveWindow(0, 0, 1100, 65);
    m_splitter->RecalcLayout();
    m_bar->GetClientRect(&client);
    const int32_t after = client.right;
    // The splitter grows by 300. At least 250 of it must reach the bar, which puts the new area's
    // left edge at before + 167 or further, well clear of the old point at before - 40.
    ASSERT_GE(after, before + 250);
    // Gone with the resize, back at the next move over the new place only.
    EXPECT_FALSE(ToolOf(CTopTabBar::HotAreaToolId(CTopTabBar::kFeedback), &rect, &text));
    // The old place is tried first: a move there must not bring the tooltip back, which shows that
    // the bar uses the new rectangle.
    MoveOver(CPoint(before - 40, 48));
    EXPECT_FALSE(ToolOf(CTopTabBar::HotAreaToolId(CTopTabBar::kFeedback), &rect, &text));
    MoveOver(CPoint(after - 40, 48));
    ASSERT_TRUE(ToolOf(CTopTabBar::HotAreaToolId(CTopTabBar::kFeedback), &rect, &text));
    EXPECT_EQ(rect, CRect(after - 83, 41, after - 4, 56));
}

}  // namespace
