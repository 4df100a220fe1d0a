// The toolkit's controls on real windows: the image button driven by real
// mouse input, its one tooltip, its colour slots and picture files; the
// label's dropped files and repaint; the picture box's layout; a title cut
// without splitting a double-byte character. Screenshots go to
// "screenshots" beside the test program.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/PixImage.h"
#include "tests/support/TestApp.h"
#include "tests/support/TestWindows.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"
#include "ui/PictureBox.h"
#include "ui/TabbedPaneBar.h"

namespace {

constexpr UINT kButtonId = 3001;
constexpr UINT kLabelId = 3002;
constexpr UINT kBoxId = 3003;

// A top-level window that hosts the controls and records the clicks its
// children report.
class CHostWnd : public CWnd {
public:
    std::vector<UINT> clicks;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED)
            clicks.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                                    "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 420, 300, nullptr, nullptr));
        m_host.SetForegroundWindow();
        m_host.UpdateWindow();
    }
    void TearDown() override { m_host.DestroyWindow(); }

    // A plain system control on the host, as a dialog template makes it.
    HWND MakeControl(const char* windowClass, const char* text, DWORD style, const CRect& rect, UINT id)
    {
        return ::CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                 rect.Width(), rect.Height(), m_host.GetSafeHwnd(),
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }

    CHostWnd m_host;
};

TEST_F(ControlsTest, ImageButtonHoversPressesAndClicksUnderRealMouseInput)
{
    CImageButton button;
    ASSERT_TRUE(button.SubclassWindow(MakeControl("BUTTON", "Toggle", BS_PUSHBUTTON, CRect(20, 20, 160, 60), kButtonId)));
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    button.SetCheckBox(TRUE);
    button.SetColor(CImageButton::BTNST_COLOR_BK_IN, RGB(200, 230, 255));
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == m_host.GetSafeHwnd(); }));

    CRect place;
    button.GetWindowRect(&place);
    // Onto the button: hover, tracked until the mouse leaves.
    MoveMouseTo(place.CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return button.IsHovered(); })) << "no hover";
    SaveWindowShot(m_host.GetSafeHwnd(), "image_button_hover.bmp");
    MoveMouseTo(CPoint(place.right + 80, place.bottom + 80));
    EXPECT_TRUE(PumpUntil([&] { return !button.IsHovered(); })) << "hover kept after leaving";

    // Press and release on it: pushed while held, then one click that the
    // check box takes and the parent hears.
    MoveMouseTo(place.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return button.IsHovered(); }));
    MouseButton(true);
    EXPECT_TRUE(PumpUntil([&] { return (button.GetState() & BST_PUSHED) != 0; })) << "not pushed; capture "
    ;
    MouseButton(false);
    EXPECT_TRUE(PumpUntil([&] { return m_host.clicks.size() == 1; }));
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(button.GetState() & BST_PUSHED, 0u);

    // Disabled: no hover, and the focus leaves it.
    button.SetFocus();
    button.EnableWindow(FALSE);
    EXPECT_FALSE(button.IsHovered());
    EXPECT_NE(::GetFocus(), button.GetSafeHwnd());
    MoveMouseTo(CPoint(place.right + 80, place.bottom + 80));
    PumpPending();
}

