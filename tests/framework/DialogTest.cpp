// Dialogs from resource templates, modal and modeless, and the data
// exchange between controls and members. Every dialog is driven by posted
// messages; message boxes are answered by the seam.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/TestApp.h"
#include "tests/framework/FrameworkTestIds.h"

namespace {

// Shared fixture: members are bound to the controls of IDD_DATA, and onInit lets a test read or
// change those controls once they are filled.
class CDataDlg : public CDialog {
public:
    explicit CDataDlg(CWnd* pParent = nullptr) : CDialog(IDD_DATA, pParent) {}

    CString m_name;
    int m_count = 0;
    // Holds the button state, not a bool: 0 is unchecked, 1 checked, 2 indeterminate.
    int m_show = 0;
    CString m_kind;
    CString m_place;
    double m_ratio = 0;
    UINT m_amount = 0;
    CEdit m_nameEdit;
    std::function<void(CDataDlg&)> onInit;

    // Reads the control's window rather than the member, so a test sees what the exchange really
    // wrote.
    CString Text(int id) const
    {
        CString text;
        GetDlgItemText(id, text);
        return text;
    }

protected:
    // One list serves both directions, load and save. The order matters on a save: a bad count
    // stops the exchange there, so m_show and everything below it keep their old values.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_NAME, m_nameEdit);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDX_Check(pDX, IDC_SHOW, m_show);
        DDX_CBString(pDX, IDC_KIND, m_kind);
        DDX_CBString(pDX, IDC_PLACE, m_place);
        DDX_Text(pDX, IDC_RATIO, m_ratio);
        DDX_Text(pDX, IDC_AMOUNT, m_amount);
    }
    BOOL OnInitDialog() override
    {
        // The lists are filled before the base call because that call runs the first exchange.
        // With empty lists the "Par" of the round-trip test would find no "Paris" to select.
        for (const char* kind : {"Landscape", "Portrait"})
            SendDlgItemMessage(IDC_KIND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
        for (const char* place : {"Beijing", "Paris", "Rome"})
            SendDlgItemMessage(IDC_PLACE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(place));
        CDialog::OnInitDialog();
        // Runs after the members were loaded, so the hook sees filled controls and its own changes
        // are not overwritten.
        if (onInit)
            onInit(*this);
        return TRUE;
    }
};

TEST(Dialog, ModalRoundTripMovesMembersIntoControlsAndBack)
{
    CDataDlg dlg;
    dlg.m_name = "Summer";
    dlg.m_count = -12;
    dlg.m_show = 2;
    dlg.m_kind = "Panorama";  // not in the list: a drop-down shows the text
    dlg.m_place = "Par";      // a drop-list selects the first item it starts
    dlg.m_ratio = 2.5;
    // Above the signed maximum of 2147483647: a conversion through int would show -294967296.
    dlg.m_amount = 4000000000u;
    std::vector<std::string> shown;
    bool subclassed = false;
    // The controls exist only while DoModal runs, so everything about them is captured here and
    // checked afterwards.
    dlg.onInit = [&](CDataDlg& d) {
        for (int id : {IDC_NAME, IDC_COUNT, IDC_KIND, IDC_PLACE, IDC_RATIO, IDC_AMOUNT})
            shown.push_back(static_cast<const char*>(d.Text(id)));
        shown.push_back(std::to_string(d.IsDlgButtonChecked(IDC_SHOW)));
        subclassed = CWnd::FromHandlePermanent(::GetDlgItem(d.m_hWnd, IDC_NAME)) == &d.m_nameEdit;

        d.SetDlgItemText(IDC_NAME, "Winter");
        d.SetDlgItemText(IDC_COUNT, " 42 ");
        d.CheckDlgButton(IDC_SHOW, BST_UNCHECKED);
        d.SetDlgItemText(IDC_KIND, "Portrait");
        d.SendDlgItemMessage(IDC_PLACE, CB_SETCURSEL, 2);
        d.SetDlgItemText(IDC_RATIO, "0.125");
        d.SetDlgItemText(IDC_AMOUNT, "7");
        // Posted, not sent: the dialog is still initialising, and the OK command has to wait for
        // the modal loop.
        d.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ((std::vector<std::string>{"Summer", "-12", "Panorama", "Paris", "2.5", "4000000000", "2"}), shown);
    EXPECT_TRUE(subclassed);

    EXPECT_STREQ("Winter", dlg.m_name);
    EXPECT_EQ(42, dlg.m_count);
    EXPECT_EQ(0, dlg.m_show);
    EXPECT_STREQ("Portrait", dlg.m_kind);
    EXPECT_STREQ("Rome", dlg.m_place);
    EXPECT_DOUBLE_EQ(0.125, dlg.m_ratio);
    EXPECT_EQ(7u, dlg.m_amount);
    // The window is gone and the bound control with it.
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(nullptr, dlg.m_nameEdit.m_hWnd);
}

TEST(Dialog, TextInANumberFieldKeepsTheDialogOpenAndIsReported)
{
    ScopedMessageBoxAnswer answer(IDOK);
    CDataDlg dlg;
    dlg.m_count = 5;
    dlg.m_show = 1;
    dlg.onInit = [&](CDataDlg& d) {
        d.SetDlgItemText(IDC_COUNT, "12abc");
        d.CheckDlgButton(IDC_SHOW, BST_UNCHECKED);
        // The OK fails on "12abc" and leaves the dialog open, so the Cancel queued behind it is
        // what ends DoModal. Had the OK been accepted, the result would be IDOK.
        d.PostMessage(WM_COMMAND, IDOK);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ASSERT_EQ(1u, answer.texts.size());
    EXPECT_EQ("Please enter an integer.", answer.texts[0]);
    EXPECT_EQ(AfxGetAppName(), answer.captions[0]);
    // The failing field and those after it keep their old values.
    EXPECT_EQ(5, dlg.m_count);
    EXPECT_EQ(1, dlg.m_show);
}

TEST(Dialog, NumberFieldsAcceptWholeNumbersInRangeOnly)
{
    CDataDlg dlg;
    // Created modeless so that UpdateData can be called directly, once per case, with no modal
    // loop running.
    ASSERT_TRUE(dlg.Create(IDD_DATA));
    ScopedMessageBoxAnswer answer(IDOK);
    // The limits are tested from both sides: 2147483647 fits an int and 2147483648 does not,
    // 4294967295 fits a UINT and 4294967296 does not.
    const struct {
        int id;
        const char* text;
        bool ok;
        double expected;
    } cases[] = {
        {IDC_COUNT, "42", true, 42},
        {IDC_COUNT, "  -7 ", true, -7},
        {IDC_COUNT, "2147483647", true, 2147483647.0},
        {IDC_COUNT, "2147483648", false, 0},
        {IDC_COUNT, "4x", false, 0},
        {IDC_COUNT, "", false, 0},
        {IDC_COUNT, "1.5", false, 0},
        {IDC_AMOUNT, "4294967295", true, 4294967295.0},
        {IDC_AMOUNT, "4294967296", false, 0},
        {IDC_AMOUNT, "-1", false, 0},
        {IDC_RATIO, "-0.75", true, -0.75},
        {IDC_RATIO, "1e3", true, 1000},
        {IDC_RATIO, "abc", false, 0},
    };
    for (const auto& c : cases) {
        // Every other field holds a valid value.
        dlg.SetDlgItemText(IDC_COUNT, "1");
        dlg.SetDlgItemText(IDC_AMOUNT, "1");
        dlg.SetDlgItemText(IDC_RATIO, "1");
        dlg.SetDlgItemText(c.id, c.text);
        // Values no case expects, so a member the exchange failed to write cannot pass for a
        // converted one.
        dlg.m_count = -99;
        dlg.m_amount = 99;
        dlg.m_ratio = -99;
        // The boxes pile up over the whole loop, so each case compares with the count before it:
        // none more on success, one more on failure.
        size_t boxes = answer.texts.size();
        BOOL ok = dlg.UpdateData(TRUE);
        EXPECT_EQ(c.ok, ok != FALSE) << c.id << " '" << c.text << "'";
        EXPECT_EQ(c.ok ? boxes : boxes + 1, answer.texts.size()) << c.text;
        if (!c.ok) {
            // The offending control gets the focus for the user to fix it.
            EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, c.id), ::GetFocus()) << c.text;
            continue;
        }
        // The conditional's common type is double, so 4294967295 from m_amount arrives unchanged.
        double got = c.id == IDC_COUNT ? dlg.m_count : c.id == IDC_AMOUNT ? dlg.m_amount : dlg.m_ratio;
        EXPECT_DOUBLE_EQ(c.expected, got) << c.text;
    }
    dlg.DestroyWindow();
}

TEST(Dialog, ModalDialogDisablesItsOwnerOnlyWhileItRuns)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CDataDlg dlg(&owner);
    bool ownerEnabledDuring = true;
    HWND dialogOwner = nullptr;
    dlg.onInit = [&](CDataDlg& d) {
        ownerEnabledDuring = owner.IsWindowEnabled() != FALSE;
        dialogOwner = ::GetWindow(d.m_hWnd, GW_OWNER);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_EQ(owner.m_hWnd, dialogOwner);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

// Records where the dialog stood when it was cancelled.
class CPlacedDlg : public CDataDlg {
public:
    using CDataDlg::CDataDlg;
    RECT placed = {};

protected:
    void OnCancel() override
    {
        // Measured before the base call ends the dialog, since no window is left once DoModal
        // returns.
        GetWindowRect(&placed);
        CDataDlg::OnCancel();
    }
};

TEST(Dialog, OpensCentredOverItsOwnerUnlessItsSetUpPlacedIt)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 500, 300, 600, 500, nullptr, nullptr));
    {
        CPlacedDlg dlg(&owner);
        dlg.onInit = [](CDataDlg& d) { d.PostMessage(WM_COMMAND, IDCANCEL); };
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        const RECT& r = dlg.placed;
        // The owner's centre is 500 + 300 = 800 across and 300 + 250 = 550 down. One pixel of
        // slack covers the halving of odd sizes.
        EXPECT_NEAR(500 + 600 / 2, (r.left + r.right) / 2, 1);
        EXPECT_NEAR(300 + 500 / 2, (r.top + r.bottom) / 2, 1);
    }
    {
        // An owner near the screen's edge: the dialog stays on the screen.
        owner.SetWindowPos(nullptr, -250, -200, 300, 250, SWP_NOZORDER | SWP_NOACTIVATE);
        // The owner now spans -250 to 50 across and -200 to 50 down, with its centre at (-100,
        // -75). Plain centring would put the dialog's left and top below zero.
        CPlacedDlg dlg(&owner);
        dlg.onInit = [](CDataDlg& d) { d.PostMessage(WM_COMMAND, IDCANCEL); };
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_GE(dlg.placed.left, 0);
        EXPECT_GE(dlg.placed.top, 0);
    }
    {
        CPlacedDlg dlg(&owner);
        dlg.onInit = [](CDataDlg& d) {
            // SWP_NOSIZE makes the call ignore the two zeros, so only the position changes.
            // Centring must then leave the dialog at (20, 30).
            d.SetWindowPos(nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            d.PostMessage(WM_COMMAND, IDCANCEL);
        };
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(20, dlg.placed.left);
        EXPECT_EQ(30, dlg.placed.top);
    }
    owner.DestroyWindow();
}

