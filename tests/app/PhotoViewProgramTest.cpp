// The photo view in the running program's main window under Wine: a
// thumbnail of the local album tab shows its photo in the view, the view's
// edit button shows the photo editor in place of the tab, and saving there
// comes back to the tab with the photo drawn anew.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "base/RegistryHelpers.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "bench/fill/LibraryFill.h"
#include "browser/ListViewEx.h"
#include "browser/ShowImageFormView.h"
#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/EidtPhotoNamed.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "resources/resource.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"
#include "ui/AutoHideBar.h"

namespace {

bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 20000)
{
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (!done()) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!theApp.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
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
        m_savedData = GetDataBasePath();
        m_data = m_folder.Path() + "\\Vellumar";
        SetDataBasePath(m_data.c_str());
        g_pAlbumDB = new CAlbumDB;
        const_cast<CLanguage&>(theApp.GetLanguage()).SetProgramFolder((m_folder.Path() + "\\").c_str());
        theApp.ChooseLanguage("English", true);
        theApp.ChooseLanguage("English", true);
        m_previousHandler = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        // The local album tab opens on an album of three photos.
        bool created = false;
        const int32_t category = g_pAlbumDB->GetOrAddCategory(&created, "L", "Trips", 0, true, false);
        std::string error;
        m_album = FillAlbum(*g_pAlbumDB, "L", category, "Summer", 3, "Sea", &error);
        ASSERT_GT(m_album, 0) << error;
        g_pAlbumDB->SetDUID(category, "Category", m_album);
        g_pAlbumDB->SetDUID(g_pAlbumDB->GetBranchUID(0, "L"), "Branch", category);

        m_frame = new CMainFrame;
        ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        theApp.m_pMainWnd = m_frame;
        theApp.m_bMayBeShown = true;
        theApp.m_bHiddenInTray = false;
        g_pMainFrame = m_frame;
        // As the program's start does once the frame is made.
        m_frame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
        m_frame->ShowWindow(SW_SHOWNORMAL);
        m_frame->UpdateWindow();
    }

    void TearDown() override
    {
        theApp.RemoveTrayIcon();
        theApp.m_pMainWnd = nullptr;
        g_pMainFrame = nullptr;
        if (m_frame && ::IsWindow(m_frame->GetSafeHwnd()))
            m_frame->DestroyWindow();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        delete g_pAlbumDB;
        g_pAlbumDB = nullptr;
        AfxSetMessageBoxHandler(m_previousHandler);
        SetDataBasePath(m_savedData);
    }

    CTempFolder m_folder;
    std::string m_data;
    CString m_savedData;
    int32_t m_album = 0;
    CMainFrame* m_frame = nullptr;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousHandler;
};

TEST_F(PhotoViewProgramTest, TheEditButtonShowsTheEditorAndSavingComesBackToTheRedrawnPhoto)
{
    m_frame->SelectTab(kLocalPhotoRow);
    CTabView1* pane = m_frame->GetCurrentTabPane();
    ASSERT_NE(pane, nullptr);
    auto* grid = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView());
    auto* view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView());
    ASSERT_TRUE(grid && view);
    ASSERT_TRUE(Pump([&] { return !grid->IsLoaderRunning() && grid->GetListCtrl().GetItemCount() == 3; }));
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

namespace {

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

}  // namespace

