// A modal property sheet driven through its own window messages: Apply
// applies the pages that exist, OK applies and closes with IDOK, Cancel
// applies nothing; a page that refuses keeps the sheet open.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/TestApp.h"
#include "tests/framework/FrameworkTestIds.h"

namespace {

// A page with one edit field that counts the calls it gets from the sheet, so a test can tell
// which pages were applied, reset or activated.
class CTestPage : public CPropertyPage {
public:
    explicit CTestPage(UINT id) : CPropertyPage(id) {}
    // Shown in the field when the page is created, and changed when the field is read back. After
    // a cancel it still has its old value.
    CString m_value;
    int applied = 0;
    int resets = 0;
    int activations = 0;
    // Makes OnApply return FALSE before it counts, so `applied` counts accepted applies only.
    bool refuseApply = false;

    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_PAGE_VALUE, m_value); }
    BOOL OnSetActive() override
    {
        ++activations;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnApply() override
    {
        if (refuseApply)
            return FALSE;
        ++applied;
        return CPropertyPage::OnApply();
    }
    void OnReset() override { ++resets; }

protected:
    // Marks the page as changed, which enables the sheet's Apply button.
    afx_msg void OnValueChange() { SetModified(); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestPage, CPropertyPage)
    ON_EN_CHANGE(IDC_PAGE_VALUE, &CTestPage::OnValueChange)
END_MESSAGE_MAP()

class CTestSheet : public CPropertySheet {
public:
    CTestSheet() : CPropertySheet(IDS_SHEET_CAPTION) {}
    bool initialised = false;
    // Counts OK commands, including those that a page then refuses.
    int okCommands = 0;
    BOOL OnInitDialog() override
    {
        // The base class goes first, so the sheet is set up before its button and tabs are
        // altered.
        CPropertySheet::OnInitDialog();
        initialised = true;
        // The program hides the help button and renames the tabs here.
        if (CWnd* pHelp = GetDlgItem(IDHELP))
            pHelp->ShowWindow(SW_HIDE);
        TCITEMA item = {};
        // SetItem changes only what the mask names, so the tab's other data stays as it was.
        item.mask = TCIF_TEXT;
        // The structure is shared with GetItem, which writes through pszText, so the field isn't
        // const; SetItem only reads it.
        item.pszText = const_cast<LPSTR>("First");
        GetTabControl()->SetItem(0, &item);
        return TRUE;
    }

protected:
    // The program checks its pages before the sheet's own OK processing.
    afx_msg void OnOK()
    {
        ++okCommands;
        // Hands the command on to the sheet's own processing, which applies the pages and closes.
        // Without it OK would only be counted.
        Default();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestSheet, CPropertySheet)
    ON_COMMAND(IDOK, &CTestSheet::OnOK)
END_MESSAGE_MAP()

// Steps run one per timer tick inside the sheet's modal loop, so each sees
// the effects of the one before.
std::vector<std::function<void()>> g_steps;
// Index of the next step to run. Global, like the list, because a timer callback gets no pointer
// to the test's data.
size_t g_next = 0;

void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    // The index moves on before the step runs, so a tick that arrives while a step is still
    // handling messages takes the next step and doesn't repeat this one. Ticks after the last step
    // do nothing.
    if (g_next < g_steps.size())
        g_steps[g_next++]();
}

// Shows the sheet modally while the timer works through the steps, and returns what DoModal gives.
// A step must close the sheet, or the one appended here fails the test and cancels it.
INT_PTR RunSheet(CTestSheet& sheet, std::vector<std::function<void()>> steps)
{
    g_steps = std::move(steps);
    g_next = 0;
    // A last resort so a failing test cannot hang: close the sheet.
    g_steps.push_back([&sheet] { ADD_FAILURE() << "sheet still open"; sheet.PressButton(PSBTN_CANCEL); });
    // A timer without a window gets its id from SetTimer, and that id is needed to stop it. Its
    // ticks are dispatched by the sheet's modal loop.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &RunStep);
    // Blocks until the sheet closes. The timer is stopped right after, because the steps left in
    // the list refer to the sheet and to the test's locals.
    INT_PTR result = sheet.DoModal();
    ::KillTimer(nullptr, timer);
    return result;
}

// As the user clicks a button of the sheet.
void Click(CTestSheet& sheet, int id) { ::SendMessageA(::GetDlgItem(sheet.GetSafeHwnd(), id), BM_CLICK, 0, 0); }

// Looks in the page's own window because the pages use the same control id. A page that was never
// shown has no window to search.
HWND PageValue(CTestPage& page) { return ::GetDlgItem(page.GetSafeHwnd(), IDC_PAGE_VALUE); }

std::string TabText(CTestSheet& sheet, int index)
{
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // Counted in characters, which equals sizeof for a char buffer. If GetItem fails, the zeroed
    // buffer gives an empty string.
    item.cchTextMax = sizeof(text);
    sheet.GetTabControl()->GetItem(index, &item);
    return text;
}

TEST(PropertySheet, ApplyAndOkApplyTheShownPages)
{
    CTestSheet sheet;
    CTestPage one(IDD_PAGE_ONE);
    CTestPage two(IDD_PAGE_TWO);
    CTestPage three(IDD_PAGE_TWO);
    one.m_value = "start";
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    sheet.AddPage(&three);
    // Both flags start at the opposite of what is expected, so a step that never ran fails the
    // test.
    bool applyEnabledAfterChange = false;
    bool applyEnabledAfterApply = true;
    std::string captured;
    std::string firstTab;
    INT_PTR result = RunSheet(sheet, {
        [&] {
            EXPECT_TRUE(sheet.initialised);
            EXPECT_TRUE(SaveWindowImage(sheet.GetSafeHwnd(), "framework-property-sheet.png"));
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet.GetSafeHwnd(), IDHELP)));
            firstTab = TabText(sheet, 0);
            // Read before the text is replaced below, to show that m_value reached the field.
            captured = [&] { char t[64] = {}; ::GetWindowTextA(PageValue(one), t, sizeof(t)); return std::string(t); }();
            ::SendMessageA(PageValue(one), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
            ::SendMessageA(one.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_PAGE_VALUE, EN_CHANGE),
                           reinterpret_cast<LPARAM>(PageValue(one)));
            // The EN_CHANGE sent above runs OnValueChange, whose SetModified should have enabled
            // the button by now.
            applyEnabledAfterChange = ::IsWindowEnabled(::GetDlgItem(sheet.GetSafeHwnd(), ID_APPLY_NOW)) != FALSE;
        },
        [&] { sheet.SetActivePage(1); },
        [&] {
            EXPECT_EQ(&two, sheet.GetActivePage());
            ::SendMessageA(PageValue(two), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("second"));
            // A disabled button ignores BM_CLICK, so a page has to be marked as changed before
            // Apply is clicked.
            two.SetModified();
            Click(sheet, ID_APPLY_NOW);
        },
        [&] {
            // One click applies both pages that have been shown, though only the second is active.
            EXPECT_EQ(1, one.applied);
            EXPECT_EQ(1, two.applied);
            applyEnabledAfterApply = ::IsWindowEnabled(::GetDlgItem(sheet.GetSafeHwnd(), ID_APPLY_NOW)) != FALSE;
            EXPECT_NE(nullptr, sheet.GetSafeHwnd());
            Click(sheet, IDOK);
        },
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("start", captured);
    EXPECT_EQ("First", firstTab);
    EXPECT_TRUE(applyEnabledAfterChange);
    EXPECT_FALSE(applyEnabledAfterApply);
    // Apply doesn't pass through OnOK, so just the final click counts.
    EXPECT_EQ(1, sheet.okCommands);
    // Once for Apply and once for OK.
    EXPECT_EQ(2, one.applied);
    EXPECT_EQ(2, two.applied);
    EXPECT_STREQ("typed", one.m_value);
    EXPECT_STREQ("second", two.m_value);
    // The third page was never shown: it has no window and nothing applied.
    EXPECT_EQ(0, three.activations);
    EXPECT_EQ(0, three.applied);
    // The windows are gone once DoModal returns, while the C++ objects live on and can still be
    // inspected.
    EXPECT_EQ(nullptr, sheet.GetSafeHwnd());
    EXPECT_EQ(nullptr, one.GetSafeHwnd());
}

