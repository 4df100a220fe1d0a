// The layout manager: its arithmetic on a map without controls, and a real
// resizable dialog whose controls, two of them unnamed labels, keep their
// anchors as the dialog is resized, give up the room of a hidden control,
// and whose size cannot go below the map's minimum.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/TestApp.h"
#include "tests/ui/ControlsTestIds.h"
#include "tests/support/TestWindows.h"
#include "ui/SizeableDlg.h"

namespace {

using Entry = CWinMapEntry;

CRect LaidOut(Entry* map, const CRect& room, int index)
{
    CLayoutManager layout(map);
    layout.Layout(room);
    return map[index].Rect();
}

TEST(LayoutManager, DistributesARowByKind)
{
    struct Case {
        const char* what;
        std::vector<Entry> map;
        CRect room;
        int index;
        CRect expected;
    };
    std::vector<Case> cases = {
        {"50 per cent of 301 pixels",
         {BeginColumns(), Entry(Entry::kPercent, 0, 50), Entry(Entry::kFill), EndGroup(), EndGroup()},
         CRect(0, 0, 301, 20), 1, CRect(0, 0, 150, 20)},
        {"the filling entry takes the rest",
         {BeginColumns(), Entry(Entry::kPercent, 0, 50), Entry(Entry::kFill), EndGroup(), EndGroup()},
         CRect(0, 0, 301, 20), 2, CRect(150, 0, 301, 20)},
        {"half-filling takes half the rest",
         {BeginColumns(), Entry(Entry::kFixed, 0, 100), Entry(Entry::kHalfFill), EndGroup(), EndGroup()},
         CRect(0, 0, 300, 20), 2, CRect(100, 0, 200, 20)},
        {"a fixed entry in a column fixes its height",
         {BeginRows(), Entry(Entry::kFixed, 0, 30), Entry(Entry::kFill), EndGroup(), EndGroup()},
         CRect(0, 0, 200, 100), 1, CRect(0, 0, 200, 30)},
        {"a fixed size never takes more than the room",
         {BeginRows(), Entry(Entry::kFixed, 0, 300), EndGroup(), EndGroup()}, CRect(0, 0, 200, 100), 1,
         CRect(0, 0, 200, 100)},
        {"margins inside the group",
         {BeginRows(10, 5), Entry(Entry::kFill), EndGroup(), EndGroup()}, CRect(0, 0, 200, 100), 1,
         CRect(10, 5, 190, 95)},
        {"a margin larger than half the group is cut to half",
         {BeginRows(100, 100), Entry(Entry::kFill), EndGroup(), EndGroup()}, CRect(0, 0, 50, 40), 1,
         CRect(25, 20, 25, 20)},
        {"nested groups stack",
         {BeginRows(), Entry(Entry::kFixed, 0, 10), BeginColumns(0, 0, Entry::kFill), Entry(Entry::kFixed, 0, 40),
          Entry(Entry::kFill), EndGroup(), EndGroup(), EndGroup()},
         CRect(0, 0, 100, 100), 4, CRect(40, 10, 100, 100)},
    };
    for (Case& c : cases)
        EXPECT_EQ(LaidOut(c.map.data(), c.room, c.index), c.expected) << c.what;

    // The maximum never exceeds 32767, even summed over many rows.
    std::vector<Entry> tall = {BeginRows(4, 4), Entry(Entry::kFill), Entry(Entry::kFill), Entry(Entry::kFill),
                               EndGroup(), EndGroup()};
    CLayoutManager layout(tall.data());
    CSize minimum, maximum;
    layout.GetRootLimits(minimum, maximum);
    EXPECT_EQ(maximum, CSize(CLayoutManager::kMaxExtent, CLayoutManager::kMaxExtent));
    EXPECT_EQ(minimum, CSize(8, 8));
}

// Two labels without names: the first entry of the id -1 binds the first
// label made, the second the second.
Entry g_dialogMap[] = {
    BeginRows(8, 8),
    BeginColumns(),
    Entry(Entry::kFixed, -1, 60),
    Entry(Entry::kFill, IDC_LAYOUT_NAME),
    EndGroup(),
    BeginColumns(0, 0, Entry::kFill),
    Entry(Entry::kFixed, -1, 60),
    Entry(Entry::kFill, IDC_LAYOUT_NOTES),
    EndGroup(),
    BeginColumns(),
    Entry(Entry::kFill),
    Entry(Entry::kFixed, IDOK, 75),
    Entry(Entry::kFixed, IDCANCEL, 75),
    EndGroup(),
    EndGroup(),
    EndGroup(),
};

class CLayoutDlg : public CSizeableDlg {
public:
    CLayoutDlg() : CSizeableDlg(IDD_LAYOUT_TEST, nullptr, g_dialogMap) {}
};

// Where a child stands in the dialog's client area.
CRect PlaceOf(HWND dialog, HWND child)
{
    CRect rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void SetClientSize(CWnd& dialog, int width, int height)
{
    CRect rect(0, 0, width, height);
    ::AdjustWindowRectEx(&rect, dialog.GetStyle(), FALSE, dialog.GetExStyle());
    dialog.SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    PumpPending();
}

TEST(SizeableDlg, ControlsKeepTheirAnchorsAsTheDialogIsResized)
{
    CLayoutDlg dialog;
    ASSERT_TRUE(dialog.Create(IDD_LAYOUT_TEST, nullptr));
    dialog.ShowWindow(SW_SHOW);
    const HWND hDlg = dialog.GetSafeHwnd();
    std::vector<HWND> labels;
    for (HWND child = ::GetWindow(hDlg, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (static_cast<int16_t>(::GetDlgCtrlID(child)) == -1)
            labels.push_back(child);
    ASSERT_EQ(labels.size(), 2u);
    const HWND name = ::GetDlgItem(hDlg, IDC_LAYOUT_NAME);
    const HWND notes = ::GetDlgItem(hDlg, IDC_LAYOUT_NOTES);
    const HWND ok = ::GetDlgItem(hDlg, IDOK);
    const HWND cancel = ::GetDlgItem(hDlg, IDCANCEL);

    for (const CSize& size : {CSize(400, 300), CSize(640, 200), CSize(250, 420), CSize(400, 300)}) {
        SetClientSize(dialog, size.cx, size.cy);
        const CRect first = PlaceOf(hDlg, labels[0]);
        const CRect second = PlaceOf(hDlg, labels[1]);
        const CRect nameRect = PlaceOf(hDlg, name);
        const CRect notesRect = PlaceOf(hDlg, notes);
        const CRect okRect = PlaceOf(hDlg, ok);
        const CRect cancelRect = PlaceOf(hDlg, cancel);
        const std::string at = std::to_string(size.cx) + "x" + std::to_string(size.cy);
        EXPECT_EQ(first.TopLeft(), CPoint(8, 8)) << at;
        EXPECT_EQ(first.Width(), 60) << at;
        EXPECT_EQ(nameRect.left, 68) << at;
        EXPECT_EQ(nameRect.right, size.cx - 8) << at;
        // The second label leads the notes row, under the name row.
        EXPECT_EQ(second.left, 8) << at;
        EXPECT_EQ(second.Width(), 60) << at;
        EXPECT_EQ(second.top, nameRect.bottom) << at;
        EXPECT_EQ(notesRect.top, nameRect.bottom) << at;
        EXPECT_EQ(notesRect.right, size.cx - 8) << at;
        EXPECT_EQ(notesRect.bottom, okRect.top) << at;
        // The buttons keep to the bottom-right corner.
        EXPECT_EQ(cancelRect.right, size.cx - 8) << at;
        EXPECT_EQ(cancelRect.bottom, size.cy - 8) << at;
        EXPECT_EQ(okRect.right, cancelRect.left) << at;
        EXPECT_EQ(okRect.Width(), 75) << at;
    }
    SaveWindowShot(hDlg, "sizeable_dialog.bmp");

    // A control hidden while the dialog shows takes no room: the spacer
    // grows by it.
    ::ShowWindow(ok, SW_HIDE);
    SetClientSize(dialog, 500, 300);
    EXPECT_EQ(PlaceOf(hDlg, cancel), CRect(500 - 8 - 75, PlaceOf(hDlg, cancel).top, 500 - 8, 300 - 8));
    EXPECT_EQ(PlaceOf(hDlg, ok).Width(), 0);
    ::ShowWindow(ok, SW_SHOW);

    // The tracking limits: the map's minimum with the frame on top, and
    // never more than 32767.
    MINMAXINFO limits = {};
    limits.ptMaxTrackSize = CPoint(99999, 99999);
    dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    CRect frame(0, 0, 8 + 150 + 8, 8 + 8);
    ::AdjustWindowRectEx(&frame, dialog.GetStyle(), FALSE, dialog.GetExStyle());
    EXPECT_EQ(limits.ptMinTrackSize.x, frame.Width());
    EXPECT_EQ(limits.ptMinTrackSize.y, frame.Height());
    EXPECT_LE(limits.ptMaxTrackSize.x, CLayoutManager::kMaxExtent);
    EXPECT_LE(limits.ptMaxTrackSize.y, CLayoutManager::kMaxExtent);
    // A resize below the minimum stops at it.
    dialog.SetWindowPos(nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER);
    PumpPending();
    CRect window;
    dialog.GetWindowRect(&window);
    EXPECT_GE(window.Width(), frame.Width());
    EXPECT_GE(window.Height(), frame.Height());
    dialog.DestroyWindow();
}

}  // namespace
