// The photo view and the album tabs in the running program's main window
// under Wine: a thumbnail of the local album tab shows its photo in the
// view, the view's edit button shows the photo editor in place of the tab,
// and saving there comes back to the tab with the photo drawn anew; the
// thumbnails' menu, the tabs' layout at full screen, the progress window
// over its tab, the fixed upper splitter and the tree's colours.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/LangText.h"
#include "base/RegistryHelpers.h"
#include "crypt/ContainerWriter.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "bench/fill/LibraryFill.h"
#include "browser/FullScreenBrowserDlg.h"
#include "browser/LefTopTreeView.h"
#include "browser/ListViewEx.h"
#include "browser/ProgressDlg.h"
#include "browser/RightTopFormView.h"
#include "browser/RightTopSortListView.h"
#include "browser/ShowImageFormView.h"
#include "browser/TopFrame.h"
#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/EidtPhotoNamed.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoTopFormView.h"
#include "resources/resource.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMainFrame.h"
#include "tests/support/TestMenus.h"
#include "tests/support/TestWindows.h"
#include "ui/AutoHideBar.h"
#include "ui/TopTabBar.h"
#include "ui/TopView.h"

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    return PumpMessagesUntil(done, timeoutMs, true);
}

std::string WindowText(HWND window)
{
    char text[256] = {0};
    ::SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

class PhotoViewProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library.reset(new CTestLibrary("vl-program-"));
        // The local album tab opens on an album of three photos.
        m_album = m_library->OpenableAlbum("L", 3);
        ASSERT_GT(m_album, 0);
        // The windows read their texts from the chosen language, as in the
        // program, and the views' context menus are pop-ups of the
        // translated tray menu.
        m_previousTexts = SetLangTextSource([](const char* key) { return theApp.GetLangString(key); });
        ASSERT_TRUE(m_main.Create(m_folder.Path(), Language()));
        m_frame = m_main.Frame();
        theApp.BuildTrayMenu();
    }

    virtual const char* Language() const { return "English"; }

    // The local photo tab, its grid loaded with the album's three photos.
    void OpenLocalTab(CTabView1** pane, CListViewEx** grid, CShowImageFormView** view)
    {
        m_frame->SelectTab(kLocalPhotoRow);
        *pane = m_frame->GetCurrentTabPane();
        ASSERT_NE(*pane, nullptr);
        *grid = DYNAMIC_DOWNCAST(CListViewEx, (*pane)->GetListView());
        *view = DYNAMIC_DOWNCAST(CShowImageFormView, (*pane)->GetPhotoView());
        ASSERT_TRUE(*grid && *view);
        CListViewEx* list = *grid;
        ASSERT_TRUE(Pump([&] { return !list->IsLoaderRunning() && list->GetListCtrl().GetItemCount() == 3; }));
    }

    void TearDown() override
    {
        SetLangTextSource(m_previousTexts);
        m_main.Destroy();
        m_frame = nullptr;
        m_library.reset();
    }

    CTempFolder m_folder;
    std::unique_ptr<CTestLibrary> m_library;
    CTestMainFrame m_main;
    int32_t m_album = 0;
    CMainFrame* m_frame = nullptr;
    std::vector<std::string>& m_messages = m_main.messages;
    LangTextSource m_previousTexts = nullptr;
};

TEST_F(PhotoViewProgramTest, TheEditButtonShowsTheEditorAndSavingComesBackToTheRedrawnPhoto)
{
    CTabView1* pane = nullptr;
    CListViewEx* grid = nullptr;
    CShowImageFormView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenLocalTab(&pane, &grid, &view));
    HWND title = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 2);
    HWND pixels = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1);

    // A click on the second thumbnail shows it in the view.
    CRect cell;
    grid->GetListCtrl().GetItemRect(1, &cell, LVIR_ICON);
    CPoint at = cell.CenterPoint();
    grid->ClientToScreen(&at);
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    MoveMouseTo(at);
    MouseButton(true);
    MouseButton(false);
    const bool shownSea2 = Pump([&] { return WindowText(title) == "Sea 2"; });
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-photo-view.bmp");
    ASSERT_TRUE(shownSea2) << WindowText(title) << " at " << at.x << "," << at.y << " selected "
                           << grid->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[1];
    CPixImage* shown = view->GetPictureBox().GetImage();
    ASSERT_NE(shown, nullptr);
    const uint32_t width = shown->GetWidth(), height = shown->GetHeight();
    ASSERT_NE(width, height);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-photo-view.bmp");

    // The edit button: the editor stands in place of the tab, on the photo.
    ::SendMessageA(::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_FULLEDIT), BM_CLICK, 0, 0);
    ASSERT_EQ(m_frame->GetCurrentRow(), static_cast<int>(kPhotoEditorRow));
    auto* editor = DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, m_frame->GetSplitter().GetRowPane(kPhotoEditorRow));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_FALSE(pane->IsWindowVisible());
    ASSERT_NE(editor->GetWorkingPicture(), nullptr);
    EXPECT_EQ(editor->GetWorkingPicture()->GetWidth(), width);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    Pump([] { return false; }, 300);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-photo-editor.bmp");

    // A quarter turn in the editor, then its Save button: back in the tab,
    // the photo shown and described as it now is.
    editor->DoCommand("Rotate", "Right");
    ::SendMessageA(::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITPHOTO_SAVE), BM_CLICK, 0, 0);
    ASSERT_TRUE(Pump([&] { return m_frame->GetCurrentRow() == kLocalPhotoRow; }));
    EXPECT_TRUE(pane->IsWindowVisible());
    shown = view->GetPictureBox().GetImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetWidth(), height);
    EXPECT_EQ(shown->GetHeight(), width);
    EXPECT_EQ(WindowText(pixels), std::to_string(height) + " X " + std::to_string(width));
    CPixImageJPG stored;
    ASSERT_TRUE(stored.Load(StorePhotoFile(g_pAlbumDB->GetDataFolder(), "L", m_album, uid, true)));
    EXPECT_EQ(stored.GetWidth(), height);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

}  // namespace

