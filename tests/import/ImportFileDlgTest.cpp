// The import's open-file dialog on the system's real dialog: names typed
// and opened come back as paths; Insert walks the shown folder, taking
// every picture (select all) or only the selected ones, never a folder or a
// file of another kind, whatever the case of the extension, and takes a
// name typed into the name box as Open does; the added Cancel ends with
// nothing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/LangText.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "import/ImportFileDlg.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/TestApp.h"

namespace {

// Steps run on the dialog from inside its modal loop, one per tick; a step
// returns false to be tried again at the next tick.
using Step = std::function<bool(CImportFileDlg&)>;
// Points at the step list owned by ImportFileDlgTest::Run and is null outside a run, so a tick
// that comes late finds nothing to do.
std::vector<Step>* g_steps = nullptr;
size_t g_nextStep = 0;

// The timer calls this on the dialog's own thread, out of its modal loop, so a step may touch the
// dialog directly. Until the dialog exists and is visible the tick is let pass. At most one step
// runs per tick. The system gives out timer messages only when no posted message waits, so a click
// or command posted by one step is taken up before the next step runs.
void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    CImportFileDlg* dialog = CImportFileDlg::GetRunning();
    if (!g_steps || g_nextStep >= g_steps->size() || !dialog || !dialog->GetFileDialog() ||
        !IsWindowVisible(dialog->GetFileDialog()))
        return;
    if ((*g_steps)[g_nextStep](*dialog))
        ++g_nextStep;
}

HWND NameField(HWND dialog)
{
    HWND field = GetDlgItem(dialog, 1148);  // the file name combo box
    return field ? field : GetDlgItem(dialog, 1152);  // or the plain field
}

// Types text into the name field and presses the (hidden) Open, as Enter
// in the field does.
bool TypeAndOpen(CImportFileDlg& dialog, const std::string& text)
{
    HWND window = dialog.GetFileDialog();
    HWND field = NameField(window);
    if (!field)
        return false;
    SetWindowTextA(field, text.c_str());
    // The command is posted, not sent: the step returns first and the dialog acts on Open, or
    // closes, from its own loop instead of inside the timer callback. Text ending in a backslash,
    // as the tests use it, moves the dialog to that folder; file names end it.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    return true;
}

// The file list is a list view inside the shell's view window, found by the two class names. The
// answer is null while the dialog has not made them, which ShowsEntries takes as a reason to wait.
HWND ShellList(CImportFileDlg& dialog)
{
    HWND view = FindWindowExA(dialog.GetFileDialog(), nullptr, "SHELLDLL_DefView", nullptr);
    return view ? FindWindowExA(view, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
}

// The names come in the order of the view, so an index into the result is also the item's index in
// the list; Select relies on that. The dialog runs in this process, so the list can write straight
// into the local buffer.
std::vector<std::string> ShownNames(HWND list)
{
    std::vector<std::string> names;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[MAX_PATH] = {0};
        LVITEMA item = {};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
        names.push_back(text);
    }
    return names;
}

// Waits until the view shows the folder's `count` entries.
Step ShowsEntries(size_t count)
{
    // Moving to a folder fills the view some time after the command is posted, so later steps must
    // not run before this one succeeds. The count has to match exactly: a view still showing the
    // previous folder, or only partly filled, is tried again at the next tick.
    return [count](CImportFileDlg& dialog) {
        HWND list = ShellList(dialog);
        return list && ShownNames(list).size() == count;
    };
}

// Selects the shown entries whose names start with one of `prefixes`
// (a view may hide known extensions).
Step Select(std::vector<std::string> prefixes)
{
    // The prefixes are captured by value because the step runs long after Select has returned.
    return [prefixes](CImportFileDlg& dialog) {
        HWND list = ShellList(dialog);
        const std::vector<std::string> names = ShownNames(list);
        for (size_t i = 0; i < names.size(); ++i) {
            const bool wanted = std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) {
                // A case-sensitive prefix test: "b" takes b.JPG, while "a" takes both a.jpg and
                // album.jpg. With no prefixes nothing is wanted and each entry is deselected.
                return names[i].compare(0, p.size(), p) == 0;
            });
            LVITEMA item = {};
            // The mask limits the change to the selected state. Entries that are not wanted get it
            // cleared, so whatever the view had selected before does not survive.
            item.stateMask = LVIS_SELECTED;
            item.state = wanted ? LVIS_SELECTED : 0;
            SendMessageA(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
        }
        return true;
    };
}

