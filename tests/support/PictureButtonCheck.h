// What a picture button must show a person: its picture, and a tooltip
// that says what the button does, in the language file's words (not the
// file name of its picture, not the "Not found" of a missing key).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestWindows.h"
#include "ui/HandCursor.h"
#include "ui/ImageButton.h"

// The picture buttons among the direct children of parent, in Z order.
inline std::vector<CImageButton*> PictureButtonsOf(HWND parent)
{
    std::vector<CImageButton*> buttons;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (CImageButton* button = dynamic_cast<CImageButton*>(CWnd::FromHandlePermanent(child)))
            buttons.push_back(button);
    return buttons;
}

// The text of the button's tooltip, as the tooltip control gives it back.
inline std::string TooltipTextOf(CImageButton* button)
{
    CToolTipCtrl* tip = button->GetToolTip();
    if (!tip)
        return std::string();
    char text[1024] = {0};
    TOOLINFOA info = {};
    info.cbSize = sizeof(info);
    info.hwnd = button->GetSafeHwnd();
    info.uId = 1;
    info.lpszText = text;
    ::SendMessageA(tip->GetSafeHwnd(), TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
    return text;
}

// Checks one button; what names it in the failure messages.
inline void ExpectPictureAndTooltip(CImageButton* button, const std::string& what)
{
    ASSERT_NE(button, nullptr) << what;
    EXPECT_TRUE(button->HasPicture()) << what << ": no picture";
    std::string tip = TooltipTextOf(button);
    EXPECT_FALSE(tip.empty()) << what << ": no tooltip";
    EXPECT_NE(tip, "Not found") << what << ": the tooltip's language key is missing";
    std::transform(tip.begin(), tip.end(), tip.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* extension : {".bmp", ".jpg", ".ico", ".gif"})
        EXPECT_FALSE(tip.size() >= 4 && tip.compare(tip.size() - 4, 4, extension) == 0)
            << what << ": the tooltip is a file name: " << tip;
}

// The pointer over the button is the program's hand: moved onto it, as a
// person moves the mouse, the system asks the button for its cursor and
// shows the one the button loaded from the program's resources (a disabled
// button is not asked; it only must have loaded it).
inline void ExpectHandCursor(CImageButton* button, const std::string& what)
{
    ASSERT_NE(button, nullptr) << what;
    EXPECT_NE(::FindResourceA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kHandCursorId), RT_GROUP_CURSOR), nullptr)
        << "the program has no hand cursor";
    EXPECT_NE(button->GetBtnCursor(), nullptr) << what << ": no cursor of its own";
    if (!button->IsWindowEnabled())
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    MoveMouseTo(CPoint(rect.left - 20, rect.top - 20));
    PumpMessagesFor(50);
    MoveMouseTo(rect.CenterPoint());
    const bool shown =
        PumpMessagesUntil([&] { return button->GetBtnCursor() && ::GetCursor() == button->GetBtnCursor(); }, 2000);
    EXPECT_TRUE(shown) << what << ": the pointer over it is not its hand";
}

// Checks every picture button among the children of parent; there must be
// count of them.
inline void ExpectPictureButtonsWithTooltips(HWND parent, size_t count, const std::string& what)
{
    const std::vector<CImageButton*> buttons = PictureButtonsOf(parent);
    ASSERT_EQ(buttons.size(), count) << what;
    for (CImageButton* button : buttons)
        ExpectPictureAndTooltip(button, what + " button " + std::to_string(button->GetDlgCtrlID()));
}

// The pictures' see-through colour, magenta, must never show: no pixel of
// the button as it has drawn itself on the screen may be magenta or a mix
// that is mostly magenta (a smoothed edge of the picture over the magenta
// shows as a pink seam).
inline void ExpectNoSeeThroughColourShows(CImageButton* button, const std::string& what)
{
    ASSERT_NE(button, nullptr) << what;
    CRect client;
    button->GetClientRect(&client);
    const std::vector<DWORD> pixels = WindowPixelsOf(button->GetSafeHwnd(), client);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(client.Width()) * client.Height()) << what;
    int count = 0;
    std::string first;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int red = (pixels[i] >> 16) & 0xFF, green = (pixels[i] >> 8) & 0xFF, blue = pixels[i] & 0xFF;
        if ((std::min)(red, blue) - green < 100)
            continue;
        if (count++ == 0)
            first = "(" + std::to_string(i % client.Width()) + ", " + std::to_string(i / client.Width()) + ")";
    }
    EXPECT_EQ(count, 0) << what << ": " << count << " magenta pixels of " << client.Width() << " x "
                        << client.Height() << ", the first at " << first;
}

// The button as the screen shows it must show its picture: where the
// button centres it, not one colour nor a face left bare (the Crop button
// and the last of the other panels' buttons were once shown as empty
// squares); with parentColour, a button drawn transparently shows that
// colour of its parent around the picture.
inline void ExpectPictureShows(CImageButton* button, const std::string& what,
                               COLORREF parentColour = CImageButton::kNoColour)
{
    ASSERT_NE(button, nullptr) << what;
    ASSERT_TRUE(button->HasPicture()) << what;
    CRect client;
    button->GetClientRect(&client);
    const CSize size = button->GetPictureSize();
    const CRect picture(CPoint(client.left + (client.Width() - size.cx) / 2, client.top + (client.Height() - size.cy) / 2),
                        size);
    const std::vector<DWORD> pixels = ScreenPixelsOf(button->GetSafeHwnd(), picture);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy)) << what;
    // A picture is a face with its edge and a drawing on it: several
    // colours, none of them nearly everywhere.
    std::map<DWORD, size_t> counts;
    for (DWORD pixel : pixels)
        ++counts[pixel];
    size_t most = 0;
    for (const auto& entry : counts)
        most = (std::max)(most, entry.second);
    EXPECT_GE(counts.size(), 4u) << what << ": " << counts.size() << " colours where the picture should be";
    EXPECT_LT(most * 100, pixels.size() * 95) << what << ": one colour in " << most << " of " << pixels.size()
                                              << " pixels where the picture should be";
    if (parentColour == CImageButton::kNoColour)
        return;
    // The corner lies outside the picture's rounded face: the parent's own
    // background shows there.
    const std::vector<DWORD> corner = ScreenPixelsOf(button->GetSafeHwnd(), CRect(client.TopLeft(), CSize(1, 1)));
    ASSERT_EQ(corner.size(), 1u) << what;
    const DWORD expected = (GetRValue(parentColour) << 16) | (GetGValue(parentColour) << 8) | GetBValue(parentColour);
    EXPECT_EQ(corner[0], expected) << what << ": the corner is " << std::hex << corner[0] << ", the parent "
                                   << expected;
}