namespace {

// The edit button hands the selected photo to the editor as the browser
// does: the editor shows the stored picture under its name and keeps the
// album's folder, and leaving it with the picture saved draws the photo's
// thumbnail cell anew from that folder's "TH" folder. The folder was never
// given to the editor, which drew the cell from a path of its own.
TEST_F(PhotoViewProgramTest, TheEditorShowsThePhotoItIsGivenAndRedrawsItsThumbnailFromItsAlbumFolder)
{
    CTabView1* pane = nullptr;
    CListViewEx* grid = nullptr;
    CShowImageFormView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenLocalTab(&pane, &grid, &view));
    HWND title = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 2);
    CRect cell;
    grid->GetListCtrl().GetItemRect(2, &cell, LVIR_ICON);
    CPoint at = cell.CenterPoint();
    grid->ClientToScreen(&at);
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    MoveMouseTo(at);
    MouseButton(true);
    MouseButton(false);
    ASSERT_TRUE(Pump([&] { return WindowText(title) == "Sea 3"; })) << WindowText(title);
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[2];
    const CString dataFolder = g_pAlbumDB->GetDataFolder();

    ::SendMessageA(::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_FULLEDIT), BM_CLICK, 0, 0);
    ASSERT_EQ(m_frame->GetCurrentRow(), static_cast<int>(kPhotoEditorRow));
    auto* editor = DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, m_frame->GetSplitter().GetRowPane(kPhotoEditorRow));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetAlbumFolder(), StoreAlbumFolder(dataFolder, "L", m_album));
    EXPECT_EQ(WindowText(::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITPHOTO_NAME)), "Sea 3");
    // The stored picture, shown.
    CPixImageJPG stored;
    ASSERT_TRUE(stored.Load(StorePhotoFile(dataFolder, "L", m_album, uid, true)));
    const CPixImage* shown = editor->GetPictureBox().GetImage();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetWidth(), stored.GetWidth());
    ASSERT_EQ(shown->GetHeight(), stored.GetHeight());
    for (uint32_t y = 0; y < stored.GetHeight(); y += 17)
        for (uint32_t x = 0; x < stored.GetWidth(); x += 13) {
            const RGBQUAD a = shown->GetPixelColor(x, y, false), b = stored.GetPixelColor(x, y, false);
            ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue) << x << "," << y;
        }
    ASSERT_TRUE(Pump([&] { return !editor->GetShownPictureRect().IsRectEmpty(); }));
    CRect drawn = editor->GetShownPictureRect();
    ::MapWindowPoints(editor->GetSafeHwnd(), editor->GetPictureBox().GetSafeHwnd(), reinterpret_cast<POINT*>(&drawn),
                      2);
    EXPECT_GT(CountPixelsOtherThan(editor->GetPictureBox().GetSafeHwnd(), drawn, RGB(0xE7, 0xE7, 0xE7)),
              drawn.Width() * drawn.Height() / 2)
        << "the picture does not show";
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-editor-opened.bmp");

    // The editor given another album folder, whose thumbnail is green:
    // leaving with the picture saved draws the cell from there.
    const std::string other = m_folder.Path() + "\\other album";
    ASSERT_TRUE(::CreateDirectoryA(other.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((other + "\\TH").c_str(), nullptr));
    {
        CPixImageJPG green;
        ASSERT_TRUE(green.Create(100, 100, 24));
        RGBQUAD c{};
        c.rgbGreen = 255;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                green.SetPixelColor(x, y, c);
        ASSERT_TRUE(green.Save((other + "\\TH\\" + std::to_string(uid) + ".jpg").c_str()));
    }
    ASSERT_TRUE(editor->OpenPictureFile(editor->GetPhotoPath(), other.c_str()));
    editor->DoCommand("Rotate", "Right");
    ::SendMessageA(::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITPHOTO_SAVE), BM_CLICK, 0, 0);
    ASSERT_TRUE(Pump([&] { return m_frame->GetCurrentRow() == kLocalPhotoRow; }));
    Pump([] { return false; }, 300);
    grid->GetListCtrl().GetItemRect(2, &cell, LVIR_ICON);
    const std::vector<DWORD> pixels = WindowPixelsOf(grid->GetSafeHwnd(), cell);
    int green = 0;
    for (DWORD p : pixels)
        green += ((p >> 8) & 0xFF) > 220 && ((p >> 16) & 0xFF) < 40 && (p & 0xFF) < 40 ? 1 : 0;
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-editor-left.bmp");
    EXPECT_GT(green, 1500) << "the cell was not drawn from the editor's album folder";
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// A photo the store keeps in a container opens in the editor when the
// container holds its description (its header text), as the browser shows
// it; one without is no photo of ours: the user is told and the editor
// goes. It opened either way.
TEST_F(PhotoViewProgramTest, AContainerPhotoOpensInTheEditorOnlyWithItsDescription)
{
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[1];
    const CString data = g_pAlbumDB->GetDataFolder();
    const CString plain = StorePhotoFile(data, "L", m_album, uid, true);
    const CString container = StorePhotoFile(data, "L", m_album, uid, false);
    CPixImageJPG stored;
    ASSERT_TRUE(stored.Load(plain));
    std::string jpeg;
    {
        FILE* file = std::fopen(plain, "rb");
        ASSERT_NE(file, nullptr);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            jpeg.append(buffer, n);
        std::fclose(file);
    }
    ASSERT_TRUE(::DeleteFileA(plain));
    g_pAlbumDB->ExecSQL(SqlText("Update Photo Set IsJPG='N' Where UID=%d", static_cast<int>(uid)));
    auto* editor = DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, m_frame->GetSplitter().GetRowPane(kPhotoEditorRow));
    ASSERT_NE(editor, nullptr);
    m_frame->SelectTab(kLocalPhotoRow);
    const struct {
        const char* what;
        std::string description;
        bool opens;
    } cases[] = {
        {"with its description", "<PictureDescription Title=\"Sea 2\"/>", true},
        {"without a description", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContainerSettings settings;
        ASSERT_TRUE(WriteContainerFile(container, settings, reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(),
                                       c.description.data(), c.description.size()));
        m_messages.clear();
        EXPECT_EQ(m_frame->OpenPhotoEditor("L", m_album, uid), c.opens);
        if (c.opens) {
            EXPECT_EQ(m_frame->GetCurrentRow(), static_cast<int>(kPhotoEditorRow));
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
            const CPixImage* shown = editor->GetPictureBox().GetImage();
            ASSERT_NE(shown, nullptr) << "the picture is not shown";
            EXPECT_EQ(shown->GetWidth(), stored.GetWidth());
            EXPECT_EQ(shown->GetHeight(), stored.GetHeight());
            m_frame->ClosePhotoEditor(false);
        } else {
            EXPECT_EQ(m_frame->GetCurrentRow(), static_cast<int>(kLocalPhotoRow)) << "the editor stayed";
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_NE(m_messages[0].find("could not be opened"), std::string::npos) << m_messages[0];
        }
    }
}

}  // namespace

// The signature panel's text button opens the signature text window beside
// it with both signature buttons off; the window's save puts the typed text
// into the editor and brings the placement up, and gives the buttons back.
TEST_F(PhotoViewProgramTest, TheSignatureButtonAsksForTheTextAndTheEditorPlacesIt)
{
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[0];
    ASSERT_TRUE(m_frame->OpenPhotoEditor("L", m_album, uid));
    auto* editor = DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, m_frame->GetSplitter().GetRowPane(kPhotoEditorRow));
    ASSERT_NE(editor, nullptr);
    CAutoHidePageBar& bar = m_frame->GetPageBar();
    CEidtPhotoNamed* panel = nullptr;
    for (int i = 0; i < bar.GetPageCount() && !panel; ++i)
        if (bar.GetPage(i) && bar.GetPage(i)->m_pWnd)
            panel = DYNAMIC_DOWNCAST(CEidtPhotoNamed, bar.GetPage(i)->m_pWnd);
    ASSERT_NE(panel, nullptr);
    HWND textButton = ::GetDlgItem(panel->GetSafeHwnd(), CEidtPhotoNamed::kSignatureTextButton);
    HWND pictureButton = ::GetDlgItem(panel->GetSafeHwnd(), CEidtPhotoNamed::kSignaturePictureButton);
    ASSERT_TRUE(textButton && pictureButton);
    ASSERT_TRUE(Pump([&] { return !editor->GetShownPictureRect().IsRectEmpty(); }));

    ::SendMessageA(textButton, BM_CLICK, 0, 0);
    HWND signature = nullptr;
    ASSERT_TRUE(Pump([&] {
        signature = ::FindWindowExA(nullptr, nullptr, nullptr, nullptr);
        for (; signature; signature = ::GetWindow(signature, GW_HWNDNEXT))
            if (::GetDlgItem(signature, IDC_SIGNATURE_TEXT) && ::IsWindowVisible(signature))
                break;
        return signature != nullptr;
    }));
    EXPECT_FALSE(::IsWindowEnabled(textButton));
    EXPECT_FALSE(::IsWindowEnabled(pictureButton));
    EXPECT_EQ(editor->m_nEditMode, 1);
    Pump([] { return false; }, 200);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-signature-text.bmp");

    ::SendMessageA(::GetDlgItem(signature, IDC_SIGNATURE_TEXT), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>("  Summer 2026"));
    ::SendMessageA(::GetDlgItem(signature, IDC_SIGNATURE_SAVE), BM_CLICK, 0, 0);
    EXPECT_TRUE(Pump([&] { return !::IsWindow(signature); })) << "the window goes when saved";
    EXPECT_STREQ(static_cast<const char*>(editor->m_strSignatureText), "Summer 2026");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITPHOTO_TRACKEROK)))
        << "the placement is offered";
    EXPECT_TRUE(::IsWindowEnabled(textButton));
    EXPECT_TRUE(::IsWindowEnabled(pictureButton));

    // Placing it puts the text on the photo as one step.
    ::SendMessageA(::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITPHOTO_TRACKEROK), BM_CLICK, 0, 0);
    EXPECT_EQ(editor->GetUndoIndex(), 0);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// The four pages of the editor's bar share its width: each tab is told from