Step Press(int id)
{
    return [id](CImportFileDlg& dialog) {
        HWND button = GetDlgItem(dialog.GetChild(), id);
        // The added buttons sit in the dialog's child window, not in the dialog itself. One that
        // is not there or not shown yet makes the step wait.
        if (!button || !IsWindowVisible(button))
            return false;
        // Posted for the same reason as in TypeAndOpen: Insert and Cancel end the dialog, and that
        // should not happen within the step.
        PostMessageA(button, BM_CLICK, 0, 0);
        return true;
    };
}

Step CheckSelectAll()
{
    return [](CImportFileDlg& dialog) {
        // A click, unlike setting the check mark, also notifies the parent window as a person's
        // click does. It is sent, so the box has its new state by the time the next line reads it.
        SendDlgItemMessageA(dialog.GetChild(), CImportFileDlg::kSelectAllId, BM_CLICK, 0, 0);
        return IsDlgButtonChecked(dialog.GetChild(), CImportFileDlg::kSelectAllId) == BST_CHECKED;
    };
}

Step Shoot(const char* name)
{
    return [name](CImportFileDlg& dialog) {
        // The picture is only kept for looking at; the step succeeds whatever comes of it.
        SaveWindowImage(dialog.GetFileDialog(), name);
        return true;
    };
}