// A disabled picture button still shows its picture's shapes, faded to
// greys, and its transparent part; an embossed monochrome image turned a
// picture on a coloured face into one grey block.
TEST_F(ControlsTest, DisabledImageButtonShowsItsPictureFaded)
{
    // 24 x 24: a magenta (transparent) rim, a light face, a dark square.
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 24, 24);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const struct {
        RECT rect;
        COLORREF colour;
    } parts[] = {{{0, 0, 24, 24}, RGB(255, 0, 255)}, {{4, 4, 20, 20}, RGB(0xDF, 0xE8, 0xF4)},
                 {{8, 8, 16, 16}, RGB(0x1F, 0x3F, 0x6B)}};
    for (const auto& part : parts) {
        HBRUSH brush = ::CreateSolidBrush(part.colour);
        ::FillRect(dc, &part.rect, brush);
        ::DeleteObject(brush);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);

    CImageButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 60, 60), &m_host, kButtonId));
    ASSERT_EQ(button.SetBitmaps(bitmap, RGB(255, 0, 255)), CImageButton::BTNST_OK);
    button.SetDrawBorder(FALSE);
    button.EnableWindow(FALSE);
    button.RedrawWindow();
    PumpPending();
    SaveWindowShot(m_host.GetSafeHwnd(), "image_button_disabled.bmp");

    // The picture is centred: its corner at (8, 8) of the 40 x 40 button.
    const COLORREF rim = PixelOf(button.GetSafeHwnd(), CPoint(9, 9));
    const COLORREF face = PixelOf(button.GetSafeHwnd(), CPoint(14, 14));
    const COLORREF square = PixelOf(button.GetSafeHwnd(), CPoint(20, 20));
    EXPECT_NE(rim, RGB(255, 0, 255)) << "the transparent colour shows";
    EXPECT_NE(face, square) << "the picture is one block";
    for (COLORREF c : {face, square}) {
        EXPECT_EQ(GetRValue(c), GetGValue(c)) << std::hex << c;
        EXPECT_EQ(GetGValue(c), GetBValue(c)) << std::hex << c;
    }
    EXPECT_GT(GetRValue(face), GetRValue(square)) << "the dark square is darker than the light face";
}

TEST_F(ControlsTest, ImageButtonKeepsOneTooltipToolWhateverTheUpdates)
{
    CImageButton button;
    ASSERT_TRUE(button.Create("Tip", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 120, 50), &m_host, kButtonId));
    for (int i = 0; i < 50; ++i) {
        const std::string text = "Status " + std::to_string(i);
        button.SetTooltipText(text.c_str());
    }
    ASSERT_NE(button.GetToolTip(), nullptr);
    EXPECT_EQ(button.GetToolTip()->GetToolCount(), 1);
    EXPECT_STREQ(button.GetToolTip()->GetText(&button, 1), "Status 49");
}

