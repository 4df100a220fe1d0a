// The album, photo and photo properties dialogs, the move-album bar and the
// picture order bar on real windows under Wine, on a real library with its
// files: what each dialog shows and writes, what it refuses and says, and
// that rows and files stay together when pictures move.
#include <gtest/gtest.h>

#include <windows.h>
#include <comdef.h>
#include <commctrl.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/CustomerOrderPicTopFormView.h"
#include "app/MainFrameRows.h"
#include "app/VellumarView.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "library/AlbumRecord.h"
#include "library/PhotoRecord.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "browser/AlbumDlg.h"
#include "browser/BrowserHost.h"
#include "browser/MoveAlbumFormView.h"
#include "browser/MyPhotoDlg.h"
#include "browser/PhotoInfoDlg.h"
#include "browser/ProgressDlg.h"
#include "framework/MessageBox.h"
#include "tests/support/TestWindows.h"
#include "image/codecs/PixImageJPG.h"
#include "import/ImportManager.h"
#include "import/SelectAlbumDlg.h"
#include "resources/resource.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestRows.h"
#include "ui/TabView1.h"

namespace {

// The English texts the tests read back.
CString EnglishText(const char* key)
{
    // The table holds only the keys whose wording matters to a test, such as a message with the
    // album's name put into "%s" or the captions of the bars.
    static const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"IDS_ALBUM_DUPERROR", "Album \"%s\" already exists, please use another name."},
        {"IDS_MOVEFILE_ERROR", "Could not move the file into %s."},
        {"IDC_STATIC_CATEGORY", "Category:"},
        {"IDC_STATIC_ALBUM", "Album:"},
        {"IDC_CHECKBOX1", "Select all"},
        {"IDC_STATIC_CATEGORYCOMBO", "Move to category:"},
        {"IDC_STATIC_ALBUMCOMBO", "Move to album:"},
        {"IDC_CUSTOMER_ORDER_STATIC_TITLE", "Self set-up order of album:"},
        {"IDC_CUSTOMER_ORDER_FINISH", "finish.bmp"},
        {"IDC_CUSTOMER_ORDER_CANCLE", "cancel.bmp"},
        {"IMPORT_PHOTO_STOP", "stop.bmp"},
    };
    for (const auto& text : texts)
        if (std::strcmp(text.key, key) == 0)
            return text.text;
    // A key without an entry reads back as itself, which is why the tests expect titles such as
    // IDD_134_ADDNEWTITLE and messages such as IDS_ALBUM_NONAMEERROR as plain text.
    return key;
}

// Steps run one by one on the dialog that holds the marker control while a
// modal loop runs; a step returns false to be tried again at the next tick.
struct ModalScript {
    // Id of a control by which the dialog is told from other windows. It also lets a script wait
    // for a dialog that is opened from inside another one.
    int marker = 0;
    std::vector<std::function<bool(HWND)>> steps;
    // Index of the step to run at the next tick; once it equals the number of steps the ticks do
    // nothing.
    size_t next = 0;
};
// A timer procedure gets no user pointer, so the running script is reached through this global.
// WithDialog sets it and puts the former value back, which leaves it null outside a script.
ModalScript* g_script = nullptr;

// Called on the test's own thread when the dialog's modal loop dispatches the timer message, so a
// step can touch the dialog and the test's locals without any locking.
void CALLBACK RunNextStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_script || g_script->next >= g_script->steps.size())
        return;
    // Until the dialog is on screen a tick ends here and the step keeps its turn, so no test has
    // to wait for the window itself.
    HWND dialog = ShownDialogWith(g_script->marker);
    if (!dialog)
        return;
    // A step may open a message box or another modal loop: it runs once.
    ModalScript* script = g_script;
    // The position is taken before the step and compared after it. If a tick dispatched inside the
    // step has already moved the script on, or another script is in place by then, this call does
    // not add one more and no step is skipped.
    const size_t step = script->next;
    if (script->steps[step](dialog) && script == g_script && script->next == step)
        ++script->next;
}