// Gives each test a folder with a fixed mix of files, answers message boxes without showing them
// and drives the modal dialog through a list of steps.
class ImportFileDlgTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A real message box would wait for a person and hold up the test. This handler answers OK
        // at once and keeps the text, so that the tests can check that nothing was reported.
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        m_shown = m_folder + "\\shown";
        CreateDirectoryA(m_shown.c_str(), nullptr);
        // A folder whose name looks like a picture, holding a picture.
        CreateDirectoryA((m_shown + "\\album.jpg").c_str(), nullptr);
        // The extensions come in both cases and in two kinds, pictures and clips, with d.png and
        // notes.txt belonging to neither result. The file deep.jpg lies inside the folder
        // album.jpg: it would turn up in a list only if Insert went down into folders.
        for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.png", "notes.txt", "e.avi", "f.MPG",
                                 "album.jpg\\deep.jpg"})
            WriteFile((m_shown + "\\" + name).c_str(), "x");
    }

    void TearDown() override
    {
        // The handler holds a pointer to this fixture, so it is replaced before the fixture goes
        // away.
        AfxSetMessageBoxHandler(m_previousBox);
        LibraryTest::TearDown();
    }

    // Runs the dialog with the steps; true when every step ran.
    INT_PTR Run(CImportFileDlg& dialog, std::vector<Step> steps)
    {
        // The steps live in this call's parameter. The pointer is valid only until the return,
        // which is why it is cleared again after the timer is stopped.
        g_steps = &steps;
        g_nextStep = 0;
        // The timer must be started before DoModal, which does not return until the dialog closes.
        // Without a window the system picks the timer's id, and KillTimer needs that returned id.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, RunStep);
        const INT_PTR result = dialog.DoModal();
        KillTimer(nullptr, timer);
        g_steps = nullptr;
        // The return value is the dialog's own result, IDOK or IDCANCEL. Steps left over, as when
        // the dialog closes too early, show up only through this expectation.
        EXPECT_EQ(steps.size(), g_nextStep) << "every step ran";
        return result;
    }

    std::vector<std::string> ListedNames(const XmlElementPtr& list)
    {
        std::vector<std::string> names;
        if (!list)
            return names;
        // Held until the function returns, so the child elements are both read and released under
        // the document lock.
        CXmlDocumentLock lock;
        for (const XmlElementPtr& child : GetXMLChildElements(list.Get())) {
            EXPECT_STREQ("Image", GetXMLAttribute(child.Get(), "Action"));
            names.push_back(static_cast<const char*>(GetXMLAttribute(child.Get(), "Name")));
        }
        // The order in which Insert walks the folder is not checked; the expected lists are
        // written in sorted order instead.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string In(const char* name) { return m_shown + "\\" + name; }

    std::string m_shown;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

// Label and pattern are each closed by a null, and the literal's own closing null ends the list.
// The pattern shows all eight entries, so it is Insert, not the view, that has to leave out the
// other kinds.
const char kEveryFile[] = "Every file\0*.*\0";
const size_t kShownEntries = 8;  // seven files and the folder

TEST_F(ImportFileDlgTest, NamesTypedAndOpenedComeBackAsPaths)
{
    CImportFileDlg dialog(kEveryFile, false, db().GetXmlDocument());
    // The first step moves the dialog to the folder, the second waits for its files, and the last
    // opens two names at once, each in its own quotes as the dialog expects several names.
    const INT_PTR result = Run(dialog, {[this](CImportFileDlg& d) { return TypeAndOpen(d, m_shown + "\\"); },
                                        ShowsEntries(kShownEntries), Shoot("import_file_dialog.png"),
                                        [](CImportFileDlg& d) { return TypeAndOpen(d, "\"a.jpg\" \"c.jpeg\""); }});
    EXPECT_EQ(IDOK, result);
    EXPECT_FALSE(dialog.GetImportList()) << "Open builds no list: the caller does";
    std::vector<std::string> paths;
    for (const CString& path : dialog.GetPathNames())
        paths.push_back(static_cast<const char*>(path));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ((std::vector<std::string>{In("a.jpg"), In("c.jpeg")}), paths);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ImportFileDlgTest, InsertWalksTheShownFolder)
{
    // In the first case d.png is selected while the box is checked: the selection is ignored and
    // d.png is still left out as no photo. In the second, four prefixes select b.JPG, d.png, the
    // folder album.jpg and notes.txt, and only b.JPG may come back. With nothing selected the list
    // must exist and be empty.
    struct Case {
        const char* name;
        bool video;
        bool selectAll;
        std::vector<std::string> selected;
        std::vector<std::string> expected;
    } cases[] = {
        {"every picture of the folder, selected or not", false, true, {"d"},
         {In("a.jpg"), In("b.JPG"), In("c.jpeg")}},
        {"only the selected pictures", false, false, {"b", "d", "album", "notes"}, {In("b.JPG")}},
        {"nothing selected", false, false, {}, {}},
        {"every clip of the folder", true, true, {}, {In("e.avi"), In("f.MPG")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImportFileDlg dialog(kEveryFile, c.video, db().GetXmlDocument());
        std::vector<Step> steps = {[this](CImportFileDlg& d) { return TypeAndOpen(d, m_shown + "\\"); },
                                   ShowsEntries(kShownEntries), Select(c.selected)};
        // Checked after the selection is made, so that the box has to win over a selection already
        // there.
        if (c.selectAll)
            steps.push_back(CheckSelectAll());
        steps.push_back(Press(CImportFileDlg::kInsertId));
        EXPECT_EQ(IDOK, Run(dialog, steps));
        ASSERT_TRUE(dialog.GetImportList()) << "Insert builds the list";
        EXPECT_EQ(c.expected, ListedNames(dialog.GetImportList()));
        // Insert answers through the list here, so the path names that Open would fill stay empty.
        // The two ways of answering do not mix.
        EXPECT_TRUE(dialog.GetPathNames().empty());
    }
    EXPECT_TRUE(m_messages.empty());
}

// A name typed into the "File name" box, then Insert: the typed file is
// answered as Open answers it, whatever the view shows or has selected.
TEST_F(ImportFileDlgTest, InsertTakesANameTypedIntoTheNameBox)
{
    // This folder holds an a.jpg just as the shown one does, so the returned path tells which of
    // the two folders the name was taken from.
    const std::string other = m_folder + "\\elsewhere";
    CreateDirectoryA(other.c_str(), nullptr);
    WriteFile((other + "\\a.jpg").c_str(), "x");
    struct Case {
        const char* name;
        // When false, the name is typed at the first tick with the dialog visible, without first
        // moving to the test's folder.
        bool openShownFirst;
        std::vector<std::string> selected;
        std::string typed;
        std::string expected;
    } const cases[] = {
        {"a full path, typed as the dialog opens", false, {}, other + "\\a.jpg", other + "\\a.jpg"},
        {"a full path into another folder than the shown one", true, {}, other + "\\a.jpg", other + "\\a.jpg"},
        {"a name of the shown folder, typed over a selection", true, {"a"}, "c.jpeg", In("c.jpeg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImportFileDlg dialog(kEveryFile, false, db().GetXmlDocument());
        std::vector<Step> steps;
        if (c.openShownFirst) {
            steps.push_back([this](CImportFileDlg& d) { return TypeAndOpen(d, m_shown + "\\"); });
            steps.push_back(ShowsEntries(kShownEntries));
            steps.push_back(Select(c.selected));
        }
        // The case is captured by reference, which holds because the array outlives the run. A
        // missing field, or a text that could not be set, gives false and the step is tried again.
        steps.push_back([&c](CImportFileDlg& d) {
            HWND field = NameField(d.GetFileDialog());
            return field && SetWindowTextA(field, c.typed.c_str());
        });
        steps.push_back(Press(CImportFileDlg::kInsertId));
        EXPECT_EQ(IDOK, Run(dialog, steps));
        EXPECT_FALSE(dialog.GetImportList()) << "the caller makes the list of the answered names";
        ASSERT_EQ(1u, dialog.GetPathNames().size());
        // Compared without regard to case, since Windows paths that differ only in case name the
        // same file.
        EXPECT_STRCASEEQ(c.expected.c_str(), dialog.GetPathNames()[0]);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ImportFileDlgTest, TheAddedButtonsCarryTheLanguageTextsAndCancelEndsWithNothing)
{
    CImportFileDlg dialog(kEveryFile, false, db().GetXmlDocument());
    std::vector<std::string> texts;
    const INT_PTR result = Run(dialog, {[&texts](CImportFileDlg& d) {
                                            // The texts are collected in the order Insert, Cancel,
                                            // Select all; the comparison at the end of the test
                                            // counts on that order.
                                            for (int id : {CImportFileDlg::kInsertId, CImportFileDlg::kCancelId,
                                                           CImportFileDlg::kSelectAllId}) {
                                                char text[64] = {0};
                                                GetDlgItemTextA(d.GetChild(), id, text, sizeof(text));
                                                texts.push_back(text);
                                            }
                                            // The dialog's own buttons give way to ours.
                                            HWND ok = GetDlgItem(d.GetFileDialog(), IDOK);
                                            // It does not matter whether the dialog's own Open
                                            // button is missing or only hidden, as long as it
                                            // cannot be seen.
                                            EXPECT_FALSE(ok && IsWindowVisible(ok));
                                            return true;
                                        },
                                        [](CImportFileDlg& d) {
                                            // Made larger, ours stay where the dialog's own are.
                                            HWND dialog = d.GetFileDialog();
                                            RECT before;
                                            // Taken before the resize. The old right edge is
                                            // needed below to tell that the dialog has really laid
                                            // itself out anew.
                                            GetWindowRect(dialog, &before);
                                            // The position is ignored because of SWP_NOMOVE. The
                                            // upper left corner stays, so the right edge moves out
                                            // by 160 and the lower edge by 120.
                                            SetWindowPos(dialog, nullptr, 0, 0, before.right - before.left + 160,
                                                         before.bottom - before.top + 120,
                                                         SWP_NOMOVE | SWP_NOZORDER);
                                            // Each pair is one of the dialog's own buttons and the
                                            // added one that must lie on top of its place.
                                            const int pairs[2][2] = {{IDOK, CImportFileDlg::kInsertId},
                                                                     {IDCANCEL, CImportFileDlg::kCancelId}};
                                            for (const auto& pair : pairs) {
                                                RECT theirs, ours;
                                                GetWindowRect(GetDlgItem(dialog, pair[0]), &theirs);
                                                GetWindowRect(GetDlgItem(d.GetChild(), pair[1]), &ours);
                                                // Window rectangles are in screen coordinates, so
                                                // buttons with different parent windows can be
                                                // compared directly.
                                                EXPECT_EQ(theirs.left, ours.left) << pair[1];
                                                EXPECT_EQ(theirs.top, ours.top) << pair[1];
                                                // If neither set of buttons had moved, the positions
                                                // would still agree. The dialog's own button lying
                                                // beyond the old right edge shows that there was a
                                                // move to follow.
                                                EXPECT_GT(theirs.right, before.right)
                                                    << "the dialog's own moved with the size";
                                            }
                                            return true;
                                        },
                                        Press(CImportFileDlg::kCancelId)});
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_FALSE(dialog.GetImportList());
    EXPECT_TRUE(dialog.GetPathNames().empty());
    // Without a language file a text is its key.
    EXPECT_EQ((std::vector<std::string>{"IDS_OPTIONS_INSERT", "IDS_OPTIONS_CANCEL", "IDS_IMPORTFILE_SELECTALL"}),
              texts);
    EXPECT_TRUE(m_messages.empty());
}

}  // namespace