TEST(ImageButton, ColourSlotsTakeOnlyValidIndexesAndOffsets)
{
    CImageButton button;
    EXPECT_EQ(button.SetColor(6, RGB(1, 2, 3), FALSE), CImageButton::BTNST_INVALIDINDEX);
    EXPECT_EQ(button.SetColor(-1, RGB(1, 2, 3), FALSE), CImageButton::BTNST_INVALIDINDEX);
    struct Case {
        COLORREF start;
        short offset;
        int result;
        COLORREF after;
    } cases[] = {
        {0xF0F0F0, 30, CImageButton::BTNST_OK, 0xFFFFFF},  // each part clamped at 255
        {0xE7E7E7, 30, CImageButton::BTNST_OK, 0xFFFFFF},
        {RGB(10, 100, 250), -20, CImageButton::BTNST_OK, RGB(0, 80, 230)},
        {RGB(10, 100, 250), 255, CImageButton::BTNST_OK, RGB(255, 255, 255)},
        {RGB(10, 100, 250), -255, CImageButton::BTNST_OK, RGB(0, 0, 0)},
        {RGB(10, 100, 250), 300, CImageButton::BTNST_BADPARAM, RGB(10, 100, 250)},
        {RGB(10, 100, 250), -256, CImageButton::BTNST_BADPARAM, RGB(10, 100, 250)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(button.SetColor(2, c.start, FALSE), CImageButton::BTNST_OK);
        EXPECT_EQ(button.OffsetColor(2, c.offset, FALSE), c.result) << c.offset;
        COLORREF now = 0;
        button.GetColor(2, &now);
        EXPECT_EQ(now, c.after) << std::hex << c.start << " " << std::dec << c.offset;
    }
    EXPECT_EQ(button.OffsetColor(6, 10, FALSE), CImageButton::BTNST_INVALIDINDEX);
}

TEST(ImageButton, PictureFilesComeFromTheProgramsImagesFolderNotTheCurrentFolder)
{
    const std::string programImages = ProgramFolder() + "images\\";
    ::CreateDirectoryA(programImages.c_str(), nullptr);
    ASSERT_TRUE(WriteBitmapFile(programImages + "button_probe.bmp", 24, 16, RGB(255, 0, 255)));

    // A folder of its own as the current folder, with a picture that only
    // it has.
    char temp[MAX_PATH] = {0};
    ::GetTempPathA(sizeof(temp), temp);
    const std::string elsewhere = std::string(temp) + "vl_button_cwd\\";
    ::CreateDirectoryA(elsewhere.c_str(), nullptr);
    ::CreateDirectoryA((elsewhere + "images").c_str(), nullptr);
    ASSERT_TRUE(WriteBitmapFile(elsewhere + "images\\cwd_only.bmp", 8, 8, RGB(0, 0, 0)));
    ASSERT_TRUE(WriteBitmapFile(elsewhere + "cwd_only.bmp", 8, 8, RGB(0, 0, 0)));
    char previous[MAX_PATH] = {0};
    ::GetCurrentDirectoryA(sizeof(previous), previous);
    ASSERT_TRUE(::SetCurrentDirectoryA(elsewhere.c_str()));

    CImageButton button;
    EXPECT_EQ(::lstrcmpiA(CImageButton::ImageFilePath("button_probe.bmp"), (programImages + "button_probe.bmp").c_str()), 0)
        << static_cast<const char*>(CImageButton::ImageFilePath("button_probe.bmp"));
    EXPECT_EQ(button.SetBitmaps("button_probe.bmp", RGB(255, 0, 255)), CImageButton::BTNST_OK);
    EXPECT_EQ(button.SetBitmaps("cwd_only.bmp", RGB(255, 0, 255)), CImageButton::BTNST_INVALIDRESOURCE);
    // An unreadable bitmap handle is refused.
    EXPECT_EQ(button.SetBitmaps(reinterpret_cast<HBITMAP>(static_cast<ULONG_PTR>(0x1234)), 0),
              CImageButton::BTNST_INVALIDRESOURCE);

    ::SetCurrentDirectoryA(previous);
}

TEST_F(ControlsTest, LabelTakesOnlyOneDroppedBitmapFileAndComparesTheExtensionWithItsDot)
{
    struct Case {
        const char* name;
        bool bitmap;
    } names[] = {
        {"c:\\pics\\photo.bmp", true}, {"c:\\pics\\PHOTO.BMP", true}, {"photo.Bmp", true},
        {"c:\\pics\\photo.jpg", false}, {"c:\\pics\\photobmp", false}, {"c:\\pics\\bmp", false},
        {"c:\\pics.bmp\\photo", false}, {"", false},
    };
    for (const Case& c : names)
        EXPECT_EQ(CLabelCtrl::IsBitmapFileName(c.name), c.bitmap) << c.name;

    CLabelCtrl label;
    ASSERT_TRUE(label.SubclassWindow(MakeControl("STATIC", "Status", 0, CRect(10, 10, 300, 40), kLabelId)));
    label.DragAcceptFiles(TRUE);

    char temp[MAX_PATH] = {0};
    ::GetTempPathA(sizeof(temp), temp);
    const std::string bmp = std::string(temp) + "vl_label_drop.bmp";
    const std::string jpg = std::string(temp) + "vl_label_drop.jpg";
    ASSERT_TRUE(WriteBitmapFile(bmp, 20, 10, RGB(0, 128, 0)));
    ASSERT_TRUE(WriteBitmapFile(jpg, 20, 10, RGB(0, 128, 0)));  // a bitmap under another name

    label.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({bmp, bmp})));
    EXPECT_FALSE(label.HasPicture()) << "two files";
    label.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({jpg})));
    EXPECT_FALSE(label.HasPicture()) << "a .jpg";
    label.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({bmp})));
    EXPECT_TRUE(label.HasPicture());
}