// the others by its own picture, not by a "..." beside one icon for all.
TEST_F(PhotoViewProgramTest, TheEditBarsPageTabsCanBeToldApart)
{
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[0];
    ASSERT_TRUE(m_frame->OpenPhotoEditor("L", m_album, uid));
    CAutoHidePageBar& bar = m_frame->GetPageBar();
    ASSERT_EQ(bar.GetPageCount(), 4);
    ASSERT_TRUE(bar.IsWindowVisible());
    Pump([] { return false; }, 300);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-edit-bar-tabs.bmp");
    CRect window;
    bar.GetWindowRect(&window);
    // Each tab as the screen shows it, the active one's face left out (its
    // background alone tells it from the rest): the inactive ones compared.
    std::vector<std::vector<DWORD>> tabs;
    for (int i = 0; i < bar.GetPageCount(); ++i) {
        if (i == bar.GetActivePage())
            continue;
        CRect tab = bar.GetPage(i)->m_rectTab;
        ASSERT_GT(tab.Width(), 16) << "tab " << i;
        tab.OffsetRect(window.TopLeft());
        // The same width for each, so that equal drawings compare equal.
        tab.right = tab.left + bar.GetPage(bar.GetActivePage() == 0 ? 1 : 0)->m_rectTab.Width();
        tabs.push_back(ScreenPixels(tab));
        ASSERT_FALSE(tabs.back().empty());
    }
    for (size_t a = 0; a < tabs.size(); ++a)
        for (size_t b = a + 1; b < tabs.size(); ++b)
            EXPECT_NE(tabs[a], tabs[b]) << "two tabs look the same";
    m_frame->ClosePhotoEditor(false);
}

namespace {

CRect WindowRectOf(CWnd* window)
{
    CRect rect;
    window->GetWindowRect(&rect);
    return rect;
}

}  // namespace

// A right click on a thumbnail shows the photo's menu (the preview's), with
// the item under the mouse shown; its commands reach the preview's
// handlers. A click beside the thumbnails shows none.
TEST_F(PhotoViewProgramTest, RightClickOnAThumbnailShowsThePhotosMenuAndItsCommandsWork)
{
    CTabView1* pane = nullptr;
    CListViewEx* grid = nullptr;
    CShowImageFormView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenLocalTab(&pane, &grid, &view));
    HWND title = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 2);
    // The window is in front before the clicks (the display's focus events
    // come late and would close a menu opened meanwhile).
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    Pump([] { return false; }, 500);

    struct Case {
        int item;        // -1: beside the thumbnails
        UINT choose;     // the command chosen, 0: the menu is closed
        bool menu;
        const char* shown;
    } cases[] = {
        {2, 0, true, "Sea 3"},
        {-1, 0, false, "Sea 3"},
        {1, ID_PHOTO_FULLEDIT, true, "Sea 2"},  // "Complete functional edit"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CPoint at;
        if (c.item >= 0) {
            CRect cell;
            grid->GetListCtrl().GetItemRect(c.item, &cell, LVIR_ICON);
            at = cell.CenterPoint();
        } else {
            CRect client;
            grid->GetClientRect(&client);
            at = CPoint(client.right - 8, client.bottom - 8);
        }
        grid->ClientToScreen(&at);
        TrackedMenu tracked;
        tracked.choose = c.choose;
        ReadNextMenu(&tracked);
        RightClickAt(at);
        Pump([&] { return tracked.seen && ::FindWindowA("#32768", nullptr) == nullptr; }, c.menu ? 8000 : 1500);
        StopReadingMenus();
        EXPECT_EQ(tracked.seen, c.menu);
        EXPECT_EQ(WindowText(title), c.shown);
        if (!c.menu)
            continue;
        // The local tab's photo menu: the print, gift, card and browse items
        // are greyed, the rest offered.
        ASSERT_GE(tracked.ids.size(), 14u);
        EXPECT_EQ(tracked.ids[0], static_cast<UINT>(ID_PHOTO_EDIT));
        for (size_t i : {7u, 8u, 9u, 10u})
            EXPECT_TRUE(tracked.greyed[i]) << i;
        for (size_t i : {0u, 1u, 2u, 4u, 5u, 13u})
            EXPECT_FALSE(tracked.greyed[i]) << i;
        if (c.choose == ID_PHOTO_FULLEDIT) {
            // The editor stands in place of the tab, on the clicked photo.
            EXPECT_TRUE(Pump([&] { return m_frame->GetCurrentRow() == kPhotoEditorRow; }));
            auto* editor =
                DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, m_frame->GetSplitter().GetRowPane(kPhotoEditorRow));
            ASSERT_NE(editor, nullptr);
            EXPECT_NE(editor->GetWorkingPicture(), nullptr);
        }
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

namespace {

// The stored picture's width and height, "W x H".
std::string StoredSize(int32_t album, int32_t photo)
{
    CPixImageJPG stored;
    if (!stored.Load(StorePhotoFile(g_pAlbumDB->GetDataFolder(), "L", album, photo, true)))
        return "unreadable";
    return std::to_string(stored.GetWidth()) + " x " + std::to_string(stored.GetHeight());
}

}  // namespace

