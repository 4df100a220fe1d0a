// The tab strip of the main window's first row on real windows: the frame
// made by run-time class in a splitter row, the bar filling it with seven
// tabs laid out 85 pixels apart, their pictures and tooltips from the
// language texts, and tab switching by clicks.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <vector>

#include "app/base/LangText.h"
#include "browser/TopFrame.h"
#include "framework/Afx.h"
#include "framework/SplitterWnd.h"
#include "ui/TopTabBar.h"

namespace {

// The English language file's names.
CString EnglishText(const char* key)
{
    static const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"TAB1_PIC", "1eng.bmp"}, {"TAB2_PIC", "2eng.bmp"}, {"TAB3_PIC", "3eng.bmp"}, {"TAB4_PIC", "4eng.bmp"},
        {"TAB5_PIC", "5eng.bmp"}, {"TAB6_PIC", "6eng.bmp"}, {"TAB7_PIC", "7eng.bmp"}, {"TAB_RIGHT", "righteng.bmp"},
        {"TAB2_TOOLTIP", "Local album"},
    };
    for (const auto& text : texts)
        if (std::strcmp(text.key, key) == 0)
            return text.text;
    return key;
}

// A language file whose pictures are not in the images folder.
CString MissingPictureText(const char* key)
{
    return std::strncmp(key, "TAB", 3) == 0 && std::strstr(key, "_PIC") ? CString("missing.bmp") : CString(key);
}

class TopFrameTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = SetLangTextSource(&EnglishText); }
    void TearDown() override
    {
        if (m_owner)
            m_owner->DestroyWindow();
        delete m_splitter;
        SetLangTextSource(m_previous);
    }

    // The frame in the one row of a splitter, as the main window holds it.
    void MakeStrip(int width)
    {
        m_owner = new CFrameWnd;
        ASSERT_TRUE(m_owner->Create(nullptr, "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, width + 40, 200)));
        m_splitter = new CSplitterWnd;
        ASSERT_TRUE(m_splitter->CreateStatic(m_owner, 1, 1));
        ASSERT_TRUE(m_splitter->CreateView(0, 0, RUNTIME_CLASS(CTopFrame), CSize(width, 65), nullptr));
        m_splitter->MoveWindow(0, 0, width, 65);
        m_splitter->RecalcLayout();
        m_frame = DYNAMIC_DOWNCAST(CTopFrame, m_splitter->GetPane(0, 0));
        ASSERT_NE(m_frame, nullptr);
        m_bar = &m_frame->GetTabBar();
        m_bar->SetTabSelectHandler([this](int32_t number) { m_selected.push_back(number); });
        m_owner->ShowWindow(SW_SHOW);
        m_owner->UpdateWindow();
    }

    void Click(CPoint point)
    {
        const LPARAM at = MAKELPARAM(point.x, point.y);
        m_bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        m_bar->SendMessage(WM_LBUTTONUP, 0, at);
    }

    LangTextSource m_previous = nullptr;
    CFrameWnd* m_owner = nullptr;
    CSplitterWnd* m_splitter = nullptr;
    CTopFrame* m_frame = nullptr;
    CTopTabBar* m_bar = nullptr;
    std::vector<int32_t> m_selected;
};

TEST_F(TopFrameTest, BarFillsTheFrameWithSevenTabsEightyFivePixelsApart)
{
    MakeStrip(800);
    ASSERT_TRUE(::IsWindow(m_bar->GetSafeHwnd()));
    EXPECT_EQ(m_bar->GetDlgCtrlID(), 59648);
    EXPECT_EQ(m_bar->GetParent(), m_frame);
    CRect frameClient, barWindow;
    m_frame->GetClientRect(&frameClient);
    m_bar->GetWindowRect(&barWindow);
    m_frame->ScreenToClient(&barWindow);
    EXPECT_EQ(barWindow, frameClient);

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
            return found->tip == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    HWND tip = search.tip;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 7);
    // The second tab's tool covers its rectangle and carries its text.
    TTHITTESTINFOA hit = {};
    hit.hwnd = m_bar->GetSafeHwnd();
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
    SetLangTextSource(&MissingPictureText);
    MakeStrip(800);
    ASSERT_EQ(m_bar->GetTabCount(), 7);
    for (int32_t index = 0; index < 7; ++index) {
        EXPECT_FALSE(m_bar->HasTabBitmap(index)) << "tab " << index;
        EXPECT_EQ(m_bar->GetTabRect(index), CRect(85 * index, 0, 85 * index + 83, 32));
    }
    Click(CPoint(85 * 3 + 41, 16));
    EXPECT_EQ(m_bar->GetCurrentTab(), 3);
}

TEST_F(TopFrameTest, AClickAtATabsCentreSelectsItAndReportsItsNumber)
{
    MakeStrip(800);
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
    m_bar->UpdateWindow();
    // The raised tab is drawn light, the others in the tabs' blue; probed
    // near a tab's corner, clear of its caption.
    HDC dc = ::GetDC(m_bar->GetSafeHwnd());
    const COLORREF raised = ::GetPixel(dc, 85 * 4 + 4, 28);
    const COLORREF plain = ::GetPixel(dc, 85 * 1 + 4, 28);
    ::ReleaseDC(m_bar->GetSafeHwnd(), dc);
    EXPECT_EQ(raised, RGB(0xF7, 0xFB, 0xFF));
    EXPECT_EQ(plain, RGB(0x4A, 0x7A, 0xB5));
}

}  // namespace