TEST_F(ControlsTest, TransparentLabelLeavesNoTraceOfItsOldText)
{
    CLabelCtrl gradient;
    ASSERT_TRUE(gradient.SubclassWindow(MakeControl("STATIC", "", 0, CRect(10, 10, 390, 60), kLabelId)));
    gradient.SetBkColor(RGB(20, 60, 160), RGB(230, 240, 255), 1);
    gradient.SetText("Gradient label");
    EXPECT_TRUE(gradient.CanDrawGradient());

    CLabelCtrl label;
    ASSERT_TRUE(label.SubclassWindow(MakeControl("STATIC", "", 0, CRect(10, 80, 390, 120), kLabelId + 1)));
    label.SetTransparent(TRUE);
    label.SetTextFont("Tahoma", -24, FW_BOLD);
    label.SetTextColor(RGB(0, 0, 0));
    label.SetText("WWWWWWWWWWWWWWWWWWWWWW");
    PumpPending();
    // Where the long text stood, the parent's background shows again once
    // a short text replaces it.
    const CRect probe(200, 0, 370, 40);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    ASSERT_GT(CountPixelsOtherThan(label.GetSafeHwnd(), probe, window), 50) << "no text drawn at the probe";
    label.SetText("W");
    PumpPending();
    EXPECT_EQ(CountPixelsOtherThan(label.GetSafeHwnd(), probe, window), 0);
    EXPECT_STREQ(label.GetText(), "W");
    SaveWindowShot(m_host.GetSafeHwnd(), "label_ctrl.bmp");
}

// A label set to the text it shows does not paint again; a new text does.
TEST_F(ControlsTest, LabelSetToItsOwnTextDoesNotRepaint)
{
    struct CountingLabel : CLabelCtrl {
        int paints = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_PAINT)
                ++paints;
            return CLabelCtrl::WindowProc(message, wParam, lParam);
        }
    };
    for (BOOL transparent : {FALSE, TRUE}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        CountingLabel label;
        ASSERT_TRUE(label.SubclassWindow(MakeControl("STATIC", "", 0, CRect(10, 10, 300, 40), kLabelId)));
        label.SetTransparent(transparent);
        label.SetText("Uploading photo(1/2): 100%");
        PumpPending();
        EXPECT_GT(label.paints, 0);
        label.paints = 0;
        label.SetText("Uploading photo(1/2): 100%");
        PumpPending();
        EXPECT_EQ(label.paints, 0);
        label.SetText("Uploading photo(2/2): 100%");
        PumpPending();
        EXPECT_GT(label.paints, 0);
        EXPECT_STREQ(label.GetText(), "Uploading photo(2/2): 100%");
        label.DestroyWindow();
    }
}

TEST(PictureBox, FitsThePictureWithoutEnlargingIt)
{
    struct Case {
        int32_t imageW, imageH, boxW, boxH, fitW, fitH;
    } cases[] = {
        {200, 100, 200, 100, 200, 100},  // exactly the box
        {50, 40, 400, 300, 50, 40},      // small: never enlarged
        {800, 400, 400, 300, 400, 200},  // wide: the width rules
        {300, 900, 400, 300, 100, 300},  // tall: the height rules
        {0, 10, 400, 300, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPictureBox::FitSize(c.imageW, c.imageH, c.boxW, c.boxH), CSize(c.fitW, c.fitH))
            << c.imageW << "x" << c.imageH << " in " << c.boxW << "x" << c.boxH;
}

TEST_F(ControlsTest, PictureBoxCentresItsPictureAndTellsTheParentAfterPainting)
{
    CPictureBox box;
    ASSERT_TRUE(box.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_host, kBoxId));
    box.m_crBackground = RGB(0, 0, 0);
    struct Case {
        uint32_t w, h;
        CRect drawn;
    } cases[] = {
        {300, 200, CRect(0, 0, 300, 200)},  // 1:1 at (0, 0)
        {100, 50, CRect(100, 75, 200, 125)},  // small: centred, not enlarged
        {600, 200, CRect(0, 50, 300, 150)},
    };
    for (const Case& c : cases) {
        auto* image = new CPixImage;
        ASSERT_NE(image->Create(c.w, c.h, 24), nullptr);
        box.SetImage(image);
        box.Invalidate();
        box.UpdateWindow();
        EXPECT_EQ(box.GetDrawRect(), c.drawn) << c.w << "x" << c.h;
    }
    // The parent hears of each paint once asked to.
    struct CCountingHost : CWnd {
        int painted = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == CPictureBox::PaintedMessage())
                ++painted;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } counter;
    ASSERT_TRUE(counter.SubclassWindow(m_host.Detach()));
    box.m_bNotify = 1;
    box.Invalidate();
    box.UpdateWindow();
    EXPECT_EQ(counter.painted, 1);
    box.Clear();
    EXPECT_EQ(box.GetImage(), nullptr);
    ASSERT_TRUE(m_host.SubclassWindow(counter.UnsubclassWindow()));
}