// Runs `open` (which runs a modal dialog) with the steps; its result. A
// dialog still open after its steps is cancelled so the test goes on.
template <typename Open>
auto WithDialog(int marker, std::vector<std::function<bool(HWND)>> steps, Open open) -> decltype(open())
{
    // The script lives in this stack frame and the global points at it, so the timer must be
    // killed and the global put back before the function returns. Saving the outer script lets one
    // WithDialog run inside another.
    ModalScript script;
    script.marker = marker;
    script.steps = std::move(steps);
    // This last step is reached only if the test's own steps did not end the dialog. It records a
    // failure and posts the cancel instead of sending it, so the tick has returned before the
    // dialog closes. It returns true, so the cancel goes out once.
    script.steps.push_back([](HWND dialog) {
        ADD_FAILURE() << "the dialog was still open after its steps";
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    ModalScript* outer = g_script;
    g_script = &script;
    // A timer without a window gets an id from the system, and that returned id is what KillTimer
    // needs. It has to be running before open() is called, because open() does not come back until
    // the dialog is closed.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, RunNextStep);
    // The result is kept in a variable so that the timer can be stopped before returning; open
    // must therefore return a value, not void.
    auto result = open();
    KillTimer(nullptr, timer);
    g_script = outer;
    return result;
}

// The message is sent, not posted: the handler has finished, with any message box it raised, when
// this returns, so a step can read m_messages or the dialog's visibility on its next line. The
// button itself is not pressed, so check boxes and radio buttons need BM_CLICK instead to change
// their state.
void Click(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Replaces the whole text. On a combo box it fills the edit field and, unlike Choose, sends no
// selection notice, which is how the tests enter a category that is not in the list.
void Type(HWND dialog, int id, const char* text)
{
    SetDlgItemTextA(dialog, id, text);
}

std::string Text(HWND dialog, int id)
{
    // Text beyond 511 characters would be cut. The buffer starts zeroed, so a control that is
    // missing reads as an empty string and not as rubbish.
    char text[512] = {0};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

void SetDate(HWND dialog, int id, int year, int month, int day)
{
    // The hours, minutes and seconds stay zero, so the picker is handed midnight. A time of day
    // found in the row after a submit can therefore not come from here.
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    SendDlgItemMessageA(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

SYSTEMTIME Date(HWND dialog, int id)
{
    // If the picker has no date to give, the fields stay zero and a comparison of the year fails
    // instead of passing by chance.
    SYSTEMTIME st = {};
    SendDlgItemMessageA(dialog, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    return st;
}

// Selects the combo box item with that text and tells the dialog, as a
// choice from the list does.
bool Choose(HWND dialog, int id, const char* text)
{
    // The start index -1 searches the list from its top. The whole item has to match, though
    // letter case is ignored, and CB_ERR, which is negative, means there is no such item.
    const LRESULT item = SendDlgItemMessageA(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(text));
    if (item < 0)
        return false;
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // CB_SETCURSEL changes the selection silently. Without this notice the dialog would not learn
    // of the choice, and a list that depends on it, such as the albums of a category, would keep
    // its old content.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    return true;
}

std::string Selected(HWND dialog, int id)
{
    // Reads the selected list item, not the edit field; with nothing selected the result is an
    // empty string.
    const LRESULT item = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (item < 0)
        return "";
    // CB_GETLBTEXT takes no buffer size, so the items read this way must be shorter than 256
    // characters.
    char text[256] = {0};
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
}

int CurrentYear()
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    return now.wYear;
}

// Saves the window under the build folder (beside the tests' folder).
void Shot(HWND window, const char* name)
{
    // The pixels are copied from the screen at the window's place, not drawn by the window, so
    // anything standing over it shows in the picture as well. The picture is for a person to look
    // at; no expectation reads it.
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows run from the bottom up, the order in which a BMP file
    // stores them, so the bits can be written out as they are.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // The bitmap has to leave the memory DC before it can be deleted. The old object goes back
    // here, while the bits stay valid until DeleteObject, which comes after the file is written.
    SelectObject(memory, old);
    char exe[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, exe, sizeof(exe));
    std::string path(exe);
    // Two cuts take off the program's name and then its folder: C:\build\tests\a.exe becomes
    // C:\build\tests and then C:\build, and the picture's name is added to that.
    path = path.substr(0, path.find_last_of('\\'));
    path = path.substr(0, path.find_last_of('\\')) + "\\" + name;
    BITMAPFILEHEADER file = {};
    // Each row is padded to a multiple of four bytes. A width of 101 needs 303 bytes, and (303 +
    // 3) / 4 * 4 gives 304. Writing the unpadded size would cut off the last rows.
    const DWORD rowBytes = ((width * 3 + 3) / 4) * 4;
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, 14 and 40 bytes, so they start at byte 54.
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + rowBytes * height;
    HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, &file, sizeof(file), &written, nullptr);
    WriteFile(out, &info.bmiHeader, sizeof(info.bmiHeader), &written, nullptr);
    WriteFile(out, bits, rowBytes * height, &written, nullptr);
    CloseHandle(out);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Takes the main window's and the web service's place for the dialogs and bars. It answers from
// serviceTakes and notes what it was given, so a test can compare what went to the service with
// what the library holds.
class TestHost : public CBrowserHost {
public:
    CTabView1* GetCurrentTabPane() override { return nullptr; }
    bool Confirm(const char*, bool* noMore) override
    {
        // The caller may pass no noMore pointer. If it does pass one, the question stays switched
        // on and the answer is yes.
        if (noMore)
            *noMore = false;
        return true;
    }
    bool DeleteOnService(const char*, int32_t) override { return false; }
    // The call is noted before it is answered, so a refused album is counted and its texts kept
    // too. The record comes by reference: on acceptance the update time is stamped into the
    // caller's own record.
    bool SynchAlbumOnService(CAlbumRecord& album) override
    {
        ++serviceCalls;
        sentDates.push_back(std::string(album.m_strTakeDate));
        sentTexts.push_back({std::string(album.m_strName), std::string(album.m_strNotes),
                             std::string(album.m_strTakePlace)});
        if (serviceTakes)
            album.m_strLastUpdate = "2024-01-02 03:04:05";
        return serviceTakes;
    }
    bool SynchPhotoInfoOnService(CPhotoRecord& photo) override
    {
        // A photo adds to the same list of texts as an album, but not to serviceCalls or
        // sentDates, which speak of albums alone.
        sentTexts.push_back({std::string(photo.m_strName), std::string(photo.m_strNotes),
                             std::string(photo.m_strTakePlace)});
        if (serviceTakes)
            photo.m_strLastUpdate = "2024-01-02 03:04:05";
        return serviceTakes;
    }
    // Refusal is the default; a test that wants a web item written must set this before it opens
    // the dialog.
    bool serviceTakes = false;
    std::vector<std::string> sentDates;
    // Name, notes and place of each web album or photo sent.
    std::vector<std::vector<std::string>> sentTexts;
    // One entry for each time a bar leaves its mode, holding the refresh flag it passed.
    void LeaveMode(bool refreshTree) override { left.push_back(refreshTree); }
    int serviceCalls = 0;
    std::vector<bool> left;
};

// Puts the test's texts, message box handler and browser host in the program's place for the
// length of one test, on top of the library that LibraryTest sets up.
class AlbumDialogsTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_previousTexts = SetLangTextSource(&EnglishText);
        // Collects each message instead of showing a box, which would wait for a person. It
        // answers IDOK at once, so the code after the box runs before Click returns. The handler
        // holds this fixture's address and must be taken out before the fixture goes.
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        SetBrowserHost(&m_host);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. The host and the handler point into this object,
        // so they are taken out while it and the library still exist.
        SetBrowserHost(nullptr);
        AfxSetMessageBoxHandler(m_previousBox);
        SetLangTextSource(m_previousTexts);
        LibraryTest::TearDown();
    }

    // The table's name is put into the statement as it stands, so pass only a fixed name from the
    // test.
    int AlbumCount(const char* table) { return db().QueryInt(SqlText("Select count(*) from %s", table)); }
    std::string Field(const char* sql) { return std::string(db().QueryString(sql)); }
    // Looks in AlbumG, where types L and O are kept; video and wallpaper albums are in AlbumV and
    // AlbumW and are not found here.
    int32_t Album(const char* name) { return db().QueryInt(SqlText("Select UID from AlbumG where Name='%q'", name)); }
    // True only if both the picture and its thumbnail are in the album's place, so a move that
    // took one and left the other fails the test.
    bool PhotoFileIn(const char* type, int32_t album, int32_t photo)
    {
        return Exists(StorePhotoFile(db().GetDataFolder(), type, album, photo, true)) &&
               Exists(StorePhotoThumb(db().GetDataFolder(), type, album, photo));
    }

    TestHost m_host;
    std::vector<std::string> m_messages;
    LangTextSource m_previousTexts = nullptr;
    AfxMessageBoxHandler m_previousBox;
};

// --- the progress window -----------------------------------------------------

// The progress window of each of its users: the detail lines of a download,
// the Stop button only where it was asked for, under the lines and whole,
// and a click on it (with the mouse, as a person stops) reaches what the
// user installed; Escape, Enter and the close command leave it open.
TEST_F(AlbumDialogsTest, TheProgressWindowShowsStopWhereAskedAndAClickReachesTheUser)
{
    // The detail lines follow upload and the button follows stop. The pair upload without stop
    // shows that the two do not hang together.
    const struct {
        BOOL upload, stop;
    } cases[] = {{TRUE, TRUE}, {FALSE, FALSE}, {TRUE, FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.upload) + std::to_string(c.stop));
        CProgressDlg progress(c.upload, c.stop);
        ASSERT_TRUE(progress.Create(nullptr));
        int stops = 0;
        progress.SetStopHandler([&stops] { ++stops; });
        progress.m_bLayoutReady = TRUE;
        progress.SetWindowPos(nullptr, 100, 100, 480, 260, SWP_SHOWWINDOW | SWP_NOZORDER);
        progress.m_status.SetText("3 of 7");
        HWND stop = ::GetDlgItem(progress.GetSafeHwnd(), CProgressDlg::IDC_STOP);
        // Both sides are made true or false before they are compared, since a BOOL may be any
        // nonzero value.
        EXPECT_EQ(::IsWindowVisible(stop) != FALSE, c.stop != FALSE);
        EXPECT_EQ(progress.m_detail1.IsWindowVisible() != FALSE, c.upload == FALSE);
        EXPECT_EQ(progress.m_detail2.IsWindowVisible() != FALSE, c.upload == FALSE);
        if (c.stop) {
            CRect button, status, client;
            ::GetWindowRect(stop, &button);
            progress.m_status.GetWindowRect(&status);
            progress.GetWindowRect(&client);
            EXPECT_EQ(button.Size(), CSize(64, 26)) << "the picture's own size";
            EXPECT_GT(button.top, status.bottom);
            CRect inside;
            // The common part of two rectangles equals the button only if no edge of it sticks
            // out. The rectangle named client is the whole window's, and both are in screen
            // coordinates.
            EXPECT_TRUE(inside.IntersectRect(&button, &client) && inside == button) << "whole in the window";
            ::MSG pending;
            // Lets the window paint before the picture is taken. The limit of 20 keeps a steady
            // flow of messages from holding the test here.
            for (int i = 0; i < 20 && ::PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE); ++i)
                ::DispatchMessageA(&pending);
            SaveWindowShot(progress.GetSafeHwnd(), "progress-with-stop.bmp");
            // The click below goes through the real pointer, so it reaches whatever window is on
            // top at that place; the progress window has to be in front first.
            progress.SetForegroundWindow();
            MoveMouseTo(button.CenterPoint());
            MouseButton(true);
            MouseButton(false);
            // The click arrives through the message queue, so the test must pump until the handler
            // has counted it, for three seconds at most. The difference of the unsigned ticks
            // stays right even if the counter wraps in between.
            const DWORD start = ::GetTickCount();
            while (stops == 0 && ::GetTickCount() - start < 3000) {
                if (::PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) {
                    ::TranslateMessage(&pending);
                    ::DispatchMessageA(&pending);
                } else {
                    ::Sleep(5);
                }
            }
            EXPECT_EQ(stops, 1);
        }
        for (WPARAM key : {static_cast<WPARAM>(VK_ESCAPE), static_cast<WPARAM>(VK_RETURN)}) {
            // A true result means the window has taken the key itself. Otherwise the usual dialog
            // handling would turn Escape into IDCANCEL and Enter into IDOK, and either would
            // normally end the dialog.
            MSG press = {progress.GetSafeHwnd(), WM_KEYDOWN, key, 0};
            EXPECT_TRUE(progress.PreTranslateMessage(&press));
        }
        progress.SendMessage(WM_CLOSE);
        EXPECT_TRUE(::IsWindow(progress.GetSafeHwnd()));
        // The count is read again after the keys and the close command, so none of them may pass
        // for a click on Stop.
        EXPECT_EQ(stops, c.stop ? 1 : 0);
    }
}

// --- album dialogs ----------------------------------------------------------

TEST_F(AlbumDialogsTest, ANewAlbumIsWrittenWithEveryFieldAndOpensForEditingWithThem)
{
    // The one category there is before the dialog opens. With category 0 passed in, the dialog is
    // expected to choose it by itself.
    AddCategory("L", "Trips");
    int32_t album = 0, category = 0;
    const bool ok = WithDialog(IDC_MYALBUM_NAME,
                               {[&](HWND d) {
                                    EXPECT_EQ("IDD_134_ADDNEWTITLE", Text(d, IDC_MYALBUM_TITLE));
                                    EXPECT_EQ("Trips", Selected(d, IDC_MYALBUM_CATEGORY));
                                    EXPECT_EQ(CurrentYear(), Date(d, IDC_MYALBUM_DATE).wYear);
                                    // The blanks at the ends are dropped when the name is stored,
                                    // while the angle brackets stay: the row holds "Coast <walk>".
                                    Type(d, IDC_MYALBUM_NAME, "  Coast <walk> ");
                                    // A category typed for the first time is made.
                                    Type(d, IDC_MYALBUM_CATEGORY, "Seaside");
                                    Type(d, IDC_MYALBUM_PLACE, "Cornwall");
                                    // Persons may be typed with a blank between them; they come
                                    // back from the library as "Ann;Bob". The keywords were typed
                                    // with a semicolon and come back unchanged.
                                    Type(d, IDC_MYALBUM_PERSONS, "Ann Bob");
                                    Type(d, IDC_MYALBUM_KEYWORDS, "sea;sand");
                                    Type(d, IDC_MYALBUM_NOTES, "Two days \"off\"");
                                    SetDate(d, IDC_MYALBUM_DATE, 2019, 5, 4);
                                    Shot(d, "album-dialog.bmp");
                                    return true;
                                },
                                [](HWND d) {
                                    Click(d, IDC_MYALBUM_SUBMIT);
                                    return true;
                                }},
                               [&] { return RunAlbumDialog(nullptr, "L", 0, 0, &album, &category); });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(m_messages.empty());
    ASSERT_GT(album, 0);
    // The category handed back must be the one made from the typed text, not Trips, which was
    // chosen when the dialog opened.
    EXPECT_EQ(category, db().GetCategoryUIDByName("L", "Seaside", 0));
    EXPECT_EQ("Coast <walk>", Field(SqlText("Select Name from AlbumG where UID=%d", album)));
    EXPECT_EQ("Two days \"off\"", Field(SqlText("Select Notes from AlbumG where UID=%d", album)));
    EXPECT_EQ("Cornwall", Field(SqlText("Select TakePlace from AlbumG where UID=%d", album)));
    EXPECT_EQ("2019-05-04", Field(SqlText("Select TakeDate from AlbumG where UID=%d", album)));
    EXPECT_EQ("L", Field(SqlText("Select Type from AlbumG where UID=%d", album)));
    EXPECT_EQ("sea;sand", std::string(db().GetKeywords(album, CAlbumDB::LinkOwner::Album)));
    EXPECT_EQ("Ann;Bob", std::string(db().GetPersons(album, CAlbumDB::LinkOwner::Album)));
    EXPECT_EQ(album, db().GetCategoryDUID(category));
    // The last argument tells the two kinds of category apart: 0 finds an ordinary one, 1 the one
    // for a year. The date 2019-05-04 must have made the category "2019", and the album is listed
    // as its DUID just as in Seaside.
    const int32_t year2019 = db().GetCategoryUIDByName("L", "2019", 1);
    ASSERT_GT(year2019, 0);
    EXPECT_EQ(album, db().GetCategoryDUID(year2019));
    const DWORD folder = GetFileAttributesA(StoreThumbFolder(db().GetDataFolder(), "L", album));
    // A missing path gives INVALID_FILE_ATTRIBUTES, in which every bit is set. Without the first
    // comparison it would pass for a folder.
    EXPECT_TRUE(folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY));

    // Editing: the fields come back; its own name is no duplicate; a new
    // year moves it to that year's category and the emptied one goes.
    int32_t edited = 0;
    // Called with an album this time, so the dialog edits that row, and the uid handed back must
    // be the same one.
    ASSERT_TRUE(WithDialog(IDC_MYALBUM_NAME,
                           {[&](HWND d) {
                                EXPECT_EQ("IDD_134_EDITTITLE", Text(d, IDC_MYALBUM_TITLE));
                                EXPECT_EQ("Coast <walk>", Text(d, IDC_MYALBUM_NAME));
                                EXPECT_EQ("Cornwall", Text(d, IDC_MYALBUM_PLACE));
                                EXPECT_EQ("sea;sand", Text(d, IDC_MYALBUM_KEYWORDS));
                                EXPECT_EQ("Seaside", Selected(d, IDC_MYALBUM_CATEGORY));
                                EXPECT_EQ(2019, Date(d, IDC_MYALBUM_DATE).wYear);
                                SetDate(d, IDC_MYALBUM_DATE, 2021, 1, 2);
                                Click(d, IDC_MYALBUM_SUBMIT);
                                return true;
                            }},
                           [&] { return RunAlbumDialog(nullptr, "L", album, 0, &edited, &category); }));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(album, edited);
    // The lookup gives -1 when there is no such category, so the year 2019 is gone from the table
    // and not merely empty.
    EXPECT_EQ(-1, db().GetCategoryUIDByName("L", "2019", 1));
    EXPECT_GT(db().GetCategoryUIDByName("L", "2021", 1), 0);
    // Still one row: the edit has updated the album and not added a second.
    EXPECT_EQ(1, AlbumCount("AlbumG"));
    ExpectConsistent();
}

TEST_F(AlbumDialogsTest, RefusesAnEmptyNameAMissingCategoryAndADuplicateAndStaysOpen)
{
    const int32_t trips = AddCategory("L", "Trips");
    AddAlbum("L", trips, "Coast");
    // Each case breaks one rule and keeps the others, so exactly one message is expected. A tab
    // counts as a blank in the first.
    struct Case {
        const char* name;
        const char* category;
        const char* message;
    } cases[] = {
        {" \t  ", "Trips", "IDS_ALBUM_NONAMEERROR"},
        {"Hills", "   ", "IDS_SELECTALBUM_CATEGORY"},
        {"Coast", "Trips", "Album \"Coast\" already exists, please use another name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_messages.clear();
        bool stayedOpen = false;
        const bool ok = WithDialog(IDC_MYALBUM_NAME,
                                   {[&](HWND d) {
                                        Type(d, IDC_MYALBUM_NAME, c.name);
                                        Type(d, IDC_MYALBUM_CATEGORY, c.category);
                                        Click(d, IDC_MYALBUM_SUBMIT);
                                        // Looked at between the refused submit and the cancel.
                                        // Both are sent and not posted, so this is the state the
                                        // refusal left behind.
                                        stayedOpen = IsWindow(d) && IsWindowVisible(d);
                                        Click(d, IDC_MYALBUM_CANCEL);
                                        return true;
                                    }},
                                   [&] { return RunAlbumDialog(nullptr, "L", 0, trips, nullptr, nullptr); });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(stayedOpen);
        // The whole list is compared, so a second message, or one raised by the cancel, would fail
        // the case too.
        EXPECT_EQ(std::vector<std::string>{c.message}, m_messages);
        EXPECT_EQ(1, AlbumCount("AlbumG"));
    }
    ExpectConsistent();
}

TEST_F(AlbumDialogsTest, AVideoAlbumTakesTheMediaWordingAndItsOwnTable)
{
    const int32_t clips = AddCategory("V", "Clips");
    AddAlbum("V", clips, "Holiday");
    int32_t album = 0, category = 0;
    ASSERT_TRUE(WithDialog(IDC_MYALBUM_NAME,
                           {[&](HWND d) {
                                EXPECT_EQ("IDD_134_ADDNEWTITLE_V", Text(d, IDC_MYALBUM_TITLE));
                                // The first submit is refused for the name that is taken and the
                                // dialog stays, so the second name can be typed into the same
                                // window. The second submit ends the dialog, so nothing may touch
                                // it after that.
                                Type(d, IDC_MYALBUM_NAME, "Holiday");
                                Click(d, IDC_MYALBUM_SUBMIT);
                                Type(d, IDC_MYALBUM_NAME, "Birthday");
                                Click(d, IDC_MYALBUM_SUBMIT);
                                return true;
                            }},
                           [&] { return RunAlbumDialog(nullptr, "V", 0, clips, &album, &category); }));
    EXPECT_EQ(std::vector<std::string>{"IDS_ALBUM_DUPERROR_V"}, m_messages);
    // The category was passed in and not chosen, so the same one has to come back.
    EXPECT_EQ(clips, category);
    EXPECT_EQ("Birthday", Field(SqlText("Select Name from AlbumV where UID=%d", album)));
    EXPECT_EQ(album, db().GetCategoryDUID(clips));
    EXPECT_EQ(0, AlbumCount("AlbumG"));
    // No year categories for videos.
    EXPECT_EQ(0, db().QueryInt("Select count(*) from Category c join Branch b on b.UID=c.PUID where b.FID=1"));
}

TEST_F(AlbumDialogsTest, AnAlbumWhoseDateIsDamagedOrOutOfRangeOpensOnToday)
{
    const int32_t trips = AddCategory("L", "Trips");
    const int32_t album = AddAlbum("L", trips, "Coast");
    // In turn: no date at all, a year before the first one SYSTEMTIME can hold, a year of five
    // digits, and a well-formed date whose day does not exist. The last would slip through a check
    // of the format alone.
    for (const char* stored : {"garbage", "0001-01-01", "12345-02-03", "2020-02-31"}) {
        SCOPED_TRACE(stored);
        db().ExecSQL(SqlText("Update AlbumG Set TakeDate='%q' where UID=%d", stored, album));
        WithDialog(IDC_MYALBUM_NAME,
                   {[&](HWND d) {
                       EXPECT_EQ(CurrentYear(), Date(d, IDC_MYALBUM_DATE).wYear);
                       Click(d, IDC_MYALBUM_CANCEL);
                       return true;
                   }},
                   [&] { return RunAlbumDialog(nullptr, "L", album, 0, nullptr, nullptr); });
    }
    EXPECT_TRUE(m_messages.empty());
}

// The album's date picker shows the date only: what is written keeps the
// time of day stored with it, whether the date stays or changes, and a web
// album's service gets the text the row keeps; the year category follows
// the date.
TEST_F(AlbumDialogsTest, AnAlbumKeepsTheTimeOfDayItsDatePickerDoesNotShow)
{
    // A case that picks a date changes the date part only: 2009-07-05 10:00:00 with 2011-03-04
    // picked becomes 2011-03-04 10:00:00, although the picker was set with a time of zero.
    struct Case {
        const char* what;
        const char* type;
        int year, month, day;  // the date picked; 0: the date left as shown
        const char* written;
    } const cases[] = {
        {"name only", "L", 0, 0, 0, "2009-07-05 10:00:00"},
        {"a new date", "L", 2011, 3, 4, "2011-03-04 10:00:00"},
        {"a video album", "V", 2011, 3, 4, "2011-03-04 10:00:00"},
        {"a web album", "O", 0, 0, 0, "2009-07-05 10:00:00"},
    };
    // The web album's case needs a service that accepts; with the default refusal its row would
    // not be written.
    m_host.serviceTakes = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* table = std::string(c.type) == "V" ? "AlbumV" : "AlbumG";
        // Each case gets a category of its own. Two of them are local albums renamed to "Coast
        // walk", and no message may come: the same name in another category is no duplicate.
        const int32_t album = AddAlbum(c.type, AddCategory(c.type, c.what), "Coast");
        db().ExecSQL(SqlText("Update %s Set TakeDate='2009-07-05 10:00:00' where UID=%d", table, album));
        m_host.sentDates.clear();
        int32_t edited = 0, category = 0;
        ASSERT_TRUE(WithDialog(IDC_MYALBUM_NAME,
                               {[&](HWND d) {
                                   EXPECT_EQ(2009, Date(d, IDC_MYALBUM_DATE).wYear);
                                   Type(d, IDC_MYALBUM_NAME, "Coast walk");
                                   if (c.year)
                                       SetDate(d, IDC_MYALBUM_DATE, c.year, c.month, c.day);
                                   Click(d, IDC_MYALBUM_SUBMIT);
                                   return true;
                               }},
                               [&] { return RunAlbumDialog(nullptr, c.type, album, 0, &edited, &category); }));
        // The text after the expectation is evaluated only when it fails, and then the list has a
        // first element, so front() is never called on an empty one.
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_EQ("Coast walk", Field(SqlText("Select Name from %s where UID=%d", table, album)));
        EXPECT_EQ(c.written, Field(SqlText("Select TakeDate from %s where UID=%d", table, album)));
        // Only a web album goes to the service, once, and with the same text as the row, time of
        // day included. The other types must send nothing.
        EXPECT_EQ(m_host.sentDates,
                  std::string(c.type) == "O" ? std::vector<std::string>{c.written} : std::vector<std::string>{});
        if (std::string(c.type) == "L") {
            // The year category is named by the first four characters of the written date, "2009"
            // or "2011" here.
            const int32_t year = db().GetCategoryUIDByName("L", std::string(c.written).substr(0, 4).c_str(), 1);
            ASSERT_GT(year, 0);
            EXPECT_EQ(album, db().GetCategoryDUID(year));
        }
    }
}

TEST_F(AlbumDialogsTest, AWebAlbumTheServiceRefusesIsNotWritten)
{
    AddCategory("O", "Shared");
    // serviceTakes is false here, so the submit reaches the service and is turned down. The dialog
    // must stay open for another try, and the cancel then ends it.
    const bool ok = WithDialog(IDC_MYALBUM_NAME,
                               {[&](HWND d) {
                                    Type(d, IDC_MYALBUM_NAME, "Party");
                                    Click(d, IDC_MYALBUM_SUBMIT);
                                    EXPECT_TRUE(IsWindowVisible(d));
                                    Click(d, IDC_MYALBUM_CANCEL);
                                    return true;
                                }},
                               [&] { return RunAlbumDialog(nullptr, "O", 0, 0, nullptr, nullptr); });
    EXPECT_FALSE(ok);
    // One submit makes one call, and the row count below shows that nothing was written ahead of
    // the answer.
    EXPECT_EQ(1, m_host.serviceCalls);
    EXPECT_EQ(0, AlbumCount("AlbumG"));
}

TEST_F(AlbumDialogsTest, TheWallpaperAlbumDialogMakesAnAlbumAndRefusesASecondOfTheName)
{
    AddCategory("W", "Nature");
    int32_t album = 0, category = 0;
    // Type W opens a dialog with controls of its own, so the script waits for another marker than
    // in the tests above.
    ASSERT_TRUE(WithDialog(IDC_ALBUMDLG_NAME,
                           {[&](HWND d) {
                               EXPECT_EQ("IDD_133_ADDNEWTITLE", Text(d, IDC_ALBUMDLG_TITLE));
                               Type(d, IDC_ALBUMDLG_NAME, "Trees");
                               Type(d, IDC_ALBUMDLG_NOTES, "green");
                               Shot(d, "wallpaper-album-dialog.bmp");
                               Click(d, IDC_ALBUMDLG_SUBMIT);
                               return true;
                           }},
                           [&] { return RunAlbumDialog(nullptr, "W", 0, 0, &album, &category); }));
    EXPECT_EQ("Trees", Field(SqlText("Select Name from AlbumW where UID=%d", album)));
    EXPECT_EQ(category, db().GetCategoryUIDByName("W", "Nature", 0));
    EXPECT_EQ(album, db().GetCategoryDUID(category));
    // The same name again in the category made use of above. The step cancels after the refusal,
    // which gives the false result.
    EXPECT_FALSE(WithDialog(IDC_ALBUMDLG_NAME,
                            {[&](HWND d) {
                                Type(d, IDC_ALBUMDLG_NAME, "Trees");
                                Click(d, IDC_ALBUMDLG_SUBMIT);
                                Click(d, IDC_ALBUMDLG_CANCEL);
                                return true;
                            }},
                            [&] { return RunAlbumDialog(nullptr, "W", 0, category, nullptr, nullptr); }));
    EXPECT_EQ(std::vector<std::string>{"Album \"Trees\" already exists, please use another name."}, m_messages);
    EXPECT_EQ(1, AlbumCount("AlbumW"));
}

TEST_F(AlbumDialogsTest, TheImportPickerMakesItsNewAlbumWithTheAlbumDialogAndFilesIntoIt)
{
    CImportManager manager;
    CPixImage image;
    ASSERT_TRUE(image.Create(64, 48, 24, PIXIMAGE_FORMAT_JPG));
    for (const char* name : {"one.jpg", "two.jpg"}) {
        // The staged entry carries only a name, so the picture is saved under that same name in
        // the manager's temporary folder for the picker to find.
        ASSERT_TRUE(image.Save(JoinPath(manager.GetTempFolder(), name), PIXIMAGE_FORMAT_JPG));
        XmlElementPtr entry;
        ASSERT_EQ(S_OK, db().GetXmlDocument()->createElement(_bstr_t("Import"), entry.GetAddressOf()));
        SetXMLAttribute(entry.Get(), "Name", name);
        manager.AddToStagedList(entry.Get());
    }
    CSelectAlbumDlg picker(db(), manager, "L", 0);
    // What the program installs for the import.
    picker.SetNewAlbumEditor(&RunNewAlbumDialog);
    // Without an album of the kind the picker goes straight to a new one.
    const INT_PTR result = WithDialog(IDC_MYALBUM_NAME,
                                      {[&](HWND d) {
                                          Type(d, IDC_MYALBUM_NAME, "Camera roll");
                                          Type(d, IDC_MYALBUM_CATEGORY, "Imports");
                                          Click(d, IDC_MYALBUM_SUBMIT);
                                          return true;
                                      }},
                                      [&] { return picker.DoModal(); });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(m_messages.empty());
    const int32_t album = Album("Camera roll");
    ASSERT_GT(album, 0);
    EXPECT_EQ(album, picker.GetAlbumUID());
    EXPECT_EQ(db().GetCategoryUIDByName("L", "Imports", 0), picker.GetCategoryUID());
    // The picker's own count and the library's are both checked, so a picture counted but not
    // stored would be noticed.
    EXPECT_EQ(2, picker.GetFiledCount());
    EXPECT_EQ(2, db().GetAlbumPhotoCount(album, "L"));
    ExpectConsistent();
}

// --- photo dialogs ----------------------------------------------------------

class PhotoDialogsTest : public AlbumDialogsTest {
protected:
    // After this m_photos holds one, two and three of the album Coast at indexes 0 to 2 and rose
    // of Garden at index 3. The tests rely on these places: m_photos[1] is the middle picture of
    // Coast, with a neighbour on each side.
    void SetUp() override
    {
        AlbumDialogsTest::SetUp();
        m_trips = AddCategory("L", "Trips");
        m_family = AddCategory("L", "Family");
        m_coast = AddAlbum("L", m_trips, "Coast");
        m_garden = AddAlbum("L", m_family, "Garden");
        for (const char* name : {"one", "two", "three"})
            m_photos.push_back(AddPhoto("L", m_coast, name));
        m_photos.push_back(AddPhoto("L", m_garden, "rose"));
    }
    int Count(int32_t album) { return db().GetAlbumPhotoCount(album, "L"); }

    int32_t m_trips = 0, m_family = 0, m_coast = 0, m_garden = 0;
    std::vector<int32_t> m_photos;
};

TEST_F(PhotoDialogsTest, PropertiesChangingOnlyTheTextsTouchNothingElse)
{
    const int32_t two = m_photos[1];
    ASSERT_TRUE(WithDialog(IDC_PHOTOINFO_NAME,
                           {[&](HWND d) {
                               EXPECT_EQ("two", Text(d, IDC_PHOTOINFO_NAME));
                               EXPECT_EQ("Trips", Selected(d, IDC_PHOTOINFO_CATEGORY));
                               EXPECT_EQ("Coast", Selected(d, IDC_PHOTOINFO_ALBUM));
                               Shot(d, "photo-properties-dialog.bmp");
                               Type(d, IDC_PHOTOINFO_NAME, " Second ");
                               Type(d, IDC_PHOTOINFO_NOTES, "at noon");
                               Click(d, IDC_PHOTOINFO_SUBMIT);
                               return true;
                           }},
                           [&] { return EditPhotoProperties(nullptr, "L", m_coast, two); }));
    EXPECT_EQ("Second", Field(SqlText("Select Name from Photo where UID=%d", two)));
    EXPECT_EQ("at noon", Field(SqlText("Select Notes from Photo where UID=%d", two)));
    // The order is compared, not just the count: saving texts must not take the picture out of the
    // middle and add it again at the end.
    EXPECT_EQ(OrderedPhotos("L", m_coast), std::vector<int32_t>(m_photos.begin(), m_photos.begin() + 3));
    EXPECT_EQ(3, Count(m_coast));
    EXPECT_TRUE(PhotoFileIn("L", m_coast, two));
    ExpectConsistent();
}

TEST_F(PhotoDialogsTest, PropertiesMoveAPhotoWithItsFileAndRefuseBlanksAndEmptyAlbums)
{
    AddCategory("L", "Empty");
    const int32_t two = m_photos[1];
    ASSERT_TRUE(WithDialog(IDC_PHOTOINFO_NAME,
                           {[&](HWND d) {
                                // Every submit in this first step is refused, so the dialog stays
                                // and the choices go on in it. The blank name gives the first
                                // message; it is then typed properly, so that the second message
                                // can only come from the missing album.
                                Type(d, IDC_PHOTOINFO_NAME, "   ");
                                Click(d, IDC_PHOTOINFO_SUBMIT);
                                Type(d, IDC_PHOTOINFO_NAME, "two");
                                // A category without albums leaves nothing to choose.
                                EXPECT_TRUE(Choose(d, IDC_PHOTOINFO_CATEGORY, "Empty"));
                                Click(d, IDC_PHOTOINFO_SUBMIT);
                                // Back on the first category its album is chosen again.
                                EXPECT_TRUE(Choose(d, IDC_PHOTOINFO_CATEGORY, "Trips"));
                                EXPECT_EQ("Coast", Selected(d, IDC_PHOTOINFO_ALBUM));
                                EXPECT_TRUE(Choose(d, IDC_PHOTOINFO_CATEGORY, "Family"));
                                EXPECT_EQ("Garden", Selected(d, IDC_PHOTOINFO_ALBUM));
                                return true;
                            },
                            [](HWND d) {
                                Click(d, IDC_PHOTOINFO_SUBMIT);
                                return true;
                            }},
                           [&] { return EditPhotoProperties(nullptr, "L", m_coast, two); }));
    EXPECT_EQ((std::vector<std::string>{"IDS_PHOTO_NONAMEERROR", "IDS_SELECTALBUM_ALBUM"}), m_messages);
    EXPECT_EQ((std::vector<int32_t>{m_photos[0], m_photos[2]}), OrderedPhotos("L", m_coast));
    // The moved picture goes behind the one already there, and the album it left closes up around
    // it.
    EXPECT_EQ((std::vector<int32_t>{m_photos[3], two}), OrderedPhotos("L", m_garden));
    EXPECT_EQ(two, db().GetAlbumDUID(m_garden, false));
    EXPECT_EQ(m_garden, db().GetCategoryDUID(m_family));
    EXPECT_TRUE(PhotoFileIn("L", m_garden, two));
    // The move must not leave a copy of the file behind in the old album.
    EXPECT_FALSE(Exists(StorePhotoFile(db().GetDataFolder(), "L", m_coast, two, true)));
    ExpectConsistent();
}

TEST_F(PhotoDialogsTest, AMoveThatFailsLeavesRowAndFileAsTheyWere)
{
    const int32_t two = m_photos[1];
    // breakIt sets up the obstacle before the dialog opens, and mendIt clears it away once the
    // dialog is closed.
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    } cases[] = {
        {"the file cannot go",
         // A folder where the file would go: the move cannot replace it.
         [&] { CreateDirectoryA(StorePhotoFile(db().GetDataFolder(), "L", m_garden, two, true), nullptr); },
         [&] { RemoveDirectoryA(StorePhotoFile(db().GetDataFolder(), "L", m_garden, two, true)); }},
        {"the library refuses the rows",
         [&] {
             // The trigger stops any update that sets a photo's PUID, so the failure comes from
             // the library and not from the file system. The file must then be found in its old
             // place as well.
             db().ExecSQL("Create Trigger refuse Before Update Of PUID On Photo "
                          "Begin Select Raise(Abort, 'refused'); End");
         },
         [&] { db().ExecSQL("Drop Trigger refuse"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        c.breakIt();
        const bool ok = WithDialog(IDC_PHOTOINFO_NAME,
                                   {[&](HWND d) {
                                       Type(d, IDC_PHOTOINFO_NAME, "renamed");
                                       EXPECT_TRUE(Choose(d, IDC_PHOTOINFO_CATEGORY, "Family"));
                                       Click(d, IDC_PHOTOINFO_SUBMIT);
                                       EXPECT_TRUE(IsWindowVisible(d));
                                       Click(d, IDC_PHOTOINFO_CANCEL);
                                       return true;
                                   }},
                                   [&] { return EditPhotoProperties(nullptr, "L", m_coast, two); });
        // Cleared before the checks, because the last of them expects nothing at the target path
        // and the next case needs the library without the obstacle.
        c.mendIt();
        EXPECT_FALSE(ok);
        EXPECT_EQ(1u, m_messages.size());
        // The new name was valid by itself, yet it must not be stored when the move fails: the
        // submit is done as a whole or not at all.
        EXPECT_EQ("two", Field(SqlText("Select Name from Photo where UID=%d", two)));
        EXPECT_EQ(std::vector<int32_t>(m_photos.begin(), m_photos.begin() + 3), OrderedPhotos("L", m_coast));
        EXPECT_TRUE(PhotoFileIn("L", m_coast, two));
        EXPECT_FALSE(Exists(StorePhotoFile(db().GetDataFolder(), "L", m_garden, two, true)));
        ExpectConsistent();
    }
}

TEST_F(PhotoDialogsTest, ThePhotoDialogWritesEveryFieldAndMovesFromTheMiddleOfAnAlbum)
{
    const int32_t two = m_photos[1];
    // Gives the picture a score, a place and an empty date, so the dialog has something to show in
    // each and the date has to fall back.
    db().ExecSQL(SqlText("Update Photo Set Score=4, TakeDate='', TakePlace='Bay' where UID=%d", two));
    db().SetKeywords(two, "sea", CAlbumDB::LinkOwner::Photo, true);
    ASSERT_TRUE(WithDialog(IDC_MYPHOTO_NAME,
                           {[&](HWND d) {
                                EXPECT_EQ("two", Text(d, IDC_MYPHOTO_NAME));
                                EXPECT_EQ("Bay", Text(d, IDC_MYPHOTO_PLACE));
                                EXPECT_EQ("sea", Text(d, IDC_MYPHOTO_KEYWORDS));
                                EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, IDC_MYPHOTO_SCORE4));
                                // No date: today.
                                EXPECT_EQ(CurrentYear(), Date(d, IDC_MYPHOTO_DATE).wYear);
                                Shot(d, "photo-dialog.bmp");
                                Type(d, IDC_MYPHOTO_PERSONS, "Ann");
                                // BM_CLICK presses the radio button itself, so its mark moves and
                                // the dialog is told. Click would only tell the dialog and leave
                                // score 4 marked.
                                SendDlgItemMessageA(d, IDC_MYPHOTO_SCORE2, BM_CLICK, 0, 0);
                                EXPECT_TRUE(Choose(d, IDC_MYPHOTO_CATEGORY, "Family"));
                                return true;
                            },
                            [](HWND d) {
                                Click(d, IDC_MYPHOTO_SUBMIT);
                                return true;
                            }},
                           [&] { return EditPhotoAttributes(nullptr, "L", m_coast, two, false); }));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ("2", Field(SqlText("Select Score from Photo where UID=%d", two)));
    char today[16];
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    std::snprintf(today, sizeof(today), "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    // The date was not touched in the dialog, but the day the picker showed in place of the empty
    // one is written with the rest.
    EXPECT_EQ(today, Field(SqlText("Select TakeDate from Photo where UID=%d", two)));
    EXPECT_EQ("Ann", std::string(db().GetPersons(two, CAlbumDB::LinkOwner::Photo)));
    EXPECT_EQ((std::vector<int32_t>{m_photos[0], m_photos[2]}), OrderedPhotos("L", m_coast));
    EXPECT_EQ((std::vector<int32_t>{m_photos[3], two}), OrderedPhotos("L", m_garden));
    EXPECT_EQ(two, db().GetAlbumDUID(m_garden, false));
    EXPECT_TRUE(PhotoFileIn("L", m_garden, two));
    ExpectConsistent();
}

// Names, notes and places hold quotes, "<", ">" and "&" (an import keeps
// them from the file name): every dialog shows them, a Submit that changes
// only another field writes them back exactly as they were (blanks at their
// ends too), one that types them stores what was typed without the blanks
// around it, and a web item's record for the service carries them whole.
TEST_F(PhotoDialogsTest, TextsWithQuotesAndMarkupCharactersAreKeptAndStoredAsTyped)
{
    // Blanks at both ends, as the dialog itself would not store them; this text can only stay
    // whole if an untouched field is written back as it was.
    const std::string storedName = "  it's <a> & \"b\"  ";
    const std::string storedNotes = "Tom's \"best\" <3 & more";
    const std::string storedPlace = "R&D <lab>";
    const std::string typedName = " Ann & Bob's <\"party\"> ";
    const std::string typedNotes = "'a' & \"b\" <c>";
    // What must be stored of typedName: the blanks around it are gone and everything between them
    // is unchanged.
    const std::string keptName = "Ann & Bob's <\"party\">";

    const int32_t clips = AddAlbum("V", AddCategory("V", "Clips"), "Holiday");
    const int32_t video = AddVideo(clips, "clip");
    const int32_t shared = AddCategory("O", "Shared");
    const int32_t webAlbum = AddAlbum("O", shared, "Party");
    const int32_t webPhoto = AddPhoto("O", webAlbum, "cake");
    const int32_t wallpapers = AddAlbum("W", AddCategory("W", "Nature"), "Trees");
    const int32_t videoAlbum = AddAlbum("V", AddCategory("V", "Films"), "Rome");
    const int32_t localAlbum = AddAlbum("L", m_trips, "Hills");
    m_host.serviceTakes = true;

    // These change a field that is not one of the texts, so the first submit of a case has
    // something to write while the texts stay untouched.
    auto score2 = [](HWND d) { SendDlgItemMessageA(d, IDC_MYPHOTO_SCORE2, BM_CLICK, 0, 0); };
    auto newDate = [](HWND d) { SetDate(d, IDC_MYALBUM_DATE, 2015, 6, 7); };
    // One dialog on one row. open is called twice for each case, so it must work again from the
    // state the first submit left.
    struct Case {
        const char* what;
        const char* table;
        int32_t uid;
        int nameId, notesId, placeId, submitId;  // placeId 0: no place
        std::function<void(HWND)> changeAnother;
        std::string another;  // the SQL that reads the other field back
        std::string anotherWritten;
        std::function<bool()> open;
        bool web;
    };
    const Case cases[] = {
        {"photo dialog", "Photo", m_photos[1], IDC_MYPHOTO_NAME, IDC_MYPHOTO_NOTES, IDC_MYPHOTO_PLACE,
         IDC_MYPHOTO_SUBMIT, score2, "Select Score from Photo where UID=%d", "2",
         [&] { return EditPhotoAttributes(nullptr, "L", m_coast, m_photos[1], false); }, false},
        {"video dialog", "Video", video, IDC_MYPHOTO_NAME, IDC_MYPHOTO_NOTES, IDC_MYPHOTO_PLACE, IDC_MYPHOTO_SUBMIT,
         score2, "Select Score from Video where UID=%d", "2",
         [&] { return EditPhotoAttributes(nullptr, "V", clips, video, true); }, false},
        {"web photo dialog", "Photo", webPhoto, IDC_MYPHOTO_NAME, IDC_MYPHOTO_NOTES, IDC_MYPHOTO_PLACE,
         IDC_MYPHOTO_SUBMIT, score2, "Select Score from Photo where UID=%d", "2",
         [&] { return EditPhotoAttributes(nullptr, "O", webAlbum, webPhoto, false); }, true},
        {"properties dialog", "Photo", m_photos[0], IDC_PHOTOINFO_NAME, IDC_PHOTOINFO_NOTES, 0, IDC_PHOTOINFO_SUBMIT,
         [](HWND d) { EXPECT_TRUE(Choose(d, IDC_PHOTOINFO_CATEGORY, "Family")); },
         "Select PUID from Photo where UID=%d", std::to_string(m_garden),
         [&] {
             // The first submit of this case moves the picture from Coast to Garden, so the second
             // opening has to ask for the album it is in now.
             const int32_t album = db().GetParentUID(m_photos[0], "Photo");
             return EditPhotoProperties(nullptr, "L", album, m_photos[0]);
         },
         false},
        {"album dialog", "AlbumG", localAlbum, IDC_MYALBUM_NAME, IDC_MYALBUM_NOTES, IDC_MYALBUM_PLACE,
         IDC_MYALBUM_SUBMIT, newDate, "Select substr(TakeDate,1,10) from AlbumG where UID=%d", "2015-06-07",
         [&] { return RunAlbumDialog(nullptr, "L", localAlbum, 0, nullptr, nullptr); }, false},
        {"video album dialog", "AlbumV", videoAlbum, IDC_MYALBUM_NAME, IDC_MYALBUM_NOTES, IDC_MYALBUM_PLACE,
         IDC_MYALBUM_SUBMIT, newDate, "Select substr(TakeDate,1,10) from AlbumV where UID=%d", "2015-06-07",
         [&] { return RunAlbumDialog(nullptr, "V", videoAlbum, 0, nullptr, nullptr); }, false},
        {"web album dialog", "AlbumG", webAlbum, IDC_MYALBUM_NAME, IDC_MYALBUM_NOTES, IDC_MYALBUM_PLACE,
         IDC_MYALBUM_SUBMIT, newDate, "Select substr(TakeDate,1,10) from AlbumG where UID=%d", "2015-06-07",
         [&] { return RunAlbumDialog(nullptr, "O", webAlbum, 0, nullptr, nullptr); }, true},
        {"wallpaper album dialog", "AlbumW", wallpapers, IDC_ALBUMDLG_NAME, IDC_ALBUMDLG_NOTES, 0, IDC_ALBUMDLG_SUBMIT,
         [](HWND d) { Type(d, IDC_ALBUMDLG_CATEGORY, "Forest"); },
         "Select c.Name from AlbumW a join Category c on c.UID=a.PUID where a.UID=%d", "Forest",
         [&] { return RunAlbumDialog(nullptr, "W", wallpapers, 0, nullptr, nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        // Written straight into the row, past the dialogs, since typing the name would lose the
        // blanks at its ends.
        db().ExecSQL(SqlText("Update %s Set Name='%q', Notes='%q' where UID=%d", c.table, storedName.c_str(),
                             storedNotes.c_str(), c.uid));
        if (c.placeId)
            db().ExecSQL(SqlText("Update %s Set TakePlace='%q' where UID=%d", c.table, storedPlace.c_str(), c.uid));
        // Gives name, notes and place in the same order as the host's sentTexts, with the place
        // left out where the dialog has none.
        auto texts = [&]() {
            std::vector<std::string> row{Field(SqlText("Select Name from %s where UID=%d", c.table, c.uid)),
                                         Field(SqlText("Select Notes from %s where UID=%d", c.table, c.uid))};
            if (c.placeId)
                row.push_back(Field(SqlText("Select TakePlace from %s where UID=%d", c.table, c.uid)));
            return row;
        };

        // Another field changed: the texts go back as they were.
        m_host.sentTexts.clear();
        ASSERT_TRUE(WithDialog(c.nameId,
                               {[&](HWND d) {
                                   EXPECT_EQ(storedName, Text(d, c.nameId));
                                   EXPECT_EQ(storedNotes, Text(d, c.notesId));
                                   c.changeAnother(d);
                                   Click(d, c.submitId);
                                   return true;
                               }},
                               c.open));
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        // Shows that the submit did write the row. Without it, unchanged texts would prove
        // nothing, as they would also be there if the submit had done nothing.
        EXPECT_EQ(c.anotherWritten, Field(SqlText(c.another.c_str(), c.uid)));
        std::vector<std::string> stored{storedName, storedNotes};
        if (c.placeId)
            stored.push_back(storedPlace);
        EXPECT_EQ(stored, texts());
        using Sent = std::vector<std::vector<std::string>>;
        if (c.web) {
            // Exactly one record went to the service, with the blanks at the ends of the name and
            // the markup characters still in it.
            EXPECT_EQ(Sent({{storedName, storedNotes, storedPlace}}), m_host.sentTexts);
        }

        // Typed: stored as typed, without the blanks around it.
        m_host.sentTexts.clear();
        // Starts from the row the first half left. The place is not typed in this half, so it must
        // still be the stored one afterwards.
        ASSERT_TRUE(WithDialog(c.nameId,
                               {[&](HWND d) {
                                   Type(d, c.nameId, typedName.c_str());
                                   Type(d, c.notesId, typedNotes.c_str());
                                   Click(d, c.submitId);
                                   return true;
                               }},
                               c.open));
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        std::vector<std::string> typed{keptName, typedNotes};
        if (c.placeId)
            typed.push_back(storedPlace);
        EXPECT_EQ(typed, texts());
        if (c.web) {
            EXPECT_EQ(Sent({{keptName, typedNotes, storedPlace}}), m_host.sentTexts);
        }
    }
    ExpectConsistent();
}

// --- the move-album and picture order bars ---------------------------------

class BarsTest : public PhotoDialogsTest {
protected:
    // The rows and their frame come on top of the photo library. The pointers taken here belong to
    // m_rows and are good only until it is destroyed.
    void SetUp() override
    {
        PhotoDialogsTest::SetUp();
        ASSERT_TRUE(m_rows.Create("bars"));
        m_frame = m_rows.Frame();
        m_splitter = &m_rows.Splitter();
        m_list = DYNAMIC_DOWNCAST(CVellumarView, m_splitter->GetRowPane(kMainListRow));
        // The cast gives null if the pane is of another class, and the test stops here instead of
        // at its first use of the list.
        ASSERT_NE(m_list, nullptr);
    }
    void TearDown() override
    {
        // The windows go first, while the host, the message handler and the library they may still
        // use are in place.
        m_rows.Destroy();
        m_frame = nullptr;
        m_splitter = nullptr;
        PhotoDialogsTest::TearDown();
    }
    // Shows the bar's row and the main list with the album, as the main
    // window does.
    void ShowRows(int barRow, int32_t album, bool dragMode)
    {
        // The list must be filled before a test enters a bar's mode or ticks a picture, so this
        // ends only when the pictures are there.
        m_splitter->ShowRow(barRow);
        m_splitter->ShowRow(kMainListRow);
        m_splitter->HideRow(1);
        // Shown rows are numbered by position: the bar stands second.
        m_splitter->SetRowInfo(1, barRow == kOrderPagesRow ? 34 : 70, 20);
        m_splitter->RecalcLayout();
        m_list->SetThumbnailMode(true);
        m_list->SetDragMode(dragMode);
        CSQLiteCursor rows = CAlbumDB::QueryAlbumPhotos("L", album);
        m_list->FillFromQuery(rows, StoreThumbFolder(db().GetDataFolder(), "L", album), 0);
        // Waits for the loader to finish as well as for an item to appear. An album without
        // pictures would therefore run into the time limit. A failure here leaves only this
        // function; the calling test goes on.
        ASSERT_TRUE(Pump([&] { return !m_list->IsLoaderRunning() && m_list->GetListCtrl().GetItemCount() > 0; }));
    }
    bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 10000)
    {
        return PumpMessagesUntil(done, timeoutMs);
    }
    // Lets the windows paint before a screenshot.
    void Settle()
    {
        // The redraw is forced at once and the messages are then pumped for 300 ms, so that work
        // the windows queued while painting is done too.
        m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const DWORD until = GetTickCount() + 300;
        Pump([&] { return GetTickCount() >= until; });
    }
    std::vector<int32_t> ListOrder()
    {
        // The key of a list item is the photo's uid as text. The result is the order on the
        // screen, to be compared with the order the library keeps.
        std::vector<int32_t> uids;
        for (int i = 0; i < m_list->GetListCtrl().GetItemCount(); ++i)
            uids.push_back(atoi(m_list->GetItemKey(i)));
        return uids;
    }

    CTestRows m_rows;
    CFrameWnd* m_frame = nullptr;
    CTabView1* m_splitter = nullptr;
    CVellumarView* m_list = nullptr;
};

// Both bars line their controls up from the bar's ends, 10 pixels in and
// 5 down: each control after the previous one and its gap, the buttons
// ending at the right end, the move bar's album column over its album
// list; nothing overlaps (a caption over the category list hid its arrow)
// or leaves the bar, and a wider bar keeps it so.
TEST_F(BarsTest, BothBarsLineTheirControlsUpFromTheirEndsAtAnyWidth)
{
    // Neither value is the id of a control, so one field can hold an end of the bar or a control
    // to line up with.
    enum { kLeftEnd = 0, kRightEnd = -1 };
    // A row of controls that follow one another. In the order bar the title starts at 10 and the
    // name starts 3 pixels after the title's right edge; the gap of a run's last control is not
    // used.
    struct Run {
        int start;  // kLeftEnd, kRightEnd, or the control whose x it shares
        bool firstLine;
        std::vector<std::pair<int, int>> items;  // control and the gap after it
    };
    struct Case {
        const char* name;
        int row;
        std::vector<Run> runs;
    } const cases[] = {
        {"order bar",
         kOrderPagesRow,
         {{kLeftEnd, true, {{IDC_ORDERPIC_TITLE, 3}, {IDC_ORDERPIC_NAME, 0}}},
          {kRightEnd, true, {{IDC_ORDERPIC_FINISH, 3}, {IDC_ORDERPIC_GOBACK, 0}}}}},
        {"move bar",
         kMoveAlbumRow,
         {{kLeftEnd, true, {{IDC_MOVEALBUM_CATEGORY_CAPTION, 0}, {IDC_MOVEALBUM_CATEGORY_NAME, 1}}},
          {IDC_MOVEALBUM_ALBUMCOMBO_CAPTION, true,
           {{IDC_MOVEALBUM_ALBUM_CAPTION, 0}, {IDC_MOVEALBUM_ALBUM_NAME, 1}, {IDC_MOVEALBUM_SELECTALL, 0}}},
          {kRightEnd, true, {{IDC_MOVEALBUM_FINISH, 1}, {IDC_MOVEALBUM_CANCEL, 0}}},
          {kLeftEnd, false, {{IDC_MOVEALBUM_CATEGORYCOMBO_CAPTION, 1}, {IDC_MOVEALBUM_CATEGORYCOMBO, 0}}},
          {IDC_MOVEALBUM_ALBUM_CAPTION, false, {{IDC_MOVEALBUM_ALBUMCOMBO_CAPTION, 1}, {IDC_MOVEALBUM_ALBUMCOMBO, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd* bar = m_splitter->GetRowPane(c.row);
        ASSERT_NE(bar, nullptr);
        ShowRows(c.row, m_coast, c.row == kOrderPagesRow);
        // The cast tells which bar is in the row. Each is put into its mode first, so that it is
        // measured with its texts filled in.
        if (auto* order = DYNAMIC_DOWNCAST(CCustomerOrderPicTopFormView, bar))
            order->EnterOrderMode("L", m_coast, m_list, [](bool) {});
        else
            DYNAMIC_DOWNCAST(CMoveAlbumFormView, bar)->EnterMoveMode("L", m_coast, m_list);
        // The second width is set on the same bar without entering the mode again, so it shows
        // whether a change of size alone lays the controls out anew.
        for (int width : {1000, 1400}) {
            SCOPED_TRACE(width);
            m_frame->SetWindowPos(nullptr, 0, 0, width, 700, SWP_NOZORDER | SWP_NOACTIVATE);
            m_frame->RecalcLayout();
            CRect client;
            bar->GetClientRect(&client);
            // Turned from screen to the bar's own coordinates, so that the distances from its ends
            // can be compared directly.
            auto rectOf = [&](int id) {
                CRect rect;
                ::GetWindowRect(::GetDlgItem(bar->GetSafeHwnd(), id), &rect);
                bar->ScreenToClient(&rect);
                return rect;
            };
            // Each control is compared with the ones placed before it, over all the runs, so every
            // pair is looked at once for an overlap.
            std::vector<CRect> placed;
            int secondTop = -1;
            for (const Run& run : c.runs) {
                for (size_t i = 0; i < run.items.size(); ++i) {
                    const CRect rect = rectOf(run.items[i].first);
                    SCOPED_TRACE(run.items[i].first);
                    EXPECT_FALSE(rect.IsRectEmpty());
                    if (run.firstLine) {
                        EXPECT_EQ(5, rect.top);
                    } else {
                        // The second line stands below the first, all at one top.
                        EXPECT_GT(rect.top, 5);
                        if (secondTop < 0)
                            secondTop = rect.top;
                        EXPECT_EQ(secondTop, rect.top);
                    }
                    if (i > 0) {
                        EXPECT_EQ(rectOf(run.items[i - 1].first).right + run.items[i - 1].second, rect.left);
                    } else if (run.start == kLeftEnd) {
                        EXPECT_EQ(10, rect.left);
                    } else if (run.start != kRightEnd) {
                        EXPECT_EQ(rectOf(run.start).left, rect.left);
                    }
                    // Only the last control of a right-hand run is tied to the end; those before
                    // it are held by the gaps. In a bar 980 wide the last one must end at 970.
                    if (run.start == kRightEnd && i + 1 == run.items.size()) {
                        EXPECT_EQ(client.right - 10, rect.right);
                    }
                    EXPECT_TRUE(rect.left >= 0 && rect.right <= client.right);
                    for (const CRect& other : placed) {
                        CRect both;
                        EXPECT_FALSE(both.IntersectRect(&rect, &other)) << "overlaps another control";
                    }
                    placed.push_back(rect);
                }
            }
        }
        // The next case shows its own bar and counts on it standing second, so this one has to be
        // out of the way.
        m_splitter->HideRow(c.row);
    }
}

TEST_F(BarsTest, MovingTheTickedPhotosKeepsCountsCoversAndOrderNumbers)
{
    auto* bar = DYNAMIC_DOWNCAST(CMoveAlbumFormView, m_splitter->GetRowPane(10));
    ASSERT_NE(bar, nullptr);
    // The list needs its items before the mode is entered, since ticking goes by their keys.
    ShowRows(10, m_coast, false);
    bar->EnterMoveMode("L", m_coast, m_list);
    HWND view = bar->GetSafeHwnd();
    // The other category with albums is offered, with its album.
    HWND categories = GetDlgItem(view, IDC_MOVEALBUM_CATEGORYCOMBO);
    ASSERT_EQ(1, SendMessageA(categories, CB_GETCOUNT, 0, 0));
    EXPECT_EQ("Garden", Selected(view, IDC_MOVEALBUM_ALBUMCOMBO));
    Settle();
    Shot(m_frame->GetSafeHwnd(), "move-album-bar.bmp");

    // Ticking all and unticking all leaves nothing ticked: Finish moves
    // nothing but still leaves the mode.
    HWND selectAll = GetDlgItem(view, IDC_MOVEALBUM_SELECTALL);
    // BM_CLICK changes the check box and tells the bar, as a person's click does, so the second
    // one unticks what the first has ticked.
    SendMessageA(selectAll, BM_CLICK, 0, 0);
    EXPECT_TRUE(m_list->IsTicked(m_list->GetItemKey(0)));
    SendMessageA(selectAll, BM_CLICK, 0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(m_list->IsTicked(m_list->GetItemKey(i)));
    SendMessageA(GetDlgItem(view, IDC_MOVEALBUM_FINISH), BM_CLICK, 0, 0);
    // The mode is left once, with a refresh asked for, even though no picture was moved.
    EXPECT_EQ(std::vector<bool>{true}, m_host.left);
    EXPECT_EQ(3, Count(m_coast));

    // Two ticked photos go, after the album's own, numbered on from it.
    bar->EnterMoveMode("L", m_coast, m_list);
    // The first and the third picture are ticked, so the one that stays comes from between them.
    // Finish has ended the mode before, which is why it was entered again.
    m_list->SetTicked(m_list->GetItemKey(0), true);
    m_list->SetTicked(m_list->GetItemKey(2), true);
    SendMessageA(GetDlgItem(view, IDC_MOVEALBUM_FINISH), BM_CLICK, 0, 0);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(std::vector<int32_t>{m_photos[1]}, OrderedPhotos("L", m_coast));
    // Rose keeps its place at the head and the two newcomers follow in the order they had in
    // Coast.
    EXPECT_EQ((std::vector<int32_t>{m_photos[3], m_photos[0], m_photos[2]}), OrderedPhotos("L", m_garden));
    // Coast is left with one picture and must name it. Garden must name the last one that arrived.
    EXPECT_EQ(m_photos[1], db().GetAlbumDUID(m_coast, false));
    EXPECT_EQ(m_photos[2], db().GetAlbumDUID(m_garden, false));
    EXPECT_TRUE(PhotoFileIn("L", m_garden, m_photos[0]));
    EXPECT_TRUE(PhotoFileIn("L", m_garden, m_photos[2]));
    ExpectConsistent();
}

TEST_F(BarsTest, DraggingAPictureAndFinishingStoresTheOrderFromOne)
{
    auto* bar = DYNAMIC_DOWNCAST(CCustomerOrderPicTopFormView, m_splitter->GetRowPane(kOrderPagesRow));
    ASSERT_NE(bar, nullptr);
    // Order numbers as an older library left them: from 0, with a gap.
    db().ExecSQL(SqlText("Update Photo Set OrderNum=OrderNum*2-2 where PUID=%d", m_coast));
    ShowRows(kOrderPagesRow, m_coast, true);
    std::vector<bool> left;
    // The callback gets true when an order was stored and false when it was not; left collects
    // both outcomes over the whole test.
    bar->EnterOrderMode("L", m_coast, m_list, [&](bool stored) { left.push_back(stored); });
    Settle();
    Shot(m_frame->GetSafeHwnd(), "order-bar.bmp");

    // The last picture dragged onto the first, with the real mouse.
    CListCtrl& list = m_list->GetListCtrl();
    CRect first, last;
    // The rectangles come in the list's own coordinates and are turned into screen coordinates
    // below, which the real mouse needs.
    list.GetItemRect(0, &first, LVIR_ICON);
    list.GetItemRect(2, &last, LVIR_ICON);
    m_list->ClientToScreen(&first);
    m_list->ClientToScreen(&last);
    SetForegroundWindow(m_frame->GetSafeHwnd());
    auto mouse = [](CPoint at, DWORD flags) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        // Absolute mouse input counts from 0 to 65535 across the screen, whatever its size. On a
        // screen 1024 wide, x = 512 becomes 512 * 65535 / 1023 = 32799.
        input.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        SendInput(1, &input, sizeof(input));
    };
    // Pumps instead of sleeping: the list handles the mouse messages on this thread and would see
    // nothing of the drag during a plain wait.
    auto settle = [&](DWORD ms) {
        const DWORD until = GetTickCount() + ms;
        Pump([&] { return GetTickCount() >= until; }, ms + 1000);
    };
    mouse(last.CenterPoint(), 0);
    settle(100);
    // Pressed only after the pointer has come to rest on the picture, so the press and the start
    // of the drag belong to that item.
    mouse(last.CenterPoint(), MOUSEEVENTF_LEFTDOWN);
    settle(100);
    for (int step = 1; step <= 10; ++step) {
        // Ten even steps, as a hand moves, since a single jump might not be taken for a drag. From
        // x = 250 to x = 50 the first step gives 230 and the tenth 50, while y stays at the last
        // picture's height.
        const CPoint at(last.CenterPoint().x + (first.CenterPoint().x - last.CenterPoint().x) * step / 10,
                        last.CenterPoint().y);
        mouse(at, 0);
        settle(40);
    }
    mouse(first.CenterPoint(), MOUSEEVENTF_LEFTUP);
    // The list is given five seconds to reorder after the button is let go. It is enough here that
    // the dragged picture has come first.
    ASSERT_TRUE(Pump([&] { return ListOrder().front() == m_photos[2]; }, 5000))
        << "the drag did not reorder the list";
    // The order on the screen is taken as it is and must be the one stored; how the other two
    // stand is not laid down by the test.
    const std::vector<int32_t> shown = ListOrder();

    SendMessageA(GetDlgItem(bar->GetSafeHwnd(), IDC_ORDERPIC_FINISH), BM_CLICK, 0, 0);
    EXPECT_EQ(std::vector<bool>{true}, left);
    EXPECT_EQ(shown, OrderedPhotos("L", m_coast));
    // The numbers were 0, 2 and 4 before and must now run from 1 without a gap, not just be in the
    // right order.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}),
              Column(SqlText("Select OrderNum from Photo where PUID=%d order by OrderNum", m_coast)));
    ExpectConsistent();

    // Go back stores nothing.
    bar->EnterOrderMode("L", m_coast, m_list, [&](bool stored) { left.push_back(stored); });
    // The callback must come here too, with false, and the order stored by the earlier Finish
    // stays as it was.
    SendMessageA(GetDlgItem(bar->GetSafeHwnd(), IDC_ORDERPIC_GOBACK), BM_CLICK, 0, 0);
    EXPECT_EQ((std::vector<bool>{true, false}), left);
    EXPECT_EQ(shown, OrderedPhotos("L", m_coast));
}

}  // namespace