// The picture box, the panel and the picture box's commands mean one
// photo: a click on the grid's empty space, a right click there or a
// control click on the shown photo leave that photo selected, and the
// commands then act on it: the turn button turns its file, the full-screen
// button and the picture's own "Full-screen" open its page.
TEST_F(PhotoViewProgramTest, AClickBesideThePhotosKeepsTheShownPhotoForItsCommands)
{
    CTabView1* pane = nullptr;
    CListViewEx* grid = nullptr;
    CShowImageFormView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenLocalTab(&pane, &grid, &view));
    HWND title = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 2);
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    Pump([] { return false; }, 500);
    CRect cell;
    grid->GetListCtrl().GetItemRect(1, &cell, LVIR_ICON);
    ClickInWindow(grid->GetSafeHwnd(), cell.CenterPoint());
    ASSERT_TRUE(Pump([&] { return WindowText(title) == "Sea 2"; }));
    Pump([] { return false; }, ::GetDoubleClickTime() + 100);
    CRect client;
    grid->GetClientRect(&client);
    const CPoint empty(client.right - 8, client.bottom - 8);
    ASSERT_EQ(grid->GetListCtrl().HitTest(empty), -1);

    const struct {
        const char* what;
        std::function<void()> click;
    } clicks[] = {
        {"a control click on the shown photo",
         [&] {
             HoldKey(VK_CONTROL, true);
             ClickInWindow(grid->GetSafeHwnd(), cell.CenterPoint());
             HoldKey(VK_CONTROL, false);
         }},
        {"a right click on the empty space",
         [&] {
             CPoint at = empty;
             grid->ClientToScreen(&at);
             RightClickAt(at);
         }},
        // Last: the commands below come right after it.
        {"a click on the empty space", [&] { ClickInWindow(grid->GetSafeHwnd(), empty); }},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        click.click();
        Pump([] { return false; }, ::GetDoubleClickTime() + 300);
        EXPECT_EQ(grid->GetListCtrl().GetNextItem(-1, LVNI_SELECTED), 1) << "the shown photo is no more selected";
        EXPECT_EQ(WindowText(title), "Sea 2");
        EXPECT_NE(view->GetPictureBox().GetImage(), nullptr);
    }

    // The turn button turns the shown photo's file.
    const int32_t sea2 = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[1];
    const std::string before = StoredSize(m_album, sea2);
    HWND turn = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_TURNRIGHT);
    CRect button;
    ::GetClientRect(turn, &button);
    ClickInWindow(turn, button.CenterPoint());
    EXPECT_TRUE(Pump([&] { return StoredSize(m_album, sea2) != before; }, 5000)) << "the turn did nothing";
    Pump([] { return false; }, ::GetDoubleClickTime() + 100);

    // The full-screen button and the picture's own menu open its page.
    const struct {
        const char* what;
        std::function<void()> open;
    } pages[] = {
        {"the full-screen button",
         [&] {
             HWND big = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_BIGPHOTO);
             CRect rect;
             ::GetClientRect(big, &rect);
             ClickInWindow(big, rect.CenterPoint());
         }},
        {"the picture's Full-screen",
         [&] {
             CRect box;
             view->GetPictureBox().GetWindowRect(&box);
             CRect drawn = view->GetPictureBox().GetDrawRect();
             drawn.OffsetRect(box.left, box.top);
             static TrackedMenu tracked;
             tracked = TrackedMenu();
             tracked.choose = ID_PHOTO_FULLSCREEN;
             ReadNextMenu(&tracked);
             RightClickAt(drawn.CenterPoint());
         }},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.what);
        bool opened = false;
        WithModalStep(
            [&] {
                page.open();
                Pump([&] { return opened; }, 8000);
            },
            [&] {
            CFullScreenBrowserDlg* dialog = m_frame->GetPageDialog();
            if (!dialog || !dialog->GetSafeHwnd())
                return false;
            opened = true;
            ::PostMessageA(dialog->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        StopReadingMenus();
        EXPECT_TRUE(opened) << "no page opened";
        Pump([&] { return m_frame->GetPageDialog() == nullptr; }, 5000);
        Pump([] { return false; }, 300);
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// Leaving an import screen shows the tab's photo again: the picture box
// shows it and the panel describes it. Entered from the local tab's import
// button, and from the screen saver tab by a drive's hand-off; left by the
// screen's close button.
TEST_F(PhotoViewProgramTest, LeavingAnImportScreenShowsTheTabsPhotoAgain)
{
    const int32_t saverAlbum = m_library->OpenableAlbum("W", 2);
    ASSERT_GT(saverAlbum, 0);
    CImportManager::InstallFactory();
    auto* top = DYNAMIC_DOWNCAST(CTopFrame, m_frame->GetSplitter().GetRowPane(0));
    ASSERT_NE(top, nullptr);
    const struct {
        const char* what;
        int row;
        int item;
        const char* shown;
        std::function<void()> enter;
    } entries[] = {
        {"the import button of the local tab", kLocalPhotoRow, 1, "Sea 2",
         [&] { ClickInWindow(top->GetTabBar().GetSafeHwnd(),
                             top->GetTabBar().GetHotAreaRect(CTopTabBar::kPhotoImport).CenterPoint()); }},
        {"a drive's hand-off on the screen saver tab", kFirstTabRow, 0, "Sea 1",
         [&] { m_frame->ImportDrivePictures(nullptr); }},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.what);
        // The screen saver tab's album came after the tab was first filled.
        if (entry.row == kFirstTabRow)
            m_frame->ShowAlbumInTab("W", g_pAlbumDB->GetParentUID(saverAlbum, "AlbumW"), saverAlbum);
        else
            m_frame->SelectTab(entry.row);
        CTabView1* pane = m_frame->GetCurrentTabPane();
        ASSERT_NE(pane, nullptr);
        auto* grid = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView());
        auto* view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
        ASSERT_TRUE(grid && view);
        ASSERT_TRUE(Pump([&] { return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() > entry.item; }));
        HWND title = ::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1 + 2);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        CRect cell;
        grid->GetListCtrl().GetItemRect(entry.item, &cell, LVIR_ICON);
        ClickInWindow(grid->GetSafeHwnd(), cell.CenterPoint());
        ASSERT_TRUE(Pump([&] { return WindowText(title) == entry.shown && view->GetPictureBox().GetImage(); }));
        Pump([] { return false; }, ::GetDoubleClickTime() + 100);

        entry.enter();
        ASSERT_TRUE(Pump([&] { return m_frame->GetCurrentRow() == kPhotoImportRow; }, 5000));
        Pump([] { return false; }, 300);
        auto* importPane = DYNAMIC_DOWNCAST(CTabView1, m_frame->GetSplitter().GetRowPane(kPhotoImportRow));
        ASSERT_NE(importPane, nullptr);
        CWnd* strip = importPane->GetImportStrip();
        ASSERT_NE(strip, nullptr);
        // The red cross: the second button of the finish command.
        HWND close = nullptr;
        for (HWND child = ::GetWindow(strip->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgCtrlID(child) == CImportPhotoTopFormView::kFinishId && ::IsWindowVisible(child))
                close = child;
        ASSERT_NE(close, nullptr);
        CRect rect;
        ::GetClientRect(close, &rect);
        ClickInWindow(close, rect.CenterPoint());
        ASSERT_TRUE(Pump([&] { return m_frame->GetCurrentRow() == entry.row; }, 5000)) << "the screen was not left";
        Pump([] { return false; }, 300);

        EXPECT_EQ(WindowText(title), entry.shown);
        ASSERT_NE(view->GetPictureBox().GetImage(), nullptr) << "the picture box is empty";
        EXPECT_TRUE(view->GetPictureBox().IsWindowVisible());
        const CPixImage* image = view->GetPictureBox().GetImage();
        EXPECT_EQ(WindowText(::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_VALUE1)),
                  std::to_string(image->GetWidth()) + " X " + std::to_string(image->GetHeight()));
        SaveWindowShot(m_frame->GetSafeHwnd(), entry.row == kLocalPhotoRow ? "program-after-import-local.bmp"
                                                                           : "program-after-import-saver.bmp");
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// The main window at the full 1280 x 1024 screen: the photo view's tool
// buttons stand clear of the previous and next buttons, no control of the
// view is cut by its top edge, and the local tab's album list shows the
// album the thumbnails come from as its selected row.
TEST_F(PhotoViewProgramTest, FullScreenLayoutOfTheAlbumTabs)
{
    m_frame->SetWindowPos(nullptr, 0, 0, 1280, 1024, SWP_NOZORDER);
    for (int row = kFirstTabRow; row <= kLastTabRow; ++row) {
        if (row == 3 || row == 6)
            continue;  // the web tabs show the login view
        SCOPED_TRACE(row);
        m_frame->SelectTab(row);
        CTabView1* pane = m_frame->GetCurrentTabPane();
        ASSERT_NE(pane, nullptr);
        auto* view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
        ASSERT_NE(view, nullptr);
        Pump([] { return false; }, 200);
        CRect client;
        view->GetClientRect(&client);
        std::vector<CRect> tools;
        for (int id = IDC_PHOTO_EDITINFO; id <= IDC_PHOTO_FULLEDIT; ++id) {
            HWND button = ::GetDlgItem(view->GetSafeHwnd(), id);
            if (button && (::GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE)) {
                CRect rect;
                ::GetWindowRect(button, &rect);
                view->ScreenToClient(&rect);
                tools.push_back(rect);
            }
        }
        EXPECT_FALSE(tools.empty());
        for (int id : {IDC_PHOTO_PREVIOUS, IDC_PHOTO_NEXT}) {
            CRect step, overlap;
            ::GetWindowRect(::GetDlgItem(view->GetSafeHwnd(), id), &step);
            view->ScreenToClient(&step);
            for (const CRect& tool : tools)
                EXPECT_FALSE(overlap.IntersectRect(&step, &tool)) << id << " meets a tool button";
        }
        for (HWND child = ::GetWindow(view->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (!(::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
                continue;
            CRect rect;
            ::GetWindowRect(child, &rect);
            view->ScreenToClient(&rect);
            EXPECT_GE(rect.top, 0) << "control " << ::GetDlgCtrlID(child) << " cut at the top";
            EXPECT_LE(rect.right, client.right) << "control " << ::GetDlgCtrlID(child) << " cut at the right";
        }
        // Nothing of the upper row hangs over the top edge of the lower one.
        struct Edge {
            int top;
            std::vector<std::string> crossing;
        } edge = {WindowRectOf(&pane->GetBottomSplitter()).top, {}};
        ::EnumChildWindows(
            pane->GetSafeHwnd(),
            [](HWND child, LPARAM data) -> BOOL {
                auto* e = reinterpret_cast<Edge*>(data);
                RECT r;
                ::GetWindowRect(child, &r);
                char name[64] = {0};
                ::GetClassNameA(child, name, sizeof(name));
                if (::IsWindowVisible(child) && r.top < e->top && r.bottom > e->top)
                    e->crossing.push_back(std::string(name) + " " + std::to_string(::GetDlgCtrlID(child)) + " " +
                                          std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                                          std::to_string(r.right) + "," + std::to_string(r.bottom));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&edge));
        for (const std::string& crossing : edge.crossing)
            ADD_FAILURE() << crossing << " crosses the top of the lower pane at " << edge.top;
        // Every pixel of the lower row is painted anew: a pane's bars and
        // borders show no remains of what the screen held before.
        for (CSplitterWnd* splitter : {&pane->GetBottomSplitter(), &pane->GetTopSplitter()}) {
            CRect area;
            splitter->GetClientRect(&area);
            HDC dc = ::GetDC(splitter->GetSafeHwnd());
            HBRUSH dark = ::CreateSolidBrush(RGB(0, 0, 0));
            ::FillRect(dc, &area, dark);
            ::DeleteObject(dark);
            ::ReleaseDC(splitter->GetSafeHwnd(), dc);
            splitter->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            EXPECT_EQ(CountPixelsOf(splitter->GetSafeHwnd(), CRect(area.left, 0, area.right, 1), RGB(0, 0, 0)), 0)
                << "top edge of " << (splitter == &pane->GetTopSplitter() ? "the upper row" : "the lower row");
        }
        SaveWindowShot(m_frame->GetSafeHwnd(), (std::string("program-tab-") + TabTypeOfRow(row) + ".bmp").c_str());
    }
    m_frame->SelectTab(kLocalPhotoRow);
    CTabView1* local = m_frame->GetCurrentTabPane();
    auto* albums = DYNAMIC_DOWNCAST(CRightTopSortListView, local->GetAlbumList());
    ASSERT_NE(albums, nullptr);
    const int selected = albums->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
    ASSERT_GE(selected, 0) << "no album row selected";
    EXPECT_EQ(albums->GetItemKey(selected), m_album);
    // Shown as selected: the row is drawn in the highlight colour.
    CRect row;
    albums->GetListCtrl().GetItemRect(selected, &row, LVIR_BOUNDS);
    EXPECT_GT(CountPixelsOf(albums->GetSafeHwnd(), row, ::GetSysColor(COLOR_HIGHLIGHT)), row.Width());
}

// The photo view's tool strip at every main window width from the
// smallest the frame allows: the shown tool buttons, previous and next lie
// whole in the view, left of the right-hand column, over none of each
// other nor the preview; where they fit, previous and next stay on the
// strip's row. The two languages' previous and next pictures differ in width.
class PhotoStripLayoutTest : public PhotoViewProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    const char* Language() const override { return GetParam(); }
};

TEST_P(PhotoStripLayoutTest, ToolStripPreviousAndNextFitEveryWindowWidth)
{
    // Run on a Chinese system, the captions have their real widths.
    if (const char* expected = std::getenv("VL_EXPECT_ANSI_CODE_PAGE"))
        ASSERT_EQ(::GetACP(), static_cast<UINT>(std::atoi(expected)));
    const struct {
        int width, height;
        bool stepsBesideStrip;  // wide enough for the one-row strip
    } sizes[] = {{884, 611, false}, {960, 768, false}, {1024, 768, false}, {1280, 1024, true}};
    m_frame->ShowWindow(SW_RESTORE);
    for (const auto& size : sizes) {
        m_frame->SetWindowPos(nullptr, 0, 0, size.width, size.height, SWP_NOZORDER);
        ASSERT_EQ(WindowRectOf(m_frame).Width(), size.width);
        for (int row = kFirstTabRow; row <= kLastTabRow; ++row) {
            if (row == 3 || row == 6)
                continue;  // the web tabs show the login view
            SCOPED_TRACE(std::string(GetParam()) + " " + std::to_string(size.width) + " tab " + TabTypeOfRow(row));
            m_frame->SelectTab(row);
            CTabView1* pane = m_frame->GetCurrentTabPane();
            ASSERT_NE(pane, nullptr);
            auto* view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
            ASSERT_NE(view, nullptr);
            Pump([] { return false; }, 200);
            const HWND viewWindow = view->GetSafeHwnd();
            auto rectOf = [&](int id) {
                CRect rect;
                ::GetWindowRect(::GetDlgItem(viewWindow, id), &rect);
                view->ScreenToClient(&rect);
                return rect;
            };
            CRect client;
            view->GetClientRect(&client);
            const int column = rectOf(IDC_PHOTO_SETWALLPAPER).left;
            std::vector<std::pair<int, CRect>> shown;
            for (int id = IDC_PHOTO_EDITINFO; id <= IDC_PHOTO_FULLEDIT; ++id)
                if (::GetWindowLongA(::GetDlgItem(viewWindow, id), GWL_STYLE) & WS_VISIBLE)
                    shown.emplace_back(id, rectOf(id));
            ASSERT_FALSE(shown.empty());
            shown.emplace_back(IDC_PHOTO_PREVIOUS, rectOf(IDC_PHOTO_PREVIOUS));
            shown.emplace_back(IDC_PHOTO_NEXT, rectOf(IDC_PHOTO_NEXT));
            const CRect preview = rectOf(IDC_PHOTO_FRAME);
            for (size_t i = 0; i < shown.size(); ++i) {
                const int id = shown[i].first;
                const CRect& rect = shown[i].second;
                EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right &&
                            rect.bottom <= client.bottom)
                    << id << " at " << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom
                    << " outside the view " << client.right << "x" << client.bottom;
                EXPECT_LE(rect.right, column) << id << " reaches into the right-hand column";
                CRect overlap;
                EXPECT_FALSE(overlap.IntersectRect(&rect, &preview)) << id << " lies over the preview";
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(overlap.IntersectRect(&rect, &shown[j].second)) << id << " meets " << shown[j].first;
            }
            // A click on a step button lands on it, not on a neighbour.
            for (int id : {IDC_PHOTO_PREVIOUS, IDC_PHOTO_NEXT}) {
                CPoint centre = rectOf(id).CenterPoint();
                EXPECT_EQ(::ChildWindowFromPointEx(viewWindow, centre, CWP_SKIPINVISIBLE),
                          ::GetDlgItem(viewWindow, id)) << id;
            }
            if (size.stepsBesideStrip) {
                const CRect strip = rectOf(IDC_PHOTO_TOOLFRAME);
                for (int id : {IDC_PHOTO_PREVIOUS, IDC_PHOTO_NEXT}) {
                    const CRect step = rectOf(id);
                    EXPECT_TRUE(step.top >= strip.top && step.bottom <= strip.bottom) << id << " left the strip's row";
                }
                EXPECT_LE(rectOf(IDC_PHOTO_PREVIOUS).right, strip.left);
                EXPECT_GE(rectOf(IDC_PHOTO_NEXT).left, strip.right);
            }
            SaveWindowShot(m_frame->GetSafeHwnd(), ("photo-strip-" + std::string(GetParam()) + "-" +
                                                    std::to_string(size.width) + "-" + TabTypeOfRow(row) + ".bmp")
                                                       .c_str());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltInLanguages, PhotoStripLayoutTest, ::testing::Values("English", "Chinese"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// After the main window changes size every control a layout moved shows
// what it draws, not pixels carried along from its old place: the photo
// view's buttons and property panel, the banner and the album tool strip.
TEST_F(PhotoViewProgramTest, ControlsMovedByAResizePaintAnew)
{
    m_frame->ShowWindow(SW_RESTORE);
    m_frame->SetWindowPos(nullptr, 0, 0, 1280, 1000, SWP_NOZORDER);
    m_frame->SelectTab(kLocalPhotoRow);
    CTabView1* pane = m_frame->GetCurrentTabPane();
    ASSERT_NE(pane, nullptr);
    auto* view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
    ASSERT_NE(view, nullptr);
    // The pointer away from every window: no hover changes a picture.
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    Pump([] { return false; }, 500);
    for (const CSize& size : {CSize(1000, 760), CSize(1220, 940)}) {
        SCOPED_TRACE(size.cx);
        m_frame->SetWindowPos(nullptr, 20, 20, size.cx, size.cy, SWP_NOZORDER);
        Pump([] { return false; }, 500);
        struct Shown {
            std::string name;
            HWND window;
            std::vector<DWORD> pixels;
        };
        std::vector<Shown> shown;
        auto add = [&](const std::string& name, HWND window) {
            ASSERT_TRUE(window && ::IsWindowVisible(window)) << name;
            CRect client;
            ::GetClientRect(window, &client);
            shown.push_back({name, window, ScreenPixelsOf(window, client)});
        };
        add("the banner", m_frame->GetSplitter().GetRowPane(0)->GetSafeHwnd());
        add("the album tool strip", pane->GetToolStrip()->GetSafeHwnd());
        for (int id : {IDC_PHOTO_EDITINFO, IDC_PHOTO_DELETE, IDC_PHOTO_PREVIOUS, IDC_PHOTO_NEXT, IDC_PHOTO_SETWALLPAPER,
                       IDC_PHOTO_CAPTION1, IDC_PHOTO_VALUE1, IDC_PHOTO_CAPTION1 + 4})
            add("photo view control " + std::to_string(id), ::GetDlgItem(view->GetSafeHwnd(), id));
        m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        for (const Shown& s : shown) {
            CRect client;
            ::GetClientRect(s.window, &client);
            const std::vector<DWORD> now = ScreenPixelsOf(s.window, client);
            ASSERT_EQ(now.size(), s.pixels.size()) << s.name;
            size_t stale = 0;
            for (size_t i = 0; i < now.size(); ++i)
                stale += now[i] != s.pixels[i] ? 1 : 0;
            EXPECT_EQ(stale, 0u) << s.name << " showed pixels from before the resize";
        }
        SaveWindowShot(m_frame->GetSafeHwnd(), ("program-resized-" + std::to_string(size.cx) + ".bmp").c_str());
    }
}

// The photo editor after the main window changes size: its button row
// (the tracker's OK and Cancel shown) and its labels show what they draw,
// not pixels carried along from their old places: the Cancel button showed
// the OK button's tick.
TEST_F(PhotoViewProgramTest, TheEditorsControlsMovedByAResizePaintAnew)
{
    m_frame->ShowWindow(SW_MAXIMIZE);
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[0];
    ASSERT_TRUE(m_frame->OpenPhotoEditor("L", m_album, uid));
    auto* editor = DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, m_frame->GetSplitter().GetRowPane(kPhotoEditorRow));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Pump([&] { return !editor->GetShownPictureRect().IsRectEmpty(); }));
    editor->m_nEditMode = 3;  // a crop
    editor->DoCommand("CutPhoto", "");
    ASSERT_TRUE(::IsWindowVisible(::GetDlgItem(editor->GetSafeHwnd(), IDC_EDITPHOTO_TRACKERCANCEL)));
    MoveMouseTo(CPoint(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    Pump([] { return false; }, 500);
    for (const CSize& size : {CSize(1000, 760), CSize(960, 768), CSize(1220, 940)}) {
        SCOPED_TRACE(size.cx);
        // From another thread, as a window manager or another program asks:
        // the frame's thread does the work when it next looks at its queue.
        HWND frame = m_frame->GetSafeHwnd();
        std::thread resize([frame, size] {
            ::ShowWindow(frame, SW_RESTORE);
            ::SetWindowPos(frame, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER);
        });
        Pump([] { return false; }, 500);
        resize.join();
        Pump([] { return false; }, 300);
        std::vector<std::pair<int, std::vector<DWORD>>> shown;
        for (int id : {IDC_EDITPHOTO_UNDO, IDC_EDITPHOTO_REDO, IDC_EDITPHOTO_APPLY, IDC_EDITPHOTO_SAVE,
                       IDC_EDITPHOTO_EXIT, IDC_EDITPHOTO_TRACKEROK, IDC_EDITPHOTO_TRACKERCANCEL,
                       IDC_EDITPHOTO_NAMELABEL, IDC_EDITPHOTO_NAME}) {
            HWND control = ::GetDlgItem(editor->GetSafeHwnd(), id);
            ASSERT_TRUE(control && ::IsWindowVisible(control)) << id;
            CRect client;
            ::GetClientRect(control, &client);
            shown.emplace_back(id, ScreenPixelsOf(control, client));
        }
        m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        for (const auto& s : shown) {
            HWND control = ::GetDlgItem(editor->GetSafeHwnd(), s.first);
            CRect client;
            ::GetClientRect(control, &client);
            EXPECT_TRUE(ScreenPixelsOf(control, client) == s.second)
                << "control " << s.first << " showed pixels from before the resize";
        }
        SaveWindowShot(m_frame->GetSafeHwnd(), ("program-editor-resized-" + std::to_string(size.cx) + ".bmp").c_str());
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// An upload's progress window lies over the pane of its tab: it goes when
// another tab is shown, comes back with its tab, and follows the frame when
// it moves or changes size; a synchronisation's window alike for its tab.
TEST_F(PhotoViewProgramTest, TheProgressWindowFollowsItsTabAndTheFrame)
{
    const int videoRow = kLastTabRow;
    m_frame->SelectTab(videoRow);
    CTabView1* videos = m_frame->GetCurrentTabPane();
    ASSERT_NE(videos, nullptr);
    // A video upload as the photo view starts one.
    g_pUploadProgress = new CProgressDlg(TRUE, FALSE);
    ASSERT_TRUE(g_pUploadProgress->Create(videos));
    g_pUploadProgress->m_bLayoutReady = TRUE;
    m_frame->m_nSynchKind = CMainFrame::kSynchVideoUpload;
    m_frame->m_bSynchRunning = true;
    m_frame->m_pSynchPane = g_pUploadProgress;
    m_frame->PlaceSyncPanes();
    auto over = [&](CWnd* window, CTabView1* pane) {
        return window->IsWindowVisible() && WindowRectOf(window) == WindowRectOf(pane);
    };
    EXPECT_TRUE(over(g_pUploadProgress, videos));

    m_frame->SelectTab(kLocalPhotoRow);
    EXPECT_FALSE(g_pUploadProgress->IsWindowVisible()) << "over another tab";
    // A move of the frame while another tab shows leaves it hidden.
    m_frame->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(g_pUploadProgress->IsWindowVisible());
    m_frame->SelectTab(videoRow);
    EXPECT_TRUE(over(g_pUploadProgress, videos)) << "back with its tab";
    m_frame->SetWindowPos(nullptr, 90, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(over(g_pUploadProgress, videos)) << "after a move";
    m_frame->SetWindowPos(nullptr, 0, 0, 1100, 760, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(over(g_pUploadProgress, videos)) << "after a size";
    Pump([] { return false; }, 200);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-upload-progress.bmp");
    m_frame->m_bSynchRunning = false;
    delete g_pUploadProgress;
    g_pUploadProgress = nullptr;

    // The web albums' synchronisation: its tab needs a login, so every
    // other row hides it, the login view shown in place of its tab too.
    g_pSyncProgress = new CProgressDlg(FALSE, FALSE);
    ASSERT_TRUE(g_pSyncProgress->Create(videos));
    g_pSyncProgress->m_bLayoutReady = TRUE;
    g_pSyncProgress->ShowWindow(SW_SHOWNOACTIVATE);
    m_frame->m_nSynchKind = CMainFrame::kSynchWebAlbums;
    m_frame->m_bSynchRunning = true;
    m_frame->m_pSynchPane = g_pSyncProgress;
    for (int row : {static_cast<int>(kLocalPhotoRow), 3, videoRow}) {
        g_pSyncProgress->ShowWindow(SW_SHOWNOACTIVATE);
        m_frame->SelectTab(row);
        EXPECT_FALSE(g_pSyncProgress->IsWindowVisible()) << row;
    }
    m_frame->m_bSynchRunning = false;
    m_frame->m_nSynchKind = 0;
    m_frame->m_pSynchPane = nullptr;
    delete g_pSyncProgress;
    g_pSyncProgress = nullptr;
}

// The tab panes as the frame shows them: the upper splitter is fixed and
// drawn in flat grey, the category tree's branches are drawn blue and its
// categories black, and the video tab's album button has its own picture.
TEST_F(PhotoViewProgramTest, TabPanesUpperSplitterTreeColoursAndVideoButton)
{
    m_frame->SetWindowPos(nullptr, 0, 0, 1100, 760, SWP_NOZORDER);
    m_frame->SelectTab(kLocalPhotoRow);
    CTabView1* pane = m_frame->GetCurrentTabPane();
    ASSERT_NE(pane, nullptr);
    CSplitterWnd& top = pane->GetTopSplitter();
    EXPECT_TRUE(top.IsKindOf(RUNTIME_CLASS(CTopView)));
    Pump([] { return false; }, 200);

    // A drag on the bar between the tree and the album list moves nothing.
    CRect tree = WindowRectOf(pane->GetTreeView());
    CRect list = WindowRectOf(pane->GetAlbumList());
    CPoint bar((tree.right + list.left) / 2, (tree.top + tree.bottom) / 2);
    CPoint inBar = bar;
    top.ScreenToClient(&inBar);
    EXPECT_EQ(PixelOf(top.GetSafeHwnd(), inBar), RGB(129, 129, 129));
    ::SetForegroundWindow(m_frame->GetSafeHwnd());
    MoveMouseTo(bar);
    MouseButton(true);
    MoveMouseTo(CPoint(bar.x + 60, bar.y));
    MoveMouseTo(CPoint(bar.x + 120, bar.y));
    MouseButton(false);
    Pump([] { return false; }, 200);
    EXPECT_EQ(WindowRectOf(pane->GetTreeView()), tree);
    EXPECT_EQ(WindowRectOf(pane->GetAlbumList()), list);

    // The tree's drawing as its control asks its parent for the colours.
    auto* treeView = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView());
    ASSERT_NE(treeView, nullptr);
    CTreeCtrl& control = treeView->GetTreeCtrl();
    HTREEITEM branch = control.GetRootItem();
    ASSERT_NE(branch, nullptr);
    HTREEITEM category = control.GetChildItem(branch);
    ASSERT_NE(category, nullptr);
    auto ask = [&](DWORD stage, HTREEITEM item, UINT state, NMTVCUSTOMDRAW* draw) {
        *draw = NMTVCUSTOMDRAW();
        draw->nmcd.hdr.hwndFrom = control.GetSafeHwnd();
        draw->nmcd.hdr.idFrom = static_cast<UINT_PTR>(treeView->GetDlgCtrlID());
        draw->nmcd.hdr.code = NM_CUSTOMDRAW;
        draw->nmcd.dwDrawStage = stage;
        draw->nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
        draw->nmcd.uItemState = state;
        draw->clrText = RGB(1, 2, 3);
        draw->clrTextBk = RGB(4, 5, 6);
        return top.SendMessage(WM_NOTIFY, draw->nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(draw));
    };
    NMTVCUSTOMDRAW draw;
    EXPECT_EQ(ask(CDDS_PREPAINT, nullptr, 0, &draw), CDRF_NOTIFYITEMDRAW);
    const struct {
        HTREEITEM item;
        UINT state;
        COLORREF text, back;
    } cases[] = {
        {branch, 0, RGB(0, 0, 255), RGB(4, 5, 6)},
        {category, 0, RGB(0, 0, 0), RGB(4, 5, 6)},
        {branch, CDIS_SELECTED, RGB(0, 0, 255), RGB(4, 5, 6)},  // selected without focus
        {branch, CDIS_SELECTED | CDIS_FOCUS, RGB(255, 255, 255), RGB(0, 0, 255)},
        {category, CDIS_SELECTED | CDIS_FOCUS, RGB(255, 255, 255), RGB(0, 0, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ask(CDDS_ITEMPREPAINT, c.item, c.state, &draw), CDRF_DODEFAULT);
        EXPECT_EQ(draw.clrText, c.text) << (c.item == branch ? "branch " : "category ") << c.state;
        EXPECT_EQ(draw.clrTextBk, c.back) << (c.item == branch ? "branch " : "category ") << c.state;
    }
    // And as the screen shows it: the branch's name in blue, its text not
    // drawn a second time in the tree's own black over that.
    m_frame->SetFocus();
    treeView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CRect name;
    control.GetItemRect(branch, &name, TRUE);
    EXPECT_GT(CountPixelsOf(control.GetSafeHwnd(), name, RGB(0, 0, 255)), 0) << "the branch is not blue";
    EXPECT_EQ(CountPixelsOf(control.GetSafeHwnd(), name, RGB(0, 0, 0)), 0) << "the branch is drawn in black";

    // The video tab's album button: its own picture and tooltip.
    m_frame->SelectTab(kLastTabRow);
    CTabView1* videos = m_frame->GetCurrentTabPane();
    ASSERT_NE(videos, nullptr);
    auto* strip = DYNAMIC_DOWNCAST(CRightTopFormView, videos->GetToolStrip());
    ASSERT_NE(strip, nullptr);
    // The strip's own album button (a bitmap button without a run-time
    // class of its own).
    auto* button = static_cast<CImageButton*>(
        CWnd::FromHandlePermanent(::GetDlgItem(strip->GetSafeHwnd(), CRightTopFormView::IDC_ALBUMMENU)));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetToolTip(), nullptr);
    EXPECT_STREQ(button->GetToolTip()->GetText(button, 1), "Video album");
    Pump([] { return false; }, 200);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-video-tab.bmp");
}

namespace {

// Pinned away while the editor was open, the page bar goes with the
// editor: nothing of it stays on the frame's side, and the next editor
// shows it docked again.
TEST_F(PhotoViewProgramTest, ClosingTheEditorTakesItsPinnedPageBarAlong)
{
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[0];
    ASSERT_TRUE(m_frame->OpenPhotoEditor("L", m_album, uid));
    CAutoHidePageBar* bar = &m_frame->GetPageBar();
    ASSERT_TRUE(Pump([&] { return bar->IsWindowVisible() != FALSE; }, 3000));
    CAutoHideBar* side = m_frame->GetAutoHideBar(CBRS_ALIGN_LEFT);
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(side->HideBar(bar));
    m_frame->RecalcLayout();
    ASSERT_EQ(side->m_groups.size(), 1u);

    m_frame->ClosePhotoEditor(false);
    Pump([] { return false; }, 300);
    EXPECT_TRUE(side->m_groups.empty()) << "the pinned page bar stayed on the frame's side";
    EXPECT_FALSE(side->IsWindowVisible()) << "the auto-hide bar still takes room";
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_EQ(bar->GetPageCount(), 4);

    ASSERT_TRUE(m_frame->OpenPhotoEditor("L", m_album, uid));
    ASSERT_TRUE(Pump([&] { return bar->IsWindowVisible() != FALSE; }, 3000));
    ASSERT_NE(bar->m_pDockBar, nullptr);
    EXPECT_EQ(bar->m_pDockBar->GetDlgCtrlID(), static_cast<int>(AFX_IDW_DOCKBAR_LEFT));
    m_frame->ClosePhotoEditor(false);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// The editor's page bar in the program's own frame: docked at the left when
// the editor opens, floating and back, slid out of the auto-hide bar once
// pinned, and as wide after a restart as the user left it.
TEST_F(PhotoViewProgramTest, TheEditorsPageBarDocksFloatsSlidesOutAndKeepsItsWidthAcrossARestart)
{
    // The program's profile, in a file of the test's own.
    const std::string profile = m_folder.Path() + "\\profile.ini";
    struct ProfileBack {
        LPCSTR key = theApp.m_pszRegistryKey, name = theApp.m_pszProfileName;
        ~ProfileBack()
        {
            theApp.m_pszRegistryKey = key;
            theApp.m_pszProfileName = name;
        }
    } back;
    theApp.m_pszRegistryKey = nullptr;
    theApp.m_pszProfileName = profile.c_str();
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[0];
    ASSERT_TRUE(m_frame->OpenPhotoEditor("L", m_album, uid));
    CAutoHidePageBar* bar = &m_frame->GetPageBar();
    ASSERT_TRUE(Pump([&] { return bar->IsWindowVisible() != FALSE; }, 3000)) << "the editor shows its panels";
    ASSERT_NE(bar->m_pDockBar, nullptr);
    EXPECT_EQ(bar->m_pDockBar->GetDlgCtrlID(), static_cast<int>(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(bar->GetPageCount(), 4);
    Pump([] { return false; }, 300);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-page-bar-docked.bmp");

    bar->m_pDockContext->ToggleDocking();
    ASSERT_TRUE(bar->IsFloating());
    Pump([] { return false; }, 300);
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-page-bar-floating.bmp");
    bar->m_pDockContext->ToggleDocking();
    ASSERT_FALSE(bar->IsFloating());

    // Pinned away, its first panel slides out over the editor.
    CAutoHideBar* side = m_frame->GetAutoHideBar(CBRS_ALIGN_LEFT);
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(side->HideBar(bar));
    m_frame->RecalcLayout();
    EXPECT_FALSE(bar->IsWindowVisible());
    ASSERT_EQ(side->m_groups.size(), 1u);
    CAutoHideGroup* group = side->m_groups[0];
    group->m_nShown = -1;
    group->ShowItem(0);
    ASSERT_TRUE(Pump([&] { return group->m_wndPopup.IsWindowVisible() && !group->m_wndPopup.IsSliding(); }, 3000));
    // It stays out while the pointer is over it.
    CRect popup;
    group->m_wndPopup.GetWindowRect(&popup);
    MoveMouseTo(popup.CenterPoint());
    Pump([] { return false; }, 600);
    EXPECT_TRUE(group->m_wndPopup.IsWindowVisible());
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-page-bar-slid-out.bmp");
    group->Restore();
    ASSERT_TRUE(Pump([&] { return side->m_groups.empty() && bar->IsWindowVisible(); }, 3000));

    // Wider by the user's hand, then the program ends and starts again.
    bar->SetDockedSize(FALSE, CSize(230, 400));
    m_frame->RecalcLayout();
    CRect rect;
    bar->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 230);
    theApp.m_pMainWnd = nullptr;
    g_pMainFrame = nullptr;
    m_frame->DestroyWindow();
    Pump([] { return false; }, 200);

    m_frame = new CMainFrame;
    ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    theApp.m_pMainWnd = m_frame;
    g_pMainFrame = m_frame;
    m_frame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    m_frame->ShowWindow(SW_SHOWNORMAL);
    bar = &m_frame->GetPageBar();
    EXPECT_EQ(bar->GetVertSize().cx, 230);
    ASSERT_TRUE(m_frame->OpenPhotoEditor("L", m_album, uid));
    ASSERT_TRUE(Pump([&] { return bar->IsWindowVisible() != FALSE; }, 3000));
    bar->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 230);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// The banner clicked while the photo editor shows leaves the editor as its
// Exit does: an unsaved turn is asked about (saved on Yes, dropped on No),
// none asks nothing; the edit bar goes with the editor, the photo's view
// shows the photo as it is now stored, and then the tab (or the import
// screen) clicked shows. The editor once stayed behind the tab unasked,
// its turn lost and its bar over the tab.
TEST_F(PhotoViewProgramTest, TheBannerClickedInTheEditorLeavesItAsItsExitDoes)
{
    CTabView1* pane = nullptr;
    CListViewEx* grid = nullptr;
    CShowImageFormView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenLocalTab(&pane, &grid, &view));
    auto* top = DYNAMIC_DOWNCAST(CTopFrame, m_frame->GetSplitter().GetRowPane(0));
    ASSERT_NE(top, nullptr);
    CTopTabBar& banner = top->GetTabBar();
    const int32_t uid = g_pAlbumDB->GetAlbumPhotoUIDs(m_album, "L")[0];
    const CString stored = StorePhotoFile(g_pAlbumDB->GetDataFolder(), "L", m_album, uid, true);
    const CString question = LangString("IDS_EDITPHOTO_ALERTSAVE");
    int answer = IDNO;
    AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([&](HWND, const char* text, const char*, UINT type) {
        m_messages.push_back(text);
        return (type & MB_YESNO) ? answer : IDOK;
    });
    struct Case {
        const char* what;
        bool turn;
        int answer;
        bool saved;      // the stored photo is turned after
        CRect clicked;   // in the banner
        int row;         // shown after
    } const cases[] = {
        {"a turn, Yes, the video tab", true, IDYES, true, banner.GetTabRect(kVideoRow - kFirstTabRow), kVideoRow},
        {"a turn, No, the video tab", true, IDNO, false, banner.GetTabRect(kVideoRow - kFirstTabRow), kVideoRow},
        {"no change, the video tab", false, IDYES, false, banner.GetTabRect(kVideoRow - kFirstTabRow), kVideoRow},
        {"a turn, Yes, the photo import", true, IDYES, true, banner.GetHotAreaRect(CTopTabBar::kPhotoImport),
         kPhotoImportRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (m_frame->IsImportMode())
            m_frame->LeaveImportView(0, 0);
        m_frame->SelectTab(kLocalPhotoRow);
        ASSERT_EQ(m_frame->GetCurrentRow(), static_cast<int>(kLocalPhotoRow));
        grid->GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Pump([] { return false; }, 200);
        CPixImageJPG before;
        ASSERT_TRUE(before.Load(stored));
        ::SendMessageA(::GetDlgItem(view->GetSafeHwnd(), IDC_PHOTO_FULLEDIT), BM_CLICK, 0, 0);
        ASSERT_EQ(m_frame->GetCurrentRow(), static_cast<int>(kPhotoEditorRow));
        auto* editor = DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, m_frame->GetSplitter().GetRowPane(kPhotoEditorRow));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Pump([&] { return m_frame->GetPageBar().IsWindowVisible() != FALSE; }, 3000));
        if (c.turn)
            editor->DoCommand("Rotate", "Right");
        answer = c.answer;
        m_messages.clear();

        CPoint at = c.clicked.CenterPoint();
        banner.ClientToScreen(&at);
        ::SetForegroundWindow(m_frame->GetSafeHwnd());
        MoveMouseTo(at);
        MouseButton(true);
        MouseButton(false);
        EXPECT_TRUE(Pump([&] { return m_frame->GetCurrentRow() == c.row; }, 5000)) << m_frame->GetCurrentRow();
        Pump([] { return false; }, 300);
        EXPECT_EQ(m_messages, c.turn ? std::vector<std::string>{std::string(question)} : std::vector<std::string>{});
        EXPECT_FALSE(m_frame->GetPageBar().IsWindowVisible()) << "the edit bar stayed";
        EXPECT_FALSE(editor->IsWindowVisible());
        EXPECT_EQ(editor->GetUndoIndex(), -1) << "the editor kept its work";
        CPixImageJPG after;
        ASSERT_TRUE(after.Load(stored));
        EXPECT_EQ(after.GetWidth(), c.saved ? before.GetHeight() : before.GetWidth());
        // The photo's view, left for the editor, shows the photo as stored
        // (the import screen empties it).
        if (c.row == kPhotoImportRow)
            continue;
        const CPixImage* shown = view->GetPictureBox().GetImage();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetWidth(), after.GetWidth());
        EXPECT_EQ(shown->GetHeight(), after.GetHeight());
    }
    SaveWindowShot(m_frame->GetSafeHwnd(), "program-editor-left-by-the-banner.bmp");
    if (m_frame->IsImportMode())
        m_frame->LeaveImportView(0, 0);
    AfxSetMessageBoxHandler(previous);
}

}  // namespace
