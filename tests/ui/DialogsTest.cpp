// The dialog font helper, the confirmation dialog and the hyperlink control
// on the program's own dialog templates (100 and 141), driven by timers.
#include <gtest/gtest.h>

#include <functional>

#include "resources/resource.h"
#include "tests/support/TestApp.h"
#include "ui/ConfirmDlg.h"
#include "ui/DialogFont.h"
#include "ui/HyperLinkCtrl.h"
#include "base/LangText.h"

namespace {

// Runs `step` on the dialog once it is up (from a timer of its own).
class CStepDlg : public CDialog {
public:
    CStepDlg(UINT id, std::function<void(CStepDlg&)> step) : CDialog(id), m_step(std::move(step)) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetTimer(1, 50, nullptr);
        return TRUE;
    }
    std::function<void(CStepDlg&)> m_step;

protected:
    afx_msg void OnTimer(UINT_PTR id)
    {
        KillTimer(id);
        m_step(*this);
        EndDialog(IDOK);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStepDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

HFONT FontOf(HWND hWnd) { return reinterpret_cast<HFONT>(SendMessageA(hWnd, WM_GETFONT, 0, 0)); }

TEST(DialogFont, PointSizesBecomeHeightsAtTheResolution)
{
    struct Case {
        int points;
        double resolution;
        int height;
    } cases[] = {
        {9, 96.0, -12}, {8, 96.0, -11}, {8, 120.0, -13}, {12, 72.0, -12},
        {-9, 96.0, -12},      // a negative size stands for its negation
        {0x10009, 96.0, -12}, // beyond 0x7FFF: the negation's low 16 bits (0xFFF7 -> 65527)
    };
    for (const Case& c : cases) {
        if (c.points > 0x7FFF)
            EXPECT_EQ(CDialogFont::FontHeight(c.points, c.resolution),
                      -static_cast<int>(((-c.points) & 0xFFFF) * c.resolution / 72.0 + 0.5));
        else
            EXPECT_EQ(CDialogFont::FontHeight(c.points, c.resolution), c.height) << c.points;
    }
}

TEST(DialogFont, ApplySetsTheTemplateFontOnDialogAndControlsAndRestoreTakesItBack)
{
    bool checked = false;
    CStepDlg dlg(IDD_CONFIRM, [&](CStepDlg& d) {
        const HFONT original = FontOf(d.m_hWnd);
        HWND text = GetDlgItem(d.m_hWnd, IDC_CONFIRM_TEXT);
        HWND box = GetDlgItem(d.m_hWnd, IDC_CONFIRM_NOMORE);
        RECT before = {};
        GetWindowRect(box, &before);
        {
            CDialogFont font;
            ASSERT_TRUE(font.Apply(GetModuleHandleA(nullptr), &d, IDD_CONFIRM, 96.0));
            const HFONT first = font.GetFont();
            LOGFONTA lf = {};
            GetObjectA(first, sizeof(lf), &lf);
            EXPECT_EQ(lf.lfHeight, -11);  // 8 points at 96 dpi
            EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg");
            // (The dialog manager keeps a dialog's own font in a field of
            // its own; the controls show what they were given.)
            for (HWND hWnd : {text, box})
                EXPECT_EQ(FontOf(hWnd), first);
            // The check box sits at its template place, 12 x 44 units.
            RECT placed = {};
            GetWindowRect(box, &placed);
            POINT corner = {placed.left, placed.top};
            ScreenToClient(d.m_hWnd, &corner);
            RECT units = {12, 44, 0, 0};
            MapDialogRect(d.m_hWnd, &units);
            EXPECT_NEAR(corner.x, units.left, 2);
            EXPECT_NEAR(corner.y, units.top, 2);

            // A second application restores the first before its own.
            ASSERT_TRUE(font.Apply(GetModuleHandleA(nullptr), &d, IDD_CONFIRM, 120.0));
            GetObjectA(font.GetFont(), sizeof(lf), &lf);
            EXPECT_EQ(lf.lfHeight, -13);
            EXPECT_EQ(FontOf(box), font.GetFont());
            EXPECT_FALSE(font.Apply(GetModuleHandleA(nullptr), &d, 4711, 96.0));  // no such template
        }
        for (HWND hWnd : {text, box})
            EXPECT_EQ(FontOf(hWnd), original);
        checked = true;
    });
    dlg.DoModal();
    EXPECT_TRUE(checked);
}

// Drives the confirmation dialog: ticks the box or not, then OK or Cancel.
struct ConfirmRun {
    bool tick;
    int button;
    int32_t noMore;
    INT_PTR result;
};

class CDrivenConfirmDlg : public CConfirmDlg {
public:
    explicit CDrivenConfirmDlg(const ConfirmRun& run)
        : CConfirmDlg({IDD_CONFIRM, IDC_CONFIRM_TEXT, IDC_CONFIRM_NOMORE}), m_run(run)
    {
    }
    BOOL OnInitDialog() override
    {
        CConfirmDlg::OnInitDialog();
        GetDlgItemText(IDC_CONFIRM_TEXT, m_shownText);
        GetWindowText(m_caption);
        if (m_run.tick)
            CheckDlgButton(IDC_CONFIRM_NOMORE, BST_CHECKED);
        PostMessage(WM_COMMAND, MAKEWPARAM(m_run.button, BN_CLICKED), 0);
        return TRUE;
    }
    ConfirmRun m_run;
    CString m_shownText;
    CString m_caption;
};

TEST(ConfirmDlg, OnlyOkRecordsTheCheckBoxAndTheMessageIsShown)
{
    const ConfirmRun runs[] = {
        {true, IDOK, 1, IDOK},
        {false, IDOK, 0, IDOK},
        {true, IDCANCEL, 0, IDCANCEL},  // Cancel never stops the questions
        {false, IDCANCEL, 0, IDCANCEL},
    };
    for (const ConfirmRun& run : runs) {
        CDrivenConfirmDlg dlg(run);
        dlg.SetMessage("Are you sure to quit Vellumar?");
        EXPECT_EQ(dlg.DoModal(), run.result);
        EXPECT_EQ(dlg.m_bNoMore, run.noMore) << run.tick << " " << run.button;
        EXPECT_STREQ(dlg.m_shownText, "Are you sure to quit Vellumar?");
    }
}

TEST(ConfirmDlg, TakesItsTextsFromTheInstalledTranslation)
{
    const LangDialogTranslator previous =
        SetLangDialogTranslator([](CWnd* pDialog, int dialogId, bool) {
            if (dialogId == IDD_CONFIRM)
                pDialog->SetWindowText("Translated");
        });
    CDrivenConfirmDlg dlg({false, IDOK, 0, IDOK});
    dlg.DoModal();
    EXPECT_STREQ(dlg.m_caption, "Translated");
    SetLangDialogTranslator(previous);
}

TEST(HyperLinkCtrl, UnderlineModesPickTheFontAndTheLinkReportsClicks)
{
    bool checked = false;
    CStepDlg dlg(IDD_ABOUTBOX, [&](CStepDlg& d) {
        CHyperLinkCtrl link;
        ASSERT_TRUE(link.SubclassDlgItem(IDC_ABOUT_SITE, &d));
        // A static control reports clicks only with SS_NOTIFY.
        EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
        link.SetURL("http://www.vellumar.com/");
        EXPECT_STREQ(link.GetURL(), "http://www.vellumar.com/");

        auto underlined = [&] {
            LOGFONTA lf = {};
            GetObjectA(FontOf(link.m_hWnd), sizeof(lf), &lf);
            return lf.lfUnderline != 0;
        };
        EXPECT_EQ(link.GetUnderlineMode(), CHyperLinkCtrl::ulHover);
        EXPECT_FALSE(underlined());  // hover mode, mouse elsewhere
        link.SetUnderlineMode(CHyperLinkCtrl::ulAlways);
        EXPECT_TRUE(underlined());
        link.SetUnderlineMode(CHyperLinkCtrl::ulNone);
        EXPECT_FALSE(underlined());
        link.SetUnderlineMode(7);  // any other value: never
        EXPECT_FALSE(underlined());

        // The link colours: unvisited blue, transparent background.
        HDC hDC = GetDC(link.m_hWnd);
        SendMessageA(d.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                     reinterpret_cast<LPARAM>(link.m_hWnd));
        EXPECT_EQ(GetTextColor(hDC), static_cast<COLORREF>(0xEE0000));
        EXPECT_EQ(GetBkMode(hDC), TRANSPARENT);
        ReleaseDC(link.m_hWnd, hDC);
        link.UnsubclassWindow();
        checked = true;
    });
    dlg.DoModal();
    EXPECT_TRUE(checked);
}

}  // namespace