// A box without a picture never erases its background, so its paint must
// cover every pixel: else it shows what the screen held before (a black
// square on a fresh display).
TEST_F(ControlsTest, EmptyPictureBoxPaintsItsBackgroundColour)
{
    CPictureBox box;
    ASSERT_TRUE(box.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 170, 130), &m_host, kBoxId));
    const COLORREF face = RGB(0xE7, 0xE7, 0xE7);
    box.m_crBackground = face;
    const CRect client(0, 0, 160, 120);
    // What was there before: a dark square, as an unpainted screen shows.
    auto darken = [&] {
        HDC dc = ::GetDC(box.GetSafeHwnd());
        HBRUSH dark = ::CreateSolidBrush(RGB(0, 0, 0));
        ::FillRect(dc, &client, dark);
        ::DeleteObject(dark);
        ::ReleaseDC(box.GetSafeHwnd(), dc);
    };
    darken();
    box.Invalidate();
    box.UpdateWindow();
    EXPECT_EQ(CountPixelsOtherThan(box.GetSafeHwnd(), client, face), 0) << "never given a picture";

    // Emptied after showing a picture: the picture goes with the paint.
    auto* image = new CPixImage;
    ASSERT_NE(image->Create(40, 30, 24), nullptr);
    box.SetImage(image);
    box.Invalidate();
    box.UpdateWindow();
    EXPECT_GT(CountPixelsOtherThan(box.GetSafeHwnd(), client, face), 0);
    box.Clear();
    darken();
    box.Invalidate();
    box.UpdateWindow();
    EXPECT_EQ(CountPixelsOtherThan(box.GetSafeHwnd(), client, face), 0) << "cleared";
    box.DestroyWindow();
}

TEST(TabbedPaneBar, TitlesAreCutByWholeCharactersOfTheCodePage)
{
    HDC screen = ::GetDC(nullptr);
    // "照片编辑器页面" in code page 936: seven double-byte characters.
    const char* chinese = "\xD5\xD5\xC6\xAC\xB1\xE0\xBC\xAD\xC6\xF7\xD2\xB3\xC3\xE6";
    for (int32_t width : {1, 20, 40, 60}) {
        const CString fitted = CTabbedPaneBar::FitText(screen, chinese, width, 936);
        ASSERT_TRUE(fitted.GetLength() >= 3 && fitted.Right(3) == "...") << width;
        // What is left of the text is whole characters: an even count of
        // bytes, each pair a lead and a trail byte.
        const int kept = fitted.GetLength() - 3;
        EXPECT_EQ(kept % 2, 0) << "a character split at width " << width;
        EXPECT_EQ(std::strncmp(fitted, chinese, static_cast<size_t>(kept)), 0);
    }
    // A text that fits stays whole.
    EXPECT_STREQ(CTabbedPaneBar::FitText(screen, "Edit", 500, 936), "Edit");
    ::ReleaseDC(nullptr, screen);
}

}  // namespace
