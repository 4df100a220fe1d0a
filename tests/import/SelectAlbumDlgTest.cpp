// The import's album picker on real windows, driven through its controls'
// messages from inside its modal loop: the albums it offers, the refusal
// without a chosen album, the category that refills the album list, and
// the new-album path with and without an album made, the picker gone from
// the screen before the album editor opens.
#include <gtest/gtest.h>

#include <comdef.h>

#include <functional>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "import/ImportManager.h"
#include "import/SelectAlbumDlg.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestWindows.h"

namespace {

// Steps run one by one on the dialog while DoModal runs; a step returns
// false to be tried again at the next tick.
std::vector<std::function<bool(HWND)>>* g_steps = nullptr;
// Index of the step to run next. It moves on only when a step returns true, and RunPicker sets it
// back to 0, so one test can run several pickers in turn.
size_t g_nextStep = 0;

// Walks the top-level windows of the system dialog class and returns the first that belongs to
// this thread, holds the album combo box and is visible, or null. The control id tells the picker
// from other dialogs, and the visibility test keeps the steps waiting while the picker is hidden
// for the album editor.
HWND ShownPicker()
{
    HWND dialog = nullptr;
    // Passing the window found last makes the search go on behind it; the null at the start begins
    // with the first top-level window.
    while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr) {
        DWORD pid = 0;
        if (GetWindowThreadProcessId(dialog, &pid) == GetCurrentThreadId() &&
            GetDlgItem(dialog, CSelectAlbumDlg::kAlbumComboId) && IsWindowVisible(dialog))
            return dialog;
    }
    return nullptr;
}

// Timer procedure, called from the message loop inside DoModal on the test's own thread, so steps
// and dialog code need no locking between them. A tick without steps, without a step left or
// without a visible picker does nothing. The index moves after the step has returned, so a step
// must not pump messages itself: the next tick would run the same step again.
void CALLBACK RunNextStep(HWND, UINT, UINT_PTR, DWORD)
{
    HWND picker = ShownPicker();
    if (!g_steps || g_nextStep >= g_steps->size() || !picker)
        return;
    if ((*g_steps)[g_nextStep](picker))
        ++g_nextStep;
}

// Sends what a real control would: its id and the notification code in wParam, its handle in
// lParam. SendMessage returns after the dialog has handled it, so the checks that follow see the
// result. It is needed after CB_SETCURSEL too, because a selection set from code sends no
// CBN_SELCHANGE.
void Command(HWND picker, int id, int code)
{
    SendMessageA(picker, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(picker, id)));
}

int ComboCount(HWND picker, int id)
{
    return static_cast<int>(SendDlgItemMessageA(picker, id, CB_GETCOUNT, 0, 0));
}

class SelectAlbumDlgTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A real box would wait for a person inside the modal loop, so the handler keeps the text
        // and answers OK. It captures this, which is why TearDown must put the previous handler
        // back before the test object goes.
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        m_manager.reset(new CImportManager);
        // Two staged pictures, as a staging run leaves them.
        CPixImage image;
        ASSERT_TRUE(image.Create(64, 48, 24, PIXIMAGE_FORMAT_JPG));
        for (const char* name : {"one.jpg", "two.jpg"}) {
            ASSERT_TRUE(image.Save(JoinPath(m_manager->GetTempFolder(), name), PIXIMAGE_FORMAT_JPG));
            // The entry is an element of the library's XML document, and its Name is the file name
            // just saved in the manager's temp folder.
            XmlElementPtr entry;
            ASSERT_EQ(S_OK, db().GetXmlDocument()->createElement(_bstr_t("Import"), entry.GetAddressOf()));
            SetXMLAttribute(entry.Get(), "Name", name);
            m_manager->AddToStagedList(entry.Get());
        }
    }

    void TearDown() override
    {
        // The manager goes first, while the library whose document made its staged entries still
        // stands; the base class takes the library down last.
        m_manager.reset();
        AfxSetMessageBoxHandler(m_previousBox);
        LibraryTest::TearDown();
    }

    // Runs the picker with the steps; its result.
    INT_PTR RunPicker(CSelectAlbumDlg& picker, std::vector<std::function<bool(HWND)>> steps)
    {
        // The pointer is to the local vector itself and not to its elements, so the push_back
        // below may move them. The vector outlives DoModal, which is as long as the steps are
        // needed.
        g_steps = &steps;
        g_nextStep = 0;
        // Without a window SetTimer chooses the timer's id, so the returned value is what
        // KillTimer needs. Ticks arrive only through a message loop, so the closing step below is
        // in place before the first one.
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, RunNextStep);
        // A picker that never ends its steps is closed so the test goes on.
        steps.push_back([](HWND picker) {
            ADD_FAILURE() << "the picker was still open after its steps";
            PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        const INT_PTR result = picker.DoModal();
        KillTimer(nullptr, timer);
        // KillTimer does not take back a tick that is already queued; with the pointer null such a
        // late tick finds nothing to run.
        g_steps = nullptr;
        return result;
    }

    std::unique_ptr<CImportManager> m_manager;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(SelectAlbumDlgTest, OffersTheAlbumsOfTheChosenCategoryAndFilesIntoTheOneChosen)
{
    // Trips has one album and Family two, so the length of the album list tells which category it
    // shows. The photo already in Garden makes its final count 3: that one and the two staged
    // pictures.
    const int32_t trips = AddCategory("L", "Trips");
    const int32_t coast = AddAlbum("L", trips, "Coast");
    const int32_t family = AddCategory("L", "Family");
    AddAlbum("L", family, "Birthday");
    const int32_t garden = AddAlbum("L", family, "Garden");
    AddPhoto("L", garden, "earlier");

    CSelectAlbumDlg picker(db(), *m_manager, "L", coast);
    const INT_PTR result = RunPicker(
        picker, {
                    [&](HWND p) {
                        // Opened on the album shown last, in its category.
                        EXPECT_EQ(2, ComboCount(p, CSelectAlbumDlg::kCategoryComboId));
                        EXPECT_EQ(1, ComboCount(p, CSelectAlbumDlg::kAlbumComboId));
                        // The selected row is turned into its item data, which holds the album's
                        // UID; the row number alone would depend on how the list is sorted.
                        const LRESULT item = SendDlgItemMessageA(p, CSelectAlbumDlg::kAlbumComboId, CB_GETCURSEL, 0, 0);
                        EXPECT_EQ(coast, SendDlgItemMessageA(p, CSelectAlbumDlg::kAlbumComboId, CB_GETITEMDATA,
                                                             static_cast<WPARAM>(item), 0));
                        // Another category lists its own two albums.
                        HWND categories = GetDlgItem(p, CSelectAlbumDlg::kCategoryComboId);
                        const int count = ComboCount(p, CSelectAlbumDlg::kCategoryComboId);
                        // Finds the category by the UID in its item data and not by position, so
                        // the test does not rest on the order of the list.
                        for (int i = 0; i < count; ++i)
                            if (SendMessageA(categories, CB_GETITEMDATA, i, 0) == family)
                                SendMessageA(categories, CB_SETCURSEL, i, 0);
                        Command(p, CSelectAlbumDlg::kCategoryComboId, CBN_SELCHANGE);
                        EXPECT_EQ(2, ComboCount(p, CSelectAlbumDlg::kAlbumComboId));
                        // Refused while no album is chosen.
                        SendDlgItemMessageA(p, CSelectAlbumDlg::kAlbumComboId, CB_SETCURSEL, static_cast<WPARAM>(-1),
                                            0);
                        Command(p, CSelectAlbumDlg::kImportId, BN_CLICKED);
                        // One message exactly: the refusal. The dialog has to stay open after it,
                        // since the same step goes on to choose an album.
                        EXPECT_EQ(std::vector<std::string>{"IDS_SELECTALBUM_ALBUM"}, m_messages);
                        EXPECT_TRUE(IsWindowVisible(p));
                        HWND albums = GetDlgItem(p, CSelectAlbumDlg::kAlbumComboId);
                        for (int i = 0; i < 2; ++i)
                            if (SendMessageA(albums, CB_GETITEMDATA, i, 0) == garden)
                                SendMessageA(albums, CB_SETCURSEL, i, 0);
                        Command(p, CSelectAlbumDlg::kAlbumComboId, CBN_SELCHANGE);
                        // This second click files the pictures and ends the dialog. Were it to
                        // stay open, the closing step appended by RunPicker would report it.
                        Command(p, CSelectAlbumDlg::kImportId, BN_CLICKED);
                        return true;
                    },
                });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(garden, picker.GetAlbumUID());
    EXPECT_EQ(family, picker.GetCategoryUID());
    EXPECT_EQ(2, picker.GetFiledCount());
    EXPECT_EQ(3, db().GetAlbumPhotoCount(garden, "L"));
    EXPECT_EQ(0, db().GetAlbumPhotoCount(coast, "L"));
    ExpectConsistent();
}

TEST_F(SelectAlbumDlgTest, WithoutAnAlbumOfTheKindANewOneIsAskedForAtOnce)
{
    // The order of the cases matters. The first two end in a cancel and leave both staged pictures
    // and a library without albums for the next; the third makes an album and files the two
    // pictures, so it has to be last.
    const struct {
        const char* name;
        bool withEditor;
        bool makeAlbum;
    } cases[] = {
        {"no album editor: its button greyed", false, false},
        {"album editor cancelled", true, false},
        {"album made", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        int editorRuns = 0;
        int32_t made = 0;
        CSelectAlbumDlg picker(db(), *m_manager, "L", 0);
        if (c.withEditor)
            picker.SetNewAlbumEditor([&](CWnd* parent, const char* kind, int32_t* album, int32_t* category) {
                ++editorRuns;
                EXPECT_FALSE(parent->IsWindowVisible()) << "the picker steps aside for the editor";
                EXPECT_STREQ("L", kind);
                // False stands for a cancelled editor; the two output values are then left
                // unwritten.
                if (!c.makeAlbum)
                    return false;
                *category = AddCategory("L", "New");
                *album = made = AddAlbum("L", *category, "Made now");
                return true;
            });
        // The step runs once the picker is on the screen. In the case with an album made it must
        // not get that far: it would cancel, and the result would be IDCANCEL in place of the
        // expected IDOK.
        const INT_PTR result = RunPicker(picker, {
                                                     [&](HWND p) {
                                                         // Back with nothing to choose.
                                                         EXPECT_EQ(0, ComboCount(p, CSelectAlbumDlg::kAlbumComboId));
                                                         EXPECT_EQ(c.withEditor,
                                                                   ::IsWindowEnabled(::GetDlgItem(
                                                                       p, CSelectAlbumDlg::kNewAlbumId)) != FALSE);
                                                         Command(p, IDCANCEL, BN_CLICKED);
                                                         return true;
                                                     },
                                                 });
        EXPECT_EQ(c.withEditor ? 1 : 0, editorRuns);
        if (c.makeAlbum) {
            EXPECT_EQ(IDOK, result);
            EXPECT_EQ(made, picker.GetAlbumUID());
            EXPECT_EQ(2, db().GetAlbumPhotoCount(made, "L"));
        } else {
            EXPECT_EQ(IDCANCEL, result);
            EXPECT_EQ(0, picker.GetFiledCount());
            // The text after << is evaluated only when the check fails, that is when there is a
            // first message to show.
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        }
    }
    ExpectConsistent();
}

// "New album..." while the picker stands over the window it belongs to:
// by the time the album editor starts, the screen shows that window where
// the picker was, not the picker still.
TEST_F(SelectAlbumDlgTest, TheWindowBeneathIsDrawnAgainBeforeTheAlbumEditorOpens)
{
    // With an album to offer, the picker opens normally and the editor waits for the button.
    AddAlbum("L", AddCategory("L", "Trips"), "Coast");
    const COLORREF beneath = RGB(255, 0, 255);
    WNDCLASSA kind = {};
    kind.lpfnWndProc = DefWindowProcA;
    kind.hInstance = GetModuleHandleA(nullptr);
    kind.hbrBackground = CreateSolidBrush(beneath);
    kind.lpszClassName = "VlPickerOwner";
    RegisterClassA(&kind);
    // A popup without a frame, so its client area is the whole window and its background colour
    // fills all of it. UpdateWindow then paints it at once, without waiting for a message loop.
    HWND owner = CreateWindowA("VlPickerOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr,
                               kind.hInstance, nullptr);
    ASSERT_NE(nullptr, owner);
    UpdateWindow(owner);

    COLORREF shown = 0;
    bool asked = false;
    CSelectAlbumDlg picker(db(), *m_manager, "L", 0, CWnd::FromHandle(owner));
    picker.SetNewAlbumEditor([&](CWnd* parent, const char*, int32_t*, int32_t*) {
        // What the editor's slow start would leave on the screen meanwhile.
        CRect was;
        // The hidden picker still has its rectangle, and its centre is where a leftover image of
        // the dialog would show. The point is changed to the owner's client coordinates before the
        // pixel is read.
        parent->GetWindowRect(&was);
        CPoint centre = was.CenterPoint();
        ScreenToClient(owner, &centre);
        shown = ScreenPixelOf(owner, centre);
        asked = true;
        return false;
    });
    RunPicker(picker, {
                          [&](HWND p) {
                              // Drawn first, as a person sees it before the click.
                              RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                              // The editor callback runs inside this call and returns false, so
                              // the picker comes back and the next step can cancel it.
                              Command(p, CSelectAlbumDlg::kNewAlbumId, BN_CLICKED);
                              return true;
                          },
                          [&](HWND p) {
                              Command(p, IDCANCEL, BN_CLICKED);
                              return true;
                          },
                      });
    DestroyWindow(owner);
    DeleteObject(kind.hbrBackground);
    // Checked after the cleanup, because a failed ASSERT leaves the test at once. Without it a
    // callback that was not called would leave shown at 0 and look like a wrong colour.
    ASSERT_TRUE(asked);
    EXPECT_EQ(beneath, shown) << std::hex << shown;
}

}  // namespace
