#include "browser/AlbumTabPane.h"

#include <cstdint>

#include "library/AlbumDB.h"
#include "library/LibraryReadTransaction.h"
#include "browser/BrowserHost.h"
#include "browser/LefTopTreeView.h"
#include "browser/ListViewEx.h"
#include "browser/RightTopFormView.h"
#include "browser/RightTopSortListView.h"
#include "browser/ShowImageFormView.h"
#include "resources/resource.h"
#include "ui/TabView1.h"

namespace {
// The photo view's and the tool strip's buttons that a tab's type letter
// shows (1) or hides (0); -1 leaves one as it is.
struct TabControls {
    const char* type;
    int8_t setWallpaper;  // the photo view's "set as desktop wallpaper"
    int8_t addWallpaper;  // the photo view's "add to the wallpaper set"
    int8_t online;        // the photo view's web services
    int8_t albumMenu;     // the tool strip's album menu
    int8_t slideShow;     // the tool strip's slide show
    int8_t wallpaperSet;  // the tool strip's "add the album to the wallpaper set"
};
const TabControls kTabControls[] = {
    {"W", -1, 0, 0, -1, -1, 0},
    {"L", -1, 1, 0, -1, -1, 1},
    {"O", -1, 1, 1, 1, 1, 1},
    {"A", -1, 1, 1, -1, -1, 1},
    {"C", -1, 1, 1, -1, -1, 1},
    {"F", -1, 1, 1, 1, 1, 1},
    {"V", 0, 0, -1, 1, 0, 0},
};

void ShowControl(CWnd* view, int id, int8_t show)
{
    if (show < 0 || !view || !view->GetSafeHwnd())
        return;
    if (HWND control = ::GetDlgItem(view->m_hWnd, id))
        ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}
}  // namespace

void SetUpTabPaneControls(CTabView1* pane)
{
    if (!pane)
        return;
    for (const TabControls& tab : kTabControls) {
        if (pane->m_strType != tab.type)
            continue;
        CWnd* photo = pane->GetPhotoView();
        CWnd* strip = pane->GetToolStrip();
        ShowControl(photo, IDC_PHOTO_SETWALLPAPER, tab.setWallpaper);
        ShowControl(photo, IDC_PHOTO_ADDWALLPAPER, tab.addWallpaper);
        ShowControl(photo, IDC_PHOTO_ONLINE, tab.online);
        ShowControl(strip, IDC_TOOLSTRIP_ALBUMMENU, tab.albumMenu);
        ShowControl(strip, IDC_TOOLSTRIP_SLIDESHOW, tab.slideShow);
        ShowControl(strip, IDC_TOOLSTRIP_WALLPAPER, tab.wallpaperSet);
        // The video tab's album menu button shows its own picture.
        if (pane->m_strType == "V")
            if (CRightTopFormView* tools = DYNAMIC_DOWNCAST(CRightTopFormView, strip))
                tools->SetAlbumMenuPicture("BMP_MEDIACOLLECTION", "BMP_MEDIACOLLECTION_TIPS");
        return;
    }
}

bool OpenAlbumTabPane(CTabView1* pane)
{
    if (!pane || pane->m_bShown || pane->GetPaneKind() != CTabView1::kAlbumPane)
        return false;
    {
        // One read transaction for the whole first visit: one shared lock
        // instead of one per statement.
        CLibraryReadTransaction reads(g_pAlbumDB);
        if (CRightTopSortListView* list = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()))
            list->SetupColumns(pane->m_strType);
        if (CListViewEx* thumbnails = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()))
            thumbnails->SetThumbnailMode(true);
        if (CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView())) {
            try {
                tree->GetTreeCtrl().DeleteAllItems();
                tree->RefillTree(TRUE, pane);
            } catch (...) {
                // A library that cannot be read shows an empty tree.
                tree->GetTreeCtrl().DeleteAllItems();
            }
        }
    }
    pane->m_bShown = true;
    SetUpTabPaneControls(pane);
    return true;
}

CTabView1* TabPaneOf(const CWnd* window)
{
    for (CWnd* parent = window ? window->GetParent() : nullptr; parent; parent = parent->GetParent())
        if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, parent))
            return pane;
    return nullptr;
}

CTabView1* TabPaneOrCurrent(const CWnd* window)
{
    if (CTabView1* pane = TabPaneOf(window))
        return pane;
    CBrowserHost* host = GetBrowserHost();
    return host ? host->GetCurrentTabPane() : nullptr;
}

CShowImageFormView* PhotoViewOf(CTabView1* pane)
{
    return pane ? DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView()) : nullptr;
}

void RememberTreePlace(const char* type, int32_t category, int32_t album)
{
    if (!g_pAlbumDB)
        return;
    const int32_t first = g_pAlbumDB->GetBranchUID(0, type);
    g_pAlbumDB->SetDUID(g_pAlbumDB->GetBranchUID(-1, type), "Branch", first);
    if (category <= 0)
        return;
    g_pAlbumDB->SetDUID(first, "Branch", category);
    if (album > 0)
        g_pAlbumDB->SetDUID(category, "Category", album);
}

void RefillTabTree(CTabView1* pane)
{
    CLefTopTreeView* tree = pane ? DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView()) : nullptr;
    if (!tree)
        return;
    tree->GetTreeCtrl().DeleteAllItems();
    tree->RefillTree(TRUE, pane);
}

void ReopenTreeOn(CTabView1* pane, const char* type, int32_t category, int32_t album)
{
    RememberTreePlace(type, category, album);
    RefillTabTree(pane);
}
