// What a picture button must show a person: its picture, and a tooltip
// that says what the button does, in the language file's words (not the
// file name of its picture, not the "Not found" of a missing key).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "framework/Afx.h"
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

// Checks every picture button among the children of parent; there must be
// count of them.
inline void ExpectPictureButtonsWithTooltips(HWND parent, size_t count, const std::string& what)
{
    const std::vector<CImageButton*> buttons = PictureButtonsOf(parent);
    ASSERT_EQ(buttons.size(), count) << what;
    for (CImageButton* button : buttons)
        ExpectPictureAndTooltip(button, what + " button " + std::to_string(button->GetDlgCtrlID()));
}