TEST(PropertySheet, OkPressedByMessageEndsWithIdok)
{
    CTestSheet sheet;
    CTestPage one(IDD_PAGE_ONE);
    sheet.AddPage(&one);
    // PressButton asks the sheet itself, where Click goes through the button's window.
    INT_PTR result = RunSheet(sheet, {[&] { sheet.PressButton(PSBTN_OK); }});
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(1, one.applied);
}

TEST(PropertySheet, CancelAppliesNothing)
{
    CTestSheet sheet;
    CTestPage one(IDD_PAGE_ONE);
    one.m_value = "kept";
    sheet.AddPage(&one);
    INT_PTR result = RunSheet(sheet, {
        [&] {
            ::SendMessageA(PageValue(one), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("dropped"));
            // Leaves a pending change, so Cancel has something to discard.
            one.SetModified();
            sheet.PressButton(PSBTN_CANCEL);
        },
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(0, one.applied);
    EXPECT_EQ(1, one.resets);
    EXPECT_STREQ("kept", one.m_value);
}

TEST(PropertySheet, RefusedApplyKeepsTheSheetOpen)
{
    CTestSheet sheet;
    CTestPage one(IDD_PAGE_ONE);
    one.refuseApply = true;
    sheet.AddPage(&one);
    bool openAfterOk = false;
    INT_PTR result = RunSheet(sheet, {
        [&] { Click(sheet, IDOK); },
        [&] {
            // Runs one tick after the click, when OK has been fully processed.
            openAfterOk = sheet.GetSafeHwnd() && ::IsWindow(sheet.GetSafeHwnd());
            // Cancel doesn't ask OnApply, so it closes the sheet even though the page still
            // refuses.
            sheet.PressButton(PSBTN_CANCEL);
        },
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(IDCANCEL, result);
    // The handler counts before the pages are asked, so the refused OK is included; the later
    // Cancel isn't.
    EXPECT_EQ(1, sheet.okCommands);
}

}  // namespace