TEST(Dialog, EndDialogDuringInitialisationEndsWithoutALoop)
{
    CDataDlg dlg;
    // Nothing is posted here, so a modal loop started after this call would have no command to end
    // it.
    dlg.onInit = [](CDataDlg& d) { d.EndDialog(1234); };
    EXPECT_EQ(1234, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.m_hWnd);

    // A template that does not exist gives -1 and no window.
    CDialog missing(4321u);
    EXPECT_EQ(-1, missing.DoModal());
}

class CModelessDlg : public CDataDlg {
public:
    int okCalls = 0;

protected:
    // Modeless dialogs close themselves; DoModal's EndDialog does not apply.
    void OnOK() override
    {
        ++okCalls;
        // The members are read while the controls still exist. On bad input the window stays open
        // for correction.
        if (UpdateData(TRUE))
            DestroyWindow();
    }
};

TEST(Dialog, ModelessDialogRunsInTheThreadsLoopUntilDestroyed)
{
    CModelessDlg dlg;
    dlg.m_name = "Modeless";
    ASSERT_TRUE(dlg.Create(IDD_DATA));
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_STREQ("Modeless", dlg.Text(IDC_NAME));
    // The framework's data exchange ran on initialisation; the owner is
    // still usable (no modal loop).
    dlg.SetDlgItemText(IDC_NAME, "Changed");
    // Return in the name field presses the default button (IsDialogMessage
    // through the pre-translation walk).
    dlg.m_nameEdit.SetFocus();
    ::PostMessageA(dlg.m_nameEdit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    // OnOK runs inside this pump and destroys the window, which clears m_hWnd and ends the wait.
    EXPECT_TRUE(PumpUntil([&] { return dlg.m_hWnd == nullptr; }));
    EXPECT_EQ(1, dlg.okCalls);
    EXPECT_STREQ("Changed", dlg.m_name);
}

}  // namespace
